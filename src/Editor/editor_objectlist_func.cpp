/*
 * Keeps the level's palette, a vector whose entries link to each other by 1-based position, in
 * step with two lookup tables, two occupancy grids and the per-class change records. Adding an
 * entry takes a free object class, writes the catalogue data into it and may bring in a partner or
 * companion; removing one undoes this and renumbers the links. Loading clears everything first,
 * then rebuilds the tables from stored fields or falls back to the defaults. Text typed by the
 * user reaches the same add path through the automatic add and pick functions, and renaming
 * carries a noun and its word along together.
 */
#include "Editor/editor_objectlist_func.hpp"

#include "Editor/editor_brush.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_selection.hpp"
#include "Editor/editor_undo.hpp"
#include "host/host.hpp"
#include "host/objectlist.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "menus/menu.hpp"
#include "menus/objectmenus.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace rg {

// Each row is quickbar slot, object name and the flag handed on to host_addquickbar. The names are
// looked up in the catalogue, so a row without an entry adds nothing to the palette.
const DefaultObject DEFAULT_OBJECTS[9] = {
    {0, "text_is", 1},   {1, "tovi", 0},      {2, "text_you", 0},
    {3, "flag", 0},      {4, "text_win", 0},  {5, "text_and", 0},
    {6, "text_stop", 0}, {7, "text_push", 0}, {8, "wall", 0},
};

namespace {

// Positions in this vector are passed around 1-based, so index n means element n - 1 and 0 stands
// for no entry. Erasing an element shifts the later ones, which is why links have to be renumbered
// afterwards.
auto& palette() {
    return g_editor.editor_currobjlist;
}
// The two reference tables in here serve as sets: objectreference holds the listed catalogue keys
// and tilereference the classes in use, with "1" as a mere marker. Both must change together with
// the palette, or freeclass hands out a class that is already taken.
ObjListData& data() {
    return g_editor.objlistdata;
}

// The number must fill the whole text: "12" gives 12 and "-1" gives -1, while "12a", " 12", "+12",
// empty text and values too big for an int give nothing.
std::optional<int> wholenumber(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Keys that read as numbers are kept in their plain decimal form.
std::string canonicalkey(const std::string& key) {
    // "007" and "7" both become "7", so the two spellings cannot be listed as separate entries or
    // occupy grid cells under different keys. A key that is no number passes unchanged.
    const auto n = wholenumber(key);
    return n ? std::to_string(*n) : key;
}

// Pads to three digits, so 7 gives "object007". The buffer has ample room for the range 0 to 999
// that freeclass asks for.
std::string classname(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "object%03d", n);
    return buf;
}

// When this is true the palette is laid out on the overlap grid, where a noun and its word share
// one cell; otherwise the full grid applies, where each is given a cell of its own. Without an
// editor2 object the full grid is used.
bool pairslayout() {
    return g_load.editor2 && g_load.editor2->values[DOPAIRS] == 1;
}

// The next name of a clash: a final digit counts up by one, else "2" is appended.
std::string nextname(const std::string& name) {
    // Only the last digit is read, so "wall" goes to "wall2", "wall9" to "wall10" and "wall19" to
    // "wall110". The names stay distinct enough for the callers, who repeat the step until no
    // entry has the name. The cast is needed because isdigit is undefined for negative char
    // values.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        return name.substr(0, name.size() - 1) + std::to_string(name.back() - '0' + 1);
    return name + "2";
}

// Compares palette names, not catalogue names; the two differ once an entry has been renamed or
// numbered to avoid a clash.
bool paletteholdsname(const std::string& name) {
    return std::any_of(palette().begin(), palette().end(),
                       [&](const PaletteEntry& p) { return p.name == name; });
}

// A cell holds a list of keys, so putting a second key there does not displace the first. The
// subscripts create the column and row when they are missing.
void putoncell(ObjGrid& grid, Vec2 cell, const std::string& key) {
    grid[cell.x][cell.y].push_back(key);
}

// Takes a key (its first occurrence) off a cell; false when the cell is free.
bool takeoffcell(ObjGrid& grid, Vec2 cell, const std::string& key) {
    auto column = grid.find(cell.x);
    if (column == grid.end()) return false;
    auto row = column->second.find(cell.y);
    if (row == column->second.end()) return false;
    auto& keys = row->second;
    if (auto it = std::find(keys.begin(), keys.end(), key); it != keys.end()) keys.erase(it);
    // Emptied rows and columns are erased because cellfree judges a cell by whether it exists, not
    // by whether its list has keys. An empty list left behind would block the cell for good.
    if (keys.empty()) column->second.erase(row);
    if (column->second.empty()) grid.erase(column);
    return true;
}

bool cellfree(const ObjGrid& grid, Vec2 cell) {
    auto column = grid.find(cell.x);
    return column == grid.end() || !column->second.count(cell.y);
}

std::string colourtext(const FieldValue& v) {
    return fieldtext(v);
}

// The class a new entry of that name takes, with its tile-sheet cell; "" when every class
// is taken.
std::pair<std::string, Vec2> freeclass(const std::string& name) {
    // A class whose own name matches is preferred, so an object keeps its native class when that
    // is not in use. It is passed over when its change record has given it a different name.
    auto& used = data().tilereference;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        if (def.does_not_exist || def.name != name || used.count(cls)) continue;
        auto rec = g_changes.changes.find(cls);
        if (rec != g_changes.changes.end() && rec->second.name && *rec->second.name != name)
            continue;
        return {cls, def.tile};
    }
    // With no match by name, the lowest unused numbered class is taken. The search ends at the
    // first number missing from the tile list, so classes beyond a gap are not considered.
    for (int n = 0; n < 1000; ++n) {
        const std::string cls = classname(n);
        auto def = g_metadata.tileslist.find(cls);
        if (def == g_metadata.tileslist.end()) break;
        if (!used.count(cls)) return {cls, def->second.tile};
    }
    return {"", {}};
}

// Writes the catalogue entry's data into the class's change record.
void writechanges(const std::string& cls, const CatalogueEntry& e, const std::string& name) {
    // The change functions work through an instance, so a temporary object of the class is made
    // and removed at the end. The reset has to come before savechange, since afterwards it would
    // discard the values just written.
    const ObjectId tmp = host_create(cls);
    resetchanges(tmp);
    // std::get throws when the value holds another type. This relies on catalogue_value, which
    // puts the table's default in place of an absent field; catalogue_field could return an absent
    // value here.
    auto num = [&](const char* f) { return std::get<int>(catalogue_value(e, f)); };
    ChangeFields f;
    f.name = name;
    f.image = fieldtext(catalogue_value(e, "sprite"));
    f.colour = colourtext(catalogue_value(e, "colour"));
    f.tiling = num("tiling");
    f.type = num("type");
    f.unittype = fieldtext(catalogue_value(e, "unittype"));
    f.activecolour = colourtext(catalogue_value(e, "colour_active"));
    f.root = std::get<bool>(catalogue_value(e, "sprite_in_root"));
    f.layer = num("layer");
    f.argtype = fieldtext(catalogue_value(e, "argtype"));
    f.argextra = fieldtext(catalogue_value(e, "argextra"));
    f.customobjects = fieldtext(catalogue_value(e, "customobjects"));
    savechange(cls, f, tmp);
    // Applied after the record is saved, so that existing units of the class are updated from the
    // new values and not from the old ones.
    dochanges_allinstances(cls);
    dospritechanges(cls);
    host_cleanremove(tmp);
}

// An entry without a unit type counts as an ordinary object, and one without a word type as type
// 0, which is the type partnerkey demands of both halves of a pair.
bool istext(const CatalogueEntry& e) {
    return e.unittype.value_or("object") == "text";
}
int wordtype(const CatalogueEntry& e) {
    return e.type.value_or(0);
}

// The key of the entry with that name when it passes the test, else "".
template <typename Test> std::string keyif(const std::string& name, Test test) {
    // A name the catalogue lacks and an entry that fails the test give the same "", so callers
    // need just one check.
    const std::string key = catalogue_keyof(name);
    const CatalogueEntry* e = key.empty() ? nullptr : catalogue_entry(key);
    return e && test(*e) ? key : "";
}

// The catalogue key of a noun's partner, "" when it has none.
std::string partnerkey(const CatalogueEntry& e) {
    // Works in both directions: "wall" looks for a text entry "text_wall", and "text_wall" for a
    // non-text entry "wall". Words of a type other than 0 have no partner, nor has a text entry
    // whose name lacks the prefix.
    if (wordtype(e) != 0) return "";
    if (!istext(e))
        return keyif("text_" + e.name,
                     [](const CatalogueEntry& p) { return istext(p) && wordtype(p) == 0; });
    if (e.name.rfind("text_", 0) != 0) return "";
    return keyif(e.name.substr(5),
                 [](const CatalogueEntry& p) { return !istext(p) && wordtype(p) == 0; });
}

// editor_currobjlist_add does not call this itself, so a caller that adds on the user's behalf has
// to mark the level as unsaved.
void marklevelchanged() {
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
}

} // namespace

// The add function does not test the limit; callers ask here beforehand. A partner added in the
// same call can therefore take the palette past it.
bool palettefull() {
    return static_cast<int>(palette().size()) >= PALETTE_LIMIT;
}

// Numbers the cells so that they fill a growing square: 0 is (0,0), 1 is (1,0), 2 and 3 are (0,1)
// and (1,1), 4 and 5 are (2,0) and (2,1). Each round adds a row of k + 1 cells and then a column
// of k + 1. Ten rounds cover 110 cells, 11 columns by 10 rows; after that whole columns of ten
// follow, so 110 is (11,0).
Vec2 freegridcell(int n) {
    for (int k = 0; k < 10; ++k) {
        if (n <= k) return {n, k};
        n -= k + 1;
        if (n <= k) return {k + 1, n};
        n -= k + 1;
    }
    return {11 + n / 10, n % 10};
}

// Finds the first free cell and also claims it for the key, so a second call with the same key
// claims another cell. The loop needs no bound because freegridcell can always add columns and
// only finitely many cells are occupied.
Vec2 findgridid(const std::string& key, bool overlap) {
    ObjGrid& grid = overlap ? data().gridreference_overlap : data().gridreference_full;
    for (int n = 0;; ++n) {
        const Vec2 cell = freegridcell(n);
        if (cellfree(grid, cell)) {
            putoncell(grid, cell, key);
            return cell;
        }
    }
}

AddResult editor_currobjlist_add(const std::string& rawkey, const AddOptions& o) {
    const std::string key = canonicalkey(rawkey);
    const CatalogueEntry* e = catalogue_entry(key);
    AddResult result;
    std::string name = e ? e->name : "error";

    // The name is made unique; a key already listed adds nothing.
    std::optional<std::string> listedclass;
    // The name can change in the middle of a pass, and entries already passed might hold the new
    // one, so passes repeat until one finds no clash. With "wall2" first and "wall" second, the
    // first pass yields "wall2" and the next "wall3". A listed key ends the search at once, as no
    // name is needed then.
    for (bool again = true; again;) {
        again = false;
        for (const PaletteEntry& p : palette()) {
            if (canonicalkey(p.id) == key) listedclass = p.object;
            if (p.name == name) {
                name = nextname(name);
                again = true;
            }
        }
        if (listedclass) again = false;
    }
    // Every way out goes through here, refusals included. Index 0 in the result means that nothing
    // was added, although the class is still given when the key was already listed.
    auto finish = [&](AddResult r) {
        if (o.rebuild) editor_objects_build();
        setundo_editor();
        return r;
    };
    if (listedclass) {
        host_print("ID already listed! " + key);
        return finish({0, *listedclass, name});
    }
    if (!e) {
        // Callers pass keys of the catalogue; anything else leaves the palette as it was.
        host_alert("No catalogue entry for " + key);
        return finish({0, "", name});
    }
    const auto [cls, tile] = freeclass(name);
    if (cls.empty()) {
        host_alert("No free object class for " + name);
        return finish({0, "", name});
    }

    PaletteEntry entry;
    entry.object = cls;
    entry.id = key;
    entry.name = name;
    entry.tile = tile;
    entry.pair = o.partnerindex;
    // A partner is handed the cell of the entry that brought it in, so both keys end up on one
    // overlap cell. The full grid below gives it a separate cell in either case.
    if (o.overlap) {
        entry.grid_overlap = *o.overlap;
        putoncell(data().gridreference_overlap, *o.overlap, key);
    } else {
        entry.grid_overlap = findgridid(key, true);
    }
    entry.grid_full = findgridid(key, false);
    palette().push_back(entry);
    // Taken after the push, so it is the 1-based position of the new entry. The partner call needs
    // this number for its link back.
    const int index = static_cast<int>(palette().size());
    data().objectreference[key] = "1";
    data().tilereference[cls] = "1";
    writechanges(cls, *e, name);

    // Copy what the partner and companion need: adding them may move the palette.
    const CatalogueEntry entrycopy = *e;
    const Vec2 overlap = *entry.grid_overlap;
    if (o.partner && entrycopy.paired) {
        if (const std::string pk = partnerkey(entrycopy); !pk.empty()) {
            // Turning partner off in this call stops the two halves from adding each other
            // endlessly, and leaving out the rebuild means the view is built once, by the outer
            // call. If the partner is refused, for instance because it is listed already, its
            // index is 0 and the link is stored as 0.
            const AddResult p = editor_currobjlist_add(
                pk,
                {.rebuild = false, .partner = false, .overlap = overlap, .partnerindex = index});
            palette()[static_cast<size_t>(index - 1)].pair = p.index;
        }
    }
    // A companion is a word of a type other than 0 that the entry names. It gets its own cell and
    // no link, so removing the entry later leaves it in the palette.
    if (entrycopy.pairedwith && o.companion && !paletteholdsname(*entrycopy.pairedwith)) {
        const std::string ck = keyif(*entrycopy.pairedwith, [](const CatalogueEntry& c) {
            return istext(c) && wordtype(c) != 0;
        });
        if (!ck.empty()) editor_currobjlist_add(ck, {.rebuild = false, .companion = false});
    }
    return finish({index, cls, name});
}

// The slot is filled even when the key was listed already, because the add result still carries
// its class. With no catalogue entry or no free class, the slot receives an empty class name.
std::pair<int, std::string> addobjtolist(const std::string& name, std::optional<int> slot,
                                         int flag) {
    const std::string key = catalogue_keyof(name);
    std::pair<int, std::string> out{0, ""};
    if (!key.empty()) {
        const AddResult r = editor_currobjlist_add(key);
        out = {r.index, r.object};
    }
    if (slot) host_addquickbar(*slot, out.second, flag);
    return out;
}

// Takes a 1-based position in the view, which may be narrowed by a search, and reaches the palette
// entry through its databaseid. Returns the removed class, or "" when either position is out of
// range.
std::string editor_currobjlist_remove(int viewindex, bool removepartner) {
    const auto& view = g_editor.editor_objects;
    if (viewindex < 1 || viewindex > static_cast<int>(view.size())) return "";
    const ObjListViewEntry v = view[static_cast<size_t>(viewindex - 1)];
    const int d = v.databaseid;
    if (d < 1 || d > static_cast<int>(palette().size())) return "";
    // Copied, not referenced, because the nested removal of the partner and the erase below shift
    // the palette's elements.
    const PaletteEntry entry = palette()[static_cast<size_t>(d - 1)];
    const std::string& cls = entry.object;
    host_print("Deleting " + cls + ", " + entry.name);
    resetchanges_objname(cls);
    data().objectreference.erase(v.objlistid);
    data().tilereference.erase(cls);
    auto uncell = [&](ObjGrid& grid, const std::optional<Vec2>& cell, const char* what) {
        if (cell && takeoffcell(grid, *cell, v.objlistid)) return;
        const Vec2 c = cell.value_or(Vec2{});
        host_alert(std::string("Didn't find ") + what + " data for pos " + std::to_string(c.x) +
                   ", " + std::to_string(c.y));
    };
    uncell(data().gridreference_overlap, entry.grid_overlap, "grid_overlap");
    uncell(data().gridreference_full, entry.grid_full, "grid_full");

    int position = d;
    if (removepartner && entry.pair) {
        int found = 0;
        for (size_t i = 0; i < view.size() && !found; ++i)
            if (view[i].databaseid == *entry.pair && *entry.pair != 0)
                found = static_cast<int>(i) + 1;
        // The partner can only be removed through the view, so one hidden by a search or tag stays
        // in the palette and merely loses its link. When it is removed and stood earlier, this
        // entry has moved down by one: with the entry at 5 and its partner at 4, the erase must
        // hit 4.
        if (found) {
            editor_currobjlist_remove(found, false);
            if (*entry.pair < d) position = d - 1;
        } else {
            host_alert(entry.name + "'s pair wasn't found!");
            if (*entry.pair > 0 && *entry.pair <= static_cast<int>(palette().size()))
                palette()[static_cast<size_t>(*entry.pair - 1)].pair.reset();
        }
    }
    palette().erase(palette().begin() + (position - 1));
    // Links are positions, so those behind the gap move down. After erasing position 3, a link to
    // 5 becomes 4, a link to 3 is cleared, and links to 2 or 0 stay.
    for (PaletteEntry& p : palette()) {
        if (!p.pair) continue;
        if (*p.pair == position)
            p.pair.reset(); // its partner is gone
        else if (*p.pair > position)
            --*p.pair;
    }
    // The units of the class go, and with them every way back: undo cannot bring back
    // units of a class that left the palette.
    editor_removeeverytile(cls);
    setundo_editor();
    host_removequickbar(cls);
    return cls;
}

// The index is a palette position, not a view position. One out of range raises an alert and gives
// a default result.
PickedObject editor_pickobj(int index) {
    if (index < 1 || index > static_cast<int>(palette().size())) {
        host_alert("No object with id " + std::to_string(index));
        return {};
    }
    const PaletteEntry& p = palette()[static_cast<size_t>(index - 1)];
    return {p.object, p.tile.x, p.tile.y};
}

bool objectinpalette(const std::string& name) {
    return paletteholdsname(name);
}

namespace {

// Moves the entry on the grid of the current layout only; its cell on the other grid stays. The
// target cell need not be free, since cells hold lists of keys.
void changeobjectgridpos_at(int index, int x, int y, bool movepartner) {
    if (index < 1 || index > static_cast<int>(palette().size())) return;
    const bool pairs = pairslayout();
    ObjGrid& grid = pairs ? data().gridreference_overlap : data().gridreference_full;
    PaletteEntry& p = palette()[static_cast<size_t>(index - 1)];
    std::optional<Vec2>& cell = pairs ? p.grid_overlap : p.grid_full;
    if (cell) takeoffcell(grid, *cell, canonicalkey(p.id));
    const std::optional<int> pair = p.pair;
    // In the pairs layout the partner follows to the same cell. Passing false keeps it from moving
    // this entry in turn, which would recurse without end.
    if (pairs && movepartner && pair && *pair != 0) changeobjectgridpos_at(*pair, x, y, false);
    PaletteEntry& again = palette()[static_cast<size_t>(index - 1)];
    (pairs ? again.grid_overlap : again.grid_full) = Vec2{x, y};
    putoncell(grid, {x, y}, canonicalkey(again.id));
}

} // namespace

void changeobjectgridpos(int index, int x, int y) {
    changeobjectgridpos_at(index, x, y, true);
}

// uncalled: the host's call for an entry dragged in the palette grid; our palette view has no
// dragging
void changeobjectgridpos_tempid(int viewindex, int x, int y) {
    const auto& view = g_editor.editor_objects;
    if (viewindex < 1 || viewindex > static_cast<int>(view.size())) return;
    changeobjectgridpos(view[static_cast<size_t>(viewindex - 1)].databaseid, x, y);
}

// Empties the palette, the view, the lookup tables and both the stored and the displayed search
// state. The change records of the classes are left alone, so a caller who wants those reset must
// do it first, while the palette still names the classes.
void clearobjlist() {
    palette().clear();
    g_editor.editor_objects.clear();
    ObjListData& o = data();
    o.objectreference.clear();
    o.tilereference.clear();
    o.gridreference_overlap.clear();
    o.gridreference_full.clear();
    o.search.clear();
    o.tags.clear();
    o.search_currobjlist.clear();
    o.tags_currobjlist.clear();
    if (g_load.editor2) g_load.editor2->strings[SEARCHSTRING] = "";
    if (g_load.editor4) {
        g_load.editor4->strings[SEARCHSTRING_CURROBJLIST] = "";
        g_load.editor4->strings[CURRENTTAGS] = "";
    }
}

// ---- Storage and defaults ------------------------------------------------------------------

namespace {

// The order has to match the values array in savecurrobjlist and the v indices in loadcurrobjlist:
// v[2] is the class, v[3] and v[4] the overlap cell, v[5] and v[6] the full cell, v[7] the pair.
const char* const STORED_FIELDS[9] = {"id",  "name", "object", "gox", "goy",
                                      "gfx", "gfy",  "pair",   "tile"};

// Both parts must be whole numbers of at least 0; otherwise there is no cell at all. This is how
// the empty texts saved for an absent cell read back as absent.
std::optional<Vec2> storedcell(const std::string& x, const std::string& y) {
    const auto cx = wholenumber(x), cy = wholenumber(y);
    if (!cx || !cy || *cx < 0 || *cy < 0) return std::nullopt;
    return Vec2{*cx, *cy};
}

bool basepack() {
    const ObjectRecord* gd = g_load.generaldata;
    return gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
}

// Lower-cases each word and drops a leading "text_", so "Wall TEXT_IS" gives "wall" and "is".
// Callers put the prefix back when they want the word entry.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (w.rfind("text_", 0) == 0) w = w.substr(5);
        out.push_back(w);
    }
    return out;
}

// The key of a non-redacted entry with that name, "" when there is none.
std::string listablekey(const std::string& name) {
    return keyif(name, [](const CatalogueEntry& e) { return !e.redacted; });
}

// Outside the base pack the entry named "line" is used, failing that the first palette entry, and
// with an empty palette the class is "". It depends on the palette, so loading calls it last.
void setpathobject() {
    if (!g_load.editor) return;
    std::string cls;
    if (basepack()) {
        cls = "object117";
    } else {
        for (const PaletteEntry& p : palette())
            if (p.name == "line") {
                cls = p.object;
                break;
            }
        if (cls.empty() && !palette().empty()) cls = palette().front().object;
    }
    g_load.editor->strings[PATHOBJECT] = cls;
}

} // namespace

// Field names carry the 1-based position in front, as in "1id" or "2name". The total bounds what
// is read back, so fields numbered beyond it are ignored on loading. An absent pair is written as
// -1 to keep it apart from 0, which is a stored link value of its own.
void savecurrobjlist() {
    const auto& list = palette();
    host_store("level", "general", "currobjlist_total", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const PaletteEntry& p = list[i];
        const std::string n = std::to_string(i + 1);
        auto cell = [](const std::optional<Vec2>& c, bool x) {
            return c ? std::to_string(x ? c->x : c->y) : std::string();
        };
        const std::string values[9] = {p.id,
                                       p.name,
                                       p.object,
                                       cell(p.grid_overlap, true),
                                       cell(p.grid_overlap, false),
                                       cell(p.grid_full, true),
                                       cell(p.grid_full, false),
                                       p.pair ? std::to_string(*p.pair) : "-1",
                                       std::to_string(p.tile.x) + "," + std::to_string(p.tile.y)};
        for (int f = 0; f < 9; ++f)
            host_store("level", "currobjlist", n + STORED_FIELDS[f], values[f]);
    }
}

void loadcurrobjlist() {
    clearobjlist();
    int count = wholenumber(host_read("level", "general", "currobjlist_total")).value_or(0);
    if (count < 0) count = 0;
    // A missing, unreadable or negative total counts as 0 and brings in the defaults. The palette
    // has just been cleared, which editor_defaultobjects requires before it adds anything.
    if (count == 0) editor_defaultobjects();

    std::vector<std::string> problems;
    std::map<int, int> newindex; // stored index -> palette index
    std::vector<std::optional<int>> storedpairs;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        std::string v[9];
        for (int f = 0; f < 9; ++f)
            v[f] = host_read("level", "currobjlist", n + STORED_FIELDS[f]);
        const auto pair = wholenumber(v[7]);
        // A palette holds at most 150 entries, and one more only as the word of its last noun.
        if (i > PALETTE_LIMIT && !(i == PALETTE_LIMIT + 1 && pair == PALETTE_LIMIT)) {
            problems.push_back("entries past " + std::to_string(PALETTE_LIMIT));
            break;
        }
        const std::string key = canonicalkey(v[0]);
        auto def = g_metadata.tileslist.find(v[2]);
        if (v[2].rfind("object", 0) != 0 || def == g_metadata.tileslist.end()) {
            problems.push_back("entry " + n + " names no object class");
            continue;
        }
        if (key.empty() || v[1].empty()) {
            problems.push_back("entry " + n + " has no catalogue key or name");
            continue;
        }
        // The first entry with a class or key wins. Two entries on one class would share a single
        // change record, and removing either would free the class for both.
        if (data().tilereference.count(v[2]) || data().objectreference.count(key)) {
            problems.push_back("entry " + n + " repeats a class or key");
            continue;
        }
        PaletteEntry p;
        p.id = key;
        p.name = v[1];
        p.object = v[2];
        p.tile = def->second.tile;
        // The stored tile, such as "3,4", overrides the tile of the class, but only if it splits
        // into two valid numbers.
        if (const auto fields = host_parsestring(v[8]); fields.size() == 2)
            if (const auto t = storedcell(fields[0], fields[1])) p.tile = *t;
        p.grid_overlap = storedcell(v[3], v[4]);
        p.grid_full = storedcell(v[5], v[6]);
        if (p.grid_overlap) putoncell(data().gridreference_overlap, *p.grid_overlap, key);
        if (p.grid_full) putoncell(data().gridreference_full, *p.grid_full, key);
        data().tilereference[p.object] = "1";
        data().objectreference[key] = "1";
        palette().push_back(p);
        // Entries left out make later ones move up, so both numberings are kept. The links are
        // resolved after the loop because an entry may point to one that is read later.
        newindex[i] = static_cast<int>(palette().size());
        storedpairs.push_back(pair && *pair >= 0 ? pair : std::nullopt);
    }
    // Partner links follow the entries that were kept.
    for (size_t i = 0; i < storedpairs.size(); ++i) {
        // storedpairs runs parallel to the palette. If stored entry 2 was left out, stored entry 3
        // sits at position 2, so a link to 3 becomes 2 and a link to 2 is dropped. 0 is kept as it
        // stands because it names no position.
        const auto& sp = storedpairs[i];
        std::optional<int> pair;
        if (sp && *sp == 0)
            pair = 0;
        else if (sp && newindex.count(*sp))
            pair = newindex[*sp];
        palette()[i].pair = pair;
    }
    if (!problems.empty()) {
        std::string line = "Palette: stored entries left out:";
        for (const std::string& p : problems)
            line += " " + p + ";";
        host_alert(line);
    }
    setpathobject();
}

// The records are reset while the palette still lists its classes; after clearobjlist there would
// be nothing left to go through.
void clearcurrobjlist() {
    for (const PaletteEntry& p : palette())
        resetchanges_objname(p.object);
    clearobjlist();
}

void editor_defaultobjects() {
    if (!palette().empty() || basepack()) return;
    for (const DefaultObject& d : DEFAULT_OBJECTS)
        addobjtolist(d.name, d.slot, d.flag);
}

// Fills the quickbar without adding to the palette. Names the palette lacks leave their slots
// untouched, while a listed name without a class in unitreference sets its slot to "".
void editor_defaulthotbar() {
    for (const DefaultObject& d : DEFAULT_OBJECTS) {
        if (!objectinpalette(d.name)) continue;
        auto it = g_load.unitreference.find(d.name);
        host_addquickbar(d.slot, it == g_load.unitreference.end() ? "" : it->second, d.flag);
    }
}

void editor_autoadd(const std::string& text, bool noupdate) {
    for (const std::string& w : words(text)) {
        // The object is preferred over the word, since adding a paired object brings its word
        // along. A text word is skipped when either form is already in the palette, so a lone word
        // does not cause its object to be added.
        const std::string objkey = listablekey(w), wordkey = listablekey("text_" + w);
        if (objkey.empty() && wordkey.empty()) continue;
        if (objectinpalette(w) || objectinpalette("text_" + w)) continue;
        if (palettefull()) break;
        marklevelchanged();
        setundo_editor();
        editor_currobjlist_add(objkey.empty() ? wordkey : objkey);
    }
    if (!noupdate && menufuncs_find("currobjlist")) changemenu("currobjlist");
}

// Returns the classes in word order with a comma after each, and the number of words. A word that
// could not be found or added still leaves its comma and counts, so positions in the text and in
// the result agree.
std::pair<std::string, int> editor_autopick(const std::string& text) {
    std::string result;
    std::vector<std::string> picks;
    for (const std::string& w : words(text)) {
        const std::string name = "text_" + w;
        std::string cls;
        for (const PaletteEntry& p : palette())
            if (p.name == name) {
                cls = p.object;
                break;
            }
        if (cls.empty() && !palettefull()) {
            if (const std::string key = listablekey(name); !key.empty()) {
                const AddResult r = editor_currobjlist_add(key);
                // The word may come second, after the object it brought along.
                cls = r.object;
                for (const PaletteEntry& p : palette())
                    if (canonicalkey(p.id) == key) cls = p.object;
                marklevelchanged();
                setundo_editor();
            }
        }
        result += cls + ",";
        picks.push_back(cls);
    }
    editor_resetselectionrect();
    const int n = static_cast<int>(picks.size());
    const int dir = g_load.editor ? static_cast<int>(g_load.editor->values[EDITORDIR]) : 3;
    std::vector<ObjectRecord*> units;
    // The word's index is also its x position, so an empty pick leaves a gap in the row instead of
    // pulling later words to the left.
    for (int p = 0; p < n; ++p) {
        if (picks[static_cast<size_t>(p)].empty()) continue;
        const ObjectId id =
            placetile(picks[static_cast<size_t>(p)], p, 0, 0, dir, PlaceFlags{.dontadd = true});
        if (ObjectRecord* u = getobject(id)) {
            u->values[ONLINE] = 2;
            units.push_back(u);
        }
    }
    ObjectRecord* e4 = g_load.editor4;
    if (!units.empty()) {
        editor_setselectionrect(0, 0, n, 1, &units, false);
        if (e4) {
            e4->values[SELECTIONX] = n - 1;
            e4->values[SELECTIONY] = 0;
        }
    }
    // The selection is as wide as the number of words, gaps included, even when no unit could be
    // placed. Text without words turns the selection off and sets its size to 0.
    if (n > 0) {
        if (e4) {
            e4->values[SELECTIONWIDTH] = n;
            e4->values[SELECTIONHEIGHT] = 1;
        }
        if (g_load.editor_placer) {
            g_load.editor_placer->values[SELECTION_XOFFSET] = 0;
            g_load.editor_placer->values[SELECTION_YOFFSET] = 0;
        }
        host_loop("createselectionrect_x", n);
    } else {
        if (e4) {
            e4->values[SELECTION_ON] = 0;
            e4->values[SELECTIONWIDTH] = 0;
            e4->values[SELECTIONHEIGHT] = 0;
        }
        if (g_load.editor_placer) {
            g_load.editor_placer->values[SELECTION_XOFFSET] = 0;
            g_load.editor_placer->values[SELECTION_YOFFSET] = 0;
        }
    }
    return {result, n};
}

// Looks for the catalogue entry that uses the sprite and applies its tiling to the class. Returns
// that tiling, or -2 with nothing changed when no entry uses the sprite or the one chosen has no
// tiling.
int setobjectanimtype_fromsprite(const std::string& name, const std::string& sprite,
                                 const std::string& cls, ObjectId instance) {
    host_print(sprite);
    const CatalogueEntry* found = nullptr;
    std::optional<int> foundkey;
    for (const auto& [key, e] : g_editor.editor_objlist) {
        if (e.sprite.value_or(e.name) != sprite) continue;
        const auto n = wholenumber(key);
        // Numeric keys in ascending order, then the keys packs added.
        if (n ? (!foundkey || *n < *foundkey) : !found) {
            found = &e;
            if (n) foundkey = n;
        }
    }
    if (!found || !found->tiling) return -2;
    const int style = *found->tiling;
    savechange(cls, ChangeFields{.tiling = style}, instance);
    editor_objectselectionhack(style, "a");
    editor_updateanimtype(style, name);
    return style;
}

void HACK_updatethumbnailcolour(const std::string& cls, int col, int row) {
    host_thumbnail_updatecolour(cls, col, row);
}

// The root flag chooses between the common sprite folder and that of the current pack. Without a
// generaldata object the pack name is empty.
void HACK_updatethumbnailsprite(const std::string& cls, const std::string& sprite, bool root) {
    const std::string pack = g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
    const std::string folder = root ? "Sprites/" : "Worlds/" + pack + "/Sprites/";
    host_print(cls + ", " + folder + sprite + ".png, " + (root ? "true" : "false"));
    host_thumbnail_updatesprite(cls, "Data/" + folder + sprite + ".png");
}

// ---- Renaming --------------------------------------------------------------------------------

std::string cleanobjectname(const std::string& name) {
    std::string out;
    // Keeps ASCII letters, digits and underscores. Bytes of 128 and above are dropped before
    // isalnum sees them, so the locale has no influence on the result.
    for (unsigned char c : name)
        if (c < 128 && (std::isalnum(c) || c == '_')) out += static_cast<char>(c);
    // Repeated prefixes shrink one at a time, so "text_text_text_wall" ends as "text_wall". This
    // runs after the filter because dropping a space or sign can bring two prefixes together.
    for (size_t at; (at = out.find("text_text_")) != std::string::npos;)
        out.erase(at, 5);
    return out;
}

namespace {

// Names an object may not be renamed to. The empty name and the bare prefix are listed because
// cleaning can leave just that of what was typed.
const char* const RESERVED_NAMES[] = {"",           "level",      "crash",      "error", "never",
                                      "text_crash", "text_error", "text_never", "text_"};

bool reserved(const std::string& name) {
    return std::any_of(std::begin(RESERVED_NAMES), std::end(RESERVED_NAMES),
                       [&](const char* r) { return name == r; });
}

// Gives another class of the palette a new name through a short-lived object of it.
void renameclass(const std::string& cls, const std::string& name) {
    // savechange needs an instance, and the palette may hold a class with no unit placed, so one
    // is made for the purpose. Placed units are updated last, from the saved record.
    const ObjectId tmp = host_create(cls);
    savechange(cls, ChangeFields{.name = name}, tmp);
    host_cleanremove(tmp);
    dochanges_allinstances(cls);
}

} // namespace

bool editor_trynamechange(const std::string& cls, std::optional<std::string> newname_,
                          ObjectId instance, const std::string& listid,
                          std::optional<std::string> oldname_) {
    const std::string oldname = oldname_.value_or("error");
    std::string name = cleanobjectname(newname_.value_or("error"));
    // A taken name is numbered, not refused, so "wall" may become "wall2". The reserved and
    // partner checks below therefore test the final name.
    while (paletteholdsname(name))
        name = nextname(name);
    bool ok = !reserved(name);
    if (ok) {
        // The other half of a pair is renamed along with this one, so its future name must be free
        // too: "rock" is refused while "text_rock" is listed, and "text_rock" while "rock" is.
        if (name.rfind("text_", 0) != 0)
            ok = !paletteholdsname("text_" + name);
        else
            ok = !paletteholdsname(name.substr(5));
    }
    host_print("Trying to change name: " + cls + ", " + name + ", " + (ok ? "true" : "false"));
    if (!ok) return false;

    savechange(cls, ChangeFields{.name = name}, instance);
    // The units already placed take the new name at once.
    dochanges_allinstances(cls);
    host_updateobjlistname_hack(listid, name);
    // A word passes its new name on to its object only if both the old and the new name carry the
    // prefix, since the object's name is what follows it. Renaming "text_wall" to "text_rock"
    // turns "wall" into "rock"; renaming it to "rock" leaves "wall" as it is.
    const bool wordrename = oldname.rfind("text_", 0) == 0 && name.rfind("text_", 0) == 0;
    for (PaletteEntry& p : palette()) {
        if (p.object == cls) {
            p.name = name;
            continue;
        }
        if (p.name == "text_" + oldname) {
            p.name = "text_" + name;
            renameclass(p.object, p.name);
            host_print("Found text_" + oldname + ", changing to text_" + name);
            host_updateobjlistname_byname("text_" + oldname, "text_" + name);
        } else if (wordrename && p.name == oldname.substr(5)) {
            p.name = name.substr(5);
            renameclass(p.object, p.name);
            host_print("Found " + oldname + ", changing to " + name);
            host_updateobjlistname_byname(oldname.substr(5), name.substr(5));
        }
    }
    return true;
}

} // namespace rg
