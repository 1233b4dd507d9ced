#include "engine/visuals.hpp"

#include "engine/engine.hpp"
#include "host/uniform.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "turn/effects.hpp"
#include "turn/particles.hpp"
#include "turn/projection.hpp"
#include "turn/vision.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace rg {

namespace {

VisualStore& store() {
    return engine().visuals;
}

double slotof(const ObjectRecord* rec, int slot, double fallback) {
    return rec ? rec->values[slot] : fallback;
}

// How a property particle drifts on its own, in pixels per frame, until the game gives it
// velocities of its own.
struct Drift {
    int life;
    double vx, vy;
};

const std::map<std::string, Drift>& drifts() {
    static const std::map<std::string, Drift> table = {
        {"unlock", {40, 0, -0.5}},   {"glow", {40, 0, -0.2}},   {"hot", {50, 0, -0.6}},
        {"bonus", {40, 0, -0.4}},    {"wonder", {40, 0, -0.3}}, {"tear", {40, 0, 0.8}},
        {"sleep", {60, 0.3, -0.4}},  {"error", {20, 0, 0}},     {"pet", {40, 0, -0.3}},
        {"electricity", {12, 0, 0}}, {"confetti", {60, 0, 0}},
    };
    return table;
}

// Confetti falls back once thrown up.
constexpr double CONFETTI_GRAVITY = 0.6;
// A particle sent to a unit's centre (ONLINE 2) keeps this much of its speed each frame: its
// first step is a fifth of the way, so all its steps together end on the centre.
constexpr double INWARDS_KEEP = 0.8;
// Burst particles spread from their anchor by this share of their offset each frame.
constexpr double BURST_SPREAD = 0.03;
// A trail piece keeps this much of its speed each frame.
constexpr double TRAIL_KEEP = 0.85;

int draw(int low, int high) {
    return uniform_draw(store().random, low, high);
}

VisualKind kindofclass(const std::string& cls) {
    if (cls == "Level_particle") return VisualKind::Ambient;
    if (cls == "Transition_blob" || cls == "Transition_bigblob") return VisualKind::Blob;
    if (cls == "Level_decor") return VisualKind::Decor;
    if (cls == "Grid_vertical" || cls == "Grid_horizontal") return VisualKind::Grid;
    return VisualKind::Burst;
}

bool isvisualclass(const std::string& cls) {
    return cls == "Level_particle" || cls == "Transition_blob" || cls == "Transition_bigblob" ||
           cls == "Level_decor" || cls == "Grid_vertical" || cls == "Grid_horizontal" ||
           cls.rfind("effect_", 0) == 0;
}

void moveparticle(ObjectRecord& p, const std::string& kind) {
    p.x += p.values[XVEL];
    p.y += p.values[YVEL];
    if (p.values[ONLINE] == 2) {
        p.values[XVEL] *= INWARDS_KEEP;
        p.values[YVEL] *= INWARDS_KEEP;
    } else if (kind == "confetti") {
        p.values[XVEL] *= 0.95;
        p.values[YVEL] += CONFETTI_GRAVITY;
    }
    p.values[XPOS] = p.x;
    p.values[YPOS] = p.y;
}

void moveburst(ObjectRecord& p, int age) {
    if (p.values[ONLINE] == 3) {
        // A trail piece starts where its XPOS and YPOS say and slows down as it flies.
        if (age == 0) {
            p.x = p.values[XPOS];
            p.y = p.values[YPOS];
        }
        p.x += p.values[XVEL];
        p.y += p.values[YVEL];
        p.values[XVEL] *= TRAIL_KEEP;
        p.values[YVEL] *= TRAIL_KEEP;
        p.values[XPOS] = p.x;
        p.values[YPOS] = p.y;
        return;
    }
    p.x += (p.x - p.values[XBASE]) * BURST_SPREAD;
    p.y += (p.y - p.values[YBASE]) * BURST_SPREAD - 0.3;
}

// Ambient particles drift by their velocity slots and come back in on the far side of the
// screen. Smoke and the "world" kind turn by their DIR; the others sway a little.
void moveambient(ObjectRecord& p, int age) {
    const std::string& kind = p.strings[NAME];
    p.x += p.values[XVEL] * AMBIENT_SPEED;
    p.y += p.values[YVEL] * AMBIENT_SPEED;
    if (kind == "smoke" || kind == "world")
        p.angle += p.values[DIR];
    else
        p.x += std::sin((age + p.values[DIR]) * 0.05) * 0.2;
    const double left = g_load.Xoffset, top = g_load.Yoffset;
    // They drift over the room as it is drawn, as they were made.
    const double zoom = slotof(g_load.spritedata, TILEMULT, 1);
    const double w = std::max(g_load.roomsizex * g_load.tilesize * zoom, 1.0);
    const double h = std::max(g_load.roomsizey * g_load.tilesize * zoom, 1.0);
    p.x = left + std::fmod(std::fmod(p.x - left, w) + w, w);
    p.y = top + std::fmod(std::fmod(p.y - top, h) + h, h);
    p.values[XPOS] = p.x;
    p.values[YPOS] = p.y;
}

// A blob flies along its velocity until it reaches the screen's centre, and stays there.
void moveblob(ObjectRecord& b, VisualObject& v) {
    const double sx = g_load.screenw / 2.0, sy = g_load.screenh / 2.0;
    if (!v.arrived) {
        const double dx = sx - b.values[XPOS], dy = sy - b.values[YPOS];
        const double step = std::hypot(b.values[XVEL], b.values[YVEL]);
        const double towards = dx * b.values[XVEL] + dy * b.values[YVEL];
        if (std::hypot(dx, dy) <= step || towards <= 0 || v.age >= WIPE_MAX_FRAMES) {
            b.values[XPOS] = sx;
            b.values[YPOS] = sy;
            v.arrived = true;
        } else {
            b.values[XPOS] += b.values[XVEL];
            b.values[YPOS] += b.values[YVEL];
        }
    }
    b.x = b.values[XPOS];
    b.y = b.values[YPOS];
}

// A decoration sits on its owner, shifted by the offset of the owner's facing.
bool movedecor(ObjectRecord& d) {
    const ObjectRecord* owner = getobject(static_cast<ObjectId>(d.values[DECOR_OWNER]));
    if (!owner) return false;
    const int dir = static_cast<int>(owner->values[DIR]);
    static constexpr int OFFSETS[4][2] = {{DECOR_OXR, DECOR_OYR},
                                          {DECOR_OXU, DECOR_OYU},
                                          {DECOR_OXL, DECOR_OYL},
                                          {DECOR_OXD, DECOR_OYD}};
    d.values[DECOR_DIR] = dir;
    const int* off = OFFSETS[std::clamp(dir, 0, 3)];
    d.x = owner->x + d.values[off[0]];
    d.y = owner->y + d.values[off[1]];
    d.layer = owner->layer;
    d.visible = owner->visible;
    if (!owner->strings[DECOR].empty()) d.display.sprite = owner->strings[DECOR];
    return true;
}

// Once every blob has reached the centre the wipe covers the screen: the game is told, and
// after a short hold the blobs end.
void finishwipe() {
    VisualStore& s = store();
    bool any = false, all = true;
    for (const VisualObject& v : s.objects)
        if (v.kind == VisualKind::Blob) {
            any = true;
            all = all && v.arrived;
        }
    if (!any || !all) {
        s.wipeheld = 0;
        return;
    }
    if (s.wipeheld++ == 0)
        if (ObjectRecord* gd = getobject(s.generaldata)) gd->values[TRANSITIONED] = 1;
    if (s.wipeheld > WIPE_HOLD_FRAMES) visuals_end(VisualKind::Blob);
}

} // namespace

bool visuals_particleson() {
    const ObjectRecord* gd = getobject(store().generaldata);
    return gd && gd->values[DISABLEPARTICLES] != 1;
}

int particlelife(const std::string& kind) {
    auto it = drifts().find(kind);
    return it == drifts().end() ? 30 : it->second.life;
}

ObjectId visuals_particle(const std::string& kind, int x, int y, int col, int row, int layer,
                          bool jitter) {
    const std::string cls = "effect_" + kind;
    Engine& e = engine();
    const ObjectId id = e.objects.create(cls, ObjectKind::Special);
    ObjectRecord* p = e.objects.get(id);
    const PixelPoint at = drawncell(x, y);
    const double scale =
        slotof(g_load.spritedata, TILEMULT, 1) * slotof(g_load.generaldata2, ZOOM, 1);
    const int half = static_cast<int>(std::floor(g_load.tilesize * scale / 2));
    p->x = at.x + (jitter ? draw(-half, half) : 0);
    p->y = at.y + (jitter ? draw(-half, half) : 0);
    p->values[ONLINE] = 1;
    p->values[XPOS] = p->x;
    p->values[YPOS] = p->y;
    if (auto it = drifts().find(kind); it != drifts().end()) {
        p->values[XVEL] = it->second.vx;
        p->values[YVEL] = it->second.vy;
    }
    p->layer = layer;
    p->scaleX = p->scaleY = scale;
    p->display.sprite = cls;
    p->display.colour = PaletteColour{col, row};
    store().objects.push_back({id, VisualKind::Particle, 0, particlelife(kind)});
    return id;
}

void visuals_adopt(ObjectId id, const std::string& cls) {
    ObjectRecord* r = getobject(id);
    if (!r || !isvisualclass(cls)) return;
    const VisualKind kind = kindofclass(cls);
    int life = 0;
    if (kind == VisualKind::Burst) life = particlelife(cls.substr(7));
    r->display.sprite = cls;
    store().objects.push_back({id, kind, 0, life});
}

void visuals_frame() {
    VisualStore& s = store();
    std::vector<ObjectId> ended;
    for (VisualObject& v : s.objects) {
        ObjectRecord* r = getobject(v.id);
        if (!r) continue;
        switch (v.kind) {
        case VisualKind::Particle:
            moveparticle(*r, r->className.substr(7));
            break;
        case VisualKind::Burst:
            moveburst(*r, v.age);
            break;
        case VisualKind::Ambient:
            moveambient(*r, v.age);
            break;
        case VisualKind::Blob:
            moveblob(*r, v);
            break;
        case VisualKind::Decor:
            if (!movedecor(*r)) ended.push_back(v.id);
            break;
        case VisualKind::Grid:
            break;
        }
        ++v.age;
        if (v.life > 0 && v.age >= v.life) ended.push_back(v.id);
    }
    for (ObjectId id : ended)
        engine().objects.remove(id);
    // Records removed by anyone (the game's own clean removal included) are let go.
    std::erase_if(s.objects, [](const VisualObject& v) { return getobject(v.id) == nullptr; });
    finishwipe();
}

void visuals_end(VisualKind kind) {
    VisualStore& s = store();
    std::erase_if(s.objects, [&](const VisualObject& v) {
        if (v.kind != kind) return false;
        engine().objects.remove(v.id);
        return true;
    });
}

void visuals_endvision() {
    visuals_end(VisualKind::Grid);
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id); r && r->values[ONLINE] == 4)
            e.objects.remove(id);
}

void visuals_clearlevel() {
    visuals_endvision();
    VisualStore& s = store();
    std::erase_if(s.objects, [](const VisualObject& v) {
        if (v.kind == VisualKind::Blob) return false;
        engine().objects.remove(v.id);
        return true;
    });
}

size_t visuals_count() {
    VisualStore& s = store();
    return static_cast<size_t>(std::count_if(
        s.objects.begin(), s.objects.end(), [](const VisualObject& v) { return getobject(v.id); }));
}

size_t visuals_count(VisualKind kind) {
    VisualStore& s = store();
    return static_cast<size_t>(
        std::count_if(s.objects.begin(), s.objects.end(),
                      [&](const VisualObject& v) { return v.kind == kind && getobject(v.id); }));
}

void visionstart_host() {
    // Walls registered while the view is on get their copies as they register.
    g_vision.drawnedges.clear();
    store().camera.reset();
    const double camera = g_load.spritedata ? g_load.spritedata->values[CAMTARGET] : 0;
    std::vector<ObjectId> walls;
    for (const ObjectRecord* unit : g_units.units)
        if (unit->values[ZLAYER] > 10 && unit->values[ZLAYER] <= 15 && unit->values[ID] != camera)
            walls.push_back(unit->fixed);
    for (ObjectId id : walls)
        setupvision_wall(id);
    if (visuals_count(VisualKind::Grid) == 0) grid_3d();
}

void resetobjectpos() {
    const double m = g_load.tilesize * slotof(g_load.spritedata, TILEMULT, 1);
    const auto flat = [m](ObjectRecord& o, double scale) {
        o.x = g_load.Xoffset + (o.values[XPOS] + 0.5) * m;
        o.y = g_load.Yoffset + (o.values[YPOS] + 0.5) * m;
        o.scaleX = o.scaleY = scale;
        o.flags[VISION_OPTIMIZE] = false;
        o.flags[VISION_CENTERED] = false;
    };
    for (ObjectRecord* unit : g_units.units)
        flat(*unit, 1);
    // The border ring was projected too; it goes back to the room's rim at its own size.
    const double edgescale =
        slotof(g_load.spritedata, SPRITEMULT, 1) * slotof(g_load.spritedata, TILEMULT, 1);
    for (ObjectId id : g_unitmap.edgetiles)
        if (ObjectRecord* edge = getobject(id)) flat(*edge, edgescale);
}

namespace {

// The camera eases after its unit: this share of the way each frame, at once when close.
constexpr double CAMERA_EASE = 0.35;
constexpr double CAMERA_SNAP = 0.02;

double easeto(double now, double target) {
    const double gap = target - now;
    // From more than two cells away the camera jumps (a restart, a teleport).
    if (std::abs(gap) <= CAMERA_SNAP || std::abs(gap) > 2) return target;
    return now + gap * CAMERA_EASE;
}

// The facing turns the short way round, staying within 0..4.
double turnto(double now, double target) {
    double gap = std::fmod(target - now, 4.0);
    if (gap > 2) gap -= 4;
    if (gap < -2) gap += 4;
    if (std::abs(gap) <= CAMERA_SNAP) return target;
    const double next = now + gap * CAMERA_EASE;
    return std::fmod(next + 4, 4.0);
}

} // namespace

void visuals_followcamera() {
    ObjectRecord* sprite = g_load.spritedata;
    if (!sprite || sprite->values[VISION] != 1) return;
    const double target = sprite->values[CAMTARGET];
    VisualStore& s = store();
    // A camera on a unit follows it; a free camera goes where it was last sent.
    if (target != 0 && target != 0.5)
        for (const ObjectRecord* unit : g_units.units)
            if (unit->values[ID] == target && !unit->flags[DEAD]) {
                s.camera = {unit->values[XPOS], unit->values[YPOS], unit->values[DIR]};
                break;
            }
    if (!s.camera) return;
    const CameraAim aim = *s.camera;
    sprite->values[XCAMERA] = easeto(sprite->values[XCAMERA], aim.x);
    sprite->values[YCAMERA] = easeto(sprite->values[YCAMERA], aim.y);
    if (aim.dir >= 0 && aim.dir < 4)
        sprite->values[CAMDIR] = turnto(sprite->values[CAMDIR], aim.dir);
}

void visuals_aimcamera(std::optional<double> x, std::optional<double> y,
                       std::optional<double> dir) {
    VisualStore& s = store();
    const ObjectRecord* sprite = g_load.spritedata;
    CameraAim aim = s.camera.value_or(CameraAim{
        slotof(sprite, XCAMERA, 0), slotof(sprite, YCAMERA, 0), slotof(sprite, CAMDIR, 0)});
    if (x) aim.x = *x;
    if (y) aim.y = *y;
    if (dir) aim.dir = *dir;
    s.camera = aim;
}

void visionsingle_host(ObjectId id) {
    ObjectRecord* unit = getobject(id);
    if (!unit || !g_load.spritedata || g_load.spritedata->values[VISION] != 1) return;
    // A unit that joins the view is drawn where the view puts it from its first frame, never
    // for a frame at its flat place.
    const ViewFrame view = viewframe();
    const double dx = unit->unit.xpos - g_load.spritedata->values[XCAMERA];
    const double dy = unit->unit.ypos - g_load.spritedata->values[YCAMERA];
    if (!cullvision(dx, dy, view.cdir) || !extrarender_do(*unit, view)) {
        unit->x = unit->y = VISION_PARK;
        unit->scaleX = unit->scaleY = 1;
        unit->flags[VISION_OPTIMIZE] = false;
        unit->values[ZPOS] = -1;
    }
}

void visuals_levelstart() {
    const std::string kind = host_read("level", "general", "particles");
    if (kind.empty()) return;
    const bool off =
        (g_load.generaldata && g_load.generaldata->values[DISABLEPARTICLES] == 1) ||
        (g_load.generaldata5 && g_load.generaldata5->values[LEVEL_DISABLEPARTICLES] == 1);
    if (!off) levelparticles(kind);
}

ObjectId visuals_finddecor(ObjectId owner) {
    for (const VisualObject& v : store().objects)
        if (v.kind == VisualKind::Decor)
            if (const ObjectRecord* d = getobject(v.id); d && d->values[DECOR_OWNER] == owner)
                return v.id;
    return 0;
}

} // namespace rg
