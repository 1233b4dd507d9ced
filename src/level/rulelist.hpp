// The rule list of the pause menu: the level's visible rules as short lines of text.
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

// Writes the heading at (x, y) and, below it, one line per distinct visible rule (identical
// rules merged as "N x text") in up to four centred columns of twelve; past 47 lines the last
// place says how many were left out. Every text carries the menu's name as its group, so the
// menu removes them with its other parts. The parent is not used.
void writerules(ObjectId parent, const std::string& name, double x, double y);

} // namespace rg
