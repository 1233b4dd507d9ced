/*
 * Plays small text sketches and checks the visual side of the game: particle rows, confetti,
 * colour cycling, the screen wipe, decorations and the level's facing. A test usually takes a mark
 * in the engine's host call log, runs one effect function, then reads the calls made since that
 * mark or the objects left in the engine. Drawn values are held to ranges or to five standard
 * deviations instead of exact results. Several tests write straight into the global load, movement
 * and effects state, and they do so after play has built the level and before the function under
 * test reads it.
 */
#include "engine/frames.hpp"
#include "engine/visuals.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

// The helpers read particle calls by position: text 0 is the particle's name, numbers 1 and 2 are
// the cell, numbers 3 and 4 are the palette column and row. A change to the argument order of the
// host calls has to be followed here and in the tests that read colours.
class EffectsTest : public SketchTest {
  protected:
    // A rock and, in the bottom row, ROCK IS <property>; more rows may come first.
    static std::string rocklevel(const std::string& property, const std::string& extra = "") {
        // The extra text lands between the last legend line and [grid], so it has to be whole
        // lines, each with its newline. The rock stands at cell 2,1 and the rule fills the first
        // three cells of row 3.
        return "sketch\n[legend]\nR = rock\nr = text_rock\ni = text_is\np = text_" + property +
               "\n" + extra + "[grid]\n.R...\n.....\nrip..\n";
    }
    // The one-particle calls since the mark (jittered and exact alike).
    static std::vector<HostCall> particlecalls(size_t mark) {
        // The log also holds calls that are not particles, so it is filtered by function name; the
        // order of the calls is kept.
        std::vector<HostCall> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_particle" || c.fn == "host_staticparticle") out.push_back(c);
        return out;
    }
    // A name with no units throws at at(0) instead of handing a null pointer to the test.
    static ObjectRecord* first(const std::string& name) {
        return getobject(g_units.unitlists[name].at(0));
    }
    // The particle calls of `runs` runs of a row with that period.
    static std::vector<HostCall> runrows(long period, int runs) {
        // Only multiples of the period are played, so each call of effects is one run of the row:
        // period 20 with 200 runs plays frames 20, 40 and so on up to 4000.
        const size_t mark = engine().calls.mark();
        for (long t = period; t <= period * runs; t += period)
            effects(t);
        return particlecalls(mark);
    }
    // Repeated hits on a cell fall together, so this tells where particles appeared and not how
    // many there were.
    static std::set<std::pair<int, int>> cellsof(const std::vector<HostCall>& calls) {
        std::set<std::pair<int, int>> out;
        for (const HostCall& c : calls)
            out.insert({static_cast<int>(c.num(1)), static_cast<int>(c.num(2))});
        return out;
    }
};

// Every row runs only on frames that are multiples of its period, gives `count` tries per
// visible unit and run, and each try makes a particle on the odds of its chance.
TEST_F(EffectsTest, RowsKeepTheirPeriodsAndChances) {
    // A chance of n means one try in n succeeds; 0 and 1 both mean that every try does.
    struct Case {
        std::string property, particle;
        int count, chance, period;
        PaletteColour colour; // row -1: the END row's drawn row 2..4
    };
    // Count and period work together: best makes six tries every 2 frames at 1 in 30, while win
    // makes one try every 20 frames at 1 in 2.
    const Case cases[] = {
        {"win", "unlock", 1, 2, 20, {2, 4}},        {"best", "unlock", 6, 30, 2, {2, 4}},
        {"tele", "glow", 1, 5, 20, {1, 4}},         {"hot", "hot", 1, 80, 10, {0, 1}},
        {"bonus", "bonus", 1, 2, 20, {4, 1}},       {"wonder", "wonder", 1, 10, 5, {0, 3}},
        {"sad", "tear", 1, 2, 20, {3, 2}},          {"sleep", "sleep", 1, 2, 60, {3, 2}},
        {"pet", "pet", 1, 0, 50, {3, 1}},           {"power", "electricity", 2, 5, 8, {2, 4}},
        {"power2", "electricity", 2, 5, 8, {5, 4}}, {"power3", "electricity", 2, 5, 8, {4, 4}},
        {"end", "unlock", 1, 1, 10, {1, -1}},
    };
    // Enough runs to measure the odds: win gets 1500 tries, so 750 hits are expected with a
    // standard deviation of about 19, and anything within 97 of 750 passes.
    constexpr int RUNS = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        play(rocklevel(c.property));
        const size_t mark = engine().calls.mark();
        int hits = 0;
        bool offperiod = false, wrongcolour = false, wrongkind = false;
        // Every frame is played, not just the multiples of the period, because a particle on a
        // frame in between is what offperiod has to catch.
        for (long t = 1; t <= static_cast<long>(c.period) * RUNS; ++t) {
            const size_t before = engine().calls.mark();
            effects(t);
            for (const HostCall& call : particlecalls(before)) {
                ++hits;
                // The three flags gather over all frames and are checked once after the loop, so a
                // wrong row fails with one message instead of one for each particle.
                offperiod |= t % c.period != 0;
                wrongkind |= call.text(0) != c.particle;
                const int row = static_cast<int>(call.num(4));
                wrongcolour |= call.num(3) != c.colour.col ||
                               (c.colour.row < 0 ? row < 2 || row > 4 : row != c.colour.row);
            }
        }
        EXPECT_FALSE(offperiod);
        EXPECT_FALSE(wrongkind);
        EXPECT_FALSE(wrongcolour);
        // Power, with a count of 2, has 3000 tries in 1500 runs. The exact comparison covers
        // chances 0 and 1, which also keeps 0 out of the division below.
        const double tries = static_cast<double>(RUNS) * c.count;
        if (c.chance <= 1) {
            EXPECT_EQ(hits, tries);
        } else {
            const double p = 1.0 / c.chance;
            // The standard deviation of a binomial count. For hot, 1500 tries at 1 in 80 give
            // 18.75 expected hits and a deviation of about 4.3.
            const double sd = std::sqrt(tries * p * (1 - p));
            EXPECT_NEAR(hits, tries * p, 5 * sd);
        }
        // The rock's cell, never a text's.
        const ObjectRecord* rock = first("rock");
        const std::pair<int, int> cell{static_cast<int>(rock->values[XPOS]),
                                       static_cast<int>(rock->values[YPOS])};
        // The set must hold exactly the rock's cell, so this also demands at least one particle,
        // which matters for a rare row such as hot, whose tolerance of 21.5 is wider than its
        // mean.
        EXPECT_EQ(cellsof(particlecalls(mark)), (std::set<std::pair<int, int>>{cell}));
    }
}

TEST_F(EffectsTest, PetParticlesSitExactlyOnTheCell) {
    play(rocklevel("pet"));
    const ObjectRecord* rock = first("rock");
    // Frames 1 to 49 hold no multiple of 50, so the row must stay silent until the next call.
    for (long t = 1; t < 50; ++t)
        effects(t);
    EXPECT_TRUE(engine().calls.of("host_staticparticle").empty()) << "every 50 frames";
    effects(50);
    EXPECT_EQ(engine().calls.of("host_staticparticle").size(), 1u) << "no chance: every run";
    EXPECT_TRUE(engine().calls.of("host_particle").empty());
    // The centre comes from the same cell conversion that drawing uses, and the comparison is
    // exact because this particle takes no jitter.
    const PixelPoint centre = drawncell(rock->values[XPOS], rock->values[YPOS]);
    bool found = false;
    for (ObjectId id : engine().objects.ids())
        if (const ObjectRecord* p = getobject(id); p && p->className == "effect_pet") {
            EXPECT_EQ(p->x, centre.x);
            EXPECT_EQ(p->y, centre.y);
            found = true;
        }
    // Without this flag the position checks would pass unseen if no effect_pet object existed.
    EXPECT_TRUE(found);
}

// LEVEL IS WIN gives every empty playfield cell its tries, and cells with units none.
TEST_F(EffectsTest, LevelRowsTryEveryEmptyCell) {
    play("sketch\n[legend]\nR = rock\nl = text_level\ni = text_is\nw = text_win\n[grid]\n"
         "R....\n.....\nliw..\n");
    // With 200 tries at 1 in 2, a cell that gets its tries is practically certain to show up, so
    // the set of hit cells can be compared exactly.
    const std::vector<HostCall> calls = runrows(20, 200);
    const auto cells = cellsof(calls);
    std::set<std::pair<int, int>> want;
    // The room has a border one cell wide, so the playfield runs from 1 to the size less 2. The
    // sketch's 15 cells less the rock and the three words leave 11.
    for (int x = 1; x <= g_load.roomsizex - 2; ++x)
        for (int y = 1; y <= g_load.roomsizey - 2; ++y)
            want.insert({x, y});
    for (const ObjectRecord* u : g_units.units)
        want.erase({static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])});
    EXPECT_EQ(cells, want);
    // One try per cell and run, each with chance 1 in 2.
    const double tries = 200.0 * static_cast<double>(want.size());
    // Eleven cells over 200 runs make 2200 tries: 1100 expected, with a deviation of about 23.
    EXPECT_NEAR(static_cast<double>(calls.size()), tries / 2, 5 * std::sqrt(tries / 4));
}

TEST_F(EffectsTest, EmptyRowsFollowTheirConditions) {
    play("sketch\n[legend]\nR = rock\ne = text_empty\nn = text_near\nr = text_rock\ni = "
         "text_is\ns = text_sad\n[grid]\n.......\n...R...\n.......\n.......\nenris..\n");
    const std::vector<HostCall> calls = runrows(20, 100);
    const auto cells = cellsof(calls);
    // The loop below would pass on an empty set, so at least one particle has to be there first.
    ASSERT_FALSE(cells.empty());
    for (const auto& [x, y] : cells) {
        // The rock is at 4,2 and the condition reaches one cell each way, diagonals included: 3,1
        // is allowed, while 2,2 and 4,4 are not.
        EXPECT_LE(std::abs(x - 4), 1) << x << "," << y;
        EXPECT_LE(std::abs(y - 2), 1) << x << "," << y;
        EXPECT_FALSE(x == 4 && y == 2) << "the rock's own cell is not empty";
    }
}

TEST_F(EffectsTest, BrokenTextShowsItsActiveColour) {
    play("sketch\n[legend]\nt = text_text\ni = text_is\nb = text_broken\nr = text_rock\n"
         "[grid]\nr....\n.....\ntib..\n");
    const std::vector<HostCall> calls = runrows(8, 50);
    ASSERT_FALSE(calls.empty());
    for (const HostCall& c : calls) {
        EXPECT_EQ(c.text(0), "error");
        // Every text unit is broken and shows its own active colour.
        const auto units = findallhere(static_cast<int>(c.num(1)), static_cast<int>(c.num(2)));
        // The particle call carries only a cell, so the unit is looked up from it; each word
        // stands alone in its cell, which makes the front unit the right one.
        ASSERT_FALSE(units.empty());
        const PaletteColour active = getcolour(units.front(), "active");
        EXPECT_EQ(c.num(3), active.col);
        EXPECT_EQ(c.num(4), active.row);
    }
}

TEST_F(EffectsTest, HiddenUnitsGiveNoParticlesNorConfetti) {
    play(rocklevel("pet"));
    // Pet has no odds to miss, so a visible rock would be sure to give a particle on frame 50 and
    // an empty result can only come from its being hidden.
    first("rock")->visible = false;
    const size_t mark = engine().calls.mark();
    effects(50);
    EXPECT_TRUE(particlecalls(mark).empty());
    play(rocklevel("party"));
    // The second play builds a new level, so the rock is looked up again and hidden again.
    first("rock")->visible = false;
    const size_t mark2 = engine().calls.mark();
    shorteffectblock();
    EXPECT_TRUE(particlecalls(mark2).empty());
}

// An END unit's particles start within one and a half tiles of its centre and fly into it.
TEST_F(EffectsTest, EndParticlesFlyIntoTheUnit) {
    play(rocklevel("end"));
    const ObjectRecord* rock = first("rock");
    std::vector<ObjectRecord*> made;
    std::set<double> rows;
    // Twenty runs of a row that makes one particle each time, which is where the count of 20
    // objects further down comes from.
    for (int t = 10; t <= 10 * 20; t += 10) {
        std::set<double> thisframe;
        const size_t before = engine().calls.mark();
        effects(t);
        for (const HostCall& c : particlecalls(before))
            thisframe.insert(c.num(4));
        EXPECT_EQ(thisframe.size(), 1u) << "one colour per frame";
        rows.insert(thisframe.begin(), thisframe.end());
    }
    // Twenty even draws from three rows would all agree about once in 1.2 billion tries.
    EXPECT_GT(rows.size(), 1u) << "the colour is drawn anew each frame";
    for (ObjectId id : engine().objects.ids())
        if (ObjectRecord* p = getobject(id); p && p->className == "effect_unlock")
            made.push_back(p);
    // No visuals_frame has run yet, so all twenty particles still exist and still have their
    // starting place and speed.
    ASSERT_EQ(made.size(), 20u);
    const double m = g_load.tilesize * g_load.spritedata->values[TILEMULT];
    const double z = g_load.generaldata2->values[ZOOM];
    // Integer division: a room 7 cells wide has its zoom centre at 3, not 3.5. The expected values
    // depend on that rounding.
    const int hx = g_load.roomsizex / 2, hy = g_load.roomsizey / 2;
    // The cell's centre is scaled about the room's middle, then turned into pixels. For the rock
    // at x 2 with a middle of 3, zoom 1 gives 2.5 cells from the left offset and zoom 2 gives 2.
    const double cx = g_load.Xoffset + (hx + (rock->values[XPOS] + 0.5 - hx) * z) * m;
    const double cy = g_load.Yoffset + (hy + (rock->values[YPOS] + 0.5 - hy) * z) * m;
    for (ObjectRecord* p : made) {
        EXPECT_EQ(p->values[ONLINE], 2);
        EXPECT_LE(std::abs(p->x - cx), 1.5 * g_load.tilesize * z);
        EXPECT_LE(std::abs(p->y - cy), 1.5 * g_load.tilesize * z);
        // For a particle XPOS is a pixel position that matches x, unlike a unit's XPOS, which is a
        // cell.
        EXPECT_EQ(p->values[XPOS], p->x);
        // The speed is a fifth of the remaining distance on each axis, signed towards the centre,
        // so particles that start further out set off faster.
        EXPECT_DOUBLE_EQ(p->values[XVEL], 0.2 * (cx - p->x));
        EXPECT_DOUBLE_EQ(p->values[YVEL], 0.2 * (cy - p->y));
    }
    // The host carries each to the centre as its speed dies away.
    const ObjectId probe = made.back()->fixed;
    for (int i = 0; i < 30; ++i)
        visuals_frame();
    if (const ObjectRecord* p = getobject(probe)) {
        EXPECT_NEAR(p->x, cx, 0.1);
        EXPECT_NEAR(p->y, cy, 0.1);
    }
}

// ALL IS WIN shows particles on every kind through the rules made from it; the ALL rule
// itself gives none (it would double them).
TEST_F(EffectsTest, AllRulesGiveParticlesOnlyThroughTheirKinds) {
    play("sketch\n[legend]\nR = rock\nF = flag\na = text_all\ni = text_is\nw = text_win\n"
         "[grid]\nR.F..\n.....\naiw..\n");
    const std::vector<HostCall> calls = runrows(20, 200);
    const auto cells = cellsof(calls);
    const ObjectRecord* rock = first("rock");
    const ObjectRecord* flag = first("flag");
    const std::pair<int, int> rockcell{static_cast<int>(rock->values[XPOS]),
                                       static_cast<int>(rock->values[YPOS])};
    const std::pair<int, int> flagcell{static_cast<int>(flag->values[XPOS]),
                                       static_cast<int>(flag->values[YPOS])};
    EXPECT_TRUE(cells.count(rockcell));
    EXPECT_TRUE(cells.count(flagcell));
    // One try per unit and run: about half of the runs hit each unit, never twice a run.
    std::map<std::pair<int, int>, int> perunit;
    for (const HostCall& c : calls)
        ++perunit[{static_cast<int>(c.num(1)), static_cast<int>(c.num(2))}];
    const int rockhits = perunit[rockcell];
    EXPECT_LE(rockhits, 200);
    // 200 tries at 1 in 2 give 100 hits with a tolerance of about 35. If the ALL rule gave
    // particles as well, the mean would be near 200 and fall far outside it.
    EXPECT_NEAR(rockhits, 100, 5 * std::sqrt(50.0));
}

// ---- Confetti ------------------------------------------------------------------------------

TEST_F(EffectsTest, PartyUnitsBurstIntoConfettiAtTheEndOfTheTurn) {
    play(rocklevel("party"));
    const ObjectRecord* rock = first("rock");
    const size_t mark = engine().calls.mark();
    shorteffectblock();
    const auto calls = particlecalls(mark);
    // One party unit makes six pieces in one call, with no odds involved.
    ASSERT_EQ(calls.size(), 6u);
    const std::set<std::pair<int, int>> palette{{1, 4}, {2, 2}, {2, 4}, {4, 1}, {5, 3}};
    for (const HostCall& c : calls) {
        EXPECT_EQ(c.text(0), "confetti");
        EXPECT_TRUE(palette.count({static_cast<int>(c.num(3)), static_cast<int>(c.num(4))}));
    }
    int made = 0;
    for (ObjectId id : engine().objects.ids())
        if (const ObjectRecord* p = getobject(id); p && p->className == "effect_confetti") {
            ++made;
            // All pieces start on the rock's own pixel position; only their speeds spread them
            // out.
            EXPECT_EQ(p->x, rock->x);
            EXPECT_EQ(p->y, rock->y);
            EXPECT_EQ(p->values[XPOS], rock->x);
            EXPECT_GE(p->values[XVEL], -20);
            EXPECT_LE(p->values[XVEL], 20);
            // Screen y grows downwards, so a y speed from -25 to -10 always throws the piece up.
            EXPECT_GE(p->values[YVEL], -25);
            EXPECT_LE(p->values[YVEL], -10);
        }
    EXPECT_EQ(made, 6);
}

TEST_F(EffectsTest, ConfettiTakesEveryFormOfVelocityAndColour) {
    play(rocklevel("party"));
    struct Case {
        const char* what;
        VelocityArg xvel;
        ColourArg colours;
        double low, high; // the x velocity given
        PaletteColour colour;
    };
    // Each half of a colour pair falls back on its own: "5","?" gives 5,3 and "x","y" gives the
    // default 0,3. Text that is a number, such as "-7", counts as that speed, and other text
    // counts as 0.
    const Case cases[] = {
        {"absent", std::monostate{}, std::monostate{}, 0, 0, {0, 3}},
        {"zero range", std::pair{0, 0}, std::vector<PaletteColour>{{2, 2}}, 0, 0, {2, 2}},
        {"range", std::pair{3, 5}, std::monostate{}, 3, 5, {0, 3}},
        {"number", 2.5, std::pair<std::string, std::string>{"4", "1"}, 2.5, 2.5, {4, 1}},
        {"numeric text",
         std::string("-7"),
         std::pair<std::string, std::string>{"x", "y"},
         -7,
         -7,
         {0, 3}},
        {"other text",
         std::string("fast"),
         std::pair<std::string, std::string>{"5", "?"},
         0,
         0,
         {5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t mark = engine().calls.mark();
        // One party rock and a count of 1 make exactly one particle. The y speed is left absent in
        // all cases and must come out as 0.
        doshorteffect("is", "party", "confetti", 1, c.xvel, std::monostate{}, c.colours);
        const auto calls = particlecalls(mark);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].num(3), c.colour.col);
        EXPECT_EQ(calls[0].num(4), c.colour.row);
        // The new particle is found as the last id, which relies on the engine listing objects in
        // the order they were made.
        const ObjectRecord* p = getobject(engine().objects.ids().back());
        ASSERT_TRUE(p);
        EXPECT_GE(p->values[XVEL], c.low);
        EXPECT_LE(p->values[XVEL], c.high);
        EXPECT_EQ(p->values[YVEL], 0);
    }
}

TEST_F(EffectsTest, EmptyConfettiUsesTheFlatCellCentre) {
    play("sketch\n[legend]\ne = text_empty\ni = text_is\np = text_party\n[grid]\n...\n...\n"
         "eip\n");
    g_load.generaldata2->values[ROOMROTATION] = 90; // neither rotation nor zoom applies here
    g_load.generaldata2->values[ZOOM] = 2;
    const size_t mark = engine().calls.mark();
    shorteffectblock();
    const auto calls = particlecalls(mark);
    // The sketch has nine cells and three words. A unit gets six pieces, but an empty cell gets
    // one, so six cells give six.
    EXPECT_EQ(calls.size(), 6u) << "one per empty playfield cell";
    const double m = g_load.tilesize * g_load.spritedata->values[TILEMULT];
    for (ObjectId id : engine().objects.ids())
        if (const ObjectRecord* p = getobject(id); p && p->className == "effect_confetti") {
            // Undoes offset plus (cell + 0.5) times the cell size, so a flat centre gives back a
            // whole number. With zoom 2 about a middle of 2, cell 1 would come out as 0.5 and
            // fail.
            const double fx = (p->x - g_load.Xoffset) / m - 0.5;
            const double fy = (p->y - g_load.Yoffset) / m - 0.5;
            EXPECT_EQ(fx, std::floor(fx));
            EXPECT_EQ(fy, std::floor(fy));
        }
}

TEST_F(EffectsTest, TheTurnsEndFiresEffectOnceAfterTheConfetti) {
    writeuserfile("Lua/once.lua",
                  "table.insert(mod_hook_functions.effect_once, function() print('once') end)\n");
    // The script has to be written before the mods are set up, and the hook has to be in place
    // before the level is played and updated.
    setupmods_global();
    play(rocklevel("party"));
    const size_t mark = engine().calls.mark();
    host_update();
    size_t confetti = 0, once = 0;
    const auto calls = engine().calls.since(mark);
    // Each index ends up at the last matching call, so the hook's print is compared with the final
    // piece of confetti. Index 0 stands for not found.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].fn == "host_particle") confetti = i;
        if (calls[i].fn == "host_print" && calls[i].text(0) == "once") once = i;
    }
    EXPECT_GT(confetti, 0u);
    EXPECT_GT(once, confetti);
}

// ---- Colour cycling --------------------------------------------------------------------------

TEST_F(EffectsTest, UnitsStepThroughTheirColours) {
    play("sketch\n[legend]\nR = rock\nr = text_rock\ni = text_is\nd = text_red\nb = "
         "text_blue\n[grid]\n.R...\nrid..\nrib..\n");
    ObjectRecord* rock = first("rock");
    ASSERT_EQ(rock->unit.colours.size(), 2u);
    const PaletteColour a = rock->unit.colours[0], b = rock->unit.colours[1];
    // currcolour counts from 1 once a colour is shown; 0 means none has been yet, so the first
    // step shows colours[0]. From there the sequence is a, b and back to a.
    rock->unit.currcolour = 0;
    std::vector<PaletteColour> shown;
    for (int i = 0; i < 4; ++i) {
        unitcoloureffect();
        shown.push_back(*rock->display.colour);
        EXPECT_EQ(*rock->unit.colour, shown.back());
    }
    EXPECT_EQ(shown, (std::vector<PaletteColour>{a, b, a, b}));
    // A single colour never cycles.
    ObjectRecord* text = first("text_rock");
    // The colour list is cut to one entry by hand, and the display must then stay as it was, not
    // switch to 1,1.
    text->unit.colours = {{1, 1}};
    const auto before = text->display.colour;
    unitcoloureffect();
    EXPECT_EQ(text->display.colour, before);
}

TEST_F(EffectsTest, SettingsAndAutoTurnsHoldTheCycle) {
    play(rocklevel("red"));
    ObjectRecord* rock = first("rock");
    ObjectRecord* gd5 = g_load.generaldata5;
    rock->unit.colours = {{2, 2}, {1, 3}};
    g_effects.leveldata.colours = {{0, 4}, {3, 1}};
    struct Case {
        const char* what;
        double disable, autoon, autodelay;
        bool units, level;
    };
    // Units and the level follow different rules: automatic turns hold the level's cycle at either
    // delay, but hold the units' only at a delay of 10, not at 11.
    const Case cases[] = {
        {"plain", 0, 0, 10, true, true},
        {"blinking disabled", 1, 0, 10, false, false},
        {"auto with a short delay", 0, 1, 10, false, false},
        {"auto with a long delay", 0, 1, 11, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gd5->values[DISABLEBLINKING] = c.disable;
        gd5->values[AUTO_ON] = c.autoon;
        gd5->values[AUTO_DELAY] = c.autodelay;
        // Both counters go back to 0 for each case, so a value of 1 afterwards means exactly one
        // step in this case.
        rock->unit.currcolour = 0;
        g_effects.leveldata.currcolour = 0;
        const size_t mark = engine().calls.mark();
        unitcoloureffect();
        EXPECT_EQ(rock->unit.currcolour, c.units ? 1 : 0);
        EXPECT_EQ(g_effects.leveldata.currcolour, c.level ? 1 : 0);
        if (c.level) {
            // (0,4) shows at full strength, any other pair dimmed.
            EXPECT_EQ(engine().calls.since(mark).back().fn, "host_backcolour");
            // The second step moves from 0,4 to 3,1, which makes the host call change from the
            // full colour to the dimmed one.
            unitcoloureffect();
            EXPECT_EQ(engine().calls.since(mark).back().fn, "host_backcolour_dim");
        }
    }
}

// ---- The screen wipe ---------------------------------------------------------------------------

TEST_F(EffectsTest, TheWipeSendsFiftyTwoBlobsIntoTheCentre) {
    play(rocklevel("win"));
    for (double fast : {0.0, 1.0}) {
        SCOPED_TRACE(fast);
        g_load.generaldata->values[FASTTRANSITION] = fast;
        // Cleared before each wipe, since the loop below waits for the host to set it to 1 and
        // would otherwise end at once on the second round.
        g_load.generaldata->values[TRANSITIONED] = 0;
        dotransition();
        std::vector<ObjectRecord*> small, big;
        for (ObjectId id : engine().objects.ids()) {
            ObjectRecord* b = getobject(id);
            if (b->className == "Transition_blob") small.push_back(b);
            if (b->className == "Transition_bigblob") big.push_back(b);
        }
        // The counts hold in the second round too because the first round ends with all its blobs
        // gone.
        ASSERT_EQ(small.size(), 36u);
        ASSERT_EQ(big.size(), 16u);
        const double sx = g_load.screenw / 2.0, sy = g_load.screenh / 2.0;
        for (ObjectRecord* b : small) {
            EXPECT_EQ(b->values[ONLINE], 1);
            EXPECT_TRUE(b->flags[10]);
            EXPECT_EQ(b->layer, 2);
            // The drawn x starts off the left edge, while the real starting place is kept in XPOS
            // and YPOS, which the checks below read.
            EXPECT_EQ(b->x, -256);
            EXPECT_EQ(*b->display.colour, (PaletteColour{1, 0}));
        }
        // The first small blob starts right of the centre, on the 1.5 ellipse, and its speed
        // is a tenth of its distance (a fifth of it when fast) plus a draw from -9..7.
        const ObjectRecord* s0 = small.front();
        EXPECT_DOUBLE_EQ(s0->values[XPOS], sx + 1.5 * sx);
        EXPECT_DOUBLE_EQ(s0->values[YPOS], sy);
        // On a screen 640 wide, sx is 320 and the distance 480, so the base speed is 48, or about
        // 107 when fast.
        const double d = 1.5 * sx, base = d / (fast ? 22.5 : 50) * 5;
        // The blob starts right of the centre, so its x speed is negative and is turned round
        // before it is compared with the range.
        EXPECT_GE(-s0->values[XVEL], base - 9 - 1e-9);
        EXPECT_LE(-s0->values[XVEL], base + 7 + 1e-9);
        // The first big blob at 30 degrees on the 1.8 ellipse; the x part of its velocity
        // is 1.01 times larger; the last one in the bottom-left corner.
        const ObjectRecord* b0 = big.front();
        const double bx = sx + std::cos(std::numbers::pi / 6) * 1.8 * sx;
        const double by = sy - std::sin(std::numbers::pi / 6) * 1.8 * sy;
        EXPECT_DOUBLE_EQ(b0->values[XPOS], bx);
        EXPECT_DOUBLE_EQ(b0->values[YPOS], by);
        // The speed is 5/72 of the distance, doubled when fast, and is then split along the
        // direction to the centre. Big blobs have no random part, so near equality can be asked
        // for.
        const double bd = std::hypot(sx - bx, sy - by), bs = bd / (fast ? 36 : 72) * 5;
        EXPECT_NEAR(b0->values[XVEL], 1.01 * bs * (sx - bx) / bd, 1e-9);
        EXPECT_NEAR(b0->values[YVEL], bs * (sy - by) / bd, 1e-9);
        EXPECT_EQ(b0->scaleX, 1.15);
        EXPECT_DOUBLE_EQ(big.back()->values[XPOS], sx - 1.8 * sx);
        EXPECT_DOUBLE_EQ(big.back()->values[YPOS], sy + 1.8 * sy);
        // The host reports the covered screen once every blob has arrived, then the blobs go.
        int frames = 0;
        // The frame limit turns a wipe that never reports into a failed check instead of an
        // endless loop.
        while (g_load.generaldata->values[TRANSITIONED] != 1 && frames < WIPE_MAX_FRAMES + 5) {
            visuals_frame();
            ++frames;
        }
        EXPECT_EQ(g_load.generaldata->values[TRANSITIONED], 1);
        EXPECT_LT(frames, fast ? 30 : 60) << "a fast wipe covers the screen sooner";
        // Runs one frame more than the hold time, after which no blob may be left. The blob
        // pointers gathered above are not used from here on.
        for (int i = 0; i <= WIPE_HOLD_FRAMES; ++i)
            visuals_frame();
        EXPECT_EQ(visuals_count(VisualKind::Blob), 0u);
    }
}

// On a small screen a blob's random part may turn its speed away from the centre: the host
// still counts it as arrived, so the wipe always covers the screen and ends.
TEST_F(EffectsTest, TheWipeEndsWhateverItsBlobsSpeeds) {
    play(rocklevel("win"));
    // The size must be set before dotransition, which places the blobs by it. Half the width is
    // 10, so a small blob starts at most 15 away with a slow base speed of 1.5, and a draw of -9
    // turns that into -7.5.
    g_load.screenw = 20;
    g_load.screenh = 16;
    g_load.generaldata->values[TRANSITIONED] = 0;
    dotransition();
    bool away = false;
    // The dot product of the speed and the way to the centre at 10,8 is negative for a blob that
    // is heading away.
    for (ObjectId id : engine().objects.ids())
        if (const ObjectRecord* b = getobject(id); b && b->className == "Transition_blob")
            away |=
                b->values[XVEL] * (10 - b->values[XPOS]) + b->values[YVEL] * (8 - b->values[YPOS]) <
                0;
    EXPECT_TRUE(away) << "some blob is sent away from the centre";
    // The longest wipe and its hold, with two frames to spare, must be enough however the blobs
    // move.
    for (int i = 0; i < WIPE_MAX_FRAMES + WIPE_HOLD_FRAMES + 2; ++i)
        visuals_frame();
    EXPECT_EQ(g_load.generaldata->values[TRANSITIONED], 1);
    EXPECT_EQ(visuals_count(VisualKind::Blob), 0u);
}

// ---- Decorations and the level's facing -------------------------------------------------------

TEST_F(EffectsTest, DecorationsFollowTheirOwnerUntilTheRulesAreRebuilt) {
    play("sketch\n[legend]\nV = vazu\nT = tovi\nv = text_vazu\nt = text_tovi\ni = text_is\n"
         "w = text_win\n[grid]\nV.T..\nviw..\ntiw..\n");
    adddecor("win", "crown");
    ObjectRecord* vazu = first("vazu");
    ObjectRecord* tovi = first("tovi");
    // host_finddecor answers 0 when a unit has no decoration, so the ids are checked before they
    // are used.
    const ObjectId dv = host_finddecor(vazu->fixed), dt = host_finddecor(tovi->fixed);
    ASSERT_NE(dv, 0);
    ASSERT_NE(dt, 0);
    EXPECT_EQ(vazu->strings[DECOR], "crown");
    const ObjectRecord* d = getobject(dv);
    EXPECT_EQ(d->className, "Level_decor");
    EXPECT_EQ(d->values[DECOR_OWNER], vazu->fixed);
    EXPECT_EQ(d->values[DECOR_SET], 1);
    // One pair: right and left mirror it, up and down keep only its height.
    EXPECT_EQ(d->values[DECOR_OXR], 0);
    EXPECT_EQ(d->values[DECOR_OYR], -8);
    EXPECT_EQ(d->values[DECOR_OYU], -8);
    const ObjectRecord* e = getobject(dt);
    EXPECT_EQ(e->values[DECOR_OXR], 6);
    EXPECT_EQ(e->values[DECOR_OYD], -7);
    EXPECT_EQ(e->values[DECOR_OXL], -6);
    // The same decoration again changes nothing; the host places it on its owner.
    adddecor("win", "crown");
    EXPECT_EQ(visuals_count(VisualKind::Decor), 2u);
    // Turning the owner to the left makes the host use the mirrored offset of -6 on the next
    // frame, with no new call to adddecor.
    tovi->values[DIR] = 2;
    visuals_frame();
    EXPECT_EQ(e->x, tovi->x - 6);
    EXPECT_EQ(e->y, tovi->y - 9);
    EXPECT_EQ(e->values[DECOR_DIR], 2);
    // Removes the decoration objects and clears the owners' DECOR text. The objects are asked for
    // by id afterwards because the older pointers no longer hold.
    effects_decors();
    EXPECT_EQ(getobject(dv), nullptr);
    EXPECT_EQ(getobject(dt), nullptr);
    EXPECT_EQ(vazu->strings[DECOR], "");
    // After the rebuild the decorations can be made again.
    adddecor("win", "crown");
    EXPECT_NE(host_finddecor(vazu->fixed), 0);
}

TEST_F(EffectsTest, LevelFacingRulesTurnTheLevelWithUndoLines) {
    play("sketch\n[legend]\nR = rock\nl = text_level\ni = text_is\nu = text_up\nf = text_left\n"
         "[grid]\nR....\nliu..\nlif..\n");
    // Starts from down, so the first rule, up, is a real change of facing and leaves undo lines.
    g_movement.mapdir = 3;
    g_movement.maprotation = 0;
    const size_t mark = engine().calls.mark();
    const size_t lines = g_undo.undobuffer.front().lines.size();
    domaprotation();
    // Both rules hold: each applies in turn and the last wins.
    EXPECT_EQ(g_movement.mapdir, 2);
    EXPECT_EQ(g_movement.maprotation, 270);
    // Two turns with two undo lines each: up gives a rotation of 180, then left gives 270.
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines + 4);
    const auto turns = engine().calls.since(mark);
    std::vector<double> degrees;
    for (const HostCall& c : turns)
        if (c.fn == "host_levelrotation") degrees.push_back(c.num(0));
    EXPECT_EQ(degrees, (std::vector<double>{180, 270}));
    domaprotation();
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines + 8)
        << "the up rule turns it back before the left rule";
}

} // namespace
} // namespace rg
