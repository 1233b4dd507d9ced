#include "engine/display.hpp"

#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "turn/effects.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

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
    v.screenw = g_load.screenw;
    v.screenh = g_load.screenh;
    if (g_load.generaldata2) v.rotation = g_load.generaldata2->values[ROOMROTATION];
    v.vision = g_load.spritedata && g_load.spritedata->values[VISION] == 1;
    // The palette of the level settings: the editor's copy while it is edited, else the
    // played level's file.
    if (engine_editing() && g_editorhost.open)
        v.palette = g_editorhost.ld.get("general", "palette");
    else if (const LevelSource* level = engine_currentlevel())
        v.palette = level->ld.get("general", "palette");
    return v;
}

namespace {

// A display position of the room turned with it about the room's centre.
std::pair<double, double> turned(double x, double y) {
    const double degrees = g_load.generaldata2 ? g_load.generaldata2->values[ROOMROTATION] : 0;
    if (degrees == 0) return {x, y};
    const double tile = g_load.tilesize > 0 ? g_load.tilesize : engine().options.tilesize;
    const double cx = g_load.Xoffset + g_load.roomsizex * tile / 2;
    const double cy = g_load.Yoffset + g_load.roomsizey * tile / 2;
    const double a = degrees * std::numbers::pi / 180, dx = x - cx, dy = y - cy;
    // Counter-clockwise on the screen, whose y runs down.
    return {cx + dx * std::cos(a) + dy * std::sin(a), cy - dx * std::sin(a) + dy * std::cos(a)};
}

} // namespace

std::pair<double, double> engine_cellcentre(double x, double y) {
    const PixelPoint at = drawncell(x, y);
    return {at.x, at.y};
}

bool engine_editing() {
    return g_load.generaldata && g_load.generaldata->values[MODE] == 5;
}

bool engine_unitshown(const ObjectRecord& r) {
    if (!r.visible) return false;
    return engine_editing() || r.strings[U_LEVELFILE].empty() || r.values[COMPLETED] != 0;
}

EntranceSymbol engine_entrancesymbol(const ObjectRecord& r) {
    EntranceSymbol s;
    if (r.strings[U_LEVELFILE].empty()) return s;
    const int n = static_cast<int>(r.values[VISUALLEVEL]);
    switch (static_cast<int>(r.values[VISUALSTYLE])) {
    case 0:
        s.text = std::to_string(n);
        break;
    case 1:
        if (n >= 0 && n < 26) s.text = std::string(1, static_cast<char>('a' + n));
        break;
    case 2:
        // More dots than a tile holds read as none at all.
        s.dots = std::clamp(n, 0, 9);
        break;
    default:
        break;
    }
    return s;
}

std::optional<std::pair<double, double>> engine_drawposition(const ObjectRecord& r, bool unit) {
    if (!unit) return std::make_pair(r.x, r.y);
    if (r.flags[DEAD]) return std::nullopt;
    // Live units that the host slides (positioning 0); placed ones keep their position.
    const bool slid = r.values[ONLINE] == 1 && r.values[POSITIONING] == 0;
    const double x = r.values[XPOS], y = r.values[YPOS];
    if (!slid || x < 0 || y < 0 || x >= g_load.roomsizex || y >= g_load.roomsizey)
        return turned(r.x, r.y);
    // The cell's centre as the game's own particles find it: turned with the room and zoomed.
    return engine_cellcentre(x, y);
}

namespace {

// Numbers of a comma-separated text; fewer than `want` when it does not read as such.
std::vector<double> numbers(const std::string& text, size_t want) {
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p && out.size() < want) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p || !std::isfinite(v)) break;
        out.push_back(v);
        p = end;
        if (*p == ',') ++p;
    }
    return out;
}

bool isprojectedkind(const ObjectRecord& r, bool unit) {
    // Units below the view's top layers, the border ring and the walls' front copies.
    if (r.className == "edge") return true;
    if (r.values[ONLINE] == 4) return true;
    return unit && r.values[ZLAYER] < 21;
}

} // namespace

ViewShape parseviewshape(const std::string& text) {
    const std::vector<double> n = numbers(text, 8);
    if (n.size() < 6) return {};
    return {n[0], n[1], n[2], n[3], n[4], n[5]};
}

ViewPlace engine_viewplace(const ObjectRecord& r, bool unit) {
    ViewPlace p;
    if (r.className == "Grid_vertical" || r.className == "Grid_horizontal") {
        p.role = ViewRole::GridLine;
        return p;
    }
    // Particles and decorations stand in the flat room's cells, which the view does not show.
    if (r.className.rfind("effect_", 0) == 0 || r.className == "Level_decor") {
        p.role = ViewRole::Hidden;
        return p;
    }
    if (!isprojectedkind(r, unit)) {
        // Units on the view's top layers stay where the flat view has them.
        p.role = unit && (r.flags[DEAD] || !r.visible) ? ViewRole::Hidden : ViewRole::Flat;
        return p;
    }
    const double camera = g_load.spritedata ? g_load.spritedata->values[CAMTARGET] : 0;
    const bool camera_unit =
        unit && camera != 0 && camera != 0.5 && r.values[ID] == camera && r.values[ONLINE] != 4;
    if (!r.flags[VISION_OPTIMIZE] || !r.visible || r.flags[DEAD] || camera_unit) {
        p.role = ViewRole::Hidden;
        return p;
    }
    p.role = ViewRole::Projected;
    p.depth = r.values[ZPOS];
    p.shape = parseviewshape(r.strings[SHADEREFFECTS]);
    const std::vector<double> c = numbers(r.strings[CLEARCOLOUR], 3);
    if (c.size() == 3) {
        // Texts of any size read as palette cells in range (the palette clamps them).
        const auto cell = [](double v) { return static_cast<int>(std::clamp(v, -1.0, 99.0)); };
        p.colour = PaletteColour{cell(c[0]), cell(c[1])};
        p.fog = static_cast<int>(std::clamp(c[2], 0.0, 255.0));
    }
    return p;
}

void engine_setpointer(const PointerState& pointer) {
    engine().pointer = pointer;
}

// uncalled: the pointer's host call for mods and scripts; our front ends read the pointer
// themselves.
const PointerState& host_pointer() {
    return engine().pointer;
}

} // namespace rg
