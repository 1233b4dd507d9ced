// Movement of a turn: the per-turn tables of the movers and the level's own facing.
#pragma once

#include "host/object.hpp"

#include <map>
#include <string>
#include <vector>

namespace rg {

struct MoveRecord {
    ObjectId id = 0; // object id, 1 the level, 2 an empty cell
    int x = 0, y = 0;
    int dir = 0;
    int moves = 0;
};

struct MovementState {
    std::map<ObjectId, std::map<std::string, double>> objectdata; // per-turn scratch per unit
    std::vector<MoveRecord> movelist;
    std::map<ObjectId, int> pushedunits;
    std::map<std::string, int> movemap; // remembered push answers of this turn
    int maprotation = 0;
    int mapdir = 3;
    int HACK_MOVES = 0;
};
extern MovementState g_movement;

// Plays the movement of one turn. Until turn resolution exists, only the rule rebuild runs.
void movecommand(int ox, int oy, int dir, int playerid, int dir2 = 4, bool no3d = false);

} // namespace rg
