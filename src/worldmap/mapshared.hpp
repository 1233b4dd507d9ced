// The map-load operations that the unlock animations share with the map build: what is hidden
// around a cell, opening the entrances around a cell, and replacing an opened gate by its
// path.
#pragma once

#include "host/object.hpp"

#include <utility>
#include <vector>

namespace rg {

// The things on the four cells around (x, y), right, up, left, down, path records included,
// that are hidden (map state 0) and belong to a level file: whether there are any, and them.
std::pair<bool, std::vector<ObjectId>> checkhidden(int x, int y);
// Opens the locked entrances on the four cells around (x, y). With visuals each opening shows
// (particles and one opening sound per cell); with visuals or reveal the map states change.
void unlocklevels(int x, int y, bool visuals_ = false, bool reveal_ = false);
// Replaces an opened gate by the level's path object on its cell.
void opengate(ObjectId gate);

} // namespace rg
