#include "engine/display.hpp"

#include "engine/engine.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"

namespace rg {

DisplayView engine_displayview() {
    const Engine& e = engine();
    DisplayView v;
    v.roomw = g_load.roomsizex;
    v.roomh = g_load.roomsizey;
    v.tilesize = g_load.tilesize > 0 ? g_load.tilesize : e.options.tilesize;
    v.xoffset = g_load.Xoffset;
    v.yoffset = g_load.Yoffset;
    // A level colours its background itself, else the interface's background colour holds.
    if (e.backcolour) {
        v.background = *e.backcolour;
        v.dim = e.backcolour_dim;
    } else if (const PaletteColour* c = find_uicolour("background")) {
        v.background = *c;
    }
    return v;
}

std::optional<std::pair<double, double>> engine_drawposition(const ObjectRecord& r, bool unit) {
    if (!unit) return std::make_pair(r.x, r.y);
    if (r.flags[DEAD]) return std::nullopt;
    // Live units that the host slides (positioning 0); placed ones keep their position.
    const bool slid = r.values[ONLINE] == 1 && r.values[POSITIONING] == 0;
    const double x = r.values[XPOS], y = r.values[YPOS];
    if (!slid || x < 0 || y < 0 || x >= g_load.roomsizex || y >= g_load.roomsizey)
        return std::make_pair(r.x, r.y);
    const double tile = g_load.tilesize > 0 ? g_load.tilesize : engine().options.tilesize;
    return std::make_pair(g_load.Xoffset + (x + 0.5) * tile, g_load.Yoffset + (y + 0.5) * tile);
}

void engine_setpointer(const PointerState& pointer) {
    engine().pointer = pointer;
}

const PointerState& host_pointer() {
    return engine().pointer;
}

} // namespace rg
