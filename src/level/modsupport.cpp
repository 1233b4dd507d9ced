#include "level/modsupport.hpp"

namespace rg {

ModState g_mods;

bool do_mod_hook(const std::string&, const std::vector<ModArg>&) { return false; }

} // namespace rg
