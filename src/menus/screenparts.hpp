// Small pieces the pack, slot, custom level and dialog screens share: the screen's tile and
// centre, buttons of a menu's group, plain lines of names players typed, and a menu entry
// that draws itself.
#pragma once

#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace rg::screen {

inline double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

inline double centrex() {
    return g_load.screenw / 2.0;
}

// Names players type are drawn as they are: no language, icon or colour codes; the line
// slides with its menu.
inline void plainline(const std::string& text, double x, double y, const std::string& menu) {
    writetext(literaltext(text), -1, x, y, menu, false, 2, true, std::nullopt, 0, 1, false, true);
}

// An entry in a button group whose enter draws the menu by its name and group.
inline MenuEntry drawnentry(const std::string& group, std::optional<std::string> escape,
                            std::function<void(const std::string&, const std::string&)> draw) {
    MenuEntry e;
    e.button = group;
    e.escbutton = std::move(escape);
    e.enter = [draw](const std::string&, const std::string& name, const std::string& g,
                     const MenuExtra&) { draw(name, g); };
    return e;
}

} // namespace rg::screen
