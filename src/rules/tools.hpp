// Rule-state questions about units, empty cells and the level, and the request to wipe a
// runaway level.
#pragma once

#include <string>

namespace rg {

// Marks the level's wipe as pending (carried out after the turn); a later request in the
// same turn replaces the style.
void destroylevel(const std::string& style = "");

} // namespace rg
