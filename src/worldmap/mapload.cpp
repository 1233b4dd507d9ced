/*
 * Rebuilds a map's progress from the level file and the save. addpath fills g_map.paths with
 * records, loadlevelcompletion lays saved states over entrances and records, and revealpaths swaps
 * each record whose state is above 0 for a path object and takes it off the list. A gate whose
 * count is met may be left pending as a negative state; getgates collects and saves those, so
 * revealpaths has to run before it. hiddendata and unlocklevels spread progress outward from a
 * cell, for getgates and openlevels alike.
 */
#include "worldmap/mapload.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/tools.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "turn/effects.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <deque>
#include <set>

namespace rg {

namespace {

// Reads g_load.generaldata without a test, as currentmap does, so the record has to exist before
// either is called.
std::string pack() {
    return g_load.generaldata->strings[WORLD];
}

std::string currentmap() {
    return g_load.generaldata->strings[CURRLEVEL];
}

int cellx(const ObjectRecord& r) {
    return static_cast<int>(r.values[XPOS]);
}
int celly(const ObjectRecord& r) {
    return static_cast<int>(r.values[YPOS]);
}

// Save key of one cell of a map: map "abc" with cell 3,4 gives "abc,3,4". addpath reads with this
// key what getgates stores with it, so the form must stay the same in both.
std::string cellkey(const std::string& map, int x, int y) {
    return map + "," + std::to_string(x) + "," + std::to_string(y);
}

bool ispathrecord(const ObjectRecord& r) {
    return r.className == "path";
}

void placeat(ObjectRecord& r, int x, int y) {
    const auto [px, py] = mapdisplaypos(x, y);
    r.x = px;
    r.y = py;
}

// The cell of entry i of a section, when it lies in the playfield; otherwise one log line.
bool readcell(const char* section, int i, int& x, int& y) {
    const std::string idx = std::to_string(i);
    // A missing coordinate counts as 0. x and y are written even when the cell is refused, so a
    // caller may use them only after true.
    x = readint("level", section, idx + "X", 0);
    y = readint("level", section, idx + "Y", 0);
    if (inbounds(x, y, 1)) return true;
    host_alert(std::string("Map ") + currentmap() + ": " + section + " entry " + idx +
               " names cell " + std::to_string(x) + "," + std::to_string(y) +
               " outside the room; left out");
    return false;
}

// A made path object: on the cell with the facing, drawn there, without a level file.
ObjectId makepathobject(const std::string& cls, int x, int y, int dir, int state) {
    const ObjectId id = host_create(cls);
    ObjectRecord* o = getobject(id);
    if (!o) return 0;
    o->values[ONLINE] = 1;
    o->values[XPOS] = x;
    o->values[YPOS] = y;
    o->values[DIR] = dir;
    placeat(*o, x, y);
    o->values[COMPLETED] = state;
    o->strings[U_LEVELFILE] = "";
    // Registered last, when cell, facing and state are already set.
    addunit(id);
    return id;
}

// The registered units and path records of the four neighbour cells, right, up, left, down.
template <typename Fn> void forneighbours(int x, int y, Fn fn) {
    for (int d = 0; d < 4; ++d) {
        const int nx = x + ndirs[static_cast<size_t>(d)].x;
        const int ny = y + ndirs[static_cast<size_t>(d)].y;
        // Neighbours that inbounds refuses are skipped, so a cell at the edge gets fewer than four
        // calls.
        if (inbounds(nx, ny)) fn(nx, ny);
    }
}

} // namespace

std::pair<double, double> mapdisplaypos(int x, int y) {
    const double mult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    // A zoom of 0 or below counts as 1; otherwise all cells would collapse onto the offset. With
    // tile size 24, zoom 2 and offset 0, cell 3 is centred at 3.5 * 48 = 168.
    const double size = g_load.tilesize * (mult > 0 ? mult : 1);
    return {g_load.Xoffset + (x + 0.5) * size, g_load.Yoffset + (y + 0.5) * size};
}

std::array<double, GATE_TYPES> gatecounts() {
    const std::string p = pack();
    // The order must follow the gate types, since gatemet takes entry gate - 1. The fourth count
    // sits in the same section as the first, under the map's own name instead of "total". A count
    // not saved yet is 0.
    return {readnumber("save", p + "_prize", "total", 0),
            readnumber("save", p + "_clears", "total", 0),
            readnumber("save", p + "_bonus", "total", 0),
            readnumber("save", p + "_prize", currentmap(), 0)};
}

bool gatemet(int gate, double requirement, const std::array<double, GATE_TYPES>& counts) {
    // This also keeps the index below inside the array. Reaching the requirement is enough: gate
    // type 2 with requirement 3 and counts {10, 3, 0, 4} compares counts[1] = 3 and is met.
    if (gate < 1 || gate > GATE_TYPES) return false;
    return counts[static_cast<size_t>(gate - 1)] >= requirement;
}

void addpath(int i) {
    int x = 0, y = 0;
    // The record is tested first because readcell names the current map in its log line.
    if (!g_load.generaldata || !readcell("paths", i, x, y)) return;
    const std::string idx = std::to_string(i);
    const ObjectId id = host_create("path");
    ObjectRecord* r = getobject(id);
    if (!r) return;
    r->values[ONLINE] = 1;
    r->values[XPOS] = x;
    r->values[YPOS] = y;
    r->values[DIR] = readint("level", "paths", idx + "dir", 4);
    r->values[PATH_STYLE] = readint("level", "paths", idx + "style", 0);
    r->values[PATH_GATE] = readint("level", "paths", idx + "gate", 0);
    if (r->values[PATH_GATE] < 0 || r->values[PATH_GATE] > GATE_TYPES) {
        // No count can meet a gate of no known type.
        host_alert("Map " + currentmap() + ": path " + idx + " has the gate type \"" +
                   host_read("level", "paths", idx + "gate") +
                   "\", which no count opens; it "
                   "stays locked");
    }
    const std::string req = host_read("level", "paths", idx + "requirement");
    const auto reqnum = parsenumber(req);
    if (!req.empty() && !reqnum) {
        // A requirement that cannot be read must not give the gate away.
        host_alert("Map " + currentmap() + ": path " + idx + " has the gate requirement \"" + req +
                   "\", which is no number; the gate stays locked");
    }
    // No requirement text means 0, which a count of 0 already meets; "12" means 12; unreadable
    // text becomes UNMET_REQUIREMENT.
    r->values[PATH_REQUIREMENT] = req.empty() ? 0 : reqnum.value_or(UNMET_REQUIREMENT);
    // 0 marks a record that has no path object yet; revealpaths skips records with any other value
    // here.
    r->values[PATH_TARGET] = 0;

    const double saved = readnumber("save", pack(), cellkey(currentmap(), x, y), 0);
    // The highest source wins, so a save can raise the state but not lower it. Saved 1 with a
    // style above 0 gives 2, and saved 3 stays 3.
    double state = std::max(r->values[COMPLETED], saved);
    if (r->values[PATH_STYLE] > 0) state = std::max(state, 2.0);
    r->values[COMPLETED] = state;
    r->strings[PATH_OBJECT] = host_read("level", "paths", idx + "object");
    r->strings[PATH_GATEOBJECT] = host_read("level", "paths", idx + "unlock");
    // Records sit at the centre of their cell at the unzoomed tile size.
    r->x = g_load.Xoffset + (x + 0.5) * g_load.tilesize;
    r->y = g_load.Yoffset + (y + 0.5) * g_load.tilesize;
    g_map.paths.push_back(id);
}

ObjectId addspecial(int i) {
    int x = 0, y = 0;
    if (!g_load.generaldata || !readcell("specials", i, x, y)) return 0;
    const ObjectId id = host_create("specialobject");
    ObjectRecord* r = getobject(id);
    if (!r) return 0;
    r->values[ONLINE] = 1;
    r->values[XPOS] = x;
    r->values[YPOS] = y;
    // The entry's data text is kept in the string slot where path records hold their object name.
    r->strings[PATH_OBJECT] = host_read("level", "specials", std::to_string(i) + "data");
    placeat(*r, x, y);
    return id;
}

void loadlevelcompletion() {
    if (!g_load.generaldata) return;
    const std::string p = pack();
    for (ObjectRecord* u : g_units.units) {
        if (u->strings[U_LEVELFILE].empty()) continue;
        const double saved = readnumber("save", p, u->strings[U_LEVELFILE], 0);
        // Only a saved state above 0 is taken, so an entrance without one keeps the state it has.
        // The saved state wins even when it is lower, unlike in addpath: state 2 with saved 1
        // becomes 1.
        if (saved > 0) u->values[COMPLETED] = saved;
    }
    for (ObjectId id : g_map.paths) {
        ObjectRecord* r = getobject(id);
        if (!r || r->strings[U_LEVELFILE].empty()) continue;
        const double saved =
            readnumber("save", p, cellkey(r->strings[U_LEVELFILE], cellx(*r), celly(*r)), 0);
        if (saved > 0) r->values[COMPLETED] = saved;
    }
}

void revealpaths(ObjectId /*dataid*/) {
    if (!g_load.generaldata) return;
    std::vector<ObjectId> handled, plain;
    const bool mainpack = pack() == g_load.generaldata->strings[BASEWORLD];
    // The loop walks a copy, so it does not depend on the list staying unchanged during the calls
    // below. Finished ids are gathered in handled and taken off the list after the loop.
    for (ObjectId rid : std::vector<ObjectId>(g_map.paths)) {
        ObjectRecord* r = getobject(rid);
        if (!r) {
            handled.push_back(rid);
            continue;
        }
        const double s = r->values[COMPLETED];
        // A record still at 0 stays on the list, so a later call can reveal it.
        if (s <= 0 || r->values[PATH_TARGET] != 0) continue;
        const int x = cellx(*r), y = celly(*r);
        const int gate = static_cast<int>(r->values[PATH_GATE]);
        std::string cls = r->strings[PATH_OBJECT];
        if (cls.empty()) {
            cls = g_load.editor ? g_load.editor->strings[PATHOBJECT] : "";
            host_alert("Map " + currentmap() + ": the path at " + std::to_string(x) + "," +
                       std::to_string(y) + " names no object; the level's path object is used");
        }
        const ObjectId oid = makepathobject(cls, x, y, static_cast<int>(r->values[DIR]),
                                            gate == GATE_NONE ? MAPSTATE_CLEARED : MAPSTATE_LOCKED);
        ObjectRecord* o = getobject(oid);
        // Marked as handled even when no object could be made, so the next call does not try the
        // record again.
        handled.push_back(rid);
        if (!o) continue;
        r->values[PATH_TARGET] = oid;
        const auto counts = gatecounts();
        if (o->strings[UNITTYPE] == "text") g_rules.updatecode = 1;

        bool replaced = false;
        if (gate != GATE_NONE && gatemet(gate, r->values[PATH_REQUIREMENT], counts)) {
            // A gate that is met for the first time becomes pending: type 1 gives -2 and type 4
            // gives -5, all below the -1 that getgates tests against. The requirement travels
            // along in A. A record already at 3 was opened earlier, so its gate is replaced at
            // once.
            if (s < MAPSTATE_CLEARED) {
                o->values[COMPLETED] = -(gate + 1);
                o->values[A] = r->values[PATH_REQUIREMENT];
                r->values[COMPLETED] = MAPSTATE_CLEARED;
            } else {
                o->values[COMPLETED] = MAPSTATE_CLEARED;
                opengate(oid);
                // opengate has removed the object, so o must not be used after this; the flag
                // skips the hiding and tiling below.
                replaced = true;
            }
        }
        if (gate == GATE_NONE) {
            // A plain record has done its work once its object exists. A gate's record is kept,
            // with PATH_TARGET naming its object.
            r->flags[DEAD] = true;
            plain.push_back(rid);
        }
        if (!replaced) {
            if (!mainpack && hasfeature(getname(*o), "is", "hide", oid, x, y)) o->visible = false;
            if (o->values[TILING] == 1) dynamic(oid);
        }
    }
    auto& paths = g_map.paths;
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](ObjectId id) {
                                   return std::find(handled.begin(), handled.end(), id) !=
                                          handled.end();
                               }),
                paths.end());
    // Removed only after the list has dropped them, so g_map.paths does not hold ids of removed
    // records.
    for (ObjectId id : plain)
        host_cleanremove(id);
}

void opengate(ObjectId gate) {
    ObjectRecord* g = getobject(gate);
    if (!g) return;
    std::string cls = g_load.editor ? g_load.editor->strings[PATHOBJECT] : "";
    const auto custom = host_checkcustompathobject(gate);
    // A path object set for this gate goes before the level's general one.
    if (!custom.second.empty()) cls = custom.second;
    const ObjectId oid = makepathobject(cls, cellx(*g), celly(*g), static_cast<int>(g->values[DIR]),
                                        MAPSTATE_CLEARED);
    if (ObjectRecord* o = getobject(oid); o && o->values[TILING] == 1) dynamic(oid);
    // The gate goes last, because its cell and facing are read for the new object.
    delunit(gate);
    host_cleanremove(gate);
}

void getgates() {
    if (!g_load.generaldata) return;
    g_map.gatelist.clear();
    g_load.generaldata->values[IGNORE] = 1;
    std::vector<ObjectRecord*> units(g_units.units.begin(), g_units.units.end());
    for (ObjectRecord* u : units) {
        // Pending gates lie at -2 and below; hidden, locked, open and cleared things are all 0 or
        // more.
        if (u->values[COMPLETED] >= -1) continue;
        g_map.gatelist.push_back(u->fixed);
        const int x = cellx(*u), y = celly(*u);
        // Saved as opened before its animation plays, with what it hides.
        host_store("save", pack(), cellkey(currentmap(), x, y), "3");
        // Without reveal the chain is only saved, so the states on the map stay as they are for
        // now.
        hiddendata(x, y);
    }
}

void openlevels() {
    // Ids are gathered first and looked up again one by one, so a thing that has gone by its turn
    // is skipped.
    std::vector<ObjectId> candidates;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[U_LEVELFILE].size() > 1) candidates.push_back(u->fixed);
    for (ObjectId id : host_findgates())
        candidates.push_back(id);
    for (ObjectId id : candidates) {
        ObjectRecord* c = getobject(id);
        if (!c || c->values[COMPLETED] != MAPSTATE_CLEARED) continue;
        const int x = cellx(*c), y = celly(*c);
        // Unlocking comes first: an entrance beside the cell is then open and no longer hidden, so
        // hiddendata neither saves it back as locked nor carries the chain on from it.
        unlocklevels(x, y, false, true);
        hiddendata(x, y, true);
    }
}

void unlocklevels(int x, int y, bool visuals_, bool reveal_) {
    forneighbours(x, y, [&](int nx, int ny) {
        for (ObjectId id : findallhere(nx, ny)) {
            ObjectRecord* u = getobject(id);
            // Both 0 and 1 pass this test, so a hidden entrance goes straight to open as well.
            if (!u || u->values[COMPLETED] >= MAPSTATE_OPEN || u->strings[U_LEVELFILE].empty())
                continue;
            // The calls split the work: without visuals the opening is saved, with visuals it is
            // shown and not saved again. With neither flag the save changes and the map does not.
            if (!visuals_) host_savelevel(id, MAPSTATE_OPEN);
            if (visuals_ || reveal_) u->values[COMPLETED] = MAPSTATE_OPEN;
            if (visuals_) {
                particles("hot", nx, ny, 10, {0, 3});
                // Opening sounds are decoration: the plain random source, not the replayed one.
                if (g_map.matches)
                    host_playsound("intro_flower_" + std::to_string(host_random(1, 7)));
                else
                    host_playsound("whoosh_alt" + std::to_string(host_random(1, 5)));
            }
        }
    });
}

std::pair<bool, std::vector<ObjectId>> checkhidden(int x, int y) {
    std::vector<ObjectId> found;
    forneighbours(x, y, [&](int nx, int ny) {
        for (ObjectId id : findallhere(nx, ny, 0, true)) {
            const ObjectRecord* t = getobject(id);
            // The state must be exactly 0, which leaves out pending gates with their negative
            // states.
            if (t && t->values[COMPLETED] == MAPSTATE_HIDDEN && !t->strings[U_LEVELFILE].empty())
                found.push_back(id);
        }
    });
    return {!found.empty(), found};
}

// Walks outward breadth first. From the start cell it follows entrances and path records; after
// that, entrances lead only to entrances and path records only to path records. For example, with
// a hidden path record beside the start and an entrance beyond it, the record is saved and the
// entrance is opened by unlocklevels.
void hiddendata(int x, int y, bool reveal_) {
    enum class From { Start, Path, Level };
    struct Queued {
        ObjectId id;
        From from;
    };
    std::deque<Queued> queue;
    std::set<std::pair<int, int>> visited;
    int cx = x, cy = y;
    bool start = true;
    for (;;) {
        // Each cell is searched once, which ends the walk on loops. A queue entry that is dropped
        // leaves cx and cy on a visited cell, so the next entry is taken straight away.
        if (!visited.count({cx, cy})) {
            From cls = From::Start;
            bool closed = false;
            if (!start) {
                const auto things = findallhere(cx, cy, 0, true);
                const ObjectRecord* last = things.empty() ? nullptr : getobject(things.back());
                // The last thing listed on the cell decides its kind. The start cell keeps
                // From::Start, which lets both kinds through below.
                cls = last && ispathrecord(*last) ? From::Path : From::Level;
                // A gate ends a path chain.
                if (cls == From::Path)
                    for (ObjectId id : things)
                        if (const ObjectRecord* t = getobject(id);
                            t && ispathrecord(*t) && t->values[PATH_GATE] > 0)
                            closed = true;
            }
            if (!closed)
                for (ObjectId id : checkhidden(cx, cy).second)
                    queue.push_back({id, cls});
            visited.insert({cx, cy});
        }
        start = false;
        if (queue.empty()) break;
        const Queued q = queue.front();
        queue.pop_front();
        ObjectRecord* t = getobject(q.id);
        if (!t) continue;
        if (!ispathrecord(*t) && q.from != From::Path) {
            host_savelevel(q.id, MAPSTATE_LOCKED);
            cx = cellx(*t);
            cy = celly(*t);
            if (reveal_) t->values[COMPLETED] = MAPSTATE_LOCKED;
        } else if (ispathrecord(*t) && q.from != From::Level) {
            // A plain path is saved as 3, a gate as 1, so that it still has to be opened.
            host_savepath(q.id,
                          t->values[PATH_GATE] == GATE_NONE ? MAPSTATE_CLEARED : MAPSTATE_LOCKED);
            cx = cellx(*t);
            cy = celly(*t);
            unlocklevels(cx, cy, false, reveal_);
            // 1 is enough for a plain path too: revealpaths takes records above 0 and gives the
            // object of an ungated one state 3.
            if (reveal_) t->values[COMPLETED] = MAPSTATE_LOCKED;
        }
    }
}

} // namespace rg
