// The last pass of a rule rebuild: active text, NOT blocking, X IS X protection and the
// overlays on text whose rules are all blocked.
#pragma once

#include "host/object.hpp"

#include <string>
#include <vector>

namespace rg {

// Marks the text of every rule active, blocks the positive twins of NOT rules (a FEELING
// paradox adds X IS CRASH), applies X IS X protection, replaces ruleids and, with the 3D view
// off, lays the blocked-text overlays. alreadyrun is true on the nested WORD rebuild, which
// never sparkles. Returns whether the rule sound is due.
bool postrules(bool alreadyrun = false);

// Lays an "Ingame_blocked" overlay on each text unit that stands only in blocked rules (a
// condition "never").
void ruleblockeffect();

// The word each step's choice picks, in step order. Choices count from 1; a choice outside
// its step gives "".
std::vector<std::string> getsentencevariant(const std::vector<std::vector<std::string>>& steps,
                                            const std::vector<int>& choices);

} // namespace rg
