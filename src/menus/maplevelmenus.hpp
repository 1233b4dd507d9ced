// The map level menus of the editor: "addlevel" sets up one level entrance (the level it
// leads to, its colours, its state at the start and its symbol), "levelselect" chooses that
// level from the pack, "setpath" sets a path record or the defaults of new paths,
// "maplevelselect" hands a chosen return level to the map set-up, "icons" and "iconselect"
// show the map's custom icons and "spriteselect" picks an image. The menus write the fields
// the map reads when the level is played: the entrance's level file, name, colours, map state,
// symbol style and number, and the path's style, gate and requirement.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* ADDLEVEL_MENU = "addlevel";
inline constexpr const char* LEVELSELECT_MENU = "levelselect";
inline constexpr const char* MAPLEVELSELECT_MENU = "maplevelselect";
inline constexpr const char* ICONS_MENU = "icons";
inline constexpr const char* ICONSELECT_MENU = "iconselect";
inline constexpr const char* SPRITESELECT_MENU = "spriteselect";
inline constexpr const char* SETPATH_MENU = "setpath";

// Levels a page of "levelselect" shows.
inline constexpr int LEVELSELECT_PAGE = 24;
// The range of an entrance's symbol number and of a gate's requirement.
inline constexpr int SYMBOL_MAX = 99;
inline constexpr int REQUIREMENT_MAX = 999;
// The icon slots the map's icon set-up offers (a map keeps as many as it recorded, if more).
inline constexpr int MAP_ICON_SLOTS = 20;

// Symbol style buttons "l1".."l5" and the styles they stand for.
int symbolstyle(const std::string& button);
// The button that shows a style marked ("l1" for -2 ... "l5" for -1); "l2" for a style of
// no button.
std::string symbolbutton(int style);

// A level of the pack as "levelselect" lists it.
struct PackLevel {
    std::string file;  // the file name without ".ld"
    std::string name;  // the level's display name
    bool map = false;  // its leveltype is 1
    long long id = -1; // the number its file name holds, -1 for none
};
// The levels of the current pack (generaldata WORLD), in the order the list shows them:
// maps first when editor2 SORTING_TYPES is 1, then by display name (byte order) when SORTING
// is 1, else by the number of their file. The level being edited is left out.
std::vector<PackLevel> levelselect_levels();

// A colour chosen on the selector: written into the entrance EDITTARGET as the chosen kind of
// colour, and the entrance shown in it. False when the colour lies outside the 7 x 5
// palette or no entrance is set up.
bool addlevel_setcolour(int col, int row);
// The level of the entrance EDITTARGET: its file and display name; the "changelevel" button
// shows the name.
bool addlevel_setlevel(const std::string& file);

// "maplevelselect": the level chosen as the map's return target. The list is the pack's
// levels as "levelselect" orders them; leaving puts the choice on the "changelevel" button of
// the menu beneath.
void maplevelselect_choose(const std::string& file, const std::string& name);

// Adds the entries and the routes of their button groups; runs at every start-up once
// registered.
void maplevelmenus_install(MenuData& data);
void maplevelmenus_register();

} // namespace rg
