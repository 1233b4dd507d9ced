/*
 * Turns property rules into visuals: particles repeated on a timer, a one-time confetti burst,
 * colour cycling, the blobs of a screen wipe, decorations and the level's facing. The rule-driven
 * effects look up matching rules, test their conditions, and then work on the visible units or the
 * cells without units. New objects come from the host by id, and their record is fetched and
 * checked for null before position and velocity are written to it. Cell positions become pixels
 * through the room offset, tile size, multiplier, zoom and rotation held in g_load. Random choices
 * share the one generator in g_effects, so the order of draws decides what is seen.
 */
#include "turn/effects.hpp"

#include "host/host.hpp"
#include "host/uniform.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "turn/movement.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace rg {

EffectsState g_effects;

// effects() walks the rows in this order, and they draw from one generator, so moving or adding a
// row shifts the random numbers the later rows get. The array size must be raised with the list.
const std::array<EffectRow, 14> effectrows{{
    {"win", "unlock", 1, 2, 20, {2, 4}},
    {"best", "unlock", 6, 30, 2, {2, 4}},
    {"tele", "glow", 1, 5, 20, {1, 4}},
    {"hot", "hot", 1, 80, 10, {0, 1}},
    {"bonus", "bonus", 1, 2, 20, {4, 1}},
    {"wonder", "wonder", 1, 10, 5, {0, 3}},
    {"sad", "tear", 1, 2, 20, {3, 2}},
    {"sleep", "sleep", 1, 2, 60, {3, 2}},
    {"broken", "error", 3, 10, 8, {2, 2}},
    {"pet", "pet", 1, 0, 50, {3, 1}, EffectOption::NoJitter},
    {"power", "electricity", 2, 5, 8, {2, 4}},
    {"power2", "electricity", 2, 5, 8, {5, 4}},
    {"power3", "electricity", 2, 5, 8, {4, 4}},
    {"end", "unlock", 1, 1, 10, {1, 2}, EffectOption::Inwards},
}};

// Callers count on both bounds being possible results: colourof draws 1 to the list's size and
// subtracts 1 to get an index.
int visualrandom(int low, int high) {
    return uniform_draw(g_effects.random, low, high);
}

namespace {

// A null record yields the fallback, so the geometry helpers below work without the data objects:
// multiplier 1, zoom 1 and rotation 0 leave positions unchanged. The slot itself is not checked.
double value(const ObjectRecord* rec, int slot, double fallback) {
    return rec ? rec->values[slot] : fallback;
}

double tilemult() {
    return value(g_load.spritedata, TILEMULT, 1);
}

double zoom() {
    return value(g_load.generaldata2, ZOOM, 1);
}

// The stored angle is in degrees; the result is in radians, ready for std::cos and std::sin.
double roomrotation() {
    return value(g_load.generaldata2, ROOMROTATION, 0) * std::numbers::pi / 180.0;
}

// A whole number drawn from -bound..bound, where the bound may be fractional: it is taken to
// the whole number below it.
int spread(double bound) {
    // A bound of 10.8 gives -10 to 10, and the sign of the bound does not matter. A bound below 1
    // gives 0.
    const int b = static_cast<int>(std::floor(std::abs(bound)));
    return visualrandom(-b, b);
}

// A cell counts as empty both when its tile id has no entry and when its entry holds an empty
// list. Using find keeps the test from adding entries to the map.
bool emptycell(int x, int y) {
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    return it == g_unitmap.unitmap.end() || it->second.empty();
}

// The playfield's cells without units, column by column (x outer, y inner).
template <typename Fn> void foremptycell(Fn fn) {
    // The outermost ring of cells is left out: a room 10 cells wide is walked from x = 1 to x = 8.
    for (int x = 1; x <= g_load.roomsizex - 2; ++x)
        for (int y = 1; y <= g_load.roomsizey - 2; ++y)
            if (emptycell(x, y)) fn(x, y);
}

// A chance of 80 succeeds once in 80 tries on average. A chance of 1 or less, such as 0, succeeds
// without using up a random number.
bool tryparticle(int chance) {
    return chance <= 1 || visualrandom(1, chance) == 1;
}

ObjectId makeparticle(const std::string& kind, int x, int y, PaletteColour c, int layer,
                      bool exact) {
    return exact ? host_staticparticle(kind, x, y, c.col, c.row, layer)
                 : host_particle(kind, x, y, c.col, c.row, layer);
}

// A particle of an END unit starts within one and a half tiles of the unit's centre and is
// sent there: a fifth of the way on its first step.
void inwards(ObjectId id, int x, int y) {
    ObjectRecord* p = getobject(id);
    if (!p) return;
    const double z = zoom(), m = g_load.tilesize * tilemult();
    const int hx = g_load.roomsizex / 2, hy = g_load.roomsizey / 2;
    const double dx = x + 0.5 - hx, dy = y + 0.5 - hy;
    // Screen y grows downwards, so the angle is negated here and the sine subtracted below. With
    // zoom 1 and no rotation the hx terms cancel, and cx is Xoffset + (x + 0.5) * m, the cell's
    // centre.
    const double a = -std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
    const double r = roomrotation();
    const double cx = g_load.Xoffset + (hx + std::cos(a + r) * d * z) * m;
    const double cy = g_load.Yoffset + (hy - std::sin(a + r) * d * z) * m;
    p->values[ONLINE] = 2;
    const double bound = 1.5 * g_load.tilesize * z;
    p->x = cx + spread(bound);
    p->y = cy + spread(bound);
    p->values[XPOS] = p->x;
    p->values[YPOS] = p->y;
    // The velocity is taken from the scattered position, so p->x and p->y must be set first. A
    // particle placed 30 pixels right of the centre gets -6 and moves back left.
    p->values[XVEL] = 0.2 * (cx - p->x);
    p->values[YVEL] = 0.2 * (cy - p->y);
}

// Picks out the one property for which doeffect passes a special flag to testcond and takes the
// colour from the unit instead of from the row.
bool isbrokenrow(const std::string& property) {
    return property == "broken";
}

} // namespace

// Gives the pixel centre of a cell by turning and scaling its offset from the room's middle, which
// itself stays put under zoom. In a room 35 wide hx is 17.5, so cell 17 has dx 0; cell 0 has dx
// -17 and, unzoomed and unrotated, lands half a tile from Xoffset.
PixelPoint drawncell(double x, double y) {
    const double tile = g_load.tilesize, mult = tilemult();
    const double hx = g_load.roomsizex / 2.0, hy = g_load.roomsizey / 2.0;
    const double dx = x - (hx - 0.5), dy = y - (hy - 0.5);
    const double a = -std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
    const double m = tile * mult * zoom(), r = roomrotation();
    return {g_load.Xoffset + hx * tile * mult + std::cos(a + r) * d * m,
            g_load.Yoffset + hy * tile * mult - std::sin(a + r) * d * m};
}

void doeffect(long timer, const std::string& verb, const std::string& property,
              const std::string& particle, int count, int chance, int timing, PaletteColour colour,
              EffectOption option, int layer) {
    // A timing of 20 runs at timer 0, 20, 40 and so on. Zero or less runs at every call, and
    // testing it first avoids a division by zero.
    if (timing > 0 && timer % timing != 0) return;
    const bool broken = isbrokenrow(property);
    const bool exact = option == EffectOption::NoJitter;
    for (const FeaturePair& rule : findfeature("", verb.empty() ? "is" : verb, property)) {
        if (rule.name == "all") continue;
        const CondList& conds = *rule.conds;
        // A LEVEL rule is tested once and then covers all the empty cells, while an EMPTY rule is
        // tested cell by cell. Here a cell gets a single try, whatever the count.
        if (rule.name == "empty" || rule.name == "level") {
            if (rule.name == "level" &&
                !testcond(conds, SUBJECT_LEVEL, 0, 0, {}, 0, nullptr, broken))
                continue;
            foremptycell([&](int x, int y) {
                // Tested before the chance is drawn, so a cell that fails its conditions uses up
                // no random number for it.
                if (rule.name == "empty" &&
                    !testcond(conds, SUBJECT_EMPTY, x, y, {}, 0, nullptr, broken))
                    return;
                if (tryparticle(chance)) makeparticle(particle, x, y, colour, layer, exact);
            });
            continue;
        }
        for (ObjectId id : findall(rule.name, conds, true)) {
            const ObjectRecord* unit = getobject(id);
            if (!unit || !unit->visible) continue;
            PaletteColour c = colour;
            // Replaces the colour passed in: a text shows its "active" colour, any other unit its
            // "colour".
            if (broken) c = getcolour(id, unit->strings[UNITTYPE] == "text" ? "active" : "colour");
            const int x = static_cast<int>(unit->values[XPOS]);
            const int y = static_cast<int>(unit->values[YPOS]);
            // The chance is drawn anew for each of the count tries, so count 6 with chance 30
            // gives 0.2 particles per unit and run on average, and sometimes several at once.
            for (int i = 0; i < count; ++i) {
                if (!tryparticle(chance)) continue;
                const ObjectId p = makeparticle(particle, x, y, c, layer, exact);
                if (p && option == EffectOption::Inwards) inwards(p, x, y);
            }
        }
    }
}

void effects(long timer) {
    // All END particles of one frame share one colour, drawn whether or not the row runs.
    const int endrow = visualrandom(2, 4);
    for (const EffectRow& row : effectrows) {
        PaletteColour c = row.colour;
        // Only the copy changes, not the table: an END particle keeps column 1 and takes row 2, 3
        // or 4.
        if (row.option == EffectOption::Inwards) c.row = endrow;
        doeffect(timer, "is", row.property, row.particle, row.count, row.chance, row.period, c,
                 row.option);
    }
    // Runs at every call, including frames on which no row was due.
    do_mod_hook("effect_always");
}

// ---- The end-of-turn burst ------------------------------------------------------------------

namespace {

// The whole text must be a finite number: "12" passes, while "", "12px" and "inf" fail. `out` may
// be overwritten even on failure, so callers must not rely on its earlier value.
bool numeric(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// A range is drawn afresh at each call, so particles of one burst fly apart. The range {0, 0}
// returns 0 without a draw, and text that is no number counts as 0.
double velocity(const VelocityArg& v) {
    if (const auto* range = std::get_if<std::pair<int, int>>(&v)) {
        if (range->first == 0 && range->second == 0) return 0;
        return visualrandom(range->first, range->second);
    }
    if (const auto* n = std::get_if<double>(&v)) return *n;
    if (const auto* t = std::get_if<std::string>(&v)) {
        double out = 0;
        return numeric(*t, out) ? out : 0;
    }
    return 0;
}

// An empty list, or an argument of neither handled kind, gives {0, 3}. In a pair of texts each
// half falls back on its own, so {"x", "2"} gives {0, 2}; fractions are cut off.
PaletteColour colourof(const ColourArg& colours) {
    if (const auto* list = std::get_if<std::vector<PaletteColour>>(&colours)) {
        if (list->empty()) return {0, 3};
        return (*list)[static_cast<size_t>(visualrandom(1, static_cast<int>(list->size())) - 1)];
    }
    if (const auto* pair = std::get_if<std::pair<std::string, std::string>>(&colours)) {
        double col = 0, row = 3;
        if (!numeric(pair->first, col)) col = 0;
        if (!numeric(pair->second, row)) row = 3;
        return {static_cast<int>(col), static_cast<int>(row)};
    }
    return {0, 3};
}

// Overwrites the place the host gave the particle with exact pixels, both in the drawn position
// and in XPOS and YPOS. The x velocity is drawn before the y velocity.
void throwparticle(ObjectId id, double px, double py, const VelocityArg& xvel,
                   const VelocityArg& yvel) {
    ObjectRecord* p = getobject(id);
    if (!p) return;
    p->values[ONLINE] = 1;
    p->x = px;
    p->y = py;
    p->values[XPOS] = px;
    p->values[YPOS] = py;
    p->values[XVEL] = velocity(xvel);
    p->values[YVEL] = velocity(yvel);
}

} // namespace

// The untimed counterpart of doeffect: no period and no chance, so a matching visible unit gets
// `count` tries at creating a particle and a matching empty cell gets one. Colour and velocity are
// chosen separately for each particle.
void doshorteffect(const std::string& verb, const std::string& property,
                   const std::string& particle, int count, const VelocityArg& xvel,
                   const VelocityArg& yvel, const ColourArg& colours, int layer) {
    for (const FeaturePair& rule : findfeature("", verb.empty() ? "is" : verb, property)) {
        if (rule.name == "all") continue;
        const CondList& conds = *rule.conds;
        if (rule.name == "empty" || rule.name == "level") {
            if (rule.name == "level" && !testcond(conds, SUBJECT_LEVEL)) continue;
            // One drawn tile in pixels. With a tile size of 24 and a multiplier of 2, the centre
            // of cell 3 lies 3.5 * 48 = 168 pixels from the offset.
            const double m = g_load.tilesize * tilemult();
            foremptycell([&](int x, int y) {
                if (rule.name == "empty" && !testcond(conds, SUBJECT_EMPTY, x, y)) return;
                const PaletteColour c = colourof(colours);
                const ObjectId p = host_particle(particle, x, y, c.col, c.row, layer);
                if (p)
                    throwparticle(p, g_load.Xoffset + (x + 0.5) * m, g_load.Yoffset + (y + 0.5) * m,
                                  xvel, yvel);
            });
            continue;
        }
        for (ObjectId id : findall(rule.name, conds, true)) {
            const ObjectRecord* unit = getobject(id);
            if (!unit || !unit->visible) continue;
            const int x = static_cast<int>(unit->values[XPOS]);
            const int y = static_cast<int>(unit->values[YPOS]);
            for (int i = 0; i < count; ++i) {
                const PaletteColour c = colourof(colours);
                const ObjectId p = host_particle(particle, x, y, c.col, c.row, layer);
                if (p) throwparticle(p, unit->x, unit->y, xvel, yvel);
            }
        }
    }
}

void shorteffectblock() {
    // Made once as the argument it is passed as, so that no turn copies the list.
    static const ColourArg confetti{
        std::vector<PaletteColour>{{1, 4}, {2, 2}, {2, 4}, {4, 1}, {5, 3}}};
    // Both ends of the y range are negative, and screen y grows downwards, so the confetti starts
    // upwards, with up to 20 sideways either way.
    doshorteffect("is", "party", "confetti", 6, std::pair{-20, 20}, std::pair{-25, -10}, confetti);
    do_mod_hook("effect_once");
}

// ---- Colour cycling ---------------------------------------------------------------------------

namespace {

// The pair shown at this step, and the counter moved on to the next one.
PaletteColour nextcolour(const std::vector<PaletteColour>& colours, int& step) {
    // The list must not be empty, as n divides below; both callers ask for at least two colours.
    // The double remainder keeps a negative step in range: with three colours, step -1 shows index
    // 2 and moves on to 0.
    const int n = static_cast<int>(colours.size());
    const PaletteColour c = colours[static_cast<size_t>(((step % n) + n) % n)];
    step = (step + 1) % n;
    return c;
}

} // namespace

void unitcoloureffect() {
    const ObjectRecord* gd5 = g_load.generaldata5;
    if (!gd5 || gd5->values[DISABLEBLINKING] != 0) return;
    const bool autoon = gd5->values[AUTO_ON] != 0;
    // With AUTO_ON set, units change colour only if AUTO_DELAY is above 10, and the level's
    // background further down does not change at all.
    if (!autoon || gd5->values[AUTO_DELAY] > 10)
        for (ObjectRecord* unit : g_units.units) {
            if (unit->unit.colours.size() < 2) continue;
            const PaletteColour c = nextcolour(unit->unit.colours, unit->unit.currcolour);
            unit->unit.colour = c;
            host_setcolour(unit->fixed, c.col, c.row);
        }
    LevelData& level = g_effects.leveldata;
    if (!autoon && level.colours.size() >= 2) {
        const PaletteColour c = nextcolour(level.colours, level.currcolour);
        // The background is dimmed for every colour of the cycle except {0, 4}.
        backcolour(c, !(c == PaletteColour{0, 4}));
    }
}

// ---- The screen wipe --------------------------------------------------------------------------

namespace {

// One blob at (x, y) pixels, sent at speed s into the screen's centre; the x part of a big
// blob's velocity is 1.01 times larger.
void blob(const std::string& cls, double x, double y, double speed, double xfactor, double scale) {
    const ObjectId id = host_specialcreate(cls);
    ObjectRecord* b = getobject(id);
    if (!b) return;
    const double sx = g_load.screenw / 2.0, sy = g_load.screenh / 2.0;
    const double d = std::hypot(sx - x, sy - y);
    b->values[ONLINE] = 1;
    b->values[XPOS] = x;
    b->values[YPOS] = y;
    // The direction to the centre is scaled to length `speed`. A blob that starts exactly at the
    // centre has d = 0 and gets no velocity instead of a division by zero.
    b->values[XVEL] = d > 0 ? xfactor * speed * (sx - x) / d : 0;
    b->values[YVEL] = d > 0 ? speed * (sy - y) / d : 0;
    b->flags[10] = true;
    host_setcolour(id, 1, 0);
    b->layer = 2;
    // The real start is kept in XPOS and YPOS; the drawn position is set outside the screen, above
    // and left of it.
    b->x = -256;
    b->y = -256;
    if (scale != 1) b->scaleX = b->scaleY = scale;
}

} // namespace

// Sends 36 small blobs, 10 degrees apart, and 16 big ones from beyond the screen's edges to its
// centre. Speed grows with distance, so blobs from the far sides keep pace with nearer ones: over
// 1000 pixels a small one gets 1000 / 50 * 5 = 100, or about 222 when fast, before its random
// part.
void dotransition() {
    const double sx = g_load.screenw / 2.0, sy = g_load.screenh / 2.0;
    const bool fast = value(g_load.generaldata, FASTTRANSITION, 0) == 1;
    const double smallsteps = fast ? 22.5 : 50, bigsteps = fast ? 36 : 72;
    constexpr double deg = std::numbers::pi / 180.0;
    for (int i = 0; i < 36; ++i) {
        const double x = sx + std::cos(10 * i * deg) * 1.5 * sx;
        const double y = sy - std::sin(10 * i * deg) * 1.5 * sy;
        const double d = std::hypot(sx - x, sy - y);
        blob("Transition_blob", x, y, d / smallsteps * 5 + visualrandom(-9, 7), 1, 1);
    }
    auto big = [&](double x, double y) {
        const double d = std::hypot(sx - x, sy - y);
        blob("Transition_bigblob", x, y, d / bigsteps * 5, 1.01, 1.15);
    };
    for (int i = 1; i <= 12; ++i)
        big(sx + std::cos(30 * i * deg) * 1.8 * sx, sy - std::sin(30 * i * deg) * 1.8 * sy);
    // Four more big blobs start at the corners of the box around the ellipse of the twelve, in the
    // diagonal directions.
    for (const auto& [lx, ly] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        big(sx + lx * 1.8 * sx, sy + ly * 1.8 * sy);
}

// ---- Decorations and the level's facing -------------------------------------------------------

void effects_decors() {
    host_cleandecors();
    // The units no longer carry a decoration, so the decoration pass makes them anew.
    for (ObjectRecord* unit : g_units.units)
        unit->strings[DECOR] = "";
}

// uncalled: nothing in the game adds decorations.
void adddecor(const std::string& property, const std::string& decor) {
    for (ObjectId id : findallfeature("", "is", property, true).ids) {
        ObjectRecord* unit = getobject(id);
        // Ids up to SUBJECT_EMPTY stand for no unit. A unit already marked with this decoration is
        // left alone, so repeated calls do not rebuild it.
        if (id <= SUBJECT_EMPTY || !unit || unit->strings[DECOR] == decor) continue;
        ObjectId did = unit->strings[DECOR].empty() ? 0 : host_finddecor(id);
        // A unit whose decoration went without a trace gets a new one.
        if (!did) did = host_specialcreate("Level_decor");
        ObjectRecord* d = getobject(did);
        if (!d) continue;
        d->values[DECOR_OWNER] = id;
        d->values[DECOR_DIR] = unit->values[DIR];
        d->values[DECOR_SET] = 1;
        // Marked before the offsets are looked up, so a unit whose name has no offsets still
        // counts as decorated.
        unit->strings[DECOR] = decor;
        auto off = decor_offsets.find(unit->strings[UNITNAME]);
        if (off == decor_offsets.end()) continue;
        const std::vector<Vec2>& pairs = off->second;
        host_alert("Decoration offsets of " + unit->strings[UNITNAME] + ": " +
                   std::to_string(pairs.size()));
        // The slot pairs go right, up, left, down, the same numbering of directions as in
        // domaprotation.
        static constexpr int SLOTS[4][2] = {{DECOR_OXR, DECOR_OYR},
                                            {DECOR_OXU, DECOR_OYU},
                                            {DECOR_OXL, DECOR_OYL},
                                            {DECOR_OXD, DECOR_OYD}};
        if (pairs.size() == 4) {
            for (int f = 0; f < 4; ++f) {
                d->values[SLOTS[f][0]] = pairs[static_cast<size_t>(f)].x;
                d->values[SLOTS[f][1]] = pairs[static_cast<size_t>(f)].y;
            }
        } else if (pairs.size() == 1) {
            const Vec2 p = pairs.front();
            // A single pair is mirrored for the four facings: {3, 5} gives x 3, 0, -3, 0 with y 5
            // throughout. Lists of any length other than 1 or 4 leave the slots untouched.
            const int xs[4] = {p.x, 0, -p.x, 0};
            for (int f = 0; f < 4; ++f) {
                d->values[SLOTS[f][0]] = xs[f];
                d->values[SLOTS[f][1]] = p.y;
            }
        }
    }
}

// uncalled: nothing in the game turns the level from its rules.
void domaprotation() {
    auto it = g_features.featureindex.find("level");
    if (it == g_features.featureindex.end()) return;
    static const std::map<std::string, int> dirs{{"right", 0}, {"up", 1}, {"left", 2}, {"down", 3}};
    // A copy: the index may change under a rule rebuild started by a condition.
    const std::vector<RulePtr> rules = it->second;
    for (const RulePtr& rule : rules) {
        // The index entry may also hold rules in which "level" is not the subject, so subject and
        // verb are checked here.
        if (rule->triple[0] != "level" || rule->triple[1] != "is") continue;
        auto d = dirs.find(rule->triple[2]);
        if (d == dirs.end() || !testcond(rule->conds, SUBJECT_LEVEL)) continue;
        const int dir = d->second;
        // Skips a facing already in force, so no undo record is made for it. If several rules
        // hold, they apply in list order and the last one decides.
        if (g_movement.mapdir == dir) continue;
        // Right (0) gives 90 degrees, up 180, left 270 and down 0.
        const int rotation = ((dir + 1) % 4) * 90;
        g_undo.updateundo = true;
        // Both undo records need the old values, so they must be added before maprotation and
        // mapdir are overwritten.
        addundo(UndoMapRotation{g_movement.maprotation, rotation, dir});
        addundo(UndoMapDir{g_movement.mapdir, dir});
        g_movement.maprotation = rotation;
        g_movement.mapdir = dir;
        host_levelrotation(rotation);
    }
}

void backcolour(PaletteColour colour, bool dim) {
    // Remembers the colour and the dim choice together, whichever host call follows.
    g_effects.background = {colour, dim};
    if (dim)
        host_backcolour_dim(colour.col, colour.row);
    else
        host_backcolour(colour.col, colour.row);
}

// ---- Bursts ---------------------------------------------------------------------------------

void particles(const std::string& name, double x, double y, int count, PaletteColour colour,
               int layer_, int zoom_) {
    // The host takes whole cells; bursts are asked for at cells.
    host_particles(name, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), count,
                   colour.col, colour.row, layer_ ? layer_ : 1, zoom_ != 0);
}

void doparticles(const std::string& name, double x, double y, int count, int c1, int c2, int layer_,
                 int zoom_) {
    // Zoom 1: the cell as drawn; zoom 0: tiles from the room's offset, with neither zoom,
    // rotation nor tile multiplier.
    const double tile = g_load.tilesize;
    PixelPoint at{g_load.Xoffset + x * tile + tile / 2, g_load.Yoffset + y * tile + tile / 2};
    double m = tile;
    if (zoom_ != 0) {
        at = drawncell(x, y);
        // The scatter follows the drawn tile size: a tile of 24 with multiplier 2 and zoom 1
        // spreads particles up to 24 pixels from the centre, against 12 for zoom_ 0.
        m = tile * tilemult() * zoom();
    }
    const double scale = tilemult() * zoom();
    for (int i = 0; i < count; ++i) {
        const ObjectId id = host_effectcreate("effect_" + name);
        ObjectRecord* p = getobject(id);
        if (!p) continue;
        p->x = at.x + spread(m / 2);
        p->y = at.y + spread(m / 2);
        host_setcolour(id, c1, c2);
        p->values[XPOS] = -20;
        p->values[YPOS] = -20;
        // The base is the cell's centre without the scatter, so the particle's record holds both
        // its own place and the middle of the burst.
        p->values[XBASE] = at.x;
        p->values[YBASE] = at.y;
        // Passed on as given: a layer of 0 stays 0 here, while particles() turns it into 1.
        p->layer = layer_;
        if (zoom_ != 0) {
            p->scaleX = scale;
            p->scaleY = scale;
        }
    }
}

} // namespace rg
