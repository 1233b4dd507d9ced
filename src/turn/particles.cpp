#include "turn/particles.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "turn/effects.hpp"

#include <algorithm>

namespace rg {

void levelparticles(const std::string& name) {
    const ParticleType* kind = find_particletype(name);
    if (!kind) {
        // Standard output belongs to the front end: the notice goes to the log.
        host_alert("No particles with name " + name);
        return;
    }
    // They fill the room as it is drawn: the screen around it holds the menus, not the level.
    const double zoom = g_load.spritedata && g_load.spritedata->values[TILEMULT] > 0
                            ? g_load.spritedata->values[TILEMULT]
                            : 1;
    const int areaw = static_cast<int>(g_load.roomsizex * g_load.tilesize * zoom);
    const int areah = static_cast<int>(g_load.roomsizey * g_load.tilesize * zoom);
    const int frames = static_cast<int>(kind->animation.size());
    const int run = frames > 0 ? kind->amount / frames : 0;
    for (int i = 1; i <= kind->amount; ++i) {
        const ObjectId id = host_specialcreate("Level_particle");
        ObjectRecord* p = getobject(id);
        if (!p) continue;
        p->values[ONLINE] = 1;
        p->x = g_load.Xoffset + visualrandom(0, std::max(areaw - 1, 0));
        p->y = g_load.Yoffset + visualrandom(0, std::max(areah - 1, 0));
        p->layer = 1;
        p->values[XPOS] = p->x;
        p->values[YPOS] = p->y;
        if (frames > 0) {
            // Equal consecutive runs of particles share a frame.
            const int entry = run > 0 ? std::min((i - 1) / run, frames - 1) : 0;
            p->direction = kind->animation[static_cast<size_t>(entry)];
        }
        host_setcolour(id, kind->colour.col, kind->colour.row);
        p->strings[COLOUR] =
            std::to_string(kind->colour.col) + "," + std::to_string(kind->colour.row);
        p->values[DIR] = visualrandom(0, 259);
        p->strings[NAME] = kind->name;
        particle_extra_step(kind->extra, *p, visualrandom);
    }
}

} // namespace rg
