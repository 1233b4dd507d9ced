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
#include <map>
#include <sstream>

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
    // What a pass leaves, with object ids written as the unit's game id: the two runs play
    // the level afresh, so their objects have other ids.
    static std::string passresult(size_t mark) {
        std::map<double, int> gameids;
        for (const ObjectRecord* u : g_units.units)
            gameids[u->fixed] = static_cast<int>(u->values[ID]);
        std::ostringstream out;
        for (const ObjectRecord* u : g_units.units) {
            out << "unit " << u->values[ID] << ":";
            for (int i = 1; i <= VALUE_SLOTS; ++i)
                out << " " << u->values[i];
            for (int i = 1; i <= FLAG_SLOTS; ++i)
                out << (u->flags[i] ? '1' : '0');
            for (int i = 1; i <= STRING_SLOTS; ++i)
                out << " '" << u->strings[i] << "'";
            out << " broken " << u->unit.broken << " back " << u->unit.back_init << " new "
                << u->unit.isnew << " visible " << u->visible << " colours "
                << u->unit.colours.size() << " colour "
                << (u->unit.colour ? u->unit.colour->col * 10 + u->unit.colour->row : -1) << "\n";
        }
        for (const UndoLine& line : g_undo.undobuffer.front().lines) {
            out << "undo " << undokind(line);
            if (const auto* f = undoline<UndoFloat>(line))
                out << " " << f->gameid << " " << f->before << " " << f->after;
            if (const auto* b = undoline<UndoBroken>(line))
                out << " " << b->gameid << " " << b->state;
            if (const auto* b = undoline<UndoBackset>(line))
                out << " " << b->gameid << " " << b->back_init;
            out << "\n";
        }
        for (const HostCall& call : engine().calls.since(mark)) {
            out << "call " << call.fn;
            for (const HostArg& a : call.args) {
                if (const double* d = std::get_if<double>(&a))
                    out << " "
                        << (gameids.count(*d) ? "unit" + std::to_string(gameids[*d])
                                              : std::to_string(*d));
                else if (const std::string* t = std::get_if<std::string>(&a))
                    out << " '" << *t << "'";
                else if (const bool* b = std::get_if<bool>(&a))
                    out << " " << *b;
            }
            out << "\n";
        }
        return out.str();
    }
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

// The end of a turn does the status pass, its float changes and the colour pass in one walk
// where no rule is asked; whatever a unit carries, that must leave the units, the undo lines
// and the host calls exactly as the three steps one after another do.
TEST_F(StatusTest, TheEndOfTurnPassesInOneWalkDoWhatTheyDoApart) {
    using Mark = std::function<void(std::vector<ObjectRecord*>&)>;
    struct Case {
        const char* what;
        std::vector<std::string> rules;
        Mark mark; // on the units in registration order
    };
    auto each = [](std::vector<ObjectRecord*>& us, size_t every, auto&& f) {
        for (size_t i = 0; i < us.size(); i += every)
            f(*us[i]);
    };
    const std::vector<Case> cases = {
        {"nothing carried", {}, [](auto&) {}},
        {"float layers left by a rule that went",
         {},
         [&](auto& us) { each(us, 2, [](ObjectRecord& u) { u.values[FLOAT] = 1; }); }},
        {"a negative and a DONE layer",
         {},
         [](auto& us) {
             us[0]->values[FLOAT] = -1;
             us[1]->values[FLOAT] = 2;
         }},
        {"BROKEN and BACK marks",
         {},
         [&](auto& us) {
             each(us, 3, [](ObjectRecord& u) { u.unit.broken = 1; });
             each(us, 4, [](ObjectRecord& u) { u.unit.back_init = 2; });
         }},
        {"new, hidden, converted and moved units",
         {},
         [&](auto& us) {
             each(us, 2, [](ObjectRecord& u) { u.unit.isnew = true; });
             each(us, 3, [](ObjectRecord& u) { u.visible = false; });
             each(us, 1, [](ObjectRecord& u) { u.flags[CONVERTED] = true; });
             each(us, 5, [](ObjectRecord& u) { u.values[MOVED] = 1; });
         }},
        {"colours left to clear",
         {},
         [](auto& us) {
             us[1]->values[A] = 3;
             us[2]->flags[PHANTOM] = true;
             us[3]->unit.colours = {{2, 2}, {4, 1}};
             us.back()->values[A] = 2; // the last unit is a rock, the first ones text
             us[0]->values[A] = 1;
             us[0]->unit.active = true;
         }},
        {"everything at once",
         {},
         [&](auto& us) {
             each(us, 2, [](ObjectRecord& u) {
                 u.values[FLOAT] = 1;
                 u.unit.isnew = true;
                 u.values[A] = 4;
             });
             each(us, 3, [](ObjectRecord& u) {
                 u.unit.broken = 1;
                 u.unit.back_init = 5;
                 u.visible = false;
                 u.flags[CONVERTED] = true;
             });
         }},
        {"a FLOAT rule: the passes apart",
         {"rif"},
         [&](auto& us) { each(us, 2, [](ObjectRecord& u) { u.unit.isnew = true; }); }},
    };
    auto run = [&](const Case& c, bool apart, bool clearmarks) {
        std::string s = std::string(LEGEND) + "wiy\n.\n";
        for (const std::string& r : c.rules)
            s += r + "\n.\n";
        s += ">^<v\n..V.\n";
        play(s);
        std::vector<ObjectRecord*> us(g_units.units.begin(), g_units.units.end());
        c.mark(us);
        const size_t mark = engine().calls.mark();
        if (apart) {
            statusblock();
            doupdate();
            effectblock(clearmarks);
        } else {
            endturnstatus(clearmarks);
        }
        return passresult(mark);
    };
    for (const Case& c : cases)
        for (const bool clearmarks : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (clearmarks ? "" : ", the marks kept for a mod"));
            const std::string apart = run(c, true, clearmarks);
            EXPECT_EQ(run(c, false, clearmarks), apart);
        }
}

// Registration's pass of one unit, read from its record, must do all the list pass of that
// one unit does: whatever rules stand and marks the unit carries, undoing or not.
TEST_F(StatusTest, APassOfOneUnitDoesWhatThePassOfAListOfItDoes) {
    const std::vector<std::vector<std::string>> rulesets = {
        {},      {"rif"}, {"rik"},        {"rib"},        {"riR"},
        {"riT"}, {"riE"}, {"ris", "riL"}, {"rik", "riL"}, {"rib", "rif", "riD"},
    };
    using Mark = void (*)(ObjectRecord&);
    const std::vector<std::pair<const char*, Mark>> marks = {
        {"no mark", [](ObjectRecord&) {}},
        {"broken", [](ObjectRecord& u) { u.unit.broken = 1; }},
        {"a BACK marker", [](ObjectRecord& u) { u.unit.back_init = 2; }},
        {"floating", [](ObjectRecord& u) { u.values[FLOAT] = 1; }},
    };
    auto run = [&](const std::vector<std::string>& rules, Mark mark, bool undoing, bool one) {
        sketch(rules, '>');
        ObjectRecord& unit = rock();
        mark(unit);
        const size_t from = engine().calls.mark();
        if (one)
            unitstatus(unit, undoing);
        else
            statusblock({unit.fixed}, undoing);
        doupdate(); // the float changes it queued
        return passresult(from);
    };
    for (size_t r = 0; r < rulesets.size(); ++r)
        for (const auto& [what, mark] : marks)
            for (const bool undoing : {false, true}) {
                SCOPED_TRACE("rules " + std::to_string(r) + ", " + what +
                             (undoing ? ", undoing" : ""));
                const std::string list = run(rulesets[r], mark, undoing, false);
                EXPECT_EQ(run(rulesets[r], mark, undoing, true), list);
            }
}

} // namespace
} // namespace rg
