// Mod scripts and their hooks.
#pragma once

namespace rg {

struct ModState {
    bool modsinuse = false;
};
extern ModState g_mods;

} // namespace rg
