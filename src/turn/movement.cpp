#include "turn/movement.hpp"

#include "level/constants.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "level/values.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <algorithm>

namespace rg {

MovementState g_movement;

namespace {

// The name rules see a thing under: "text" for a text unit, "empty", "level".
std::string thingname(ObjectId id) {
    if (id == 2) return "empty";
    if (id == 1) return "level";
    const ObjectRecord* unit = getobject(id);
    return unit ? getname(*unit) : "";
}

int dirindex(int dir) {
    return dir >= 0 && dir <= 4 ? dir : 4;
}

// What the mover brings to a meeting: its lock partner and whether it eats at all.
struct Mover {
    ObjectId id = 0;
    std::string name;
    int x = 0, y = 0;
    std::string partner; // "shut" for an OPEN mover, else "open" for a SHUT one, else ""
    bool eats = false;
    bool phantom = false;
};

Mover moverof(ObjectId id, int x, int y, bool pulling) {
    Mover m{id, thingname(id), x, y, "", false, false};
    auto is = [&](const char* e) { return hasfeature(m.name, "is", e, id, x, y); };
    if (is("open"))
        m.partner = "shut";
    else if (is("shut"))
        m.partner = "open";
    m.phantom = !pulling && is("phantom");
    m.eats = hasfeature(m.name, "eat", "", id, x, y);
    return m;
}

// A unit already on its way onto the mover's cell or one cell further on does not block;
// for a SHIFT step neither does one leaving sideways.
bool movingaway(ObjectId id, const Mover& m, int ox, int oy, bool pulling,
                const std::string& reason) {
    for (const Action& a : findupdate(id, "update")) {
        if (!a.x || !a.y) continue;
        if ((*a.x == m.x && *a.y == m.y) || (*a.x == m.x + 2 * ox && *a.y == m.y + 2 * oy))
            return true;
        if (reason == "shift" && !pulling && *a.x != m.x && *a.y != m.y) return true;
    }
    return false;
}

// The code of one unit on the looked-at cell.
int meetunit(ObjectId id, const Mover& m, int dir, int ox, int oy, bool pulling,
             const std::string& reason, std::vector<CheckSpecial>& specials) {
    const ObjectRecord* unit = getobject(id);
    const std::string name = getname(*unit);
    const int x = m.x + ox, y = m.y + oy;
    auto is = [&](const char* e) { return hasfeature(name, "is", e, id, x, y); };
    const bool together = floating(id, m.id, x, y, m.x, m.y);
    bool valid = !movingaway(id, m, ox, oy, pulling, reason);
    if (valid && !m.partner.empty() && !pulling && hasfeature(name, "is", m.partner, id, x, y) &&
        (!issafe(id, x, y) || !issafe(m.id, m.x, m.y)) && together) {
        valid = false;
        specials.push_back({id, "lock"});
    }
    if (valid && m.eats && !pulling && hasfeature(m.name, "eat", name, m.id, x, y) &&
        !issafe(id, x, y) && together) {
        valid = false;
        specials.push_back({id, "eat"});
    }
    const bool weak = is("weak");
    if (valid && weak && !pulling && !issafe(id, x, y) && together)
        specials.push_back({id, "weak"});
    if (!valid) return 0;
    bool stop = is("stop"), push = is("push"), pull = is("pull"), swap = is("swap");
    // Something that cannot move in the step's direction holds like a wall.
    const bool stuck = cantmove(name, id, dir, x, y);
    if (push && stuck) stop = true, push = false;
    if (pull && stuck) stop = true, pull = false;
    if (swap && stuck) swap = false;
    if (name == "level" && !unit->visible) stop = false;
    bool blocks = !swap && !push && ((stop && !(pull && pulling)) || (pull && !pulling));
    if (blocks && weak && together) blocks = false;
    if (blocks) return 1;
    if (push && !swap && !pulling) return id;
    if (pull && pulling) return id;
    return 0;
}

// The code of the empty cell looked at.
int meetempty(const Mover& m, int look, int ox, int oy, bool pulling,
              std::vector<CheckSpecial>& specials) {
    const int x = m.x + ox, y = m.y + oy;
    auto is = [&](const std::string& e) { return hasfeature("empty", "is", e, 2, x, y); };
    const bool together = floating(m.id, 2, m.x, m.y, x, y);
    bool valid = true;
    if (m.eats && !pulling && hasfeature(m.name, "eat", "empty", m.id, x, y) && !issafe(2, x, y) &&
        together) {
        valid = false;
        specials.push_back({2, "eat"});
    }
    if (valid && !pulling && !m.partner.empty() && is(m.partner) &&
        (!issafe(2, x, y) || !issafe(m.id, m.x, m.y)) && together) {
        valid = false;
        specials.push_back({2, "lock"});
    }
    if (valid && !pulling && is("weak") && !issafe(2, x, y) && together) {
        valid = false;
        specials.push_back({2, "weak"});
    }
    if (!valid) return 0;
    const bool stop = is("stop"), push = is("push"), pull = is("pull");
    const bool stuck = cantmove("empty", 2, look, x, y);
    const bool swap = is("swap") && !stuck;
    bool blocks = stuck;
    if (!push && !swap)
        blocks = (pull && !pulling) || (pull && pulling && stuck) || (stop && !pull);
    if (blocks) return 1;
    if ((push && !swap && !pulling) || (pull && pulling)) return 2;
    return 0;
}

} // namespace

CheckResult check(ObjectId unitid, int x, int y, int dir, bool pulling, const std::string& reason) {
    dir = dirindex(dir);
    const int look = pulling ? rotate(dir) : dir;
    const Vec2 step = ndirs[static_cast<size_t>(look)];
    const Mover m = moverof(unitid, x, y, pulling);
    CheckResult out;
    // A PHANTOM mover meets nothing, walls and the room's edge included.
    if (!m.phantom) {
        const std::vector<int> obstacles = findobstacle(x + step.x, y + step.y);
        for (int id : obstacles) {
            if (id == -1) {
                out.obs.push_back(-1);
                out.ids.push_back(-1);
                continue;
            }
            out.obs.push_back(meetunit(id, m, dir, step.x, step.y, pulling, reason, out.specials));
            out.ids.push_back(id);
        }
        if (obstacles.empty()) {
            out.obs.push_back(meetempty(m, look, step.x, step.y, pulling, out.specials));
            out.ids.push_back(2);
        }
    }
    if (out.obs.empty()) {
        out.obs = {0};
        out.ids = {0};
    }
    return out;
}

int trypush(ObjectId unitid, int ox, int oy, int dir, bool pulling, int x, int y,
            const std::string& reason, ObjectId pusherid) {
    if (unitid != 2) {
        const ObjectRecord* unit = getobject(unitid);
        if (!unit) return 1;
        x = static_cast<int>(unit->values[XPOS]);
        y = static_cast<int>(unit->values[YPOS]);
    }
    const std::string name = thingname(unitid);
    // A WEAK thing breaks against the block instead of holding the chain up.
    if (!pulling && hasfeature(name, "is", "weak", unitid, x, y) && !issafe(unitid, x, y)) return 0;
    const std::string key = std::to_string(tileid(x, y)) + name + std::to_string(dir);
    if (auto it = g_movement.movemap.find(key); it != g_movement.movemap.end() && it->second > 0)
        return it->second - 1;
    const CheckResult met = check(unitid, x, y, dir, false, reason);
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
    g_movement.movemap[key] = result + 1;
    return result;
}

void movecommand(int, int, int, int, int, bool) {
    code();
}

} // namespace rg
