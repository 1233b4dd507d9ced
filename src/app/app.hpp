// The rulegrid command's modes.
#pragma once

#include "engine/level.hpp"

namespace rg {

// Plays a level in the terminal until the player quits; returns the exit status.
int playterminal(const LevelSource& level);

} // namespace rg
