#include "turn/blocks.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"

namespace rg {

namespace {

// The holding LEVEL IS AUTO rules.
int countauto() {
    auto it = g_features.featureindex.find("level");
    if (it == g_features.featureindex.end()) return 0;
    int n = 0;
    for (const RulePtr& r : it->second)
        if (r->triple == std::array<std::string, 3>{"level", "is", "auto"} &&
            !(!r->conds.empty() && r->conds.front().word == "never") && testcond(r->conds, 1))
            ++n;
    return n;
}

// FLOAT: ground units float while the rule holds; a DONE unit keeps its layer.
void setfloat(ObjectRecord& unit, bool undoing, bool playing) {
    const double before = unit.values[FLOAT];
    const int x = static_cast<int>(unit.values[XPOS]), y = static_cast<int>(unit.values[YPOS]);
    const bool floats = hasfeature(getname(unit), "is", "float", unit.fixed, x, y);
    double after = before;
    if (playing) {
        if (after < 2) after = 0;
        if (floats) after = 1;
    }
    unit.values[FLOAT] = after;
    const bool ending = g_load.generaldata2 && g_load.generaldata2->values[ENDINGGOING] != 0;
    if (undoing || !playing || ending || after == before) return;
    Action a;
    a.subject = unit.fixed;
    a.kind = "dofloat";
    a.floatbefore = before;
    a.floatafter = after;
    a.gameid = static_cast<int>(unit.values[ID]);
    a.objectid = unit.fixed;
    a.name = unit.strings[UNITNAME];
    addaction(unit.fixed, a);
}

} // namespace

void brokenblock(const std::optional<std::vector<ObjectId>>& ids) {
    std::vector<ObjectId> list;
    if (ids) {
        list = *ids;
    } else {
        list.reserve(g_units.units.size());
        for (const ObjectRecord* r : g_units.units)
            list.push_back(r->fixed);
    }
    for (ObjectId id : list) {
        ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        // The question is asked of the unit as if whole: a broken unit fails every condition.
        const int was = unit->unit.broken;
        unit->unit.broken = 0;
        const int x = static_cast<int>(unit->values[XPOS]),
                  y = static_cast<int>(unit->values[YPOS]);
        const bool broken = hasfeature(unit->strings[UNITNAME], "is", "broken", id, x, y);
        unit->unit.broken = was;
        if (broken == (was != 0)) continue;
        unit->unit.broken = broken ? 1 : 0;
        addundo(UndoBroken{unit->unit.broken, static_cast<int>(unit->values[ID]),
                           unit->strings[UNITNAME]});
        g_undo.updateundo = true;
    }
}

// The full pass also runs the BROKEN pass, the facing properties (RIGHT, UP, LEFT, DOWN),
// TURN and DETURN and the BACK markers; they come with turn resolution.
void statusblock(const std::vector<ObjectId>& ids, bool undoing, bool) {
    if (g_load.generaldata5) g_load.generaldata5->values[AUTO_ON] = countauto();
    const bool playing = g_load.generaldata && g_load.generaldata->values[MODE] == 0;
    std::vector<ObjectId> list = ids;
    if (list.empty())
        for (const ObjectRecord* r : g_units.units)
            list.push_back(r->fixed);
    for (ObjectId id : list)
        if (ObjectRecord* unit = getobject(id)) setfloat(*unit, undoing, playing);
}

} // namespace rg
