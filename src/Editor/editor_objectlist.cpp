/*
 * Loads the editor's catalogue from JSON text, answers questions about its entries, and builds the
 * list view from it. Text passes through parseentries, which records repeated fields, and then
 * readentry, which accepts or refuses each entry; accepted ones go into editor_objlist and their
 * names into editor_objlist_order. Built-in entries have number keys, while a pack's entries are
 * keyed by name. Loading the built-in catalogue empties the name reference without refilling it,
 * so formatobjlist has to run before editor_objects_build can list the catalogue; adding pack
 * entries runs it by itself.
 */
#include "Editor/editor_objectlist.hpp"

#include "host/host.hpp"
#include "host/names.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/jsonread.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

namespace rg {

namespace {

using nlohmann::json;

const PaletteColour ABSENT_COLOUR{0, 3};

// A field outside this set refuses the whole entry, so a new catalogue field must be added here as
// well as in readentry and catalogue_field.
const std::set<std::string> KNOWN_FIELDS = {
    "name",     "unittype", "tags",          "tiling",  "type",
    "layer",    "colour",   "colour_active", "sprite",  "sprite_in_root",
    "argtype",  "argextra", "customobjects", "special", "advanced",
    "redacted", "paired",   "pairedwith",    "unpaired"};

// The whole text has to be one int: "12" and "-4" pass, while "", "12a", "+3" and a number too
// large for int give none. Leading zeros are accepted, so "007" gives 7.
std::optional<int> wholenumber(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Reads one entry; fields of the wrong form are left out with an alert naming them.
class EntryReader {
  public:
    EntryReader(const std::string& where, const json& e) : where_(where), e_(e) {}

    // An absent field leaves out untouched without an alert. A field of the wrong form, null
    // included, leaves it untouched too, but with an alert, and the rest of the entry is still
    // read.
    template <typename T> void read(const char* key, std::optional<T>& out) const {
        auto it = e_.find(key);
        if (it == e_.end()) return;
        if (auto v = convert<T>(*it))
            out = std::move(*v);
        else
            bad(key);
    }
    // Reads into a temporary so that the member's default survives an absent or malformed field;
    // this is how paired stays true.
    void flag(const char* key, bool& out) const {
        std::optional<bool> v;
        read(key, v);
        if (v) out = *v;
    }

  private:
    // Converts nothing between JSON types: 3.0 is not taken as an int, nor 1 as a bool. None means
    // the wrong form.
    template <typename T> static std::optional<T> convert(const json& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (v.is_string()) return v.get<std::string>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (v.is_boolean()) return v.get<bool>();
        } else if constexpr (std::is_same_v<T, int>) {
            if (v.is_number_integer()) return v.get<int>();
        } else if constexpr (std::is_same_v<T, PaletteColour>) {
            if (v.is_array() && v.size() == 2 && v[0].is_number_integer() &&
                v[1].is_number_integer()) {
                const int c = v[0].get<int>(), r = v[1].get<int>();
                // A colour must lie within 7 columns and 5 rows: [6, 4] is accepted, [7, 0] counts
                // as the wrong form.
                if (c >= 0 && c <= 6 && r >= 0 && r <= 4) return PaletteColour{c, r};
            }
        } else if constexpr (std::is_same_v<T, std::vector<int>>) {
            if (!v.is_array()) return std::nullopt;
            std::vector<int> out;
            for (const json& n : v) {
                // One element of the wrong type refuses the whole list, so no shortened list can
                // shift the positions of the others.
                if (!n.is_number_integer()) return std::nullopt;
                out.push_back(n.get<int>());
            }
            return out;
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            if (!v.is_array()) return std::nullopt;
            std::vector<std::string> out;
            for (const json& n : v) {
                if (!n.is_string()) return std::nullopt;
                out.push_back(n.get<std::string>());
            }
            return out;
        }
        return std::nullopt;
    }
    void bad(const char* key) const {
        host_alert("Catalogue: " + where_ + ": field \"" + key + "\" has the wrong form; left out");
    }

    std::string where_;
    // Held by reference, so the JSON entry must outlive the reader.
    const json& e_;
};

// The entry, or none (with one alert) when it is refused as a whole.
std::optional<CatalogueEntry> readentry(const json& e, const std::string& where,
                                        const std::set<std::string>& duplicated) {
    // The checks run from the outside in, and the first failure returns, which keeps a refusal to
    // one alert. The name comes early because the later alerts use it in their label.
    if (!e.is_object()) {
        host_alert("Catalogue: " + where + " is not an object; left out");
        return std::nullopt;
    }
    auto name = e.find("name");
    if (name == e.end() || !name->is_string() || name->get<std::string>().empty()) {
        host_alert("Catalogue: " + where + " has no name; left out");
        return std::nullopt;
    }
    const std::string label = where + " (" + name->get<std::string>() + ")";
    if (!duplicated.empty()) {
        // The set is sorted, so with several repeated fields the alert names the alphabetically
        // first.
        host_alert("Catalogue: " + label + " gives the field \"" + *duplicated.begin() +
                   "\" more than once; left out");
        return std::nullopt;
    }
    for (const auto& [key, value] : e.items())
        if (!KNOWN_FIELDS.count(key)) {
            host_alert("Catalogue: " + label + " has the unknown field \"" + key + "\"; left out");
            return std::nullopt;
        }
    CatalogueEntry out;
    out.name = name->get<std::string>();
    const EntryReader r(label, e);
    // The entry's tags are a plain list, not an optional, so they pass through a temporary; absent
    // or malformed tags leave the list empty.
    std::optional<std::vector<std::string>> tags;
    r.read("tags", tags);
    if (tags) out.tags = *tags;
    r.read("unittype", out.unittype);
    r.read("tiling", out.tiling);
    r.read("type", out.type);
    r.read("layer", out.layer);
    r.read("colour", out.colour);
    r.read("colour_active", out.colour_active);
    r.read("sprite", out.sprite);
    r.read("sprite_in_root", out.sprite_in_root);
    r.read("argtype", out.argtype);
    r.read("argextra", out.argextra);
    r.read("customobjects", out.customobjects);
    r.flag("special", out.special);
    r.flag("advanced", out.advanced);
    r.flag("redacted", out.redacted);
    r.flag("paired", out.paired);
    r.read("pairedwith", out.pairedwith);
    r.flag("unpaired", out.unpaired);
    return out;
}

// The entries of a catalogue text with, per entry, the fields it gives more than once (the
// parser itself would keep the last silently). None when the text is not a catalogue.
struct ParsedEntries {
    // Both lists have the same length, and the same index in each means the same entry.
    std::vector<json> entries;
    std::vector<std::set<std::string>> duplicated;
};

std::optional<ParsedEntries> parseentries(const std::string& text) {
    // Keys seen per open object; depth 3 is an entry ({ "entries": [ { ... } ] }).
    std::vector<std::set<std::string>> open;
    // One set per object opened at depth 2, in the order of the text.
    std::vector<std::set<std::string>> dups;
    // An object's start is reported at the depth outside it and its keys one deeper, hence 2 for
    // an entry's start and 3 for its fields. Objects nested inside an entry get their own key set,
    // so their keys neither clash with the entry's nor count as its duplicates.
    auto cb = [&](int depth, json::parse_event_t ev, json& parsed) {
        if (ev == json::parse_event_t::object_start) {
            open.emplace_back();
            if (depth == 2) dups.emplace_back();
        } else if (ev == json::parse_event_t::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (ev == json::parse_event_t::key && !open.empty()) {
            const std::string key = parsed.get<std::string>();
            if (!open.back().insert(key).second && depth == 3 && !dups.empty())
                dups.back().insert(key);
        }
        // Returning true keeps each value in the document; the callback only watches.
        return true;
    };
    json doc = parsejson(text, cb);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto it = doc.find("entries");
    if (it == doc.end() || !it->is_array()) return std::nullopt;
    ParsedEntries out;
    out.entries.assign(it->begin(), it->end());
    // Only entries that are objects opened a set; others have none.
    size_t d = 0;
    // For the entries {...}, 5, {...} the first takes set 0, the number gets an empty set without
    // advancing d, and the last takes set 1.
    for (const json& e : out.entries)
        out.duplicated.push_back(e.is_object() && d < dups.size() ? dups[d++]
                                                                  : std::set<std::string>{});
    return out;
}

// The names the catalogue holds, gathered once so that a long catalogue loads in linear time.
std::unordered_set<std::string> takennames() {
    std::unordered_set<std::string> names;
    for (const auto& [key, e] : g_editor.editor_objlist)
        names.insert(e.name);
    return names;
}

// Gives column and row as two strings, or monostate when absent, which catalogue_value recognises
// as a field to fill in.
FieldValue colourvalue(const std::optional<PaletteColour>& c) {
    if (!c) return std::monostate{};
    return std::vector<std::string>{std::to_string(c->col), std::to_string(c->row)};
}

template <typename T> FieldValue optvalue(const std::optional<T>& v) {
    if (!v) return std::monostate{};
    return *v;
}

// One entry per named object class: the catalogue when its file cannot be read.
void cataloguefromdefinitions() {
    int key = 1;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        // Skipped classes use up no key, so the keys run 1, 2, 3 without gaps.
        if (!def.name || def.does_not_exist) continue;
        CatalogueEntry e;
        e.name = *def.name;
        e.tags = def.tags;
        e.unittype = def.unittype;
        e.tiling = def.tiling;
        e.type = def.type;
        e.layer = def.layer;
        e.colour = def.colour;
        e.colour_active = def.active;
        e.sprite = def.sprite;
        e.sprite_in_root = def.sprite_in_root;
        e.argtype = def.argtype;
        e.argextra = def.argextra;
        e.customobjects = def.customobjects;
        g_editor.editor_objlist[std::to_string(key++)] = e;
        g_editor.editor_objlist_order.push_back(e.name);
    }
}

ObjectRecord* editor2() {
    return g_load.editor2;
}

// Lets a search compare words without their prefix; otherwise searching for "text" would match
// each word's name.
std::string shortname(const std::string& name) {
    return name.rfind("text_", 0) == 0 ? name.substr(5) : name;
}

bool hasalltags(const CatalogueEntry& e, const std::vector<std::string>& tags) {
    for (const std::string& t : tags)
        if (std::find(e.tags.begin(), e.tags.end(), t) == e.tags.end()) return false;
    return true;
}

} // namespace

// Parses before it clears anything, so text that is no catalogue leaves the current one whole.
// Single entries that are refused do not make the load fail.
bool loadeditorcatalogue_text(const std::string& text) {
    const auto parsed = parseentries(text);
    if (!parsed) {
        host_alert("Catalogue: the text is not {\"entries\": [...]}; the catalogue stays");
        return false;
    }
    g_editor.editor_objlist.clear();
    g_editor.editor_objlist_order.clear();
    g_editor.editor_objlist_reference.clear();
    int key = 1;
    std::unordered_set<std::string> taken;
    for (size_t i = 0; i < parsed->entries.size(); ++i) {
        // The alert counts positions in the text, the key only accepted entries: if the second of
        // three is refused, the third is reported as "entry 3" but stored under key "2".
        const std::string where = "entry " + std::to_string(i + 1);
        auto e = readentry(parsed->entries[i], where, parsed->duplicated[i]);
        if (!e) continue;
        // The first entry of a name wins. Refused entries never get here, so they do not reserve
        // their name.
        if (!taken.insert(e->name).second) {
            host_alert("Catalogue: " + where + " (" + e->name + ") repeats a name; left out");
            continue;
        }
        // The name has to be copied into the order before the next line moves the entry away.
        g_editor.editor_objlist_order.push_back(e->name);
        g_editor.editor_objlist[std::to_string(key++)] = std::move(*e);
    }
    return true;
}

void loadeditorcatalogue() {
    const std::string text = host_loadtext(EDITOR_CATALOGUE_PATH);
    if (!text.empty() && loadeditorcatalogue_text(text)) return;
    host_alert(std::string("Catalogue: ") + EDITOR_CATALOGUE_PATH +
               " could not be read; the object definitions stand in for it");
    // Clearing again matters when the text was refused: in that case the previous catalogue is
    // still in place and would mix with the definitions.
    g_editor.editor_objlist.clear();
    g_editor.editor_objlist_order.clear();
    g_editor.editor_objlist_reference.clear();
    cataloguefromdefinitions();
}

// Adds to the catalogue without clearing it and returns how many entries were accepted. Names
// already present win over the pack's, whether they came from the catalogue or from earlier in the
// same text.
int addcatalogueentries_text(const std::string& text) {
    const auto parsed = parseentries(text);
    if (!parsed) {
        host_alert("Catalogue: a pack's entries are not {\"entries\": [...]}; none added");
        return 0;
    }
    int added = 0;
    std::unordered_set<std::string> taken = takennames();
    for (size_t i = 0; i < parsed->entries.size(); ++i) {
        const std::string where = "pack entry " + std::to_string(i + 1);
        auto e = readentry(parsed->entries[i], where, parsed->duplicated[i]);
        if (!e) continue;
        // A pack entry's name becomes its key, so a whole number is refused: it could collide with
        // a built-in key, and catalogue_entry would turn a name like "007" into "7".
        if (wholenumber(e->name) || !taken.insert(e->name).second) {
            host_alert("Catalogue: " + where + " (" + e->name +
                       ") names an entry the catalogue has; left out");
            continue;
        }
        g_editor.editor_objlist_order.push_back(e->name);
        const std::string key = e->name;
        g_editor.editor_objlist[key] = std::move(*e);
        ++added;
    }
    formatobjlist();
    return added;
}

// Unloads the previous pack's entries first, then adds those of the given pack. A refused name or
// a pack without a catalogue file therefore still removes the old entries and returns 0.
int loadpackcatalogue(const std::string& pack) {
    EditorState& e = g_editor;
    std::unordered_set<std::string> gone;
    for (const std::string& key : e.packentries) {
        auto it = e.editor_objlist.find(key);
        if (it == e.editor_objlist.end()) continue;
        const std::string name = it->second.name;
        e.editor_objlist.erase(it);
        gone.insert(name);
        // The reference goes only if it still points at this key; if the name now leads to another
        // entry, that link must stay.
        if (auto ref = e.editor_objlist_reference.find(name);
            ref != e.editor_objlist_reference.end() && ref->second == key)
            e.editor_objlist_reference.erase(ref);
    }
    // The names were gathered first so that the order is filtered in a single pass.
    std::erase_if(e.editor_objlist_order, [&](const std::string& n) { return gone.contains(n); });
    e.packentries.clear();
    // The pack's name becomes part of a path only when it is a plain name.
    if (!is_safe_name(pack)) return 0;
    const std::string path = "Data/Worlds/" + pack + "/" + PACK_CATALOGUE_FILE;
    if (!host_findfile(path)) return 0;
    // Must be taken after the old names are removed and before the new ones are appended: with 200
    // names left and 3 added, the pack's are at indices 200 to 202.
    const size_t before = e.editor_objlist_order.size();
    const int added = addcatalogueentries_text(host_loadtext(path));
    // The entries it added are the names it appended: a pack's keys are their names.
    for (size_t i = before; i < e.editor_objlist_order.size(); ++i)
        e.packentries.push_back(e.editor_objlist_order[i]);
    return added;
}

// Adds or overwrites but never removes; whoever takes entries out has to drop their names from the
// reference, as the loaders here do.
void formatobjlist() {
    for (const auto& [key, entry] : g_editor.editor_objlist)
        g_editor.editor_objlist_reference[entry.name] = key;
}

// Number keys are brought to their plain form, so "007" finds key "7". The pointer leads into the
// map and holds until that entry is erased or the catalogue is reloaded; an unknown key gives
// null.
const CatalogueEntry* catalogue_entry(const std::string& key) {
    std::string k = key;
    if (const auto n = wholenumber(key)) k = std::to_string(*n);
    auto it = g_editor.editor_objlist.find(k);
    return it == g_editor.editor_objlist.end() ? nullptr : &it->second;
}

// Map keys sort as text, with "10" before "2", so all entries are scanned and compared as numbers
// to find the lowest. A number key is preferred to a pack's key, and a name nobody has gives "".
std::string catalogue_keyof(const std::string& name) {
    std::optional<int> best;
    std::string packkey;
    for (const auto& [key, e] : g_editor.editor_objlist) {
        if (e.name != name) continue;
        if (const auto n = wholenumber(key)) {
            if (!best || *n < *best) best = *n;
        } else if (packkey.empty()) {
            packkey = key;
        }
    }
    return best ? std::to_string(*best) : packkey;
}

// Returns monostate both for an absent field and for an unknown field name. The sprite is the
// exception: it falls back to the entry's name here already, so it is never absent.
FieldValue catalogue_field(const CatalogueEntry& e, const std::string& f) {
    if (f == "name") return e.name;
    if (f == "unittype") return optvalue(e.unittype);
    if (f == "tags") return e.tags;
    if (f == "tiling") return optvalue(e.tiling);
    if (f == "type") return optvalue(e.type);
    if (f == "layer") return optvalue(e.layer);
    if (f == "colour") return colourvalue(e.colour);
    if (f == "colour_active" || f == "active") return colourvalue(e.colour_active);
    if (f == "sprite") return e.sprite.value_or(e.name);
    if (f == "sprite_in_root") return optvalue(e.sprite_in_root);
    if (f == "argtype") return optvalue(e.argtype);
    if (f == "argextra") return optvalue(e.argextra);
    if (f == "customobjects") return optvalue(e.customobjects);
    if (f == "special") return e.special;
    if (f == "advanced") return e.advanced;
    if (f == "redacted") return e.redacted;
    if (f == "paired") return e.paired;
    if (f == "pairedwith") return optvalue(e.pairedwith);
    if (f == "unpaired") return e.unpaired;
    return std::monostate{};
}

// Fills in the value of an absent field; a colour becomes the strings "0" and "3". An absent
// pairedwith and unknown field names have no substitute and stay monostate.
FieldValue catalogue_value(const CatalogueEntry& e, const std::string& f) {
    FieldValue v = catalogue_field(e, f);
    if (!std::holds_alternative<std::monostate>(v)) return v;
    if (f == "unittype") return std::string("object");
    if (f == "tiling") return -1;
    if (f == "type") return 0;
    if (f == "layer") return 10;
    if (f == "colour" || f == "colour_active" || f == "active") return colourvalue(ABSENT_COLOUR);
    if (f == "sprite_in_root") return true;
    if (f == "argtype") return std::vector<int>{0};
    if (f == "argextra" || f == "customobjects") return std::string();
    return v;
}

// Without the editor2 record the answer is false, so the list view shows the whole catalogue.
bool objlist_palettemode() {
    return editor2() && editor2()->values[OBJLISTTYPE] == 1;
}

// An argument left out keeps the stored filter, while an empty string or list clears it. The
// catalogue and the palette each have their own search and tags, so switching between them loses
// neither.
void editor_objects_build(std::optional<std::string> search,
                          std::optional<std::vector<std::string>> tags) {
    g_editor.editor_objects.clear();
    ObjListData& o = g_editor.objlistdata;
    const bool palette = objlist_palettemode();
    // References, so the assignments below update the stored filter of the current mode.
    std::string& mysearch = palette ? o.search_currobjlist : o.search;
    std::vector<std::string>& mytags = palette ? o.tags_currobjlist : o.tags;
    if (search) {
        mysearch = *search;
        if (palette && g_load.editor4)
            g_load.editor4->strings[SEARCHSTRING_CURROBJLIST] = *search;
        else if (!palette && editor2())
            editor2()->strings[SEARCHSTRING] = *search;
    }
    if (tags) mytags = *tags;
    // This only blanks the displayed tags when no tag is selected; a non-empty selection is not
    // written here.
    if (mytags.empty() && g_load.editor4) g_load.editor4->strings[CURRENTTAGS] = "";

    const bool extended = editor2() && editor2()->values[EXTENDEDMODE] == 1;
    const bool advanced = editor2() && editor2()->values[ADVANCEDWORDS] == 1;
    auto consider = [&](const std::string& key, int databaseid) {
        const CatalogueEntry* e = catalogue_entry(key);
        if (!e || e->redacted) return;
        // In palette mode these two switches do not apply, so special and advanced entries the
        // level already uses stay listed.
        if (!palette && ((e->special && !extended) || (e->advanced && !advanced))) return;
        // The search is a case-sensitive substring test: "oc" finds both "rock" and "text_rock".
        if (!mysearch.empty() && shortname(e->name).find(mysearch) == std::string::npos) return;
        if (!mytags.empty() && !hasalltags(*e, mytags)) return;
        g_editor.editor_objects.push_back({key, databaseid});
    };
    if (palette) {
        const auto& list = g_editor.editor_currobjlist;
        // Palette indices count from 1; entries listed from the catalogue carry 0 instead.
        for (size_t i = 0; i < list.size(); ++i)
            consider(list[i].id, static_cast<int>(i) + 1);
    } else {
        const size_t n = g_editor.editor_objlist.size();
        const auto& order = g_editor.editor_objlist_order;
        for (size_t i = 0; i < n && i < order.size(); ++i) {
            // A name of the order without an entry lists nothing.
            auto it = g_editor.editor_objlist_reference.find(order[i]);
            if (it != g_editor.editor_objlist_reference.end()) consider(it->second, 0);
        }
    }
}

// The function name also serves as the button's text. When the created object has no record, its
// id is returned without any setup.
ObjectId createbutton_objlist(const std::string& func, double x, double y,
                              const ObjButtonOptions& options) {
    const ObjectId id = host_create("Editor_objlistbutton");
    ObjectRecord* r = getobject(id);
    if (!r) return id;
    r->x = x;
    r->y = y;
    r->layer = 2;
    r->display.animset = options.style;
    r->values[ONLINE] = 1;
    r->values[YORIGIN] = y;
    r->values[BUTTON_STOREDX] = x;
    r->values[BUTTON_STOREDY] = y;
    r->values[XPOS] = x;
    r->values[YPOS] = y;
    if (options.disabled) r->values[BUTTON_DISABLED] = 1;
    r->strings[BUTTONFUNC] = func;
    r->strings[BUTTONTEXT] = func;
    const PaletteColour ui = getuicolour("editorui");
    // Column and row fall back separately: giving only a column of 4 combines it with the row of
    // the "editorui" colour.
    const PaletteColour c{options.col.value_or(ui.col), options.row.value_or(ui.row)};
    r->strings[UI_CUSTOMCOLOUR] = std::to_string(c.col) + "," + std::to_string(c.row);
    r->strings[BUTTONID] = options.group.empty() ? "EditorButton" : options.group;
    r->flags[NOSCROLL] = true;
    host_setcolour(id, c.col, c.row);
    return id;
}

} // namespace rg
