#include "worldmap/unlock.hpp"

#include "host/host.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/surrounds.hpp"
#include "level/units.hpp"
#include "turn/effects.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"
#include "worldmap/mapshared.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace rg {

namespace {

// The frames of the win timeline.
constexpr int WIN_ROLL = 10;
constexpr int WIN_PRIZE = 70;
constexpr int WIN_HIDDEN = 110;
constexpr int WIN_OPENINGS = 130; // the first of the four neighbour beats
constexpr int WIN_BEAT = 15;
constexpr int WIN_END = 180;
// A reveal starts this far before its first wave, which comes at 10.
constexpr int REVEAL_START = -25;
constexpr int REVEAL_WAVE = 10;
// The gate opening.
constexpr int GATE_START = 10;
constexpr int GATE_OPEN = 130;

// The neighbours in the order they open: up, left, down, right.
constexpr std::array<Vec2, 4> OPENING_ORDER{{{0, -1}, {-1, 0}, {0, 1}, {1, 0}}};

struct UnlockRecords {
    ObjectRecord* data = nullptr; // generaldata2, or the record the host passed
    ObjectRecord* gd = nullptr;
};

std::optional<UnlockRecords> records(ObjectId dataid) {
    ObjectRecord* data = getobject(dataid);
    if (!data || !g_load.generaldata) return std::nullopt;
    return UnlockRecords{data, g_load.generaldata};
}

int state(const UnlockRecords& r) {
    return static_cast<int>(r.data->values[UNLOCK]);
}

// Adds a frame to the counter and reads it.
int tick(const UnlockRecords& r) {
    r.data->values[UNLOCKTIMER] += 1;
    return static_cast<int>(r.data->values[UNLOCKTIMER]);
}

void setstate(const UnlockRecords& r, int unlock, int timer) {
    r.data->values[UNLOCK] = unlock;
    r.data->values[UNLOCKTIMER] = timer;
}

Vec2 cellof(const ObjectRecord& r) {
    return {static_cast<int>(r.values[XPOS]), static_cast<int>(r.values[YPOS])};
}

// Where a map object on the cell is drawn: the centre of the cell at the map's tile zoom.
std::pair<double, double> displayposition(Vec2 cell) {
    const double mult = g_load.spritedata && g_load.spritedata->values[TILEMULT] > 0
                            ? g_load.spritedata->values[TILEMULT]
                            : 1.0;
    const double size = g_load.tilesize * mult;
    return {g_load.Xoffset + (cell.x + 0.5) * size, g_load.Yoffset + (cell.y + 0.5) * size};
}

// The prize rises from the cell; the host moves it and hands it to prizeget.
ObjectRecord* makeprize(Vec2 cell) {
    ObjectRecord* prize = getobject(host_specialcreate("Prize"));
    if (!prize) return nullptr;
    const auto [px, py] = displayposition(cell);
    prize->layer = 2;
    prize->values[ONLINE] = 1;
    prize->values[XPOS] = px;
    prize->values[YPOS] = py;
    prize->x = px;
    prize->y = py;
    prize->values[YVEL] = -20;
    prize->scaleX = 0.1;
    prize->scaleY = 0.1;
    return prize;
}

// The opening sound of one neighbour: the flower sounds while a map clear visits its maps.
void openingsound() {
    if (g_map.matches)
        host_playsound("intro_flower_" + std::to_string(host_random(1, 7)));
    else
        host_playsound("whoosh_alt" + std::to_string(host_random(1, 5)));
}

// The victory text of a map clear. Other languages write their own text unless the custom
// font (which has the letters of every language) is in use.
void victorytext() {
    auto make = [](const char* cls, PaletteColour colour, double dy) {
        const ObjectId id = host_specialcreate(cls);
        ObjectRecord* r = getobject(id);
        if (!r) return r;
        host_setcolour(id, colour.col, colour.row);
        r->x = g_load.screenw / 2.0;
        r->y = g_load.screenh / 2.0 + dy;
        r->layer = 2;
        r->direction = 1;
        return r;
    };
    ObjectRecord* front = make("Victorytext", {0, 3}, 0);
    ObjectRecord* back = make("Victorytext_back", {1, 1}, 4);
    const bool customfont = g_load.generaldata4 && g_load.generaldata4->values[CUSTOMFONT] != 0;
    if (g_load.generaldata->strings[LANG] == "en" || customfont) return;
    if (front) front->visible = false;
    if (back) back->visible = false;
    displaybigtext("ingame_clear", {0, 3, 1, 3}, true);
}

// A locked neighbour opens unless it was made by a LEVEL IS X this turn or is a gate that
// still waits for its count.
bool opensnow(const ObjectRecord& unit) {
    if (unit.values[COMPLETED] != 1 || unit.flags[LEVEL_JUSTCONVERTED]) return false;
    const ObjectRecord* record = getobject(host_findpath_id(unit.fixed));
    return !record || record->values[PATH_GATE] == 0 || record->values[PATH_REQUIREMENT] <= 0;
}

// Opens what waits on the neighbour in one direction; whether anything opened.
bool openneighbour(Vec2 start, Vec2 offset) {
    const int x = start.x + offset.x, y = start.y + offset.y;
    bool opened = false;
    for (ObjectId id : findallhere(x, y)) {
        ObjectRecord* unit = getobject(id);
        if (!unit || !opensnow(*unit)) continue;
        unit->values[COMPLETED] = 2;
        opened = true;
    }
    if (opened) {
        particles("hot", x, y, 10, {0, 3});
        openingsound();
    }
    return opened;
}

// The beat at t opens the first direction from its own on that has something to open, so the
// directions that open something do so on consecutive beats.
void neighbouropenings(Vec2 start, int t) {
    for (size_t i = static_cast<size_t>((t - WIN_OPENINGS) / WIN_BEAT); i < OPENING_ORDER.size();
         ++i)
        if (openneighbour(start, OPENING_ORDER[i])) return;
}

void winend(const UnlockRecords& r) {
    if (g_map.matches) {
        setstate(r, 5, 0); // a visited map hands back to the visits
    } else if (r.data->values[MAPCLEAR] == 1) {
        r.data->values[MAPCLEAR] = 0;
        setstate(r, 4, -30);
    } else {
        setstate(r, 0, 0);
        r.gd->values[IGNORE] = 0;
        g_map.hiddenmap.reset();
    }
}

void wintimeline(const UnlockRecords& r, Vec2 start, int t) {
    const bool mapclear = r.data->values[MAPCLEAR] == 1;
    if (t == WIN_ROLL) host_playsound("roll");
    if (t > WIN_ROLL && t < 80 && t % 2 == 0) particles("unlock", start.x, start.y, 2, {2, 4});
    if (t == WIN_PRIZE) {
        r.gd->values[SHAKE] = 15;
        if (!mapclear) r.gd->values[IGNORE] = 0;
        particles("smoke", start.x, start.y, 20, {0, 3});
        makeprize(start);
        host_playsound(mapclear ? "clear" : "winnery_fast");
        host_playsound("pop3");
        host_stopsound("roll");
        if (mapclear) victorytext();
    }
    if (t == WIN_HIDDEN) {
        auto [found, ids] = checkhidden(start.x, start.y);
        if (found) {
            g_map.hiddenmap = HiddenMap{std::move(ids), {}, start};
            setstate(r, 3, REVEAL_START);
            return;
        }
    }
    if (t >= WIN_OPENINGS && t < WIN_END && (t - WIN_OPENINGS) % WIN_BEAT == 0)
        neighbouropenings(start, t);
    if (t == WIN_END) winend(r);
}

bool ispathrecord(const ObjectRecord& r) {
    return r.strings[UNITNAME] == "path";
}

// One wave of a reveal: shows its things, queues what they uncover for the next wave and
// opens the entrances beside the path cells of the last one.
void revealwave(const UnlockRecords& r, int t) {
    if (t <= 0 || t % REVEAL_WAVE != 0 || !g_map.hiddenmap) return;
    const HiddenMap wave = *g_map.hiddenmap;
    std::vector<ObjectId> next;
    std::vector<Vec2> pathcells;
    for (ObjectId id : wave.ids) {
        ObjectRecord* thing = getobject(id);
        if (!thing) continue;
        thing->values[COMPLETED] = std::max(thing->values[COMPLETED], 1.0);
        const Vec2 cell = cellof(*thing);
        const bool path = ispathrecord(*thing);
        if (path) pathcells.push_back(cell);
        host_playsound("whoosh_quiet" + std::to_string(host_random(1, 5)));
        particles("glow", cell.x, cell.y, 5, {1, 2});
        // Entrances uncover entrances and plain paths uncover paths; around the start
        // everything shows.
        const bool fromstart = cell == wave.start;
        for (ObjectId found : checkhidden(cell.x, cell.y).second) {
            const ObjectRecord* f = getobject(found);
            if (!f || std::find(next.begin(), next.end(), found) != next.end()) continue;
            const bool foundpath = ispathrecord(*f);
            if (fromstart || (!foundpath && !path) ||
                (foundpath && path && thing->values[PATH_GATE] == 0))
                next.push_back(found);
        }
    }
    for (const Vec2& cell : wave.unlocks)
        unlocklevels(cell.x, cell.y, true);
    const bool done = next.empty() && pathcells.empty();
    g_map.hiddenmap = HiddenMap{std::move(next), std::move(pathcells), wave.start};
    // With nothing left to show, the win timeline goes on with the neighbour openings.
    if (done) setstate(r, 2, WIN_HIDDEN);
}

// The units of the map that lead to the cleared map.
std::vector<ObjectRecord*> clearedentrances() {
    std::vector<ObjectRecord*> out;
    if (!g_map.matches) return out;
    for (ObjectRecord* unit : g_units.units)
        if (unit->strings[U_LEVELFILE] == g_map.matches->origin) out.push_back(unit);
    return out;
}

// A map clear plays its visits only in play, not in the editor's test play.
bool clearvisits(const UnlockRecords& r) {
    const double ineditor = g_load.editor ? g_load.editor->values[INEDITOR] : 0;
    return r.gd->values[MODE] == 0 && (ineditor == 0 || ineditor == 3);
}

void starttransition(const UnlockRecords& r) {
    r.gd->values[TRANSITIONREASON] = 10;
    r.gd->values[TRANSITIONED] = 0;
    host_loop("transition", 1);
}

// The cleared map's entrance on a visited map is cleared, and its unlock plays from the
// prize on (the roll and the prize of the win are not repeated).
void clearentrance(const UnlockRecords& r, ObjectRecord& unit) {
    const Vec2 cell = cellof(unit);
    if (!g_map.hiddenmap) g_map.hiddenmap = HiddenMap{};
    g_map.hiddenmap->start = cell;
    r.gd->values[SHAKE] = 15;
    setstate(r, 2, 71);
    unit.direction = 16;
    unit.values[COMPLETED] = 3;
    if (ObjectRecord* prize = makeprize(cell)) prize->direction = 1;
    host_playsound_freq("winnery_fast", 38000);
    host_playsound("pop3");
    host_stopsound("roll");
    particles("smoke", cell.x, cell.y, 20, {0, 3});
}

void readvisits(const UnlockRecords& r) {
    MapClearVisits visits;
    for (std::string& name : host_parsestring(host_read("level", "general", "unlocklevels")))
        if (!name.empty()) visits.levels.push_back(std::move(name));
    visits.origin = r.gd->strings[CURRLEVEL];
    visits.previous = r.data->strings[PREVIOUSLEVEL];
    g_map.matches = std::move(visits);
}

bool novisitsleft() {
    return !g_map.matches || g_map.matches->levels.empty();
}

void buildcurrentlevel() {
    clearunits();
    host_loop("clear", 1);
    host_loop("new", 1);
}

} // namespace

void unlockeffect(ObjectId dataid) {
    auto r = records(dataid);
    if (!r) return;
    if (!g_map.hiddenmap) {
        HiddenMap fresh;
        const std::vector<ObjectRecord*> cursors = mapcursors();
        if (!cursors.empty()) fresh.start = cellof(*cursors.front());
        g_map.hiddenmap = fresh;
    }
    const Vec2 start = g_map.hiddenmap->start;
    const int t = tick(*r);
    if (state(*r) == 2)
        wintimeline(*r, start, t);
    else if (state(*r) == 3)
        revealwave(*r, t);
}

void mapunlock(ObjectId dataid) {
    auto r = records(dataid);
    if (!r) return;
    const int t = tick(*r);
    const bool g = clearvisits(*r);
    if (state(*r) == 4) {
        if (t == 5) readvisits(*r);
        if (t == 10) {
            if (novisitsleft()) {
                r->gd->values[IGNORE] = 0;
                r->data->values[MAPCLEAR] = 0;
                setstate(*r, 0, 0);
                g_map.hiddenmap.reset();
                g_map.matches.reset();
                return;
            }
            r->data->values[UNLOCK] = 5; // and this frame goes on as a visit
        }
    }
    if (state(*r) == 5) {
        if (g && t == -80) host_playsound("roll");
        if (g && t > -80 && t < -20 && t % 2 == 0)
            for (ObjectRecord* unit : clearedentrances())
                particles("unlock", unit->values[XPOS], unit->values[YPOS], 2, {2, 4});
        if (g && t == -20)
            for (ObjectRecord* unit : clearedentrances())
                clearentrance(*r, *unit);
        if (state(*r) == 5 && t == 10 && novisitsleft()) r->data->values[UNLOCK] = 6;
        if (state(*r) == 5 && t == 60) starttransition(*r);
    }
    if (state(*r) == 6 && t == 80) starttransition(*r);
    const bool visiting = state(*r) == 5 || state(*r) == 6;
    if (visiting && g && r->gd->values[TRANSITIONED] == 1 &&
        r->gd->values[TRANSITIONREASON] == 10) {
        std::vector<ObjectId> cursors;
        for (ObjectRecord* cursor : mapcursors()) {
            cursor->visible = false;
            cursors.push_back(cursor->fixed);
        }
        mapunlock_transition(dataid, cursors);
    }
}

void mapunlock_transition(ObjectId dataid, const std::vector<ObjectId>& cursors) {
    auto r = records(dataid);
    if (!r || !g_map.matches) return;
    if (state(*r) == 5) {
        if (g_map.matches->levels.empty()) return;
        r->gd->values[TRANSITIONED] = 0;
        r->gd->values[TRANSITIONREASON] = 0;
        r->gd->strings[CURRLEVEL] = g_map.matches->levels.front();
        g_map.matches->levels.erase(g_map.matches->levels.begin());
        r->data->values[UNLOCKTIMER] = -90;
        buildcurrentlevel();
        // The cleared map's entrance first shows open; the visit clears it.
        for (ObjectRecord* unit : clearedentrances()) {
            unit->direction = 0;
            unit->values[COMPLETED] = 2;
        }
    } else if (state(*r) == 6) {
        r->gd->values[TRANSITIONED] = 0;
        r->gd->values[TRANSITIONREASON] = 0;
        r->gd->values[IGNORE] = 0;
        r->gd->strings[CURRLEVEL] = g_map.matches->origin;
        for (ObjectId id : cursors)
            if (ObjectRecord* cursor = getobject(id)) cursor->visible = true;
        r->data->strings[PREVIOUSLEVEL] = g_map.matches->previous;
        buildcurrentlevel();
        setstate(*r, 0, 0);
        r->data->values[MAPCLEAR] = 0;
        g_map.matches.reset();
    }
}

namespace {

PaletteColour gatecolour(const ObjectRecord& gate) {
    switch (static_cast<int>(gate.values[COMPLETED])) {
    case -3:
        return {4, 2};
    case -4:
        return {0, 3};
    default: // -2 and -5
        return {2, 4};
    }
}

// The requirement and type the gate visual shows: those of the last record made for the gate.
std::pair<int, int> gaterequirement(ObjectId gate) {
    std::pair<int, int> out{0, -1};
    for (ObjectId id : host_findgates())
        if (const ObjectRecord* record = getobject(id);
            record && record->values[PATH_TARGET] == gate)
            out = {static_cast<int>(record->values[PATH_REQUIREMENT]),
                   static_cast<int>(record->values[PATH_GATE])};
    return out;
}

void opengatenow(const UnlockRecords& r, ObjectRecord& gate, PaletteColour colour) {
    const Vec2 cell = cellof(gate);
    r.gd->values[SHAKE] = 20;
    r.gd->values[IGNORE] = 0;
    particles("bonus", cell.x, cell.y, 40, colour);
    setstate(r, 0, 0);
    gate.strings[U_LEVELFILE] = "";
    particles("unlock", cell.x, cell.y, 20, {0, 3});
    host_playsound("gate");
    host_stopsound("roll");
    // What is hidden around the gate is revealed by the win timeline from its hidden check on.
    if (checkhidden(cell.x, cell.y).first) {
        setstate(r, 2, WIN_HIDDEN - 1);
        g_map.hiddenmap = HiddenMap{{}, {}, cell};
    }
    opengate(gate.fixed);
}

} // namespace

void gateunlock(ObjectId dataid) {
    auto r = records(dataid);
    if (!r) return;
    const int t = tick(*r);
    if (state(*r) != 7) return;
    // Every gate opens in the same frame; the last one decides what plays next.
    for (ObjectId id : g_map.gatelist) {
        ObjectRecord* gate = getobject(id);
        if (!gate) continue;
        const PaletteColour colour = gatecolour(*gate);
        if (t == GATE_START) {
            const auto [requirement, type] = gaterequirement(id);
            host_gateeffect(id, requirement, type);
            host_playsound("roll");
        }
        if (t > GATE_START && t < GATE_OPEN && t % 20 == 0)
            particles("bonus", gate->values[XPOS], gate->values[YPOS], 2, colour);
        if (t == GATE_OPEN) opengatenow(*r, *gate, colour);
    }
}

void prizeget(ObjectId id) {
    const ObjectRecord* prize = getobject(id);
    if (!prize || g_load.tilesize <= 0) return;
    const int x = static_cast<int>(std::floor((prize->x - g_load.Xoffset) / g_load.tilesize));
    const int y = static_cast<int>(std::floor((prize->y - g_load.Yoffset) / g_load.tilesize));
    particles("glow", x, y, 20, {0, 3}, 1, 0);
    host_playsound("rule");
}

} // namespace rg
