#include "menus/menu.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"

namespace rg {

MenuState g_menu;

} // namespace rg
