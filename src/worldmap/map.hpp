// The world map's state: the level tree, the map's paths and pending gates, and the map's
// unlock state.
#pragma once

#include "host/object.hpp"
#include "level/values.hpp"
#include "worldmap/leveltree.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

struct LatestLevelDetails {
    int lnum = -1;
    int ltype = -1;
};

// The reveal of an unlock: the things to show in the next wave, the path cells whose
// neighbouring entrances open in it, and the cell the animation is centred on.
struct HiddenMap {
    std::vector<ObjectId> ids;
    std::vector<Vec2> unlocks;
    Vec2 start;
};

// A map clear's visits: the maps still to visit, in order, the cleared map and the level
// that was left last when the clear began.
struct MapClearVisits {
    std::vector<std::string> levels;
    std::string origin;
    std::string previous;
};

// One entrance offered by the choice menu when several stand under the cursors.
struct EntranceChoice {
    ObjectId id = 0;
    std::string name; // U_LEVELNAME
    std::string file; // U_LEVELFILE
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
    // The entrances the choice menu "enterlevel_multiple" offers, in the order found.
    std::vector<EntranceChoice> levelchoices;
};
extern MapState g_map;

} // namespace rg
