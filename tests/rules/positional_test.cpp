// Positional conditions: ON, NEAR, NEXTTO, FACING, SEEING, WITHOUT, ABOVE, BELOW, BESIDERIGHT
// and BESIDELEFT for units, empty cells and the level.
#include "fixture.hpp"

#include "level/constants.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"

#include <utility>

namespace rg {
namespace {

// Ends right after the [grid] header, so a case's grid is simply appended. Q, P and Y lay several
// things on one cell, which the ON cases need to tell one rock from two. A plain T faces right, as
// the FACING cases rely on.
constexpr const char* LEGEND = R"(sketch
[legend]
T = tovi
U = tovi:up
D = tovi:down
E = tovi:left
R = rock
V = vazu
W = wall
F = flag
x = text_rock
Q = tovi, rock
P = tovi, rock, rock
Y = tovi, text_rock
[grid]
)";

// Unit comes first on purpose of use: cases that write {} in this place get the zero value, which
// is Unit.
enum class Kind { Unit, Empty, Level };

struct PosCase {
    const char* label;
    const char* grid;
    CondList conds;
    bool expected;
    Kind kind = Kind::Unit;
    // Counted from zero as in the grid text; the test adds one to reach map positions. Level
    // subjects do not use it.
    int col = 0, row = 0;           // the subject's grid cell
    const char* name = "tovi";      // a unit subject's name
    std::vector<Triple> extra = {}; // rules added to the level's own
    std::string surrounds = "";     // the level's surroundings text
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PosCase. Failures
// then show the label instead of the raw bytes of the struct.
void PrintTo(const PosCase& c, std::ostream* os) {
    *os << c.label;
}

class PositionalTest : public SketchTest, public ::testing::WithParamInterface<PosCase> {
  protected:
    static ObjectId at(const std::string& name, int col, int row) {
        for (ObjectId id : g_units.unitlists[name]) {
            const ObjectRecord* u = getobject(id);
            if (u && u->values[XPOS] == col + 1 && u->values[YPOS] == row + 1) return id;
        }
        // This marks the test as failed but does not stop it, so the caller goes on with id 0.
        ADD_FAILURE() << "no " << name << " at " << col << "," << row;
        return 0;
    }
};

TEST_P(PositionalTest, Holds) {
    const PosCase& c = GetParam();
    play(std::string(LEGEND) + c.grid);
    // Added after loading, since the rules belong to the level that play() has just set up. Each
    // triple is subject, verb and object, as in "wall is stop".
    for (const Triple& t : c.extra)
        addbaserule(t[0], t[1], t[2]);
    // Written for every case, even when empty, so that no surroundings from elsewhere can decide
    // the result.
    g_load.generaldata2->strings[LEVELSURROUNDS] = c.surrounds;
    bool held = false;
    // A unit is found by its id and brings its own position. SUBJECT_EMPTY stands for any bare
    // cell, so the cell's map position has to go with it. The level needs no position.
    switch (c.kind) {
    case Kind::Unit:
        held = testcond(c.conds, at(c.name, c.col, c.row));
        break;
    case Kind::Empty:
        held = testcond(c.conds, SUBJECT_EMPTY, c.col + 1, c.row + 1);
        break;
    case Kind::Level:
        held = testcond(c.conds, SUBJECT_LEVEL);
        break;
    }
    EXPECT_EQ(held, c.expected) << c.label;
}

std::string caseName(const ::testing::TestParamInfo<PosCase>& info) {
    std::string out;
    // GoogleTest wants parameter names without spaces or punctuation and unique within a suite, so
    // two labels must not become equal here: "on not vazu, rock" turns into "on_not_vazu__rock".
    // The cast keeps isalnum() defined for negative char values.
    for (const char* p = info.param.label; *p; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

CondList one(const std::string& word, std::vector<std::string> params) {
    return {{word, std::move(params)}};
}

const Kind EMPTY = Kind::Empty;

// A repeated name asks for that many: P with two rocks is on "rock and rock", Q with one is not.
// "not vazu" passes over text, but "not empty" counts it, so the two Y cases differ. An empty
// parameter list holds for a bare cell and fails for a unit.
INSTANTIATE_TEST_SUITE_P(
    On, PositionalTest,
    ::testing::Values(
        PosCase{"unit on level", "T.\n", one("on", {"level"}), true},
        PosCase{"cell on level", "T.\n", one("on", {"level"}), true, EMPTY, 1, 0},
        PosCase{"cell on nothing", "T.\n", one("on", {}), true, EMPTY, 1, 0},
        PosCase{"cell on rock", "T.\n", one("on", {"rock"}), false, EMPTY, 1, 0},
        PosCase{"cell on level and level", "T.\n", one("on", {"level", "level"}), true, EMPTY, 1},
        PosCase{"unit on level and level, none", "T.\n", one("on", {"level", "level"}), false},
        PosCase{"on rock and rock, two", "P.\n", one("on", {"rock", "rock"}), true},
        PosCase{"on rock and rock, one", "Q.\n", one("on", {"rock", "rock"}), false},
        PosCase{"on not vazu, rock", "Q.\n", one("on", {"not vazu"}), true},
        PosCase{"on not vazu, text", "Y.\n", one("on", {"not vazu"}), false},
        PosCase{"on not empty, text", "Y.\n", one("on", {"not empty"}), true},
        PosCase{"on not empty, alone", "T.\n", one("on", {"not empty"}), false},
        PosCase{"on empty", "T.\n", one("on", {"empty"}), false},
        PosCase{"on nothing", "T.\n", one("on", {}), false}),
    caseName);

// NEAR takes in the subject's own cell and the eight around it, so a rock sharing the cell counts
// and one two cells away does not. For "empty" a bare cell does not count itself. The border
// counts as not empty, which is why a one-cell room gives true. An unexpanded "group" fails the
// whole condition even though the rock is there.
INSTANTIATE_TEST_SUITE_P(
    Near, PositionalTest,
    ::testing::Values(
        PosCase{"near rock on own cell", "Q.\n", one("near", {"rock"}), true},
        PosCase{"near rock diagonally", "T.\n.R\n", one("near", {"rock"}), true},
        PosCase{"near rock two away", "T.R\n", one("near", {"rock"}), false},
        PosCase{"near level, cell", "..\n", one("near", {"level"}), true, EMPTY},
        PosCase{"near empty, room", "T.\n", one("near", {"empty"}), true},
        PosCase{"near empty, walled in", "T\n", one("near", {"empty"}), false},
        PosCase{"cell near empty, own cell", ".\n", one("near", {"empty"}), false, EMPTY},
        PosCase{"cell near empty, neighbour", "..\n", one("near", {"empty"}), true, EMPTY},
        PosCase{
            "near not empty, open", "...\n.T.\n...\n", one("near", {"not empty"}), false, {}, 1, 1},
        PosCase{
            "near not empty, rock", "...\n.T.\n..R\n", one("near", {"not empty"}), true, {}, 1, 1},
        PosCase{"near not empty, shared",
                "...\n.Q.\n...\n",
                one("near", {"not empty"}),
                true,
                {},
                1,
                1},
        PosCase{"near not empty, border", "T\n", one("near", {"not empty"}), true},
        PosCase{"near empty and not empty",
                "...\n.T.\n...\n",
                one("near", {"empty", "not empty"}),
                true,
                {},
                1,
                1},
        PosCase{"near group left unexpanded", "Q.\n", one("near", {"rock", "group"}), false},
        PosCase{"near nothing", "Q.\n", one("near", {}), false}),
    caseName);

// NEXTTO drops the diagonals that NEAR accepts. The other four look along the whole row or column,
// and the word describes the subject: in "R..T" the tovi is to the right of the rock, so
// BESIDERIGHT holds. In "T.R.R" the two rocks found along the row satisfy "rock and rock".
INSTANTIATE_TEST_SUITE_P(
    Lines, PositionalTest,
    ::testing::Values(
        PosCase{"nextto rock, side", "TR\n", one("nextto", {"rock"}), true},
        PosCase{"nextto rock, diagonal", "T.\n.R\n", one("nextto", {"rock"}), false},
        PosCase{"above rock, far below", "T\n.\n.\nR\n", one("above", {"rock"}), true},
        PosCase{"above rock, above it", "R\n.\nT\n", one("above", {"rock"}), false, {}, 0, 2},
        PosCase{"above rock, bottom row", "R.\nT.\n", one("above", {"rock"}), false, {}, 0, 1},
        PosCase{"below rock", "R\n.\nT\n", one("below", {"rock"}), true, {}, 0, 2},
        PosCase{"besideright rock, left", "R..T\n", one("besideright", {"rock"}), true, {}, 3},
        PosCase{"besideright rock, right", "T..R\n", one("besideright", {"rock"}), false},
        PosCase{"besideleft rock, right", "T..R\n", one("besideleft", {"rock"}), true},
        PosCase{"besideleft rock and rock", "T.R.R\n", one("besideleft", {"rock", "rock"}), true},
        PosCase{"besideleft empty, full row", "TRR\n", one("besideleft", {"empty"}), false}),
    caseName);

// Direction words are compared with the subject's own direction, and other names with the cell
// ahead, where the border answers to "level". One bare cell satisfies "empty and empty", unlike
// the counting that ON does. A bare cell has no direction until a rule such as "empty is right"
// gives it one.
INSTANTIATE_TEST_SUITE_P(
    Facing, PositionalTest,
    ::testing::Values(
        PosCase{"facing right", "T.\n", one("facing", {"right"}), true},
        PosCase{"facing right, up", ".\nU\n", one("facing", {"right"}), false, {}, 0, 1},
        PosCase{"facing not right, up", ".\nU\n", one("facing", {"not right"}), true, {}, 0, 1},
        PosCase{"facing rock", "TR\n", one("facing", {"rock"}), true},
        PosCase{"facing rock behind", "RT\n", one("facing", {"rock"}), false, {}, 1},
        PosCase{"facing level", "T\n", one("facing", {"level"}), true},
        PosCase{"facing empty and empty", "T.\n", one("facing", {"empty", "empty"}), true},
        PosCase{"facing not empty, border", "T\n", one("facing", {"not empty"}), true},
        PosCase{"facing nothing", "T.\n", one("facing", {}), false},
        PosCase{"cell facing without rules", ".R\n", one("facing", {"rock"}), false, EMPTY},
        PosCase{"cell facing right by rule",
                ".R\n",
                one("facing", {"rock"}),
                true,
                EMPTY,
                0,
                0,
                "tovi",
                {{"empty", "is", "right"}}}),
    caseName);

// The look runs on along the facing direction past bare cells and plain units. A wall that is STOP
// is itself seen but ends the look, so the rock behind it is not. A hidden rock is not seen, and
// its cell then counts as empty. At the border "level" is seen and "empty" is not.
INSTANTIATE_TEST_SUITE_P(
    Seeing, PositionalTest,
    ::testing::Values(
        PosCase{"seeing rock across empty cells", "T...R\n", one("seeing", {"rock"}), true},
        PosCase{"seeing rock behind a stop wall",
                "T.W.R\n",
                one("seeing", {"rock"}),
                false,
                {},
                0,
                0,
                "tovi",
                {{"wall", "is", "stop"}}},
        PosCase{"seeing the stop wall",
                "T.W.R\n",
                one("seeing", {"wall"}),
                true,
                {},
                0,
                0,
                "tovi",
                {{"wall", "is", "stop"}}},
        PosCase{"seeing through a plain wall", "T.W.R\n", one("seeing", {"rock"}), true},
        PosCase{"seeing a hidden rock",
                "T..R\n",
                one("seeing", {"rock"}),
                false,
                {},
                0,
                0,
                "tovi",
                {{"rock", "is", "hide"}}},
        PosCase{"seeing empty at a hidden rock",
                "TR\n",
                one("seeing", {"empty"}),
                true,
                {},
                0,
                0,
                "tovi",
                {{"rock", "is", "hide"}}},
        PosCase{"seeing empty", "TR\n", one("seeing", {"empty"}), false},
        PosCase{"seeing not empty", "T.R\n", one("seeing", {"not empty"}), true},
        PosCase{"seeing empty facing the border", "E.\n", one("seeing", {"empty"}), false},
        PosCase{"seeing level", "E.\n", one("seeing", {"level"}), true},
        PosCase{"cell seeing without rules", ".R\n", one("seeing", {"rock"}), false, EMPTY}),
    caseName);

// Repeats set a limit: "rock and rock" still holds with one rock in the level and fails with two.
// The subject never counts itself, whether it is a rock or a bare cell. "not rock" ignores text,
// and "level" makes WITHOUT fail, since the level is present.
INSTANTIATE_TEST_SUITE_P(
    Without, PositionalTest,
    ::testing::Values(
        PosCase{"without rock, none", "T.\n", one("without", {"rock"}), true},
        PosCase{"without rock, one", "TR\n", one("without", {"rock"}), false},
        PosCase{
            "rock without rock, itself", "R.\n", one("without", {"rock"}), true, {}, 0, 0, "rock"},
        PosCase{
            "rock without rock, two", "R.R\n", one("without", {"rock"}), false, {}, 0, 0, "rock"},
        PosCase{"without rock and rock, one", "TR\n", one("without", {"rock", "rock"}), true},
        PosCase{"without rock and rock, two", "TRR\n", one("without", {"rock", "rock"}), false},
        PosCase{"not without rock and vazu, both", "TRV\n", one("not without", {"rock", "vazu"}),
                true},
        PosCase{"not without rock and vazu, one", "TR.\n", one("not without", {"rock", "vazu"}),
                false},
        PosCase{"without empty, full", "TR\n", one("without", {"empty"}), true},
        PosCase{"without empty, room", "TR.\n", one("without", {"empty"}), false},
        PosCase{"cell without empty, only itself", "TR.\n", one("without", {"empty"}), true, EMPTY,
                2},
        PosCase{"without level", "T\n", one("without", {"level"}), false},
        PosCase{"not without level", "T\n", one("not without", {"level"}), true},
        PosCase{"without not rock, rocks only", "TRR\n", one("without", {"not rock"}), true},
        PosCase{"without not rock, text ignored", "TRx\n", one("without", {"not rock"}), true},
        PosCase{"without not rock, vazu", "TRV\n", one("without", {"not rock"}), false},
        PosCase{"without none", "T\n", one("without", {"_NONE_"}), true},
        PosCase{"without nothing", "T\n", one("without", {}), false}),
    caseName);

// The surroundings of an entrance facing dir: the named entries, every other cell bare ("-"),
// and the entrance's own cell only when it is named.
std::string surround(int dir, const std::vector<std::pair<std::string, std::string>>& named) {
    // With dir 0 and a rock at "ul" the result is "0,r,-,u,-,l,-,d,-,dr,-,ur,-,ul,rock,dl,-,o,":
    // each label is followed by its contents, and the text ends with a comma.
    std::string text = std::to_string(dir) + ",";
    for (const char* label : {"r", "u", "l", "d", "dr", "ur", "ul", "dl", "o"}) {
        text += std::string(label) + ",";
        // An unnamed "o" gets no entry at all, not even "-", so the entrance's own cell is left
        // without contents.
        std::string names = std::string(label) == "o" ? "" : "-,";
        // The contents are replaced and not added to, so of two entries with the same label the
        // later one wins. To put two things on one cell, write them as one string with a comma
        // between.
        for (const auto& [l, n] : named)
            if (l == label) names = n + ",";
        text += names;
    }
    return text;
}

const Kind LEVEL = Kind::Level;

PosCase levelcase(const char* label, const char* grid, CondList conds, bool expected,
                  std::string surrounds = "") {
    // The cell and the unit name only fill their places, as the level branch of the test does not
    // read them.
    return PosCase{label, grid, std::move(conds), expected, LEVEL, 0, 0, "tovi", {}, surrounds};
}

// ON accepts a rock inside the level or on the entrance's cell, but not one beside it. NEAR also
// takes the diagonal surroundings, NEXTTO only the four sides. With rock on all four sides,
// "nextto not rock" still holds if the level itself contains a tovi.
INSTANTIATE_TEST_SUITE_P(
    Level, PositionalTest,
    ::testing::Values(
        levelcase("level on rock inside", "T..\n..R\n", one("on", {"rock"}), true),
        levelcase("level on rock at the entrance", "T.\n", one("on", {"rock"}), true,
                  surround(0, {{"o", "rock"}})),
        levelcase("level on rock nowhere", "T.\n", one("on", {"rock"}), false,
                  surround(0, {{"r", "rock"}})),
        levelcase("level near rock around", "T.\n", one("near", {"rock"}), true,
                  surround(0, {{"ul", "rock"}})),
        levelcase("level nextto rock diagonal", "T.\n", one("nextto", {"rock"}), false,
                  surround(0, {{"ul", "rock"}})),
        levelcase("level nextto rock beside", "T.\n", one("nextto", {"rock"}), true,
                  surround(0, {{"d", "rock"}})),
        levelcase("level on text", "T.\n", one("on", {"text"}), true),
        levelcase("level on empty", "T.\n", one("on", {"empty"}), true),
        levelcase("level above empty", "T.\n", one("above", {"empty"}), true),
        levelcase("level besideleft empty", "T.\n", one("besideleft", {"empty"}), true),
        levelcase("level on empty, full", "TR\n", one("on", {"empty"}), false),
        levelcase("level on level none", "T.\n", one("on", {"level"}), false),
        levelcase("level nextto not rock, bare cell", "R\n", one("nextto", {"not rock"}), true,
                  surround(0, {})),
        levelcase("level nextto not rock, rocks", "R\n", one("nextto", {"not rock"}), false,
                  "0,r,rock,u,rock,l,rock,d,rock,dr,-,ur,-,ul,-,dl,-,o,"),
        levelcase("level nextto not rock, own content", "RT\n", one("nextto", {"not rock"}), true,
                  "0,r,rock,u,rock,l,rock,d,rock,dr,-,ur,-,ul,-,dl,-,o,"),
        levelcase("level facing rock", "T.\n", one("facing", {"rock"}), true,
                  surround(0, {{"r", "rock"}})),
        levelcase("level facing rock elsewhere", "T.\n", one("facing", {"rock"}), false,
                  surround(0, {{"u", "rock"}})),
        levelcase("level facing rock inside", "TR\n", one("facing", {"rock"}), false,
                  surround(0, {})),
        levelcase("level facing text", "T.\n", one("facing", {"text"}), false, surround(1, {})),
        levelcase("level facing up", "T.\n", one("facing", {"up"}), true, surround(1, {})),
        levelcase("level facing not up", "T.\n", one("facing", {"not up"}), false, surround(1, {})),
        levelcase("level facing without surroundings", "T.\n", one("facing", {"right"}), false),
        levelcase("level seeing rock", "T.\n", one("seeing", {"rock"}), true,
                  surround(3, {{"d", "rock"}})),
        levelcase("level without rock", "T.\n", one("without", {"rock"}), true,
                  surround(0, {{"o", "rock"}}))),
    caseName);

// The empty subclass borrows at() and the fixture setup. Its tests use TEST_F and have no
// parameter, so GetParam() must not be called in them; the same goes for the two fixtures further
// down.
class LevelEntranceTest : public PositionalTest {};

// A level entrance inside the level is a unit named "level": the second "level" of a
// condition, and the level's own ON LEVEL, find it.
TEST_F(LevelEntranceTest, SecondLevelIsAnEntrance) {
    play(std::string(LEGEND) + "T.T\n");
    // Map position 1,1 is grid cell 0,0, so the entrance shares the cell of the left tovi and is
    // two cells away from the right one.
    const ObjectId entrance = create("level", 1, 1, 0).first;
    ASSERT_NE(getobject(entrance), nullptr);
    const CondList twice = one("on", {"level", "level"});
    EXPECT_TRUE(testcond(twice, at("tovi", 0, 0)));
    // The right tovi still has the level itself for the first "level", but no entrance on its cell
    // for the second, so the condition fails.
    EXPECT_FALSE(testcond(twice, at("tovi", 2, 0)));
    EXPECT_TRUE(testcond(one("near", {"level", "level"}), at("tovi", 0, 0)));
    EXPECT_TRUE(testcond(one("on", {"level"}), SUBJECT_LEVEL));
}

class TextRulesTest : public PositionalTest {};

// The same conditions as the level's own sentences, asked through the rule queries.
TEST_F(TextRulesTest, ConditionsOfTheLevelsSentences) {
    struct Case {
        const char* sentence; // text row
        bool first, second;   // WIN for the tovi beside the rock, and for the lone one
    };
    const Case cases[] = {
        {"tnriw", true, false},  // TOVI NEAR ROCK IS WIN
        {"tNnriw", false, true}, // TOVI NOT NEAR ROCK IS WIN
        {"tsriw", true, false},  // TOVI SEEING ROCK IS WIN (both face right)
        {"tfriw", true, false},  // TOVI FACING ROCK IS WIN
    };
    for (const Case& c : cases) {
        // The extra legend lines go in before the [grid] header. The offset is found in a second
        // copy of LEGEND, which is fine because both copies have the same contents.
        play(std::string(LEGEND).insert(std::string(LEGEND).find("[grid]"),
                                        "t = text_tovi\nn = text_near\nN = text_not\n"
                                        "r = text_rock\ni = text_is\nw = text_win\n"
                                        "s = text_seeing\nf = text_facing\n") +
             c.sentence + "\n......\nTR..T.\n");
        // The sentence fills row 0 and a bare row follows, so the units stand in row 2: the first
        // tovi at column 0 with the rock to its right, the lone one at column 4 with the rock
        // behind it and only a bare cell ahead.
        EXPECT_EQ(hasfeature("tovi", "is", "win", at("tovi", 0, 2)), c.first) << c.sentence;
        EXPECT_EQ(hasfeature("tovi", "is", "win", at("tovi", 4, 2)), c.second) << c.sentence;
    }
}

class SeeingRecursionTest : public PositionalTest {};

// TOVI SEEING TOVI IS HIDE: whether the seen tovi is hidden asks for the same list, which
// ends there instead of going round.
TEST_F(SeeingRecursionTest, SeeingThroughItsOwnHideRuleEnds) {
    play(std::string(LEGEND) + "T.T\n");
    // The rule's condition depends on what is visible, and what is visible depends on this same
    // rule, so testing it asks about itself.
    addbaserule("tovi", "is", "hide", {{"seeing", {"tovi"}}});
    // Relies on addbaserule() having just appended the rule; another rule added in between would
    // be picked up instead.
    const RulePtr hide = g_features.features.back();
    // Both tovi face right, so the left one has the other in its line. The result must be true,
    // not merely an end to the recursion.
    EXPECT_TRUE(testcond(hide->conds, at("tovi", 0, 0)));
    // The inner question has to end by itself, without the level being marked for destruction
    // along the way.
    EXPECT_FALSE(g_rules.destroylevel_check);
}

} // namespace
} // namespace rg
