// Condition lists: AND, OR groups, NOT, group parameters, BROKEN, the depth limit and the
// conditions that do not look at positions.
#include "fixture.hpp"

#include "engine/engine.hpp"
#include "level/constants.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/groups.hpp"
#include "rules/rules.hpp"

namespace rg {
namespace {

// Evaluates condition lists directly through testcond on small levels drawn as text. Each grid is
// put behind this legend, where one letter may stand for several objects on one cell and the
// lower-case letters are word tiles that form rules. A test then finds its subject by name and
// cell, and where needed adds rules, group members or a last key by hand before it evaluates.
// Several results are kept between evaluations, so the tests on powered, often and seldom empty
// those stores at set points, and the order of their steps matters.
constexpr const char* LEGEND = R"(sketch
[legend]
T = tovi
U = tovi:up
Q = tovi, rock
B = tovi, rock, vazu
A = tovi, rock, flag
X = tovi, rock, text_rock
S = tovi, text_rock
R = rock
V = vazu
F = flag
v = text_vazu
t = text_text
i = text_is
y = text_you
p = text_push
w = text_power
[grid]
)";

class ConditionsTest : public SketchTest {
  protected:
    // The legend ends with the "[grid]" line, so a grid starts directly with its first row.
    void sketch(const std::string& grid) { play(std::string(LEGEND) + grid); }
    // The unit of the name on grid cell (column, row), both from 0.
    static ObjectId at(const std::string& name, int col, int row) {
        for (ObjectId id : g_units.unitlists[name]) {
            const ObjectRecord* u = getobject(id);
            // The engine counts cells from 1, hence the added ones: column 2, row 0 here is (3, 1)
            // there. The positions given to create and testcond are counted from 1 as well.
            if (u && u->values[XPOS] == col + 1 && u->values[YPOS] == row + 1) return id;
        }
        // The failure does not stop the test; the 0 returned is an invalid subject, so later
        // checks are likely to fail too.
        ADD_FAILURE() << "no " << name << " at " << col << "," << row;
        return 0;
    }
    // Host messages of one kind since the mark.
    static std::vector<std::string> messages(const std::string& fn, size_t mark) {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == fn) out.push_back(c.text(0));
        return out;
    }
    static RulePtr rule(const std::string& target, const std::string& verb,
                        const std::string& effect, const CondList& conds = {}) {
        addbaserule(target, verb, effect, conds);
        // The new rule is the last in the store. The stored rule itself is returned, because kept
        // rolls belong to the address of its condition list and a copy would not find them.
        return g_features.features.back();
    }
};

TEST_F(ConditionsTest, EmptyListHoldsForEverySubjectUnlessBrokenOrNoRules) {
    sketch("T.\n");
    const ObjectId tovi = at("tovi", 0, 0);
    EXPECT_TRUE(testcond({}, tovi));
    EXPECT_TRUE(testcond({}, SUBJECT_LEVEL));
    EXPECT_TRUE(testcond({}, SUBJECT_EMPTY, 2, 1));

    // A broken unit fails even a list without conditions, unless the last argument tells testcond
    // to ignore it.
    getobject(tovi)->unit.broken = 1;
    EXPECT_FALSE(testcond({}, tovi));
    EXPECT_TRUE(testcond({}, tovi, 0, 0, {}, 0, nullptr, true)) << "ignorebroken";

    // Empty cells and the level have no unit to carry the flag, so for them BROKEN is looked up in
    // the rules.
    rule("empty", "is", "broken");
    rule("level", "is", "broken");
    EXPECT_FALSE(testcond({}, SUBJECT_EMPTY, 2, 1));
    EXPECT_FALSE(testcond({}, SUBJECT_LEVEL));
    EXPECT_TRUE(testcond({}, SUBJECT_EMPTY, 2, 1, {}, 0, nullptr, true));

    // With no rules stored at all every list fails, even "not never", which otherwise holds.
    g_features = FeatureState{};
    EXPECT_FALSE(testcond({}, SUBJECT_LEVEL));
    EXPECT_FALSE(testcond({{"not never", {}}}, SUBJECT_LEVEL));
}

TEST_F(ConditionsTest, InvalidSubjectIsWarnedAndEvaluatedWithoutName) {
    sketch("T.\n");
    const size_t mark = engine().calls.mark();
    // The evaluation still goes on after the warning, and "not never" needs nothing from the
    // subject.
    EXPECT_TRUE(testcond({{"not never", {}}}, 0));
    EXPECT_EQ(messages("host_print", mark), std::vector<std::string>{"WARNING!! Unitid is 0"});
}

// One row of the table below. The column and row count from 0, as in at(), and lastkey is what
// "idle" reads: with 4 it holds, with 0 or 1 it does not.
struct ListCase {
    const char* label;
    CondList conds;
    int col, row; // the tovi evaluated
    int lastkey;
    bool expected;
};

// GoogleTest calls this to print a case; without it the struct would appear as raw bytes.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.label;
}

class ConditionListTest : public ConditionsTest, public ::testing::WithParamInterface<ListCase> {};

// Q: a tovi on a rock; the tovi in the top right corner stands next to a vazu; the middle
// tovi has nothing around it.
TEST_P(ConditionListTest, CombinesConditions) {
    const ListCase& c = GetParam();
    sketch("Q.....T\n......V\n...T...\n");
    g_syntax.last_key = c.lastkey;
    EXPECT_EQ(testcond(c.conds, at("tovi", c.col, c.row)), c.expected) << c.label;
}

// A bracket before a word opens an OR group and one behind it closes the group; groups and single
// words are joined by AND. This list reads: on a rock or near a vazu, and idle as well.
const CondList onOrNearThenIdle{{"(on", {"rock"}}, {"near)", {"vazu"}}, {"idle", {}}};
// Two groups, both of which must hold: on a rock or near a vazu, and lonely or idle. For the tovi
// on the rock with key 1 the first holds, but the rock spoils "lonely" and the key spoils "idle",
// so the list fails.
const CondList twoGroups{{"(on", {"rock"}}, {"near)", {"vazu"}}, {"(lonely", {}}, {"idle)", {}}};

// Unpaired brackets have fixed results. "on)" fails without an open group although the tovi stands
// on a rock, while a group still open at the end is not counted, so "lonely" alone decides. The
// tests are named by index because the labels contain spaces and colons, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Lists, ConditionListTest,
    ::testing::Values(
        ListCase{"never fails", {{"never", {}}}, 3, 2, 0, false},
        ListCase{"not never holds", {{"not never", {}}}, 3, 2, 0, true},
        ListCase{"and: both hold", {{"on", {"rock"}}, {"idle", {}}}, 0, 0, 4, true},
        ListCase{"and: one fails", {{"on", {"rock"}}, {"idle", {}}}, 0, 0, 1, false},
        ListCase{"or: on rock, idle", onOrNearThenIdle, 0, 0, 4, true},
        ListCase{"or: near vazu, idle", onOrNearThenIdle, 6, 0, 4, true},
        ListCase{"or: neither", onOrNearThenIdle, 3, 2, 4, false},
        ListCase{"or: not idle", onOrNearThenIdle, 0, 0, 1, false},
        ListCase{"two groups: second unsatisfied", twoGroups, 0, 0, 1, false},
        ListCase{"two groups: both satisfied", twoGroups, 0, 0, 4, true},
        ListCase{"two groups: first unsatisfied", twoGroups, 3, 2, 4, false},
        ListCase{"one-word group holds", {{"(near)", {"vazu"}}}, 6, 0, 0, true},
        ListCase{"one-word group fails", {{"(near)", {"vazu"}}}, 3, 2, 0, false},
        ListCase{"close outside a group fails", {{"on)", {"rock"}}}, 0, 0, 0, false},
        ListCase{"open group at the end", {{"lonely", {}}, {"(on", {"rock"}}}, 3, 2, 0, true},
        ListCase{"negated in a group", {{"(not on", {"rock"}}, {"near)", {"vazu"}}}, 3, 2, 0, true},
        ListCase{"negated outside", {{"not on", {"rock"}}}, 0, 0, 0, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ConditionsTest, AutofailStopsTheListAtItsWord) {
    sketch("U.\n");
    const ObjectId tovi = at("tovi", 0, 0);
    g_syntax.last_key = 4;
    const std::vector<std::string> autofail{"facing"};
    // The tovi faces up, so "facing right" is false and "idle" carries the group. With "facing"
    // among the autofail words the list fails on reaching it, before "idle" can help.
    const CondList grouped{{"(facing", {"right"}}, {"idle)", {}}};
    EXPECT_TRUE(testcond(grouped, tovi));
    EXPECT_FALSE(testcond(grouped, tovi, 0, 0, autofail));
    // The negated word is another word.
    EXPECT_TRUE(testcond({{"not facing", {"right"}}}, tovi, 0, 0, autofail));
}

TEST_F(ConditionsTest, WordWithoutHandler) {
    sketch("T.\n");
    const ObjectId tovi = at("tovi", 0, 0);

    size_t mark = engine().calls.mark();
    // "lonely" is enough to make the group hold, so the unknown word cannot fail the list here.
    // Its alerts name the word without the bracket, then print every word of the list as written.
    EXPECT_TRUE(testcond({{"(not bogus", {"rock"}}, {"lonely)", {}}}, tovi));
    EXPECT_EQ(messages("host_alert", mark),
              (std::vector<std::string>{"condtype not bogus doesn't exist?", "invalid condition!",
                                        "(not bogus", "lonely)"}));

    mark = engine().calls.mark();
    // Outside a group the unknown word fails the list although "lonely" holds, and only one alert
    // is raised.
    EXPECT_FALSE(testcond({{"lonely", {}}, {"bogus", {}}}, tovi));
    EXPECT_EQ(messages("host_alert", mark),
              std::vector<std::string>{"condtype bogus doesn't exist?"});
}

// Names are matched before negated names: the one rock serves ROCK, and NOT VAZU needs a
// second unit that is neither a vazu nor text.
TEST_F(ConditionsTest, NamesBeforeNegatedNames) {
    sketch("Q.A.X\n");
    // The negated name is written first on purpose. The first tovi has only a rock, which "rock"
    // uses up; the second also has a flag, which serves "not vazu"; the third has a text instead,
    // which does not count.
    const CondList conds{{"on", {"not vazu", "rock"}}};
    EXPECT_FALSE(testcond(conds, at("tovi", 0, 0)));
    EXPECT_TRUE(testcond(conds, at("tovi", 2, 0)));
    EXPECT_FALSE(testcond(conds, at("tovi", 4, 0)));
}

TEST_F(ConditionsTest, GroupParametersStandForAllMembers) {
    sketch("Q.B.B\n");
    // Cell (5, 1) counted from 1 is the one that at() calls (4, 0).
    create("flag", 5, 1, 0); // a fourth unit on the last cell
    // The members are set directly, so no group rule is needed. "on group" then asks for a rock
    // and a vazu together, and "flag" for one more unit beside them.
    g_groups.groupmembers = {{"rock", {}, "group", false}, {"vazu", {}, "group", false}};
    const CondList ongroup{{"on", {"group"}}};
    const CondList andflag{{"on", {"group", "flag"}}};
    EXPECT_FALSE(testcond(ongroup, at("tovi", 0, 0))) << "rock only";
    EXPECT_TRUE(testcond(ongroup, at("tovi", 2, 0))) << "rock and vazu";
    EXPECT_FALSE(testcond(andflag, at("tovi", 2, 0)));
    EXPECT_TRUE(testcond(andflag, at("tovi", 4, 0)));
}

TEST_F(ConditionsTest, EmptyGroupGivesNone) {
    sketch("Q.B\n");
    g_groups.groupmembers.clear();
    // With no members there is nothing that could be found: "on" fails for want of a match, and
    // "without" holds for the same reason.
    EXPECT_FALSE(testcond({{"on", {"group"}}}, at("tovi", 0, 0)));
    EXPECT_TRUE(testcond({{"without", {"group"}}}, at("tovi", 0, 0)));
}

TEST_F(ConditionsTest, NotGroupCoveringEveryNameFails) {
    sketch("Q.B\nRVT\n");
    std::vector<GroupMember> members;
    // Collects every object name of the level except the special nouns of the short list, which
    // leaves NOT GROUP without a single name. The condition must then fail rather than hold for
    // want of parameters.
    for (const auto& [name, count] : g_units.objectlist)
        if (!findnoun(name, NounList::Short)) members.push_back({name, {}, "group", false});
    g_groups.groupmembers = members;
    EXPECT_FALSE(testcond({{"near", {"not group"}}}, at("tovi", 0, 0)));
    // Without vazu in the group, NOT GROUP is vazu, and one stands next to the tovi.
    std::erase_if(g_groups.groupmembers, [](const GroupMember& m) { return m.name == "vazu"; });
    // The vazu is at (1, 1), diagonal to the tovi at (0, 0), and NEAR takes in diagonals.
    EXPECT_TRUE(testcond({{"near", {"not group"}}}, at("tovi", 0, 0)));
}

TEST_F(ConditionsTest, FeelingReadsTheSubjectsOwnRules) {
    // The first two rows spell VAZU IS YOU and VAZU IS PUSH; the units to be tested stand in the
    // third.
    sketch("viy.\nvip.\nV.T.\n");
    const ObjectId vazu = at("vazu", 0, 2);
    EXPECT_TRUE(testcond({{"feeling", {"you"}}}, vazu));
    // A negated property asks for a rule that gives some other property, not for the absence of
    // WIN.
    EXPECT_TRUE(testcond({{"feeling", {"not win"}}}, vazu)) << "another property";
    EXPECT_TRUE(testcond({{"feeling", {"you", "push"}}}, vazu));
    EXPECT_FALSE(testcond({{"feeling", {"win"}}}, vazu));
    // Without parameters "feeling" has nothing to match and fails.
    EXPECT_FALSE(testcond({{"feeling", {}}}, vazu));
    EXPECT_FALSE(testcond({{"feeling", {"you"}}}, at("text_vazu", 0, 0)))
        << "text obeys the rules on TEXT only";
    EXPECT_FALSE(testcond({{"feeling", {"you"}}}, at("tovi", 2, 2)));
}

// A rule that satisfied one parameter cannot satisfy another of the same condition.
TEST_F(ConditionsTest, FeelingUsesEachRuleOnce) {
    sketch("viy.\nV...\n");
    const ObjectId vazu = at("vazu", 0, 1);
    EXPECT_TRUE(testcond({{"feeling", {"not win"}}}, vazu));
    // The only rule is VAZU IS YOU. It is used up by "you", so nothing is left for "not win",
    // although each of them holds alone.
    EXPECT_FALSE(testcond({{"feeling", {"you", "not win"}}}, vazu));
    // A holding FEELING drops its marks: the next condition may use the rule again.
    EXPECT_TRUE(testcond({{"feeling", {"you"}}, {"feeling", {"not win"}}}, vazu));
}

TEST_F(ConditionsTest, FeelingForTextNeedsTextRules) {
    // TEXT IS YOU is the only rule here about text; VAZU IS PUSH does not touch the subject.
    sketch("tiy.\nvip.\n");
    EXPECT_TRUE(testcond({{"feeling", {"you"}}}, at("text_text", 0, 0)));
}

// Rules vazu IS w1 (if FEELING w2), ..., the last one unconditional: the evaluation of the last
// rule runs at depth chain + 2.
class DepthTest : public ConditionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DepthTest, FeelingChainAgainstTheDepthLimit) {
    const int deepest = GetParam();
    sketch("V.\n");
    // For a deepest level of 80 this makes 78 conditional rules, w1 to w78, and an unconditional
    // w79. The tested list is at depth 1, rule w1 at 2, and so on up to w79 at 80.
    const int chain = deepest - 2;
    for (int k = 1; k <= chain; ++k)
        rule("vazu", "is", "w" + std::to_string(k), {{"feeling", {"w" + std::to_string(k + 1)}}});
    rule("vazu", "is", "w" + std::to_string(chain + 1));
    // Cleared so that a value found afterwards comes from this evaluation.
    g_rules.HACK_INFINITY = 0;
    const bool held = testcond({{"feeling", {"w1"}}}, at("vazu", 0, 0));
    // Within the limit the chain resolves to true and the level is left alone. Past it the
    // condition fails and the level is marked for destruction in the "infinity" style.
    if (deepest <= CONDITION_DEPTH_LIMIT) {
        EXPECT_TRUE(held);
        EXPECT_FALSE(g_rules.destroylevel_check);
    } else {
        EXPECT_FALSE(held);
        EXPECT_TRUE(g_rules.destroylevel_check);
        EXPECT_EQ(g_rules.destroylevel_style, "infinity");
        EXPECT_EQ(g_rules.HACK_INFINITY, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthTest, ::testing::Values(80, 81));

TEST_F(ConditionsTest, FeelingRulesReferringToEachOtherEnd) {
    sketch("V.\n");
    // Each rule needs the other, so neither can be shown to hold. The evaluation ends with false
    // before the depth limit is reached, which the untouched destroylevel_check proves.
    rule("vazu", "is", "a", {{"feeling", {"b"}}});
    rule("vazu", "is", "b", {{"feeling", {"a"}}});
    EXPECT_FALSE(testcond({{"feeling", {"a"}}}, at("vazu", 0, 0)));
    EXPECT_FALSE(g_rules.destroylevel_check);
}

TEST_F(ConditionsTest, PoweredLooksAnywhereAndIsCachedAtTopLevel) {
    sketch("T...\n....\n");
    const ObjectId tovi = at("tovi", 0, 0);
    const CondList powered{{"powered", {}}};
    clearpoweredstatus();
    EXPECT_FALSE(testcond(powered, tovi));

    // The false answer above has been kept, so it must be emptied before a new rule can have an
    // effect.
    clearpoweredstatus();
    create("vazu", 3, 2, 0);
    // The vazu is lonely on its cell and so meets the rule's own condition; the distance to the
    // tovi does not matter.
    rule("vazu", "is", "power", {{"lonely", {}}});
    EXPECT_TRUE(testcond(powered, tovi));
    EXPECT_TRUE(testcond(powered, SUBJECT_LEVEL)) << "the subject plays no part";
    EXPECT_FALSE(testcond({{"powered2", {}}}, tovi)) << "POWER2 only";

    // The vazu is not lonely any more, but the first answer stands until it is emptied.
    create("rock", 3, 2, 0);
    // The rock now shares the vazu's cell, so a new evaluation would say no.
    EXPECT_TRUE(testcond(powered, tovi));
    clearpoweredstatus();
    EXPECT_FALSE(testcond(powered, tovi));
}

TEST_F(ConditionsTest, PoweredByTheLevelOrEmptyCells) {
    sketch("T...\n");
    const ObjectId tovi = at("tovi", 0, 0);
    clearpoweredstatus();
    // LEVEL IS POWER exists but its condition cannot be met, so it powers nothing. The next two
    // rules have no condition, and show that the level and empty cells count as sources.
    rule("level", "is", "power", {{"lonely", {}}});
    rule("level", "is", "power2");
    rule("empty", "is", "power3");
    EXPECT_FALSE(testcond({{"powered", {}}}, tovi)) << "the level is never lonely";
    EXPECT_TRUE(testcond({{"powered2", {}}}, tovi));
    EXPECT_TRUE(testcond({{"powered3", {}}}, tovi));
}

TEST_F(ConditionsTest, Lonely) {
    sketch("T.S.Q\n");
    const CondList lonely{{"lonely", {}}};
    EXPECT_TRUE(testcond(lonely, at("tovi", 0, 0)));
    EXPECT_FALSE(testcond(lonely, at("tovi", 2, 0))) << "text shares the cell";
    EXPECT_FALSE(testcond(lonely, at("tovi", 4, 0)));
    // Cell (2, 1), counted from 1, is the dot between T and S. An empty cell is lonely, but the
    // level is not.
    EXPECT_TRUE(testcond(lonely, SUBJECT_EMPTY, 2, 1));
    EXPECT_FALSE(testcond(lonely, SUBJECT_LEVEL));
}

TEST_F(ConditionsTest, IdleFollowsTheLastKey) {
    sketch("T.\n");
    const ObjectId tovi = at("tovi", 0, 0);
    g_syntax.last_key = 4;
    EXPECT_TRUE(testcond({{"idle", {}}}, tovi));
    g_syntax.last_key = 0;
    EXPECT_FALSE(testcond({{"idle", {}}}, tovi));
}

// Each evaluation draws once; the first draw per list, position and subject is kept.
TEST_F(ConditionsTest, OftenAndSeldomKeepTheirRolls) {
    sketch("T....\n.....\n");
    // With this seeding the draws follow Fixedseed, so a test can work out a draw in advance.
    setseedingtype(2);
    const ObjectId tovi = at("tovi", 0, 0);
    struct Roll {
        const char* word;
        int high;
        bool (*holds)(int);
    };
    // "often" draws from 1 to 4 and holds on all but 1, three times in four; "seldom" draws from 1
    // to 6 and holds on 1 only.
    const Roll rolls[] = {{"often", 4, [](int r) { return r > 1; }},
                          {"seldom", 6, [](int r) { return r == 1; }}};
    for (const Roll& roll : rolls) {
        const RulePtr r = rule("tovi", "is", "win", {{"lonely", {}}, {roll.word, {}}});
        for (int seed = 1; seed <= 40; ++seed) {
            // Drops the rolls kept from the previous seed, which would otherwise be returned
            // again.
            clearcondstatus();
            g_random.Fixedseed = seed * 7919;
            const int expected = fixedrandom(1, roll.high);
            // Working out the expected draw moved the seed on, so it is set back and testcond
            // draws the same number.
            g_random.Fixedseed = seed * 7919;
            const bool first = testcond(r->conds, tovi);
            EXPECT_EQ(first, roll.holds(expected)) << roll.word << " seed " << seed;
            for (int again = 0; again < 3; ++again) {
                // The answer stays the first one although a new number is drawn, so the sequence
                // moves on for whatever draws next.
                const int before = g_random.Fixedseed;
                EXPECT_EQ(testcond(r->conds, tovi), first);
                EXPECT_NE(g_random.Fixedseed, before) << "every evaluation draws";
            }
        }
    }
}

TEST_F(ConditionsTest, OftenRollsPerSubject) {
    sketch("T....\n.....\n");
    setseedingtype(2);
    const RulePtr r = rule("empty", "is", "win", {{"often", {}}});
    clearcondstatus();
    const bool first = testcond(r->conds, SUBJECT_EMPTY, 2, 1);
    testcond(r->conds, SUBJECT_EMPTY, 3, 1);
    testcond(r->conds, at("tovi", 0, 0));
    // Asking for cell (2, 1) again finds its kept roll and adds no entry, which leaves three for
    // this list. The store is looked up by the list's address, so the rule's own conds are passed
    // each time.
    EXPECT_EQ(testcond(r->conds, SUBJECT_EMPTY, 2, 1), first);
    EXPECT_EQ(g_conditions.condstatus[&r->conds].size(), 3u) << "two cells and a unit";
}

} // namespace
} // namespace rg
