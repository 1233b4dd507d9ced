// The world map's state: the level tree, the map's paths and pending gates, and the map's
// unlock state.
#pragma once

#include "host/object.hpp"
#include "worldmap/leveltree.hpp"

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

// A map clear's visits: the maps still to visit, in order, the cleared map and the level
// that was left last when the clear began.
struct MapClearVisits {
    std::vector<std::string> levels;
    std::string origin;
    std::string previous;
};

struct MapState {
    // File names, root map first, and their display ids, position for position.
    std::vector<std::string> leveltree;
    std::vector<std::string> leveltree_id;
    // Path records of the map not yet turned into path objects, in file order.
    std::vector<ObjectId> paths;
    // Pending gates found by the last getgates, in unit order.
    std::vector<ObjectId> gatelist;
    LatestLevelDetails latestleveldetails;
    std::optional<HiddenMap> hiddenmap;
    // Set while a map clear runs.
    std::optional<MapClearVisits> matches;
};
extern MapState g_map;

} // namespace rg
