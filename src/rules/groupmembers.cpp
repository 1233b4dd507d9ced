/*
 * Answers, against the current state of the level, which names a group word covers. findgroup
 * first collects the members that need no condition on groups, then hands the rest to settle,
 * which feeds each round's membership back into the condition tests. Both test conditions through
 * memberholds. The records come from g_groups.groupmembers and must not change during a call,
 * since settle works on pointers to them.
 */
#include "rules/groupmembers.hpp"

#include "level/constants.hpp"
#include "level/random.hpp"
#include "level/units.hpp"
#include "rules/groups.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <optional>
#include <set>

namespace rg {

namespace {

// Changes of a group's membership without settling that make it a runaway.
constexpr int GROUP_CHANGE_LIMIT = 10;

// Whether one unit of the member's name meets its conditions.
bool memberholds(const GroupMember& member, int depth, const CheckedConds* checkedconds,
                 const std::vector<std::string>* subgroup = nullptr) {
    auto units = g_units.unitlists.find(member.name);
    if (units == g_units.unitlists.end()) return false;
    // A copy, so the loop does not depend on the list in g_units staying put while testcond runs.
    const std::vector<ObjectId> ids = units->second;
    for (ObjectId id : ids) {
        const ObjectRecord* unit = getobject(id);
        const int x = unit ? static_cast<int>(unit->values[XPOS]) : 0;
        const int y = unit ? static_cast<int>(unit->values[YPOS]) : 0;
        // One unit that meets the conditions is enough for the whole name. Outside settle subgroup
        // is null, as no provisional membership exists yet.
        if (testcond(member.conds, id, x, y, {}, depth, checkedconds, false, subgroup)) return true;
    }
    return false;
}

std::string membershiptext(const std::vector<std::string>& members) {
    std::string text;
    for (const std::string& m : members)
        text += m;
    return text;
}

// Members whose conditions name groups are evaluated against the membership found so far,
// again and again until it stops changing. None (with the level destroyed) when it never does.
std::optional<std::vector<std::string>> settle(const std::vector<std::string>& firstpass,
                                               const std::vector<const GroupMember*>& recursive,
                                               int depth, const CheckedConds* checkedconds) {
    std::vector<std::string> current = firstpass;
    std::string previous = membershiptext(firstpass);
    int changes = 0;
    while (true) {
        // Each round starts again from the first pass, so a recursive member admitted in one round
        // can drop out in the next.
        std::vector<std::string> list = firstpass;
        for (const GroupMember* member : recursive)
            if (!hasconds(member->conds) || memberholds(*member, depth, checkedconds, &current))
                list.push_back(member->name);
        const std::string text = membershiptext(list);
        if (text == previous) return current;
        current = list;
        previous = text;
        // A member that holds only while it is absent flips each round: in, out, in. The tenth
        // flip brings changes to 10 and ends the loop.
        if (++changes >= GROUP_CHANGE_LIMIT) {
            g_rules.HACK_INFINITY = 200;
            destroylevel("infinity");
            return std::nullopt;
        }
    }
}

} // namespace

bool hasconds(const CondList& conds) {
    // A lone condition with an empty word counts as no condition at all.
    return !(conds.empty() || (conds.size() == 1 && conds.front().word.empty()));
}

std::vector<std::string> findgroup(const std::string& grouptype, bool invert, int limit,
                                   const CheckedConds* checkedconds) {
    // With the default limit of 0 the conditions are tested at depth 1.
    const int depth = limit + 1;
    std::vector<std::string> firstpass;
    std::vector<const GroupMember*> recursive;
    // By index: the evaluations below never add members, but the records must stay put.
    const std::vector<GroupMember>& members = g_groups.groupmembers;
    for (size_t i = 0; i < members.size(); ++i) {
        const GroupMember& member = members[i];
        if (member.group != grouptype) continue;
        if (!hasconds(member.conds)) {
            // An unconditional member is listed even when the level has no unit of that name; a
            // conditional one needs a unit to test.
            firstpass.push_back(member.name);
        } else if (g_units.unitlists.count(member.name)) {
            if (member.recursive)
                recursive.push_back(&member);
            else if (memberholds(member, depth, checkedconds))
                firstpass.push_back(member.name);
        }
    }
    const std::optional<std::vector<std::string>> settled =
        recursive.empty() ? firstpass : settle(firstpass, recursive, depth, checkedconds);
    // A runaway group gives an empty list even with invert, not every name of the level.
    if (!settled) return {};
    const std::vector<std::string>& membership = *settled;
    if (!invert) return membership;

    std::vector<std::string> outside;
    for (const auto& [name, count] : g_units.objectlist)
        if (std::find(membership.begin(), membership.end(), name) == membership.end() &&
            !findnoun(name, NounList::Short))
            outside.push_back(name);
    return outside;
}

// uncalled: a host entry; the rules resolve groups as they build.
void groupcheck() {
    if (g_groups.groupmembers.empty()) return;
    std::vector<std::string> groups;
    // The names are gathered first, so no loop over objectlist is open while findgroup runs.
    for (const auto& [name, count] : g_units.objectlist)
        if (name.rfind("group", 0) == 0) groups.push_back(name);
    for (const std::string& group : groups)
        findgroup(group);
}

} // namespace rg
