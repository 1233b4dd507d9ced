#include "turn/convert.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "rules/rules.hpp"

namespace rg {

ConvertState g_convert;

// Only the HAS ALL of a removed holder is built here; converting units of a name into ALL
// (and the IS NOT exclusions) comes with conversion.
void createall(const std::string& name, const CondList&, int x, int y, ObjectId id, bool,
               const std::optional<LevelIconData>& leveldata, std::optional<int> facing) {
    if (name != "all") return;
    const ObjectRecord* holder = getobject(id);
    int dir = facing.value_or(holder ? static_cast<int>(holder->values[DIR]) : 4);
    if (dir == 4) dir = fixedrandom(0, 3);
    // The holder is on its way out, so its own name is not "already there".
    std::map<std::string, int> here;
    if (auto cell = g_unitmap.unittypeshere.find(tileid(x, y));
        cell != g_unitmap.unittypeshere.end())
        here = cell->second;
    if (holder) {
        auto c = here.find(holder->strings[UNITNAME]);
        if (c != here.end() && --c->second <= 0) here.erase(c);
    }
    const std::map<std::string, int> nouns = g_units.objectlist;
    for (const auto& [noun, present] : nouns) {
        if (!present || findnoun(noun) || !g_load.unitreference.count(noun) || here.count(noun))
            continue;
        create(noun, x, y, dir, {}, {}, 0, false, leveldata);
    }
}

} // namespace rg

namespace rg {

namespace {

bool istextname(const std::string& name) {
    return name.compare(0, 5, "text_") == 0;
}

void convertunit(const Action& action) {
    ObjectRecord* source = getobject(action.subject);
    if (!source) return;
    const int x = static_cast<int>(source->values[XPOS]),
              y = static_cast<int>(source->values[YPOS]);
    const int dir = static_cast<int>(source->values[DIR]);
    const int sourceid = static_cast<int>(source->values[ID]);
    const std::string sourcename = source->strings[UNITNAME];
    const std::optional<LevelIconData> leveldata = leveliconof(*source);
    bool text = source->strings[UNITTYPE] == "text";
    for (const ActionConversion& c : *action.conversions) {
        // X IS ALL is made by conversion proper.
        if (c.target == "createall") continue;
        const auto [id, gameid] = create(c.target, x, y, dir, {}, {}, 0, true, leveldata);
        ObjectRecord* product = getobject(id);
        if (!product) continue;
        const int productid = c.a > 0 ? c.a : gameid;
        product->values[ID] = productid;
        addundo(UndoCreate{c.target, productid, sourceid, "convert", x, y, dir});
        addundo(UndoConvert{sourcename, c.target, productid, sourceid, x, y, dir});
        text = text || istextname(c.target);
    }
    addundo(removeundoline(*source));
    delunit(action.subject);
    host_remove(action.subject);
    if (text) g_rules.updatecode = 1;
}

void convertempty(const Action& action) {
    for (const ActionConversion& c : *action.conversions) {
        if (c.target == "createall") continue;
        // Empty cells face none until their facing rules come with the rule engine.
        const int dir = 4;
        const auto [id, gameid] = create(c.target, c.a, c.b, dir, {}, {}, 0, true);
        if (!id) continue;
        addundo(UndoCreate{c.target, gameid, -1, "emptyconvert", c.a, c.b, dir});
        addundo(UndoConvert{"empty", c.target, gameid, gameid, c.a, c.b, dir});
        if (istextname(c.target)) g_rules.updatecode = 1;
    }
}

} // namespace

// The full conversion also marks converted empty cells, handles WORD units and the level's
// own conversions; those come with conversion proper.
void doconvert(const Action& action) {
    if (!action.conversions) return;
    if (action.kind == "convert")
        convertunit(action);
    else if (action.kind == "emptyconvert")
        convertempty(action);
}

void conversion(bool) {}

} // namespace rg
