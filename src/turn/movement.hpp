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

// What a step meets on the next cell (the cell behind when pulling). `obs` has one code per
// thing met: -1 the edge or a wall, 1 a thing that stops the mover, an object id for a unit
// pushed or pulled, 2 the empty cell pushed or pulled, 0 a thing passed; {0} when nothing
// was met. `ids` names the same things (-1 a wall, 2 the empty cell).
struct CheckSpecial {
    int id = 0;       // object id, or 2 for the empty cell
    std::string kind; // "lock", "eat", "weak"
};
struct CheckResult {
    std::vector<int> obs;
    std::vector<int> ids;
    std::vector<CheckSpecial> specials;
};
CheckResult check(ObjectId unitid, int x, int y, int dir, bool pulling = false,
                  const std::string& reason = "");
// 0 when the thing (a unit, or 2 for the empty cell x, y) can go one cell in the direction
// along the whole chain ahead of it, 1 when the chain is blocked. Answers are remembered in
// movemap for the turn.
int trypush(ObjectId unitid, int ox, int oy, int dir, bool pulling = false, int x = 0, int y = 0,
            const std::string& reason = "", ObjectId pusherid = 0);

// Plays the movement of one turn. Until turn resolution exists, only the rule rebuild runs.
void movecommand(int ox, int oy, int dir, int playerid, int dir2 = 4, bool no3d = false);

} // namespace rg
