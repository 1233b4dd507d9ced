// The per-cell unit map and the room frame.
#pragma once

#include "host/object.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

struct UnitMapState {
    std::unordered_map<int, std::vector<ObjectId>> unitmap;            // tile id -> units
    std::unordered_map<int, std::map<std::string, int>> unittypeshere; // tile id -> name counts
    std::vector<ObjectId> edgetiles; // edge objects of the last border
};
extern UnitMapState g_unitmap;

} // namespace rg
