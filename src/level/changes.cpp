/*
 * Keeps per-class overrides of the object definitions, storing a field only while it differs from
 * the definition. A level's stored keys go through addchange into savechange, which fills the
 * class's record in g_changes, updates the shared name, colour, condition and custom object
 * tables, and calls dochanges to put the values on one unit. Sprites belong to the class and go
 * through dospritechanges instead. storechanges writes the records back to the level file, and the
 * reset functions undo table entries from a record before dropping it, since the record is what
 * tells them which entries to undo.
 */
#include "level/changes.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist.hpp"
#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/stores.hpp"
#include "level/units.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <type_traits>
#include <utility>

namespace rg {

// The state the functions here share: records by class name in changes, level-number icons by
// index in levelnum_icons. A record may exist with no field set, because savechange makes it
// before it compares any value with the definition.
ChangesState g_changes;

namespace {

// The twelve fields in positional order; also the field names of the "tiles" keys.
constexpr std::array<const char*, 12> FIELD_NAMES{
    "name",         "image", "colour", "tiling",  "type",     "unittype",
    "activecolour", "root",  "layer",  "argtype", "argextra", "customobjects"};

// Used by editor_resetobject for a catalogue entry that names no colour; as text it becomes "0,3".
constexpr PaletteColour DEFAULT_PALETTE_COLOUR{0, 3};
// Length in characters at which storechanges closes one list of class names and starts the next. A
// name such as object012 with its comma takes 10, so a list closes at its 60th class.
constexpr size_t LIST_CUT = 600;
// A level file cannot ask for more lists than this; beyond it the count is not believed.
constexpr int MAX_CHANGED_LISTS = 1000;
// The host's kind argument for a level-number icon's default image.
constexpr int LEVELNUM_DEFAULT_KIND = 31;

// Null when the class has no definition. Callers then either stop or treat every definition value
// as absent, which makes savevalue keep any override it is given.
const ObjectDefinition* definition(const std::string& cls) {
    auto it = g_metadata.tileslist.find(cls);
    return it == g_metadata.tileslist.end() ? nullptr : &it->second;
}

// Looks a record up without making one, unlike changes[cls], so asking about an unchanged class
// does not add it to the lists that storechanges writes.
ChangeRecord* record(const std::string& cls) {
    auto it = g_changes.changes.find(cls);
    return it == g_changes.changes.end() ? nullptr : &it->second;
}

std::string pairtext(PaletteColour c) {
    return std::to_string(c.col) + "," + std::to_string(c.row);
}

std::vector<std::string> pairvalue(int a, int b) {
    return {std::to_string(a), std::to_string(b)};
}

// The text is read as a double first, so the range must be checked before the cast: converting an
// out-of-range double to int is undefined. A NaN fails the floor comparison and an infinity fails
// the range test, so both give no value.
std::optional<int> wholenumber(const std::string& text) {
    std::optional<double> v = parsenumber(text);
    if (!v || std::floor(*v) != *v || *v < -2147483648.0 || *v > 2147483647.0) return std::nullopt;
    return static_cast<int>(*v);
}

// "column,row", split at the last comma, both inside the palette.
std::optional<PaletteColour> parsecolour(const std::string& text) {
    const size_t comma = text.rfind(',');
    if (comma == std::string::npos) return std::nullopt;
    std::optional<int> col = wholenumber(text.substr(0, comma));
    std::optional<int> row = wholenumber(text.substr(comma + 1));
    // Columns run from 0 to 6 and rows from 0 to 4: "6,4" is accepted, while "7,0" and "0,5" give
    // no colour.
    if (!col || !row || *col < 0 || *col > 6 || *row < 0 || *row > 4) return std::nullopt;
    return PaletteColour{*col, *row};
}

// Split at each ","; an empty piece after a closing "," adds nothing.
std::vector<std::string> splitlist(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos) {
            // After a closing comma pos equals the text's size and nothing is added, so "a,b,"
            // gives two pieces. Empty pieces before that are kept: "a,,b" gives three. Empty text
            // gives an empty list.
            if (pos < text.size()) out.push_back(text.substr(pos));
            return out;
        }
        out.push_back(text.substr(pos, comma - pos));
        pos = comma + 1;
    }
}

// One piece that is not a whole number refuses the whole list, so a caller never gets part of one.
// Empty text is not a failure; it gives an empty list.
std::optional<std::vector<int>> parsenumberlist(const std::string& text) {
    std::vector<int> out;
    for (const std::string& piece : splitlist(text)) {
        std::optional<int> n = wholenumber(piece);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

// With closing set a comma also follows the last item, the form kept in the level file. It lets
// splitlist bring back a last item that is empty: "a" and "" are written as "a,,", while without
// the closing comma they would be "a," and read back as one item.
template <typename T> std::string jointext(const std::vector<T>& list, bool closing) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if constexpr (std::is_same_v<T, std::string>)
            out += list[i];
        else
            out += std::to_string(list[i]);
        if (closing || i + 1 < list.size()) out += ",";
    }
    return out;
}

// The last three characters, so object012 becomes 012 in the short lists.
std::string suffix(const std::string& cls) {
    return cls.size() <= 3 ? cls : cls.substr(cls.size() - 3);
}

std::string tileskey(const std::string& cls, const char* field) {
    return cls + "_" + field;
}

void ignoredoverride(const std::string& cls, const char* field, const std::string& value) {
    host_alert("Override " + tileskey(cls, field) + " \"" + value +
               "\" does not parse; the definition's value holds");
}

// The ids are gathered before the caller touches any unit, so its loop does not depend on
// g_units.units staying the same while units are changed. Empty places in that list are skipped.
std::vector<ObjectId> unitsofclass(const std::string& cls) {
    std::vector<ObjectId> out;
    for (const ObjectRecord* unit : g_units.units)
        if (unit && unit->className == cls) out.push_back(unit->fixed);
    return out;
}

// ---- savechange steps ------------------------------------------------------------------------

void savename(const std::string& cls, ChangeRecord& rec, const ObjectDefinition* def,
              const std::string& name) {
    auto& ref = g_load.unitreference;
    rec.name = name;
    // Going back to the definition's name is no override, so the field is dropped. The name index
    // gains the name only if no class holds it; try_emplace leaves an existing holder in place.
    if (def && def->name && name == *def->name) {
        rec.name.reset();
        ref.try_emplace(name, cls);
        return;
    }
    // A free name is simply claimed. The entry for the definition's name stays, so both names lead
    // to the class until the renaming is undone.
    if (!ref.count(name)) {
        ref[name] = cls;
        return;
    }
    // The name belongs to another class: take it over only when the class still holds its
    // definition name, which it then gives up.
    if (!def || !def->name) return;
    // For example, a class defined as "a" asks for "b", which another class holds. If "a" still
    // leads to this class, "b" is pointed at it and the entry for "a" goes; otherwise the index is
    // left alone here.
    auto own = ref.find(*def->name);
    if (own == ref.end() || own->second != cls) return;
    ref[name] = cls;
    ref.erase(*def->name);
}

void savecolour(const std::string& cls, ChangeRecord& rec, const ObjectDefinition* def,
                const std::string& text, bool active) {
    // Text that does not parse returns before the field is written, so an earlier valid override
    // survives a bad one.
    std::optional<PaletteColour> c = parsecolour(text);
    if (!c) {
        ignoredoverride(cls, active ? "activecolour" : "colour", text);
        return;
    }
    std::optional<std::string>& field = active ? rec.activecolour : rec.colour;
    field = pairtext(*c);
    const std::optional<PaletteColour> defpair =
        def ? (active ? def->active : def->colour) : std::nullopt;
    // The comparison is between number pairs, so the spelling of the text does not matter. Without
    // a definition colour the override is kept whatever it is.
    if (!defpair || *defpair != *c) return;
    // The colour table must be cleared along with the field: dochanges skips absent fields, so it
    // would leave the earlier override colour in the table for good.
    field.reset();
    if (auto ov = g_colours.objectcolours.find(cls); ov != g_colours.objectcolours.end())
        (active ? ov->second.active : ov->second.colour).reset();
}

// Writes first and compares after, so giving the definition's own value also removes an override
// set earlier. With no defvalue there is nothing to match and the value stays.
template <typename T>
void savevalue(std::optional<T>& field, const T& value, const std::optional<T>& defvalue) {
    field = value;
    if (defvalue && *defvalue == value) field.reset();
}

void savelists(const std::string& cls, ChangeRecord& rec, const ObjectDefinition* def,
               const ChangeFields& f) {
    // Empty list text counts as not given and leaves both record and tables as they were. An
    // argtype that does not parse likewise keeps the earlier list.
    if (f.argtype && !f.argtype->empty()) {
        std::optional<std::vector<int>> list = parsenumberlist(*f.argtype);
        if (!list)
            ignoredoverride(cls, "argtype", *f.argtype);
        else
            savevalue(rec.argtype, *list,
                      std::optional(def ? def->argtype_or_default() : std::vector<int>{0}));
    }
    if (f.argextra && !f.argextra->empty())
        savevalue(
            rec.argextra, splitlist(*f.argextra),
            std::optional(def && def->argextra ? *def->argextra : std::vector<std::string>{}));
    if (f.customobjects && !f.customobjects->empty()) {
        savevalue(rec.customobjects, splitlist(*f.customobjects),
                  std::optional(def && def->customobjects ? *def->customobjects
                                                          : std::vector<std::string>{}));
        // The table holds the list in force, so it must follow savevalue, which may just have
        // dropped the override: the record's list comes first, then the definition's, then no
        // entry.
        if (rec.customobjects)
            g_load.customobjects[cls] = *rec.customobjects;
        else if (def && def->customobjects)
            g_load.customobjects[cls] = *def->customobjects;
        else
            g_load.customobjects.erase(cls);
    }
}

// The condition word data of the class from the effective word type and argument lists.
void updateconditions(const std::string& cls, const ChangeRecord& rec,
                      const ObjectDefinition* def) {
    // A type override outranks the definition, and a class with neither counts as type 0. Types
    // other than 3 and 7 lose their entry, so a class changed away from those types leaves no old
    // condition data behind.
    const int type = rec.type ? *rec.type : (def ? def->type : 0);
    if (type != 3 && type != 7) {
        g_load.conditions.erase(cls);
        return;
    }
    // Built afresh instead of edited in place, so a class that goes from type 7 to type 3 does not
    // carry its former argument lists along.
    ConditionWordData data;
    data.arguments = type == 7;
    if (type == 7) {
        data.argtype =
            rec.argtype ? *rec.argtype : (def ? def->argtype_or_default() : std::vector<int>{0});
        if (rec.argextra)
            data.argextra = *rec.argextra;
        else if (def && def->argextra)
            data.argextra = *def->argextra;
    }
    g_load.conditions[cls] = std::move(data);
}

// ---- Undoing a record ------------------------------------------------------------------------

void conditionsfromdefinition(const std::string& cls, const ObjectDefinition* def) {
    // An empty record makes each lookup in updateconditions fall through to the definition, so the
    // same code serves for undoing.
    updateconditions(cls, ChangeRecord{}, def);
}

// The parts of the global tables that a record changed, back as the definition has them.
void undotables(const std::string& cls, const ChangeRecord& rec, const ObjectDefinition* def) {
    // A word type override also decides whether the class is a condition word.
    if (rec.argtype || rec.argextra || rec.type) conditionsfromdefinition(cls, def);
    // Only a record with its own list undoes this entry. A class whose definition has no list must
    // lose the entry altogether, or the override would outlive its record.
    if (rec.customobjects) {
        if (def && def->customobjects)
            g_load.customobjects[cls] = *def->customobjects;
        else
            g_load.customobjects.erase(cls);
    }
}

// The class's sprite back to its definition, through an object of the class.
void restoresprite(ObjectId id, const ObjectDefinition& def) {
    host_restoredefaults(id, def.sprite_or_name(), def.sprite_in_root);
}

void undorenaming(const std::string& cls, const ChangeRecord& rec, const ObjectDefinition* def) {
    auto& ref = g_load.unitreference;
    if (rec.name) {
        auto it = ref.find(*rec.name);
        // Another class may hold the name; it keeps it.
        if (it != ref.end() && it->second == cls) {
            // The freed name goes back to the first other existing class defined with it. Both
            // sides of the name comparison are optionals, but the record's is known to be set
            // here, so a class without a name cannot match.
            ref.erase(it);
            for (const auto& [other, d] : g_metadata.tileslist)
                if (other != cls && d.name == rec.name && !d.does_not_exist) {
                    ref[*rec.name] = other;
                    break;
                }
        }
    }
    // Plain assignment, so the class regains its definition name even if another class holds it at
    // this point.
    if (def && def->name) ref[*def->name] = cls;
}

// ---- Stored values ---------------------------------------------------------------------------

std::string booltext(bool b) {
    return b ? "1" : "0";
}

// The stored text of field i of a record; none when the field is absent.
std::optional<std::string> storedtext(const ChangeRecord& r, size_t i) {
    auto text = [](const auto& o) -> std::optional<std::string> {
        if (o) return *o;
        return std::nullopt;
    };
    auto number = [](const std::optional<int>& o) -> std::optional<std::string> {
        if (o) return std::to_string(*o);
        return std::nullopt;
    };
    auto list = [](const auto& o) -> std::optional<std::string> {
        if (o) return jointext(*o, true);
        return std::nullopt;
    };
    // The cases must keep the order of FIELD_NAMES, because storechanges uses the same i for key
    // and value. For example, i = 7 pairs the key object012_root with "1" or "0"; a case moved
    // alone would write values under the wrong keys.
    switch (i) {
    case 0:
        return text(r.name);
    case 1:
        return text(r.image);
    case 2:
        return text(r.colour);
    case 3:
        return number(r.tiling);
    case 4:
        return number(r.type);
    case 5:
        return text(r.unittype);
    case 6:
        return text(r.activecolour);
    case 7:
        return r.root ? std::optional(booltext(*r.root)) : std::nullopt;
    case 8:
        return number(r.layer);
    case 9:
        return list(r.argtype);
    case 10:
        return list(r.argextra);
    case 11:
        return list(r.customobjects);
    default:
        return std::nullopt;
    }
}

// The first list has no number and the second is number 2: positions 0, 1 and 2 give changed,
// changed2 and changed3.
std::string listkey(size_t position) {
    return position == 0 ? "changed" : "changed" + std::to_string(position + 1);
}

int listcount() {
    const int count = readint("level", "tiles", "changed_count", 1);
    // At least one list is assumed even for a stored count of 0. storechanges relies on that to
    // erase the "changed" key once no record is left, and on the result being positive when it
    // turns it into a size_t.
    return std::clamp(count, 1, MAX_CHANGED_LISTS);
}

void erasetileskey(const std::string& key) {
    if (!host_read("level", "tiles", key).empty()) host_erasekey("level", "tiles", key);
}

// Accepts exactly "object" and three digits: object012 passes, object12 and object0123 do not. The
// cast matters because isdigit is undefined for a negative char.
bool isclassname(const std::string& name) {
    return name.size() == 9 && name.compare(0, 6, "object") == 0 &&
           std::all_of(name.begin() + 6, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A missing key and an empty one both mean no override and stay silent; only text that is there
// but is no whole number raises an alert.
std::optional<int> readnumberfield(const std::string& cls, const char* field) {
    const std::string text = host_read("level", "tiles", tileskey(cls, field));
    if (text.empty()) return std::nullopt;
    std::optional<int> n = wholenumber(text);
    if (!n) ignoredoverride(cls, field, text);
    return n;
}

std::optional<std::string> readtextfield(const std::string& cls, const char* field) {
    std::string text = host_read("level", "tiles", tileskey(cls, field));
    if (text.empty()) return std::nullopt;
    return text;
}

// ---- Looking values up -----------------------------------------------------------------------

template <typename T> FieldValue maybe(const std::optional<T>& o) {
    if (o) return *o;
    return std::monostate{};
}

FieldValue maybepair(const std::optional<PaletteColour>& p) {
    if (p) return pairvalue(p->col, p->row);
    return std::monostate{};
}

// The definition's own value of a field; absent fields stay absent.
FieldValue definitionvalue(const ObjectDefinition& d, const std::string& f) {
    // Fields go by the definition's names here, such as sprite and active where a record says
    // image and activecolour. An argtype that is not set stays absent instead of becoming the
    // default list, so lookups can still fall back to another source. Unknown names also come back
    // absent.
    if (f == "name") return maybe(d.name);
    if (f == "sprite") return maybe(d.sprite);
    if (f == "sprite_in_root") return d.sprite_in_root;
    if (f == "unittype") return d.unittype;
    if (f == "tiling") return d.tiling;
    if (f == "type") return d.type;
    if (f == "layer") return d.layer;
    if (f == "colour") return maybepair(d.colour);
    if (f == "active") return maybepair(d.active);
    if (f == "tile") return pairvalue(d.tile.x, d.tile.y);
    // The pair is wrapped in a FieldValue because the two arms of the conditional need a common
    // type.
    if (f == "grid") return d.grid ? FieldValue(pairvalue(d.grid->x, d.grid->y)) : std::monostate{};
    if (f == "argtype") return maybe(d.argtype);
    if (f == "argextra") return maybe(d.argextra);
    if (f == "customobjects") return maybe(d.customobjects);
    if (f == "does_not_exist") return d.does_not_exist;
    return std::monostate{};
}

// A record field by its own name; colours come as two texts.
FieldValue recordvalue(const ChangeRecord& r, const std::string& f) {
    auto colour = [](const std::optional<std::string>& c) -> FieldValue {
        if (c) return host_parsestring(*c);
        return std::monostate{};
    };
    if (f == "name") return maybe(r.name);
    if (f == "image") return maybe(r.image);
    if (f == "colour") return colour(r.colour);
    if (f == "activecolour") return colour(r.activecolour);
    if (f == "unittype") return maybe(r.unittype);
    if (f == "tiling") return maybe(r.tiling);
    if (f == "type") return maybe(r.type);
    if (f == "layer") return maybe(r.layer);
    if (f == "root") return maybe(r.root);
    if (f == "argtype") return maybe(r.argtype);
    if (f == "argextra") return maybe(r.argextra);
    if (f == "customobjects") return maybe(r.customobjects);
    return std::monostate{};
}

// Turns a definition's field name into the record's name for it. Names that are the same in both
// pass through, so callers can hand over any field.
std::string recordfield(const std::string& f) {
    if (f == "sprite") return "image";
    if (f == "sprite_in_root") return "root";
    if (f == "active") return "activecolour";
    return f;
}

bool absent(const FieldValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

// A catalogue entry as the override lookups read it. The catalogue is made from the object
// definitions, so an entry's settings are those of the definition it was made from.
// A palette entry's catalogue entry, as the effective values fall back to it.
struct CatalogueView {
    std::string name;
    // Points at an entry owned elsewhere, so a view must not outlive that entry. While it is null,
    // value gives an absent value for every field.
    const CatalogueEntry* entry = nullptr;

    FieldValue value(const std::string& f) const {
        return entry ? catalogue_field(*entry, f) : FieldValue(std::monostate{});
    }
};

std::optional<CatalogueView> catalogueentry(const std::string& id, const std::string& cls) {
    const CatalogueEntry* e = catalogue_entry(id);
    if (!e) {
        host_alert("Objlistdata is nil for " + id + ", " + cls);
        return std::nullopt;
    }
    return CatalogueView{e->name, e};
}

// A value's kind for comparison: 1 number, 2 text, 3 truth value, 4 list.
int kind(const FieldValue& v) {
    // Number lists and text lists share kind 4, so an argtype held as numbers can be compared with
    // one held as texts.
    if (std::holds_alternative<int>(v)) return 1;
    if (std::holds_alternative<std::string>(v)) return 2;
    if (std::holds_alternative<bool>(v)) return 3;
    if (absent(v)) return 0;
    return 4;
}

std::vector<std::string> listtexts(const FieldValue& v) {
    // Values that are not lists give an empty result, which fieldcolour counts on to turn them
    // away by size.
    if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return *l;
    std::vector<std::string> out;
    if (const auto* l = std::get_if<std::vector<int>>(&v))
        for (int n : *l)
            out.push_back(std::to_string(n));
    return out;
}

bool differs(const FieldValue& override_, const FieldValue& compare) {
    // Values of different kinds are not comparable and count as equal, so a mismatch of kinds does
    // not mark a field as modified.
    if (kind(override_) != kind(compare)) return false;
    if (kind(compare) != 4) return override_ != compare;
    const std::vector<std::string> mine = listtexts(override_), theirs = listtexts(compare);
    // Only the length of the compared list is walked. Against 0,2 an override of 0 differs because
    // its second item is missing, while 0,2,5 does not, since its extra item is never looked at.
    for (size_t i = 0; i < theirs.size(); ++i)
        if (i >= mine.size() || mine[i] != theirs[i]) return true;
    return false;
}

void applycolour(const std::string& cls, const char* field, const std::string& text,
                 const char* diagnostic) {
    std::optional<PaletteColour> c = parsecolour(text);
    if (!c) {
        host_print(diagnostic);
        return;
    }
    addobjectcolour(cls, field, c->col, c->row);
}

} // namespace

// ---- Recording -------------------------------------------------------------------------------

void savechange(const std::string& cls, const ChangeFields& f, ObjectId id) {
    // Level-number icons are kept by index, in the other overload. They are refused before the
    // lookup below, which would otherwise create a record for their class.
    if (cls == LEVELNUM_CLASS) {
        host_alert("savechange(): level-number icons take an icon index, a file and a root flag");
        return;
    }
    // Creates the record on first use and otherwise builds on it: a field not given in f keeps the
    // override it already had.
    ChangeRecord& rec = g_changes.changes[cls];
    const ObjectDefinition* def = definition(cls);
    // Empty text means not given, so a text override cannot be set to empty. The number and truth
    // fields have no such value and need only be present.
    auto given = [](const std::optional<std::string>& t) { return t && !t->empty(); };

    if (given(f.name)) savename(cls, rec, def, *f.name);
    if (given(f.image))
        savevalue(rec.image, *f.image,
                  def ? std::optional(def->sprite_or_name()) : std::optional<std::string>{});
    if (given(f.colour)) savecolour(cls, rec, def, *f.colour, false);
    if (given(f.activecolour)) savecolour(cls, rec, def, *f.activecolour, true);
    // Takes a pointer to a member so that one lambda serves tiling, type and layer. Without a
    // definition it gives no value, and savevalue then keeps the override.
    auto defint = [&](int ObjectDefinition::*m) {
        return def ? std::optional<int>(def->*m) : std::nullopt;
    };
    if (f.tiling) savevalue(rec.tiling, *f.tiling, defint(&ObjectDefinition::tiling));
    if (f.type) savevalue(rec.type, *f.type, defint(&ObjectDefinition::type));
    if (f.layer) savevalue(rec.layer, *f.layer, defint(&ObjectDefinition::layer));
    if (given(f.unittype))
        savevalue(rec.unittype, *f.unittype,
                  def ? std::optional(def->unittype) : std::optional<std::string>{});
    if (f.root)
        savevalue(rec.root, *f.root, def ? std::optional(def->sprite_in_root) : std::nullopt);
    savelists(cls, rec, def, f);
    // Must follow the type and list steps above, because it works from the finished record: a new
    // type given together with a new argtype has to be seen as one change.
    updateconditions(cls, rec, def);

    // With id 0 the override is still recorded and the tables are updated; only the step of
    // putting it on a unit is left out.
    if (id != 0)
        dochanges(id);
    else
        host_alert("savechange(): no unit of " + cls + " to apply its overrides to");
}

void savechange(const LevelIconFields& icon) {
    // An empty file name removes the icon's override; any other replaces both file and root flag,
    // so the two stay a pair.
    if (icon.file.empty())
        g_changes.levelnum_icons.erase(icon.index);
    else
        g_changes.levelnum_icons[icon.index] = {icon.file, icon.root};
}

// ---- Applying --------------------------------------------------------------------------------

void dochanges(int id) {
    ObjectRecord* unit = getobject(id);
    if (!unit) return;
    // The class of a record never changes, and the record outlives this call.
    const std::string& cls = unit->className;
    // Only fields set in the record are written, so an override dropped earlier is not undone on
    // the unit here. Image and root are not handled either, as they belong to the class's sprite
    // and need dospritechanges.
    const ChangeRecord* rec = record(cls);
    if (!rec) return;
    if (rec->name) {
        const std::string& name = *rec->name;
        unit->setname(name);
        // The unit gets the full name through setname, but its NAME string loses a leading
        // "text_": "text_rock" is kept there as "rock".
        unit->strings[NAME] = name.compare(0, 5, "text_") == 0 ? name.substr(5) : name;
        g_load.unitreference[name] = cls;
    }
    if (rec->colour) applycolour(cls, "colour", *rec->colour, "New object colour formatted wrong!");
    if (rec->activecolour)
        applycolour(cls, "active", *rec->activecolour, "New object active colour formatted wrong!");
    if (rec->tiling) unit->values[TILING] = *rec->tiling;
    if (rec->type) unit->values[TYPE] = *rec->type;
    if (rec->unittype) unit->strings[UNITTYPE] = *rec->unittype;
    if (rec->layer) unit->values[ZLAYER] = *rec->layer;
}

void dospritechanges(const std::string& cls, bool force) {
    const ObjectDefinition* def = definition(cls);
    if (!def) {
        host_print("No object with name " + cls + " (SPRITE)");
        return;
    }
    const ChangeRecord* rec = record(cls);
    // Without an image override there is nothing to do unless force is set; forced, the
    // definition's sprite is applied with whatever root value is in effect.
    if (!rec || (!rec->image && !force)) return;
    const bool folder = rec->root.value_or(def->sprite_in_root);
    const std::string sprite = rec->image.value_or(def->sprite_or_name());
    // The sprite is changed through a short-lived object, so this works even with no unit of the
    // class in the level. The definition's sprite is put back first and the override goes on top
    // of it.
    const ObjectId tmp = host_create(cls);
    restoresprite(tmp, *def);
    host_changesprite(tmp, sprite, folder);
    host_cleanremove(tmp);
}

void dochanges_allinstances(const std::string& cls) {
    for (ObjectId id : unitsofclass(cls)) {
        // dochanges only enters colours in the class's table, so each unit's own colour has to be
        // refreshed after it.
        dochanges(id);
        updateunitcolour(id, true);
    }
}

void dochanges_full(const std::string& cls) {
    if (!definition(cls)) {
        host_print("No object with name " + cls + " (FULL)");
        return;
    }
    // Names every class with a record, not just cls, because the editor's text is replaced as a
    // whole: records for object012 and object034 give "012,034,".
    std::string shortlist;
    for (const auto& [c, rec] : g_changes.changes)
        shortlist += suffix(c) + ",";
    dospritechanges(cls);
    if (g_load.editor) g_load.editor->strings[CHANGEDOBJECTS] = shortlist;
    for (ObjectId id : unitsofclass(cls)) {
        dochanges(id);
        dynamic(id);
    }
}

// ---- Resetting -------------------------------------------------------------------------------

void resetchanges(ObjectId id) {
    ObjectRecord* unit = getobject(id);
    if (!unit) {
        host_alert("resetchanges(): no object with id " + std::to_string(id));
        return;
    }
    const std::string cls = unit->className;
    const ObjectDefinition* def = definition(cls);
    // Both undo steps read the record to learn what it changed, so it can be erased only after
    // them. A class without a record skips this and still has its colours, sprite and unit values
    // reset below.
    if (auto it = g_changes.changes.find(cls); it != g_changes.changes.end()) {
        if (it->second.name) undorenaming(cls, it->second, def);
        undotables(cls, it->second, def);
        g_changes.changes.erase(it);
    }
    // The record and the colour override are both gone before the unit is reloaded and recoloured,
    // so neither can feed back into the reset values.
    g_colours.objectcolours.erase(cls);
    if (def) restoresprite(id, *def);
    getmetadata(*unit);
    updateunitcolour(id, true);
    updatecolours(true);
}

void resetchanges_objname(const std::string& cls) {
    // Lends the class a temporary object, as resetchanges works from an id. Only that object is
    // passed to getmetadata; units already in the level are not reloaded by this call.
    const ObjectId tmp = host_create(cls);
    resetchanges(tmp);
    host_cleanremove(tmp);
}

void restoredefaults() {
    auto& ref = g_load.unitreference;
    if (!g_changes.levelnum_icons.empty()) {
        const ObjectId tmp = host_create(LEVELNUM_CLASS);
        for (const auto& [index, icon] : g_changes.levelnum_icons)
            host_defaultsprite(tmp, LEVELNUM_DEFAULT_KIND, index, "icon");
        host_cleanremove(tmp);
    }
    std::vector<std::pair<std::string, std::string>> renamed; // definition name, class
    for (const auto& [cls, rec] : g_changes.changes) {
        const ObjectDefinition* def = definition(cls);
        g_colours.objectcolours.erase(cls);
        // The new name's entry is erased whichever class holds it; the last loop over the
        // definitions fills gaps this leaves.
        if (rec.name && ref.count(*rec.name)) {
            if (def && def->name) {
                renamed.emplace_back(*def->name, cls);
                ref[*def->name] = cls;
            }
            ref.erase(*rec.name);
        }
        undotables(cls, rec, def);
        if (def) {
            const ObjectId tmp = host_create(cls);
            restoresprite(tmp, *def);
            host_cleanremove(tmp);
        }
    }
    // Repeated because a later erase may remove a name given back earlier. Say class A, defined as
    // "a", is now "b", and class B, defined as "b", is now "a". Undoing A restores "a" and erases
    // "b"; undoing B restores "b" but erases "a" again. This loop sets both.
    for (const auto& [name, cls] : renamed)
        ref[name] = cls;
    // Names a renaming took away from other classes come back to them.
    for (const auto& [cls, def] : g_metadata.tileslist)
        if (def.name && *def.name != "error" && !def.does_not_exist)
            ref.try_emplace(*def.name, cls);
    // Cleared last, since the loops above walk these very records.
    g_changes.changes.clear();
    g_changes.levelnum_icons.clear();
}

// ---- The level file --------------------------------------------------------------------------

std::vector<std::string> listedchanges() {
    std::vector<std::string> out;
    std::set<std::string> seen;
    const int count = listcount();
    for (int i = 0; i < count; ++i) {
        const std::string text = host_read("level", "tiles", listkey(static_cast<size_t>(i)));
        size_t pos = 0;
        while (pos < text.size()) {
            // Anything but a letter or digit separates names, so the scan does not depend on the
            // commas being in order. The size test lets the inner loop stop at the text's end.
            auto alnum = [&](size_t p) {
                return p < text.size() && std::isalnum(static_cast<unsigned char>(text[p]));
            };
            if (!alnum(pos)) {
                ++pos;
                continue;
            }
            size_t end = pos;
            while (alnum(end))
                ++end;
            std::string name = text.substr(pos, end - pos);
            // Classes keep the order of their first listing; a repeat, even in another list, is
            // dropped by the set. insert takes a copy, so the name can still be moved afterwards.
            if (isclassname(name) && seen.insert(name).second) out.push_back(std::move(name));
            pos = end;
        }
    }
    return out;
}

void storechanges() {
    // What the file listed before: classes reset since then lose their keys below.
    const std::vector<std::string> before = listedchanges();
    // Read before changed_count is overwritten below. It is at least 1, so when no record is left
    // the loop that erases surplus lists starts at 0 and removes "changed" itself.
    const int listsbefore = listcount();

    // Remembers which icon indexes were written, so the later loop blanks just the others and
    // icons reset since the last save do not return.
    std::set<int> stored;
    for (const auto& [index, icon] : g_changes.levelnum_icons) {
        host_store("level", "icons", std::to_string(index) + "file", icon.file);
        host_store("level", "icons", std::to_string(index) + "root", booltext(icon.root));
        stored.insert(index);
    }

    std::vector<std::string> lists;
    std::string current, shortlist;
    for (const auto& [cls, rec] : g_changes.changes) {
        // Every field is either stored or erased, so an override dropped while its class keeps a
        // record also disappears from the file.
        for (size_t i = 0; i < FIELD_NAMES.size(); ++i) {
            const std::string key = tileskey(cls, FIELD_NAMES[i]);
            if (std::optional<std::string> text = storedtext(rec, i))
                host_store("level", "tiles", key, *text);
            else
                erasetileskey(key);
        }
        current += cls + ",";
        shortlist += suffix(cls) + ",";
        // Tested after a whole name is added, so no name is split between lists; a list may pass
        // the limit by less than one entry.
        if (current.size() >= LIST_CUT) {
            lists.push_back(current);
            current.clear();
        }
    }
    if (!current.empty()) lists.push_back(std::move(current));

    const int iconcount =
        g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[ICONCOUNT]) : 0;
    for (int i = 0; i < iconcount; ++i) {
        if (stored.count(i)) continue;
        host_store("level", "icons", std::to_string(i) + "file", "");
        host_store("level", "icons", std::to_string(i) + "root", "");
    }

    host_store("level", "tiles", "changed_count", std::to_string(lists.size()));
    for (size_t i = 0; i < lists.size(); ++i)
        host_store("level", "tiles", listkey(i), lists[i]);
    // Lists of an earlier, longer save would otherwise still be read.
    for (size_t i = lists.size(); i < static_cast<size_t>(listsbefore); ++i)
        erasetileskey(listkey(i));

    if (g_load.editor) g_load.editor->strings[CHANGEDOBJECTS] = shortlist;
    host_store("level", "tiles", "changed_short", shortlist);

    for (const std::string& cls : before) {
        // Classes that still have a record had each key stored or erased above; only those that
        // lost theirs need their keys cleared.
        if (g_changes.changes.count(cls)) continue;
        for (const char* field : FIELD_NAMES)
            erasetileskey(tileskey(cls, field));
    }
}

void addchange(ObjectId id) {
    ObjectRecord* unit = getobject(id);
    if (!unit) {
        host_alert("addchange(): no object with id " + std::to_string(id));
        return;
    }
    const std::string cls = unit->className;
    const ObjectDefinition* def = definition(cls);
    // Collects the class's keys as they stand in the file. Values equal to the definition need no
    // check here, as savechange drops them.
    ChangeFields f;
    f.name = readtextfield(cls, "name");
    f.image = readtextfield(cls, "image");
    f.colour = readtextfield(cls, "colour");
    f.tiling = readnumberfield(cls, "tiling");
    f.type = readnumberfield(cls, "type");
    f.unittype = readtextfield(cls, "unittype");
    f.activecolour = readtextfield(cls, "activecolour");
    // A missing key takes the definition's flag, which savechange then recognises as no override,
    // clearing an earlier one. Any text other than "1" or "0" raises an alert and leaves the flag
    // out, so an existing override stays.
    const std::string root = host_read("level", "tiles", tileskey(cls, "root"));
    if (root == "1" || root == "0")
        f.root = root == "1";
    else if (!root.empty())
        host_alert("Root contains garbage data in addchange() for " +
                   (def ? def->name_or_default() : cls));
    else if (def)
        f.root = def->sprite_in_root;
    f.layer = readnumberfield(cls, "layer");
    f.argtype = readtextfield(cls, "argtype");
    f.argextra = readtextfield(cls, "argextra");
    f.customobjects = readtextfield(cls, "customobjects");
    savechange(cls, f, id);
}

void handleobjectchanges() {
    // The file supplies only the class names here. The values come from the records, so a listed
    // class without a record gets no new values from this loop.
    for (const std::string& cls : listedchanges())
        dochanges_full(cls);
}

// ---- Effective values ------------------------------------------------------------------------

std::string fieldtext(const FieldValue& v) {
    // Lists are joined without a closing comma, so 1 and 2 give "1,2". An absent value gives empty
    // text, so the caller cannot tell it from an empty one.
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<int>(&v)) return std::to_string(*n);
    if (const auto* b = std::get_if<bool>(&v)) return booltext(*b);
    if (const auto* l = std::get_if<std::vector<int>>(&v)) return jointext(*l, false);
    if (const auto* l = std::get_if<std::vector<std::string>>(&v)) return jointext(*l, false);
    return "";
}

std::optional<PaletteColour> fieldcolour(const FieldValue& v) {
    // Works for pairs of numbers and pairs of texts alike, since both become texts first; anything
    // but exactly two items is no colour.
    const std::vector<std::string> pair = listtexts(v);
    if (pair.size() != 2) return std::nullopt;
    return parsecolour(pair[0] + "," + pair[1]);
}

FieldValue getactualdata(const std::string& cls, const std::string& field) {
    const ObjectDefinition* def = definition(cls);
    FieldValue result = def ? definitionvalue(*def, field) : FieldValue(std::monostate{});
    // An object without an active colour of its own uses its plain one.
    if (field == "active" && absent(result) && def) result = definitionvalue(*def, "colour");
    if (const ChangeRecord* rec = record(cls)) {
        const std::string rf = recordfield(field);
        FieldValue own = recordvalue(*rec, rf);
        // The record falls back within itself before the definition is considered, so an
        // overridden plain colour beats the definition's active colour. With a record colour of
        // "2,3" and a definition active of 4,1, asking for active gives 2,3.
        if (rf == "activecolour" && absent(own)) own = recordvalue(*rec, "colour");
        if (!absent(own)) result = std::move(own);
    }
    return result;
}

FieldValue getactualdata_objlist(const std::string& cls, const std::string& field, bool& modified) {
    modified = false;
    const ObjectDefinition* def = definition(cls);
    const ChangeRecord* rec = record(cls);
    std::optional<CatalogueView> entry;
    // Kept apart from entry: a class that is in the palette but has no catalogue data has already
    // raised an alert, and it does not go on to the search by name.
    bool listed = false;
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        if (p.object == cls) {
            entry = catalogueentry(p.id, cls);
            listed = true;
            break;
        }
    // A class outside the palette falls back to the catalogue entry of its own name.
    if (!listed && def && def->name) {
        const auto key = g_editor.editor_objlist_reference.find(*def->name);
        if (key != g_editor.editor_objlist_reference.end())
            if (const CatalogueEntry* e = catalogue_entry(key->second))
                entry = CatalogueView{e->name, e};
    }

    const FieldValue d = def ? definitionvalue(*def, field) : FieldValue(std::monostate{});
    const FieldValue r = rec ? recordvalue(*rec, recordfield(field)) : FieldValue(std::monostate{});
    // The catalogue calls the active colour colour_active, so the name is translated for this
    // source alone.
    const FieldValue e = entry ? entry->value(field == "active" ? "colour_active" : field)
                               : FieldValue(std::monostate{});

    // An override is measured against the catalogue entry where that has the field, otherwise
    // against the definition. Colours are left out, so modified stays false for them even when
    // they are overridden.
    if (!absent(r) && field != "colour" && field != "active") {
        const FieldValue& compare = absent(e) ? d : e;
        if (!absent(compare)) modified = differs(r, compare);
    }
    if (!absent(r)) return r;
    if (!absent(d)) return d;
    return e;
}

std::string getactualdata_objlist(const std::string& cls, const std::string& field) {
    bool modified = false;
    return fieldtext(getactualdata_objlist(cls, field, modified));
}

// ---- Editor reset ----------------------------------------------------------------------------

std::optional<ResetObjectResult> editor_resetobject(ObjectId id, const std::string& cls,
                                                    const std::string& paletteid) {
    auto& palette = g_editor.editor_currobjlist;
    std::optional<size_t> position;
    // The loop does not stop at a match, so with several palette entries for the class the last
    // one counts.
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i].object == cls) position = i;
    std::optional<CatalogueView> entry;
    if (position) entry = catalogueentry(palette[*position].id, cls);
    // Covers both a class outside the palette and an entry missing from the catalogue. Leaving
    // here, before the reset, means a failed lookup changes nothing.
    if (!entry) {
        host_alert("No data found for " + cls);
        return std::nullopt;
    }

    // Clears the old record first, since savechange builds on what is there. Catalogue values that
    // match the definition then leave no override behind.
    resetchanges(id);

    auto text = [&](const char* f, const std::string& otherwise) {
        const FieldValue v = entry->value(f);
        return absent(v) ? otherwise : fieldtext(v);
    };
    auto number = [&](const char* f, int otherwise) {
        const FieldValue v = entry->value(f);
        const int* n = std::get_if<int>(&v);
        // Falls back both when the field is absent and when it is not a number.
        return n ? *n : otherwise;
    };
    // Each field gets a value, from the catalogue or a default. The empty defaults for argextra
    // and customobjects count as not given in savechange, so they add no override.
    ChangeFields f;
    f.name = entry->name;
    f.image = text("sprite", entry->name);
    f.colour = text("colour", pairtext(DEFAULT_PALETTE_COLOUR));
    f.tiling = number("tiling", -1);
    f.type = number("type", 0);
    f.unittype = text("unittype", "object");
    f.activecolour = text("colour_active", pairtext(DEFAULT_PALETTE_COLOUR));
    const FieldValue root = entry->value("sprite_in_root");
    f.root = std::holds_alternative<bool>(root) ? std::get<bool>(root) : true;
    f.layer = number("layer", 10);
    f.argtype = text("argtype", "0");
    f.argextra = text("argextra", "");
    f.customobjects = text("customobjects", "");

    // savechange must come first, as it makes the record the next two calls apply:
    // dochanges_allinstances to every unit of the class, dospritechanges to the shared sprite.
    savechange(cls, f, id);
    dochanges_allinstances(cls);
    dospritechanges(cls);

    palette[*position].name = *f.name;
    if (!paletteid.empty()) host_updateobjlistname_hack(paletteid, *f.name);

    // Text objects report their active colour and others their plain one. The default "0,3" splits
    // into column "0" and row "3".
    const std::vector<std::string> pair =
        splitlist(*f.unittype == "text" ? *f.activecolour : *f.colour);
    ResetObjectResult out;
    out.colour_col = pair.size() > 0 ? pair[0] : "";
    out.colour_row = pair.size() > 1 ? pair[1] : "";
    out.sprite = *f.image + "_0_1";
    out.root = *f.root;
    out.name = *f.name;
    return out;
}

} // namespace rg
