// The rule rebuild: turns the text on the grid into rules whenever text has changed.
#pragma once

#include "rules/features.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// A unit that reads as text under a WORD rule (or is named by one's conditions), with the
// condition list that rule held when the unit was found.
struct WordUnit {
    ObjectId id = 0;
    CondList conds;
};

// One membership of an object name in a group word, as the group rules leave it for findgroup.
struct GroupMember {
    std::string name;  // an object name, or "empty", "text", "all"
    CondList conds;    // the membership holds while these hold; empty: unconditional
    std::string group; // the group word as written
    bool recursive = false; // the conditions name a group word (or NOT of one)
};

struct LogRuleList {
    std::vector<std::string> old;
    std::vector<std::string> new_; // the game's list `new`
};

struct RulesState {
    int updatecode = 1;    // 1: rebuild the rules before the next decision
    int HACK_INFINITY = 0; // rebuilds since the last reset; 200 ends the level
    std::map<ObjectId, int> ruleids;
    LogRuleList logrulelist;
    std::vector<GroupMember> groupmembers; // in the order the group rules made them
    std::vector<WordUnit> wordunits;
    std::vector<WordUnit> wordrelatedunits;
    bool destroylevel_check = false;
    std::string destroylevel_style;
};
extern RulesState g_rules;

// Rebuilds the rules when updatecode is set. Until the sentence reader exists it keeps the
// always-on base rules only.
void code();

} // namespace rg
