// The level settings menu "editorsettingsmenu" over the editing screen (name, author,
// subtitle, music, particles, palette and size with a button each, three switches and the
// delay of automatic turns) and the menus that hang from it: "levelsize" with its counters
// and quick sizes, "mapsetup", and the pickers "musicload", "particlesload" and
// "paletteload".
#pragma once

#include "menus/menudata.hpp"

#include <string>
#include <utility>
#include <vector>

namespace rg {

inline constexpr const char* LEVEL_SETTINGS = "editorsettingsmenu";
inline constexpr const char* LEVEL_SIZE = "levelsize";
inline constexpr const char* MAP_SETUP = "mapsetup";

// The playfield (the room less its border ring) may be 1 to this many cells each way.
inline constexpr int LEVEL_MAXSIDE = 100;

void levelsettings_install(MenuData& data);

// The value column of the settings table, row by row: name, author, subtitle, music,
// particles, palette, size.
std::vector<std::string> levelsettings_values();

// A settings value cut for its row: longer than 24 bytes shows its first 21 and "...".
std::string levelsettings_cut(const std::string& text);

// The room (border ring included) that a quick size's id names ("s1710": 17 x 10); none for
// an id of another form.
std::optional<std::pair<int, int>> quicksize(const std::string& id);
// A size counter after a press of "--", "-", "+" or "++" (5, 1, 1, 5 cells), kept within
// 1..LEVEL_MAXSIDE.
int sizestep(int value, const std::string& step);

// The shown counters of the size menu (the playfield's width and height), none when the
// menu is not open.
std::optional<std::pair<int, int>> levelsize_counters();

} // namespace rg
