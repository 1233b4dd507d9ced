#include "level/colours.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/metadata.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/rules.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rg {

ColoursState g_colours;

namespace {

constexpr PaletteColour NO_COLOUR{-1, -1};
constexpr PaletteColour DEFAULT_COLOUR{0, 3};

struct Resolved {
    PaletteColour pair;
    bool fallback = false; // no source held a colour: the fixed default
};

const ColourOverride* findoverride(const std::string& cls) {
    auto it = g_colours.objectcolours.find(cls);
    return it == g_colours.objectcolours.end() ? nullptr : &it->second;
}

const ObjectDefinition* finddefinition(const std::string& cls) {
    auto it = g_metadata.tileslist.find(cls);
    return it == g_metadata.tileslist.end() ? nullptr : &it->second;
}

// An override pair with -1 in it stands for "no colour".
bool usable(const std::optional<PaletteColour>& p) {
    return p && p->col != -1 && p->row != -1;
}

// The definition's colour for the field (the class's entry, nullptr for none), else the default.
Resolved fromdefinition(const ObjectDefinition* def, bool active) {
    if (def) {
        std::optional<PaletteColour> p = active ? def->active_or_colour() : def->colour;
        if (p) return {*p};
    }
    return {DEFAULT_COLOUR, true};
}

// Override field, then (for "active" only when the definition cannot answer) the override's
// normal colour, then the definition, then the default.
Resolved resolve(const std::string& cls, bool active, const ObjectDefinition* def) {
    const ColourOverride* ov = findoverride(cls);
    const std::optional<PaletteColour>* own = ov ? (active ? &ov->active : &ov->colour) : nullptr;
    bool todefinition = false;
    if (own && *own) {
        if (usable(*own)) return {**own};
        todefinition = true;
    }
    if (!todefinition && ov && ov->colour && (!active || !def || !def->active)) {
        if (usable(ov->colour)) return {*ov->colour};
    }
    return fromdefinition(def, active);
}

// The colours resolved while a ColourMemo lives, "colour" then "active", and the class's
// definition once either looked it up.
struct MemoFields {
    std::array<std::optional<Resolved>, 2> colours;
    std::optional<const ObjectDefinition*> def;
};

struct MemoTables {
    bool active = false;
    // Found by the unit's name id, since units of one name nearly always share a class; the
    // entry keeps the class it was made for and answers only for that class, as a renamed
    // unit keeps its class. Kept with its room; the entries used are emptied when the memo
    // ends.
    struct ByName {
        std::string cls;
        MemoFields fields;
    };
    std::vector<ByName> byname;
    std::vector<std::uint32_t> used; // the name ids of the entries filled
    // Classes met under a name id whose entry holds another class.
    std::unordered_map<std::string, MemoFields> byclass;

    MemoFields& entry(const ObjectRecord& unit) {
        if (unit.nameid >= byname.size()) byname.resize(unit.nameid + 1);
        ByName& e = byname[unit.nameid];
        if (!e.fields.colours[0] && !e.fields.colours[1]) {
            if (e.cls != unit.className) e.cls = unit.className;
            used.push_back(unit.nameid);
            return e.fields;
        }
        return e.cls == unit.className ? e.fields : byclass[unit.className];
    }
    void clear() {
        for (std::uint32_t id : used)
            byname[id].fields = {};
        used.clear();
        byclass.clear();
        active = false;
    }
};
MemoTables g_memo;

// `known` is the class's definition when the caller found it already; else it is looked up.
Resolved resolvedcolour(const ObjectRecord& unit, bool active,
                        const ObjectDefinition* known = nullptr) {
    const std::string& cls = unit.className;
    if (!g_memo.active) return resolve(cls, active, known ? known : finddefinition(cls));
    MemoFields& memo = g_memo.entry(unit);
    std::optional<Resolved>& slot = memo.colours[active ? 1 : 0];
    if (!slot) {
        if (!known) {
            if (!memo.def) memo.def = finddefinition(cls);
            known = *memo.def;
        }
        slot = resolve(cls, active, known);
    }
    return *slot;
}

PaletteColour applycolour(ObjectRecord& unit, bool active, const ObjectDefinition* known) {
    const std::string_view cls = unit.className;
    if (cls == "level" || cls == "path") return NO_COLOUR;
    // With no class overridden, a definition in hand answers alone: registration's case, once
    // for every unit made.
    const Resolved r = known && g_colours.objectcolours.empty()
                           ? fromdefinition(known, active)
                           : resolvedcolour(unit, active, known);
    unit.unit.colour = r.pair;
    if (r.fallback)
        host_defaultcolour(unit.fixed);
    else
        host_setcolour(unit.fixed, r.pair.col, r.pair.row);
    return r.pair;
}

PaletteColour applycolour(ObjectId id, bool active, const ObjectDefinition* known) {
    ObjectRecord* unit = getobject(id);
    return unit ? applycolour(*unit, active, known) : NO_COLOUR;
}

PaletteColour defaultuicolour() {
    const PaletteColour* c = find_uicolour("default");
    return c ? *c : DEFAULT_COLOUR;
}

bool istext(const ObjectRecord& unit) {
    return unit.strings[UNITTYPE] == "text";
}

} // namespace

ColourMemo::ColourMemo() {
    if (g_memo.active) return;
    g_memo.active = true;
    owner_ = true;
}

ColourMemo::~ColourMemo() {
    if (owner_) g_memo.clear();
}

PaletteColour setcolour(ObjectId id, const std::string& field) {
    return applycolour(id, field == "active", nullptr);
}

PaletteColour setcolour(ObjectId id, const ObjectDefinition& def) {
    return applycolour(id, false, &def);
}

PaletteColour setcolour(ObjectRecord& unit, const ObjectDefinition& def) {
    return applycolour(unit, false, &def);
}

PaletteColour setcolour(ObjectRecord& unit, bool active) {
    return applycolour(unit, active, nullptr);
}

PaletteColour getcolour(ObjectId id, const std::string& field) {
    ObjectRecord* unit = getobject(id);
    if (!unit) return defaultuicolour();
    const Resolved r = resolvedcolour(*unit, field == "active");
    return r.fallback ? defaultuicolour() : r.pair;
}

// uncalled: a host query; the host colours units through updateunitcolour.
PaletteColour getobjectcolour(ObjectId id, const std::string& field) {
    ObjectRecord* unit = getobject(id);
    if (!unit) return NO_COLOUR;
    const bool active = field == "active";
    if (const ColourOverride* ov = findoverride(unit->className)) {
        const std::optional<PaletteColour>& p = active ? ov->active : ov->colour;
        if (p) return *p;
    }
    if (const ObjectDefinition* def = finddefinition(unit->className)) {
        const std::optional<PaletteColour>& p = active ? def->active : def->colour;
        if (p) return *p;
    }
    return NO_COLOUR;
}

void addobjectcolour(const std::string& cls, const std::string& field, int col, int row) {
    if (field != "colour" && field != "active") {
        host_alert("Unknown colour field " + field + " for " + cls);
        return;
    }
    ColourOverride& ov = g_colours.objectcolours[cls];
    (field == "active" ? ov.active : ov.colour) = PaletteColour{col, row};
}

void updateunitcolour(ObjectId id, bool edit) {
    ObjectRecord* unit = getobject(id);
    // The object's own name: the word tile "text_level" is coloured like any other text.
    if (!unit || unit->strings[UNITNAME] == "level") return;
    setcolour(id, istext(*unit) && edit ? "active" : "colour");
}

void updatecolours(bool edit) {
    host_setbackcolour();
    // A copy: recolouring never registers units, but the list is not ours to hold.
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* unit : units) {
        if (!unit) continue;
        if (unit->strings[UNITNAME] == "level")
            host_updatelevelcolour(unit->fixed);
        else
            updateunitcolour(unit->fixed, edit);
    }
    // The rebuild gives the text of working rules its active colour again.
    g_rules.updatecode = 1;
    code();
}

// uncalled: a host entry for recolouring every unit; a level build colours each unit as it is made.
void updateallcolours() {
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* unit : units) {
        if (!unit) continue;
        updateunitcolour(unit->fixed, true);
        if (const ObjectDefinition* def = finddefinition(unit->className))
            unit->values[ZLAYER] = def->layer;
    }
}

PaletteColour getuicolour(const std::string& key, const std::string& sub) {
    const PaletteColour* c = find_uicolour(key, sub);
    return c ? *c : defaultuicolour();
}

// uncalled: a host entry for colouring a host object by role; our front ends look roles up with
// getuicolour.
void setthisuicolour(ObjectId id, const std::string& key, const std::string& sub) {
    const PaletteColour* c = find_uicolour(key, sub);
    if (!c) {
        host_print("No colour at " + key + ", " + (sub.empty() ? "nil" : sub));
        return;
    }
    host_setcolour(id, c->col, c->row);
}

// uncalled: a host entry; a level build sets the back colour itself.
void setbackcolour() {
    host_setbackcolour();
}

} // namespace rg
