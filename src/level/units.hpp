// The unit registry: the lists through which every part of the game finds units.
#pragma once

#include "host/object.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rg {

struct UnitsState {
    std::vector<ObjectRecord*> units; // in order of registration
    std::vector<ObjectId> tiledunits, animunits, codeunits, letterunits;
    std::map<std::string, std::vector<ObjectId>> unitlists;
    std::map<std::string, int> objectlist; // names present in the level
    std::set<int> deleted; // removed this turn: object ids, or 200 + tile id for empty cells
};
extern UnitsState g_units;

} // namespace rg
