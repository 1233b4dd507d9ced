#include "rules/tools.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/load.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/groupmembers.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace rg {

namespace {

const std::array<const char*, 4> FACINGS{"right", "up", "left", "down"};

bool indexed(const std::string& word) {
    return g_features.featureindex.count(word) != 0;
}

int valueof(const ObjectRecord& unit, int slot) {
    return static_cast<int>(unit.values[slot]);
}

// A unit's full name (a text unit's own "text_" name), "level" or "empty". The text lives as
// long as the unit's record, or for good.
const std::string& fullname(ObjectId id) {
    static const std::string level = "level", empty = "empty", none;
    if (id == 1) return level;
    if (id == 2) return empty;
    const ObjectRecord* unit = getobject(id);
    return unit ? unit->strings[UNITNAME] : none;
}

bool property(ObjectId id, Property p, int x, int y) {
    return askerof(fullname(id)).is(p, id, x, y);
}

int levellayer() {
    for (const FeaturePair& p : findfeature("level", "is", "float"))
        if (testcond(*p.conds, 1)) return 1;
    return 0;
}

// The float layer of a unit, an empty cell at (x, y) or the level.
int layerof(ObjectId id, int x, int y) {
    if (id == 1) return levellayer();
    if (id == 2) return hasfeature("empty", "is", "float", 2, x, y) ? 1 : 0;
    const ObjectRecord* unit = getobject(id);
    return unit ? valueof(*unit, FLOAT) : 0;
}

bool isfacing(int dir) {
    return dir >= 0 && dir <= 3;
}

// Whether a unit of the name other than the fearing one, and not broken, stands on the cell;
// "empty" is found on a cell the unit map lists nothing on.
bool feared(const std::string& name, int x, int y, ObjectId self) {
    if (name != "empty") return !findtype(name, {}, x, y, self, true).empty();
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    return it == g_unitmap.unitmap.end() || it->second.empty();
}

// Whether fleeing in the direction is open: no edge or stop, and the first thing pushed
// there can go.
bool canflee(ObjectId unitid, int x, int y, int dir) {
    const Vec2 step = ndirs[static_cast<size_t>(dir)];
    const CheckResult met = check(unitid, x, y, dir);
    for (int code : met.obs)
        if (code == -1 || code == 1) return false;
    for (int code : met.obs) {
        if (code == 0) continue;
        const bool cell = code == 2;
        return trypush(code, step.x, step.y, dir, false, cell ? x + step.x : x,
                       cell ? y + step.y : y, "fear", unitid) == 0;
    }
    return true;
}

// The facing toward the nearest unit of the name; a later unit wins a tie, a diagonal counts
// as vertical. 4 when none stands apart from the cell.
int towardnearest(const std::string& name, int x, int y) {
    int best = std::numeric_limits<int>::max(), dir = 4;
    for (ObjectId id : g_units.unitlists[name]) {
        const ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        const int dx = valueof(*unit, XPOS) - x, dy = valueof(*unit, YPOS) - y;
        const int dist = std::abs(dx) + std::abs(dy);
        if (dist <= 0 || dist > best) continue;
        best = dist;
        if (std::abs(dx) <= std::abs(dy))
            dir = dy >= 0 ? 3 : 1;
        else
            dir = dx > 0 ? 0 : 2;
    }
    return dir;
}

} // namespace

bool floating(ObjectId id1, ObjectId id2, int x1, int y1, std::optional<int> x2,
              std::optional<int> y2) {
    return layerof(id1, x1, y1) == layerof(id2, x2.value_or(x1), y2.value_or(y1));
}

bool floating_level(ObjectId id, std::optional<int> x, std::optional<int> y) {
    int other = 0;
    if (id == 2) {
        if (x && y)
            other = hasfeature("empty", "is", "float", 2, *x, *y) ? 1 : 0;
        else
            other = findallfeature("empty", "is", "float").ids.empty() ? 0 : 1;
    } else if (const ObjectRecord* unit = getobject(id)) {
        other = valueof(*unit, FLOAT);
    }
    return levellayer() == other;
}

bool issafe(ObjectId unitid, int x, int y) {
    return property(unitid, Property::Safe, x, y);
}

bool issleep(ObjectId unitid, int x, int y) {
    return property(unitid, Property::Sleep, x, y);
}

bool isstill(ObjectId unitid, int x, int y) {
    return property(unitid, Property::Still, x, y);
}

bool isstill_or_locked(ObjectId unitid, int x, int y, int dir) {
    return cantmove(fullname(unitid), unitid, dir, x, y);
}

bool cantmove(const std::string& name, ObjectId unitid, int dir, int x, int y) {
    return cantmove(askerof(name), unitid, dir, x, y);
}

bool cantmove(const PropertyAsker& asker, ObjectId unitid, int dir, int x, int y) {
    if (asker.is(Property::Still, unitid, x, y)) return true;
    if (!isfacing(dir)) return false;
    // The movement's table of words in force answers without hashing the word; a store in
    // the middle of a rebuild is asked directly.
    const bool reverse = g_features.settled ? wordsinforce().reverse : indexed("reverse");
    if (reverse) dir = reversecheck(unitid, dir, x, y).dir;
    if (!isfacing(dir)) return false;
    const auto locked = static_cast<int>(Property::LockedRight) + dir;
    return asker.is(static_cast<Property>(locked), unitid, x, y);
}

int isitbroken(const std::string& name, ObjectId id, int x, int y,
               const CheckedConds* checkedconds) {
    return hasfeature(name, "is", "broken", id, x, y, checkedconds, true) ? 1 : 0;
}

int reversedir(int dir) {
    return isfacing(dir) ? (dir + 2) % 4 : dir;
}

Reversed reversecheck(ObjectId unitid, int dir, int x, int y, int ox, int oy) {
    std::string name = unitid == 1 ? "level" : "empty";
    if (unitid != 1 && unitid != 2) {
        const ObjectRecord* unit = getobject(unitid);
        name = unit ? getname(*unit) : "";
    }
    Reversed out{dir, ox, oy};
    // An even number of REVERSE rules cancels out.
    if (hasfeature_count(name, "is", "reverse", unitid, x, y) % 2 == 1) {
        out.dir = reversedir(dir);
        if (ox != 0 || oy != 0) out = {out.dir, -ox, -oy};
    }
    return out;
}

bool isgone(ObjectId unitid) {
    const ObjectRecord* unit = getobject(unitid);
    if (!unit || issafe(unitid)) return false;
    const int x = valueof(*unit, XPOS), y = valueof(*unit, YPOS);
    const std::string name = unit->strings[UNITNAME];
    auto is = [&](const char* effect) { return hasfeature(name, "is", effect, unitid, x, y); };
    auto sharedwith = [&](const std::vector<ObjectId>& ids, bool itself) {
        return std::any_of(ids.begin(), ids.end(), [&](ObjectId other) {
            return (itself || other != unitid) && floating(other, unitid, x, y);
        });
    };
    auto partner = [&](const char* effect) {
        return sharedwith(findfeatureat("", "is", effect, x, y), true);
    };
    const std::vector<ObjectId> eaters = findfeatureat("", "eat", name, x, y);
    if (std::any_of(eaters.begin(), eaters.end(), [&](ObjectId e) { return e != unitid; }))
        return true;
    if (sharedwith(findfeatureat("", "is", "sink", x, y), false)) return true;
    if ((is("you") || is("you2") || is("3d")) && partner("defeat")) return true;
    if (is("melt") && partner("hot")) return true;
    if (is("shut") && partner("open")) return true;
    if (is("open") && partner("shut")) return true;
    return is("weak") && sharedwith(findallhere(x, y, unitid), false);
}

int simplecheck(int x, int y, bool noempty, const CheckedConds* checkc) {
    const auto obstacles = findobstacle(x, y);
    for (int id : obstacles) {
        if (id == -1) return -1;
        const ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        const std::string name = getname(*unit);
        auto is = [&](const char* e) { return hasfeature(name, "is", e, id, x, y, checkc); };
        if ((is("stop") || is("push") || is("pull")) && !is("hide") && !is("phantom")) return 1;
    }
    if (!obstacles.empty() || noempty) return 0;
    auto is = [&](const char* e) { return hasfeature("empty", "is", e, 2, x, y, checkc); };
    return (is("stop") || is("push") || is("pull")) && !is("phantom") && !is("hide") ? 2 : 0;
}

int emptydir(int x, int y, const CheckedConds* cconds) {
    auto it = g_features.featureindex.find("empty");
    if (it == g_features.featureindex.end()) return 4;
    // A FACING condition must not ask for the facing being computed.
    const std::vector<std::string> autofail{"facing"};
    auto holds = [&](const Rule& r) { return testcond(r.conds, 2, x, y, autofail, 0, cconds); };
    // SLEEP is asked with the caller's set, so that a FACING condition on EMPTY IS SLEEP finds
    // its own list marked and ends instead of asking for this facing again.
    auto asleep = [&] { return hasfeature("empty", "is", "sleep", 2, x, y, cconds); };
    const std::vector<RulePtr>& rules = it->second;
    int facing = 4;
    bool followed = false;
    for (size_t i = 0; i < rules.size(); ++i) {
        const RulePtr r = rules[i];
        const auto& [subject, verb, effect] = r->triple;
        if (subject != "empty") continue;
        if (verb == "is") {
            const auto f = std::find(FACINGS.begin(), FACINGS.end(), effect);
            if (f != FACINGS.end() && !asleep() && holds(*r))
                facing = static_cast<int>(f - FACINGS.begin());
        } else if (verb == "follow" && !followed && effect != "all" && effect != "empty" &&
                   effect != "level") {
            const std::vector<std::string> names = effect.compare(0, 5, "group") == 0
                                                       ? findgroup(effect, false, 0, cconds)
                                                       : std::vector<std::string>{effect};
            for (const std::string& name : names) {
                if (asleep() || !g_units.objectlist.count(name) || !g_units.unitlists.count(name) ||
                    !holds(*r))
                    continue;
                const int dir = towardnearest(name, x, y);
                if (dir == 4) continue;
                facing = dir;
                followed = true;
                break;
            }
        }
    }
    return facing;
}

Fears findfears(ObjectId unitid, const std::vector<std::string>& feartargets, int x, int y) {
    int facing = 4;
    if (unitid != 2) {
        const ObjectRecord* unit = getobject(unitid);
        if (!unit) return {};
        x = valueof(*unit, XPOS);
        y = valueof(*unit, YPOS);
        facing = valueof(*unit, DIR);
    } else {
        facing = emptydir(x, y);
    }
    if (facing < 0 || facing > 4) facing = 4;
    // Behind, the clockwise side, ahead, the other side. Without a facing (4) the same
    // formula gives left, down, right, up.
    Fears out;
    std::array<int, 4> counts{};
    for (int k : {2, 3, 0, 1}) {
        const int dir = (facing + k) % 4;
        const Vec2 step = ndirs[static_cast<size_t>(dir)];
        for (const std::string& name : feartargets)
            if (feared(name, x + step.x, y + step.y, unitid)) ++counts[static_cast<size_t>(dir)];
        if (counts[static_cast<size_t>(dir)] > 0) {
            out.found = true;
            out.dir = rotate(dir);
        }
    }
    out.amount = *std::max_element(counts.begin(), counts.end());
    int ties = 0;
    for (int& c : counts) {
        if (c < out.amount) c = 0;
        if (c == out.amount) ++ties;
    }
    if (ties <= 1) return out;
    // Ahead first, then the sides, then back. A facing of 4 gives no direction of its own:
    // that candidate is passed over rather than read outside the table.
    for (int k : {0, 3, 1, 2}) {
        const int dir = (facing + k) % 4;
        if (!isfacing(facing) && k == 0) continue;
        if (counts[static_cast<size_t>(dir)] == 1 || !canflee(unitid, x, y, dir)) continue;
        out.dir = dir;
        return out;
    }
    out.found = false;
    out.dir = 4;
    return out;
}

std::string getmat(const std::string& m) {
    return g_units.objectlist.count(m) ? m : "";
}

bool getmat_text(const std::string& name) {
    const ObjectRecord* gd = g_load.generaldata;
    const bool mainpack = gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
    return mainpack ? g_load.unitreference.count(name) != 0 : g_load.objectpalette.count(name) != 0;
}

void destroylevel(const std::string& style) {
    g_rules.destroylevel_check = true;
    g_rules.destroylevel_style = style;
    if (style == "infinity" || style == "toocomplex")
        setsoundname("removal", 2);
    else if (style != "empty" && style != "bonus")
        setsoundname("removal", 1);
    host_musicstate(1);
    if (g_load.generaldata2) g_load.generaldata2->values[NOPLAYER] = 1;
}

// uncalled: a host query for letter spacing in the touch edition.
double getlettermultiplier() {
    const ObjectRecord* gd = g_load.generaldata;
    if (!gd || gd->strings[BUILD] != "m") return 0;
    if (gd->strings[LANG] == "en") return 1;
    const ObjectRecord* gd4 = g_load.generaldata4;
    return gd4 && gd4->values[CUSTOMFONT] != 0 ? 0.9 : 0.33;
}

// uncalled: a host query; nothing in the game counts the controls.
int getinputcount(int listid) {
    if (listid < 1 || listid > static_cast<int>(controlnames.size())) return 0;
    return static_cast<int>(controlnames[static_cast<size_t>(listid - 1)].size());
}

} // namespace rg
