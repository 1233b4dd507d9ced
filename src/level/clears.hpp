// The three resets of the level state.
#pragma once

namespace rg {

// Before a level's rules are built: rule tables and level state; units are kept.
void clear();
// When a level is left: unit tables and per-level data; with restore (the default) also
// opens the next level's first undo record and restores the object definitions.
void clearunits(bool restore = true);
// Once per turn: the per-turn scratch; asks to destroy a level of more than 2000 units.
void smallclear();

} // namespace rg
