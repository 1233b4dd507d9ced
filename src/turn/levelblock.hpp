// The level as an object: what LEVEL rules, EMPTY rules and rules on the level do to the
// level as a whole at the end of a turn.
#pragma once

#include "rules/features.hpp"

#include <vector>

namespace rg {

struct LevelBlockState {
    // The LEVEL rules the pass walks, empty between passes: its room serves every turn.
    std::vector<RulePtr> rules;
};
extern LevelBlockState g_levelblock;

// Once per turn, after the interaction passes: the empty cells as objects, every LEVEL rule
// (EAT, then IS), ALL IS DONE, the image rule, and the unit limit. Wins and ends reach the
// host; a step that reports one, or destroys the level, ends the pass.
void levelblock();

// The two parts of the pass as a turn runs them. ALL IS DONE looks at the DONE units before
// the interaction pass flies them away, so the host runs it just before that pass; the rest
// of the pass (everything but ALL IS DONE) runs after the fall pass.
void levelblock_allisdone();
void levelblock_withoutdone();

} // namespace rg
