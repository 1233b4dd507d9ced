// Groups: membership rules (X IS GROUP, chains, complements) and the plain rules that every
// other group rule is spelled out into.
#pragma once

#include "rules/features.hpp"

#include <string>
#include <vector>

namespace rg {

// One membership of an object name in a group word.
struct GroupMember {
    std::string name;       // an object name, or "empty", "text", "all"
    CondList conds;         // the membership holds while these hold; empty: unconditional
    std::string group;      // the group word as written
    bool recursive = false; // the conditions name a group word (or NOT of one)
};

struct GroupsState {
    // The member records of the current rule set, in the order grouprules made them; what
    // findgroup resolves. Empty after a run abandoned for a runaway complement chain.
    std::vector<GroupMember> groupmembers;
};
extern GroupsState g_groups;

// Rebuilds groupmembers from groupfeatures and adds the plain rules of every group rule
// through addoption. A complement chain that does not settle in 10 iterations requests the
// "infinity" wipe and ends the pass with no members and no rules.
void grouprules();

} // namespace rg
