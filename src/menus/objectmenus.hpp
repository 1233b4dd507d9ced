// The editor's object menus: the palette view "currobjlist", the catalogue browser "objlist"
// (60 objects a page), the tag filter "objlist_tags", the three refreshing menus, the object
// editor "objectedit" and its colour chooser "object_colour". They draw and refresh; the
// presses of their buttons go to the routes installed with them.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

inline constexpr int OBJLIST_PAGESIZE = 60;
// The palette view's grid of cells.
inline constexpr int PALETTE_GRID_W = 15, PALETTE_GRID_H = 10;

// The filter line of a view: its search text and tags, or the "no filter" text.
std::string objlist_filterline(const std::string& search, const std::vector<std::string>& tags);
// Cells per row of the palette view's fallback layout for n shown entries.
int objlist_fallbackcolumns(int n);

// The animation option ("a1".."a6") of a tiling style and the word-type option ("w1".."w6")
// of a word type; 0 for a value without an option.
int objectedit_animoption(int tiling);
int objectedit_typeoption(int type);
// Marks the animation ("a") or word-type ("w") option of a value as chosen.
void editor_objectselectionhack(int choice, const std::string& kind);

// A press in the sprite list while the object editor lies beneath it: the sprite becomes the
// edited object's own, and the sprite list closes. False when no object editor waits for one.
bool objectedit_choosesprite(ObjectId button);

void objectmenus_install(MenuData& data);
// Adds the installer; start-up calls it once.
void objectmenus_register();

} // namespace rg
