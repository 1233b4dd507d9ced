#include "turn/aftermove.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "level/values.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rg {

namespace {

// ---- Shared helpers -----------------------------------------------------------------------

int cellx(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[XPOS]);
}
int celly(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[YPOS]);
}
int facing(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[DIR]);
}
int gameidof(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[ID]);
}

bool registered(ObjectId id) {
    // An id is never given twice, so a live object is registered exactly when its own record
    // is listed: one look-up instead of a walk of the registry.
    if (ObjectRecord* unit = getobject(id)) return g_units.units.contains(unit);
    const auto& units = g_units.units;
    return std::any_of(units.begin(), units.end(),
                       [id](const ObjectRecord* u) { return u->fixed == id; });
}

// The per-turn marks of a unit ("tele", "fallen").
bool marked(ObjectId id, const char* mark) {
    auto it = g_movement.objectdata.find(id);
    return it != g_movement.objectdata.end() && it->second.count(mark) != 0;
}
void mark(ObjectId id, const char* name, double value) {
    g_movement.objectdata[id][name] = value;
}

bool blocked(const CondList& conds) {
    return !conds.empty() && conds.front().word == "never";
}

// Particle counts shrink for an effect repeated within a turn.
int damped(int base, const EffectDamping& d) {
    return static_cast<int>(base * d.mult);
}

// The host removes a unit that has been unregistered already with its quiet removal style.
void removequietly(ObjectId id) {
    host_specialremove(id, 2);
}

// ---- FOLLOW -------------------------------------------------------------------------------

// Which way a unit at distance (dx, dy) turns to face a thing: vertically unless the thing
// lies further sideways than up or down.
int towards(int dx, int dy) {
    if (std::abs(dx) <= std::abs(dy)) return dy >= 0 ? 3 : 1;
    return dx > 0 ? 0 : 2;
}

// The names the unit follows under the rules of its own name that hold for it.
std::vector<std::string> followtargets(const ObjectRecord& unit) {
    const std::string name = getname(unit);
    auto it = g_features.featureindex.find(name);
    if (it == g_features.featureindex.end()) return {};
    std::vector<RulePtr> holding;
    for (const RulePtr& r : it->second)
        if (!blocked(r->conds) && testcond(r->conds, unit.fixed)) holding.push_back(r);
    return xthis(holding, name, "follow");
}

// What the scan of a FOLLOW unit's candidates found.
struct FollowChoice {
    std::optional<int> dir; // the facing to take: toward the nearest candidate
    bool kept = false;      // the followed unit is still beside it
    const ObjectRecord* preferred = nullptr;
    const ObjectRecord* fallback = nullptr;
    int preferreddir = 4, fallbackdir = 4;
};

// Among equally near candidates the later one wins, so the choice depends on the scan order;
// of the adjacent ones the one ahead is preferred, then the one to the left, then the right.
FollowChoice scanfollow(const ObjectRecord& unit, const std::vector<std::string>& targets) {
    FollowChoice c;
    const int ux = cellx(unit), uy = celly(unit), own = facing(unit);
    const int left = (own + 1) % 4, right = (own + 3) % 4;
    bool ahead = false, onleft = false;
    int best = 9999;
    for (const std::string& target : targets)
        for (ObjectId id : findall(target, {})) {
            const ObjectRecord* other = getobject(id);
            if (!other || id == unit.fixed) continue;
            const int dx = cellx(*other) - ux, dy = celly(*other) - uy;
            const int d = std::abs(dx) + std::abs(dy);
            const int dir = towards(dx, dy);
            if (d > 0 && d <= best) {
                best = d;
                c.dir = dir;
            }
            if (d != 1) continue;
            if (gameidof(*other) == unit.unit.followed) {
                c.kept = true;
                return c;
            }
            c.fallback = other;
            c.fallbackdir = dir;
            if (dir == own) {
                ahead = true;
                c.preferred = other;
                c.preferreddir = dir;
            } else if (!ahead && dir == left) {
                onleft = true;
                c.preferred = other;
                c.preferreddir = dir;
            } else if (!ahead && !onleft && dir == right) {
                c.preferred = other;
                c.preferreddir = dir;
            }
        }
    return c;
}

void setfollowed(ObjectRecord& unit, int after, int written, bool levelstart) {
    if (!levelstart)
        addundo(UndoFollowed{gameidof(unit), unit.unit.followed, written, unit.strings[UNITNAME]});
    unit.unit.followed = after;
}

void followunit(ObjectRecord& unit, bool levelstart) {
    const std::vector<std::string> targets = followtargets(unit);
    if (targets.empty() || unit.flags[DEAD]) return;
    FollowChoice c = scanfollow(unit, targets);
    if (!c.kept) {
        if (const ObjectRecord* chosen = c.preferred ? c.preferred : c.fallback) {
            setfollowed(unit, gameidof(*chosen), gameidof(*chosen), levelstart);
            c.dir = c.preferred ? c.preferreddir : c.fallbackdir;
        } else if (unit.unit.followed > -1) {
            setfollowed(unit, -1, 0, levelstart);
        }
    }
    if (c.dir) updatedir(unit.fixed, *c.dir, levelstart);
}

void follow(bool levelstart) {
    for (const FeaturePair& rule : findfeature("", "follow", ""))
        for (ObjectId id : findall(rule.name, *rule.conds)) {
            ObjectRecord* unit = getobject(id);
            if (!unit || issleep(id, cellx(*unit), celly(*unit))) continue;
            followunit(*unit, levelstart);
        }
}

// ---- BACK ---------------------------------------------------------------------------------

// The unit's own changes in the record are undone by queued actions, so that it ends where it
// stood, facing as it faced, before the earliest of them.
void backupdate(const ObjectRecord& unit, const UndoUpdate& l) {
    Action a;
    if (l.oldx != l.newx || l.oldy != l.newy) {
        a.kind = "update";
        a.x = l.oldx;
        a.y = l.oldy;
    } else {
        a.kind = "updatedir";
    }
    a.dir = l.olddir;
    addaction(unit.fixed, a);
    mark(unit.fixed, "tele", 1);
}

bool listed(const std::vector<int>& ids, int gameid) {
    return std::find(ids.begin(), ids.end(), gameid) != ids.end();
}

// Brings back a unit that the record says was removed, on the cell of the BACK unit.
ObjectRecord* restore(const UndoRemove& l, int x, int y, const UndoRecord& rec) {
    auto cls = g_load.unitreference.find(l.name);
    if (cls == g_load.unitreference.end()) {
        host_alert("Couldn't find object for " + l.name + "!");
        return nullptr;
    }
    ObjectRecord* unit = getobject(host_emptycreate(cls->second, x, y));
    if (!unit) return nullptr;
    fillfromremove(*unit, l, x, y);
    if (unit->className == "level") host_setcolourfromstring(unit->fixed, l.colour);
    addunit(unit->fixed, true);
    dynamic(unit->fixed);
    // Registration resets these; the unit takes back what it had.
    unit->unit.followed = l.followed;
    unit->unit.back_init = l.back_init;
    unit->unit.originalname = l.originalname;
    unit->strings[UNITSIGNTEXT] = l.signtext;
    if (unit->strings[UNITTYPE] == "text" || listed(rec.wordunits, l.gameid) ||
        listed(rec.wordrelatedunits, l.gameid))
        g_rules.updatecode = 1;
    return unit;
}

// The BACK unit has rewound to the turn it was made in: it turns back into what it was made
// from (restored on its current cell), or vanishes when it was made from nothing.
void unmake(ObjectRecord& unit, const UndoCreate& made, const UndoRecord& rec) {
    const int x = cellx(unit), y = celly(unit);
    std::vector<ObjectRecord*> restored;
    for (const UndoLine& line : rec.lines)
        if (const auto* l = undoline<UndoRemove>(line); l && l->gameid == made.basegameid)
            if (ObjectRecord* r = restore(*l, x, y, rec)) restored.push_back(r);
    addundo(removeundoline(unit));
    for (const ObjectRecord* r : restored) {
        const std::string& name = r->strings[UNITNAME];
        addundo(UndoCreate{name, gameidof(*r), gameidof(*r), "back", x, y, facing(*r)});
        host_alert("added undo for " + name + " with ID " + std::to_string(gameidof(*r)));
    }
    const ObjectId id = unit.fixed;
    delunit(id);
    dynamicat(x, y);
    removequietly(id);
}

// Plays one record of the history backwards for the unit. The record is read from a copy:
// the lines written meanwhile go into the open record, which may be the one being read.
void rewind(ObjectRecord& unit, const UndoRecord& rec) {
    const int gameid = gameidof(unit);
    for (const UndoLine& line : rec.lines) {
        if (const auto* u = std::get_if<UndoUpdate>(&line); u && u->gameid == gameid) {
            backupdate(unit, *u);
        } else if (const auto* c = std::get_if<UndoCreate>(&line); c && c->gameid == gameid) {
            unmake(unit, *c, rec);
            return; // the unit is gone; older lines cannot name it
        }
    }
}

// Every turn played moves the reading position two records further back, one turn further
// into the past.
void back() {
    for (ObjectId id : findallfeature("", "is", "back", true).ids) {
        ObjectRecord* unit = getobject(id);
        if (!unit || !registered(id)) continue;
        const int n = static_cast<int>(g_undo.undobuffer.size());
        const int record = 2 * (n - unit->unit.back_init) + 1;
        if (record > n || unit->unit.back_init <= 0 || unit->flags[DEAD]) continue;
        particles("wonder", cellx(*unit), celly(*unit), 1, {3, 0});
        g_undo.updateundo = true;
        if (record < 1) continue;
        const UndoRecord rec = g_undo.undobuffer[static_cast<size_t>(record - 1)];
        rewind(*unit, rec);
    }
    doupdate();
}

// ---- TELE ---------------------------------------------------------------------------------

// A unit under two TELE rules stands in the list twice, and so is twice as likely a target.
std::vector<const ObjectRecord*> teletargets(const std::vector<ObjectId>& teles,
                                             const ObjectRecord& from) {
    std::vector<const ObjectRecord*> out;
    const std::string name = getname(from);
    for (ObjectId id : teles) {
        const ObjectRecord* t = id != from.fixed ? getobject(id) : nullptr;
        if (t && registered(id) && !t->flags[DEAD] && getname(*t) == name) out.push_back(t);
    }
    return out;
}

bool teleportable(ObjectId id, const ObjectRecord& tele, int x, int y) {
    const ObjectRecord* unit = getobject(id);
    return unit && id != tele.fixed && !isstill(id, x, y) && floating(id, tele.fixed, x, y) &&
           !unit->flags[DEAD] && !marked(id, "tele") && getname(*unit) != getname(tele);
}

void teleport(ObjectId id, int x, int y, const ObjectRecord& dest) {
    const int tx = cellx(dest), ty = celly(dest);
    mark(id, "tele", 1);
    update(id, tx, ty);
    const EffectDamping d = checkeffecthistory("tele");
    particles("glow", x, y, damped(5, d), {1, 4});
    particles("glow", tx, ty, damped(5, d), {1, 4});
    setsoundname("turn", 6, d.suffix);
}

void tele(const std::vector<ObjectId>& teles) {
    for (ObjectId tid : teles) {
        const ObjectRecord* t = getobject(tid);
        if (!t || !registered(tid) || isgone(tid)) continue;
        const int x = cellx(*t), y = celly(*t);
        for (ObjectId id : findallhere(x, y)) {
            if (!teleportable(id, *t, x, y) || teles.size() < 2) continue;
            const auto dests = teletargets(teles, *t);
            if (dests.empty()) continue;
            const int pick = fixedrandom(1, static_cast<int>(dests.size()));
            teleport(id, x, y, *dests[static_cast<size_t>(pick - 1)]);
        }
    }
}

// ---- SHIFT --------------------------------------------------------------------------------

// The facing is set directly, the SHIFT unit's own even for a REVERSE unit; the line is
// written even when the facing stays, but only a change keeps the turn.
void shiftunit(ObjectRecord& other, const ObjectRecord& shift) {
    const int x = cellx(other), y = celly(other), before = facing(other), after = facing(shift);
    addundo(UndoUpdate{other.strings[UNITNAME], x, y, before, x, y, after, gameidof(other)});
    other.values[DIR] = after;
    if (before != after) g_undo.updateundo = true;
}

void shift(const std::vector<ObjectId>& shifts) {
    for (ObjectId sid : shifts) {
        const ObjectRecord* s = getobject(sid);
        if (!s || !registered(sid)) continue;
        const int x = cellx(*s), y = celly(*s);
        const std::vector<ObjectId> others = findallhere(x, y, sid);
        if (others.empty() || isgone(sid)) continue;
        for (ObjectId id : others) {
            ObjectRecord* other = getobject(id);
            if (!other || !floating(sid, id, x, y)) continue;
            if (issleep(sid, x, y) || other->flags[DEAD]) continue;
            shiftunit(*other, *s);
        }
    }
}

// ---- FALL ---------------------------------------------------------------------------------

// Directions as the grid counts them: 0 right, 1 up, 2 left, 3 down.
constexpr int RIGHT = 0, UP = 1, LEFT = 2, DOWN = 3;

struct FallCheck {
    ObjectId id = 0;
    int dir = DOWN;
};

struct FallLists {
    std::array<std::vector<ObjectId>, 4> bydir; // indexed by direction
};

FallLists gatherfallers() {
    FallLists f;
    f.bydir[DOWN] = findallfeature("", "is", "fall", true).ids;
    f.bydir[RIGHT] = findallfeature("", "is", "fallright", true).ids;
    f.bydir[UP] = findallfeature("", "is", "fallup", true).ids;
    f.bydir[LEFT] = findallfeature("", "is", "fallleft", true).ids;
    return f;
}

// A REVERSE faller falls the other way: its entry moves once to the opposite list.
void reversefallers(FallLists& f) {
    if (!g_features.featureindex.count("reverse")) return;
    std::array<std::vector<ObjectId>, 4> stay, moved;
    for (int dir = 0; dir < 4; ++dir)
        for (ObjectId id : f.bydir[static_cast<size_t>(dir)]) {
            const ObjectRecord* unit = getobject(id);
            const bool reversed = unit && reversecheck(id, 0, cellx(*unit), celly(*unit)).dir != 0;
            (reversed ? moved[static_cast<size_t>(rotate(dir))] : stay[static_cast<size_t>(dir)])
                .push_back(id);
        }
    for (size_t dir = 0; dir < 4; ++dir) {
        f.bydir[dir] = stay[dir];
        f.bydir[dir].insert(f.bydir[dir].end(), moved[dir].begin(), moved[dir].end());
    }
}

using FallCounters = std::map<ObjectId, std::array<int, 4>>;

// Opposite falls of one unit cancel one for one: an up entry takes back a down entry, a left
// entry a right one.
std::vector<FallCheck> buildchecks(const FallLists& f, FallCounters& counters) {
    std::vector<FallCheck> checks;
    for (int dir : {DOWN, RIGHT, UP, LEFT})
        for (ObjectId id : f.bydir[static_cast<size_t>(dir)]) {
            checks.push_back({id, dir});
            auto& c = counters[id];
            ++c[static_cast<size_t>(dir)];
            const size_t opposite = static_cast<size_t>(rotate(dir));
            if ((dir == UP || dir == LEFT) && c[opposite] > 0) {
                --c[opposite];
                --c[static_cast<size_t>(dir)];
            }
        }
    return checks;
}

bool canfall(const FallCheck& fc, const FallCounters& counters) {
    const ObjectRecord* unit = getobject(fc.id);
    if (!unit || unit->flags[DEAD]) return false;
    auto c = counters.find(fc.id);
    if (c == counters.end() || c->second[static_cast<size_t>(fc.dir)] <= 0) return false;
    auto data = g_movement.objectdata.find(fc.id);
    if (data != g_movement.objectdata.end())
        if (auto fallen = data->second.find("fallen");
            fallen != data->second.end() && static_cast<int>(fallen->second) != fc.dir)
            return false;
    return !cantmove(getname(*unit), fc.id, fc.dir, cellx(*unit), celly(*unit));
}

// WEAK things the faller landed in break under it.
void breakweak(const std::vector<int>& weak, int x, int y) {
    for (int id : weak) {
        if (!registered(id)) continue;
        delete_(id, x, y);
        const EffectDamping d = checkeffecthistory("weak");
        particles("destroy", x, y, damped(5, d), {0, 3});
        if (g_load.generaldata) g_load.generaldata->values[SHAKE] = 3;
        setsoundname("removal", 1, d.suffix);
    }
}

enum class Step { Landed, Kept };

// One cell of a fall. Falling never pushes: anything in the way but passable things and
// specials stops it.
Step fallstep(const ObjectRecord* unit, int dir) {
    const ObjectId id = unit->fixed;
    const int x = cellx(*unit), y = celly(*unit);
    const Vec2 off = ndirs[static_cast<size_t>(dir)];
    const CheckResult met = check(id, x, y, dir, false, "fall");
    if (std::any_of(met.obs.begin(), met.obs.end(), [](int o) { return o != 0; }))
        return Step::Landed;
    std::vector<int> weak;
    for (const CheckSpecial& s : met.specials)
        if (s.kind == "weak" && s.id != 2) weak.push_back(s.id);
    if (!met.specials.empty() &&
        move(id, off.x, off.y, facing(*unit), met.specials, true, true, x, y))
        return Step::Landed;
    update(id, x + off.x, y + off.y);
    breakweak(weak, x + off.x, y + off.y);
    return Step::Kept;
}

// Moves the faller as far as it goes; true when it moved at all.
bool fallfar(const FallCheck& fc, int& steps) {
    bool moved = false;
    while (steps < FALL_LIMIT) {
        // A live record is registered exactly when it is listed (see registered).
        ObjectRecord* unit = getobject(fc.id);
        if (!unit || !g_units.units.contains(unit)) break;
        const Vec2 off = ndirs[static_cast<size_t>(fc.dir)];
        if (!inbounds(cellx(*unit) + off.x, celly(*unit) + off.y, 0)) break;
        ++steps;
        if (fallstep(unit, fc.dir) == Step::Landed) break;
        moved = true;
    }
    return moved;
}

} // namespace

void moveblock(bool levelstart) {
    std::vector<ObjectId> shifts, teles;
    if (!levelstart) {
        shifts = findallfeature("", "is", "shift", true).ids;
        teles = findallfeature("", "is", "tele", true).ids;
    }
    follow(levelstart);
    if (levelstart) return;
    back();
    tele(teles);
    shift(shifts);
    doupdate();
}

void fallblock() {
    // A fall asks the movement's questions of every cell it passes; only the words some rule
    // uses are asked about, as in a take. The rules do not change while things fall.
    struct Words {
        WordsInForce saved = g_movement.words;
        Words() { g_movement.words = wordsinforce(); }
        ~Words() { g_movement.words = saved; }
    } words;
    FallLists lists = gatherfallers();
    reversefallers(lists);
    FallCounters counters;
    const std::vector<FallCheck> checks = buildchecks(lists, counters);
    // The first direction each unit was given to fall in this pass.
    std::vector<FallCheck> given;
    int steps = 0;
    bool moved = true;
    while (moved && steps < FALL_LIMIT) {
        moved = false;
        for (const FallCheck& fc : checks) {
            if (!canfall(fc, counters)) continue;
            if (!marked(fc.id, "fallen")) given.push_back(fc);
            if (fallfar(fc, steps)) moved = true;
        }
    }
    if (steps >= FALL_LIMIT) {
        g_rules.HACK_INFINITY = 200;
        destroylevel("infinity");
        return;
    }
    for (const FallCheck& fc : given)
        if (!marked(fc.id, "fallen")) mark(fc.id, "fallen", fc.dir);
}

} // namespace rg
