#include "engine/cutscenes.hpp"

#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "worldmap/allisdone.hpp"
#include "worldmap/ending.hpp"
#include "worldmap/intro.hpp"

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

// The wipe is the host's: it covers the screen a fixed time after it starts.
void installwipe() {
    Engine& e = engine();
    if (!e.steps.count("transition")) e.steps["transition"] = [] { host().wipe = WIPE_FRAMES; };
}

void wipeframe() {
    CutsceneHost& c = host();
    if (c.wipe > 0 && --c.wipe == 0 && g_load.generaldata)
        g_load.generaldata->values[TRANSITIONED] = 1;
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

// The player leaves the ending: the script's state goes and the game may go to the map.
void leaveending(ObjectId enddata) {
    removecredits();
    host_letterclear("ending");
    ending_leave(enddata);
    host().blossoms.clear();
    host().closing = 0;
    engine().events.push_back("ending_over");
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
    installwipe();
    host().blossoms.clear();
    host().closing = 0;
    ending_start(data, player, endunit);
}

void cutscene_startallisdone() {
    const ObjectId data = cutscene_enddata();
    if (value(data, ENDPHASE) != 0 || value(data, ALLISDONE) != 0) return;
    allisdone_start(data);
}

void cutscene_startintro() {
    const ObjectId data = cutscene_introdata();
    if (value(data, INTROPHASE) != 0) return;
    host().introlevel = true;
    intro_start(data);
}

void cutscenes_frame() {
    if (!g_load.generaldata || !g_load.generaldata2) return;
    wipeframe();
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
            if (end->values[ALLISDONE] == 3 && !g_menu.menu.empty() &&
                g_menu.menu.front() == ENDCREDITS_MENU) {
                end->values[ALLISDONE] = 0;
                end->values[ENDTIMER] = 0;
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
    }
    // ENDINGGOING holds only while the END ending runs, however the ending was stopped.
    if (value(c.enddata, ENDPHASE) == 0) g_load.generaldata2->values[ENDINGGOING] = 0;
}

} // namespace rg
