// The menu stack.
#pragma once

#include <string>
#include <vector>

namespace rg {

struct MenuState {
    std::vector<std::string> menu; // open menus, the top menu first
};
extern MenuState g_menu;

} // namespace rg
