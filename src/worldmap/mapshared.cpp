/*
 * Changes map states and objects around a cell for the unlock animations. checkhidden only looks,
 * unlocklevels raises entrances to open and can show it, and opengate swaps a gate for a path
 * object. They share g_units and the units' COMPLETED value, which decides what counts as hidden
 * or still closed.
 */
#include "worldmap/mapshared.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "turn/effects.hpp"
#include "worldmap/map.hpp"

namespace rg {

namespace {

// The neighbours in the order right, up, left, down.
template <typename F> void eachneighbour(int x, int y, F&& f) {
    for (int i = 0; i < 4; ++i)
        f(x + ndirs[i].x, y + ndirs[i].y);
}

} // namespace

std::pair<bool, std::vector<ObjectId>> checkhidden(int x, int y) {
    std::vector<ObjectId> found;
    eachneighbour(x, y, [&](int nx, int ny) {
        for (ObjectId id : findallhere(nx, ny, 0, true)) {
            const ObjectRecord* r = getobject(id);
            if (r && r->values[COMPLETED] == 0 && !r->strings[U_LEVELFILE].empty())
                found.push_back(id);
        }
    });
    return {!found.empty(), found};
}

void unlocklevels(int x, int y, bool visuals_, bool reveal_) {
    eachneighbour(x, y, [&](int nx, int ny) {
        for (ObjectId id : findallhere(nx, ny)) {
            ObjectRecord* r = getobject(id);
            // States 0 and 1 both pass, so hidden entrances open too; those at 2 or 3 keep their
            // state and make no effect.
            if (!r || r->values[COMPLETED] >= 2 || r->strings[U_LEVELFILE].empty()) continue;
            // Reveal alone changes the state silently; the particles and the sound need visuals.
            if (visuals_ || reveal_) r->values[COMPLETED] = 2;
            if (!visuals_) continue;
            particles("hot", nx, ny, 10, {0, 3});
            // The opening sounds are a visual draw: the host's random source, never replayed.
            if (g_map.matches)
                host_playsound("intro_flower_" + std::to_string(host_random(1, 7)));
            else
                host_playsound("whoosh_alt" + std::to_string(host_random(1, 5)));
        }
    });
}

void opengate(ObjectId gate) {
    ObjectRecord* g = getobject(gate);
    // The editor record names the path object, so without it the gate is left standing.
    if (!g || !g_load.editor) return;
    const ObjectId path = host_create(g_load.editor->strings[PATHOBJECT]);
    if (ObjectRecord* p = getobject(path)) {
        p->values[ONLINE] = 1;
        p->values[XPOS] = g->values[XPOS];
        p->values[YPOS] = g->values[YPOS];
        p->values[DIR] = g->values[DIR];
        p->values[COMPLETED] = 3;
        p->strings[U_LEVELFILE] = "";
        addunit(path);
        if (p->values[TILING] == 1) dynamic(path);
    }
    // The gate is removed last, since the new object copies its cell and facing.
    delunit(gate);
    host_cleanremove(gate);
}

} // namespace rg
