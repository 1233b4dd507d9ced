// The turn entry: keys from the host.
#pragma once

#include <map>

namespace rg {

struct SyntaxState {
    int last_key = 0;
    std::map<int, int> auto_dir; // player -> key id waiting for the next automatic turn
};
extern SyntaxState g_syntax;

} // namespace rg
