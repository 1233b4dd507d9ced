// The status pass: the standing properties of units kept in step with the rules.
#pragma once

#include "host/object.hpp"

#include <vector>

namespace rg {

// Over the given units, or every unit when none are given. `undoing` when undo restores
// them: then only FLOAT is set, silently. `noturn` leaves facings alone.
void statusblock(const std::vector<ObjectId>& ids = {}, bool undoing = false, bool noturn = false);

} // namespace rg
