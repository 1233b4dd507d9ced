// The rulegrid command's modes.
#pragma once

#include "engine/level.hpp"

namespace rg {

#include <vector>

// Plays levels in the terminal, one after another as each is won, until the player quits;
// returns the exit status.
int playterminal(const std::vector<LevelSource>& levels);

} // namespace rg
