#include "menus/menu.hpp"

namespace rg {

MenuState g_menu;

} // namespace rg
