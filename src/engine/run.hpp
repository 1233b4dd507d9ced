// Headless play: a level, a list of keys, and the state it ends in.
#pragma once

#include "engine/calllog.hpp"
#include "engine/level.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct RunKey {
    std::string key; // right, up, left, down, idle, undo, restart, restart_instant
    int player = 1;
};

// Parses "right,p2:left,undo"; on a bad key fills error with what is wrong.
std::optional<std::vector<RunKey>> parsekeys(const std::string& text, std::string& error);
// Parses "TARGET,VERB,EFFECT".
std::optional<std::array<std::string, 3>> parseask(const std::string& text);

// Plays one key as the host does: the key to command, then the undo sequence for "undo";
// a direction's end of turn runs inside command through host_update.
void playkey(const RunKey& key);

// The state of the level being played, in the shape `rulegrid run --json` prints.
nlohmann::json statejson(int keysplayed, const std::vector<std::array<std::string, 3>>& asks);
// The host calls of a stretch of play as [["host_NAME", arg, ...], ...], arguments as numbers
// or strings; the display calls a front end makes every frame are left out.
nlohmann::json callsjson(const std::vector<HostCall>& calls);

// A short text picture of the room and its rules.
std::string statetext(int keysplayed);

} // namespace rg
