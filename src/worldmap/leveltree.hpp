// Leaving a level for its map, and the level tree as the save slot keeps it.
#pragma once

#include <string>
#include <vector>

namespace rg {

// Leaves the current level for its parent; returns the level left.
std::string uplevel();
// Restores a saved tree (names and display ids, outermost first).
void storeleveltree(const std::vector<std::string>& tree, const std::vector<std::string>& tree_id);
// The tree and its display ids as comma-joined texts.
std::string getleveltree();
std::string getleveltree_id();

} // namespace rg
