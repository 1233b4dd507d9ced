// The level tree, map paths and the map's unlock state.
#pragma once

#include "host/object.hpp"
#include "level/values.hpp"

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

// The maps a map clear still visits, in order, with the cleared map and the level to put
// back into PREVIOUSLEVEL once the clear is over.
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
    std::vector<std::string> leveltree;
    std::vector<std::string> leveltree_id;
    std::vector<ObjectId> paths;
    LatestLevelDetails latestleveldetails;
    std::optional<HiddenMap> hiddenmap;
    // Set while a map clear runs; level switches keep it.
    std::optional<MapClearVisits> matches;
    // The pending gates of the map, in registration order, that the gate animation opens.
    std::vector<ObjectId> gatelist;
    // The entrances the choice menu "enterlevel_multiple" offers, in the order found.
    std::vector<EntranceChoice> levelchoices;
};
extern MapState g_map;

// Enters a level into the level tree (cutting the tree back when it is already there) and
// makes it the current level.
void sublevel(const std::string& name, int lnum, int ltype);

} // namespace rg
