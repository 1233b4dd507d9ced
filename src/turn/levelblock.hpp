// The level as an object: what LEVEL rules, EMPTY rules and rules on the level do to the
// level as a whole at the end of a turn.
#pragma once

namespace rg {

// Once per turn, after the interaction passes: the empty cells as objects, every LEVEL rule
// (EAT, then IS), ALL IS DONE, the image rule, and the unit limit. Wins and ends reach the
// host; a step that reports one, or destroys the level, ends the pass.
void levelblock();

} // namespace rg
