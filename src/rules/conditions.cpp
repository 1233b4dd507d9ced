#include "rules/conditions.hpp"

namespace rg {

ConditionState g_conditions;

bool testcond(const CondList& conds, ObjectId id, int, int, const std::vector<std::string>&, int,
              const CheckedConds*, bool, const std::vector<std::string>*) {
    if (id == 0) return false;
    if (id != SUBJECT_LEVEL && id != SUBJECT_EMPTY) {
        const ObjectRecord* unit = getobject(id);
        if (unit && unit->unit.broken != 0) return false;
    }
    return conds.empty();
}

void clearcondstatus() { g_conditions.condstatus.clear(); }
void clearpoweredstatus() { g_conditions.poweredstatus.clear(); }

} // namespace rg
