// The status pass: facings from RIGHT, UP, LEFT and DOWN, TURN and DETURN, BACK markers,
// FLOAT layers and BROKEN, each with its undo.
#include "fixture.hpp"

#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "level/constants.hpp"
#include "level/modsupport.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/rules.hpp"
#include "turn/status.hpp"

#include <functional>

namespace rg {
namespace {

// Rock facings are drawn as arrows; rules are spelled one per row.
constexpr const char* LEGEND = R"(sketch
[legend]
> = rock:right
^ = rock:up
< = rock:left
v = rock:down
r = text_rock
t = text_text
i = text_is
R = text_right
U = text_up
L = text_left
D = text_down
T = text_turn
E = text_deturn
s = text_sleep
b = text_back
f = text_float
k = text_broken
V = vazu
w = text_vazu
y = text_you
[grid]
)";

constexpr int RIGHT = 0, UP = 1, LEFT = 2, DOWN = 3, NONE = 4;

class StatusTest : public SketchTest {
  protected:
    // One rule per row, a blank row between them, the rock on the last row.
    void sketch(const std::vector<std::string>& rules, char rock) {
        std::string s = LEGEND;
        for (const std::string& r : rules)
            s += r + "\n.\n";
        s += std::string(1, rock) + "\n";
        play(s);
    }
    static ObjectRecord& rock() {
        const auto& list = g_units.unitlists["rock"];
        EXPECT_FALSE(list.empty());
        return *getobject(list.front());
    }
    static int facing() { return static_cast<int>(rock().values[DIR]); }
    // A pass run as one kept turn of its own: its queued actions applied, the turn closed, so
    // that engine_undo takes back exactly what the pass did.
    static void turn(const std::function<void()>& pass) {
        pass();
        doupdate();
        newundo();
    }
    static const UndoLines& lastturn() { return g_undo.undobuffer.at(1).lines; }
};

TEST_F(StatusTest, FacingRulesTurnTheUnitAndUndoTurnsItBack) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        char rock;
        int want;
    };
    const Case cases[] = {
        {"LEFT", {"riL"}, '>', LEFT},
        {"DOWN", {"riD"}, '^', DOWN},
        {"RIGHT and UP, facing up: clockwise from up meets right first",
         {"riR", "riU"},
         '^',
         RIGHT},
        {"RIGHT and UP, facing right: the current facing comes last", {"riR", "riU"}, '>', UP},
        {"RIGHT and UP, facing left", {"riR", "riU"}, '<', UP},
        {"RIGHT and UP, facing down", {"riR", "riU"}, 'v', UP},
        {"RIGHT twice beats UP once", {"riR", "riR", "riU"}, '^', RIGHT},
        {"RIGHT twice beats UP once, facing down", {"riR", "riU", "riR"}, 'v', RIGHT},
        {"all four once each: the first clockwise from left",
         {"riR", "riU", "riL", "riD"},
         '<',
         UP},
        {"a sleeping unit keeps its facing", {"riL", "ris"}, '>', RIGHT},
    };
    for (const Case& c : cases) {
        sketch(c.rules, c.rock);
        const int before = facing();
        turn([] { statusblock(); });
        EXPECT_EQ(facing(), c.want) << c.what;
        if (c.want != before) {
            ASSERT_FALSE(lastturn().empty()) << c.what;
            const auto* line = std::get_if<UndoUpdate>(&lastturn().front());
            ASSERT_NE(line, nullptr) << c.what;
            EXPECT_EQ(line->olddir, before) << c.what;
            EXPECT_EQ(line->newdir, c.want) << c.what;
        }
        engine_undo();
        EXPECT_EQ(facing(), before) << c.what << " (undone)";
    }
}

TEST_F(StatusTest, NoTurnLeavesFacingsAndTurnRulesAlone) {
    sketch({"riL", "riT"}, '>');
    turn([] { statusblock({}, false, true); });
    EXPECT_EQ(facing(), RIGHT);
}

TEST_F(StatusTest, AUnitWithNoFacingKeepsItOnATie) {
    sketch({"riR", "riU"}, '>');
    rock().values[DIR] = NONE;
    statusblock();
    EXPECT_EQ(facing(), NONE);
    sketch({"riL"}, '>');
    rock().values[DIR] = NONE;
    statusblock();
    EXPECT_EQ(facing(), LEFT) << "one clear winner turns it";
}

TEST_F(StatusTest, TurnAndDeturnCancelAndTurnOnceInOneUpdate) {
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        char rock;
        int want;
    };
    const Case cases[] = {
        {"TURN: a clockwise quarter turn", {"riT"}, '>', DOWN},
        {"TURN from up", {"riT"}, '^', RIGHT},
        {"DETURN: counter-clockwise", {"riE"}, '>', UP},
        {"TURN twice", {"riT", "riT"}, '>', LEFT},
        {"TURN twice and DETURN once: one clockwise turn", {"riT", "riT", "riE"}, '<', UP},
        {"TURN and DETURN once each cancel", {"riT", "riE"}, 'v', DOWN},
        {"TEXT IS TURN does not turn a rock", {"tiT"}, '>', RIGHT},
        {"a sleeping unit does not turn", {"riT", "ris"}, '>', RIGHT},
    };
    for (const Case& c : cases) {
        sketch(c.rules, c.rock);
        const int before = facing();
        turn([] { statusblock(); });
        EXPECT_EQ(facing(), c.want) << c.what;
        if (c.want != before) {
            // One facing change, however many quarter turns it makes.
            int updates = 0;
            for (const UndoLine& l : lastturn())
                if (const auto* u = std::get_if<UndoUpdate>(&l); u && u->name == "rock") ++updates;
            EXPECT_EQ(updates, 1) << c.what;
        }
        engine_undo();
        EXPECT_EQ(facing(), before) << c.what << " (undone)";
    }
}

TEST_F(StatusTest, TurnWithoutAFacingTurnsAsIfFacingRight) {
    sketch({"riT"}, '>');
    rock().values[DIR] = NONE;
    statusblock();
    EXPECT_EQ(facing(), DOWN);
}

TEST_F(StatusTest, FacingRulesComeBeforeTurn) {
    // LEFT sets the facing, then TURN turns it a quarter clockwise from there.
    sketch({"riL", "riT"}, '>');
    statusblock();
    EXPECT_EQ(facing(), UP);
}

TEST_F(StatusTest, BackMarkerStartsAndStopsWithUndoThatResumesWhereItWas) {
    sketch({"rib"}, '>');
    const int depth = static_cast<int>(g_undo.undobuffer.size()) + 1;
    turn([] { statusblock(); });
    EXPECT_EQ(rock().unit.back_init, depth);
    const auto* start = std::get_if<UndoBackset>(&lastturn().front());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->name, "rock");
    EXPECT_EQ(start->back_init, 0);

    turn([] { statusblock(); });
    EXPECT_EQ(rock().unit.back_init, depth) << "an ongoing BACK keeps its start";

    // The rule goes: the marker is dropped, the line keeps the old depth.
    const ObjectId back = g_units.unitlists["text_back"].front();
    turn([&] {
        delete_(back);
        code();
        statusblock();
    });
    EXPECT_EQ(rock().unit.back_init, 0);
    bool stopped = false;
    for (const UndoLine& l : lastturn())
        if (const auto* b = std::get_if<UndoBackset>(&l)) {
            EXPECT_EQ(b->back_init, depth);
            stopped = true;
        }
    EXPECT_TRUE(stopped);

    engine_undo();
    EXPECT_EQ(rock().unit.back_init, depth) << "undo restarts the rewind where it was";
    // The turn that only went on with BACK changed nothing and was not kept.
    engine_undo();
    EXPECT_EQ(rock().unit.back_init, 0);
}

TEST_F(StatusTest, BackMarkersOnlyWhilePlaying) {
    sketch({"rib"}, '>');
    g_load.generaldata->values[MODE] = 5;
    statusblock();
    EXPECT_EQ(rock().unit.back_init, 0);
}

TEST_F(StatusTest, FloatLayers) {
    struct Case {
        const char* what;
        bool floatrule;
        double start;
        bool undoing;
        double want;
        bool queued; // a "dofloat" action carries the change and its undo line
    };
    const Case cases[] = {
        {"FLOAT lifts a ground unit", true, 0, false, 1, true},
        {"without FLOAT a floating unit lands", false, 1, false, 0, true},
        {"a unit on layer 2 keeps it without FLOAT", false, 2, false, 2, false},
        {"FLOAT brings layer 2 to layer 1", true, 2, false, 1, true},
        {"a floating unit under FLOAT stays", true, 1, false, 1, false},
        {"undo restores silently", true, 0, true, 1, false},
    };
    for (const Case& c : cases) {
        sketch(c.floatrule ? std::vector<std::string>{"rif"} : std::vector<std::string>{}, '>');
        ObjectRecord& r = rock();
        r.values[FLOAT] = c.start;
        statusblock({r.fixed}, c.undoing);
        EXPECT_EQ(r.values[FLOAT], c.want) << c.what;
        const auto queued = findupdate(r.fixed, "dofloat");
        ASSERT_EQ(queued.size(), c.queued ? 1u : 0u) << c.what;
        if (!c.queued) continue;
        EXPECT_EQ(*queued[0].floatbefore, c.start) << c.what;
        EXPECT_EQ(*queued[0].floatafter, c.want) << c.what;
        doupdate();
        newundo();
        const auto* line = std::get_if<UndoFloat>(&lastturn().front());
        ASSERT_NE(line, nullptr) << c.what;
        EXPECT_EQ(line->before, c.start) << c.what;
        engine_undo();
        EXPECT_EQ(rock().values[FLOAT], c.start) << c.what << " (undone)";
    }
}

TEST_F(StatusTest, FloatQueuesNothingWhileAnEndingRuns) {
    sketch({"rif"}, '>');
    g_load.generaldata2->values[ENDINGGOING] = 1;
    statusblock();
    EXPECT_EQ(rock().values[FLOAT], 1);
    EXPECT_TRUE(findupdate(rock().fixed, "dofloat").empty());
}

TEST_F(StatusTest, BrokenStateFollowsTheRuleWithUndo) {
    sketch({"rik"}, '>');
    EXPECT_EQ(rock().unit.broken, 1) << "the rebuild runs the broken pass";

    rock().unit.broken = 0;
    turn([] { brokenblock(); });
    EXPECT_EQ(rock().unit.broken, 1);
    const auto* on = std::get_if<UndoBroken>(&lastturn().front());
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->state, 1);
    EXPECT_EQ(on->name, "rock");
    engine_undo();
    EXPECT_EQ(rock().unit.broken, 0);

    // No rule: a broken unit mends, only the units asked about.
    sketch({}, '>');
    rock().unit.broken = 1;
    brokenblock(std::vector<ObjectId>{});
    EXPECT_EQ(rock().unit.broken, 1) << "an empty list asks about no unit";
    turn([] { brokenblock(); });
    EXPECT_EQ(rock().unit.broken, 0);
    engine_undo();
    EXPECT_EQ(rock().unit.broken, 1);
}

TEST_F(StatusTest, APassOverEveryUnitWithoutRulesClearsMarksAndLandsFloatersInOrder) {
    // Two rocks: the first still broken, rewinding and floating, the second on layer 2.
    sketch({}, '>');
    ObjectRecord& first = rock();
    first.unit.broken = 1;
    first.unit.back_init = 3;
    first.values[FLOAT] = 1;
    const ObjectId second = create("rock", 1, 1, 0, {}, {}, 0, true).first;
    getobject(second)->values[FLOAT] = 2;
    turn([] { statusblock(); });
    EXPECT_EQ(first.unit.broken, 0);
    EXPECT_EQ(first.unit.back_init, 0);
    EXPECT_EQ(first.values[FLOAT], 0);
    EXPECT_EQ(getobject(second)->values[FLOAT], 2);
    // The marks' lines are written by the pass, the float's when its action is applied
    // (newest first).
    const UndoLines& lines = lastturn();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<UndoFloat>(lines[0]));
    EXPECT_TRUE(std::holds_alternative<UndoBackset>(lines[1]));
    EXPECT_TRUE(std::holds_alternative<UndoBroken>(lines[2]));
    engine_undo();
    EXPECT_EQ(first.unit.broken, 1);
    EXPECT_EQ(first.unit.back_init, 3);
    EXPECT_EQ(first.values[FLOAT], 1);
}

// Without PHANTOM or colour rules the colour pass resets only what a unit still carries from
// one; a unit with nothing of the kind is left alone.
TEST_F(StatusTest, TheColourPassWithoutColourRulesResetsWhatAUnitStillCarries) {
    struct Case {
        const char* what;
        std::function<void(ObjectRecord&)> mark;
        bool phantom;
        size_t colours;
        double a;
        size_t setcolours; // host_setcolour calls for the rock
    };
    const std::vector<Case> cases = {
        {"nothing carried", [](ObjectRecord&) {}, false, 0, 0, 0},
        {"a phantom mark", [](ObjectRecord& r) { r.flags[PHANTOM] = true; }, false, 0, 0, 0},
        {"a colour list", [](ObjectRecord& r) { r.unit.colours = {{2, 2}, {4, 1}}; }, false, 0,
         0, 0},
        {"a colour index", [](ObjectRecord& r) { r.values[A] = 3; }, false, 0, 0, 1},
        {"a fractional A", [](ObjectRecord& r) { r.values[A] = 0.5; }, false, 0, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sketch({}, '>');
        ObjectRecord& r = rock();
        c.mark(r);
        const size_t mark = engine().calls.mark();
        effectblock();
        EXPECT_EQ(r.flags[PHANTOM], c.phantom);
        EXPECT_EQ(r.unit.colours.size(), c.colours);
        EXPECT_EQ(r.values[A], c.a);
        size_t setcolours = 0;
        for (const HostCall& call : engine().calls.since(mark))
            if (call.fn == "host_setcolour" && call.num(0) == r.fixed) ++setcolours;
        EXPECT_EQ(setcolours, c.setcolours);
    }
}

TEST_F(StatusTest, ABrokenUnitIgnoresItsFacingRules) {
    sketch({"rik", "riL"}, '>');
    statusblock();
    EXPECT_EQ(rock().unit.broken, 1);
    EXPECT_EQ(facing(), RIGHT);
}

TEST_F(StatusTest, AutoCountsHoldingLevelIsAutoRules) {
    play(std::string(R"(sketch
[legend]
l = text_level
i = text_is
a = text_auto
[grid]
lia
.
lia
)"));
    statusblock();
    EXPECT_EQ(g_load.generaldata5->values[AUTO_ON], 2);
    sketch({}, '>');
    statusblock();
    EXPECT_EQ(g_load.generaldata5->values[AUTO_ON], 0);
}

TEST_F(StatusTest, UnitsMadeDuringPlayTurnAtOnce) {
    // Registration runs the pass with turning on: a new rock faces LEFT straight away.
    sketch({"riL", "riT"}, '>');
    const auto made = create("rock", 3, 3, RIGHT);
    EXPECT_EQ(getobject(made.first)->values[DIR], UP);
}

// The host runs the status pass with turning once per turn: an idle turn applies the facing
// rules and undo takes them back.
TEST_F(StatusTest, AnIdleTurnAppliesFacingRules) {
    sketch({"riL"}, '>');
    command("idle");
    EXPECT_EQ(facing(), LEFT);
    engine_undo();
    EXPECT_EQ(facing(), RIGHT);
}

// A rule formed by a move lifts the unit at the end of that turn; undoing the move lands it
// again at once.
TEST_F(StatusTest, FloatFromARuleFormedThisTurnIsUndoneWithTheTurn) {
    play(std::string(LEGEND) + "wiy\n.\nri.fV\n.\n>\n");
    ASSERT_EQ(rock().values[FLOAT], 0);
    command("left");
    ASSERT_EQ(rock().values[FLOAT], 1) << "ROCK IS FLOAT was pushed together";
    engine_undo();
    EXPECT_EQ(rock().values[FLOAT], 0);
}

// The CONVERTED and MOVED marks a turn sets end with it, in the colour pass's walk or, while a
// mod's hook runs between that pass and the record's close, in a walk of their own.
TEST_F(StatusTest, TheMarksOfATurnEndWithIt) {
    for (const bool mod : {false, true}) {
        SCOPED_TRACE(mod ? "with a mod" : "without mods");
        if (mod) {
            writeuserfile("Lua/end.lua", "table.insert(mod_hook_functions.turn_end, function() "
                                         "print('turn end') end)\n");
            setupmods_global();
        }
        // VAZU pushes VAZU into ROCK IS: the rock becomes a vazu in the same turn.
        play(std::string(LEGEND) + "wiy\n.\nri.wV\n.\n>\n");
        ASSERT_EQ(g_units.unitlists["vazu"].size(), 1u);
        const size_t mark = engine().calls.mark();
        command("left");
        ASSERT_EQ(g_units.unitlists["vazu"].size(), 2u) << "the rock was converted";
        ASSERT_TRUE(g_units.unitlists["rock"].empty());
        bool hooked = false;
        for (const HostCall& c : engine().calls.since(mark))
            hooked = hooked || (c.fn == "host_print" && c.text(0) == "turn end");
        EXPECT_EQ(hooked, mod);
        for (const ObjectRecord* u : g_units.units) {
            EXPECT_FALSE(u->flags[CONVERTED]) << u->strings[UNITNAME];
            EXPECT_EQ(u->values[MOVED], 0) << u->strings[UNITNAME];
        }
    }
}

} // namespace
} // namespace rg
