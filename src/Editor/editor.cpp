/*
 * Places, removes, repaints and picks up objects on the grid of the level being edited. Each
 * object is kept in several stores that must agree: the host's objects, the list of units, the
 * unit map with its count of names per cell, and, for catalogue objects, the tile map. placetile
 * and removetile keep these in step and write the undo records, while their flags leave out chosen
 * parts for callers such as loading or undoing. Repainting and bulk removal go through these two.
 * Levels, paths and special objects take their own branches, with dialogues in place of catalogue
 * data.
 */
#include "Editor/editor.hpp"

#include "Editor/editor_undo.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"

#include <algorithm>

namespace rg {

EditorState g_editor;

// Indexed by tool number, so the order must follow the TOOL_ constants.
const char* const TOOL_NAMES[TOOL_COUNT] = {"tool_normal",        "tool_line",   "tool_rectangle",
                                            "tool_fillrectangle", "tool_select", "tool_fill",
                                            "tool_erase"};

namespace {

// The three kinds that are not drawn in the tile map.
bool specialkind(const std::string& cls) {
    return cls == "level" || cls == "path" || cls == "specialobject";
}

// Expects a class, not a name; classof turns a name into a class. Null means the catalogue has no
// such class.
const ObjectDefinition* definition(const std::string& cls) {
    auto it = g_metadata.tileslist.find(cls);
    return it == g_metadata.tileslist.end() ? nullptr : &it->second;
}

// The palette colour of level entrances in the interface's colour table.
constexpr PaletteColour LEVEL_COLOUR{0, 3};
// An entrance that leads nowhere yet.
constexpr PaletteColour NOWHERE_COLOUR{3, 2};

std::string colourtext(PaletteColour c) {
    return std::to_string(c.col) + "," + std::to_string(c.row);
}

// A dialogue of the editing screen opens over it, drawn by its menu once that exists.
void opendialogue(const std::string& menu, const MenuExtra& extra = {}) {
    // For a menu without an entry only its name goes to the front of the menu list: nothing is
    // drawn and the extra is dropped, yet code reading the list still finds the dialogue there.
    if (menufuncs_find(menu))
        submenu(menu, extra);
    else
        g_menu.menu.insert(g_menu.menu.begin(), menu);
}

void entrancecolour(ObjectRecord& r, PaletteColour c) {
    host_setcolour(r.fixed, c.col, c.row);
    r.strings[COLOUR] = colourtext(c);
    r.strings[CLEARCOLOUR] = colourtext(c);
}

} // namespace

// The half tile moves the point from the cell's corner to its centre: with offset 0, tile size 24
// and multiplier 1, x = 2 gives 2.5 * 24 = 60.
void setpixelcentre(ObjectRecord& r, int x, int y) {
    const double mult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    r.x = g_load.Xoffset + (x + 0.5) * g_load.tilesize * mult;
    r.y = g_load.Yoffset + (y + 0.5) * g_load.tilesize * mult;
}

// DIR always changes, but the drawn direction follows only for tilings 0, 2 and 3, at eight per
// facing: facing 3 gives 24. Other tilings keep the direction they had.
void setfacing(ObjectRecord& u, int dir) {
    u.values[DIR] = dir;
    const int tiling = static_cast<int>(u.values[TILING]);
    if (tiling == 0 || tiling == 2 || tiling == 3) u.direction = dir * 8;
}

// Each match overwrites the one before, so the object latest in the cell's list wins. The result
// is 0 when the layer is empty there, and ids whose object is gone are passed over.
ObjectId lastonlayer(int x, int y, int z) {
    ObjectId found = 0;
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    if (it != g_unitmap.unitmap.end())
        for (ObjectId id : it->second)
            if (const ObjectRecord* u = getobject(id); u && u->values[LAYER] == z) found = id;
    return found;
}

int editor_layer() {
    return g_load.editor ? static_cast<int>(g_load.editor->values[LAYER]) : 0;
}

int editor_tool() {
    return g_load.editor2 ? static_cast<int>(g_load.editor2->values[EDITORTOOL]) : 0;
}

std::string unitclass(ObjectId id) {
    const ObjectRecord* r = getobject(id);
    return r ? r->className : "";
}

// Tries the most exact reading first: a class as it stands, then the level's own name mapping if
// its class is in the catalogue, then the first catalogue entry with that name not marked as
// nonexistent. An empty result means nothing matched.
std::string classof(const std::string& nameorclass) {
    if (nameorclass.empty()) return "";
    if (g_metadata.tileslist.count(nameorclass) || specialkind(nameorclass)) return nameorclass;
    auto it = g_load.unitreference.find(nameorclass);
    if (it != g_load.unitreference.end() && g_metadata.tileslist.count(it->second))
        return it->second;
    for (const auto& [cls, def] : g_metadata.tileslist)
        if (def.name && *def.name == nameorclass && !def.does_not_exist) return cls;
    return "";
}

ObjectId placetile(const std::string& name_, int x, int y, int z, std::optional<int> dir_,
                   const PlaceFlags& flags) {
    const int tile = tileid(x, y);
    std::string cls = name_;
    const bool special = specialkind(name_);
    if (!special && (!definition(name_) || name_ == "level")) {
        host_print("Error! Couldn't find object called " + name_);
        // The object is still created, as class "error", and the undo record carries that class
        // too.
        cls = "error";
    }
    const bool ordinary = !special;
    const int facing = dir_.value_or(3);

    const ObjectId id = host_create(cls);
    ObjectRecord& r = *getobject(id);
    r.values[XPOS] = x;
    r.values[YPOS] = y;
    r.values[LAYER] = z;
    // These two kinds have fixed layers whatever z was asked for, above the layers 0 to 2 that
    // removetile clears in the tile map.
    if (cls == "level") r.values[LAYER] = 3;
    if (cls == "specialobject") r.values[LAYER] = 4;
    if (ordinary) r.values[DIR] = facing;
    setpixelcentre(r, x, y);
    r.direction = static_cast<int>(r.values[DIR]) * 8;
    const double spritemult = g_load.spritedata ? g_load.spritedata->values[SPRITEMULT] : 1;
    const double tilemult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    r.scaleX = r.scaleY = 0.5 * spritemult * tilemult;
    r.values[ONLINE] = 3;
    if (special) r.setname(cls);

    if (!flags.dontadd) {
        g_unitmap.unitmap[tile].push_back(id);
        // The bare lookup creates the cell's count table before metadata and changes are applied;
        // the count itself waits until the object's name is known.
        g_unitmap.unittypeshere[tile];
    }
    g_units.units.push_back(&r);

    getmetadata(r);
    // Runs after getmetadata so that the level's own changes lie over the catalogue's values, and
    // before the name is tested and counted below.
    if (g_changes.changes.count(cls)) dochanges(id);
    // True only for names that begin with the doubled prefix: "text_text_x" passes, "text_x" does
    // not.
    r.flags[META] = r.strings[UNITNAME].rfind("text_text_", 0) == 0;

    if (!flags.dontadd) {
        // Counted by name, not by class. removetile lowers the count under the name the object has
        // then, so a rename in between must move the count as well.
        ++g_unitmap.unittypeshere[tile][r.strings[UNITNAME]];
        dynamic(id);
    }

    const ObjectDefinition* def = definition(cls);
    if (ordinary && def) {
        updateunitcolour(id, true);
        // While loading, the tile map is left untouched; an object kept out of the unit map by
        // dontadd is kept out of the tile map as well.
        if (!flags.loading && !flags.dontadd && g_load.map) {
            g_load.map->set(z, x, y, def->tile.x, def->tile.y);
            if (flags.conversion)
                host_setsublayer(0, x, y, z, facing);
            else
                host_sublayer(0, x, y, facing);
        }
    }

    if (cls == "level") {
        // Set before the dialogue opens, so that the dialogue finds the new entrance as its
        // target.
        if (g_load.editor) g_load.editor->values[EDITTARGET] = id;
        const std::string levelname =
            g_load.generaldata ? g_load.generaldata->strings[LEVELNAME] : "";
        r.strings[U_LEVELFILE] = levelname;
        r.strings[U_LEVELNAME] = levelname;
        entrancecolour(r, LEVEL_COLOUR);
        if (!flags.skipleveldialogue && editor_tool() == TOOL_NORMAL) {
            opendialogue("addlevel");
        } else {
            // With no dialogue to choose a level, the colour and file set just above are replaced
            // to mark an entrance that leads nowhere; its level name stays.
            entrancecolour(r, NOWHERE_COLOUR);
            r.strings[U_LEVELFILE] = "nothing";
        }
    } else if (cls == "path" && g_load.editor) {
        // The path copies the editor's current settings, so changing them later affects new paths
        // only.
        r.values[PATH_STYLE] = g_load.editor->values[PATHSTYLE];
        r.values[PATH_GATE] = g_load.editor->values[PATHGATE];
        r.values[PATH_REQUIREMENT] = g_load.editor->values[PATHREQUIREMENT];
        r.strings[PATH_OBJECT] = g_load.editor->strings[PATHOBJECT];
    }

    // Only a direct edit is recorded. Recording while undoing would add new entries for the very
    // edits being taken back.
    if (!flags.loading && !flags.conversion && !flags.undoing && !flags.dontadd)
        addundo_editor(EdPlaceTile{cls, x, y, z, facing});
    return id;
}

// x and y must be the cell the object is filed under: the unit map, the counts and the tile map
// are cleared there, not at the object's own position.
void removetile(ObjectId unitid, int x, int y, const RemoveFlags& flags) {
    const int tile = tileid(x, y);
    ObjectRecord* r = getobject(unitid);
    if (!r) return;
    const std::string name = r->strings[UNITNAME];
    const int layer = static_cast<int>(r->values[LAYER]);
    // Repeats until the id is gone, in case the cell lists it more than once.
    if (auto cell = g_unitmap.unitmap.find(tile); cell != g_unitmap.unitmap.end())
        while (cell->second.erase(unitid)) {
        }
    if (auto counts = g_unitmap.unittypeshere.find(tile); counts != g_unitmap.unittypeshere.end()) {
        auto it = counts->second.find(name);
        // A name that reaches zero is erased, so the table lists only names present in the cell:
        // of two alike, the first removal leaves 1 and the second drops the entry.
        if (it != counts->second.end() && --it->second <= 0) counts->second.erase(it);
    }
    // Class, layer and facing are read here, while the object still exists.
    if (!flags.noundo)
        addundo_editor(EdRemoveTile{r->className, x, y, layer, static_cast<int>(r->values[DIR])});
    // The list holds pointers, so the object leaves it before the host destroys it. With nodelete
    // the host object lives on outside the list.
    g_units.units.erase(r);
    if (!flags.nodelete) host_cleanremove(unitid);
    if (inbounds(x, y, 1)) dynamicat(x, y);
    if (inbounds(x, y, 0) && layer <= 2 && !flags.keeptilemap && g_load.map)
        g_load.map->clearcell(layer, x, y);
}

void changetile(const std::string& name, int x, int y, int z, int dir, ObjectId unitid) {
    ObjectRecord* r = getobject(unitid);
    if (!r) return;
    const std::string painted = r->strings[UNITNAME];
    const bool plain = editor_tool() == TOOL_NORMAL;
    // Painting a level, path or special object over its own kind edits the existing one instead of
    // replacing it; with any tool but the normal one nothing happens. Every other case falls
    // through to the replacement at the end.
    if (specialkind(painted) && painted == name) {
        if (!plain) return;
        g_load.editor->values[EDITTARGET] = unitid;
        if (painted == "level") {
            g_load.editor2->values[MENU_YPOS] = 0;
            opendialogue("addlevel");
            host_leveldata(unitid);
            host_menubackground(1);
        } else if (painted == "path") {
            opendialogue("setpath", 1);
            host_menubackground(1);
            host_cursorvisible(0);
        } else {
            g_load.editor->values[EDITORDELAY] = 5;
            g_load.editor->values[NAMETARGET] = 19;
            host_setnamegiving(r->strings[6]);
            host_loop("givename", 1);
            g_load.editor2->values[8] = 1;
        }
        return;
    }
    // Removal must come first: it clears the tile-map cell, and in the other order it would wipe
    // the entry just written for the new object.
    removetile(unitid, x, y);
    placetile(name, x, y, z, dir);
}

void editor_removeeverytile(const std::string& obj) {
    struct Found {
        ObjectId id;
        int x, y;
    };
    // Gathered first, because removetile erases from g_units.units and would upset a loop still
    // running over it.
    std::vector<Found> found;
    for (ObjectRecord* u : g_units.units)
        if (u->className == obj)
            found.push_back(
                {u->fixed, static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])});
    for (const Found& f : found)
        removetile(f.id, f.x, f.y);
}

// Loads the selector with the class and both of its catalogue positions. An empty cell, an unknown
// class or a special kind leaves the selector as it was.
void copytile(ObjectId selector, ObjectId unitid) {
    ObjectRecord* sel = getobject(selector);
    const std::string cls = unitclass(unitid);
    const ObjectDefinition* def = definition(cls);
    if (!sel || !def || specialkind(cls)) return;
    const Vec2 grid = def->grid_or_tile();
    sel->values[XPOS] = grid.x;
    sel->values[YPOS] = grid.y;
    sel->strings[NAME] = cls;
    sel->values[ACTUALX] = def->tile.x;
    sel->values[ACTUALY] = def->tile.y;
}

// uncalled: the host's own call when it loads a tile set; our window draws from the catalogue
std::vector<ObjectId> loadtileset() {
    std::vector<ObjectId> out;
    for (const auto& [cls, def] : g_metadata.tileslist) {
        const ObjectId id = host_create(cls);
        ObjectRecord& r = *getobject(id);
        const Vec2 grid = def.grid_or_tile();
        r.values[XPOS] = grid.x;
        r.values[YPOS] = grid.y;
        r.values[GRID_X] = def.tile.x;
        r.values[GRID_Y] = def.tile.y;
        r.strings[GRID_TILE] = std::to_string(def.tile.x) + "," + std::to_string(def.tile.y);
        r.values[ONLINE] = 2;
        r.visible = false;
        r.layer = 2;
        r.x = (grid.x + 0.5) * g_load.tilesize;
        r.y = -g_load.tilesize;
        getmetadata(r);
        if (const auto c = def.active_or_colour()) host_setcolour(id, c->col, c->row);
        out.push_back(id);
    }
    return out;
}

// uncalled: the host's own call after it loads a tile set; our window keeps the unit map in step
// itself
void editor_setunitmap() {
    g_unitmap.unitmap.clear();
    g_unitmap.unittypeshere.clear();
    g_units.units.clear();
}

} // namespace rg
