/*
 * Records what lies around a level entrance as one comma-separated text and reads it back, and
 * answers queries about units, object definitions and paths. getlevelsurrounds stores the text
 * built by surroundstext in generaldata2, and the parsesurrounds overload without arguments parses
 * that same string. Writer and parser both walk surround_labels in order, so labels, directions
 * and the lists of ParsedSurrounds must stay in step. The unit queries go through the cell lookup
 * in g_unitmap or the name lists in g_units, while the object data comes from g_metadata with
 * changed names laid over it.
 */
#include "level/surrounds.hpp"

#include "rules/groupmembers.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "rules/queries.hpp"

#include <algorithm>
#include <charconv>

namespace rg {

// ---- Level surroundings ----------------------------------------------------------------------

std::optional<std::vector<std::string>>* ParsedSurrounds::list(std::string_view label) {
    // The order must match surround_labels, since the index of the label picks the list; a swap
    // here would file names under the wrong direction.
    std::optional<std::vector<std::string>>* lists[] = {&r, &u, &l, &d, &dr, &ur, &ul, &dl, &o};
    for (size_t i = 0; i < surround_labels.size(); ++i)
        if (label == surround_labels[i]) return lists[i];
    return nullptr;
}

const std::optional<std::vector<std::string>>* ParsedSurrounds::list(std::string_view label) const {
    // The cast is sound because the other overload only looks up an address and changes nothing;
    // the return type makes the result const again.
    return const_cast<ParsedSurrounds*>(this)->list(label);
}

namespace {

// The units of a cell in unit-map order; none outside the room.
const CellUnits* cellunits(int x, int y) {
    if (!inbounds(x, y)) return nullptr;
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    // The pointer leads into g_unitmap, so use it before the map changes. Callers have to accept
    // both null and an empty list as a cell without units.
    return it == g_unitmap.unitmap.end() ? nullptr : &it->second;
}

// The names after one label: every unit of the cell but the entrance, or "-" for a cell
// without units. The entrance's own cell may thus give no name at all.
std::string cellnames(int x, int y, ObjectId entrance) {
    const CellUnits* ids = cellunits(x, y);
    // A cell outside the room is written the same way as an empty one inside it.
    if (!ids || ids->empty()) return "-,";
    std::string out;
    for (ObjectId id : *ids) {
        if (id == entrance) continue;
        if (const ObjectRecord* unit = getobject(id)) out += getname(*unit) + ",";
    }
    return out;
}

// The whole text must be one decimal number that fits an int: "-1" converts, while "", "12a", "+3"
// and "3000000000" give none.
std::optional<int> parseint(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

} // namespace

// The text is the direction, then each label followed by the names of its cell. An entrance with
// direction 0 and a lone rock in the first cell starts "0,r,rock,". An id without an object gives
// an empty text.
std::string surroundstext(ObjectId id) {
    const ObjectRecord* entrance = getobject(id);
    if (!entrance) return "";
    const int x = static_cast<int>(entrance->values[XPOS]);
    const int y = static_cast<int>(entrance->values[YPOS]);
    std::string text = std::to_string(static_cast<int>(entrance->values[DIR])) + ",";
    for (size_t i = 0; i < dirs_diagonals.size(); ++i) {
        text += std::string(surround_labels[i]) + ",";
        text += cellnames(x + dirs_diagonals[i].x, y + dirs_diagonals[i].y, id);
    }
    return text;
}

// With an unknown id the text stored earlier stays as it was, so a later parse still sees the
// previous surroundings.
void getlevelsurrounds(ObjectId id) {
    if (!getobject(id)) {
        host_alert("getlevelsurrounds(): no object found with id " + std::to_string(id));
        return;
    }
    if (g_load.generaldata2) g_load.generaldata2->strings[LEVELSURROUNDS] = surroundstext(id);
}

// For "3,r,rock,flag," the direction is 3 and the list of label "r" holds rock and flag. A first
// field that is not a number leaves the direction unset without stopping the rest.
ParsedSurrounds parsesurrounds(const std::string& text) {
    ParsedSurrounds out;
    const std::vector<std::string> fields = host_parsestring(text);
    if (fields.empty()) return out;
    out.dir = parseint(fields.front());
    size_t next = 0;                                            // the label expected next
    std::optional<std::vector<std::string>>* current = nullptr; // fields before "r" are ignored
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // Only the label expected next counts as one, so a unit whose name equals a label already
        // passed is still kept as a name.
        if (next < surround_labels.size() && field == surround_labels[next]) {
            current = out.list(surround_labels[next++]);
            continue;
        }
        // An empty field is no name, wherever it stands.
        if (!current || field.empty()) continue;
        // The list comes into being with its first name. A label followed by no names therefore
        // stays unset, unlike an empty cell, whose list holds "-".
        if (!*current) current->emplace();
        (*current)->push_back(field);
    }
    return out;
}

ParsedSurrounds parsesurrounds() {
    return parsesurrounds(g_load.generaldata2 ? g_load.generaldata2->strings[LEVELSURROUNDS] : "");
}

// ---- Queries over units and rules ------------------------------------------------------------

void checkwordchanges(ObjectId id, const std::string&) {
    auto listed = [id](const std::vector<WordUnit>& list) {
        return std::any_of(list.begin(), list.end(),
                           [id](const WordUnit& w) { return w.id == id; });
    };
    // The flag is only raised here; a unit in neither list leaves an earlier request standing.
    if (listed(g_rules.wordunits) || listed(g_rules.wordrelatedunits)) g_rules.updatecode = 1;
}

// Appends to the caller's list without clearing it and returns that same list. "empty" and "all"
// add nothing, and neither does a name absent from unitlists.
std::vector<WordUnit>& findunits(const std::string& name, std::vector<WordUnit>& list,
                                 const CondList& conds) {
    if (name == "empty" || name == "all") return list;
    auto addname = [&](const std::string& member) {
        auto it = g_units.unitlists.find(member);
        if (it == g_units.unitlists.end()) return;
        for (ObjectId id : it->second)
            list.push_back(WordUnit{id, conds});
    };
    if (name.compare(0, 5, "group") == 0) {
        // The members a group word has after the last rule rebuild, each name once.
        std::vector<std::string> names = findgroup(name);
        // Sorting comes first because unique drops only neighbouring repeats: rock, baba, rock
        // becomes baba, rock. Otherwise the units of rock would be appended twice.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string& member : names)
            addname(member);
        return list;
    }
    addname(name);
    return list;
}

std::vector<WordUnit> findunits(const std::string& name, const CondList& conds) {
    std::vector<WordUnit> list;
    findunits(name, list, conds);
    return list;
}

// The offsets count from the middle of the screen, so with a width of 800 an xoffset of 10 puts
// the centre at 410. The first two colour numbers are for the caption, the last two for its
// shadow.
void displaybigtext(const std::string& text, const ColourQuad& colour, bool translated,
                    double xoffset, double yoffset) {
    const std::string shown = translated ? langtext(text) : text;
    const double x = g_load.screenw / 2.0 + xoffset;
    const double y = g_load.screenh / 2.0 + yoffset;
    TextStyle style;
    style.centred = true;
    style.layer = 3;
    style.absolute = true;
    style.size = 4;
    // The shadow goes first so that the caption is drawn over it.
    style.colour = PaletteColour{colour[2], colour[3]};
    writetext(shown, 0, x, y + 4, "", style);
    style.colour = PaletteColour{colour[0], colour[1]};
    writetext(shown, 0, x, y, "", style);
}

// ---- Host queries ----------------------------------------------------------------------------

namespace {

std::string pathstyle(int style) {
    if (style == 0) return "hidden";
    if (style == 1) return "visible";
    return "error";
}

std::string gateword(int gate) {
    static const char* const words[] = {"levels", "clears", "bonuses", "local levels"};
    // Gates count from 1, hence the shift: gate 3 reads "bonuses". The range test keeps the index
    // inside the table.
    return gate >= 1 && gate <= 4 ? words[gate - 1] : "error";
}

} // namespace

// uncalled: a caption for a host's map tool; nothing in the game shows it.
std::string getpathdetails(const std::string& cls, int style, int gate, int requirement) {
    std::string name = getactualdata_objlist(cls, "name");
    if (name.empty()) name = "unknown";
    std::string gatetext;
    // The gate is shown only if it also asks for something. Style 1, gate 2 and requirement 5 end
    // in "(visible, 5 clears)"; with requirement 0 only "(visible)" is left.
    if (gate > 0 && requirement > 0)
        gatetext = ", " + std::to_string(requirement) + " " + gateword(gate);
    return name + " (" + pathstyle(style) + gatetext + ")";
}

// uncalled: a host query; the name questions take their titles from their menus.
NameGivingCaption getnamegivingtitle(int index) {
    const NameGivingEntry entry = namegivingtitle(index);
    // An empty title skips the translation, but the filters are handed on either way.
    if (entry.title.empty()) return {"", entry.filters};
    return {langtext(entry.title, true), entry.filters};
}

// uncalled: a host query for the screen wipe's flowers; our wipe draws its own colours.
FlowerColour genflowercolour() {
    // plainrandom leaves Fixedseed alone, so picking a colour does not advance the chain of fixed
    // draws. Both bounds are included, hence the size less one.
    const PaletteColour c =
        flowers[static_cast<size_t>(plainrandom(0, static_cast<int>(flowers.size()) - 1))];
    return {std::to_string(c.col) + "," + std::to_string(c.row), c.col, c.row};
}

namespace {

std::string pairtext(int a, int b) {
    return std::to_string(a) + "," + std::to_string(b);
}

// The field as text; nullopt when the definition does not have it.
std::optional<std::string> definitionfield(const ObjectDefinition& def, const std::string& field) {
    if (field == "name") return def.name;
    if (field == "sprite") return def.sprite;
    if (field == "sprite_in_root") return std::string(def.sprite_in_root ? "1" : "0");
    if (field == "unittype") return def.unittype;
    if (field == "tiling") return std::to_string(def.tiling);
    if (field == "type") return std::to_string(def.type);
    if (field == "layer") return std::to_string(def.layer);
    // From here on some fields are optional, and an unset one gives nullopt, just as an unknown
    // field name does at the end.
    if (field == "colour")
        return def.colour ? std::optional(pairtext(def.colour->col, def.colour->row))
                          : std::nullopt;
    if (field == "active")
        return def.active ? std::optional(pairtext(def.active->col, def.active->row))
                          : std::nullopt;
    if (field == "tile") return pairtext(def.tile.x, def.tile.y);
    if (field == "grid")
        return def.grid ? std::optional(pairtext(def.grid->x, def.grid->y)) : std::nullopt;
    if (field == "argtype")
        return def.argtype ? std::optional(gettablestring(*def.argtype)) : std::nullopt;
    if (field == "argextra")
        return def.argextra ? std::optional(gettablestring(*def.argextra)) : std::nullopt;
    if (field == "customobjects")
        return def.customobjects ? std::optional(gettablestring(*def.customobjects)) : std::nullopt;
    if (field == "does_not_exist") return std::string(def.does_not_exist ? "1" : "0");
    return std::nullopt;
}

} // namespace

std::string gettiledata(const std::string& cls, const std::string& field) {
    auto def = g_metadata.tileslist.find(cls);
    std::optional<std::string> value;
    if (def != g_metadata.tileslist.end()) {
        value = definitionfield(def->second, field);
        if (field == "name") {
            auto change = g_changes.changes.find(cls);
            // A changed name wins over the definition, but only for a class that is in tileslist;
            // a change alone does not make the class known.
            if (change != g_changes.changes.end() && change->second.name)
                value = change->second.name;
        }
    }
    // Raises an alert for an unknown class, an unknown field or an unset optional field. A field
    // that is present but empty also returns "", without the alert.
    if (!value) {
        host_alert("No tiledata found for " + cls + " with name " + field);
        return "";
    }
    return *value;
}

// Without a name every unit of the cell that still has an object is returned; with one, UNITNAME
// must match exactly. The ids are copied out, so the result outlives later changes to the unit
// map.
std::vector<ObjectId> findunitat(const std::optional<std::string>& name, int x, int y) {
    std::vector<ObjectId> out;
    const CellUnits* ids = cellunits(x, y);
    if (!ids) return out;
    for (ObjectId id : *ids) {
        const ObjectRecord* unit = getobject(id);
        if (unit && (!name || unit->strings[UNITNAME] == *name)) out.push_back(id);
    }
    return out;
}

std::vector<Vec2> getemptytiles() {
    std::vector<Vec2> out;
    // The outermost ring of cells is left out: a room of 10 by 8 is searched from x 1 to 8 and y 1
    // to 6, which gives at most 48 tiles, column by column.
    for (int x = 1; x <= g_load.roomsizex - 2; ++x)
        for (int y = 1; y <= g_load.roomsizey - 2; ++y) {
            const CellUnits* ids = cellunits(x, y);
            if (!ids || ids->empty()) out.push_back({x, y});
        }
    return out;
}

// True as soon as one of the listed effects holds for the unit, asked with both its name and its
// id. "stop" is not among them, so that effect alone gives false, as does an unknown id.
bool issolid(ObjectId id) {
    const ObjectRecord* unit = getobject(id);
    if (!unit) return false;
    static const char* const effects[] = {"push", "pull", "move", "you", "you2", "3d"};
    return std::any_of(std::begin(effects), std::end(effects), [&](const char* effect) {
        return hasfeature(unit->strings[UNITNAME], "is", effect, id);
    });
}

} // namespace rg
