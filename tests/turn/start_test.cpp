// The colour pass, the level-start pass, the 3D switch, the player check, fresh OFTEN and
// SELDOM draws and particle bursts.
#include "fixture.hpp"

#include "engine/engine.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"
#include "turn/status.hpp"

#include <cmath>

namespace rg {
namespace {

// The text stops right after the [grid] line, so a test only has to append grid rows to get a
// complete level. Case matters in the keys: V is a vazu while v is the word for it, and o is a
// rock while O is the word OFTEN.
constexpr const char* LEGEND = R"(sketch
[legend]
o = rock
V = vazu
F = flag
r = text_rock
v = text_vazu
t = text_text
l = text_level
e = text_empty
i = text_is
y = text_you
Y = text_you2
3 = text_3d
R = text_red
B = text_blue
W = text_yellow
K = text_black
h = text_hide
p = text_phantom
f = text_float
s = text_sleep
a = text_auto
g = text_right
u = text_up
L = text_left
d = text_down
O = text_often
n = text_not
[grid]
)";

// Base of every test here. Its helpers build a level from rule rows, fetch a unit by name and pick
// out the host calls a pass made.
class StartTest : public SketchTest {
  protected:
    // Rows of the grid, a blank row after each, on a playfield at least four cells wide.
    void sketch(const std::vector<std::string>& rows) {
        // sketch({"riR", "o"}) gives the grid rows riR, ., o, . and ...., so ROCK IS RED lies in
        // row 1 and the rock in row 3. The blank rows keep the words of one rule from touching
        // those of the next. An empty list leaves just the row of four blanks.
        std::string s = LEGEND;
        for (const std::string& r : rows)
            s += r + "\n.\n";
        play(s + "....\n");
    }
    // Needs at least one unit of that name on the level. The reference is to a unit of the level
    // being played, so tests fetch it again after each sketch.
    static ObjectRecord& first(const std::string& name) {
        const auto& list = g_units.unitlists[name];
        EXPECT_FALSE(list.empty()) << name;
        return *getobject(list.front());
    }
    // The calls of one host function since the mark.
    static std::vector<HostCall> calls(const std::string& fn, size_t mark) {
        // The matching calls are copied in the order they come from the record, so front() and
        // back() of the result are the first and last call of that function since the mark.
        std::vector<HostCall> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == fn) out.push_back(c);
        return out;
    }
    // Argument 0 of host_setcolour is the object's id, passed as a number and cast back for the
    // comparison. Arguments 1 and 2, which the tests read, are the palette column and row.
    static std::vector<HostCall> coloursof(ObjectId id, size_t mark) {
        std::vector<HostCall> out;
        for (const HostCall& c : calls("host_setcolour", mark))
            if (static_cast<ObjectId>(c.num(0)) == id) out.push_back(c);
        return out;
    }
};

// ---- Colour pass -------------------------------------------------------------------------------

TEST_F(StartTest, ColourWordsColourUnitsInTheFixedOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        double a;                           // slot A after the pass
        std::vector<PaletteColour> colours; // the unit's colour list
        bool shown;                         // the pass coloured the rock itself
    };
    // The three-colour case lists its rules as blue, yellow, red but expects red, yellow, blue, so
    // the order of the rules must not matter. A is then 1, the value red gives alone, where blue
    // alone gives 7.
    const Case cases[] = {
        {"ROCK IS RED", {"riR"}, 1, {{2, 2}}, true},
        {"ROCK IS BLUE", {"riB"}, 7, {{3, 2}}, true},
        {"three colours: A of the first in the fixed order, shown at the next blink",
         {"riB", "riW", "riR"},
         1,
         {{2, 2}, {2, 4}, {3, 2}},
         false},
        {"no colour word", {}, 0, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows = c.rules;
        rows.push_back("o");
        sketch(rows);
        ObjectRecord& rock = first("rock");
        // Taken after the sketch, because playing the level makes host calls of its own that must
        // not be counted.
        const size_t mark = engine().calls.mark();
        effectblock();
        EXPECT_EQ(rock.values[A], c.a) << c.what;
        EXPECT_EQ(rock.unit.colours, c.colours) << c.what;
        const auto set = coloursof(rock.fixed, mark);
        // An assertion rather than an expectation, since set[0] is read below and exists only if
        // the count is right.
        ASSERT_EQ(set.size(), c.shown ? 1u : 0u) << c.what;
        if (!c.shown) continue;
        EXPECT_EQ(set[0].num(1), c.colours[0].col) << c.what;
        EXPECT_EQ(set[0].num(2), c.colours[0].row) << c.what;
        EXPECT_EQ(rock.unit.colour, c.colours[0]) << c.what;
    }
}

TEST_F(StartTest, TextWithSeveralColoursShowsItsPlaceInTheCycleAtOnce) {
    // TEXT IS RED and TEXT IS BLUE: every text unit cycles through red and blue.
    sketch({"tiR", "tiB"});
    ObjectRecord& text = first("text_text");
    // With two colours in the list, 3 % 2 = 1 picks the second entry, blue at {3, 2}. Slot A still
    // follows the first entry, red, so A is 1 although blue is shown.
    text.unit.currcolour = 3;
    const size_t mark = engine().calls.mark();
    effectblock();
    EXPECT_EQ(text.values[A], 1);
    EXPECT_EQ(text.unit.colour, (PaletteColour{3, 2})) << "entry 3 mod 2, from 0: blue";
    ASSERT_EQ(coloursof(text.fixed, mark).size(), 1u);
}

TEST_F(StartTest, LosingItsColourRestoresTheClassColour) {
    sketch({"o"});
    ObjectRecord& rock = first("rock");
    // Read before any case touches slot A, so it is the colour the rock has without a colour rule
    // and the one a restore must bring back.
    const PaletteColour own = getcolour(rock.fixed);
    struct Case {
        double a;
        bool restored;
    };
    // No colour rule stands, so a whole number in A can only be left over: 3 is cleared to 0 with
    // one colour call. 0.5 stays as it is and 0 has nothing to restore, so neither makes a call.
    for (const Case c : {Case{3, true}, Case{0.5, false}, Case{0, false}}) {
        rock.values[A] = c.a;
        const size_t mark = engine().calls.mark();
        effectblock();
        EXPECT_EQ(coloursof(rock.fixed, mark).size(), c.restored ? 1u : 0u) << c.a;
        EXPECT_EQ(rock.values[A], c.restored ? 0 : c.a) << "a fractional A is left alone";
        if (c.restored) {
            EXPECT_EQ(rock.unit.colour, own);
        }
    }
}

TEST_F(StartTest, TheLevelsColoursSetTheBackground) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        std::vector<PaletteColour> colours;
        PaletteColour background;
        bool dim;
    };
    // Black is the background both with no rule and with LEVEL IS BLACK, and neither is dimmed. In
    // the last case the blue rule comes first, yet the list starts with red, as it does for units.
    const Case cases[] = {
        {"no colour: black", {}, {}, {0, 4}, false},
        {"LEVEL IS RED: dimmed", {"liR"}, {{2, 2}}, {2, 2}, true},
        {"LEVEL IS BLACK: full strength", {"liK"}, {{0, 4}}, {0, 4}, false},
        {"two colours: left to the blink timer", {"liB", "liR"}, {{2, 2}, {3, 2}}, {6, 6}, true},
    };
    for (const Case& c : cases) {
        sketch(c.rules);
        // A starting value that no single-colour result equals. The first three cases must
        // overwrite it, while the two-colour case must leave both the colour and the dim flag as
        // they are here.
        g_effects.background = {{6, 6}, true};
        effectblock();
        EXPECT_EQ(g_effects.leveldata.colours, c.colours) << c.what;
        EXPECT_EQ(g_effects.background.colour, c.background) << c.what;
        EXPECT_EQ(g_effects.background.dim, c.dim) << c.what;
    }
}

TEST_F(StartTest, HideAndPhantom) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        bool rockvisible, vazuvisible;
    };
    // No rule names the vazu, so it disappears only in the LEVEL IS HIDE case, which shows that
    // the level's rule reaches units without a rule of their own.
    const Case cases[] = {
        {"ROCK IS HIDE", {"rih"}, false, true},
        {"LEVEL IS HIDE hides every unit", {"lih"}, false, false},
        {"no HIDE", {}, true, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rows = c.rules;
        rows.push_back("oV");
        sketch(rows);
        effectblock();
        EXPECT_EQ(first("rock").visible, c.rockvisible) << c.what;
        EXPECT_EQ(first("vazu").visible, c.vazuvisible) << c.what;
    }
    sketch({"rip", "oV"});
    effectblock();
    EXPECT_TRUE(first("rock").flags[PHANTOM]);
    EXPECT_FALSE(first("vazu").flags[PHANTOM]);
}

TEST_F(StartTest, TheColourPassEndsTheNewMark) {
    sketch({});
    // Created after the level was built, because building it runs the level-start pass, and the
    // colour pass within that has already ended the mark on the level's own units.
    ObjectRecord& rock = *getobject(create("rock", 2, 1, 0).first);
    ASSERT_TRUE(rock.unit.isnew) << "new from its registration";
    effectblock();
    EXPECT_FALSE(rock.unit.isnew);
}

// ---- Level-start pass ----------------------------------------------------------------------

TEST_F(StartTest, TheLevelFacesAsItsFacingRuleSays) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        int mapdir;
        double rotation;
    };
    // The pairs fit rotation = (mapdir * 90 + 90) % 360: left is 2, giving 270, and down is 3,
    // giving 360 and so 0. Down is therefore the straight view, which a level without a facing
    // rule also gets.
    const Case cases[] = {
        {"LEVEL IS RIGHT", {"lig"}, 0, 90},
        {"LEVEL IS UP", {"liu"}, 1, 180},
        {"LEVEL IS LEFT", {"liL"}, 2, 270},
        {"LEVEL IS DOWN", {"lid"}, 3, 0},
        {"the last rule wins", {"liL", "lig"}, 0, 90},
        {"no facing rule", {}, 3, 0},
    };
    for (const Case& c : cases) {
        sketch(c.rules);
        const size_t mark = engine().calls.mark();
        // The front entry collects the undo lines of the current turn. Comparing its length before
        // and after shows that turning the level is not something undo takes back.
        const size_t lines = g_undo.undobuffer.front().lines.size();
        startblock();
        EXPECT_EQ(g_movement.mapdir, c.mapdir) << c.what;
        EXPECT_EQ(g_movement.maprotation, c.rotation) << c.what;
        const auto turns = calls("host_levelrotation", mark);
        // At least one call must come even when the level stays straight. For a rotation of 0 the
        // first and the last call may be the same one.
        ASSERT_FALSE(turns.empty()) << c.what;
        EXPECT_EQ(turns.front().num(0), 0) << c.what << ": the view is set straight first";
        EXPECT_EQ(turns.back().num(0), c.rotation) << c.what;
        EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines) << c.what << ": no undo line";
    }
}

TEST_F(StartTest, ANewLevelStartsStraight) {
    sketch({"liL"});
    startblock();
    // Without this check the test could pass on a level that never turned, since 3 is also the
    // value of a level without a facing rule.
    ASSERT_EQ(g_movement.mapdir, 2);
    sketch({"o"});
    startblock();
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_EQ(g_movement.maprotation, 0);
}

// The host runs the level-start pass when it builds a level: the level faces as its rule
// says from the start, and the next level starts straight again.
TEST_F(StartTest, APlayedLevelStartsWithItsFacing) {
    // Taken before the sketch, unlike in the tests above: the calls looked for are those made
    // while the level is built, and startblock is not called by hand.
    const size_t mark = engine().calls.mark();
    sketch({"liu"});
    EXPECT_EQ(g_movement.mapdir, 1);
    EXPECT_EQ(g_movement.maprotation, 180);
    const auto turns = calls("host_levelrotation", mark);
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(turns.back().num(0), 180);
    sketch({});
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_EQ(g_movement.maprotation, 0);
}

TEST_F(StartTest, TheFullStartCountsAutoAndDropsAPendingWipe) {
    sketch({"lia", "liL"});
    // The pending wipe is set by hand, and the AUTO count put back to 0, because building the
    // level has already run this pass once. The single LEVEL IS AUTO rule must then bring the
    // count to 1.
    g_rules.destroylevel_check = true;
    g_rules.destroylevel_style = "infinity";
    g_load.generaldata5->values[AUTO_ON] = 0;
    startblock();
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "");
    EXPECT_EQ(g_load.generaldata5->values[AUTO_ON], 1);
}

TEST_F(StartTest, TheLightStartNeitherRotatesNorRecountsButAppliesTheRest) {
    sketch({"lia", "liL", "riR", "rif", "o"});
    g_rules.destroylevel_check = true;
    // Building the level ran the full pass, which counted AUTO and turned the level left. The
    // count, the facing, FLOAT and A are put back by hand, so whatever changes below is the work
    // of the light pass alone.
    g_load.generaldata5->values[AUTO_ON] = 0;
    g_movement.mapdir = 3;
    ObjectRecord& rock = first("rock");
    rock.values[FLOAT] = 0;
    rock.values[A] = 0;
    const size_t mark = engine().calls.mark();
    startblock(true);
    // The wipe stays pending here, where the full start drops it.
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_load.generaldata5->values[AUTO_ON], 0);
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_TRUE(calls("host_levelrotation", mark).empty());
    EXPECT_EQ(rock.values[FLOAT], 1) << "FLOAT still applies";
    EXPECT_EQ(rock.values[A], 1) << "the colours still apply";
}

TEST_F(StartTest, SleepingCharactersShowTheirSleepingFrame) {
    // Vazu is a character (tiling 2); rocks have no sleeping frame.
    sketch({"vis", "ris", "V", "o"});
    ObjectRecord& vazu = first("vazu");
    ObjectRecord& rock = first("rock");
    // The expected frames fit DIR * 8 + VISUALDIR on a ring of 32. Up is 1, so 8 - 1 = 7.
    vazu.values[DIR] = 1;
    startblock();
    EXPECT_EQ(vazu.values[VISUALDIR], -1);
    EXPECT_EQ(vazu.direction, 7) << "facing up: frame 8 - 1";
    // The rock has a SLEEP rule too, so it is the kind of object, not the rule, that decides who
    // gets the sleeping frame.
    EXPECT_NE(rock.values[VISUALDIR], -1);
    // Right is 0, so 0 * 8 - 1 = -1, which goes round to 31.
    vazu.values[DIR] = 0;
    startblock();
    EXPECT_EQ(vazu.direction, 31) << "facing right wraps round to the last frame";
}

// ---- Player check --------------------------------------------------------------------------

TEST_F(StartTest, FindPlayer) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool player;
    };
    // 3D makes a rock count as the player but does nothing for EMPTY, whereas YOU works for both.
    // The EMPTY IS YOU case needs no extra row, since the sketch always leaves blank cells.
    const Case cases[] = {
        {"VAZU IS YOU with a vazu", {"viy", "V"}, true},
        {"VAZU IS YOU without one", {"viy", "o"}, false},
        {"no YOU rule", {"o"}, false},
        {"YOU2 counts", {"viY", "V"}, true},
        {"ROCK IS 3D counts", {"ri3", "o"}, true},
        {"LEVEL IS YOU", {"liy"}, true},
        {"EMPTY IS YOU with an empty cell", {"eiy"}, true},
        {"EMPTY IS 3D counts for nothing", {"ei3"}, false},
    };
    for (const Case& c : cases) {
        sketch(c.rows);
        // NOPLAYER is 0 when there is a player and 1 when there is none. It starts at the opposite
        // of the expected result, so a findplayer that wrote nothing would fail every case.
        g_load.generaldata2->values[NOPLAYER] = c.player ? 1 : 0;
        const size_t mark = engine().calls.mark();
        findplayer();
        EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], c.player ? 0 : 1) << c.what;
        const auto music = calls("host_musicstate", mark);
        ASSERT_FALSE(music.empty()) << c.what;
        EXPECT_EQ(music.back().num(0), c.player ? 0 : 1) << c.what;
    }
}

TEST_F(StartTest, EmptyIsYouNeedsAnEmptyCellThatMeetsItsConditions) {
    // Rocks on every free cell of the playfield: no empty cell is left to be the player.
    sketch({"eiy"});
    // The loops leave out the outermost ring of the room: with a roomsizex of 6, x runs from 1 to
    // 4. The rule's own words keep their cells, since only cells where nothing is found get a
    // rock.
    for (int x = 1; x < g_load.roomsizex - 1; ++x)
        for (int y = 1; y < g_load.roomsizey - 1; ++y)
            if (findallhere(x, y).empty()) create("rock", x, y, 0);
    findplayer();
    EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 1);
}

TEST_F(StartTest, TheFirstCheckWithoutAPlayerLogsNoYouOnce) {
    sketch({"viy", "V"});
    g_load.generaldata->flags[LOGGING] = true;
    findplayer();
    // The log line comes when NOPLAYER goes from 0 to 1, so the test must first stand at 0 with a
    // player present.
    ASSERT_EQ(g_load.generaldata2->values[NOPLAYER], 0);
    auto noyou = [](size_t mark) {
        int n = 0;
        for (const HostCall& c : calls("host_log", mark))
            if (c.text(0) == "event" && c.text(1) == "no_you") ++n;
        return n;
    };
    const size_t mark = engine().calls.mark();
    delete_(first("vazu").fixed);
    findplayer();
    // NOPLAYER is already 1 at this second check, so it is no change and must add no line.
    findplayer();
    EXPECT_EQ(noyou(mark), 1) << "logged on the change only";
    EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 1);

    g_load.generaldata->flags[LOGGING] = false;
    // Back to 0, so that the next check is again a change from having a player to having none. The
    // silence can then come only from the LOGGING flag.
    g_load.generaldata2->values[NOPLAYER] = 0;
    const size_t quiet = engine().calls.mark();
    findplayer();
    EXPECT_EQ(noyou(quiet), 0) << "nothing is logged while logging is off";
}

TEST_F(StartTest, AThreeDPlayerBecomesTheCameraWhenNoneIsSet) {
    sketch({"ri3", "o"});
    // 0 means that no camera is set. The slot is filled with the unit's game id, values[ID], not
    // with its object id in fixed.
    g_load.spritedata->values[CAMTARGET] = 0;
    findplayer();
    EXPECT_EQ(g_load.spritedata->values[CAMTARGET], first("rock").values[ID]);
    g_load.spritedata->values[CAMTARGET] = 77;
    findplayer();
    EXPECT_EQ(g_load.spritedata->values[CAMTARGET], 77) << "a set camera stays";
}

TEST_F(StartTest, VisionBlockFollowsThe3DRule) {
    sketch({"ri3", "o"});
    visionblock();
    EXPECT_EQ(g_load.spritedata->values[VISION], 1);
    sketch({"o"});
    visionblock();
    EXPECT_EQ(g_load.spritedata->values[VISION], 0);
}

// ---- Draws ---------------------------------------------------------------------------------

TEST_F(StartTest, DiceblockMakesOftenDrawAfresh) {
    // OFTEN ROCK IS RED: the draw is kept for the rock until the next clearing.
    sketch({"OriR", "o"});
    const auto rules = findfeature("rock", "is", "red");
    ASSERT_EQ(rules.size(), 1u);
    // condstatus is keyed by the address of a rule's condition list, so this pointer finds the
    // draws that belong to the OFTEN rule.
    const CondList* conds = rules[0].conds.get();
    ObjectRecord& rock = first("rock");
    // Called for its side effect: testing the rule makes the draw and stores it. The answer is
    // chance and is ignored. The rock is at 1, 3 because a blank row follows the rule row.
    hasfeature("rock", "is", "red", rock.fixed, 1, 3);
    ASSERT_EQ(g_conditions.condstatus[conds].size(), 1u);
    // An entry under a key that belongs to no OFTEN or SELDOM rule, to show that the clearing
    // drops it instead of only emptying it.
    g_conditions.condstatus[nullptr]["stale"] = 1;

    diceblock();
    // count() has to come before the lookup with [], which would itself create a missing entry and
    // hide its absence.
    ASSERT_EQ(g_conditions.condstatus.count(conds), 1u) << "an entry ready for the draw";
    EXPECT_TRUE(g_conditions.condstatus[conds].empty());
    EXPECT_EQ(g_conditions.condstatus.count(nullptr), 0u) << "everything else goes";
    EXPECT_EQ(g_conditions.condstatus.size(), 1u) << "lists without OFTEN or SELDOM get none";
    hasfeature("rock", "is", "red", rock.fixed, 1, 3);
    EXPECT_EQ(g_conditions.condstatus[conds].size(), 1u) << "the next test draws again";
}

TEST_F(StartTest, TheLevelStartClearsTheDraws) {
    sketch({"OriR", "o"});
    g_conditions.condstatus[nullptr]["stale"] = 1;
    // Even the light start, which skips the rotation and the AUTO count, clears the stored draws.
    startblock(true);
    EXPECT_EQ(g_conditions.condstatus.count(nullptr), 0u);
}

// ---- Particle bursts -------------------------------------------------------------------------

TEST_F(StartTest, ParticlesAskTheHostForABurst) {
    sketch({});
    struct Case {
        int layer, zoom;
        double wantlayer;
        bool wantzoom;
    };
    // The second case differs from the default layer and has zoom off, so values that are passed
    // through can be told from values filled in.
    for (const Case c : {Case{1, 1, 1, true}, Case{3, 0, 3, false}, Case{0, 1, 1, true}}) {
        const size_t mark = engine().calls.mark();
        particles("bling", 4, 5, 6, {2, 3}, c.layer, c.zoom);
        const auto burst = calls("host_particles", mark);
        ASSERT_EQ(burst.size(), 1u);
        const HostCall& b = burst[0];
        EXPECT_EQ(b.text(0), "bling");
        EXPECT_EQ(b.num(1), 4);
        EXPECT_EQ(b.num(2), 5);
        EXPECT_EQ(b.num(3), 6);
        EXPECT_EQ(b.num(4), 2);
        EXPECT_EQ(b.num(5), 3);
        EXPECT_EQ(b.num(6), c.wantlayer) << "layer 0 counts as the default 1";
        // std::get throws if the argument holds another type, so this also checks that the zoom
        // number reaches the host as a bool.
        EXPECT_EQ(std::get<bool>(b.args[7]), c.wantzoom);
    }
}

class BurstTest : public StartTest {
  protected:
    // The particles made since the mark, found through the colour call each one gets; each
    // was made as an object of the class.
    static std::vector<ObjectRecord*> made(size_t mark, const std::string& cls) {
        // Ids that no longer lead to an object are skipped. The result is right only if nothing
        // but the particles is coloured after the mark.
        std::vector<ObjectRecord*> out;
        for (const HostCall& c : calls("host_setcolour", mark))
            if (ObjectRecord* p = getobject(static_cast<ObjectId>(c.num(0)))) {
                EXPECT_EQ(p->className, cls);
                out.push_back(p);
            }
        // One created effect for each coloured object: a particle without its colour call, or a
        // colour call for some other unit, makes the counts differ.
        EXPECT_EQ(calls("host_effectcreate", mark).size(), out.size());
        return out;
    }
    // Call it after the sketch and before the burst, so that the values set here are the ones the
    // burst works with.
    void setview(double zoom, double rotation, double tilemult) {
        g_load.generaldata2->values[ZOOM] = zoom;
        g_load.generaldata2->values[ROOMROTATION] = rotation;
        g_load.spritedata->values[TILEMULT] = tilemult;
    }
};

TEST_F(BurstTest, ZoomZeroIgnoresTheRoomsZoomRotationAndTileMultiplier) {
    sketch({});
    // All three values are far from neutral, so if any of them reached a burst with zoom 0, its
    // anchor or its scale would be off.
    setview(2, 90, 3);
    const size_t mark = engine().calls.mark();
    doparticles("spark", 2, 3, 5, 1, 4, 2, 0);
    const auto ps = made(mark, "effect_spark");
    ASSERT_EQ(ps.size(), 5u);
    const double t = g_load.tilesize;
    // The anchor is the centre of cell 2, 3. With a tile of 24 it lies 60 right of Xoffset and 84
    // below Yoffset. Each particle then starts at most half a tile from it on either axis.
    const double ax = g_load.Xoffset + 2 * t + t / 2, ay = g_load.Yoffset + 3 * t + t / 2;
    for (const ObjectRecord* p : ps) {
        EXPECT_EQ(p->values[XBASE], ax);
        EXPECT_EQ(p->values[YBASE], ay);
        EXPECT_LE(std::abs(p->x - ax), t / 2);
        EXPECT_LE(std::abs(p->y - ay), t / 2);
        EXPECT_EQ(p->values[XPOS], -20);
        EXPECT_EQ(p->values[YPOS], -20);
        EXPECT_EQ(p->layer, 2);
        EXPECT_EQ(p->display.colour, (PaletteColour{1, 4}));
        EXPECT_EQ(p->scaleX, 1) << "no zoom scale";
    }
}

TEST_F(BurstTest, ZoomOneTurnsAboutTheRoomsMiddle) {
    sketch({"....", "....", "....."});
    const double t = g_load.tilesize;
    // Dividing by 2.0 keeps the half for an odd size: a room 7 wide has its middle at 3.5.
    const double hx = g_load.roomsizex / 2.0, hy = g_load.roomsizey / 2.0;
    struct Case {
        const char* what;
        double zoom, rotation, mult;
        double dx, dy;       // the point, from the room's middle
        double wantx, wanty; // the anchor, in multiples of the zoomed tile from the middle
    };
    // Screen y grows downwards, so a quarter turn takes the point one cell right, (1, 0), to (0,
    // -1), above the middle. A half turn takes it to (-1, 0).
    const Case cases[] = {
        {"the middle stays, unturned", 1, 0, 1, 0, 0, 0, 0},
        {"the middle stays under any rotation and zoom", 2, 90, 3, 0, 0, 0, 0},
        {"one cell right, unturned", 1, 0, 1, 1, 0, 1, 0},
        {"one cell right, turned half round", 1, 180, 1, 1, 0, -1, 0},
        {"one cell right, turned a quarter: drawn above", 1, 90, 1, 1, 0, 0, -1},
        {"one cell down, zoomed twice", 2, 0, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        setview(c.zoom, c.rotation, c.mult);
        const size_t mark = engine().calls.mark();
        // A burst is anchored at the centre of its cell, half a cell past the coordinate given, so
        // 0.5 is taken off first: with hx at 3.5, cell 3 has its centre on the middle. Layer and
        // zoom are left to their defaults.
        doparticles("spark", hx - 0.5 + c.dx, hy - 0.5 + c.dy, 2, 0, 3);
        const auto ps = made(mark, "effect_spark");
        ASSERT_EQ(ps.size(), 2u) << c.what;
        const double m = t * c.mult * c.zoom;
        // The room's middle scales with the tile multiplier but not with the zoom, so zooming
        // grows the room about that point. One cell down at zoom 2 thus lies two tiles below cy.
        const double cx = g_load.Xoffset + hx * t * c.mult, cy = g_load.Yoffset + hy * t * c.mult;
        for (const ObjectRecord* p : ps) {
            // Compared with a tolerance, because turning by an angle goes through floating-point
            // arithmetic. The burst without zoom has no turn and is compared exactly.
            EXPECT_NEAR(p->values[XBASE], cx + c.wantx * m, 1e-9) << c.what;
            EXPECT_NEAR(p->values[YBASE], cy + c.wanty * m, 1e-9) << c.what;
            EXPECT_LE(std::abs(p->x - p->values[XBASE]), m / 2) << c.what;
            EXPECT_EQ(p->scaleX, c.mult * c.zoom) << c.what;
            EXPECT_EQ(p->layer, 1) << c.what;
        }
    }
}

} // namespace
} // namespace rg
