#include "turn/effects.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/units.hpp"

#include <cmath>
#include <numbers>

namespace rg {

EffectsState g_effects;

void effects_decors() {
    for (ObjectId id : g_effects.decors)
        host_cleanremove(id);
    g_effects.decors.clear();
    for (ObjectRecord* unit : g_units.units)
        unit->strings[DECOR] = "";
}

void backcolour(PaletteColour colour, bool dim) {
    g_effects.background = {colour, dim};
    if (dim)
        host_backcolour_dim(colour.col, colour.row);
    else
        host_backcolour(colour.col, colour.row);
}

void particles(const std::string& name, double x, double y, int count, PaletteColour colour,
               int layer_, int zoom_) {
    // The host takes whole cells; bursts are asked for at cells.
    host_particles(name, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), count,
                   colour.col, colour.row, layer_ ? layer_ : 1, zoom_ != 0);
}

namespace {

struct Anchor {
    double x = 0, y = 0;
    double spread = 0; // pixels around the anchor the particles are scattered over
};

double value(const ObjectRecord* rec, int slot, double fallback) {
    return rec ? rec->values[slot] : fallback;
}

// Zoom 1: the cell as drawn, turned about the room's middle with the room's rotation.
// Zoom 0: tiles from the room's offset, with neither zoom, rotation nor tile multiplier.
Anchor anchorof(double x, double y, int zoom_) {
    const double tile = g_load.tilesize;
    if (zoom_ == 0)
        return {g_load.Xoffset + x * tile + tile / 2, g_load.Yoffset + y * tile + tile / 2, tile};
    const double mult = value(g_load.spritedata, TILEMULT, 1);
    const double zoom = value(g_load.generaldata2, ZOOM, 1);
    const double rot = value(g_load.generaldata2, ROOMROTATION, 0) * std::numbers::pi / 180.0;
    const double hx = g_load.roomsizex / 2.0, hy = g_load.roomsizey / 2.0;
    const double dx = x - (hx - 0.5), dy = y - (hy - 0.5);
    const double a = -std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
    const double m = tile * mult * zoom;
    return {g_load.Xoffset + hx * tile * mult + std::cos(a + rot) * d * m,
            g_load.Yoffset + hy * tile * mult - std::sin(a + rot) * d * m, m};
}

} // namespace

void doparticles(const std::string& name, double x, double y, int count, int c1, int c2, int layer_,
                 int zoom_) {
    const Anchor at = anchorof(x, y, zoom_);
    // A fractional half-spread under a zoom is taken to the whole number below it.
    const int half = static_cast<int>(std::floor(at.spread / 2));
    const double scale =
        value(g_load.spritedata, TILEMULT, 1) * value(g_load.generaldata2, ZOOM, 1);
    for (int i = 0; i < count; ++i) {
        const ObjectId id = host_effectcreate("effect_" + name);
        ObjectRecord* p = getobject(id);
        if (!p) continue;
        p->x = at.x + plainrandom(-half, half);
        p->y = at.y + plainrandom(-half, half);
        host_setcolour(id, c1, c2);
        p->values[XPOS] = -20;
        p->values[YPOS] = -20;
        p->values[XBASE] = at.x;
        p->values[YBASE] = at.y;
        p->layer = layer_;
        if (zoom_ != 0) {
            p->scaleX = scale;
            p->scaleY = scale;
        }
    }
}

} // namespace rg
