#include "engine/cutscenes.hpp"

#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/level.hpp"
#include "engine/progress.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "worldmap/allisdone.hpp"
#include "worldmap/ending.hpp"
#include "worldmap/intro.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

namespace {

CutsceneHost& host() {
    return engine().cutscenes;
}

ObjectId record(ObjectId& id, const char* cls) {
    ObjectStore& o = engine().objects;
    if (!o.get(id)) id = o.create(cls, ObjectKind::Special);
    return id;
}

double value(ObjectId id, int slot) {
    const ObjectRecord* r = getobject(id);
    return r ? r->values[slot] : 0;
}

// A blossom lifts to float layer 3 once it is made and flies to the END unit's cell one cell
// at a time; what the ending does with it there is the ending's.
void blossomflight(const ObjectRecord& data) {
    const ObjectRecord* end = getobject(static_cast<ObjectId>(data.values[ENDUNIT]));
    if (!end) return;
    CutsceneHost& c = host();
    const bool step = engine().clock.frame % BLOSSOM_FRAMES == 0;
    for (ObjectRecord* u : unitsnamed("blossom")) {
        if (std::find(c.blossoms.begin(), c.blossoms.end(), u->fixed) == c.blossoms.end()) {
            c.blossoms.push_back(u->fixed);
            u->values[FLOAT] = 3;
        }
        if (u->values[FLOAT] != 3 || !step) continue;
        const double ex = end->values[XPOS], ey = end->values[YPOS];
        const double x = u->values[XPOS], y = u->values[YPOS];
        if (x == ex && y == ey) continue;
        const double nx = x != ex ? x + (ex > x ? 1 : -1) : x;
        const double ny = x != ex ? y : y + (ey > y ? 1 : -1);
        updateunitmap(u->fixed, static_cast<int>(x), static_cast<int>(y), static_cast<int>(nx),
                      static_cast<int>(ny), u->strings[UNITNAME]);
        u->values[XPOS] = nx;
        u->values[YPOS] = ny;
    }
}

std::vector<ObjectRecord*> creditstiles() {
    std::vector<ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (ObjectRecord* r = e.objects.get(id); r && r->className == "Ending_credits")
            out.push_back(r);
    return out;
}

void removecredits() {
    for (ObjectRecord* r : creditstiles())
        engine().objects.remove(r->fixed);
}

// The key of the slot's position section that says an ending plays.
const char* const PLAYING_KEY = "cutscene";

void event(const std::string& name) {
    engine().events.push_back(name);
}

// In pack play the slot notes what the player reached (END or DONE, for the slot menus) and
// that an ending plays, so a game quit half-way through it resumes on the map.
void noteending(const char* reached, const char* name) {
    if (!g_progress.active) return;
    progress_keepwin();
    host_store("save", g_progress.pack, reached, "1");
    host_store("save", positionsection(g_progress.pack), PLAYING_KEY, name);
}

// The ending is over: in pack play its level counts as won and the win sequence takes the
// player to the map; a level played on its own starts again.
void backtoplay() {
    if (g_progress.active) {
        host_erasekey("save", positionsection(g_progress.pack), PLAYING_KEY);
        if (g_map.leveltree.size() >= 2 && g_load.generaldata) {
            g_load.generaldata->values[WINTIMER] = 1;
            return;
        }
    }
    if (const LevelSource* level = engine_currentlevel()) engine_playlevel(LevelSource(*level));
}

// The player leaves the ending: the script's state goes and the game goes on.
void leaveending(ObjectId enddata) {
    removecredits();
    host_letterclear("ending");
    ending_leave(enddata);
    host().blossoms.clear();
    host().closing = 0;
    event("ending_over");
    backtoplay();
}

// The credits of the thin credits menu: this game's own.
const std::vector<std::string> CREDITS = {
    "rulegrid",
    "",
    "a game of words that are rules",
    "",
    "made by the rulegrid developers",
    "levels, words and pictures: the rulegrid developers",
    "engine: our own, written for rulegrid",
    "",
    "thank you for playing!",
    "",
    "any key goes on",
};

constexpr const char* CREDITS_GROUP = "endcredits";

// The lines the credits menu shows: the game's own after the main pack's ALL IS DONE, a
// pack's own after its END or ALL IS DONE.
std::vector<std::string> g_creditlines = CREDITS;
bool g_packcredits = false;

void showcredits() {
    TextStyle style;
    style.centred = true;
    const std::vector<std::string>& lines = g_creditlines;
    const double step = g_load.tilesize > 0 ? g_load.tilesize : 24;
    const double top = g_load.screenh * 0.5 - step * static_cast<double>(lines.size()) * 0.5;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            writetext(lines[i], 0, g_load.screenw * 0.5, top + step * static_cast<double>(i),
                      CREDITS_GROUP, style);
}

void closecredits() {
    host_letterclear(CREDITS_GROUP);
    if (g_packcredits) {
        // A pack's credits stand over its win sequence, which goes on by itself.
        g_packcredits = false;
        g_creditlines = CREDITS;
        closemenu();
        event("credits_over");
        return;
    }
    collapsemenu("ingame");
    if (ObjectRecord* gd = g_load.generaldata) {
        gd->values[MODE] = 0;
        gd->values[IGNORE] = 0;
    }
    event("credits_over");
    backtoplay();
}

bool isdirection(const std::string& key) {
    return key == "right" || key == "up" || key == "left" || key == "down";
}

// The credits roll carries the pictures up; once the last is gone, the last picture follows,
// and after a while the ending is over.
void rollandclose(ObjectRecord& data) {
    const int phase = static_cast<int>(data.values[ENDPHASE]);
    if (phase == 5) {
        const std::vector<ObjectRecord*> tiles = creditstiles();
        for (ObjectRecord* r : tiles)
            r->values[YPOS] -= ROLL_SPEED;
        const bool gone = std::all_of(tiles.begin(), tiles.end(), [](const ObjectRecord* r) {
            return r->values[YPOS] < -CREDITS_STEP;
        });
        // The pictures come at frame 100 of the roll.
        if (data.values[ENDTIMER] > 100 && gone) {
            removecredits();
            data.values[ENDPHASE] = 6;
            data.values[ENDTIMER] = 0;
        }
    } else if (phase == 6 && ++host().closing >= CLOSE_FRAMES) {
        leaveending(data.fixed);
    }
}

} // namespace

ObjectId cutscene_enddata() {
    return record(host().enddata, "enddata");
}

ObjectId cutscene_introdata() {
    return record(host().introdata, "introdata");
}

std::optional<CutsceneStatus> cutscene_status() {
    const CutsceneHost& c = engine().cutscenes;
    if (const double p = value(c.introdata, INTROPHASE); p != 0)
        return CutsceneStatus{"intro", static_cast<int>(p), value(c.introdata, INTROTIMER)};
    if (const double p = value(c.enddata, ENDPHASE); p != 0)
        return CutsceneStatus{"ending", static_cast<int>(p), value(c.enddata, ENDTIMER)};
    if (const double p = value(c.enddata, ALLISDONE); p != 0)
        return CutsceneStatus{"allisdone", static_cast<int>(p), value(c.enddata, ENDTIMER)};
    return std::nullopt;
}

void cutscene_startend(ObjectId player, ObjectId endunit) {
    const ObjectId data = cutscene_enddata();
    // Several players may reach END in one turn; the two endings share their record, so the
    // one that started first plays.
    if (value(data, ENDPHASE) != 0 || value(data, ALLISDONE) != 0) return;
    host().blossoms.clear();
    host().closing = 0;
    ending_start(data, player, endunit);
    noteending("end", "ending");
}

void cutscene_startallisdone() {
    const ObjectId data = cutscene_enddata();
    if (value(data, ENDPHASE) != 0 || value(data, ALLISDONE) != 0) return;
    allisdone_start(data);
    noteending("done", "allisdone");
}

void cutscene_startintro() {
    const ObjectId data = cutscene_introdata();
    if (value(data, INTROPHASE) != 0) return;
    host().introlevel = true;
    intro_start(data);
}

bool credits_showing() {
    return !g_menu.menu.empty() && g_menu.menu.front() == ENDCREDITS_MENU;
}

const std::vector<std::string>& credits_lines() {
    return g_creditlines;
}

void cutscene_packcredits(int kind) {
    const ObjectRecord* gd = g_load.generaldata;
    if (!g_progress.active || !gd || gd->strings[WORLD] == gd->strings[BASEWORLD] ||
        credits_showing())
        return;
    const std::string name = host_read("world", "general", "name");
    const std::string author = host_read("world", "general", "author");
    g_creditlines = {name.empty() ? g_progress.pack : name, ""};
    g_creditlines.push_back(kind == 2 ? "All is done!" : "The end!");
    if (!author.empty()) g_creditlines.insert(g_creditlines.begin() + 1, "made by " + author);
    g_creditlines.insert(g_creditlines.end(),
                         {"", "thank you for playing!", "", "any key goes on"});
    g_packcredits = true;
    submenu(ENDCREDITS_MENU);
    showcredits();
}

bool cutscene_takeskey(const std::string& key) {
    if (key == "quit") return false;
    if (credits_showing()) {
        closecredits();
        return true;
    }
    const std::optional<CutsceneStatus> s = cutscene_status();
    if (!s || !g_load.generaldata) return false;
    const ObjectRecord* gd = g_load.generaldata;
    if (gd->values[IGNORE] != 0) return true;
    if (gd->values[ONLYARROWS] != 0) return !isdirection(key);
    return s->name != "intro" && !isdirection(key) && key != "idle";
}

bool cutscenes_settle(int limit) {
    for (int i = 0; i < limit && cutscene_status(); ++i)
        engine_frame();
    return !cutscene_status();
}

std::string cutscene_caption() {
    if (credits_showing())
        return g_packcredits ? "The credits of " + g_creditlines.front() + ". Any key goes on."
                             : "The credits of rulegrid. Any key goes on.";
    const std::optional<CutsceneStatus> s = cutscene_status();
    if (!s) return "";
    if (s->name == "intro")
        return g_load.generaldata && g_load.generaldata->values[IGNORE] != 0
                   ? "The words of the first level appear..."
                   : "";
    if (s->name == "allisdone")
        return s->phase == 1 ? "ALL IS DONE." : "Everything is done: the island rises...";
    static const char* const phases[] = {"END: the words turn into blossoms...",
                                         "A flower grows where you stood...",
                                         "The island, with a flower for each area you completed.",
                                         "The credits: rulegrid, made by the rulegrid developers.",
                                         "The credits roll...",
                                         "Thank you for playing rulegrid."};
    return phases[std::clamp(s->phase, 1, 6) - 1];
}

void cutscene_resumeslot(const std::string& pack) {
    const std::string section = positionsection(pack);
    if (host_read("save", section, PLAYING_KEY).empty()) return;
    host_erasekey("save", section, PLAYING_KEY);
    // The tree's last level is the ending's: the game resumes on the map above it.
    std::vector<std::string> tree = host_parsestring(host_read("save", section, "leveltree"));
    std::vector<std::string> ids = host_parsestring(host_read("save", section, "leveltree_id"));
    if (tree.size() < 2) return;
    tree.pop_back();
    if (ids.size() > tree.size()) ids.resize(tree.size());
    auto joined = [](const std::vector<std::string>& parts) {
        std::string out;
        for (const std::string& p : parts)
            out += (out.empty() ? "" : ",") + p;
        return out;
    };
    host_store("save", section, "leveltree", joined(tree));
    host_store("save", section, "leveltree_id", joined(ids));
}

namespace {

// A cutscene's event comes with its first frame (ALL IS DONE reports itself when it is made).
void startevents() {
    const std::optional<CutsceneStatus> s = cutscene_status();
    const std::string name = s ? s->name : "";
    if (!name.empty() && name != host().playing && name != "allisdone") event(name);
    host().playing = name;
}

} // namespace

void cutscenes_frame() {
    if (!g_load.generaldata || !g_load.generaldata2) return;
    startevents();
    CutsceneHost& c = host();
    if (ObjectRecord* end = getobject(c.enddata)) {
        if (end->values[ENDPHASE] != 0) {
            blossomflight(*end);
            ending(c.enddata);
            rollandclose(*end);
        }
        if (end->values[ALLISDONE] != 0) {
            allisdone(c.enddata);
            // Once the credits menu is open, the menu carries on.
            if (end->values[ALLISDONE] == 3 && credits_showing()) {
                end->values[ALLISDONE] = 0;
                end->values[ENDTIMER] = 0;
                showcredits();
            }
        }
    }
    // The intro plays on its first level, once that level is built.
    if (value(c.introdata, INTROPHASE) != 0 && engine_currentlevel()) {
        if (c.introlevel) {
            intro_prepare();
            c.introlevel = false;
        }
        dointro(c.introdata);
        // A unit the intro settled (positioning -10) is the host's to put back on its own
        // cell: from now on it is drawn and slid like any other.
        for (ObjectRecord* u : g_units.units)
            if (u->values[POSITIONING] == -10) u->values[POSITIONING] = 0;
    }
    // The credits start once the script says so (the END ending's roll, the ALL IS DONE
    // ending's credits).
    const bool credits = value(c.enddata, ENDCREDITS) == 1;
    if (credits && !c.credits) event("credits");
    c.credits = credits;
    // ENDINGGOING holds only while the END ending runs, however the ending was stopped.
    if (value(c.enddata, ENDPHASE) == 0) g_load.generaldata2->values[ENDINGGOING] = 0;
}

} // namespace rg
