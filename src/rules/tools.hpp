// Rule-state questions about units, empty cells and the level, and the request to wipe a
// runaway level. Subjects are object ids, 1 for the level and 2 for an empty cell (its x and y
// beside it). Directions: 0 right, 1 up, 2 left, 3 down, 4 none.
#pragma once

#include "host/object.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Whether two things (units or 2) share a float layer. The first is read at (x1, y1), the
// second at (x2, y2), which default to the first position.
bool floating(ObjectId id1, ObjectId id2, int x1 = 0, int y1 = 0, std::optional<int> x2 = {},
              std::optional<int> y2 = {});
// Whether a unit, or the empty cells (2), share the level's float layer. For 2 without a
// position, any unblocked EMPTY IS FLOAT counts.
bool floating_level(ObjectId id, std::optional<int> x = {}, std::optional<int> y = {});

bool issafe(ObjectId unitid, int x = 0, int y = 0);
bool issleep(ObjectId unitid, int x = 0, int y = 0);
bool isstill(ObjectId unitid, int x = 0, int y = 0);
// cantmove under the thing's own name.
bool isstill_or_locked(ObjectId unitid, int x, int y, int dir);
// STILL, or locked in the direction (after REVERSE); 4 asks STILL alone.
bool cantmove(const std::string& name, ObjectId unitid, int dir = 4, int x = 0, int y = 0);
// The same with the name's asker at hand.
bool cantmove(const PropertyAsker& asker, ObjectId unitid, int dir = 4, int x = 0, int y = 0);
// 1 when name IS BROKEN holds, else 0; the BROKEN state itself is ignored while asking.
int isitbroken(const std::string& name, ObjectId id, int x = 0, int y = 0,
               const CheckedConds* checkedconds = nullptr);

// The opposite direction; 4 stays 4.
int reversedir(int dir = 4);
struct Reversed {
    int dir = 4;
    int ox = 0;
    int oy = 0;
};
// Under an odd number of REVERSE rules, the direction and offsets turned around.
Reversed reversecheck(ObjectId unitid, int dir, int x = 0, int y = 0, int ox = 0, int oy = 0);

// Whether the unit is about to be destroyed where it stands (eaten, sunk, defeated, melted,
// opened, shut, broken by being WEAK).
bool isgone(ObjectId unitid);
// Whether a cell blocks a line of sight: -1 a wall or outside the room, 1 a unit that stops,
// pushes or pulls, 2 an empty cell that does, else 0.
int simplecheck(int x, int y, bool noempty = false, const CheckedConds* checkc = nullptr);
// The facing 0..3 of the empty cell, 4 when it has none.
int emptydir(int x, int y, const CheckedConds* cconds = nullptr);

struct Fears {
    bool found = false;
    int dir = 4; // flee direction
    int amount = 0;
};
// Which way a unit (or the empty cell 2 at x, y) flees from the feared names beside it.
Fears findfears(ObjectId unitid, const std::vector<std::string>& feartargets, int x = 0, int y = 0);

// The word when it names an object present in the level, else "".
std::string getmat(const std::string& m);
// Whether the pack can make a text of this name.
bool getmat_text(const std::string& name);

// Marks the level's wipe as pending (carried out after the turn); a later request in the
// same turn replaces the style.
void destroylevel(const std::string& style = "");

// The letter width factor of the edition's font.
double getlettermultiplier();
// The number of controls in control list 1..4, 0 for any other list.
int getinputcount(int listid);

} // namespace rg
