#include "level/modsupport.hpp"

namespace rg {

ModState g_mods;

} // namespace rg
