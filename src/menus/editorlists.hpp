// What the editor's list menus (the pack chooser and level list, the resource lists and the
// theme menus) share: the interface tile, the screen's centre, the current pack, and buttons
// and centred texts in a menu's group.
#pragma once

#include "level/constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/text.hpp"

#include <string>

namespace rg::editorlists {

inline double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

inline double centrex() {
    return g_load.screenw / 2.0;
}

// The pack folder the editor works on (generaldata WORLD).
inline std::string currentpack() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

inline TextStyle centred() {
    TextStyle s;
    s.centred = true;
    return s;
}

} // namespace rg::editorlists
