#include "engine/level.hpp"

#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/mapshow.hpp"
#include "engine/progress.hpp"
#include "engine/run_packs.hpp"
#include "engine/sketch.hpp"
#include "engine/sound.hpp"
#include "engine/storefile.hpp"
#include "engine/visuals.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/stores.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "menus/menu.hpp"
#include "rules/rules.hpp"
#include "turn/aftermove.hpp"
#include "turn/blocks.hpp"
#include "turn/convert.hpp"
#include "turn/effects.hpp"
#include "turn/levelblock.hpp"
#include "turn/levelconversions.hpp"
#include "turn/status.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"
#include "worldmap/mapload.hpp"
#include "worldmap/specials.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <tuple>

namespace rg {

namespace {

std::optional<LevelSource> g_current;
std::optional<std::string> g_pack; // the pack whose mods and names are loaded

std::string stem(const std::string& file) {
    return std::filesystem::path(file).stem().string();
}

// Sketch names become tile-sheet positions, as a level map names its objects.
std::optional<LevelMap> sketchmap(const Sketch& sk, const std::string& file, std::string& error) {
    std::map<std::string, Vec2> tiles;
    for (const auto& [cls, def] : g_metadata.tileslist)
        if (def.name && !tiles.count(*def.name)) tiles[*def.name] = def.tile;
    LevelMap map;
    map.width = sk.width;
    map.height = sk.height;
    for (const SketchObject& o : sk.objects) {
        auto it = tiles.find(o.name);
        if (it == tiles.end()) {
            error = file + ":" + std::to_string(o.line) + ": unknown object \"" + o.name + "\"";
            return std::nullopt;
        }
        map.objects.push_back({o.x, o.y, 0, o.dir, it->second.x, it->second.y, o.name});
    }
    return map;
}

std::string where(const std::string& file, const ParseError& e) {
    return e.line > 0 ? file + ":" + std::to_string(e.line) + ": " + e.message
                      : file + ": " + e.message;
}

// What a map's specials put on screen (flowers, the secret picture, control icons and their
// captions) belongs to the map.
bool mapdecoration(const ObjectRecord& r) {
    if (r.className == "Flower_center" || r.className == "Secret_art") return true;
    if (r.className == "ControlIcon") return r.strings[BUTTONID] == "InGame";
    return r.className == "Hud_customtext" && r.strings[2] == "InGame";
}

// Everything the level left on the host's side goes when a level is left.
void clearstep() {
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Unit))
        e.objects.remove(id);
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id); r && mapdecoration(*r)) e.objects.remove(id);
    visuals_clearlevel();
    e.objects.collect();
    // The next level starts on an empty tile map.
    e.tilemap.resize(e.tilemap.width(), e.tilemap.height());
    clear();
}

// Entry indices of a level-file section whose keys are an index followed by a suffix
// ("3dir"), in increasing order.
std::vector<int> sectionindices(const LevelSource& L, const std::string& section) {
    std::set<int> out;
    for (const std::string& key : L.ld.keys(section)) {
        size_t n = 0;
        while (n < key.size() && n < 6 && key[n] >= '0' && key[n] <= '9')
            ++n;
        if (n > 0 && n < key.size()) out.insert(std::stoi(key.substr(0, n)));
    }
    return {out.begin(), out.end()};
}

// A level with paths, specials or level entrances is a map.
bool ismap(const LevelSource& L) {
    for (const char* section : {"paths", "specials", "levels"})
        if (!L.ld.keys(section).empty()) return true;
    return false;
}

// A special's data text: the type word, then its fields, all separated by commas (empty
// fields kept).
std::pair<std::string, std::vector<std::string>> specialdata(const std::string& text) {
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        const size_t comma = text.find(',', pos);
        parts.push_back(text.substr(pos, comma == std::string::npos ? comma : comma - pos));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    std::string type = parts.front();
    parts.erase(parts.begin());
    return {type, parts};
}

// A palette colour text "col,row" of the level file, or "" (with a log line) when it is none.
std::string colourtext(const LevelSource& L, int i, const std::string& key,
                       const std::string& text) {
    if (text.empty()) return "";
    const size_t comma = text.find(',');
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 2 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (comma != std::string::npos && digits(text.substr(0, comma)) &&
        digits(text.substr(comma + 1)))
        return text;
    host_alert(L.level + ": level entrance " + std::to_string(i) + " has the " + key + " \"" +
               text + "\", which is no palette colour; left out");
    return "";
}

// Entry i of the "levels" section lays its level data on the first object of its cell.
void levelentrance(const LevelSource& L, int i) {
    const std::string idx = std::to_string(i);
    auto value = [&](const std::string& key) { return L.ld.get("levels", idx + key); };
    auto number = [&](const std::string& key, int def) {
        const std::string t = value(key);
        int v = def;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        return r.ec == std::errc{} && r.ptr == t.data() + t.size() ? v : def;
    };
    auto fault = [&](const std::string& what) {
        host_alert(L.level + ": level entrance " + idx + " " + what + "; left out");
    };
    const int x = number("X", 0), y = number("Y", 0);
    const std::string file = value("file");
    if (!inbounds(x, y, 1)) return fault("names a cell outside the room");
    const std::vector<ObjectId> here = findallhere(x, y);
    if (here.empty())
        return fault("names cell " + std::to_string(x) + "," + std::to_string(y) +
                     ", where no object stands");
    if (!is_safe_name(file))
        return fault("names the level file \"" + file + "\", which cannot be a file name");
    const std::string path = "Data/Worlds/" + L.pack + "/" + file + ".ld";
    if (!host_findfile(path)) return fault("names the level file " + file + ", which is not there");
    ObjectRecord* u = getobject(here.front());
    u->strings[U_LEVELFILE] = file;
    u->values[VISUALLEVEL] = number("number", 0);
    u->values[VISUALSTYLE] = number("style", 0);
    int state = number("state", 0);
    if (state < MAPSTATE_HIDDEN || state > MAPSTATE_CLEARED) {
        host_alert(L.level + ": level entrance " + idx + " has the map state " + value("state") +
                   "; it starts hidden");
        state = MAPSTATE_HIDDEN;
    }
    u->values[COMPLETED] = state;
    u->strings[COLOUR] = colourtext(L, i, "colour", value("colour"));
    u->strings[CLEARCOLOUR] = colourtext(L, i, "clearcolour", value("clearcolour"));
    std::string name = value("name");
    if (name.empty()) {
        // Without a name of its own the entrance shows the name its level gives itself.
        host_setfile("level", path);
        name = host_read("level", "general", "name");
        host_setfile("level", "Data/Worlds/" + L.pack + "/" + L.level + ".ld");
    }
    u->strings[U_LEVELNAME] = name;
}

// openlevels, with the entrances of `won` held back as open but not cleared for the while.
void openlevelsbut(const std::string& won) {
    std::vector<ObjectRecord*> held;
    for (ObjectRecord* u : g_units.units)
        if (!won.empty() && u->strings[U_LEVELFILE] == won && u->values[COMPLETED] == 3) {
            u->values[COMPLETED] = 2;
            held.push_back(u);
        }
    openlevels();
    for (ObjectRecord* u : held)
        u->values[COMPLETED] = 3;
}

// The map part of a build, once the units are registered: paths, level entrances and
// specials exist before the saved states are loaded; the surroundings of cleared levels open
// next, then reached paths become objects and the pending gates are collected, so that what
// lies behind a gate stays hidden until its opening reveals it. Back from a win the won
// level's surroundings are left to the unlock animation, which opens them on screen.
void buildmap(const LevelSource& L) {
    if (const std::string limit = L.ld.get("general", "unlockcount");
        !limit.empty() && !parsenumber(limit))
        host_alert(L.level + ": the clear limit \"" + limit +
                   "\" is no number; the map clears once every level on it is cleared");
    for (int i : sectionindices(L, "paths"))
        addpath(i);
    for (int i : sectionindices(L, "levels"))
        levelentrance(L, i);
    for (int i : sectionindices(L, "specials")) {
        const ObjectId id = addspecial(i);
        if (const ObjectRecord* s = getobject(id)) {
            const auto [type, fields] = specialdata(s->strings[PATH_OBJECT]);
            handlespecial(id, type, fields);
        }
    }
    for (ObjectRecord* u : std::vector<ObjectRecord*>(g_units.units.begin(), g_units.units.end()))
        if (!u->strings[U_LEVELFILE].empty()) checkmaplevel(u->fixed);
    loadlevelcompletion();
    openlevelsbut(g_progress.wonlevel);
    revealpaths(g_load.generaldata->fixed);
    getgates();
    // Entering levels waits only for a gate animation; without pending gates nothing will
    // clear the refusal.
    if (g_map.gatelist.empty()) g_load.generaldata->values[IGNORE] = 0;
}

void newstep() {
    // In a pack the step builds the level CURRLEVEL names: a map clear visits other maps
    // through the steps alone.
    if (auto other = progress_steplevel(g_current ? g_current->level : "")) {
        g_current = std::move(*other);
        const std::string levelpath =
            "Data/Worlds/" + g_current->pack + "/" + g_current->level + ".ld";
        engine().memoryfiles[levelpath] = g_current->ld;
        g_load.generaldata->strings[LEVELNAME] = g_current->ld.get("general", "name");
        host_setfile("level", levelpath);
    }
    if (!g_current) return;
    const LevelSource& L = *g_current;
    // The level's object overrides and custom words come first: units take them as they
    // register.
    loadcustomobjects(host_read("level", "general", "customwords"));
    // Overrides go through a short-lived object of each changed class; they come after the
    // custom words (an override of them wins) and before anything reads class names.
    for (const std::string& cls : listedchanges()) {
        const ObjectId tmp = host_create(cls);
        addchange(tmp);
        host_cleanremove(tmp);
    }
    handleobjectchanges();
    createcobjectlist();
    createobjectpalette();
    loadpathgate();
    updateroomsize(g_load.tilesize, L.map.width, L.map.height);
    g_load.generaldata->values[ROOMSIZEX] = L.map.width;
    g_load.generaldata->values[ROOMSIZEY] = L.map.height;
    // The tile zoom is chosen before anything is placed: maps of some sizes have their own.
    const bool map = ismap(L);
    g_load.spritedata->values[TILEMULT] = 1;
    if (map) specialroomscale();
    // Every level stands in the middle of the screen, at its own size and zoom.
    engine_centreroom();
    for (const MapObject& o : L.map.objects) {
        const std::string cls = loadtile(o.col, o.row);
        if (cls.empty() || cls == "error") continue;
        ObjectId id = host_create(cls);
        ObjectRecord* r = getobject(id);
        r->values[ONLINE] = 1;
        r->values[XPOS] = o.x;
        r->values[YPOS] = o.y;
        r->values[DIR] = o.dir;
        std::tie(r->x, r->y) = mapdisplaypos(o.x, o.y);
        addunit(id, false, true);
    }
    levelborder();
    if (map) {
        buildmap(L);
        // A map shows the entrances that LEVEL IS X turned into objects as such again.
        progress_loadconversions();
    }
    // The rules are read once every unit is registered; the level-start pass then sets
    // colours, visibility and the level's own facing.
    code();
    // The cursors are the units that are SELECT, so they are placed once the rules stand,
    // onto the entrances as they now are.
    if (map) {
        mapcursor_load();
        mapcursor_levelstart();
        mapcursor_tofront();
        mapshow_reset();
    }
    startblock();
    visionblock();
    findplayer();
    dynamictiling();
    // The seed chain starts from the level's name, so a level replays the same every time.
    setseedingtype(readseedingtype());
    setfixedrandom(L.level);
    overrideundoseeding();
    // Automatic turns keep the level's pace and start a whole delay after the level does.
    g_load.generaldata5->values[AUTO_DELAY] = readautodelay();
    g_load.generaldata5->values[AUTO_TIMER] = 0;
    visuals_levelstart();
    do_mod_hook("level_start");
}

// The turn's sounds play once the turn is over, and their slots start the next turn empty.
// "silent" only keeps the default sound out.
void playturnsounds() {
    for (int slot : {TURNSOUND, REMOVALSOUND}) {
        std::string& name = g_load.generaldata2->strings[slot];
        if (!name.empty() && name != "silent") host_playsound(name);
        name.clear();
    }
}

} // namespace

int readseedingtype() {
    const std::string v = host_read("level", "general", "seedingtype");
    if (v == "0" || v == "1") return v[0] - '0';
    return 2;
}

int readautodelay() {
    const std::string v = host_read("level", "general", "autodelay");
    int delay = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), delay);
    if (ec != std::errc{} || end != v.data() + v.size() || delay < 1 || delay > 30)
        return DEFAULT_AUTODELAY;
    return delay;
}

std::optional<LevelSource> readlevelsource(const std::string& file, const std::string& text,
                                           const std::optional<std::string>& maptext,
                                           std::string& error) {
    LevelSource L;
    L.file = file;
    L.pack = engine().options.mainpack;
    L.level = stem(file);
    ParseError pe;
    if (issketch(text)) {
        auto sk = parsesketch(text, pe);
        if (!sk) {
            error = where(file, pe);
            return std::nullopt;
        }
        for (const auto& [k, v] : sk->general)
            L.ld.set("general", k, v);
        auto map = sketchmap(*sk, file, error);
        if (!map) return std::nullopt;
        L.map = std::move(*map);
        return L;
    }
    if (!maptext) {
        error = file + ": the map file beside it is missing";
        return std::nullopt;
    }
    L.ld = StoreDocument::parse(text);
    if (auto note = store_damagenote(file, text)) host_alert(*note);
    // A map line must name an object by its tile, as a sketch must by its name: one that
    // names none would be dropped when the level is built.
    std::set<std::pair<int, int>> tiles;
    for (const auto& [cls, def] : g_metadata.tileslist)
        tiles.emplace(def.tile.x, def.tile.y);
    auto map = parsemap(*maptext, pe, [&](int col, int row) {
        return tiles.count({col, row}) > 0;
    });
    if (!map) {
        std::filesystem::path mp(file);
        error = where(mp.replace_extension(".l").string(), pe);
        return std::nullopt;
    }
    L.map = std::move(*map);
    return L;
}

std::optional<LevelSource> readlevel(const std::string& path, std::string& error) {
    std::string text;
    switch (read_file(path, text, error)) {
    case ReadStatus::Ok:
        break;
    case ReadStatus::Missing:
        error = path + ": cannot read the level";
        return std::nullopt;
    case ReadStatus::Refused:
        return std::nullopt;
    }
    std::optional<std::string> maptext;
    if (!issketch(text)) {
        std::filesystem::path mp(path);
        std::string m;
        // A missing map is named as such below; a map that is there but refused names itself.
        const ReadStatus st = read_file(mp.replace_extension(".l").string(), m, error);
        if (st == ReadStatus::Refused) return std::nullopt;
        if (st == ReadStatus::Ok) maptext = std::move(m);
    }
    return readlevelsource(path, text, maptext, error);
}

void engine_installlevelsteps() {
    Engine& e = engine();
    g_current.reset();
    g_pack.reset();
    e.steps["clear"] = clearstep;
    // Our screen wipe covers the screen at once.
    e.steps["transition"] = [] { g_load.generaldata->values[TRANSITIONED] = 1; };
    e.steps["new"] = newstep;
    e.on_update = engine_endturn;
    g_progress = {};
    progress_installsteps();
    e.on_restart = [] {
        engine().events.push_back("restart");
        if (g_current) engine_playlevel(LevelSource(*g_current), true);
    };
}

void engine_playlevel(const LevelSource& level, bool restart) {
    if (g_current) do_mod_hook("level_end"); // the level played so far ends
    // A restarted level does not log its start again.
    g_load.generaldata->flags[RESTARTED] = restart;
    g_current = level;
    if (!restart) sound_newlevel();
    Engine& e = engine();
    const std::string levelpath = "Data/Worlds/" + level.pack + "/" + level.level + ".ld";
    e.memoryfiles[levelpath] = level.ld;
    ObjectRecord* gd = g_load.generaldata;
    // A pack starts with its mods, then its name-to-class map, before any of its levels.
    const bool newpack = g_pack != level.pack;
    gd->strings[WORLD] = level.pack;
    if (newpack) {
        g_pack = level.pack;
        setupmods_levelpack();
        worldinit();
    }
    gd->strings[CURRLEVEL] = level.level;
    gd->strings[LEVELNAME] = level.ld.get("general", "name");
    // The level is being played: the menus it was started from are left (their leave runs
    // and their buttons go) and play stands alone on the stack.
    collapsemenu("ingame");
    host_setfile("level", levelpath);
    host_setfile("world", "Data/Worlds/" + level.pack + "/world_data.txt");
    clearunits();
    host_loop("clear", 1);
    host_loop("new", 1);
}

const LevelSource* engine_currentlevel() {
    return g_current ? &*g_current : nullptr;
}

void engine_endturn() {
    // The host's end of a turn, in the order the game relies on. The interaction passes come
    // first, then the level's own conversions and a wipe the turn asked for (while
    // HACK_INFINITY still holds this turn's count).
    Engine& e = engine();
    const size_t mark = e.events.size();
    // ALL IS DONE is settled while the DONE units still stand: the interaction pass flies
    // them away.
    levelblock_allisdone();
    block();
    fallblock();
    levelblock_withoutdone();
    findplayer();
    progress_noticewin(mark);
    packs_endturn(mark);
    conversion(true);
    dolevelconversions();
    if (g_rules.destroylevel_check) destroylevel_do();
    // Once per turn, after everything that moves, makes or removes units and before the
    // record closes: the status pass turns units by their facing rules (its undo lines belong
    // to this turn), the colour pass colours what the turn left, and the dice are cleared so
    // that OFTEN and SELDOM roll afresh in the next turn.
    if (g_rules.updatecode == 1) code();
    // Nothing between the colour pass and newundo reads the CONVERTED and MOVED marks, and
    // nothing adds or removes units there, unless a mod's hook looks: without mods the marks
    // end in the colour pass's walk, one walk over every unit fewer.
    const bool marksinpass = !g_mods.lua;
    endturnstatus(marksinpass);
    diceblock();
    // The per-turn resets, the effect history and the turn sound (which reads whether the
    // turn is kept), the flags the host owns, and newundo: it must come after the turn's last
    // undo line and before the next key. Then the host's own end: the sounds and effects.
    smallclear();
    cleanup();
    update_cleanup();
    updateeffecthistory();
    shorteffectblock(); // the end-of-turn confetti, ending with "effect_once"
    checkturnsound();
    const bool player = g_load.generaldata2->values[NOPLAYER] == 0;
    // The hook's list is only built when a mod could hear it.
    if (g_mods.lua) do_mod_hook("turn_end", {player ? 1.0 : 0.0});
    if (!marksinpass)
        for (ObjectRecord* u : g_units.units)
            clearturnmarks(*u);
    newundo();
    playturnsounds();
    // Several players may reach WIN or END in one turn; the host acts on each once. The turn's
    // events are compacted in place, each kept when no kept one before it is the same.
    const auto first = e.events.begin() + static_cast<long>(mark);
    auto kept = first;
    for (auto ev = first; ev != e.events.end(); ++ev) {
        if (std::find(first, kept, *ev) != kept) continue;
        if (kept != ev) *kept = std::move(*ev);
        ++kept;
    }
    e.events.erase(kept, e.events.end());
    progress_endturn(mark);
    // Nothing of the turn holds a removed record any longer.
    e.objects.collect();
}

void engine_undo() {
    undo();
    if (g_rules.updatecode == 1) code();
    // The player check, as after a turn: undoing a defeat brings the player back. It writes
    // no undo line, since the open record already belongs to the next turn.
    findplayer(2);
    engine().objects.collect();
}

} // namespace rg
