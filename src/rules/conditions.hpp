// Condition evaluation.
#pragma once

#include "host/object.hpp"
#include "rules/features.hpp"

#include <map>
#include <string>

namespace rg {

struct ConditionState {
    // Stored OFTEN and SELDOM rolls: condition list identity -> roll key -> roll.
    std::map<const void*, std::map<std::string, int>> condstatus;
    // Power name ("power", "power2", ...) -> cached result of POWERED.
    std::map<std::string, bool> poweredstatus;
};
extern ConditionState g_conditions;

// Whether the condition list holds for the subject: a unit, 1 for the level, 2 for the empty
// cell (x, y). An empty list holds, except for a BROKEN unit, which fails every list.
bool testcond(const CondList& conds, ObjectId id, int x = 0, int y = 0);

} // namespace rg
