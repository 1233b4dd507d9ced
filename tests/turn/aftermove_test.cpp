#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "turn/aftermove.hpp"
#include "turn/movement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rg {
namespace {

// A cell of the grid as the sketch draws it (the border ring left out) and a facing.
struct Place {
    int col = 0, row = 0, dir = 0;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "(" << p.col << "," << p.row << " facing " << p.dir << ")";
}

class AfterMoveTest : public SketchTest {
  protected:
    static ObjectRecord* nth(const std::string& name, size_t i = 0) {
        const auto& list = g_units.unitlists[name];
        return i < list.size() ? getobject(list[i]) : nullptr;
    }
    static size_t count(const std::string& name) { return g_units.unitlists[name].size(); }
    static Place place(const ObjectRecord* u) {
        return {static_cast<int>(u->values[XPOS]) - 1, static_cast<int>(u->values[YPOS]) - 1,
                static_cast<int>(u->values[DIR])};
    }
    static int gameid(const ObjectRecord* u) { return static_cast<int>(u->values[ID]); }
    // Moves a unit as a take of the turn would, by whole cells of the grid.
    static void step(ObjectRecord* u, int dx, int dy) {
        update(u->fixed, static_cast<int>(u->values[XPOS]) + dx,
               static_cast<int>(u->values[YPOS]) + dy);
    }
    // The host closes the turn (the last step is newundo).
    static void endturn() { host_update(); }
    // The status pass starts a unit's rewind when BACK begins to hold for it: from then on it
    // reads the history from the depth it had then.
    static void startback(ObjectRecord* u) {
        if (u->unit.back_init == 0)
            u->unit.back_init = static_cast<int>(g_undo.undobuffer.size()) + 1;
    }
    template <typename Line> static size_t openlines() {
        const UndoLines& lines = g_undo.undobuffer.front().lines;
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const UndoLine& l) {
            return std::holds_alternative<Line>(l);
        }));
    }
    static size_t particlecalls(const std::string& kind) {
        const auto calls = engine().calls.of("host_particles");
        return static_cast<size_t>(std::count_if(
            calls.begin(), calls.end(), [&](const HostCall& c) { return c.text(0) == kind; }));
    }
};

// ---- FOLLOW -------------------------------------------------------------------------------

// Rules at the bottom: BAT FOLLOW ROCK. Rocks are numbered in reading order.
struct FollowCase {
    const char* what;
    const char* grid;
    int bat_dir;         // 0 right, 1 up, 2 left, 3 down
    int followed_before; // rock index, -1 none
    int dir_after;
    int followed_after; // rock index, -1 none
};

TEST_F(AfterMoveTest, FollowFacesAndChoosesItsTarget) {
    const FollowCase cases[] = {
        {"equal distances: the one met later", "R..B..R\n.......\n", 2, -1, 0, -1},
        {"ahead beats left", "...R...\n..RB...\n", 1, -1, 1, 0},
        {"left beats right", "..RBR..\n.......\n", 1, -1, 2, 0},
        {"the followed one beside it is kept", "...R...\n..RB...\n", 1, 1, 2, 1},
        {"nothing beside it: followed is lost", "...B...\n.......\n.......\n...R...\n", 0, 0, 3,
         -1},
    };
    const char* dirs[] = {"right", "up", "left", "down"};
    for (const FollowCase& c : cases) {
        SCOPED_TRACE(c.what);
        play(std::string("sketch\n[legend]\nR = rock\nB = bat:") + dirs[c.bat_dir] +
             "\nb = text_bat\nf = text_follow\nr = text_rock\n[grid]\n" + c.grid + "bfr....\n");
        ObjectRecord* bat = nth("bat");
        if (c.followed_before >= 0)
            bat->unit.followed = gameid(nth("rock", static_cast<size_t>(c.followed_before)));
        const int before = bat->unit.followed;
        moveblock();
        EXPECT_EQ(place(bat).dir, c.dir_after);
        const int expected =
            c.followed_after < 0 ? -1 : gameid(nth("rock", static_cast<size_t>(c.followed_after)));
        EXPECT_EQ(bat->unit.followed, expected);
        EXPECT_EQ(openlines<UndoFollowed>(), before == expected ? 0u : 1u);
    }
}

TEST_F(AfterMoveTest, UndoGivesBackTheFacingAndTheFollowedTarget) {
    play("sketch\n[legend]\nR = rock\nB = bat\nb = text_bat\nf = text_follow\nr = text_rock\n"
         "[grid]\n.B..\n....\n.R..\nbfr.\n");
    ObjectRecord* bat = nth("bat");
    ObjectRecord* rock = nth("rock");
    // The level start already turned the bat to its rock; face it away to see the step.
    bat->values[DIR] = 0;
    bat->unit.followed = gameid(rock);
    moveblock();
    ASSERT_EQ(place(bat).dir, 3);
    ASSERT_EQ(bat->unit.followed, -1);
    // The line of a cleared target holds 0 as its new value.
    const auto* line = std::get_if<UndoFollowed>(&g_undo.undobuffer.front().lines.back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->after, 0);
    endturn();
    engine_undo();
    EXPECT_EQ(place(bat).dir, 0);
    EXPECT_EQ(bat->unit.followed, gameid(rock));
}

TEST_F(AfterMoveTest, AtLevelStartFollowTurnsWithoutUndoLines) {
    play("sketch\n[legend]\nR = rock\nB = bat\nb = text_bat\nf = text_follow\nr = text_rock\n"
         "[grid]\n.B..\n.R..\nbfr.\n");
    ObjectRecord* bat = nth("bat");
    const size_t lines = g_undo.undobuffer.front().lines.size();
    moveblock(true);
    EXPECT_EQ(place(bat).dir, 3);
    EXPECT_EQ(bat->unit.followed, gameid(nth("rock")));
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines);
}

TEST_F(AfterMoveTest, AsleepFollowDoesNotTurn) {
    play("sketch\n[legend]\nR = rock\nB = bat\nb = text_bat\nf = text_follow\nr = text_rock\n"
         "i = text_is\ns = text_sleep\n[grid]\n.B..\n.R..\nbfr.\nbis.\n");
    moveblock();
    EXPECT_EQ(place(nth("bat")).dir, 0);
}

// ---- BACK ---------------------------------------------------------------------------------

TEST_F(AfterMoveTest, BackRewindsOneTurnPerTurn) {
    play("sketch\n[legend]\nR = rock\nr = text_rock\ni = text_is\nk = text_back\n"
         "[grid]\nR....\n.....\nrik..\n");
    ObjectRecord* rock = nth("rock");
    startback(rock);
    // Each turn: the rock's own move, then where it ends. In the turn BACK began nothing is
    // read; the next turn reads itself, so its move is undone at once; then the turns before.
    struct Turn {
        int dx;
        int col;
        bool wonder; // the rewind showed its particles
    };
    const Turn turns[] = {{1, 1, true}, {1, 1, true}, {0, 0, true}, {0, 0, false}};
    std::vector<Place> history{place(rock)};
    for (const Turn& t : turns) {
        SCOPED_TRACE(history.size());
        const size_t wonders = particlecalls("wonder");
        if (t.dx) step(rock, t.dx, 0);
        moveblock();
        EXPECT_EQ(place(rock).col, t.col);
        EXPECT_EQ(particlecalls("wonder") > wonders, t.wonder);
        endturn();
        // Undo takes the turn back exactly; playing it again gives the same.
        const Place after = place(rock);
        if (g_undo.undobuffer.size() > 1 && t.wonder) {
            engine_undo();
            EXPECT_EQ(place(rock), history.back());
            if (t.dx) step(rock, t.dx, 0);
            moveblock();
            endturn();
            EXPECT_EQ(place(rock), after);
        }
        history.push_back(after);
    }
}

TEST_F(AfterMoveTest, BackReachingItsMakingUndoesIt) {
    // A bat made from a rock turns back into the rock; one made from nothing vanishes. Either
    // way it happens where the bat stands then.
    struct Case {
        const char* what;
        bool fromrock;
    };
    for (const Case c : {Case{"made by conversion", true}, Case{"made from nothing", false}}) {
        SCOPED_TRACE(c.what);
        play("sketch\n[legend]\nR = rock:up\nb = text_bat\ni = text_is\nk = text_back\n"
             "[grid]\n.R...\n.....\nbik..\n");
        ObjectRecord* rock = nth("rock");
        const int rockid = gameid(rock);
        // Turn 1: the bat is made.
        if (c.fromrock) {
            Action a;
            a.kind = "convert";
            a.conversions = std::vector<ActionConversion>{{"bat", 0, 0}};
            addaction(rock->fixed, a);
            doupdate();
        } else {
            create("bat", 2, 1, 1);
        }
        ASSERT_EQ(count("bat"), 1u);
        startback(nth("bat"));
        moveblock();
        endturn();
        // Turn 2 reads itself; turn 3 reads turn 1, after the bat was carried one cell on.
        moveblock();
        endturn();
        step(nth("bat"), 1, 0);
        moveblock();
        EXPECT_EQ(count("bat"), 0u);
        // Made from nothing, it leaves the sketch's rock alone.
        ASSERT_EQ(count("rock"), 1u);
        if (c.fromrock) {
            EXPECT_EQ(place(nth("rock")), (Place{2, 0, 1}));
            EXPECT_EQ(gameid(nth("rock")), rockid);
            const auto* made = std::get_if<UndoCreate>(&g_undo.undobuffer.front().lines.front());
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->source, "back");
        }
        endturn();
        engine_undo();
        ASSERT_EQ(count("bat"), 1u);
        EXPECT_EQ(count("rock"), c.fromrock ? 0u : 1u);
        EXPECT_EQ(place(nth("bat")), (Place{1, 0, 1}));
    }
}

// ---- TELE ---------------------------------------------------------------------------------

TEST_F(AfterMoveTest, TeleSendsAUnitToAnotherTeleOfItsKind) {
    // V steps right onto the first ring; O rings; rules RING IS TELE plus the case's own.
    struct Case {
        const char* what;
        const char* row;
        const char* rules; // extra rule line, "" none
        bool floats;       // the vazu floats, as FLOAT would leave it
        int col;           // where the vazu ends
    };
    const Case cases[] = {
        {"two rings: on to the other", "VO...O", "", false, 5},
        {"one ring: nowhere to go", "VO....", "", false, 1},
        {"a STILL unit stays", "VO...O", "vil...", false, 1},
        {"a unit on another float layer stays", "VO...O", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(std::string("sketch\n[legend]\nV = vazu\nO = ring\nt = text_ring\ni = text_is\n"
                         "e = text_tele\nv = text_vazu\nl = text_still\n[grid]\n") +
             c.row + "\n......\ntie...\n" + c.rules + "\n");
        ObjectRecord* vazu = nth("vazu");
        if (c.floats) vazu->values[FLOAT] = 1;
        const Place start = place(vazu);
        step(vazu, 1, 0);
        moveblock();
        EXPECT_EQ(place(vazu).col, c.col);
        endturn();
        engine_undo();
        EXPECT_EQ(place(vazu), start);
    }
}

TEST_F(AfterMoveTest, ATeleUnitIsNeverSentOnItself) {
    play("sketch\n[legend]\nO = ring\nt = text_ring\ni = text_is\ne = text_tele\n"
         "[grid]\nOO...O\n......\ntie...\n");
    ObjectRecord* ring = nth("ring");
    step(ring, 1, 0);
    moveblock();
    EXPECT_EQ(place(ring).col, 1);
}

TEST_F(AfterMoveTest, TheTeleTargetIsDrawnAgainAlikeAfterUndo) {
    play("sketch\n[legend]\nV = vazu\nO = ring\nt = text_ring\ni = text_is\ne = text_tele\n"
         "[grid]\nVO.O.O.O\n........\ntie.....\n");
    ObjectRecord* vazu = nth("vazu");
    std::vector<int> seen;
    for (int round = 0; round < 3; ++round) {
        step(vazu, 1, 0);
        moveblock();
        seen.push_back(place(vazu).col);
        endturn();
        engine_undo();
        ASSERT_EQ(place(vazu).col, 0);
    }
    EXPECT_TRUE(seen[0] == 3 || seen[0] == 5 || seen[0] == 7) << seen[0];
    EXPECT_EQ(seen, std::vector<int>(3, seen[0]));
}

TEST_F(AfterMoveTest, AKeyEndsWithTheAfterMovePass) {
    play("sketch\n[legend]\nV = vazu\nO = ring\nv = text_vazu\ni = text_is\ny = text_you\n"
         "t = text_ring\ne = text_tele\n[grid]\nVO...O\n......\nviy...\ntie...\n");
    ObjectRecord* vazu = nth("vazu");
    command("right");
    EXPECT_EQ(place(vazu), (Place{5, 0, 0}));
    engine_undo();
    EXPECT_EQ(place(vazu), (Place{0, 0, 0}));
}

// ---- SHIFT --------------------------------------------------------------------------------

TEST_F(AfterMoveTest, ShiftGivesItsFacingToWhatStandsOnIt) {
    struct Case {
        const char* what;
        const char* rules; // extra rule line
        bool floats;       // the rock floats, as FLOAT would leave it
        int dir;           // the rock's facing after the pass
    };
    const Case cases[] = {
        {"on the belt: faces up", "", false, 1},
        {"REVERSE changes nothing", "riv", false, 1},
        {"an asleep belt does nothing", "bis", false, 0},
        {"another float layer", "", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(std::string("sketch\n[legend]\nX = belt:up, rock\nb = text_belt\ni = text_is\n"
                         "h = text_shift\nr = text_rock\nv = text_reverse\ns = text_sleep\n"
                         "[grid]\n.X..\n....\nbih.\n") +
             c.rules + "\n");
        ObjectRecord* rock = nth("rock");
        if (c.floats) rock->values[FLOAT] = 1;
        moveblock();
        EXPECT_EQ(place(rock).dir, c.dir);
        endturn();
        engine_undo();
        EXPECT_EQ(place(rock).dir, 0);
    }
}

// ---- FALL ---------------------------------------------------------------------------------

// The rock R falls in a 7 x 8 grid whose rules stand in rows 5 to 7 from column 2 on, so
// column 0 is clear from top to bottom.
std::string fallsketch(const std::string& top, const std::vector<std::string>& rules) {
    std::string s = "sketch\n[legend]\nR = rock\nX = box\nF = flag\nr = text_rock\n"
                    "x = text_box\ni = text_is\nd = text_fall\nu = text_fallup\n"
                    "g = text_fallright\nl = text_fallleft\nv = text_reverse\np = text_push\n"
                    "w = text_weak\ns = text_stop\n[grid]\n";
    s += top;
    const int toprows = static_cast<int>(std::count(top.begin(), top.end(), '\n'));
    for (int row = toprows; row < 5; ++row)
        s += ".......\n";
    for (size_t i = 0; i < 3; ++i)
        s += ".." + (i < rules.size() ? rules[i] : std::string()) + "\n";
    return s;
}

TEST_F(AfterMoveTest, FallersMoveUntilSomethingHoldsThem) {
    struct Case {
        const char* what;
        const char* top; // rows from the top
        std::vector<std::string> rules;
        int col, row; // where the rock lands
        size_t boxes; // boxes left
    };
    const Case cases[] = {
        {"FALL: down to the edge", "R......\n", {"rid"}, 0, 7, 0},
        {"FALLRIGHT", "R......\n", {"rig"}, 6, 0, 0},
        {"FALLLEFT", "......R\n", {"ril"}, 0, 0, 0},
        {"FALLUP", ".......\n.......\n.......\n.......\nR......\n", {"riu"}, 0, 0, 0},
        {"REVERSE turns FALL up",
         ".......\n.......\n.......\n.......\nR......\n",
         {"rid", "riv"},
         0,
         0,
         0},
        {"FALL and FALLUP cancel", "...\n...\nR..\n", {"rid", "riu"}, 0, 2, 0},
        {"two FALL outweigh one FALLUP", "...\n...\nR..\n", {"rid", "rid", "riu"}, 0, 7, 0},
        {"a PUSH thing holds it, unpushed", "R..\n...\n...\nX..\n", {"rid", "xip"}, 0, 2, 1},
        {"things without rules let it pass", "R..\n...\n...\nF..\n", {"rid"}, 0, 7, 0},
        {"a WEAK thing breaks under it", "R..\n...\n...\nX..\n", {"rid", "xiw", "xis"}, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(fallsketch(c.top, c.rules));
        ObjectRecord* rock = nth("rock");
        const Place start = place(rock);
        const size_t boxes = count("box");
        fallblock();
        EXPECT_EQ(place(rock), (Place{c.col, c.row, 0}));
        EXPECT_EQ(count("box"), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(place(nth("box")), (Place{0, 3, 0}));
        }
        endturn();
        if (place(rock) == start) continue;
        engine_undo();
        EXPECT_EQ(place(rock), start);
        EXPECT_EQ(count("box"), boxes);
    }
}

TEST_F(AfterMoveTest, ALaterGravityPassKeepsTheFirstDirection) {
    play(fallsketch("R......\n", {"rid"}));
    ObjectRecord* rock = nth("rock");
    fallblock();
    ASSERT_EQ(place(rock), (Place{0, 7, 0}));
    EXPECT_EQ(g_movement.objectdata[rock->fixed]["fallen"], 3);
    // The same turn: the rock now also falls right, but it has fallen down already.
    addbaserule("rock", "is", "fallright");
    fallblock();
    EXPECT_EQ(place(rock), (Place{0, 7, 0}));
}

TEST_F(AfterMoveTest, AFallBeyondTheStepBudgetWipesTheLevel) {
    // 70 rocks falling 99 cells each need more than the 6000 steps one pass may take.
    std::string grid;
    grid += std::string(70, 'R') + std::string(30, '.') + "\n";
    for (int row = 1; row < 99; ++row)
        grid += std::string(100, '.') + "\n";
    grid += std::string(97, '.') + "rid\n";
    play("sketch\n[legend]\nR = rock\nr = text_rock\ni = text_is\nd = text_fall\n[grid]\n" + grid);
    fallblock();
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
    EXPECT_EQ(g_rules.HACK_INFINITY, 200);
    for (const auto& [id, marks] : g_movement.objectdata)
        EXPECT_EQ(marks.count("fallen"), 0u) << id;
    endturn();
    const auto& events = engine().events;
    EXPECT_NE(std::find(events.begin(), events.end(), "destroy:infinity"), events.end());
    EXPECT_EQ(count("rock"), 0u);
}

TEST_F(AfterMoveTest, AFallWithinTheBudgetIsNoLoop) {
    // 50 rocks of the same height stay below the budget.
    std::string grid = std::string(50, 'R') + std::string(50, '.') + "\n";
    for (int row = 1; row < 99; ++row)
        grid += std::string(100, '.') + "\n";
    grid += std::string(97, '.') + "rid\n";
    play("sketch\n[legend]\nR = rock\nr = text_rock\ni = text_is\nd = text_fall\n[grid]\n" + grid);
    fallblock();
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(place(nth("rock", 49)).row, 99);
}

} // namespace
} // namespace rg
