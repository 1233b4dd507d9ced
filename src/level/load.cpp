/*
 * Fills the global tables a level is built from, in stages that depend on one another. init wraps
 * the host's objects, resets the level state and derives the tile and condition tables from
 * g_metadata; setupmenu adds the editor's objects and the tag list. worldinit maps object names to
 * classes for the current pack, which loadpathgate searches, and firstlevel picks the level the
 * pack opens on. The remaining functions translate a level's tiles, changed objects and custom
 * words through the maps of g_load.
 */
#include "level/load.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_undo.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/metadata.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/stores.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "level/values.hpp"
#include "menus/menu.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/groups.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"
#include "turn/effects.hpp"
#include "turn/levelconversions.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <cctype>

namespace rg {

LoadState g_load;

namespace {

// Column first, with no padding: (3, 12) gives "3,12". generatetiles writes keys in this form and
// loadtile looks them up, so both must go through here.
std::string tilekey(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

bool mainpack() {
    return g_load.generaldata &&
           g_load.generaldata->strings[WORLD] == g_load.generaldata->strings[BASEWORLD];
}

// Every table of the level state, fresh; init runs this before anything reads them.
void recreatetables() {
    g_units = {};
    g_unitmap = {};
    g_undo = {};
    g_update = {};
    g_colours = {};
    g_tiling = {};
    g_destroy = {};
    g_syntax = {};
    g_mods = {};
    g_changes = {};
    g_features = {};
    g_rules = {};
    g_groups = {};
    g_conditions = {};
    g_letterunits = {};
    g_movement = {};
    g_convert = {};
    g_levelconversion = {};
    g_vision = {};
    g_effects = {};
    g_map = {};
    g_menu = {};
    g_editor = {};
    g_editorundo = {};
    g_editorundo.undobuffer_editor.push_back({});
    // The general generator starts from the host's random source, so plain draws differ
    // between runs unless the host is seeded.
    g_random = {};
    g_random.generator.seed(static_cast<std::mt19937::result_type>(host_random(0, 2147483647)));
}

} // namespace

void init(int tilemapid, int roomw, int roomh, int tilesize, double xoffset, double yoffset,
          ObjectId gd1, ObjectId gd2, ObjectId gd3, ObjectId gd4, ObjectId gd5,
          ObjectId spritedataid, ObjectId vardataid, int screenw, int screenh) {
    // The whole state is replaced, so the editor pointers are null from here until setupmenu sets
    // them again.
    g_load = {};
    g_load.map = host_gettilemap(tilemapid);
    g_load.generaldata = getobject(gd1);
    g_load.generaldata2 = getobject(gd2);
    g_load.generaldata3 = getobject(gd3);
    g_load.generaldata4 = getobject(gd4);
    g_load.generaldata5 = getobject(gd5);
    g_load.spritedata = getobject(spritedataid);
    g_load.vardata = getobject(vardataid);
    g_load.roomsizex = roomw;
    g_load.roomsizey = roomh;
    g_load.tilesize = tilesize;
    g_load.Xoffset = xoffset;
    g_load.Yoffset = yoffset;
    g_load.screenw = screenw;
    g_load.screenh = screenh;
    if (g_load.spritedata) g_load.f_tilesize = g_load.spritedata->values[FIXEDTILESIZE];

    recreatetables();
    if (g_load.generaldata) g_load.generaldata->values[CURRID] = 1;
    // The metadata is emptied before the loaders run, and generatetiles reads tileslist, so it has
    // to come after them.
    g_metadata = {};
    loadtileslist_file();
    loadeditorcatalogue();

    setupnounlists();
    generatetiles();
    formatobjlist();
    generatefreqs();

    // setupbaserules appends, so on a list that is not empty it would double the three rules.
    g_load.baserulelist.clear();
    setupbaserules();
}

// uncalled: a host entry; init empties the rule log.
void resetlogrules() {
    g_rules.logrulelist = {};
}

void setupbaserules() {
    g_load.baserulelist.push_back({"text", "is", "push"});
    g_load.baserulelist.push_back({"level", "is", "stop"});
    g_load.baserulelist.push_back({"cursor", "is", "select"});
}

void setupmenu(ObjectId e1, ObjectId e2, ObjectId e3, ObjectId e4, ObjectId selector,
               ObjectId placer, bool keepmenu) {
    g_load.editor = getobject(e1);
    g_load.editor2 = getobject(e2);
    g_load.editor3 = getobject(e3);
    g_load.editor4 = getobject(e4);
    g_load.editor_selector = getobject(selector);
    g_load.editor_placer = getobject(placer);
    g_changes = {};
    g_editor.selectionrect = {};
    g_editor.objlistdata = {};
    // The stack starts here, set directly: no menu has been entered yet, so there is none to
    // leave, and the menu tables are installed only after this.
    if (!keepmenu) g_menu.menu = {"intro"};

    // The tag list lives in objlistdata, so it is filled after the reset above. Fixed tags come
    // first, then the tags found in the catalogue in key order, with duplicates left out.
    auto& tags = g_editor.objlistdata.alltags;
    tags = {"text_verb", "text_quality", "text_condition", "text_prefix", "common", "movement",
            "animal",    "obstacle",     "floor",          "danger",      "plant",  "item"};
    // Keys are the numbers "1", "2" and so on as text, and the walk ends at the first missing one:
    // with "1", "2" and "4" present, the tags of "4" are not read.
    for (int key = 1;; ++key) {
        auto it = g_editor.editor_objlist.find(std::to_string(key));
        if (it == g_editor.editor_objlist.end()) break;
        for (const std::string& t : it->second.tags)
            if (std::find(tags.begin(), tags.end(), t) == tags.end()) tags.push_back(t);
    }
}

void generatetiles() {
    // Tile 0,0 starts as no object, which loadtile returns as "" rather than "error". A class
    // placed at 0,0 replaces that entry, and of two classes on one tile the later in tileslist
    // wins.
    g_load.tilereference = {{"0,0", ""}};
    for (const auto& [cls, def] : g_metadata.tileslist) {
        g_load.tilereference[tilekey(def.tile.x, def.tile.y)] = cls;
        const int type = def.type;
        // Types 3 and 7 get a condition entry; of the two, 7 takes arguments, so argtype and
        // argextra stay empty for 3.
        if (type != 3 && type != 7) continue;
        ConditionWordData data;
        data.arguments = type == 7;
        if (type == 7) {
            data.argtype = def.argtype_or_default();
            data.argextra = def.argextra;
        }
        g_load.conditions[cls] = std::move(data);
    }
}

void worldinit() {
    g_load.unitreference.clear();
    for (const auto& [cls, def] : g_metadata.tileslist) {
        if (def.does_not_exist) continue;
        // The sprite belongs to the class: set it through a short-lived object.
        ObjectId tmp = host_create(cls);
        host_changesprite(tmp, def.sprite_or_name(), def.sprite_in_root);
        host_cleanremove(tmp);
        if (def.name && *def.name != "error") g_load.unitreference[*def.name] = cls;
    }
    // Set after the loop so that it overrides a class that happens to be named "level".
    g_load.unitreference["level"] = "level";
    ObjectRecord* gd = g_load.generaldata;
    // The editor offers the pack's own catalogue entries while the pack is edited or played.
    loadpackcatalogue(gd ? gd->strings[WORLD] : "");
    if (gd && gd->values[MODE] == 0) {
        host_setfile("settings", settingsfilepath());
        host_store("settings", "savegame", "world", gd->strings[WORLD]);
        int slot =
            g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[SAVESLOT]) : 0;
        host_store("settings", "savegame", "slot", std::to_string(slot));
    }
    if (g_mods.modsinuse) host_refreshfiles();
}

void firstlevel() {
    ObjectRecord* gd = g_load.generaldata;
    if (!gd) return;
    // A level already noted is cleared and nothing is chosen, so CURRLEVEL is empty after that
    // call; a later call that finds it empty makes the choice.
    const std::string noted = gd->strings[CURRLEVEL];
    gd->strings[CURRLEVEL] = "";
    if (!noted.empty()) return;

    const std::string first = host_read("world", "general", "firstlevel");
    const std::string start = host_read("world", "general", "start");
    const std::string pack = gd->strings[WORLD];
    const int state = first.empty() ? 0 : readint("save", pack, first, 0);
    const int intro = readint("save", pack, "intro", 0);

    // With first "a" and start "m", a saved state of 0 opens "a" with "m" as its parent, while 3
    // opens "m". If start is empty, "a" opens even when cleared, as there is no map to fall back
    // on.
    if (!first.empty() && (state != 3 || start.empty())) {
        // The map goes in before the level, so that the level ends up as the tree's last entry.
        sublevel(start, 0, 0);
        sublevel(first, 0, 0);
        gd->strings[CURRLEVEL] = first;
        gd->strings[PARENT] = start;
        if (mainpack() && intro == 0) host_intro();
    } else if (!first.empty()) {
        // The first level is cleared: the pack starts on its map. Entering the map into the
        // tree keeps the tree's last entry the current level, as the tree operations expect.
        sublevel(start, 0, 0);
        gd->strings[CURRLEVEL] = start;
    } else if (!start.empty()) {
        gd->strings[CURRLEVEL] = start;
        sublevel(start, 0, 0);
    }
}

void createobjectpalette() {
    g_load.objectpalette.clear();
    // Codes must be exactly three digits: "042" becomes object042, while "42" and "04a" are
    // skipped. A class without a name in its data gets no entry.
    for (const std::string& code : host_parsestring(host_read("level", "tiles", "changed_short"))) {
        bool digits = code.size() == 3 && std::all_of(code.begin(), code.end(), ::isdigit);
        if (!digits) continue;
        const std::string cls = "object" + code;
        const std::string name = getactualdata_objlist(cls, "name");
        if (!name.empty()) g_load.objectpalette[name] = cls;
    }
    g_load.objectpalette["level"] = "level";
}

void loadpathgate() {
    std::string cls;
    if (mainpack()) {
        cls = "object117";
    } else {
        // The choice falls from one source to the next while cls is empty: the level's gatepath,
        // then "line", then the first class by name. unitreference must be filled by worldinit
        // before this, or cls stays empty outside the main pack.
        auto find = [](const std::string& name) -> std::string {
            auto it = g_load.unitreference.find(name);
            return it == g_load.unitreference.end() ? "" : it->second;
        };
        const std::string gatepath = host_read("level", "general", "gatepath");
        if (!gatepath.empty()) cls = find(gatepath);
        if (cls.empty()) cls = find("line");
        // Last resort: the first object class by name, so the choice is stable.
        for (auto it = g_load.unitreference.begin();
             cls.empty() && it != g_load.unitreference.end(); ++it)
            if (it->second != "level") cls = it->second;
    }
    if (g_load.editor) g_load.editor->strings[PATHOBJECT] = cls;
}

std::string loadtile(int x, int y) {
    auto it = g_load.tilereference.find(tilekey(x, y));
    if (it != g_load.tilereference.end()) return it->second;
    host_print("Couldn't find object with tile id: " + std::to_string(x) + ", " +
               std::to_string(y));
    return "error";
}

// uncalled: the old tile sheet's reader for levels of the old format, which our level files never
// are.
std::string loadtile_oldlevel(int x, int y) {
    auto pos = oldtilesheet.find(Vec2{x, y});
    if (pos == oldtilesheet.end()) {
        host_alert("Trying to load mystery object");
    } else {
        for (const auto& [cls, def] : g_metadata.tileslist)
            if (def.name && *def.name == pos->second) return cls;
    }
    return loadtile(x, y);
}

void loadcustomobjects(const std::string& text) {
    const auto fields = host_parsestring(text);
    g_load.customobjects.clear();
    std::string current;
    for (const std::string& f : fields) {
        // A header field switches the target: OBJ-object001, red, OBJ-object002 gives object001
        // one word and object002 an empty list. A repeated header empties what its class had
        // gathered. A word before the first header raises an alert and is dropped.
        if (f.compare(0, 4, "OBJ-") == 0) {
            current = f.substr(4);
            g_load.customobjects[current] = {};
        } else if (current.empty()) {
            host_alert("customobject's target was an empty string!");
        } else {
            g_load.customobjects[current].push_back(f);
        }
    }
}

// Flattens the words of customobjects into one set, so a word given to several classes appears
// once. Run it after loadcustomobjects, which does not refresh the set.
void createcobjectlist() {
    g_load.cobjects.clear();
    for (const auto& [cls, words] : g_load.customobjects)
        for (const std::string& w : words)
            g_load.cobjects.insert(w);
    g_load.cobjects_set = true;
}

} // namespace rg
