// Group membership: which object names belong to a group word at this moment.
#pragma once

#include "rules/conditions.hpp"

#include <string>
#include <vector>

namespace rg {

// The member names of the group word (a name once per member record, so it can repeat), or
// with invert the names of the level outside it. Members whose conditions depend on groups
// are iterated until the membership settles; a membership still changing at the tenth change
// destroys the level and gives an empty list.
std::vector<std::string> findgroup(const std::string& grouptype = "group", bool invert = false,
                                   int limit = 0, const CheckedConds* checkedconds = nullptr);
// Whether a member's condition list has real conditions.
bool hasconds(const CondList& conds);
// Resolves every group of the level once, so that a runaway group destroys the level now.
void groupcheck();

} // namespace rg
