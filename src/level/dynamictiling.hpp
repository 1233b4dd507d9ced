// Tiling by neighbours and animation frames.
#pragma once

#include <map>
#include <string>

namespace rg {

struct TilingState {
    std::map<std::string, bool> specialtiling; // object class -> has special frames; "exists"
};
extern TilingState g_tiling;

} // namespace rg
