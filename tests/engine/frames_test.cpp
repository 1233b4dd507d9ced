/*
 * Checks what the engine does on its own as frames pass: turns under AUTO, animation steps and the
 * mods' frame hooks. Each test loads a small sketch level with play, feeds keys through playkey
 * and moves time on with engine_advance, then reads the units, the undo buffer or the recorded
 * host calls. The timer tests stop at exact frame counts, so a turn or step that comes a frame
 * early or late fails. The length of an automatic turn is asked for after play, because a level
 * can set its own delay.
 */
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/modsupport.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

class FramesTest : public SketchTest {
  protected:
    static ObjectRecord* unit(const std::string& name) {
        for (ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
    // A missing unit gives -1, so the comparison in the test fails instead of a null pointer being
    // read.
    static int xof(const std::string& name) {
        const ObjectRecord* u = unit(name);
        return u ? static_cast<int>(u->values[XPOS]) : -1;
    }
    // ASSERT_TRUE leaves only this helper: after unreadable key text no key is played, the failure
    // is recorded and the calling test goes on.
    static void keys(const std::string& text) {
        std::string error;
        auto k = parsekeys(text, error);
        ASSERT_TRUE(k) << error;
        for (const RunKey& key : *k)
            playkey(key);
    }
};

// VAZU IS YOU on the first row; the rows given come after it; vazu starts at x 3, tovi at 6.
std::string autolevel(const std::string& rules, const std::string& general = "") {
    // Each rule row must be nine characters wide like the others and end in a newline. Positions
    // count from 1, so V as the third character stands at x 3. vazu and tovi have rows of their
    // own and cannot block each other.
    return "sketch\n[general]\n" + general +
           "\n[legend]\nV = vazu\nT = tovi\nv = text_vazu\nt = text_tovi\ni = text_is\n"
           "y = text_you\nY = text_you2\nl = text_level\na = text_auto\n[grid]\nviy......\n" +
           rules + ".........\n..V......\n.....T...\n";
}

TEST_F(FramesTest, AutomaticTurnsWaitForTheTimer) {
    play(autolevel("lia......\n"));
    ASSERT_EQ(g_load.generaldata5->values[AUTO_ON], 1);
    ASSERT_EQ(g_load.generaldata5->values[AUTO_DELAY], DEFAULT_AUTODELAY);
    const int period = autoturnframes();
    ASSERT_EQ(period, 2 * DEFAULT_AUTODELAY);
    keys("right");
    EXPECT_EQ(xof("vazu"), 3) << "under AUTO a key only chooses the direction";
    // One frame short of the period nothing has moved and only the open undo record exists; the
    // next frame plays the turn and opens a second.
    engine_advance(period - 1);
    EXPECT_EQ(xof("vazu"), 3);
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
    engine_advance(1);
    EXPECT_EQ(xof("vazu"), 4);
    EXPECT_EQ(g_syntax.last_key, 0);
    EXPECT_TRUE(g_syntax.auto_dir.empty());
    EXPECT_EQ(g_undo.undobuffer.size(), 2u);
    // Without a key the next turns are idle.
    engine_advance(3 * period);
    // The turn used up the chosen direction, so three more periods leave vazu at 4 instead of
    // taking it to 7.
    EXPECT_EQ(xof("vazu"), 4);
    EXPECT_EQ(g_syntax.last_key, 4);
}

TEST_F(FramesTest, LevelSetsTheDelayOfAutomaticTurns) {
    play(autolevel("lia......\n", "autodelay=3"));
    EXPECT_EQ(autoturnframes(), 6);
    keys("left");
    engine_advance(6);
    EXPECT_EQ(xof("vazu"), 2);
}

TEST_F(FramesTest, AutomaticTurnsMovePlayersAndRepeatPerRule) {
    struct Case {
        std::string what, rules, keys;
        int vazu, tovi; // x after one tick of the timer
        size_t records; // undo records kept by then, the open one included
    };
    // Two AUTO rules take vazu from 3 to 5 in one tick, yet both steps share one undo record. With
    // "right,left" the second key replaces the first, so vazu goes from 3 to 2 and not out and
    // back. An idle turn changes nothing and leaves just the open record.
    const Case cases[] = {
        {"one AUTO rule, one turn", "lia......\n", "right", 4, 6, 2},
        {"two AUTO rules, two turns in one record", "lia......\nlia......\n", "right", 5, 6, 2},
        {"both players at once", "lia......\ntiY......\n", "right,p2:left", 4, 5, 2},
        {"without YOU2 player 2 drives YOU", "lia......\n", "p2:left", 2, 6, 2},
        {"the last key of a player wins", "lia......\n", "right,left", 2, 6, 2},
        {"no key: an idle turn", "lia......\n", "", 3, 6, 1},
    };
    for (const Case& c : cases) {
        play(autolevel(c.rules));
        if (!c.keys.empty()) keys(c.keys);
        engine_advance(autoturnframes());
        EXPECT_EQ(xof("vazu"), c.vazu) << c.what;
        EXPECT_EQ(xof("tovi"), c.tovi) << c.what;
        EXPECT_EQ(g_undo.undobuffer.size(), c.records) << c.what;
    }
}

TEST_F(FramesTest, WithoutAutoFramesPlayNoTurn) {
    play(autolevel(""));
    EXPECT_EQ(g_load.generaldata5->values[AUTO_ON], 0);
    keys("right");
    EXPECT_EQ(xof("vazu"), 4) << "a key is a turn of its own";
    engine_advance(10 * autoturnframes());
    EXPECT_EQ(xof("vazu"), 4);
    EXPECT_EQ(g_undo.undobuffer.size(), 2u);
}

// The rock is the player here. SLEEP stands one cell away from VAZU IS with the rock right behind
// it, so a single step left completes the rule and one undo breaks it again.
const char* const ANIMATED = R"(sketch
[legend]
R = rock
V = vazu
o = orb
b = belt
r = text_rock
v = text_vazu
i = text_is
y = text_you
S = text_sleep
[grid]
riy.....
vi.SR...
........
V..o.b..
)";

TEST_F(FramesTest, AnimationTimerStepsAnimatedUnits) {
    play(ANIMATED);
    ObjectRecord* orb = unit("orb");
    ObjectRecord* belt = unit("belt");
    ASSERT_TRUE(orb && belt);
    int orbstep = static_cast<int>(orb->values[VISUALDIR]);
    int beltstep = static_cast<int>(belt->values[VISUALDIR]);
    engine_advance(ANIMATION_FRAMES - 1);
    EXPECT_EQ(orb->values[VISUALDIR], orbstep);
    engine_advance(1);
    // The first step was already played by the frame above, so only later rounds advance. Four
    // steps bring each unit back to its starting image, which covers the wrap from 3 to 0 wherever
    // it began.
    for (int step = 1; step <= 4; ++step) {
        if (step > 1) engine_advance(ANIMATION_FRAMES);
        orbstep = (orbstep + 1) % 4;
        beltstep = (beltstep + 1) % 4;
        EXPECT_EQ(orb->values[VISUALDIR], orbstep) << step;
        EXPECT_EQ(orb->direction, orbstep) << step;
        EXPECT_EQ(belt->direction, beltstep) << step; // facing right: images 0..3
    }
}

TEST_F(FramesTest, AnimationTimerPutsSleepersToSleep) {
    play(ANIMATED);
    ObjectRecord* vazu = unit("vazu");
    ASSERT_TRUE(vazu);
    keys("left"); // the rock pushes SLEEP into VAZU IS SLEEP
    // The rule already holds after the key, but the image changes only when the animation timer
    // next fires; waking after the undo waits for it too.
    ASSERT_NE(vazu->values[VISUALDIR], -1);
    engine_advance(ANIMATION_FRAMES);
    EXPECT_EQ(vazu->values[VISUALDIR], -1);
    EXPECT_EQ(vazu->direction, 31) << "asleep facing right";
    keys("undo");
    engine_advance(ANIMATION_FRAMES);
    EXPECT_EQ(vazu->values[VISUALDIR], 0) << "awake again";
    EXPECT_EQ(vazu->direction, 0);
}

// The mods' frame hooks fire once a frame, "effect_always" only while a level is played.
TEST_F(FramesTest, ModFrameHooksFireEveryFrame) {
    writeuserfile("Lua/frames.lua", R"(
table.insert(mod_hook_functions.always, function() print('always') end)
table.insert(mod_hook_functions.effect_always, function() print('effect') end)
)");
    setupmods_global();
    // The mark is taken once, when the lambda is made, so counts add up over the test: 2 frames
    // before the level and 3 in it give 5 for "always" and 3 for "effect".
    auto printed = [mark = engine().calls.mark()](const std::string& text) {
        int n = 0;
        for (const HostCall& c : engine().calls.since(mark))
            n += c.fn == "host_print" && c.text(0) == text;
        return n;
    };
    engine_advance(2);
    EXPECT_EQ(printed("always"), 2);
    EXPECT_EQ(printed("effect"), 0) << "no level is played yet";
    play(autolevel(""));
    engine_advance(3);
    EXPECT_EQ(printed("always"), 5);
    EXPECT_EQ(printed("effect"), 3);
}

} // namespace
} // namespace rg
