// Mod scripts and their hooks.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace rg {

struct ModState {
    bool modsinuse = false;
};
extern ModState g_mods;

using ModArg = std::variant<double, std::string, bool>;

// Runs every callback registered under the hook name; true when any ran. Until mod scripts
// can be loaded no callback is registered, so nothing runs.
bool do_mod_hook(const std::string& name, const std::vector<ModArg>& args = {});

} // namespace rg
