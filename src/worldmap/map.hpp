// The level tree, map paths and the map's unlock state.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

struct LatestLevelDetails {
    int lnum = -1;
    int ltype = -1;
};

struct HiddenMap {
    int state = 0;
};

struct MapState {
    std::vector<std::string> leveltree;
    std::vector<std::string> leveltree_id;
    std::vector<ObjectId> paths;
    LatestLevelDetails latestleveldetails;
    std::optional<HiddenMap> hiddenmap;
};
extern MapState g_map;

// Enters a level into the level tree (cutting the tree back when it is already there) and
// makes it the current level.
void sublevel(const std::string& name, int lnum, int ltype);

} // namespace rg
