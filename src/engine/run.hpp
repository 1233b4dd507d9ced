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
    std::string key; // right, up, left, down, idle, undo, restart, restart_instant, select
    int player = 1;
};

// A key list split at its commas; "\," is a comma within a key (ed:resize:20\,15) and
// "\\" a backslash. A comma at the end ends the list.
std::vector<std::string> splitkeys(const std::string& text);
// One key written so that splitkeys gives it back whole.
std::string escapekey(const std::string& key);
// Parses "right,p2:left,undo"; on a bad key fills error with what is wrong. The debug keys
// debug:NAME and debug:NAME:X:Y run the developer listings and repairs.
std::optional<std::vector<RunKey>> parsekeys(const std::string& text, std::string& error);
using Ask = std::array<std::string, 3>;

// Parses "TARGET,VERB,EFFECT".
std::optional<Ask> parseask(const std::string& text);

// Plays one key as the host does: the key to command, then the undo sequence for "undo";
// a direction's end of turn runs inside command through host_update. "select" enters the
// level under the map cursor.
void playkey(const RunKey& key);

// The shown name of the level being played: its own name, else its file's.
std::string levelname();

// The same name as the player reads it: the player's language names a pack's numbered levels
// (as the level captions do) and its other levels, maps among them, under PACK_LEVEL_name;
// else the level's own name.
std::string shownlevelname();

// The answer to one --ask: the game ids of the units the target stands for (every text unit
// for "text", every other unit for "all", 1 for "level") for which the rule holds, and for
// "empty" the empty cells (x, y) for which it holds.
struct Answer {
    std::string ask;
    std::vector<int> holds;
    std::vector<std::array<int, 2>> cells;
};
std::vector<Answer> answers(const std::vector<Ask>& asks);

// The state of the level being played, in the shape `rulegrid run --json` prints.
nlohmann::json statejson(int keysplayed, const std::vector<Ask>& asks);
// The pack play's part of that state: the pack, slot, current level, level tree, paths not
// yet made, the main map cursor and the slot's save store.
void progressjson(nlohmann::json& j);
// The cutscene that runs as "cutscene": {"name", "phase", "timer"} (null when none), and the
// credits menu as "credits": {"menu", "lines"} while it shows (null otherwise).
void cutscenejson(nlohmann::json& j);
// The main map cursor as {"x", "y", "onlevel"} (the level file of the entrance under it, ""
// when none), or null when the level has none.
nlohmann::json cursorjson();
// The JSON as one line; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string dumpjson(const nlohmann::json& j);
// The host calls of a stretch of play as [["host_NAME", arg, ...], ...], arguments as numbers
// or strings; the display calls a front end makes every frame are left out.
nlohmann::json callsjson(const std::vector<HostCall>& calls);
// A short text picture of the room, its rules and the answers, valid UTF-8 throughout.
std::string statetext(int keysplayed, const std::vector<Ask>& asks = {});

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by
// U+FFFD, so names read from files can be shown anywhere.
std::string validutf8(const std::string& text);

} // namespace rg
