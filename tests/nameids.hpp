// What the tests of the units' name ids compare.
#pragma once

#include "level/units.hpp"

#include <string>

namespace rg {

// The registered units whose name id is not the word id of their name (strings[3]), one line
// each. Other kinds of object keep other texts in that slot.
inline std::string wrongnameids() {
    std::string out;
    for (const ObjectRecord* r : g_units.units)
        if (r->nameid != wordid(r->strings[3]))
            out += r->className + " " + std::to_string(r->fixed) + " named \"" + r->strings[3] +
                   "\" has the id of \"" + wordtext(r->nameid) + "\"\n";
    return out;
}

} // namespace rg
