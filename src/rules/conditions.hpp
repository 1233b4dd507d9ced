// Condition evaluation: whether a rule's condition list holds for a unit, an empty cell or the
// level, with AND, OR groups, NOT, group parameters and the positional conditions.
#pragma once

#include "host/object.hpp"
#include "rules/features.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rg {

// Subject ids that name no unit.
inline constexpr ObjectId SUBJECT_LEVEL = 1;
inline constexpr ObjectId SUBJECT_EMPTY = 2;
// Nesting depth beyond which a level is taken for a runaway.
inline constexpr int CONDITION_DEPTH_LIMIT = 80;

// The condition lists under evaluation along one chain of nested evaluations, keyed by the
// identity (address) of each list, never by its content. The plain mark stops rules that refer
// to each other; the SEEING mark is read by SEEING alone.
struct CheckedConds {
    std::set<const CondList*> plain;
    std::set<const CondList*> seeing;

    bool hasplain(const CondList* conds) const { return plain.count(conds) != 0; }
    bool hasseeing(const CondList* conds) const { return seeing.count(conds) != 0; }
};

struct ConditionState {
    // Condition list identity -> stored rolls of its OFTEN and SELDOM conditions, keyed by
    // condition word, position in the list and subject ("often 2 u:57", "seldom 1 c:4,5").
    std::map<const CondList*, std::map<std::string, int>> condstatus;
    // Power name ("power", "power2", ...) -> cached top-level result of POWERED.
    std::map<std::string, bool> poweredstatus;
};
extern ConditionState g_conditions;

// Whether the condition list holds for the subject: a unit, 1 for the level, 2 for the empty
// cell (x, y). An empty list holds, except for a BROKEN subject, which fails every list, and
// while no rule exists at all.
//   autofail: condition words ("not " kept, parentheses stripped) that fail the list at once;
//   limit: the depth of the calling evaluation (0 from outside any evaluation); beyond 80 the
//          level is destroyed as a runaway and the answer is false;
//   checkedconds: the caller's set of lists under evaluation; nullptr from outside;
//   ignorebroken: evaluate as if the subject were not BROKEN;
//   subgroup: members standing in for every group parameter while a group is resolved.
bool testcond(const CondList& conds, ObjectId id, int x = 0, int y = 0,
              const std::vector<std::string>& autofail = {}, int limit = 0,
              const CheckedConds* checkedconds = nullptr, bool ignorebroken = false,
              const std::vector<std::string>* subgroup = nullptr);

// Empties the stored OFTEN and SELDOM rolls (level start, resets, new rules).
void clearcondstatus();
// Empties the cached POWERED results (every rule rebuild and once per turn).
void clearpoweredstatus();

} // namespace rg
