// The level tree: the chain of level files from the pack's root map down to the level being
// played, each with the display id it has on the map above it, and the general-data slots
// derived from it (current level, parent, the level left last and the level caption).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Symbol styles of a level number: letters, "extra" numbers; anything else is plain numbers.
inline constexpr int LEVELSTYLE_LETTERS = 1;
inline constexpr int LEVELSTYLE_EXTRA = 2;

// Enters a level from its map: pushes it (or cuts the tree back to it when it is already
// there), makes it current and stores it as "Previous". lnum none: the entry has no number.
void sublevel(const std::string& name, std::optional<int> lnum, int ltype);
// Leaves the current level for its map; returns the level left. On an empty tree a pack
// other than the main one ends (outside the editor).
std::string uplevel();
// Replaces the top entry (or, with reset, makes a one-entry tree); returns the old level.
std::string changelevel(const std::string& newlevel, std::optional<int> lnum, int ltype,
                        bool resetleveltree_ = false);
// Leaves the level for a custom return target, which replaces the parent; returns the level
// that the target replaced.
std::string handlecustomparent(const std::string& levelid);
void collapseleveltree();
void resetleveltree();
void rebuildleveltree(const std::vector<std::string>& tree,
                      const std::vector<std::string>& tree_id);
// Restores a saved tree when a saved game is resumed (the caption is kept).
void storeleveltree(const std::vector<std::string>& tree, const std::vector<std::string>& tree_id);
// Numbers every entry again (after a change of language).
void refreshleveltree();
// The tree and its display ids as the host saves them: joined by ",".
std::string getleveltree();
std::string getleveltree_id();
// The level caption: the language text of "level" and the last one or two display ids.
std::string getlevelnumber();
// The display id of a level on its map: its custom id, else its number in the symbol style.
std::string getlevelid(std::optional<int> lnum, int ltype, const std::string& level);

} // namespace rg
