// Condition evaluation state.
#pragma once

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

} // namespace rg
