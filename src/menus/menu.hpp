// The menu stack and the text services the rest of the game writes through.
#pragma once

#include "host/object.hpp"
#include "menus/text.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

struct MenuState {
    std::vector<std::string> menu; // open menus, the top menu first
};
extern MenuState g_menu;

} // namespace rg
