/*
 * Asks the functions of the rule tools about units, empty cells and the level: properties, locks,
 * reversal, layers, removal, blocked cells, fleeing, pushing and the level wipe. load() builds a
 * sketch and forgets remembered push answers, add() then puts in the rules, and the query comes
 * last. Id 2 stands for an empty cell, which needs its x and y because conditions depend on the
 * place, and id 1 for the level. Directions are 0 right, 1 up, 2 left, 3 down and 4 none.
 * Coordinates count the ring, so the first grid character is at (1, 1).
 */
#include "engine/engine.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/movement.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rg {
namespace {

// Builds a list with a single condition, for instance cond("near", {"rock"}); words such as
// "lonely" go without parameters.
CondList cond(const std::string& word, std::vector<std::string> params = {}) {
    return {{word, std::move(params)}};
}

// Without conds the rule is unconditional. Rules pile up from call to call until the next load(),
// and adding the same one twice counts twice, which the reversal test relies on.
void add(const std::string& t, const std::string& v, const std::string& e,
         const CondList& conds = {}) {
    addbaserule(t, v, e, conds);
}

// V a lone vazu, W a vazu on a rock, t a text unit; the room is 6 x 5 with its ring.
const char* const FIELD = R"(sketch
[legend]
V = vazu
W = vazu, rock
t = text_rock
[grid]
V.W.
..t.
....
)";

class RuleToolsTest : public SketchTest {
  protected:
    // Starts a case afresh. The movemap holds push answers from earlier calls, and one of them
    // could answer for a unit of the new level if it were kept. Ids taken before a load() must be
    // looked up again after it.
    void load(const char* sketch = FIELD) {
        play(sketch);
        g_movement.movemap.clear();
    }
    // Units of a name are counted in the order of the sketch: in FIELD, vazu 0 is the lone one at
    // (1, 1) and vazu 1 shares (3, 1) with the rock. An index past the end throws, which fails the
    // test.
    static ObjectId nth(const std::string& name, size_t i = 0) {
        return g_units.unitlists[name].at(i);
    }
    // Sets the layer directly instead of through a FLOAT rule: 0 is the ground, 1 floating and 2
    // the layer of units that are done.
    static void setfloat(ObjectId id, int layer) { getobject(id)->values[FLOAT] = layer; }
};

TEST_F(RuleToolsTest, PropertyPredicatesAskUnderTheFullName) {
    load();
    add("vazu", "is", "safe", cond("lonely"));
    add("text", "is", "safe");
    add("empty", "is", "sleep", cond("near", {"rock"}));
    add("level", "is", "still");
    add("rock", "is", "still", cond("never"));
    using Pred = bool (*)(ObjectId, int, int);
    struct Case {
        const char* what;
        Pred pred;
        ObjectId id;
        int x, y;
        bool expect;
    };
    // The text unit is named text_rock, yet its rule is found under "text". The rock has a STILL
    // rule too, but its [never] condition keeps the answer false.
    const std::vector<Case> cases = {
        {"lone vazu safe", issafe, nth("vazu", 0), 0, 0, true},
        {"vazu on rock safe", issafe, nth("vazu", 1), 0, 0, false},
        {"text safe by TEXT", issafe, nth("text_rock"), 0, 0, true},
        {"empty asleep near rock", issleep, 2, 2, 1, true},
        {"empty asleep far", issleep, 2, 1, 3, false},
        {"level still", isstill, 1, 0, 0, true},
        {"vazu still", isstill, nth("vazu", 0), 0, 0, false},
        {"blocked still", isstill, nth("rock"), 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pred(c.id, c.x, c.y), c.expect) << c.what;
}

TEST_F(RuleToolsTest, CantmoveHonoursStillLocksAndReverse) {
    load();
    add("vazu", "is", "lockedleft");
    add("vazu", "is", "reverse");
    add("rock", "is", "still");
    add("text", "is", "lockedup");
    const ObjectId v = nth("vazu"), r = nth("rock"), t = nth("text_rock");
    struct Case {
        std::string name;
        ObjectId id;
        int dir;
        bool expect;
    };
    // REVERSE turns the direction before it is held against the lock: a move to the right, 0,
    // becomes 2 and meets LOCKEDLEFT, while a real move to the left passes. STILL needs no
    // direction and holds even for 4.
    const std::vector<Case> cases = {
        {"vazu", v, 0, true}, // LOCKEDLEFT under REVERSE holds moving right
        {"vazu", v, 2, false},      {"vazu", v, 4, false},     {"rock", r, 1, true},
        {"rock", r, 4, true},       {"text_rock", t, 1, true}, // through TEXT IS LOCKEDUP
        {"text_rock", t, 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cantmove(c.name, c.id, c.dir), c.expect) << c.name << " " << c.dir;
        // The overload that takes a PropertyAsker has to agree with the one that takes a name, so
        // each case is asked both ways.
        EXPECT_EQ(cantmove(PropertyAsker(c.name), c.id, c.dir), c.expect)
            << "asked through an asker: " << c.name << " " << c.dir;
    }
    // The same locks asked with a position and without a name: the vazu stands at (1, 1) and the
    // text at (3, 2).
    EXPECT_TRUE(isstill_or_locked(v, 1, 1, 0));
    EXPECT_FALSE(isstill_or_locked(v, 1, 1, 2));
    EXPECT_TRUE(isstill_or_locked(t, 3, 2, 1));
}

TEST_F(RuleToolsTest, IsitbrokenIgnoresTheBrokenStateItDecides) {
    load();
    add("vazu", "is", "broken", cond("lonely"));
    add("empty", "is", "broken", cond("near", {"rock"}));
    // The first vazu is already marked broken, and its BROKEN rule must be found all the same; if
    // the mark counted, the answer would depend on itself. The second vazu shares its cell with
    // the rock, so "lonely" fails there and the result is 0.
    getobject(nth("vazu", 0))->unit.broken = 1;
    EXPECT_EQ(isitbroken("vazu", nth("vazu", 0)), 1);
    EXPECT_EQ(isitbroken("vazu", nth("vazu", 1)), 0);
    EXPECT_EQ(isitbroken("empty", 2, 2, 1), 1);
    EXPECT_EQ(isitbroken("empty", 2, 1, 3), 0);
}

TEST_F(RuleToolsTest, ReversalTurnsOddCountsOnly) {
    const std::vector<std::pair<int, int>> opposite = {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, 4}};
    // Opposites are two steps apart on the circle of four, so 1 gives 3 and 3 gives 1, but 4 has
    // no opposite and stays 4.
    for (auto [d, r] : opposite)
        EXPECT_EQ(reversedir(d), r) << d;
    for (int rules = 0; rules <= 3; ++rules) {
        load();
        for (int i = 0; i < rules; ++i)
            add("vazu", "is", "reverse");
        // Two REVERSE rules cancel each other, so with 0 to 3 rules just 1 and 3 turn the move.
        // The offset turns along with the direction: (0, -1), which is up, becomes (0, 1).
        const bool odd = rules % 2 == 1;
        const Reversed r = reversecheck(nth("vazu"), 1, 1, 1, 0, -1);
        EXPECT_EQ(r.dir, odd ? 3 : 1) << rules;
        EXPECT_EQ(r.oy, odd ? 1 : -1) << rules;
        // Without an offset in the call there is none to turn, and it stays 0, 0 for odd and even
        // counts alike.
        const Reversed still = reversecheck(nth("vazu"), 0);
        EXPECT_EQ(still.ox, 0);
        EXPECT_EQ(still.oy, 0);
    }
    load();
    add("text", "is", "reverse");
    add("empty", "is", "reverse", cond("near", {"rock"}));
    EXPECT_EQ(reversecheck(nth("text_rock"), 0).dir, 2); // a text unit goes by "text"
    // For an empty cell the REVERSE rule is judged at the given place: (2, 1) is near the rock and
    // turns 0 into 2, (1, 3) is not and keeps 0.
    EXPECT_EQ(reversecheck(2, 0, 2, 1).dir, 2);
    EXPECT_EQ(reversecheck(2, 0, 1, 3).dir, 0);
}

TEST_F(RuleToolsTest, FloatingComparesLayers) {
    load();
    add("empty", "is", "float", cond("near", {"rock"}));
    const ObjectId ground = nth("vazu", 0), up = nth("vazu", 1), done = nth("rock"),
                   done2 = nth("text_rock");
    setfloat(ground, 0);
    setfloat(up, 1);
    setfloat(done, 2);
    setfloat(done2, 2);
    struct Case {
        const char* what;
        ObjectId a, b;
        int x1, y1;
        std::optional<int> x2, y2;
        bool expect;
    };
    // Two things meet when their layers are equal, and an empty cell counts as layer 1 where its
    // FLOAT rule holds and as 0 elsewhere. Layer 2 therefore meets no cell at all, only another 2.
    // When x2 and y2 are left out, both ids are taken at the first place, so cell (2, 1) compared
    // with itself gives true.
    const std::vector<Case> cases = {
        {"ground and a ground cell", ground, 2, 1, 3, {}, {}, true},
        {"floating and a floating cell", up, 2, 2, 1, {}, {}, true},
        {"ground and a floating cell", ground, 2, 2, 1, {}, {}, false},
        {"done and a floating cell", done, 2, 2, 1, {}, {}, false},
        {"done and a ground cell", done, 2, 1, 3, {}, {}, false},
        {"done and done", done, done2, 0, 0, {}, {}, true},
        {"ground and floating", ground, up, 0, 0, {}, {}, false},
        {"two cells apart", 2, 2, 2, 1, 1, 3, false},
        {"one cell twice", 2, 2, 2, 1, {}, {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floating(c.a, c.b, c.x1, c.y1, c.x2, c.y2), c.expect) << c.what;
}

TEST_F(RuleToolsTest, FloatingLevelMeetsUnitsAndEmptyCells) {
    load();
    add("level", "is", "float");
    add("empty", "is", "float", cond("near", {"flag"})); // holds nowhere
    setfloat(nth("vazu", 0), 1);
    // Without a place there is nowhere to judge the condition, so the mere rule is enough. With
    // (2, 1) given, "near flag" fails because FIELD has no flag, and a grounded cell does not meet
    // a floating level.
    EXPECT_TRUE(floating_level(2)); // the rule exists, whatever its conditions
    EXPECT_FALSE(floating_level(2, 2, 1));
    EXPECT_TRUE(floating_level(nth("vazu", 0)));
    EXPECT_FALSE(floating_level(nth("vazu", 1)));

    // A fresh level is needed to drop the first LEVEL IS FLOAT rule and the layer set on the vazu.
    // The new rule never holds, so the level is on the ground along with the cell and the vazu.
    load();
    add("level", "is", "float", cond("never"));
    EXPECT_TRUE(floating_level(2, 2, 1));
    EXPECT_TRUE(floating_level(nth("vazu", 0)));
}

TEST_F(RuleToolsTest, IsgoneCases) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        size_t vazu; // 0 the lone vazu, 1 the one on the rock
        bool expect;
    };
    // Turns a list of rules into a setup step that runs later, once the loop has loaded the level.
    // The inner lambda keeps its own copy of the list, because the argument is gone by then.
    auto rules = [](std::vector<std::array<const char*, 3>> list) {
        return [list] {
            for (const auto& r : list)
                add(r[0], r[1], r[2]);
        };
    };
    // The partner in these cases has to be on the same layer, which is why a floating vazu
    // survives a sinking rock until the rock floats too. Some pairs of properties work within a
    // single unit, such as YOU with DEFEAT or OPEN with SHUT, but SINK, WEAK and eating need
    // another unit in the cell. SAFE overrules the removal.
    const std::vector<Case> cases = {
        {"you and defeat", rules({{"vazu", "is", "you"}, {"vazu", "is", "defeat"}}), 0, true},
        {"you, defeat and safe",
         rules({{"vazu", "is", "you"}, {"vazu", "is", "defeat"}, {"vazu", "is", "safe"}}), 0,
         false},
        {"you on a defeat rock", rules({{"vazu", "is", "you"}, {"rock", "is", "defeat"}}), 1, true},
        {"you beside nothing", rules({{"vazu", "is", "you"}, {"rock", "is", "defeat"}}), 0, false},
        {"floating over a sinking rock",
         [] {
             add("rock", "is", "sink");
             setfloat(nth("vazu", 1), 1);
         },
         1, false},
        {"floating with a floating sinker",
         [] {
             add("rock", "is", "sink");
             setfloat(nth("vazu", 1), 1);
             setfloat(nth("rock"), 1);
         },
         1, true},
        {"a sinker alone", rules({{"vazu", "is", "sink"}}), 0, false},
        {"eaten by the rock", rules({{"rock", "eat", "vazu"}}), 1, true},
        {"eating itself does not count", rules({{"vazu", "eat", "vazu"}}), 0, false},
        {"melt on hot", rules({{"vazu", "is", "melt"}, {"rock", "is", "hot"}}), 1, true},
        {"shut on open", rules({{"vazu", "is", "shut"}, {"rock", "is", "open"}}), 1, true},
        {"open on shut", rules({{"vazu", "is", "open"}, {"rock", "is", "shut"}}), 1, true},
        {"open and shut alone", rules({{"vazu", "is", "open"}, {"vazu", "is", "shut"}}), 0, true},
        {"weak with company", rules({{"vazu", "is", "weak"}}), 1, true},
        {"weak alone", rules({{"vazu", "is", "weak"}}), 0, false},
        {"weak with company on another layer",
         [] {
             add("vazu", "is", "weak");
             setfloat(nth("rock"), 1);
         },
         1, false},
    };
    for (const Case& c : cases) {
        // The level comes before the setup, since setfloat() looks up units that must exist and
        // load() would wipe any rules added earlier.
        load();
        c.setup();
        EXPECT_EQ(isgone(nth("vazu", c.vazu)), c.expect) << c.what;
    }
}

TEST_F(RuleToolsTest, SimplecheckFindsWhatBlocksSight) {
    struct Case {
        const char* what;
        std::vector<std::array<const char*, 3>> rules;
        int x, y;
        bool noempty;
        int expect;
    };
    // The answers are -1 for the edge, 1 for something that stops or is pushed, 2 for something
    // that is pulled and 0 for a free view. Text counts as pushed without any rule, until PHANTOM
    // takes that away. The ring belongs to the edge, so (0, 0) gives -1 just like (-1, 0). With
    // noempty set, the rules of EMPTY are not looked at, and the PULL cell drops from 2 to 0.
    const std::vector<Case> cases = {
        {"outside the room", {}, -1, 0, false, -1},
        {"the ring's edge tiles", {}, 0, 0, false, -1},
        {"a stopping rock", {{"rock", "is", "stop"}}, 3, 1, false, 1},
        {"a hidden stopping rock",
         {{"rock", "is", "stop"}, {"rock", "is", "hide"}},
         3,
         1,
         false,
         0},
        {"a pushed vazu", {{"vazu", "is", "push"}}, 1, 1, false, 1},
        {"text pushed by default", {}, 3, 2, false, 1},
        {"a phantom text", {{"text", "is", "phantom"}}, 3, 2, false, 0},
        {"a plain empty cell", {}, 2, 1, false, 0},
        {"a pulled empty cell", {{"empty", "is", "pull"}}, 2, 1, false, 2},
        {"empty cells ignored", {{"empty", "is", "pull"}}, 2, 1, true, 0},
        {"a phantom empty cell",
         {{"empty", "is", "stop"}, {"empty", "is", "phantom"}},
         2,
         1,
         false,
         0},
    };
    for (const Case& c : cases) {
        load();
        for (const auto& r : c.rules)
            add(r[0], r[1], r[2]);
        EXPECT_EQ(simplecheck(c.x, c.y, c.noempty), c.expect) << c.what;
    }
}

// An empty middle cell E at (4, 4) of a 7 x 7 grid.
TEST_F(RuleToolsTest, EmptydirTakesTheLastRuleThatApplies) {
    // The vazus are at (4, 1) and (1, 4), both three cells from E. The one in the lower row comes
    // later in the list and wins the tie, so the answer is left, 2.
    const char* const TIE = R"(sketch
[legend]
V = vazu
[grid]
...V...
.......
.......
V......
.......
.......
.......
)";
    // The vazu at (6, 2) is two cells right and two up, an exact diagonal, which is settled as up.
    // The rock at (1, 7) is three left and three down and gives down in the same way, so the
    // answers 1 and 3 tell which target was followed.
    const char* const DIAGONAL = R"(sketch
[legend]
V = vazu
R = rock
t = text_rock
[grid]
.......
.....V.
.......
.......
.......
.......
R.....t
)";
    // The vazu is at (5, 4), directly right of E, so whether E faces it depends on E's own
    // direction.
    const char* const FACED = R"(sketch
[legend]
V = vazu
[grid]
.......
.......
.......
....V..
.......
.......
.......
)";
    // The text in the last row spells vazu is group. The rock at (1, 7) is no member, so up shows
    // that the vazu was followed and down would show the rock.
    const char* const GROUPED = R"(sketch
[legend]
V = vazu
R = rock
a = text_vazu
b = text_is
c = text_group
[grid]
.......
.....V.
.......
.......
.......
.......
R..abc.
)";
    struct Case {
        const char* what;
        const char* sketch;
        std::vector<std::pair<std::array<const char*, 3>, CondList>> rules;
        int expect;
    };
    // Later rules replace earlier ones, so right and then up gives 1. FOLLOW rules differ among
    // themselves: the first one that finds a target settles it, as with the rock before the vazu
    // in DIAGONAL. Sleep overrules all of them with 4. In the FACED case the sleep condition asks
    // for the direction of E while that direction is being worked out, and the call must still
    // come to an end.
    const std::vector<Case> cases = {
        {"no rules", TIE, {}, 4},
        {"right then up", TIE, {{{"empty", "is", "right"}, {}}, {{"empty", "is", "up"}, {}}}, 1},
        {"asleep",
         TIE,
         {{{"empty", "is", "right"}, {}},
          {{"empty", "is", "up"}, {}},
          {{"empty", "is", "sleep"}, {}}},
         4},
        {"a facing condition fails here",
         TIE,
         {{{"empty", "is", "left"}, cond("facing", {"vazu"})}},
         4},
        {"a conditional facing", TIE, {{{"empty", "is", "down"}, cond("lonely")}}, 3},
        {"a tie goes to the vazu listed later", TIE, {{{"empty", "follow", "vazu"}, {}}}, 2},
        {"a diagonal counts as vertical", DIAGONAL, {{{"empty", "follow", "vazu"}, {}}}, 1},
        {"nothing to follow", TIE, {{{"empty", "follow", "flag"}, {}}}, 4},
        {"only the first follow that finds a target",
         DIAGONAL,
         {{{"empty", "follow", "rock"}, {}}, {{"empty", "follow", "vazu"}, {}}},
         3},
        {"a later facing overrides a follow",
         TIE,
         {{{"empty", "follow", "vazu"}, {}}, {{"empty", "is", "down"}, {}}},
         3},
        {"a group's members are followed", GROUPED, {{{"empty", "follow", "group"}, {}}}, 1},
        {"a group without members", DIAGONAL, {{{"empty", "follow", "group"}, {}}}, 4},
        {"asleep while facing a vazu: the question of its own facing ends",
         FACED,
         {{{"empty", "is", "sleep"}, cond("facing", {"vazu"})}, {{"empty", "is", "right"}, {}}},
         4},
        {"awake while facing nothing",
         TIE,
         {{{"empty", "is", "sleep"}, cond("facing", {"vazu"})}, {{"empty", "is", "right"}, {}}},
         0},
    };
    for (const Case& c : cases) {
        load(c.sketch);
        for (const auto& [r, conds] : c.rules)
            add(r[0], r[1], r[2], conds);
        EXPECT_EQ(emptydir(4, 4), c.expect) << c.what;
    }
}

// A vazu facing right in the middle of a 5 x 5 grid, at (3, 3).
TEST_F(RuleToolsTest, FindfearsFleesAwayOrSearchesOnATie) {
    struct Case {
        const char* what;
        // 5 rows: V the vazu, R a rock, X a rock and a flag, W a wall, B a box.
        std::vector<const char*> grid;
        std::vector<std::string> feared;
        Fears expect; // a direction of -1 is not compared (nothing found, nothing to flee)
    };
    // The amount is the largest number of feared names found on one side, not a sum. With a rock
    // above and a rock and a flag to the left it is 2, yet the vazu flees down, away from the
    // rock, because the last side found decides. A search for a free side happens when two sides
    // tie at one name each, trying down and then up here. Without a tie the opposite side is taken
    // even if it is walled, and a tie at two also skips the search.
    const std::vector<Case> cases = {
        {"left and right: down is free",
         {".....", ".....", ".RVR.", ".....", "....."},
         {"rock"},
         {true, 3, 1}},
        {"left and right, down walled: up",
         {".....", ".....", ".RVR.", "..W..", "....."},
         {"rock"},
         {true, 1, 1}},
        {"left and right, both ways walled",
         {".....", "..W..", ".RVR.", "..W..", "....."},
         {"rock"},
         {false, 4, 1}},
        {"a box down that cannot be pushed",
         {".....", ".....", ".RVR.", "..B..", "..W.."},
         {"rock"},
         {true, 1, 1}},
        {"a box down that can be pushed",
         {".....", ".....", ".RVR.", "..B..", "....."},
         {"rock"},
         {true, 3, 1}},
        {"one feared name above, down walled",
         {".....", "..R..", "..V..", "..W..", "....."},
         {"rock"},
         {true, 3, 1}},
        {"away from the last side found, not the fullest",
         {".....", "..R..", ".XV..", ".....", "....."},
         {"rock", "flag"},
         {true, 3, 2}},
        {"a tie of two goes ahead all the same",
         {".....", ".....", ".XVX.", ".....", "....."},
         {"rock", "flag"},
         {true, 0, 2}},
        {"nothing feared", {".....", ".....", ".RVR.", ".....", "....."}, {}, {false, -1, 0}},
    };
    for (const Case& c : cases) {
        // The facing in vazu:right matters, because the order in which the sides are visited
        // depends on it. The case's five rows are appended to this legend, which puts the vazu at
        // (3, 3).
        std::string sketch = "sketch\n[legend]\nV = vazu:right\nR = rock\nX = rock, flag\n"
                             "W = wall\nB = box\n[grid]\n";
        for (const char* row : c.grid)
            sketch += std::string(row) + "\n";
        load(sketch.c_str());
        add("wall", "is", "stop");
        add("box", "is", "push");
        const Fears f = findfears(nth("vazu"), c.feared);
        EXPECT_EQ(f.found, c.expect.found) << c.what;
        if (c.expect.dir >= 0) {
            EXPECT_EQ(f.dir, c.expect.dir) << c.what;
        }
        EXPECT_EQ(f.amount, c.expect.amount) << c.what;
    }
}

TEST_F(RuleToolsTest, FindfearsOfAnEmptyCellWithoutFacing) {
    load(R"(sketch
[legend]
V = vazu
W = wall
[grid]
.....
..W..
.V.V.
.....
.....
)");
    add("wall", "is", "stop");
    // No facing: sides in the order left, down, right, up; the tie is searched from down.
    const Fears f = findfears(2, {"vazu"}, 3, 3);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.dir, 3);
    EXPECT_EQ(f.amount, 1);
    // "empty" is found where the unit map lists nothing.
    const Fears e = findfears(nth("vazu"), {"empty"});
    EXPECT_EQ(e.amount, 1);
}

TEST_F(RuleToolsTest, CheckAndTrypushAnswerForTheNextCell) {
    load(R"(sketch
[legend]
V = vazu:right
B = box
W = wall
R = rock
[grid]
VB.W
R...
)");
    add("wall", "is", "stop");
    add("box", "is", "push");
    const ObjectId v = nth("vazu"), box = nth("box");
    // Each entry of obs says what the next cell holds: the unit's own id if it can be pushed, -1
    // for the edge, 1 for something that stops the mover and 0 for free passage. An empty cell is
    // reported in ids as 2.
    EXPECT_EQ(check(v, 1, 1, 0).obs, std::vector<int>{box});
    EXPECT_EQ(check(v, 1, 1, 1).obs, std::vector<int>{-1}); // the ring above
    EXPECT_EQ(check(v, 1, 1, 3).obs, std::vector<int>{0});  // a rock it passes
    EXPECT_EQ(check(2, 3, 1, 0).obs, std::vector<int>{1});  // the wall stops an empty mover
    // The position comes from the arguments and not from the unit: the vazu stands at (1, 1), but
    // the cell asked about is (3, 2).
    const CheckResult nothing = check(v, 2, 2, 0);
    EXPECT_EQ(nothing.obs, std::vector<int>{0});
    EXPECT_EQ(nothing.ids, std::vector<int>{2});
    // The result 0 means that the push goes through and 1 that it is held. To the right the box
    // finds (3, 1) empty, and upwards it meets the ring.
    EXPECT_EQ(trypush(box, 1, 0, 0), 0);
    EXPECT_EQ(trypush(box, 0, -1, 1), 1);
    EXPECT_EQ(trypush(v, 1, 0, 0), 0); // the chain ahead: the box, then an empty cell

    // A STILL box holds like a wall; the push answers are remembered for the turn; a WEAK
    // thing would break instead; a PHANTOM mover meets nothing.
    add("box", "is", "still");
    EXPECT_EQ(check(v, 1, 1, 0).obs, std::vector<int>{1});
    // Still 0 although the box is now STILL, since the answer from before the new rule comes out
    // of the movemap. Clearing the map makes the next call look again and return 1.
    EXPECT_EQ(trypush(v, 1, 0, 0), 0);
    g_movement.movemap.clear();
    EXPECT_EQ(trypush(v, 1, 0, 0), 1);
    add("vazu", "is", "weak");
    // WEAK changes the answer to 0 without another clearing of the map, so a remembered 1 does not
    // stand in its way.
    EXPECT_EQ(trypush(v, 1, 0, 0), 0);
    add("vazu", "is", "phantom");
    // The same step up into the ring gave -1 before the PHANTOM rule. Now both lists hold 0, and
    // ids does not even name an empty cell.
    EXPECT_EQ(check(v, 1, 1, 1).obs, std::vector<int>{0});
    EXPECT_EQ(check(v, 1, 1, 1).ids, std::vector<int>{0});
}

TEST_F(RuleToolsTest, WordsAndNumbersForTheHost) {
    load();
    EXPECT_EQ(getmat("vazu"), "vazu");
    EXPECT_EQ(getmat("flag"), "");
    ObjectRecord* gd = g_load.generaldata;
    gd->strings[BASEWORLD] = "main";
    gd->strings[WORLD] = "main";
    // Each name is entered in just one of the two tables, so the answers show which table was
    // used: unitreference while WORLD equals BASEWORLD, and objectpalette once WORLD is changed to
    // "other".
    g_load.unitreference["text_only_in_main"] = "object900";
    g_load.objectpalette["text_only_in_pack"] = "object901";
    EXPECT_TRUE(getmat_text("text_only_in_main"));
    EXPECT_FALSE(getmat_text("text_only_in_pack"));
    gd->strings[WORLD] = "other";
    EXPECT_FALSE(getmat_text("text_only_in_main"));
    EXPECT_TRUE(getmat_text("text_only_in_pack"));

    struct Letter {
        const char* build;
        const char* lang;
        int customfont;
        double expect;
    };
    // The font setting matters for "fi", where it lifts the factor from 0.33 to 0.9. The temporary
    // vector lives as long as the loop, so the references into it stay valid.
    for (const Letter& c : std::vector<Letter>{
             {"", "en", 0, 0}, {"m", "en", 1, 1}, {"m", "fi", 0, 0.33}, {"m", "fi", 1, 0.9}}) {
        gd->strings[BUILD] = c.build;
        gd->strings[LANG] = c.lang;
        g_load.generaldata4->values[CUSTOMFONT] = c.customfont;
        EXPECT_DOUBLE_EQ(getlettermultiplier(), c.expect) << c.build << " " << c.lang;
    }
    // List numbers outside 1 to 4 give a count of 0 instead of failing.
    const std::vector<std::pair<int, int>> inputs = {{1, 17}, {2, 11}, {3, 26},
                                                     {4, 17}, {0, 0},  {5, 0}};
    for (auto [list, count] : inputs)
        EXPECT_EQ(getinputcount(list), count) << list;
}

TEST_F(RuleToolsTest, DestroylevelMarksTheWipeWithItsSound) {
    load();
    struct Case {
        std::string style;
        std::string sound; // prefix of the removal sound; "" none
    };
    const std::vector<Case> cases = {
        {"", "destroy"}, {"infinity", "vanish"}, {"toocomplex", "vanish"},
        {"empty", ""},   {"bonus", ""},
    };
    for (const Case& c : cases) {
        // Each field gets a value that destroylevel() must change, so a result left over from the
        // previous style cannot pass for a new one.
        g_rules.destroylevel_check = false;
        g_rules.destroylevel_style = "previous";
        g_load.generaldata2->strings[REMOVALSOUND] = "";
        g_load.generaldata2->values[NOPLAYER] = 0;
        const size_t mark = engine().calls.mark();
        destroylevel(c.style);
        EXPECT_TRUE(g_rules.destroylevel_check) << c.style;
        EXPECT_EQ(g_rules.destroylevel_style, c.style);
        const std::string sound = g_load.generaldata2->strings[REMOVALSOUND];
        // The silent styles need a comparison of their own, because a search for an empty prefix
        // succeeds on every string. For the others, rfind() from position 0 tests the start alone
        // and leaves the rest of the sound's name open.
        if (c.sound.empty())
            EXPECT_EQ(sound, "") << c.style;
        else
            EXPECT_EQ(sound.rfind(c.sound, 0), 0u) << c.style << ": " << sound;
        EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 1) << c.style;
        // Counts the calls that switch the music state to 1; every style, including the silent
        // ones, must make exactly one.
        int music = 0;
        for (const HostCall& call : engine().calls.since(mark))
            if (call.fn == "host_musicstate" && call.num(0) == 1) ++music;
        EXPECT_EQ(music, 1) << c.style;
    }
    // A later request replaces the style.
    destroylevel("infinity");
    // Called without a style it falls back to the empty one, which replaces both "infinity" and
    // the "vanish" sound set just before.
    destroylevel();
    EXPECT_EQ(g_rules.destroylevel_style, "");
    EXPECT_EQ(g_load.generaldata2->strings[REMOVALSOUND].rfind("destroy", 0), 0u);
}

} // namespace
} // namespace rg
