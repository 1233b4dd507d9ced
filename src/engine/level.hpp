// The host's side of a level: reading a level (a ".ld" file with its ".l" map, or a sketch),
// the "clear" and "new" steps that build it, and the sequences the host runs after a turn's
// movement, on undo and on restart.
#pragma once

#include "engine/mapfile.hpp"
#include "engine/storefile.hpp"

#include <optional>
#include <string>

namespace rg {

struct LevelSource {
    std::string file;  // where it came from, for messages
    std::string pack;  // pack folder the level is played in
    std::string level; // level file name without extension
    StoreDocument ld;  // the level file
    LevelMap map;
};

// Reads a level from a path on disk: a sketch, or a ".ld" file with its map beside it. Object
// names of a sketch and tiles of a map are resolved through the object catalogue, so the game
// must be started.
// On failure error holds one line "FILE:LINE: what is wrong" (or "FILE: ...").
std::optional<LevelSource> readlevel(const std::string& path, std::string& error);
std::optional<LevelSource> readlevelsource(const std::string& file, const std::string& text,
                                           const std::optional<std::string>& maptext,
                                           std::string& error);

// Registers the host's named steps and turn sequences with the engine. engine_boot needs to
// have run.
void engine_installlevelsteps();
// A level switch: the level becomes current and is played ("ingame"), clearunits, the "clear"
// step, the "new" step. A restart plays the current level again, flagged as restarted.
void engine_playlevel(const LevelSource& level, bool restart = false);
// The level being played, if any.
const LevelSource* engine_currentlevel();
// The end of a turn, after host_update.
void engine_endturn();
// The host's undo: undo, then the rule rebuild when text changed, then the player check.
void engine_undo();
// The level's seeding type: its "seedingtype" key when 0 or 1, else 2 (replayable).
int readseedingtype();
// The level's delay of automatic turns: its "autodelay" key when 1..30, else the default.
int readautodelay();

} // namespace rg
