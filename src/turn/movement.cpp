#include "turn/movement.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "level/values.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/aftermove.hpp"
#include "turn/convert.hpp"
#include "turn/status.hpp"
#include "turn/vision.hpp"
#include "worldmap/mapcursor.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>
#include <tuple>

namespace rg {

MovementState g_movement;

namespace {

// dopush calls in one turn before the level counts as pushing forever.
constexpr int PUSH_LIMIT = 10000;
// A sweep that queues this many steps draws no trails.
constexpr size_t TRAIL_LIMIT = 700;

// ---- Small helpers ------------------------------------------------------------------------

// A word compared without measuring the literal on every call.
bool isword(const std::string& s, std::string_view word) {
    return s == word;
}

// getname, without a copy: the unit's own name, or "text" for a text unit.
const std::string& rulename(const ObjectRecord& unit) {
    static const std::string text = "text";
    return isword(unit.strings[UNITTYPE], "text") ? text : unit.strings[UNITNAME];
}

// The name rules see a thing under: "text" for a text unit, "empty", "level". The text lives
// as long as the unit's record, or for good.
const std::string& thingname(ObjectId id) {
    static const std::string empty = "empty", level = "level", none;
    if (id == 2) return empty;
    if (id == 1) return level;
    const ObjectRecord* unit = getobject(id);
    return unit ? rulename(*unit) : none;
}

int dirindex(int dir) {
    return dir >= 0 && dir <= 4 ? dir : 4;
}

Vec2 offset(int dir) {
    return ndirs[static_cast<size_t>(dirindex(dir))];
}

int posx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int posy(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}

// The cell a thing stands on (a unit's own, the given one for an empty cell) and the name
// rules see it under, in one look at the record: the name, nullptr for a unit that is gone
// (or the level, which has no cell of its own). `record` gets the unit's record (nullptr for
// an empty cell).
const std::string* thingat(ObjectId id, int& x, int& y, const ObjectRecord*& record) {
    static const std::string empty = "empty";
    record = nullptr;
    if (id == 2) return &empty;
    const ObjectRecord* unit = getobject(id);
    record = unit;
    if (!unit) return nullptr;
    x = posx(*unit);
    y = posy(*unit);
    return &rulename(*unit);
}

// Queues a step of the sweep, made where the list keeps it; most steps have no encounters to
// copy.
void queuestep(ObjectId id, int ox, int oy, int dir, const std::vector<CheckSpecial>& specials,
               int x, int y) {
    MoveStep& s = g_movement.movelist.emplace_back();
    s.unitid = id, s.ox = ox, s.oy = oy, s.dir = dir, s.x = x, s.y = y;
    if (!specials.empty()) s.specials = specials;
}

bool isunit(int code) {
    return code != 0 && code != 1 && code != -1 && code != 2;
}

bool indexed(const char* word) {
    return g_features.featureindex.count(word) > 0;
}

const WordsInForce& words() {
    return g_movement.words;
}

} // namespace

// Askers are kept by the name's id while the rule store stays the same: a step asks about the
// mover and each thing it meets, a take about each of its units, mostly in runs of one name.
// An asker's answers are those the store's rows gave when it was made, and the rows change
// only with the store's generation.
const PropertyAsker& findasker(const std::string& name) {
    MovementState& m = g_movement;
    const std::uint64_t now = storestamp();
    const WordId id = nameid(name);
    if (m.askers.size() <= id) {
        m.askers.resize(id + 1);
        m.lastasker = nullptr;
    }
    MovementState::KeptAsker& k = m.askers[id];
    if (k.store != now) {
        k.asker = PropertyAsker(id);
        k.store = now;
    }
    m.lastasker = &k;
    m.lastaskername = &wordtext(id);
    return k.asker;
}

namespace {

WordsInForce lookupwords() {
    WordsInForce w;
    w.open = indexed("open");
    w.shut = indexed("shut");
    w.phantom = indexed("phantom");
    w.eat = indexed("eat");
    w.weak = indexed("weak");
    w.stop = indexed("stop");
    w.push = indexed("push");
    w.pull = indexed("pull");
    w.swap = indexed("swap");
    w.safe = indexed("safe");
    w.empty = indexed("empty");
    w.reverse = indexed("reverse");
    w.levelpush = !findfeature("level", "is", "push").empty();
    w.levelpull = !findfeature("level", "is", "pull").empty();
    w.locks = indexed("still") || indexed("lockedright") || indexed("lockedup") ||
              indexed("lockedleft") || indexed("lockeddown") || indexed("grab");
    return w;
}

} // namespace

const WordsInForce& wordsinforce() {
    MovementState& m = g_movement;
    if (!g_features.settled) {
        m.keptwords = lookupwords();
        m.keptwordsfor.reset();
        return m.keptwords;
    }
    // Kept while the store stays as it is; a word filed in the index from outside the store's
    // own calls changes the number of words filed, and the table is made again.
    const std::pair<unsigned, size_t> now{g_features.generation, g_features.featureindex.size()};
    if (m.keptwordsfor != now) {
        m.keptwords = lookupwords();
        m.keptwordsfor = now;
    }
    return m.keptwords;
}

namespace {

// The rule-state questions, skipped when no rule uses their word.
bool stuck(const std::string& name, ObjectId id, int dir, int x = 0, int y = 0) {
    return words().locks && cantmove(name, id, dir, x, y);
}
bool stuck(const PropertyAsker& asker, ObjectId id, int dir, int x = 0, int y = 0) {
    return words().locks && cantmove(asker, id, dir, x, y);
}
bool safe(ObjectId id, int x = 0, int y = 0) {
    return words().safe && issafe(id, x, y);
}
bool weakat(const std::string& name, ObjectId id, int x, int y) {
    return words().weak && hasfeature(name, "is", "weak", id, x, y);
}
bool swapat(const std::string& name, ObjectId id, int x, int y) {
    return words().swap && hasfeature(name, "is", "swap", id, x, y);
}

// Whether a LEVEL IS <effect> rule holds for the level.
bool levelrule(const std::string& effect) {
    if (effect == "push" && !words().levelpush) return false;
    if (effect == "pull" && !words().levelpull) return false;
    for (const FeaturePair& p : findfeature("level", "is", effect))
        if (p.conds && testcond(*p.conds, 1)) return true;
    return false;
}

void shake(int strength) {
    if (g_load.generaldata) g_load.generaldata->values[SHAKE] = strength;
}

void burst(const std::string& kind, int x, int y, double count, PaletteColour c) {
    host_particles(kind, x, y, static_cast<int>(count), c.col, c.row, 1, true);
}

// Something the move destroys goes at once; the turn is then worth keeping.
void destroy(ObjectId id, int x, int y) {
    delete_(id, x, y);
    g_undo.updateundo = true;
}

// A WEAK thing breaks: it goes, with "destroy" particles, shake and the removal sound.
void breakweak(ObjectId id, int x, int y) {
    destroy(id, x, y);
    shake(3);
    const EffectDamping d = checkeffecthistory("weak");
    burst("destroy", x, y, 5 * d.mult, {0, 3});
    setsoundname("removal", 1, d.suffix);
}

// ---- Pending updates ----------------------------------------------------------------------

void resetpending() {
    g_movement.pendingupdates.clear();
    g_movement.pendingsynced = 0;
}

std::uint64_t subjectkey(int subject) {
    return static_cast<std::uint32_t>(subject);
}

[[gnu::noinline]] void syncnewactions() {
    MovementState& m = g_movement;
    const auto& q = g_update.updatelist;
    if (q.size() < m.pendingsynced) resetpending();
    for (size_t i = m.pendingsynced; i < q.size(); ++i) {
        MovementState::Queued& of = m.pendingupdates[subjectkey(q[i].subject)];
        of.last = i + 1;
        if (isword(q[i].kind, "update") && q[i].x && q[i].y) of.updates.push_back(i);
    }
    m.pendingsynced = q.size();
}

// Brings the indexes up to the queue; mostly there is nothing new to read.
inline void syncpending() {
    if (g_update.updatelist.size() != g_movement.pendingsynced) syncnewactions();
}

// Whether a destination of the unit's pending "update" actions, in queue order, answers yes.
template <typename Fn> bool anypending(ObjectId id, Fn fn) {
    if (!g_movement.intake) {
        for (const Action& a : findupdate(id, "update"))
            if (a.x && a.y && fn(Vec2{*a.x, *a.y})) return true;
        return false;
    }
    syncpending();
    const MovementState::Queued* of = g_movement.pendingupdates.find(subjectkey(id));
    if (!of) return false;
    const auto& q = g_update.updatelist;
    // A removed unit's actions are renamed in the queue; the index checks each entry again.
    for (size_t i : of->updates)
        if (i < q.size() && q[i].subject == id && isword(q[i].kind, "update") && q[i].x && q[i].y &&
            fn(Vec2{*q[i].x, *q[i].y}))
            return true;
    return false;
}

// ---- check ----------------------------------------------------------------------------------

// What the mover brings to a meeting: its lock partner and whether it eats at all.
struct Mover {
    ObjectId id = 0;
    const std::string& name;
    int x = 0, y = 0;
    bool locks = false;                // OPEN or SHUT: it meets its partner
    Property partner = Property::Open; // SHUT for an OPEN mover, OPEN for a SHUT one
    bool eats = false;
    bool phantom = false;
};

// `unit` is the mover's record, nullptr for the level, an empty cell or a unit that is gone.
Mover moverof(ObjectId id, const ObjectRecord* unit, int x, int y, bool pulling) {
    Mover m{id, unit ? rulename(*unit) : thingname(id), x, y};
    const WordsInForce& w = words();
    if (w.open || w.shut || w.phantom) {
        const PropertyAsker& asker = askerof(m.name);
        auto is = [&](bool used, Property p) { return used && asker.is(p, id, x, y); };
        if (is(w.open, Property::Open)) {
            m.locks = true;
            m.partner = Property::Shut;
        } else if (is(w.shut, Property::Shut)) {
            m.locks = true;
            m.partner = Property::Open;
        }
        m.phantom = !pulling && is(w.phantom, Property::Phantom);
    }
    m.eats = w.eat && hasfeature(m.name, "eat", "", id, x, y);
    return m;
}

// A unit already on its way onto the mover's cell or one cell further on does not block;
// for a SHIFT step neither does one leaving sideways.
bool movingaway(ObjectId id, const Mover& m, int ox, int oy, bool pulling,
                const std::string& reason) {
    const bool sideways = !pulling && isword(reason, "shift");
    return anypending(id, [&](Vec2 to) {
        return (to.x == m.x && to.y == m.y) || (to.x == m.x + 2 * ox && to.y == m.y + 2 * oy) ||
               (sideways && to.x != m.x && to.y != m.y);
    });
}

// The code of one unit on the looked-at cell.
int meetunit(ObjectId id, const ObjectRecord* unit, const Mover& m, int dir, int ox, int oy,
             bool pulling, const std::string& reason, std::vector<CheckSpecial>& specials) {
    const std::string& name = rulename(*unit);
    const int x = m.x + ox, y = m.y + oy;
    const WordsInForce& w = words();
    const PropertyAsker& asker = askerof(name);
    auto is = [&](bool used, Property p) { return used && asker.is(p, *unit, x, y); };
    auto together = [&] { return floating(id, m.id, x, y, m.x, m.y); };
    bool valid = !movingaway(id, m, ox, oy, pulling, reason);
    if (!pulling && m.locks && asker.is(m.partner, *unit, x, y) &&
        (!safe(id, x, y) || !safe(m.id, m.x, m.y)) && together()) {
        valid = false;
        specials.push_back({id, "lock"});
    }
    if (!pulling && m.eats && hasfeature(m.name, "eat", name, m.id, x, y) && !safe(id, x, y) &&
        together()) {
        valid = false;
        specials.push_back({id, "eat"});
    }
    const bool weak = is(w.weak, Property::Weak);
    if (!pulling && weak && !safe(id, x, y) && together()) specials.push_back({id, "weak"});
    if (!valid) return 0;
    bool stop = is(w.stop, Property::Stop), push = is(w.push, Property::Push);
    bool pull = is(w.pull, Property::Pull);
    bool swap = is(w.swap, Property::Swap);
    // Something that cannot move in the step's direction holds like a wall.
    const bool held = stuck(asker, id, dir, x, y);
    if (push && held) stop = true, push = false;
    if (pull && held) stop = true, pull = false;
    if (swap && held) swap = false;
    if (isword(name, "level") && !unit->visible) stop = false;
    bool blocks = !swap && !push && ((stop && !(pull && pulling)) || (pull && !pulling));
    if (blocks && weak && together()) blocks = false;
    if (blocks) return 1;
    if (push && !swap && !pulling) return id;
    if (pull && pulling) return id;
    return 0;
}

// The code of the empty cell looked at. Its encounters are exclusive: the first that applies
// settles the meeting.
int meetempty(const Mover& m, int look, int ox, int oy, bool pulling,
              std::vector<CheckSpecial>& specials) {
    const int x = m.x + ox, y = m.y + oy;
    const WordsInForce& w = words();
    // Without a rule on EMPTY (or eating it) an empty cell is simply passed.
    if (!w.empty) return 0;
    auto is = [&](bool used, const std::string& e) {
        return used && hasfeature("empty", "is", e, 2, x, y);
    };
    auto together = [&] { return floating(m.id, 2, m.x, m.y, x, y); };
    bool valid = true;
    if (m.eats && !pulling && hasfeature(m.name, "eat", "empty", m.id, x, y) && !safe(2, x, y) &&
        together()) {
        valid = false;
        specials.push_back({2, "eat"});
    }
    if (valid && !pulling && m.locks && is(true, propertyword(m.partner)) &&
        (!safe(2, x, y) || !safe(m.id, m.x, m.y)) && together()) {
        valid = false;
        specials.push_back({2, "lock"});
    }
    if (valid && !pulling && is(w.weak, "weak") && !safe(2, x, y) && together()) {
        valid = false;
        specials.push_back({2, "weak"});
    }
    if (!valid) return 0;
    const bool stop = is(w.stop, "stop"), push = is(w.push, "push"), pull = is(w.pull, "pull");
    const bool held = stuck("empty", 2, look, x, y);
    const bool swap = is(w.swap, "swap") && !held;
    bool blocks = held;
    if (!push && !swap) blocks = (pull && !pulling) || (pull && pulling && held) || (stop && !pull);
    if (blocks) return 1;
    if ((push && !swap && !pulling) || (pull && pulling)) return 2;
    return 0;
}

// check, with the mover's record at hand (nullptr for the level, an empty cell or a unit that
// is gone): the units met are read from the records the cell's look found.
void lookfrom(CheckResult& out, ObjectId unitid, const ObjectRecord* unit, int x, int y, int dir,
              bool pulling, const std::string& reason) {
    out.obs.clear();
    out.ids.clear();
    out.specials.clear();
    out.metremoved = false;
    dir = dirindex(dir);
    const int look = pulling ? rotate(dir) : dir;
    const Vec2 step = offset(look);
    const Mover m = moverof(unitid, unit, x, y, pulling);
    // A PHANTOM mover meets nothing, walls and the room's edge included.
    if (!m.phantom) {
        SmallList<const ObjectRecord*, 8> records;
        const auto obstacles = findobstacle(x + step.x, y + step.y, &out.metremoved, &records);
        for (size_t k = 0; k < obstacles.size(); ++k) {
            const int id = obstacles[k];
            if (id == -1) {
                out.obs.push_back(-1);
                out.ids.push_back(-1);
                continue;
            }
            out.obs.push_back(
                meetunit(id, records[k], m, dir, step.x, step.y, pulling, reason, out.specials));
            out.ids.push_back(id);
        }
        if (obstacles.empty()) {
            out.obs.push_back(meetempty(m, look, step.x, step.y, pulling, out.specials));
            out.ids.push_back(2);
        }
    }
    if (out.obs.empty()) {
        out.obs.push_back(0);
        out.ids.push_back(0);
    }
}

const CheckResult NOTHING_BEHIND{{0}, {0}, {}, false};

// The look behind a step: only PULL things (and, for LEVEL IS PULL, a wall) count there, so
// while no rule uses PULL it finds nothing that matters.
// `store` holds the look when there is one to take.
inline const CheckResult& lookbehind(ObjectId unitid, int x, int y, int dir,
                                     const std::string& reason, CheckResult& store) {
    if (!words().pull) return NOTHING_BEHIND;
    check(store, unitid, x, y, dir, true, reason);
    return store;
}
// The looks of one chain step (trypush, dopush), taken from the kept ones and handed back when
// the step's call returns; the deeper steps it follows take the places after its own.
class StepLooks {
  public:
    StepLooks() : first_(g_movement.steplooksused) {}
    ~StepLooks() { g_movement.steplooksused = first_; }
    StepLooks(const StepLooks&) = delete;
    StepLooks& operator=(const StepLooks&) = delete;
    CheckResult& take() {
        MovementState& m = g_movement;
        if (m.steplooksused == m.steplooks.size()) m.steplooks.emplace_back();
        return m.steplooks[m.steplooksused++];
    }

  private:
    size_t first_;
};

// The same, taken from the step's looks only when there is a look to take (a chain step
// mostly has none).
inline const CheckResult& lookbehind(ObjectId unitid, int x, int y, int dir,
                                     const std::string& reason, StepLooks& looks) {
    if (!words().pull) return NOTHING_BEHIND;
    return lookbehind(unitid, x, y, dir, reason, looks.take());
}

// ---- dopush helpers --------------------------------------------------------------------------

PushMemo& memo(int x, int y, WordId name, int dir) {
    return g_movement.movemap[memokey(tileid(x, y), name, dir)];
}

// The place for trypush's look of a chain step, kept for dopush; nullptr when the look is not
// to be kept. Within a sweep positions change only when it ends, and without conditions a rule
// holds for a thing whatever stands or faces elsewhere, so the look stays good until a unit is
// made or removed or an action is queued.
ChainLook* chainlookslot(PushMemo& mm, ObjectId id, int x, int y, int dir,
                         const std::string& reason) {
    MovementState& m = g_movement;
    if (!m.intake || !m.keepchainlooks) return nullptr;
    if (m.chainlooksused == m.chainlooks.size()) m.chainlooks.emplace_back();
    ChainLook& l = m.chainlooks[m.chainlooksused++];
    l.id = id, l.x = x, l.y = y, l.dir = dir;
    l.shift = isword(reason, "shift");
    l.units = g_units.units.size();
    l.removed = g_units.deleted.size();
    l.actions = g_update.updatelist.size();
    mm.look = static_cast<int>(m.chainlooksused);
    return &l;
}

// The look kept for this very step, nullptr when there is none or it went stale.
const CheckResult* keptchainlook(const PushMemo& mm, ObjectId id, int x, int y, int dir,
                                 const std::string& reason) {
    const MovementState& m = g_movement;
    if (mm.look <= 0 || static_cast<size_t>(mm.look) > m.chainlooksused) return nullptr;
    const ChainLook& l = m.chainlooks[static_cast<size_t>(mm.look - 1)];
    if (l.ahead.metremoved) return nullptr;
    if (l.id != id || l.x != x || l.y != y || l.dir != dir || l.shift != isword(reason, "shift"))
        return nullptr;
    if (l.units != g_units.units.size() || l.removed != g_units.deleted.size() ||
        l.actions != g_update.updatelist.size())
        return nullptr;
    return &l.ahead;
}

bool recorded(int x, int y, int id) {
    return g_movement.pushedunits.count(static_cast<std::uint64_t>(pushkey(tileid(x, y), id))) > 0;
}
void record(int x, int y, int id) {
    g_movement.pushedunits[static_cast<std::uint64_t>(pushkey(tileid(x, y), id))] = 1;
}

bool pushlimit() {
    return g_movement.HACK_MOVES >= PUSH_LIMIT;
}

// The units of a cell that go back onto (x, y) when something takes their cell.
void swapback(const std::vector<ObjectId>& ids, int x, int y, ObjectId except) {
    for (ObjectId s : ids)
        if (s != except && s != 2 && !hasupdate(s)) queueupdate(s, x, y);
}

// Pulls along what stands behind a thing that steps: each pullable unit is queued at once,
// then its own chain is followed, once per chain. `queuerecorded` also queues the units whose
// key the chain already holds.
void pullbehind(ObjectId thing, const CheckResult& back, int x, int y, int ox, int oy, int dir,
                const std::string& reason, ObjectId skip, bool queuerecorded) {
    const int bx = x - ox, by = y - oy;
    for (int code : back.obs) {
        if (pushlimit()) return;
        if (!isunit(code) && code != 2) continue;
        if (code == skip) continue;
        const bool known = recorded(bx, by, code);
        if (known && !queuerecorded) continue;
        if (code != 2) {
            const ObjectRecord* u = getobject(code);
            if (u) queuestep(code, ox, oy, dir, {}, posx(*u), posy(*u));
        }
        if (known) continue;
        record(bx, by, code);
        dopush(code, ox, oy, dir, true, bx, by, reason, thing);
    }
}

// ---- move helpers ------------------------------------------------------------------------------

bool particleson() {
    const bool off =
        (g_load.generaldata && g_load.generaldata->values[DISABLEPARTICLES] != 0) ||
        (g_load.generaldata5 && g_load.generaldata5->values[LEVEL_DISABLEPARTICLES] != 0);
    return !off;
}

double sign(int v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The sparkle a unit leaves on the cell it steps off.
void trail(const ObjectRecord& unit, int x, int y, int ox, int oy) {
    const double Z = g_load.generaldata2 ? g_load.generaldata2->values[ZOOM] : 1;
    const double T = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    const double xmid = g_load.spritedata ? g_load.spritedata->values[XMIDTILE] : 0;
    const double ymid = g_load.spritedata ? g_load.spritedata->values[YMIDTILE] : 0;
    const double hx = g_load.roomsizex / 2.0, hy = g_load.roomsizey / 2.0;
    const double midx = hx + (xmid - hx) * Z, midy = hy + (ymid - hy) * Z;
    const double mx = x - midx, my = y - midy;
    double vx = -sign(ox), vy = -sign(oy);
    double dx = mx + 0.5, dy = my + 0.75;
    const int rotation =
        g_load.generaldata2 ? static_cast<int>(g_load.generaldata2->values[ROOMROTATION]) : 0;
    if (rotation == 90) {
        dx = my + 0.75, dy = -mx - 0.5;
        std::tie(vx, vy) = std::pair(vy, -vx);
    } else if (rotation == 180) {
        dx = -mx - 0.5, dy = -my - 0.75;
        std::tie(vx, vy) = std::pair(-vx, -vy);
    } else if (rotation == 270) {
        dx = -my - 0.75, dy = mx + 0.5;
        std::tie(vx, vy) = std::pair(-vy, vx);
    }
    const ObjectId fx = host_effectcreate("effect_bling");
    ObjectRecord* e = getobject(fx);
    if (!e) return;
    const PaletteColour c = unit.unit.colour
                                ? *unit.unit.colour
                                : getcolour(unit.fixed, unit.unit.active ? "active" : "colour");
    host_setcolour(fx, c.col, c.row);
    const double cell = g_load.tilesize * T;
    e->values[ONLINE] = 3;
    e->values[XPOS] = g_load.Xoffset + (midx + dx * Z) * cell;
    e->values[YPOS] = g_load.Yoffset + (midy + dy * Z) * cell;
    e->values[XVEL] = vx * plainrandom(10, 30) * 0.1 * T * Z;
    e->values[YVEL] = vy * plainrandom(10, 30) * 0.1 * T * Z;
    e->scaleX = e->scaleY = Z * T;
}

// Whether the unit is itself among the sweep's queued steps.
bool queuedtomove(ObjectId id) {
    return std::any_of(g_movement.movelist.begin(), g_movement.movelist.end(),
                       [id](const MoveStep& s) { return s.unitid == id; });
}

bool standson(ObjectId id, int x, int y) {
    const ObjectRecord* u = getobject(id);
    return u && posx(*u) == x && posy(*u) == y;
}

bool isdead(ObjectId id) {
    if (id == 2) return false;
    const ObjectRecord* u = getobject(id);
    return !u || u->flags[DEAD];
}

// OPEN meets SHUT: every side that is not SAFE goes. True when the mover went.
bool unlock(ObjectId mover, int x, int y, ObjectId thing, int tx, int ty) {
    if (isdead(thing) || isdead(mover)) return false;
    bool thinggoes = false, movergoes = false;
    if (!safe(thing, tx, ty)) {
        destroy(thing, tx, ty);
        thinggoes = true;
    }
    if (!safe(mover, x, y)) {
        destroy(mover, x, y);
        movergoes = true;
    }
    if (!thinggoes && !movergoes) return false;
    const EffectDamping d = checkeffecthistory("unlock");
    if (thinggoes) burst("unlock", tx, ty, 15 * d.mult, {2, 4});
    if (movergoes) burst("unlock", x, y, 15 * d.mult, {2, 4});
    shake(8);
    setsoundname("turn", 7, d.suffix);
    return movergoes;
}

} // namespace

// ---- Public -------------------------------------------------------------------------------------

long long pushkey(int tile, int id) {
    return (static_cast<long long>(tile) << 32) | static_cast<unsigned int>(id);
}

std::uint64_t memokey(int tile, const std::string& name, int dir) {
    return memokey(tile, wordid(name), dir);
}

std::uint64_t memokey(int tile, WordId name, int dir) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tile)) << 32) |
           (static_cast<std::uint64_t>(name) << 8) | static_cast<std::uint8_t>(dir);
}

void queueupdate(ObjectId id, int x, int y, int dir) {
    addupdate(id, x, y, dir >= 0 ? std::optional<int>(dir) : std::nullopt);
}

void queueupdate(const ObjectRecord& unit, int x, int y, int dir) {
    addupdate(unit, x, y, dir >= 0 ? std::optional<int>(dir) : std::nullopt);
}

bool hasupdate(ObjectId id) {
    return anypending(id, [](Vec2) { return true; });
}

CheckResult check(ObjectId unitid, int x, int y, int dir, bool pulling, const std::string& reason) {
    CheckResult out;
    check(out, unitid, x, y, dir, pulling, reason);
    return out;
}

void check(CheckResult& out, ObjectId unitid, int x, int y, int dir, bool pulling,
           const std::string& reason) {
    lookfrom(out, unitid, unitid == 1 || unitid == 2 ? nullptr : getobject(unitid), x, y, dir,
             pulling, reason);
}

int trypush(ObjectId unitid, int ox, int oy, int dir, bool pulling, int x, int y,
            const std::string& reason, ObjectId pusherid) {
    const ObjectRecord* unit = nullptr;
    const std::string* found = thingat(unitid, x, y, unit);
    if (!found) return 1;
    const std::string& name = *found;
    // A WEAK thing breaks against the block instead of holding the chain up.
    if (!pulling && weakat(name, unitid, x, y) && !safe(unitid, x, y)) return 0;
    // Entries of the memo stay put while others are added, so the reference outlives the
    // chain followed below.
    PushMemo& mm = memo(x, y, nameid(name), dir);
    if (mm.tryresult > 0) return mm.tryresult - 1;
    StepLooks own;
    ChainLook* kept = chainlookslot(mm, unitid, x, y, dir, reason);
    // The slot stays where it is while the chain ahead takes slots of its own.
    CheckResult& met = kept ? kept->ahead : own.take();
    lookfrom(met, unitid, unit, x, y, dir, false, reason);
    int result = 0;
    for (size_t i = 0; i < met.obs.size(); ++i) {
        const int code = met.obs[i];
        int answer = 0;
        if (code == 1 || code == -1)
            answer = pulling && met.ids[i] == pusherid ? 0 : 1;
        else if (code != 0 && !pulling)
            answer = trypush(code, ox, oy, dir, false, x + ox, y + oy, reason, unitid);
        result = std::max(result, answer);
    }
    mm.tryresult = result + 1;
    return result;
}

int dopush(ObjectId unitid, int ox, int oy, int dir, bool pulling, int x, int y,
           const std::string& reason, ObjectId pusherid) {
    int answer = pulling ? 0 : 1;
    const ObjectRecord* unit = nullptr;
    const std::string* found = thingat(unitid, x, y, unit);
    if (!found) {
        ++g_movement.HACK_MOVES;
        return answer;
    }
    // The record's own text: the name is read only before the chain ahead is followed, which
    // is where the thing could be taken away.
    const std::string& name = *found;
    const WordId nameid = rg::nameid(name);
    const int ax = x + ox, ay = y + oy;
    bool pushsound = false;

    // What is SWAP ahead comes back onto this thing's cell.
    if (!(unitid == 2 && pulling) && words().swap)
        swapback(findfeatureat("", "is", "swap", ax, ay, {"still"}), x, y, pulling ? pusherid : 0);
    if (pulling && swapat(name, unitid, x, y)) {
        swapback(findallhere(ax, ay), x, y, pusherid);
        pushsound = true;
    }

    PushMemo& mm = memo(x, y, nameid, dir); // made with everything unknown
    if (!pushlimit()) {
        StepLooks own;
        const CheckResult* kept = keptchainlook(mm, unitid, x, y, dir, reason);
        if (!kept) {
            CheckResult& look = own.take();
            lookfrom(look, unitid, unit, x, y, dir, false, reason);
            kept = &look;
        }
        const CheckResult& front = *kept;
        const CheckResult& back = lookbehind(unitid, x, y, dir, reason, own);
        const bool weak = weakat(name, unitid, x, y);

        int verdict = mm.result - 1;
        if (verdict < 0) {
            verdict = 0;
            for (size_t i = 0; i < front.obs.size(); ++i) {
                const int code = front.obs[i];
                int v = 0;
                if (pulling && front.ids[i] == pusherid)
                    v = 0;
                else if (code == 1 || code == -1)
                    v = 2;
                else if (code != 0)
                    v = 1;
                verdict = std::max(verdict, v);
            }
            mm.result = verdict + 1;
        }

        if (verdict == 1) {
            int pushed = mm.push - 1;
            if (pushed < 0) {
                pushed = 0;
                for (int code : front.obs) {
                    if (pushlimit()) break;
                    if (!isunit(code) && code != 2) continue;
                    if (pulling && (code == pusherid || recorded(ax, ay, code))) continue;
                    record(ax, ay, code);
                    pushed = dopush(code, ox, oy, dir, false, ax, ay, reason, unitid);
                }
                mm.push = pushed + 1;
            }
            verdict = pushed == 0 ? 0 : 2;
        }

        if (verdict == 0) {
            queuestep(unitid, ox, oy, dir, front.specials, x, y);
            pushsound = true;
            answer = 0;
            if (!pulling && mm.pull == 0) {
                bool any = false;
                for (int code : back.obs)
                    any = any || ((isunit(code) || code == 2) && code != pusherid);
                // Without such a thing behind, pulling along finds nothing to do.
                if (any) {
                    mm.pull = 1;
                    pullbehind(unitid, back, x, y, ox, oy, dir, reason, pusherid, true);
                }
            }
        } else if (verdict == 2) {
            answer = 1;
            if (weak && !safe(unitid, x, y)) {
                breakweak(unitid, x, y);
                answer = 0;
            }
        }
        if (pulling) answer = 0;
    }

    // A pulled chain goes on behind the thing, whatever became of the thing itself.
    if (pulling && !pushlimit()) {
        StepLooks own;
        const CheckResult& back = lookbehind(unitid, x, y, dir, reason, own);
        pullbehind(unitid, back, x, y, ox, oy, dir, reason, 0, false);
        mm.pull = 1;
        answer = 0;
    }

    if (pushsound && g_load.generaldata2 && g_load.generaldata2->strings[TURNSOUND].empty())
        setsoundname("turn", 5);
    ++g_movement.HACK_MOVES;
    return answer;
}

bool move(ObjectId unitid, int ox, int oy, int dir, const std::vector<CheckSpecial>& specials,
          bool instant, bool simulate, int x, int y) {
    ObjectRecord* unit = unitid == 2 ? nullptr : getobject(unitid);
    if (unitid != 2 && !unit) return false;
    if (unit) x = posx(*unit), y = posy(*unit);
    const int tx = x + ox, ty = y + oy;
    bool gone = false;
    for (const CheckSpecial& s : specials) {
        if (gone) break;
        const bool thing = s.id != 2;
        if (thing && g_units.deleted.count(s.id)) {
            host_alert("Already gone");
            continue;
        }
        if (thing && (s.kind == "lock" || s.kind == "eat") &&
            (!standson(s.id, tx, ty) || queuedtomove(s.id)))
            continue;
        if (s.kind == "lock") {
            gone = unlock(unitid, x, y, s.id, tx, ty);
        } else if (s.kind == "eat") {
            const EffectDamping d = checkeffecthistory("eat");
            burst("eat", tx, ty, 10 * d.mult, {0, 3});
            shake(3);
            destroy(s.id, tx, ty);
            setsoundname("removal", 1, d.suffix);
        } else if (s.kind == "weak" && !thing && unitid != 2) {
            // A weak unit ahead is left to the interaction pass.
            breakweak(2, tx, ty);
        }
    }
    if (gone || simulate || unitid == 2) return gone;

    if (instant)
        update(unitid, tx, ty, dir);
    else if (specials.empty())
        queueupdate(*unit, tx, ty, dir); // nothing since the look above can have taken it away
    else
        queueupdate(unitid, tx, ty, dir);
    // Only the encounters, or an update made at once, can have taken the mover away since.
    if (instant || !specials.empty()) unit = getobject(unitid);
    const bool vision = g_load.spritedata && g_load.spritedata->values[VISION] != 0;
    if (unit && unit->visible && g_movement.movelist.size() < TRAIL_LIMIT && !vision) {
        if (particleson()) trail(*unit, x, y, ox, oy);
        if (unit->values[TILING] == 2)
            unit->values[VISUALDIR] = (static_cast<int>(unit->values[VISUALDIR]) + 1) % 4;
    }
    return false;
}

// ---- The takes ----------------------------------------------------------------------------------

namespace {

using SeenMap = KeyTable<size_t>;

// What a record's reason asks of its attempts, read from the word once per take.
struct ReasonKind {
    bool move = false, chill = false, shift = false;
    int nudgedir = -1; // the direction of a NUDGE reason
};

// The working data of one movecommand.
struct MoveCall {
    int debug_moves = 0; // attempts of mover records
    std::vector<MoverRecord>& still_moving = g_movement.stillmoving;
    std::vector<bool>& solved = g_movement.solved;
    std::vector<ReasonKind>& kinds = keptkinds(); // a take's reasons read
    int levelpush = -1, levelpull = -1;

    // Kept from turn to turn, as the lists in g_movement are.
    static std::vector<ReasonKind>& keptkinds() {
        static std::vector<ReasonKind> kinds;
        return kinds;
    }
};

bool nudge(const std::string& reason, int& dir) {
    static const char* const names[] = {"nudgeright", "nudgeup", "nudgeleft", "nudgedown"};
    for (int d = 0; d < 4; ++d)
        if (reason == names[d]) {
            dir = d;
            return true;
        }
    return false;
}

ReasonKind reasonkind(const std::string& reason) {
    ReasonKind k;
    k.move = reason == "move";
    k.chill = reason == "chill";
    k.shift = reason == "shift";
    int dir = 0;
    if (nudge(reason, dir)) k.nudgedir = dir;
    return k;
}

Vec2 tilecell(int tile) {
    return {tile % g_load.roomsizex, tile / g_load.roomsizex};
}

// One take's list resolved in sweeps.
class Take {
  public:
    Take(std::vector<MoverRecord>& list, MoveCall& call) : list_(list), call_(call) {}

    void resolve() {
        g_movement.intake = true;
        g_movement.words = wordsinforce();
        resetpending();
        kinds_.clear();
        // The records of a take mostly share their reason: each is read once per run of them.
        for (size_t i = 0; i < list_.size(); ++i)
            kinds_.push_back(i > 0 && list_[i].reason == list_[i - 1].reason
                                 ? kinds_.back()
                                 : reasonkind(*list_[i].reason));
        if (looks_.size() < list_.size()) looks_.resize(list_.size());
        lookof_.resize(list_.size());
        for (size_t i = 0; i < list_.size(); ++i) {
            looks_[i].kept = false;
            lookof_[i] = static_cast<std::uint32_t>(i);
        }
        keeplooks_ = std::all_of(g_features.features.begin(), g_features.features.end(),
                                 [](const RulePtr& rule) { return rule->conds.empty(); });
        g_movement.keepchainlooks = keeplooks_;
        findblocked();
        int current = 0;
        while (!list_.empty() && call_.debug_moves < g_load.movelimit) {
            int held = 0;
            const int lowest = sweep(current, held);
            current = lowest > current ? current + 1 : lowest;
            // A sweep at a state no record holds attempts nothing and only moves on to the next
            // state, so the sweeps below the lowest state held are passed at once.
            current = std::max(current, held);
            // Clearing wipes every bucket, so a sweep that remembered nothing skips it.
            if (!g_movement.movemap.empty()) g_movement.movemap.clear();
            g_movement.chainlooksused = 0;
        }
        if (list_.empty()) {
            doupdate();
            resetpending();
        }
        g_movement.intake = false;
        g_movement.keepchainlooks = false;
        g_movement.chainlooksused = 0;
        g_movement.words = {};
    }

  private:
    // One visit of the list; gives the lowest state met, and in `held` no more than the
    // lowest state a record holds once the visit is over.
    int sweep(int current, int& held) {
        current_ = current;
        std::vector<bool>& solved = call_.solved;
        solved.assign(list_.size(), false);
        int lowest = 99;
        held = 99;
        woke_ = false;
        bool anysolved = false;
        for (size_t i = 0; i < list_.size(); ++i) {
            lowest = std::min(lowest, list_[i].state);
            if (list_[i].state == current && attempt(i)) {
                solved[i] = true;
                anysolved = true;
                MoverRecord& r = list_[i];
                --r.moves;
                if (current > 0) r.state = 10;
            }
            // Only its own attempt changes a record's state, or a wake, which may lower any.
            held = std::min(held, list_[i].state);
        }
        if (woke_) held = 0;
        if (anysolved) compact();
        // move() reads the sweep's steps while it applies them, so they stay queued until then;
        // it reads only their units, so a step's encounters are moved out instead of copied.
        for (size_t k = 0; k < g_movement.movelist.size(); ++k) {
            MoveStep& s = g_movement.movelist[k];
            const std::vector<CheckSpecial> specials = std::move(s.specials);
            move(s.unitid, s.ox, s.oy, s.dir, specials, false, false, s.x, s.y);
        }
        g_movement.movelist.clear();
        return lowest;
    }

    // The records left keep their order, compacted in place; the solved ones that still owe
    // moves wait for the next round.
    void compact() {
        const std::vector<bool>& solved = call_.solved;
        size_t kept = 0;
        for (size_t i = 0; i < list_.size(); ++i) {
            if (!solved[i]) {
                if (kept != i) {
                    list_[kept] = std::move(list_[i]);
                    kinds_[kept] = kinds_[i];
                    lookof_[kept] = lookof_[i];
                }
                ++kept;
            } else if (list_[i].moves > 0) {
                call_.still_moving.push_back(list_[i]);
            }
        }
        list_.resize(kept);
        kinds_.resize(kept);
        lookof_.resize(kept);
        findblocked();
    }

    static bool isblocked(int state) { return state >= 2 && state != 10; }

    void setstate(size_t i, int state) {
        int& now = list_[i].state;
        if (isblocked(state) && !isblocked(now)) blocked_[nblocked_++] = i;
        now = state;
    }

    // Blocked movers try again behind one that stepped.
    void wakeblocked() {
        woke_ = woke_ || nblocked_ > 0;
        for (size_t k = 0; k < nblocked_; ++k)
            if (isblocked(list_[blocked_[k]].state)) list_[blocked_[k]].state = 0;
        nblocked_ = 0;
    }

    // The records in a blocked state, read afresh when the list is made or compacted; in
    // between every record that turns blocked is added by setstate. A record turns blocked at
    // most once until the next wake or compaction (it stays blocked, or steps and is done), so
    // the list of them has room for every record.
    void findblocked() {
        blocked_.resize(list_.size());
        nblocked_ = 0;
        for (size_t i = 0; i < list_.size(); ++i)
            if (isblocked(list_[i].state)) blocked_[nblocked_++] = i;
    }

    bool cango(const std::string& name, ObjectId id, int dir, int x, int y) {
        return !stuck(name, id, dir, x, y);
    }

    // What record i meets one cell ahead, and whether it swaps there. Positions change only when
    // the take ends, and without conditions a rule holds for a unit whatever stands or faces
    // elsewhere, so a look from the same cell the same way is kept until a unit is made or removed
    // or something it met gets an action (a queued step lets the mover pass).
    // `unit` is the mover's record, nullptr for an empty cell.
    template <typename Name>
    const KeptLook& lookahead(size_t i, ObjectId id, const ObjectRecord* unit, int x, int y,
                              int dir, const std::string& reason, Name name) {
        KeptLook& l = looks_[lookof_[i]];
        if (l.kept && l.x == x && l.y == y && l.dir == dir && stillgood(l)) return l;
        lookfrom(l.ahead, id, unit, x, y, dir, false, reason);
        l.swapper = false;
        if (words().swap) {
            const std::string n = name();
            l.swapper = swapat(n, id, x, y) && cango(n, id, dir, x, y);
        }
        l.kept = keeplooks_ && !l.ahead.metremoved;
        l.x = x, l.y = y, l.dir = dir;
        l.units = g_units.units.size();
        l.removed = g_units.deleted.size();
        l.actions = g_update.updatelist.size();
        return l;
    }

    static bool stillgood(KeptLook& l) {
        if (g_units.units.size() != l.units || g_units.deleted.size() != l.removed) return false;
        const std::vector<Action>& q = g_update.updatelist;
        if (q.size() < l.actions) return false;
        if (q.size() > l.actions) {
            // Whether something met has an action queued since: its last one is among them.
            syncpending();
            for (int met : l.ahead.ids)
                if (const MovementState::Queued* of =
                        g_movement.pendingupdates.find(subjectkey(met));
                    of && of->last > l.actions)
                    return false;
        }
        l.actions = q.size();
        return true;
    }

    // True when the record is solved in this sweep.
    bool attempt(size_t i) {
        MoverRecord& r = list_[i];
        const ObjectId id = r.unitid;
        const bool empty = id == 2;
        ObjectRecord* unit = empty ? nullptr : getobject(id);
        ++call_.debug_moves;
        int dir = r.dir, x = r.xpos, y = r.ypos, holder = 0;
        if (!empty) {
            if (!unit) return true;
            dir = static_cast<int>(unit->values[DIR]);
            x = posx(*unit);
            y = posy(*unit);
            holder = unit->unit.holder;
        }
        if (x == -1 || y == -1 || holder != 0) return true;
        // Only the rarer questions ask by name; a kept look holds its own answers.
        auto name = [&] { return empty ? std::string("empty") : getname(*unit); };

        // Preparation.
        bool skipped = false;
        const ReasonKind& kind = kinds_[i];
        const bool turner = kind.move || kind.chill;
        if (current_ == 0 && empty && ((kind.move && r.dir == 4) || kind.chill)) {
            r.dir = fixedrandom(0, 3);
            dir = r.dir;
            if (!cango(name(), id, dir, x, y)) skipped = true;
        }
        if (current_ == 3 && turner) {
            const int back = rotate(dir);
            const bool can = cango(name(), id, back, x, y);
            if (can) dir = back;
            if (!empty && !unit->flags[DEAD]) {
                updatedir(id, back);
                if (!can) skipped = true;
            }
        }
        if (current_ == 0 && kind.shift && !empty) {
            updatedir(id, r.dir);
            dir = r.dir;
        }
        if (dir == 4) dir = fixedrandom(0, 3);
        const int facing = dir;
        if (kind.nudgedir >= 0) dir = kind.nudgedir;
        if (words().reverse) dir = reversecheck(id, dir, x, y).dir;
        const Vec2 o = offset(dir);

        // The mover's tests.
        const KeptLook& look = lookahead(i, id, unit, x, y, dir, *r.reason, name);
        const CheckResult& ahead = look.ahead;
        const CheckResult& behind = lookbehind(id, x, y, dir, *r.reason, behind_);
        const bool swapper = look.swapper;

        // Classification.
        int verdict = -1;
        SmallList<int, 4> pushes;
        for (int code : ahead.obs) {
            int v = 0;
            if (code == 0) {
                v = 0;
            } else if (code == -1) {
                v = 2;
                if (words().push && levelrule("push")) call_.levelpush = dir;
            } else if (swapper) {
                v = 0;
            } else if (code == 1) {
                v = 2;
                if (current_ < 2) setstate(i, std::max(r.state, 2));
            } else {
                v = 1;
                if (current_ == 0)
                    setstate(i, std::max(r.state, 1));
                else
                    pushes.push_back(code);
            }
            verdict = std::max(verdict, v);
        }
        if (skipped) return true;

        for (;;) {
            if (verdict == 0) {
                step(i, facing, dir, o, x, y, ahead, behind, swapper);
                return true;
            }
            if (verdict == 1) {
                if (current_ == 0) {
                    setstate(i, std::max(r.state, 1));
                    return false;
                }
                const int px = o.x, py = o.y;
                auto at = [&](int thing, int& tx, int& ty) {
                    tx = thing == 2 ? x + px : x;
                    ty = thing == 2 ? y + py : y;
                };
                for (int thing : pushes) {
                    int tx, ty;
                    at(thing, tx, ty);
                    if (trypush(thing, o.x, o.y, dir, false, tx, ty, *r.reason) == 1) verdict = 2;
                }
                if (verdict == 1) {
                    for (int thing : pushes) {
                        int tx, ty;
                        at(thing, tx, ty);
                        g_movement.pushedunits.clear();
                        dopush(thing, o.x, o.y, dir, false, tx, ty, *r.reason);
                    }
                    verdict = 0;
                }
                continue;
            }
            // Blocked.
            if (current_ < 2) {
                setstate(i, 2);
                return false;
            }
            if (current_ < 3) {
                setstate(i, 3);
                return false;
            }
            if (turner && current_ < 4) {
                setstate(i, 4);
                return false;
            }
            // Giving up: a WEAK mover breaks where it stands.
            if (weakat(name(), id, x, y) && !safe(id, x, y)) {
                breakweak(id, x, y);
                r.moves = 1;
            }
            return true;
        }
    }

    // The record steps: queued with its encounters, swaps and pulls.
    void step(size_t i, int facing, int dir, Vec2 o, int x, int y, const CheckResult& ahead,
              const CheckResult& behind, bool swapper) {
        MoverRecord& r = list_[i];
        const ObjectId id = r.unitid;
        if (current_ > 0) wakeblocked();
        queuestep(id, o.x, o.y, facing, ahead.specials, x, y);
        if (id == 2 && r.moves > 1) {
            r.xpos = x + o.x;
            r.ypos = y + o.y;
            r.dir = dir;
        }
        const int tx = x + o.x, ty = y + o.y;
        SmallList<ObjectId, 4> swapped;
        if (swapper)
            for (int other : ahead.ids) {
                if (other == -1 || other == 0 || other == 2) continue;
                if (words().locks && isstill(other, tx, ty)) continue;
                queueupdate(other, x, y);
                swapped.push_back(other);
            }
        if (words().swap)
            for (ObjectId s : findfeatureat("", "is", "swap", tx, ty, {"still"}))
                if (s != 2 && std::find(swapped.begin(), swapped.end(), s) == swapped.end())
                    queueupdate(s, x, y);

        SmallList<int, 4> kept;
        for (int code : behind.obs) {
            if (isunit(code) || code == 2) {
                const int px = code == 2 ? x - o.x : x, py = code == 2 ? y - o.y : y;
                if (trypush(code, o.x, o.y, dir, true, px, py, *r.reason, id) == 0)
                    kept.push_back(code);
            } else if (code == -1 && words().pull && levelrule("pull")) {
                call_.levelpull = dir;
            }
        }
        for (int thing : kept) {
            const int px = thing == 2 ? x - o.x : x, py = thing == 2 ? y - o.y : y;
            g_movement.pushedunits.clear();
            dopush(thing, o.x, o.y, dir, true, px, py, *r.reason, id);
        }
    }

    std::vector<MoverRecord>& list_;
    MoveCall& call_;
    int current_ = 0;
    std::vector<ReasonKind>& kinds_ = call_.kinds; // beside list_, record for record
    std::vector<size_t>& blocked_ = g_movement.blocked; // records that may hold a blocked state
    size_t nblocked_ = 0;                               // the first of blocked_ in use
    bool woke_ = false;                                 // blocked records were woken in this sweep
    std::vector<KeptLook>& looks_ = g_movement.looks;
    std::vector<std::uint32_t>& lookof_ = g_movement.lookof; // beside list_, record for record
    bool keeplooks_ = false; // no rule has conditions
    CheckResult behind_;     // the look behind of the attempt being made
};

// A reason's text, as the records point at it.
const std::string* reasonword(std::string_view word) {
    return &wordtext(wordid(word));
}

void addrecord(std::vector<MoverRecord>& data, SeenMap& seen, long long key, MoverRecord r) {
    data.push_back(std::move(r));
    seen[static_cast<std::uint64_t>(key)] = data.size() - 1;
}

// The words the takes find their movers by, made once: a take whose word no rule files has
// no movers, and is passed over without a look-up by text.
struct TakeWords {
    KnownWord you{"you"}, you2{"you2"}, threed{"3d"}, move{"move"}, autoword{"auto"},
        chill{"chill"}, nudgeright{"nudgeright"}, nudgeup{"nudgeup"}, nudgeleft{"nudgeleft"},
        nudgedown{"nudgedown"};
};

const TakeWords& takewords() {
    static const TakeWords w;
    return w;
}

// ---- Take 1: YOU and the 3D camera ----

struct YouEntry {
    ObjectId id = 0;
    std::set<int> cells;
    int dir = 4;
};

// The entries of every YOU rule, all found before any is moved: a facing changed by the move
// could change what a rule's conditions find.
const std::vector<YouEntry>& youentries(int player, int dir1, int dir2) {
    static std::vector<YouEntry> out; // kept from turn to turn
    out.clear();
    FeatureHolders& h = g_movement.holders;
    auto add = [&](const KnownWord& rule, int dir) {
        if (!filed(rule)) return false;
        findallfeature(h, "", "is", rule.text);
        for (size_t i = 0; i < h.ids.size(); ++i) {
            out.push_back({h.ids[i], {}, dir});
            // Only the EMPTY marker has cells.
            if (h.ids[i] == 2 && i < h.cells.size()) out.back().cells = h.cells[i];
        }
        return !h.ids.empty();
    };
    const TakeWords& w = takewords();
    if (player == 1) {
        add(w.you, dir1);
    } else if (player == 2) {
        if (!add(w.you2, dir1)) add(w.you, dir1);
    } else {
        add(w.you, dir1);
        add(w.you2, dir2);
    }
    return out;
}

void take_you(std::vector<MoverRecord>& data, SeenMap& seen, int player, int dir1, int dir2,
              bool no3d) {
    static const std::string* const you = reasonword("you");
    for (const YouEntry& e : youentries(player, dir1, dir2)) {
        const int d = e.dir;
        if (e.id != 2) {
            const ObjectRecord* u = getobject(e.id);
            if (!u) continue;
            // issleep and cantmove ask under the unit's own name, which updatedir leaves.
            const PropertyAsker& asker = askerof(u->strings[UNITNAME]);
            if (asker.is(Property::Sleep, e.id)) continue;
            // updatedir does nothing for the facing the unit already has.
            if (d != 4 && static_cast<int>(u->values[DIR]) != d) updatedir(e.id, d);
            if (d == 4 || cantmove(asker, e.id, d) || seen.count(e.id)) continue;
            addrecord(data, seen, e.id, {e.id, you, 0, 1, d, posx(*u), posy(*u)});
            continue;
        }
        if (d == 4 || seen.count(2)) continue;
        for (int tile : e.cells) {
            const Vec2 c = tilecell(tile);
            if (issleep(2, c.x, c.y) || cantmove("empty", 2, d, c.x, c.y)) continue;
            addrecord(data, seen, 2, {2, you, 0, 1, d, c.x, c.y});
        }
    }

    const double target = g_load.spritedata ? g_load.spritedata->values[CAMTARGET] : 0;
    if (!filed(takewords().threed) || target == 0 || target == 0.5 || no3d) return;
    const ObjectId cam = host_getfixed(static_cast<int>(target));
    ObjectRecord* u = cam ? getobject(cam) : nullptr;
    if (!u || issleep(cam)) return;
    int facing = static_cast<int>(u->values[DIR]);
    if (dir1 == 0) facing = (facing + 3) % 4;
    if (dir1 == 2) facing = (facing + 1) % 4;
    updatedir(cam, facing);
    if (dir1 == 1 && !cantmove(u->strings[UNITNAME], cam, facing) && !seen.count(cam))
        addrecord(data, seen, cam, {cam, you, 0, 1, facing, posx(*u), posy(*u)});
}

// ---- Take 7: FEAR ----

void take_fear(std::vector<MoverRecord>& data, SeenMap& seen) {
    static const std::string* const fear = reasonword("fear");
    for (const VerbTargets& vt : getunitverbtargets("fear")) {
        const bool empty = vt.subject == "empty";
        for (const VerbTarget& t : vt.targets) {
            int x = 0, y = 0, amount = 0;
            Fears f;
            const ObjectRecord* u = nullptr;
            if (!empty) {
                u = getobject(t.id);
                if (!u) continue;
                f = findfears(t.id, t.effects);
                amount = f.amount;
                x = posx(*u);
                y = posy(*u);
            } else {
                const Vec2 c = tilecell(t.id);
                x = c.x;
                y = c.y;
                f = findfears(2, t.effects, x, y);
                amount = static_cast<int>(t.effects.size());
            }
            if (!f.found || amount <= 0) continue;
            if (!empty) {
                if (issleep(t.id)) continue;
                updatedir(t.id, f.dir);
                if (cantmove(u->strings[UNITNAME], t.id, f.dir)) continue;
            } else if (issleep(2, x, y) || cantmove("empty", 2, f.dir, x, y)) {
                continue;
            }
            const long long key = empty ? t.id + 200 : t.id;
            if (const size_t* at = seen.find(static_cast<std::uint64_t>(key))) {
                ++data[*at].moves;
                continue;
            }
            addrecord(data, seen, key, {empty ? 2 : t.id, fear, 0, amount, f.dir, x, y});
        }
    }
}

// ---- Take 8: SHIFT ----

void take_shift(std::vector<MoverRecord>& data, SeenMap& seen) {
    static const std::string* const shift = reasonword("shift");
    for (ObjectId s : findallfeature("", "is", "shift", true).ids) {
        const ObjectRecord* shifter = getobject(s);
        if (!shifter) continue;
        const int sx = posx(*shifter), sy = posy(*shifter);
        const int sdir = static_cast<int>(shifter->values[DIR]);
        const std::vector<ObjectId> here = findallhere(sx, sy);
        if (here.size() < 2) continue;
        for (ObjectId u : here) {
            if (u == s || !floating(u, s) || isstill_or_locked(u, sx, sy, sdir)) continue;
            if (const size_t* at = seen.find(static_cast<std::uint64_t>(u))) {
                ++data[*at].moves;
                continue;
            }
            addrecord(data, seen, u, {u, shift, 0, 1, sdir, sx, sy});
        }
    }
    if (!levelrule("shift")) return;
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* u : units) {
        const ObjectId id = u->fixed;
        if (!getobject(id) || !floating_level(id)) continue;
        updatedir(id, g_movement.mapdir);
        const int x = posx(*u), y = posy(*u);
        if (isstill_or_locked(id, x, y, g_movement.mapdir) || issleep(id)) continue;
        data.push_back({id, shift, 0, 1, static_cast<int>(u->values[DIR]), x, y});
    }
}

// ---- The level's own moves ----

void scrollroom(double dx, double dy) {
    host_scrollroom(dx, dy);
}

// The level steps one cell's worth of drawing in the direction and takes it as its facing.
void levelstep(int dir) {
    const Vec2 o = offset(dir);
    const double ts = g_load.tilesize;
    addundo(UndoLevelUpdate{g_load.Xoffset, g_load.Yoffset, g_load.Xoffset + o.x * ts,
                            g_load.Yoffset + o.y * ts, g_movement.mapdir, dir});
    scrollroom(o.x * ts, o.y * ts);
    if (dir != 4) g_movement.mapdir = dir;
    g_undo.updateundo = true;
}

void levelyou(int player, int dir1, int dir2) {
    std::vector<FeaturePair> rules;
    auto add = [&](const char* effect) {
        const auto found = findfeature("level", "is", effect);
        rules.insert(rules.end(), found.begin(), found.end());
        return !found.empty();
    };
    int dir = dir1;
    if (player == 1) {
        add("you");
    } else if (player == 2) {
        if (!add("you2")) add("you");
    } else {
        const bool you = add("you");
        if (add("you2") && !you) dir = dir2;
    }
    const bool moves = std::any_of(rules.begin(), rules.end(), [](const FeaturePair& p) {
        return p.conds && testcond(*p.conds, 1);
    });
    if (!moves) return;
    if (indexed("reverse")) dir = reversecheck(1, dir).dir;
    if (cantmove("level", 1, dir)) return;
    levelstep(dir);
}

// The take's list, in the kept buffer.
std::vector<MoverRecord>& buildtake(int take, int player, int dir1, int dir2, bool no3d) {
    std::vector<MoverRecord>& data = g_movement.takelist;
    data.clear();
    SeenMap& seen = g_movement.seen;
    seen.clear();
    auto rule = [&](const KnownWord& word) {
        if (!filed(word)) return;
        FeatureHolders& h = g_movement.holders;
        findallfeature(h, "", "is", word.text);
        add_moving_units(word.text, h.ids, data, seen, h.cells);
    };
    const TakeWords& w = takewords();
    switch (take) {
    case 1:
        take_you(data, seen, player, dir1, dir2, no3d);
        break;
    case 2:
        rule(w.move);
        rule(w.autoword);
        rule(w.chill);
        break;
    case 3:
        rule(w.nudgeright);
        break;
    case 4:
        rule(w.nudgeup);
        break;
    case 5:
        rule(w.nudgeleft);
        break;
    case 6:
        rule(w.nudgedown);
        break;
    case 7:
        take_fear(data, seen);
        break;
    case 8:
        take_shift(data, seen);
        break;
    }
    return data;
}

// The records that still owe moves become the list, read afresh: a unit from where it now
// stands.
void repeatlist(std::vector<MoverRecord>& list, std::vector<MoverRecord>& still) {
    list.clear();
    for (MoverRecord& r : still) {
        if (r.unitid != 2) {
            const ObjectRecord* u = getobject(r.unitid);
            r.dir = u ? static_cast<int>(u->values[DIR]) : 4;
            r.xpos = u ? posx(*u) : -1;
            r.ypos = u ? posy(*u) : -1;
        }
        list.push_back(std::move(r));
    }
    still.clear();
}

void toocomplex() {
    g_rules.HACK_INFINITY = 200;
    destroylevel("toocomplex");
}

// Actions applied, rules rebuilt, conversions, the after-move pass, the map cursors and the
// 3D view.
void aftermove(int ox, int oy, int dir, bool no3d) {
    doupdate();
    code();
    conversion();
    doupdate();
    code();
    moveblock();
    mapcursor_move(ox, oy, dir);
    if (g_units.units.empty() || no3d) return;
    if (!findallfeature("", "is", "3d", true).ids.empty())
        visionmode(1);
    else if (g_load.spritedata && g_load.spritedata->values[VISION] == 1 &&
             findfeature("", "is", "3d").empty())
        visionmode(0);
}

} // namespace

void add_moving_units(const std::string& rule, const std::vector<ObjectId>& newdata,
                      std::vector<MoverRecord>& data, KeyTable<size_t>& seen,
                      const std::vector<std::set<int>>& empty) {
    const std::string* reason = reasonword(rule);
    int nudgedir = 4;
    const bool nudged = nudge(rule, nudgedir);
    const bool chill = rule == "chill";
    for (size_t i = 0; i < newdata.size(); ++i) {
        const ObjectId id = newdata[i];
        if (id != 2) {
            const ObjectRecord* u = getobject(id);
            if (!u) continue;
            const PropertyAsker& asker = askerof(u->strings[UNITNAME]);
            const bool asleep = asker.is(Property::Sleep, id);
            if (chill && !asleep) updatedir(id, fixedrandom(0, 3));
            const int dir = nudged ? nudgedir : static_cast<int>(u->values[DIR]);
            if (asleep || cantmove(asker, id, dir)) continue;
            if (const size_t* at = seen.find(static_cast<std::uint64_t>(id))) {
                ++data[*at].moves;
                continue;
            }
            addrecord(data, seen, id, {id, reason, 0, 1, 4, posx(*u), posy(*u)});
            continue;
        }
        const long long key = static_cast<long long>(i + 1) * 1000 + 2;
        if (seen.count(key) || i >= empty.size()) continue;
        for (int tile : empty[i]) {
            const Vec2 c = tilecell(tile);
            if (issleep(2, c.x, c.y) || cantmove("empty", 2, nudgedir, c.x, c.y)) continue;
            addrecord(data, seen, key, {2, reason, 0, 1, emptydir(c.x, c.y), c.x, c.y});
        }
    }
}

void movecommand(int ox, int oy, int dir, int playerid, int dir2, bool no3d) {
    statusblock({}, false, true);
    g_movement.movelist.clear();
    MoveCall call;

    levelyou(playerid, dir, dir2);

    for (int take = 1; take <= 8; ++take) {
        std::vector<MoverRecord>& list = buildtake(take, playerid, dir, dir2, no3d);
        if (take >= 3 && take <= 6 && list.empty()) continue;
        for (;;) {
            Take(list, call).resolve();
            if (call.debug_moves >= g_load.movelimit) {
                toocomplex();
                return;
            }
            if (call.still_moving.empty()) break;
            repeatlist(list, call.still_moving);
        }
    }

    if (call.levelpush >= 0) levelstep(call.levelpush);
    if (call.levelpull >= 0) levelstep(call.levelpull);

    if (g_movement.HACK_MOVES >= PUSH_LIMIT) {
        g_movement.HACK_MOVES = 0;
        g_rules.HACK_INFINITY = 200;
        destroylevel("infinity");
        return;
    }
    aftermove(ox, oy, dir, no3d);
}

} // namespace rg
