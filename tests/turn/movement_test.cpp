// The movement of a turn: the eight takes of movers, their resolution in sweeps, the runaway
// limits and the sequence after the move. Each case plays keys on a sketch, checks where the
// units stand, then undoes every kept turn and expects the level as it was.
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "turn/movement.hpp"

#include <functional>
#include <optional>
#include <tuple>

namespace rg {
namespace {

// Lower case and digits are words, upper case and signs are objects.
const char* const LEGEND = R"(v = text_vazu
r = text_rock
w = text_wall
k = text_key
c = text_crab
s = text_skull
b = text_belt
e = text_empty
i = text_is
f = text_fear
y = text_you
p = text_push
z = text_stop
m = text_move
a = text_auto
h = text_chill
n = text_nudgeright
t = text_still
x = text_reverse
l = text_sleep
g = text_shift
j = text_weak
u = text_eat
0 = text_level
1 = text_you2
o = text_phantom
2 = text_lockedleft
3 = text_lockedright
V = vazu
R = rock
W = wall
K = key
S = skull
C = crab
< = crab:left
> = crab:right
^ = vazu:up
@ = vazu:left, belt:down
% = skull, rock
| = rock:up
Q = key:right, crab:right
q = crab:right, key:right
)";

std::string sketch(const std::vector<std::string>& rows) {
    std::string s = std::string("sketch\n[legend]\n") + LEGEND + "[grid]\n";
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

// Where the n-th unit of a name (in registration order) is expected: grid column and row
// (the tile less the border ring), and its facing unless -1.
struct Spot {
    std::string name;
    int col = 0, row = 0, dir = -1;
    size_t nth = 0;
};

struct Case {
    const char* title;
    std::vector<std::string> rows;
    std::vector<std::string> keys;
    std::vector<Spot> spots;
};

using Snapshot = std::vector<std::tuple<std::string, int, int, int>>;

class MovementTest : public SketchTest {
  protected:
    // A level of its own: the tiles of an earlier level of another size must not stay behind
    // as walls.
    void fresh(const std::string& text) {
        engine().tilemap.resize(0, 0);
        play(text);
    }
    static Snapshot snapshot() {
        Snapshot s;
        for (const ObjectRecord* u : g_units.units)
            s.emplace_back(u->strings[UNITNAME], static_cast<int>(u->values[XPOS]),
                           static_cast<int>(u->values[YPOS]), static_cast<int>(u->values[DIR]));
        std::sort(s.begin(), s.end());
        return s;
    }
    static const ObjectRecord* unit(const std::string& name, size_t nth = 0) {
        auto it = g_units.unitlists.find(name);
        if (it == g_units.unitlists.end() || nth >= it->second.size()) return nullptr;
        return getobject(it->second[nth]);
    }
    static void expectspot(const Spot& s) {
        const ObjectRecord* u = unit(s.name, s.nth);
        ASSERT_NE(u, nullptr) << s.name << " #" << s.nth;
        EXPECT_EQ(u->values[XPOS], s.col + 1) << s.name << " #" << s.nth;
        EXPECT_EQ(u->values[YPOS], s.row + 1) << s.name << " #" << s.nth;
        if (s.dir >= 0) {
            EXPECT_EQ(u->values[DIR], s.dir) << s.name << " #" << s.nth;
        }
    }
    // Plays the keys, checks the spots, then undoes every kept turn.
    void run(const Case& c) {
        SCOPED_TRACE(c.title);
        fresh(sketch(c.rows));
        const Snapshot before = snapshot();
        const size_t records = g_undo.undobuffer.size();
        for (const std::string& k : c.keys)
            command(k);
        for (const Spot& s : c.spots)
            expectspot(s);
        for (size_t n = g_undo.undobuffer.size(); n > records; --n)
            engine_undo();
        EXPECT_EQ(snapshot(), before);
    }
};

constexpr int RIGHT = 0, UP = 1, LEFT = 2, DOWN = 3;

TEST_F(MovementTest, TakesMoveTheirUnits) {
    const std::vector<Case> cases = {
        {"a step", {"viy", "V.."}, {"right"}, {{"vazu", 1, 1, RIGHT}}},
        {"idle leaves YOU alone", {"viy", "^.."}, {"idle"}, {{"vazu", 0, 1, UP}}},
        {"the border turns a blocked mover", {"viy", "V.."}, {"left"}, {{"vazu", 0, 1, LEFT}}},
        {"STILL turns without moving", {"viy", "vit", "^.."}, {"right"}, {{"vazu", 0, 2, RIGHT}}},
        {"SLEEP neither turns nor moves", {"viy", "vil", "^.."}, {"right"}, {{"vazu", 0, 2, UP}}},
        {"REVERSE steps back, facing the key",
         {"viy", "vix", ".V."},
         {"right"},
         {{"vazu", 0, 2, RIGHT}}},
        {"two STOP YOU units in a row both move",
         {"viy", "viz", "VV.."},
         {"right"},
         {{"vazu", 1, 2, RIGHT, 0}, {"vazu", 2, 2, RIGHT, 1}}},
        {"YOU and MOVE give two steps", {"viy", "vim", "V..."}, {"right"}, {{"vazu", 2, 2, RIGHT}}},
        {"MOVE on idle", {"cim", ">..."}, {"idle"}, {{"crab", 1, 1, RIGHT}}},
        {"MOVE turns round at a wall", {"cim", "wiz", ".>W."}, {"idle"}, {{"crab", 0, 2, LEFT}}},
        {"MOVE between two walls only turns",
         {"cim", "wiz", "W>W"},
         {"idle"},
         {{"crab", 1, 2, LEFT}}},
        {"MOVE and AUTO owe two moves", {"cim", "cia", ">...."}, {"idle"}, {{"crab", 2, 2, RIGHT}}},
        {"two MOVE rules owe two moves",
         {"cim", "cim", ">...."},
         {"idle"},
         {{"crab", 2, 2, RIGHT}}},
        {"NUDGE keeps the facing", {"rin", "|.."}, {"idle"}, {{"rock", 1, 1, UP}}},
        {"FEAR flees from the feared side", {"cfs", ".SC.."}, {"idle"}, {{"crab", 3, 1, RIGHT}}},
        {"FEAR of two names on one side flees twice",
         {"cfs", "cfr", ".%C..."},
         {"idle"},
         {{"crab", 4, 2, RIGHT}}},
        {"SHIFT carries a YOU unit",
         {"viy", "big", "@..", "..."},
         {"idle"},
         {{"vazu", 0, 3, DOWN}, {"belt", 0, 2}}},
        {"YOU empty cells push what they meet",
         {"eiy", "rip", ".R.."},
         {"right"},
         {{"rock", 2, 2}}},
    };
    for (const Case& c : cases)
        run(c);
}

// A LOCKED direction holds the way a unit really goes: a REVERSE unit is held by the lock
// on the side opposite the key, and free to go where the key's own side is locked.
TEST_F(MovementTest, ALockedDirectionIsReadThroughReverse) {
    const std::vector<Case> cases = {
        {"REVERSE and LOCKEDLEFT hold it on right",
         {"viy", "vix", "vi2", ".V."},
         {"right"},
         {{"vazu", 1, 3, RIGHT}}},
        {"REVERSE and LOCKEDRIGHT let it step back on right",
         {"viy", "vix", "vi3", ".V."},
         {"right"},
         {{"vazu", 0, 3, RIGHT}}},
    };
    for (const Case& c : cases)
        run(c);
}

// Player 1 drives YOU and player 2 YOU2; alone, player 2 drives YOU while no YOU2 exists.
TEST_F(MovementTest, PlayersDriveTheirOwnUnits) {
    struct Players {
        const char* title;
        std::vector<std::string> rows;
        int player;
        std::vector<Spot> spots;
    };
    const std::vector<Players> cases = {
        {"both players", {"viy", "si1", ".V.", ".S."}, 3, {{"vazu", 2, 2}, {"skull", 0, 3}}},
        {"player 2 with YOU2", {"viy", "si1", ".V.", ".S."}, 2, {{"vazu", 1, 2}, {"skull", 2, 3}}},
        {"player 2 without YOU2", {"viy", ".V."}, 2, {{"vazu", 2, 1}}},
    };
    for (const Players& c : cases) {
        SCOPED_TRACE(c.title);
        fresh(sketch(c.rows));
        // Player 1 (or the only player) goes right, player 2 left.
        movecommand(1, 0, RIGHT, c.player, LEFT);
        host_update();
        for (const Spot& s : c.spots)
            expectspot(s);
    }
}

// The level's own moves: as YOU it scrolls with the key; as PUSH it moves once after the
// takes when a mover walks into the border.
TEST_F(MovementTest, TheLevelMovesAsYouAndWhenPushed) {
    const std::vector<std::vector<std::string>> levels = {{"0iy", "..."}, {"viy", "0ip", "V.."}};
    for (const auto& rows : levels) {
        fresh(sketch(rows));
        const double x0 = g_load.Xoffset;
        command("left");
        EXPECT_EQ(g_load.Xoffset, x0 - g_load.tilesize);
        EXPECT_EQ(g_movement.mapdir, LEFT);
        engine_undo();
        EXPECT_EQ(g_load.Xoffset, x0);
        EXPECT_EQ(g_movement.mapdir, DOWN);
    }
}

TEST_F(MovementTest, ChillReplaysTheSameAfterUndo) {
    play(sketch({"cih", ".....", "..C..", "....."}));
    const Snapshot start = snapshot();
    const size_t records = g_undo.undobuffer.size();
    std::vector<Snapshot> first;
    for (int turn = 0; turn < 4; ++turn) {
        command("idle");
        first.push_back(snapshot());
    }
    // Some turn must have changed something, or the replay proves nothing.
    EXPECT_NE(first.back(), start);
    for (size_t n = g_undo.undobuffer.size(); n > records; --n)
        engine_undo();
    EXPECT_EQ(snapshot(), start);
    for (int turn = 0; turn < 4; ++turn) {
        command("idle");
        EXPECT_EQ(snapshot(), first[static_cast<size_t>(turn)]) << "turn " << turn;
    }
}

// A blocked mover tries again after others stepped: what it met then may have changed within
// the take, by a step queued for it or by being destroyed, though no unit has moved yet.
TEST_F(MovementTest, ABlockedMoverLooksAgainAtWhatChangedOnItsWay) {
    const std::vector<Case> cases = {
        {"a MOVE unit follows the STOP mover ahead of it",
         {"cim", "ciz", ">>.."},
         {"idle"},
         {{"crab", 1, 2, RIGHT, 0}, {"crab", 2, 2, RIGHT, 1}}},
        {"a MOVE unit passes where the STOP unit ahead was eaten",
         {"cim", "vim", "vus", "siz", ">S..", ".^.."},
         {"idle"},
         {{"crab", 1, 4, RIGHT}, {"vazu", 1, 4, UP}}},
    };
    for (const Case& c : cases)
        run(c);
}

// A take keeps each blocked mover's look for its next attempt, also once the list has been
// compacted behind a mover that stepped. Two movers stacked on one cell and facing one way
// look from the same place but meet different things: the PHANTOM key passes the wall and
// steps at once, the crab is blocked, turns round and steps back. Each order of the list is
// played, so that the crab's record moves into the key's place when the key's is dropped.
TEST_F(MovementTest, StackedMoversKeepTheirOwnLooksWhenTheListIsCompacted) {
    const std::vector<Spot> spots = {{"key", 2, 4, RIGHT}, {"crab", 0, 4, LEFT}};
    const std::vector<Case> cases = {
        {"key above, key's rule first", {"kim", "cim", "kio", "wiz", ".QW."}, {"idle"}, spots},
        {"crab above, key's rule first", {"kim", "cim", "kio", "wiz", ".qW."}, {"idle"}, spots},
        {"key above, crab's rule first", {"cim", "kim", "kio", "wiz", ".QW."}, {"idle"}, spots},
        {"crab above, crab's rule first", {"cim", "kim", "kio", "wiz", ".qW."}, {"idle"}, spots},
    };
    for (const Case& c : cases)
        run(c);
}

// MOVE units each facing a wall with a free cell behind: each one that turns round and steps
// sends the others back to their first try, so the attempts grow with the square of their
// number: about 10200 for 100 of them, past 15000 for 130.
TEST_F(MovementTest, TooManyMoverAttemptsEndTheLevel) {
    for (const auto& [rowsofcrabs, destroyed] : {std::pair{10, false}, std::pair{13, true}}) {
        SCOPED_TRACE(rowsofcrabs);
        std::vector<std::string> rows = {"cim", "wiz"};
        for (int r = 0; r < rowsofcrabs; ++r)
            rows.push_back(".>W.>W.>W.>W.>W.>W.>W.>W.>W.>W");
        fresh(sketch(rows));
        movecommand(0, 0, 4, 1);
        EXPECT_EQ(g_rules.destroylevel_check, destroyed);
        if (!destroyed) {
            // Every crab turned round and stepped back.
            for (const ObjectRecord* u : g_units.units)
                if (u->strings[UNITNAME] == "crab") {
                    EXPECT_EQ(static_cast<int>(u->values[XPOS]) % 3, 1);
                }
            continue;
        }
        EXPECT_EQ(g_rules.destroylevel_style, "toocomplex");
        EXPECT_EQ(g_rules.HACK_INFINITY, 200);
        // The move stopped inside a take: its steps were never applied.
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == "crab") {
                EXPECT_EQ(static_cast<int>(u->values[XPOS]) % 3, 2);
            }
        host_update();
        EXPECT_TRUE(g_units.units.empty());
        engine_undo();
        EXPECT_EQ(g_units.unitlists["crab"].size(), 130u);
    }
}

// The words the rules in force use are read once while the rule store stays as it is: a rule
// added, a rebuild, a word filed in the index from outside and a store in the middle of a
// rebuild are each seen by the next ask.
TEST_F(MovementTest, TheWordsInForceFollowEveryChangeOfTheRuleStore) {
    fresh(sketch({"viy", "rip", "VR."}));
    ASSERT_TRUE(g_features.settled);
    struct Step {
        const char* title;
        std::function<void()> change;
        bool swap, weak, push, levelpush;
    };
    const std::vector<Step> steps = {
        {"the level's rules", [] {}, false, false, true, false},
        {"asked again", [] {}, false, false, true, false},
        {"a rule added",
         [] {
             addoption({"rock", "is", "swap"}, {});
         },
         true, false, true, false},
        {"a LEVEL rule added",
         [] {
             addoption({"level", "is", "push"}, {});
         },
         true, false, true, true},
        {"a rebuild of the level's text",
         [] {
             g_rules.updatecode = 1;
             code();
         },
         false, false, true, false},
        {"a word filed from outside", [] { g_features.featureindex["weak"]; }, false, true, true,
         false},
        {"a rebuild under way",
         [] {
             featureschanged(false);
             g_features.featureindex["swap"];
         },
         true, true, true, false},
        {"a word filed while under way", [] { g_features.featureindex.erase("weak"); }, true, false,
         true, false},
        {"rebuilt again",
         [] {
             g_rules.updatecode = 1;
             code();
         },
         false, false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title);
        s.change();
        const WordsInForce w = wordsinforce();
        EXPECT_EQ(w.swap, s.swap);
        EXPECT_EQ(w.weak, s.weak);
        EXPECT_EQ(w.push, s.push);
        EXPECT_EQ(w.levelpush, s.levelpush);
    }
}

// A mover and what it meets are asked about under the rules in force at that step, also
// when the same name was asked about under other rules just before: YOU steps, then SLEEP is
// added and it stays, then the rules are read again from the text and it steps on; and a rock
// first STOP, then also PUSH, then STOP alone.
TEST_F(MovementTest, MoversAndWhatTheyMeetAreAskedAboutUnderTheRulesOfNow) {
    struct Step {
        const char* title;
        std::function<void()> change;
        int vazux;
    };
    auto rebuild = [] {
        g_rules.updatecode = 1;
        code();
    };
    const std::vector<std::pair<std::vector<std::string>, std::vector<Step>>> levels = {
        {{"viy", "V..."},
         {{"a step", [] {}, 2},
          {"SLEEP added",
           [] {
               addoption({"vazu", "is", "sleep"}, {});
           },
           2},
          {"rebuilt from the text", rebuild, 3}}},
        {{"viy", "riz", "VR.."},
         {{"the rock stops", [] {}, 1},
          {"PUSH added",
           [] {
               addoption({"rock", "is", "push"}, {});
           },
           2},
          {"rebuilt from the text", rebuild, 2}}},
    };
    for (const auto& [rows, steps] : levels) {
        fresh(sketch(rows));
        for (const Step& s : steps) {
            SCOPED_TRACE(s.title);
            s.change();
            movecommand(1, 0, RIGHT, 1);
            EXPECT_EQ(unit("vazu")->values[XPOS], s.vazux);
        }
    }
}

TEST_F(MovementTest, TooManyPushesEndTheLevel) {
    for (const auto& [before, destroyed] : {std::pair{9998, false}, std::pair{9999, true}}) {
        SCOPED_TRACE(before);
        fresh(sketch({"viy", "rip", "VR."}));
        // Pushes of earlier moves of the same turn (automatic turns) count too.
        g_movement.HACK_MOVES = before;
        movecommand(1, 0, RIGHT, 1);
        EXPECT_EQ(g_rules.destroylevel_check, destroyed);
        if (!destroyed) {
            EXPECT_EQ(g_movement.HACK_MOVES, 9999);
            EXPECT_EQ(unit("rock")->values[XPOS], 3);
            continue;
        }
        EXPECT_EQ(g_rules.destroylevel_style, "infinity");
        EXPECT_EQ(g_rules.HACK_INFINITY, 200);
        EXPECT_EQ(g_movement.HACK_MOVES, 0);
    }
}

} // namespace
} // namespace rg
