// Names that a level, pack or mod supplies become parts of file paths only after this check.
#pragma once

#include <string>

namespace rg {

// True when the name can stand as one part of a path: not empty, not "." or "..", and free of
// "/", "\" and control characters (so no drive, absolute path or climb out of a folder).
inline bool is_safe_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

} // namespace rg
