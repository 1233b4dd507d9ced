#include "rules/conditions.hpp"

namespace rg {

ConditionState g_conditions;

bool testcond(const CondList& conds, ObjectId id, int, int) {
    if (id == 0) return false;
    if (id != 1 && id != 2) {
        const ObjectRecord* unit = getobject(id);
        if (unit && unit->unit.broken != 0) return false;
    }
    // The condition handlers (ON, NEAR, FACING, ...) come with the full evaluator; until then
    // a list with any condition is not known to hold, and an unknown answer counts as false,
    // so a conditional rule never applies by mistake.
    return conds.empty();
}

} // namespace rg
