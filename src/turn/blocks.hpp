// The status pass: the standing properties of units kept in step with the rules.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <vector>

namespace rg {

// Keeps each unit's `broken` field in step with IS BROKEN, with undo lines; every unit when no
// list is given.
void brokenblock(const std::optional<std::vector<ObjectId>>& ids = std::nullopt);

// Over the given units, or every unit when none are given. `undoing` when undo restores
// them: then only FLOAT is set, silently. `noturn` leaves facings alone.
void statusblock(const std::vector<ObjectId>& ids = {}, bool undoing = false, bool noturn = false);

} // namespace rg
