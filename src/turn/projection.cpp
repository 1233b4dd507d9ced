/*
 * Turns map cells into a first-person picture built from scaled sprites. Each frame, extrarender
 * eases the drawn cells, culls them roughly, projects the survivors with extrarender_do, and
 * settles the wall copies last, because they depend on how their owners fared. Sizes come from
 * visionscale, so neighbouring floor strips, wall sides and the grid's cross lines share edges.
 * The camera is read from g_load.spritedata, while g_vision carries the edges already met and the
 * list of copies from frame to frame.
 */
#include "turn/projection.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "turn/vision.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <unordered_set>

namespace rg {

namespace {

// Depth class of an object by its layer.
bool isedge(const ObjectRecord& o) {
    return o.className == "edge";
}
bool iscopy(const ObjectRecord& o) {
    return o.values[ONLINE] == 4;
}
// An edge can only count as a wall: outside layers above 10 and up to 15 it belongs to no depth
// class.
bool isfloor(const ObjectRecord& o) {
    return o.values[ZLAYER] <= 10 && !isedge(o);
}
bool iswall(const ObjectRecord& o) {
    return o.values[ZLAYER] > 10 && o.values[ZLAYER] <= 15;
}
bool isupright(const ObjectRecord& o) {
    return o.values[ZLAYER] > 15 && o.values[ZLAYER] <= 20 && !isedge(o);
}

// Decimal text of a shader value: whole numbers keep one decimal ("1.0").
std::string shadernum(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string plainnum(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

void park(ObjectRecord& o) {
    o.x = VISION_PARK;
    o.y = VISION_PARK;
    o.scaleX = 1;
    o.scaleY = 1;
}

// Reads the record unchecked, so spritedata must exist; extrarender tests that once for the whole
// frame.
double camera(int slot) {
    return g_load.spritedata->values[slot];
}

// The drawn cell eases toward the unit's cell: 40% of the way each frame, at once from
// farther than two cells.
double ease(double drawn, double cell) {
    const double gap = cell - drawn;
    return std::abs(gap) > 2 ? cell : drawn + 0.4 * gap;
}

// Depth z and sideways offset h (above 0 to the camera's left), in cells.
void depthof(double x, double y, const ViewFrame& v, double& z, double& h) {
    const double dx = x - v.cx, dy = y - v.cy;
    // Whole facings avoid trigonometry and its rounding, because extrarender_do compares h with 0
    // and z with its floor. Map y grows downward: at facing 0 a cell one row up (dy = -1) gets h =
    // 1, to the left.
    if (v.cdir == std::floor(v.cdir)) {
        switch (static_cast<int>(v.cdir) & 3) {
        case 0:
            z = dx, h = -dy;
            return;
        case 1:
            z = -dy, h = -dx;
            return;
        case 2:
            z = -dx, h = dy;
            return;
        default:
            z = dy, h = dx;
            return;
        }
    }
    const double a = -std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
    const double theta = v.cdir * std::numbers::pi / 2;
    z = std::cos(a - theta) * d;
    h = std::sin(a - theta) * d;
}

// Sets up the object's place for this frame, before it is projected.
struct Placing {
    // existing holds everything placed this frame, parked or not; projected holds only what
    // extrarender_do found in view. Comparing the two decides what happens to a wall copy.
    std::unordered_set<ObjectId> existing, projected;
    std::vector<ObjectRecord*> queued;
};

void place(ObjectRecord& o, Placing& p, const ViewFrame& view, bool edge) {
    // An edge met for the first time takes its cell outright, so it does not slide in from a stale
    // drawn position.
    if (edge && g_vision.drawnedges.insert(o.fixed).second) {
        o.unit.xpos = o.values[XPOS];
        o.unit.ypos = o.values[YPOS];
    }
    if (o.visible) {
        o.unit.xpos = ease(o.unit.xpos, o.values[XPOS]);
        o.unit.ypos = ease(o.unit.ypos, o.values[YPOS]);
    }
    if (cullvision(o.unit.xpos - camera(XCAMERA), o.unit.ypos - camera(YCAMERA), view.cdir))
        p.queued.push_back(&o);
    else
        park(o);
    p.existing.insert(o.fixed);
}

// A wall copy shows its owner's front while the owner shows its side.
void placecopy(ObjectRecord& copy, const ObjectRecord& owner, const ViewFrame& view) {
    const bool iscamera = owner.values[ID] == camera(CAMTARGET);
    copy.visible = owner.visible;
    if (iscamera) return;
    if (!owner.visible) return;
    copy.unit.xpos = owner.unit.xpos;
    copy.unit.ypos = owner.unit.ypos;
    copy.values[XPOS] = owner.values[XPOS];
    copy.values[YPOS] = owner.values[YPOS];
    copy.values[ZPOS] = owner.values[ZPOS];
    copy.values[ZLAYER] = owner.values[ZLAYER] + 0.5;
    copy.values[FLOAT] = owner.values[FLOAT];
    copy.strings[COLOUR] = owner.strings[COLOUR];
    // The owner was projected earlier in the frame, so its fog is current; extrarender_do does not
    // write this text for a copy.
    copy.strings[CLEARCOLOUR] = owner.strings[CLEARCOLOUR];
    copy.flags[PHANTOM] = owner.flags[PHANTOM];
    // The copy is drawn in its owner's colour; the host hears of a change only.
    if (owner.display.colour && copy.display.colour != owner.display.colour)
        host_setcolour(copy.fixed, owner.display.colour->col, owner.display.colour->row);
    extrarender_do(copy, view);
}

} // namespace

// With the default limit of 13 the scale is 22 at depth 0, 18 at depth 1 and 4 at depth 8. Going
// one cell deeper lowers it by (8 - z) / 2.
double visionscale(double z, double scalelimit) {
    return scalelimit - 9 + (8 - z) * (9 - z) / 4;
}

ViewFrame viewframe() {
    ViewFrame v;
    // extrarender_do takes the same half room off the object's cell, so the two cancel out and
    // leave the plain offset from the camera. Change both together.
    v.cx = camera(XCAMERA) - g_load.roomsizex / 2.0;
    v.cy = camera(YCAMERA) - g_load.roomsizey / 2.0;
    v.cdir = camera(CAMDIR);
    v.mx = g_load.screenw / 2.0;
    v.my = g_load.screenh / 2.0;
    v.mtx = g_load.roomsizex / 2.0;
    v.mty = g_load.roomsizey / 2.0;
    return v;
}

bool cullvision(double dx, double dy, double cd) {
    if (dx == 0 && dy == 0) return true;
    if (std::abs(dx) > VISION_RANGE || std::abs(dy) > VISION_RANGE) return false;
    // Facing 0 looks along +x, 1 along -y, 2 along -x and 3 along +y. Between two facings, being
    // ahead on either axis is enough: at 0.5 a cell passes with dx >= 0 or dy <= 0.
    const int ox = (cd < 1 || cd > 3) ? 1 : (cd > 1 && cd < 3) ? -1 : 0;
    const int oy = (cd > 0 && cd < 2) ? -1 : (cd > 2 && cd < 4) ? 1 : 0;
    return (ox > 0 && dx >= 0) || (ox < 0 && dx <= 0) || (oy > 0 && dy >= 0) || (oy < 0 && dy <= 0);
}

bool extrarender_do(ObjectRecord& o, const ViewFrame& view, bool setcolour) {
    const double F = g_load.f_tilesize, T = g_load.tilesize;
    double z = 0, h = 0;
    depthof(o.unit.xpos - view.mtx, o.unit.ypos - view.mty, view, z, h);
    if (isupright(o)) z += 0.1;
    const double s = visionscale(z, view.scalelimit);
    const double n = visionscale(z + 1, view.scalelimit);
    // Half the drop from s to n, which is the height of a floor cell's strip: at depth 0, s = 22,
    // n = 18 and sd = 2.
    const double sd = (8 - z) / 4;
    const double q = n / s;
    double X = view.mx - h * s * F, Y = view.my;
    const bool inview =
        s > 0 && z >= 0 && z < 9 && X > -s * T / 2 && X < g_load.screenw + s * T / 2;
    if (!inview) {
        o.flags[VISION_OPTIMIZE] = false;
        park(o);
        o.values[ZPOS] = -1;
        o.strings[SHADEREFFECTS] = FLAT_SHADER;
        return false;
    }
    const double whole = std::floor(z + 0.5);
    o.scaleX = o.scaleY = z == std::floor(z) ? s : s + 0.05;
    // At depth 1 a floor or wall gets 1, an upright 1.25 and a copy 1.5, so the kinds stay apart
    // within one cell.
    o.values[ZPOS] = iscopy(o) ? whole + 0.5 : isupright(o) ? whole + 0.25 : whole;
    o.flags[VISION_OPTIMIZE] = true;
    o.flags[VISION_CENTERED] = h == 0 && o.values[ZLAYER] > 10;
    const bool camera_unit = o.values[ID] == camera(CAMTARGET);
    bool parked = false;
    if (!iscopy(o) && o.visible && !camera_unit) {
        // From one cell out this is 2|h| - 1: offsets 1, 2 and 3 give 1, 3 and 5. Times sd, it is
        // the width of a wall's visible side.
        const double w = std::abs(h) + std::max(std::abs(h) - 1, 0.0);
        if (isfloor(o)) {
            o.scaleY = sd;
            Y = view.my + T * s / 2 - T * sd / 2;
            double top = q, bottom = 1, topcentre = 0.5;
            if (h != 0) {
                // The sprite stays centred on its near edge, so the room for the far edge's shift
                // toward the middle is added on both sides. At z = 0, h = 1: fw = 22 + 2 * 1 * 2 =
                // 26, top = 18 / 26 and bottom = 22 / 26, with the far edge flush right.
                const double fw = s + sd * w * 2;
                o.scaleX = fw;
                top = n / fw;
                bottom = s / fw;
                topcentre = h > 0 ? 1 - top / 2 : top / 2;
            }
            o.strings[SHADEREFFECTS] = shadernum(top) + "," + shadernum(bottom) + ",1.0,1.0," +
                                       shadernum(topcentre) + ",0.5,0.5,0.5";
            if (o.values[TILING] == 1) visiontiling(o, static_cast<int>(std::floor(view.cdir)));
        } else if (iswall(o)) {
            if (h == 0) {
                // Straight ahead only its copy shows, with the wall's front.
                parked = true;
                park(o);
                o.flags[VISION_OPTIMIZE] = false;
                o.strings[SHADEREFFECTS] = FLAT_SHADER;
            } else {
                o.scaleX = sd * w;
                double left = 1, right = 1;
                // The side starts at the front's inner edge and runs toward the middle of the
                // screen. Its far end shrinks to q, at depth 1 14.5 / 18 or about 0.81.
                if (h > 0) {
                    X += T * s / 2 + T * sd / 2 * w;
                    right = q;
                } else {
                    X -= T * s / 2 + T * sd / 2 * w;
                    left = q;
                }
                o.strings[SHADEREFFECTS] =
                    "1.0,1.0," + shadernum(left) + "," + shadernum(right) + ",0.5,0.5,0.5,0.5";
            }
        }
        if (setcolour) {
            // Fog starts beyond depth 1 and grows by 7 a cell, so depth 5 gives 28.
            const double fog = std::min(std::max((z - 1) * 7, 0.0), 255.0);
            const PaletteColour c =
                isedge(o) ? PaletteColour{1, 1} : o.unit.colour.value_or(PaletteColour{0, 3});
            o.strings[CLEARCOLOUR] =
                std::to_string(c.col) + "," + std::to_string(c.row) + "," + plainnum(fog);
        }
    }
    if (!parked) {
        o.x = X;
        o.y = Y;
    }
    // A wall parked straight ahead still returns true: extrarender must find it in projected, or
    // its copy would be hidden too.
    return true;
}

void extrarender() {
    if (!g_load.spritedata) return;
    const ViewFrame view = viewframe();
    Placing p;
    for (ObjectRecord* unit : g_units.units)
        if (unit->values[ZLAYER] < 21) place(*unit, p, view, false);
    for (ObjectId id : g_unitmap.edgetiles)
        if (ObjectRecord* edge = getobject(id)) place(*edge, p, view, true);
    for (ObjectRecord* o : p.queued)
        if (extrarender_do(*o, view)) p.projected.insert(o->fixed);
    std::vector<ObjectId>& walls = g_vision.funnywalls;
    for (size_t i = 0; i < walls.size();) {
        ObjectRecord* copy = getobject(walls[i]);
        if (!copy) {
            walls.erase(walls.begin() + static_cast<long>(i));
            continue;
        }
        const ObjectId ownerid = static_cast<ObjectId>(copy->values[VISUALSTYLE]);
        const ObjectRecord* owner = getobject(ownerid);
        // A copy follows an owner in view and is hidden, but kept, while its owner is out of view.
        // Otherwise it is removed, even if the owner is a unit that still exists on layer 21 or
        // above, since that was not placed.
        if (owner && p.projected.count(ownerid)) {
            placecopy(*copy, *owner, view);
        } else if (owner && p.existing.count(ownerid)) {
            copy->visible = false;
        } else {
            // The owner is gone: its copy goes with it.
            copy->flags[DEAD] = true;
            walls.erase(walls.begin() + static_cast<long>(i));
            host_cleanremove(copy->fixed);
            continue;
        }
        ++i;
    }
}

void visiontiling(ObjectRecord& unit, int d) {
    if (unit.values[TILING] != 1) return;
    const int mask = static_cast<int>(unit.values[VISUALDIR]);
    if (d == 1) {
        unit.direction = mask;
        return;
    }
    const int right = mask & 1, up = (mask >> 1) & 1, left = (mask >> 2) & 1,
              down = (mask >> 3) & 1;
    int r = right, u = up, l = left, dn = down;
    // The side the camera faces becomes up: at d = 0 a mask of 1 (right) becomes 2, and at d = 3 a
    // mask of 3 (right and up) becomes 12.
    switch (d) {
    case 0:
        r = down, u = right, l = up, dn = left;
        break;
    case 2:
        r = up, u = left, l = down, dn = right;
        break;
    case 3:
        r = left, u = down, l = right, dn = up;
        break;
    default:
        break;
    }
    unit.direction = r + 2 * u + 4 * l + 8 * dn;
}

void grid_3d() {
    const double W = g_load.screenw, H = g_load.screenh, F = g_load.f_tilesize;
    for (int i = -3; i <= 3; ++i) {
        const double h = i - 0.5;
        // The factors 4 and 18 equal the default visionscale at depths 8 and 1; cell borders lie
        // at half offsets.
        const double sx = W / 2 - h * 4 * F, sy = H / 2 + 48;
        const double px = W / 2 - h * 18 * F, py = H - 24;
        const ObjectId id = host_specialcreate("Grid_vertical");
        ObjectRecord* line = getobject(id);
        if (!line) continue;
        line->x = sx;
        line->y = sy;
        line->angle = -std::atan2(py - sy, px - sx) * 180 / std::numbers::pi + 90;
        line->scaleY = 12;
        host_setcolour(id, 1, 2);
    }
    for (int z = 0; z <= 8; ++z) {
        const ObjectId id = host_specialcreate("Grid_horizontal");
        ObjectRecord* line = getobject(id);
        if (!line) continue;
        line->x = 0;
        // Matches the near edge of a floor strip at depth z: 11 tiles below the middle at depth 0,
        // 2 at depth 8.
        line->y = H / 2 + g_load.tilesize * visionscale(z) / 2;
        line->scaleX = 32;
        host_setcolour(id, 1, 2);
    }
}

} // namespace rg
