#include "level/dynamictiling.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/queries.hpp"

#include <cmath>
#include <vector>

namespace rg {

TilingState g_tiling;

namespace {

// Diagonal neighbours as bits, in `dirs_diagonals_` order 5..8.
constexpr int UR = 1, UL = 2, DL = 4, DR = 8;
constexpr int SECOND_SET = 32; // results from here on are frames of the second special set

struct SpecialPattern {
    int mask;  // orthogonal neighbours
    int care;  // diagonals that decide the pattern
    int want;  // of those, the ones that must count (the others must not)
    int frame; // 16..46
};

// Each group of one orthogonal mask only looks at the diagonals between its neighbours, so
// the patterns of a group exclude one another.
constexpr std::array<SpecialPattern, 31> special_patterns{{
    {3, UR, UR, 16},
    {6, UL, UL, 20},
    {12, DL, DL, 26},
    {9, DR, DR, SECOND_SET + 2},
    {7, UR | UL, UR, 17},
    {7, UR | UL, UL, 21},
    {7, UR | UL, UR | UL, 24},
    {14, UL | DL, UL, 22},
    {14, UL | DL, DL, 28},
    {14, UL | DL, UL | DL, 31},
    {13, DL | DR, DL, 27},
    {13, DL | DR, DR, SECOND_SET + 4},
    {13, DL | DR, DL | DR, SECOND_SET + 10},
    {11, UR | DR, UR, 18},
    {11, UR | DR, DR, SECOND_SET + 3},
    {11, UR | DR, UR | DR, SECOND_SET + 6},
    {15, 15, UR, 19},
    {15, 15, UL, 23},
    {15, 15, DL, 29},
    {15, 15, DR, SECOND_SET + 5},
    {15, 15, UR | UL, 25},
    {15, 15, UL | DL, SECOND_SET + 0},
    {15, 15, DL | DR, SECOND_SET + 11},
    {15, 15, UR | DR, SECOND_SET + 7},
    {15, 15, UR | DL, 30},
    {15, 15, UL | DR, SECOND_SET + 8},
    {15, 15, UR | UL | DL, SECOND_SET + 1},
    {15, 15, UL | DL | DR, SECOND_SET + 13},
    {15, 15, UR | DL | DR, SECOND_SET + 12},
    {15, 15, UR | UL | DR, SECOND_SET + 9},
    {15, 15, 15, SECOND_SET + 14},
}};

// The sprite's images for facing group g are 8g..8g+7; every index wraps into 0..31.
int wrap32(int v) {
    return ((v % 32) + 32) % 32;
}

bool inroom(int x, int y) {
    return x >= 0 && y >= 0 && x < g_load.roomsizex && y < g_load.roomsizey;
}

bool onring(int x, int y) {
    return inroom(x, y) &&
           (x == 0 || y == 0 || x == g_load.roomsizex - 1 || y == g_load.roomsizey - 1);
}

double spritevalue(int slot) {
    return g_load.spritedata ? g_load.spritedata->values[slot] : 0;
}

// Most levels mark no class for special tiling: then no name is looked up at all.
bool special_exists() {
    static const std::string exists = "exists";
    if (g_tiling.specialtiling.empty()) return false;
    auto it = g_tiling.specialtiling.find(exists);
    return it != g_tiling.specialtiling.end() && it->second;
}

bool special_for_name(const std::string& name) {
    if (g_tiling.specialtiling.empty()) return false;
    auto cls = g_load.unitreference.find(name);
    if (cls == g_load.unitreference.end()) return false;
    auto it = g_tiling.specialtiling.find(cls->second);
    return it != g_tiling.specialtiling.end() && it->second;
}

int neighbourcount() {
    // Asked at every removal: the common answer without a call.
    return !g_tiling.specialtiling.empty() && special_exists() ? 8 : 4;
}

bool inbaseworld() {
    const ObjectRecord* gd = g_load.generaldata;
    return gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
}

// Outside the base world hidden level icons only join tiles that are themselves revealed.
bool levelicon_joins(ObjectId id, int key) {
    if (inbaseworld()) return true;
    if (id != 0 && id != 1 && id != 2) {
        const ObjectRecord* self = getobject(id);
        if (self && self->values[COMPLETED] > 0) return true;
    }
    auto cell = g_unitmap.unitmap.find(key);
    if (cell == g_unitmap.unitmap.end()) return false;
    for (ObjectId other : cell->second) {
        const ObjectRecord* u = getobject(other);
        if (u && u->strings[UNITNAME] == "level" && u->visible && u->values[COMPLETED] > 0)
            return true;
    }
    return false;
}

bool neighbour_counts(ObjectId id, int x, int y, WordId name) {
    if (!inroom(x, y)) return false;
    if (onring(x, y)) return true;
    auto cell = g_unitmap.unittypeshere.find(tileid(x, y));
    if (cell == g_unitmap.unittypeshere.end()) return false;
    static const WordId edge = wordid("edge"), level = wordid("level");
    const auto& names = cell->second;
    auto has = [&names](WordId n) {
        auto it = names.find(n);
        return it != names.end() && it->second > 0;
    };
    if (has(name) || has(edge)) return true;
    return has(level) && levelicon_joins(id, tileid(x, y));
}

// The neighbours' name counts are compared by word id: `word` is the id of `name`.
std::pair<int, bool> tileframe(ObjectId id, int x, int y, const std::string& name, WordId word) {
    const int count = special_for_name(name) ? 8 : 4;
    std::array<bool, 8> counts{};
    int mask = 0;
    bool diagonal = false;
    for (int i = 0; i < count; ++i) {
        const Vec2 d = dirs_diagonals_[static_cast<size_t>(i)];
        counts[static_cast<size_t>(i)] = neighbour_counts(id, x + d.x, y + d.y, word);
        if (!counts[static_cast<size_t>(i)]) continue;
        if (i < 4)
            mask += 1 << i;
        else
            diagonal = true;
    }
    if (!diagonal) return {mask, false};
    const int frame = handlespecialtiling(counts, mask);
    if (frame >= SECOND_SET) return {frame - SECOND_SET, true};
    return {frame, false};
}

void retile(ObjectRecord& unit) {
    // The unit's own word id, checked against its name, spares hashing the name.
    auto [frame, second] =
        tileframe(unit.fixed, static_cast<int>(unit.values[XPOS]),
                  static_cast<int>(unit.values[YPOS]), unit.strings[UNITNAME], unitnameid(unit));
    unit.direction = frame;
    unit.values[VISUALDIR] = frame;
    unit.flags[SPECIALTILING] = second;
}

// Runs fn on each unit of the cells around (x, y) that lie in the room, in unit-map order.
template <typename Fn> void around(int x, int y, Fn fn) {
    const int count = neighbourcount();
    const int w = g_load.roomsizex;
    const auto& unitmap = g_unitmap.unitmap;
    for (int i = 0; i < count; ++i) {
        const int nx = x + dirs_diagonals_[static_cast<size_t>(i)].x;
        const int ny = y + dirs_diagonals_[static_cast<size_t>(i)].y;
        if (!inroom(nx, ny)) continue;
        // The tile id, as tileid() makes it, worked out here: a removal asks for four cells.
        auto cell = unitmap.find(nx + ny * w);
        if (cell == unitmap.end()) continue;
        // Re-tiling never moves, adds or removes units, so the cell's room is walked as it
        // stands.
        cell->second.eachof([&fn](ObjectId other) {
            if (ObjectRecord* u = getobject(other)) fn(*u);
        });
    }
}

// The 3D camera's own unit keeps its images: the view is drawn from it.
bool iscameraunit(const ObjectRecord& unit) {
    return spritevalue(VISION) == 1 && unit.values[ID] == spritevalue(CAMTARGET) &&
           unit.values[ZLAYER] < 21;
}

// Camera offset of the facing images; units drawn on layer 21 and up ignore the camera.
int cameraoffset(const ObjectRecord& unit, int c) {
    return unit.values[ZLAYER] >= 21 ? 0 : c;
}

int facingimage(const ObjectRecord& unit, int c, int step) {
    return wrap32((static_cast<int>(unit.values[DIR]) - cameraoffset(unit, c)) * 8 + step);
}

void wakepuff(const ObjectRecord& unit) {
    host_particles("destroy", static_cast<int>(unit.values[XPOS]),
                   static_cast<int>(unit.values[YPOS]), 1, 3, 1, 3, true);
}

// The step of a style 3 or 4 unit that is awake: a sleeper wakes, else it cycles 0..3.
int nextstep(const ObjectRecord& unit, int step) {
    if (step == -1) {
        wakepuff(unit);
        return 0;
    }
    return (step + 1) % 4;
}

void animateunit(ObjectRecord& unit, int c) {
    const int style = static_cast<int>(unit.values[TILING]);
    if (style < 2 || style > 4) return;
    const bool asleep =
        hasfeature(unit.strings[UNITNAME], "is", "sleep", unit.fixed,
                   static_cast<int>(unit.values[XPOS]), static_cast<int>(unit.values[YPOS]));
    int step = static_cast<int>(unit.values[VISUALDIR]);
    if (style == 2) {
        // A character's step advances when it walks; here it only falls asleep or wakes.
        if (asleep) {
            step = -1;
        } else if (step == -1) {
            wakepuff(unit);
            step = 0;
        }
    } else if (!asleep) {
        step = nextstep(unit, step);
    }
    unit.values[VISUALDIR] = step;
    unit.direction = style == 4 ? wrap32(step) : facingimage(unit, c, step);
}

} // namespace

std::pair<int, bool> dynamictile(ObjectId id, int x, int y, const std::string& name) {
    return tileframe(id, x, y, name, wordid(name));
}

void dynamic(ObjectId id) {
    ObjectRecord* unit = getobject(id);
    if (!unit || unit->values[TILING] != 1) return;
    retile(*unit);
    const std::string name = unit->strings[UNITNAME];
    around(static_cast<int>(unit->values[XPOS]), static_cast<int>(unit->values[YPOS]),
           [&name](ObjectRecord& other) {
               if (other.values[TILING] == 1 && other.strings[UNITNAME] == name) retile(other);
           });
}

void dynamicat(int x, int y) {
    around(x, y, [](ObjectRecord& other) {
        if (other.values[TILING] == 1) retile(other);
    });
}

void dynamictiling() {
    const std::vector<ObjectId> ids = g_units.tiledunits;
    for (ObjectId id : ids) {
        ObjectRecord* unit = getobject(id);
        if (unit && unit->values[TILING] == 1) retile(*unit);
    }
}

// uncalled: a host entry for marking classes; our host marks none.
void setspecialtiling(const std::string& cls, bool flag) {
    g_tiling.specialtiling[cls] = flag;
    if (flag) g_tiling.specialtiling["exists"] = true;
}

int handlespecialtiling(const std::array<bool, 8>& neighbours, int mask) {
    int diagonals = 0;
    for (int i = 0; i < 4; ++i)
        if (neighbours[static_cast<size_t>(4 + i)]) diagonals |= 1 << i;
    for (const SpecialPattern& p : special_patterns)
        if (p.mask == mask && (diagonals & p.care) == p.want) return p.frame;
    return mask;
}

void animate() {
    const int c =
        spritevalue(VISION) > 0 ? static_cast<int>(std::floor(spritevalue(CAMDIR))) - 1 : 0;
    const std::vector<ObjectId> ids = g_units.animunits;
    for (ObjectId id : ids) {
        ObjectRecord* unit = getobject(id);
        if (!unit || iscameraunit(*unit)) continue;
        animateunit(*unit, c);
    }
}

void updateanimations(std::optional<double> camdir, bool force) {
    if (!(spritevalue(VISION) > 0 || force)) return;
    const int c = static_cast<int>(std::floor(camdir.value_or(spritevalue(CAMDIR)))) - 1;
    for (ObjectRecord* unit : g_units.units) {
        if (!unit || iscameraunit(*unit)) continue;
        const int style = static_cast<int>(unit->values[TILING]);
        if (style == 0)
            unit->direction = facingimage(*unit, c, 0);
        else if (style == 2 || style == 3)
            unit->direction = facingimage(*unit, c, static_cast<int>(unit->values[VISUALDIR]));
    }
}

} // namespace rg
