/*
 * Checks what postrules does to a rule store filled by hand: how NOT rules and X IS X rules change
 * the conditions of other rules, and what happens to the text that spells them. The fixture plays
 * a small sketch for its text units, empties the store, and lets each test add rules with
 * addoption before postrules runs. Results are read back from the store, from ruleids, from the
 * units' active flags, from the overlay objects and from the recorded host calls. Table-driven
 * tests reset that shared state for each case, since rules and ids would otherwise pile up. The
 * sketch test near the end goes through play alone, so there the rules come from text on a grid.
 */
#include "engine/calllog.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/postrules.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace rg {
namespace {

// ROCK IS PUSH on the top row, ROCK IS NOT PUSH below it, spare text at the right; the
// objects rock, vazu and flag on the bottom row.
const char* const TEXTS = R"(sketch
[legend]
r = text_rock
i = text_is
p = text_push
n = text_not
w = text_win
R = rock
V = vazu
F = flag
[grid]
rip..w
rinp..
RVF...
)";

// One rule to be stored. The conditions default to an empty list, so a case that gives just a
// triple means an unconditional rule.
struct Source {
    Triple triple;
    CondList conds = {};
};

class PostrulesTest : public SketchTest {
  protected:
    // The base set-up has to come first, because level() plays a sketch on top of what it
    // prepares.
    void SetUp() override {
        SketchTest::SetUp();
        level();
    }
    // The sketch's level with an empty rule store, as a rebuild starts it.
    void level() {
        // play builds rules from the text in the sketch, so the store and ruleids are emptied
        // after it, not before. The units stay on the grid, and tests can refer to them by cell.
        play(TEXTS);
        g_features = {};
        g_rules.ruleids.clear();
        host_removeblockeffect(0);
    }
    static void store(const std::vector<Source>& sources) {
        for (const Source& s : sources)
            addoption(s.triple, s.conds);
    }
    // Takes its list by value, so the caller's copy keeps its order. Duplicates survive sorting,
    // which means a comparison still notices a rule that appears once too often.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // The unit on a cell of the sketch's grid (the room's border ring comes first).
    static ObjectId at(int x, int y) {
        // Sketch cells count from 0 and the ring shifts both coordinates by one: at(5, 0) looks
        // for XPOS 6 and YPOS 1, the spare text_win. The first unit found on the cell wins, and an
        // empty cell gives 0.
        for (ObjectRecord* u : g_units.units)
            if (u->values[XPOS] == x + 1 && u->values[YPOS] == y + 1) return u->fixed;
        return 0;
    }
    // ROCK IS PUSH spelled by the top row, ROCK IS NOT PUSH by the second.
    static IdLists toprow() { return {{at(0, 0)}, {at(1, 0)}, {at(2, 0)}}; }
    // The ids go subject, verb, effect and then the NOT, which is why cell 3 (push) stands before
    // cell 2 (not).
    static IdLists secondrow() { return {{at(0, 1)}, {at(1, 1)}, {at(3, 1)}, {at(2, 1)}}; }
    // The overlays by the text they cover.
    static std::vector<ObjectId> overlaid() {
        std::vector<ObjectId> out;
        // An overlay stores the id of the text it covers in values[TYPE]. Ids are collected
        // without removing repeats, so two overlays on one text would make a comparison fail. The
        // result is sorted, so expected lists have to be sorted too.
        for (ObjectId id : engine().objects.ids(ObjectKind::Special)) {
            const ObjectRecord* r = engine().objects.get(id);
            if (r->className == "Ingame_blocked")
                out.push_back(static_cast<ObjectId>(r->values[TYPE]));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Filters the calls recorded since the mark, keeping their order. Take the mark right before
    // the call under test, or sparkles from earlier work are counted as well.
    static std::vector<HostCall> sparkles(size_t mark) {
        std::vector<HostCall> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_particles_for_unit") out.push_back(c);
        return out;
    }
    // The undo buffer holds a closed turn besides the open record.
    static void afterfirstturn() {
        // Adds just the records that are missing, so a buffer that already holds two or more is
        // left alone.
        while (g_undo.undobuffer.size() < 2)
            g_undo.undobuffer.emplace_back();
    }
};

// One row of a table: the rules put in, and what the store must hold once postrules is done.
struct BlockCase {
    const char* name;
    std::vector<Source> sources;
    std::vector<std::string> expected; // the whole store afterwards, in any order
};

TEST_F(PostrulesTest, NotRulesBlockTheirPositiveTwins) {
    const CondList ongrass = {{"on", {"grass"}}};
    const CondList lonely = {{"lonely", {}}};
    // Blocking adds the opposite of the NOT rule's conditions to its twin. Without conditions the
    // twin gets "never". With [on grass] [not near flag] the NOT rule holds when both are true, so
    // the twin must hold when either fails: "not on grass" or "near flag", written as one group in
    // round brackets. Two NOT rules give two separate groups, and both groups must then hold.
    const std::vector<BlockCase> cases = {
        {"unconditional",
         {{{"rock", "is", "push"}}, {{"rock", "is", "not push"}}},
         {"rock is push [never]", "rock is not push"}},
        {"conditional",
         {{{"rock", "is", "push"}}, {{"rock", "is", "not push"}, ongrass}},
         {"rock is push [(not on) grass]", "rock is not push [on grass]"}},
        {"two conditions make one OR group",
         {{{"rock", "is", "push"}, lonely},
          {{"rock", "is", "not push"}, {{"on", {"grass"}}, {"not near", {"flag"}}}}},
         {"rock is push [lonely] [(not on grass] [near) flag]",
          "rock is not push [on grass] [not near flag]"}},
        {"each NOT rule adds its own group",
         {{{"rock", "is", "push"}},
          {{"rock", "is", "not push"}, ongrass},
          {{"rock", "is", "not push"}, lonely}},
         {"rock is push [(not on) grass] [(not lonely)]", "rock is not push [on grass]",
          "rock is not push [lonely]"}},
        {"another verb or subject is no twin",
         {{{"rock", "has", "push"}}, {{"vazu", "is", "push"}}, {{"rock", "is", "not push"}}},
         {"rock has push", "vazu is push", "rock is not push"}},
        {"not text also blocks write",
         {{{"vazu", "is", "text"}},
          {{"vazu", "write", "rock"}},
          {{"flag", "write", "rock"}},
          {{"vazu", "is", "not text"}}},
         {"vazu is text [never]", "vazu write rock [never]", "flag write rock",
          "vazu is not text"}},
        {"not y without a twin blocks nothing",
         {{{"rock", "is", "not push"}}},
         {"rock is not push"}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh store the rules of the previous case would still be there and would
        // block or be blocked again.
        g_features = {};
        store(c.sources);
        postrules();
        // The entire store is compared, so a rule that should have been left alone is checked as
        // strictly as one that should change.
        EXPECT_EQ(sorted(rules()), sorted(c.expected));
    }
}

TEST_F(PostrulesTest, FeelingParadoxTurnsIntoCrash) {
    const CondList feelingpush = {{"feeling", {"push"}}};
    // A "feeling push" condition on VAZU IS NOT PUSH asks about the very property the rule takes
    // away. That condition is left out of the block, and a crash rule is added if a twin exists.
    // In the third case "lonely" remains, so PUSH gets [(not lonely)] and CRASH copies that
    // finished list. With "not feeling push" nothing remains to block with, so PUSH stays as it
    // was and no crash rule appears.
    const std::vector<BlockCase> cases = {
        {"the twin keeps working and crash takes its conditions",
         {{{"vazu", "is", "push"}, {{"lonely", {}}}}, {{"vazu", "is", "not push"}, feelingpush}},
         {"vazu is push [lonely]", "vazu is not push [feeling push]", "vazu is crash [lonely]"}},
        {"no twin, no crash",
         {{{"vazu", "is", "not push"}, feelingpush}},
         {"vazu is not push [feeling push]"}},
        {"the other conditions still block, and crash takes the blocked list",
         {{{"vazu", "is", "push"}},
          {{"vazu", "is", "not push"}, {{"feeling", {"push"}}, {"lonely", {}}}}},
         {"vazu is push [(not lonely)]", "vazu is not push [feeling push] [lonely]",
          "vazu is crash [(not lonely)]"}},
        {"feeling another word blocks as usual",
         {{{"vazu", "is", "push"}}, {{"vazu", "is", "not push"}, {{"feeling", {"win"}}}}},
         {"vazu is push [(not feeling) win]", "vazu is not push [feeling win]"}},
        {"not feeling loses its parameter without a paradox",
         {{{"vazu", "is", "push"}}, {{"vazu", "is", "not push"}, {{"not feeling", {"push"}}}}},
         {"vazu is push", "vazu is not push [not feeling push]"}},
        // The crash rule made here is itself a twin of the NOT rule: it must not be walked.
        {"crash against not crash ends",
         {{{"vazu", "is", "crash"}}, {{"vazu", "is", "not crash"}, {{"feeling", {"crash"}}}}},
         {"vazu is crash", "vazu is not crash [feeling crash]", "vazu is crash"}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_features = {};
        store(c.sources);
        postrules();
        // Because duplicates count, the last case demands VAZU IS CRASH twice: the rule that was
        // stored and the one made from the paradox.
        EXPECT_EQ(sorted(rules()), sorted(c.expected));
    }
}

TEST_F(PostrulesTest, CrashRuleIsHiddenAndTakesTheNotRulesTextAndTags) {
    addoption({"vazu", "is", "push"}, {});
    // The ids 5 to 8 and the tag "t" are arbitrary marks put on the NOT rule alone. Finding them
    // on the crash rule shows they came from there and not from the positive twin, which has
    // neither.
    addoption({"vazu", "is", "not push"}, {{"feeling", {"push"}}}, {{5}, {6}, {7}, {8}}, true,
              std::nullopt, {"t"});
    // Counted after both rules are stored, so any growth would come from postrules itself.
    const size_t shown = g_features.visualfeatures.size();
    postrules();
    // The new rule is appended, so it is the last in the store. The assertion on its triple stops
    // the test if another rule stands there, since the checks after it would then mean nothing.
    const RulePtr crash = g_features.features.back();
    ASSERT_EQ(crash->triple, (Triple{"vazu", "is", "crash"}));
    EXPECT_EQ(crash->ids, (IdLists{{5}, {6}, {7}, {8}}));
    EXPECT_EQ(crash->tags, (std::vector<std::string>{"t"}));
    EXPECT_EQ(g_features.visualfeatures.size(), shown);
}

TEST_F(PostrulesTest, XIsXKeepsXFromTurningIntoSomethingElse) {
    // ROCK IS ROCK passes the opposite of its conditions to rules that would turn rock into
    // something else. [near flag] [not lonely] therefore becomes one group, "not near flag" or
    // "lonely". NOT rules are applied first: in the last case ROCK IS ROCK has already become
    // [(not lonely)] when it is inverted, so ROCK IS VAZU ends up with [(lonely)]. In the same way
    // a "never" on ROCK IS ROCK turns into "not never".
    const std::vector<BlockCase> cases = {
        {"unconditional",
         {{{"rock", "is", "rock"}}, {{"rock", "is", "vazu"}}},
         {"rock is rock", "rock is vazu [never]"}},
        {"conditional",
         {{{"rock", "is", "rock"}, {{"near", {"flag"}}}}, {{"rock", "is", "vazu"}}},
         {"rock is rock [near flag]", "rock is vazu [(not near) flag]"}},
        {"two conditions",
         {{{"rock", "is", "rock"}, {{"near", {"flag"}}, {"not lonely", {}}}},
          {{"rock", "is", "vazu"}}},
         {"rock is rock [near flag] [not lonely]", "rock is vazu [(not near flag] [lonely)]"}},
        {"what it blocks and what it leaves",
         {{{"rock", "is", "rock"}},
          {{"rock", "is", "flag"}},
          {{"rock", "is", "revert"}},
          {{"rock", "write", "vazu"}},
          {{"rock", "is", "push"}},
          {{"rock", "is", "key"}}, // no key in the level
          {{"rock", "is", "not vazu"}},
          {{"rock", "is", "group"}},
          {{"rock", "has", "vazu"}},
          {{"vazu", "is", "flag"}}},
         {"rock is rock", "rock is flag [never]", "rock is revert [never]",
          "rock write vazu [never]", "rock is push", "rock is key", "rock is not vazu",
          "rock is group", "rock has vazu", "vazu is flag"}},
        {"x is not x disables the protection",
         {{{"rock", "is", "rock"}}, {{"rock", "is", "not rock"}}, {{"rock", "is", "vazu"}}},
         {"rock is rock [never]", "rock is not rock", "rock is vazu [(not never)]"}},
        {"a conditional x is not x takes part",
         {{{"rock", "is", "rock"}},
          {{"rock", "is", "not rock"}, {{"lonely", {}}}},
          {{"rock", "is", "vazu"}}},
         {"rock is rock [(not lonely)]", "rock is not rock [lonely]", "rock is vazu [(lonely)]"}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_features = {};
        store(c.sources);
        postrules();
        EXPECT_EQ(sorted(rules()), sorted(c.expected));
    }
}

TEST_F(PostrulesTest, TextInAnyRuleTurnsActive) {
    // Text from an earlier rule set is reset first.
    getobject(at(5, 0))->unit.active = true;
    // Both rows go in, so the top rule is blocked by the second one while the two share no text
    // units.
    addoption({"rock", "is", "push"}, {}, toprow());
    addoption({"rock", "is", "not push"}, {}, secondrow());
    postrules();
    for (int x = 0; x < 3; ++x) {
        const ObjectRecord* text = getobject(at(x, 0));
        EXPECT_TRUE(text->unit.active) << x; // blocked rules count too
        // The colour must follow the flag: lit text shows its "active" colour even though its rule
        // is blocked.
        EXPECT_EQ(text->display.colour, getcolour(text->fixed, "active"));
    }
    for (int x = 0; x < 4; ++x)
        EXPECT_TRUE(getobject(at(x, 1))->unit.active) << x;
    // The spare text was set active by hand at the start and is named by no rule, so it is off
    // here only if postrules clears old flags.
    EXPECT_FALSE(getobject(at(5, 0))->unit.active);
    EXPECT_FALSE(getobject(at(0, 2))->unit.active); // the rock object
    // Each list in these rows holds one id, so taking the first element covers all seven texts.
    // The expected value beside every id is 1.
    std::map<ObjectId, int> expected;
    for (const IdLists& lists : {toprow(), secondrow()})
        for (const auto& list : lists)
            expected[list[0]] = 1;
    EXPECT_EQ(g_rules.ruleids, expected);
}

// The ids the last rebuild left: before, among, after and equal to the text of this one.
TEST_F(PostrulesTest, RuleIdsHoldExactlyTheTextOfThisRebuild) {
    std::vector<ObjectId> now;
    for (const auto& list : toprow())
        now.push_back(list[0]);
    // Sorted because the cases below use the lowest, middle and highest id to place old entries
    // around the new ones.
    std::sort(now.begin(), now.end());
    // Each row is a set of old ids: none, exactly the new ones, all lower, all higher, a mix with
    // one shared in the middle, and the lowest shared with one far above. Old ids missing from the
    // new text must go, and shared ones must stay.
    const std::vector<std::vector<ObjectId>> before = {
        {},
        now,
        {now.front() - 7, now.front() - 1},
        {now.back() + 1, now.back() + 40},
        {now.front() - 1, now[1], now.back() + 1},
        {now.front(), now.front() + 100000},
    };
    for (const auto& old : before) {
        g_features = {};
        g_rules.ruleids.clear();
        // Old entries carry 7 where a rebuild writes 1, so an entry that was kept but not
        // rewritten shows up in the comparison.
        for (ObjectId id : old)
            g_rules.ruleids[id] = 7;
        addoption({"rock", "is", "push"}, {}, toprow());
        addoption({"rock", "is", "win"}, {}, toprow()); // the same text twice
        postrules();
        std::map<ObjectId, int> expected;
        for (ObjectId id : now)
            expected[id] = 1;
        EXPECT_EQ(g_rules.ruleids, expected) << old.size();
    }
}

// Rules come in any order of their text: each word is lit and sparkles once, in the order the
// rules first name it, and ruleids holds each once, however the ids of the rules interleave.
TEST_F(PostrulesTest, TextNamedByRulesInAnyOrderIsLitAndSparklesOnce) {
    using Word = std::vector<std::pair<int, int>>; // the cells of one word's units
    // A case lists rules, a rule lists words, and a word lists the cells of its units, hence the
    // deep braces in the table.
    struct OrderCase {
        const char* name;
        std::vector<std::vector<Word>> rules;
        Word known = {}; // text the last rebuild had in rules: it is lit but does not sparkle
    };
    const std::vector<OrderCase> cases = {
        {"in the order of the text",
         {{{{0, 0}}, {{1, 0}}, {{2, 0}}}, {{{0, 1}}, {{1, 1}}, {{3, 1}}}}},
        {"the later text first", {{{{0, 1}}, {{1, 1}}, {{3, 1}}}, {{{0, 0}}, {{1, 0}}, {{2, 0}}}}},
        {"a rule whose ids run backwards", {{{{5, 0}}, {{2, 0}}, {{1, 0}}, {{0, 0}}}}},
        {"the same text again after later text",
         {{{{0, 0}}, {{1, 0}}, {{2, 0}}},
          {{{0, 1}}, {{1, 1}}, {{3, 1}}},
          {{{0, 0}}, {{1, 1}}, {{5, 0}}},
          {{{2, 1}}, {{0, 0}}}}},
        {"several ids on one word", {{{{5, 0}, {0, 0}}, {{1, 0}}, {{2, 0}, {0, 1}}}}},
        {"some of the text was in rules before",
         {{{{0, 1}}, {{1, 1}}, {{3, 1}}}, {{{0, 0}}, {{1, 0}}, {{2, 0}}}},
         {{1, 1}, {0, 0}, {2, 0}, {5, 0}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The level is reloaded for each case so that active flags, ruleids and the undo buffer
        // start afresh; the closed turn must then be added again, or nothing would sparkle.
        level();
        afterfirstturn();
        std::vector<ObjectId> order; // the text in the order the rules name it, each once
        for (const auto& words : c.rules) {
            IdLists ids;
            for (const Word& word : words) {
                std::vector<ObjectId> list;
                for (const auto& [x, y] : word) {
                    list.push_back(at(x, y));
                    // Keeps the first mention only. In the case with several ids on a word the
                    // order is (5,0), (0,0), (1,0), (2,0), (0,1).
                    if (std::find(order.begin(), order.end(), list.back()) == order.end())
                        order.push_back(list.back());
                }
                ids.push_back(list);
            }
            // The same triple serves for every rule, as only the text ids matter here.
            addoption({"rock", "is", "push"}, {}, ids);
        }
        std::vector<ObjectId> fresh; // the text that sparkles
        for (const auto& [x, y] : c.known)
            g_rules.ruleids[at(x, y)] = 1;
        // In the last case the rules name (0,1), (1,1), (3,1), (0,0), (1,0), (2,0), and (1,1),
        // (0,0), (2,0) and (5,0) are known. So (0,1), (3,1) and (1,0) sparkle, in that order.
        // (5,0) is in no rule now and must be gone from ruleids afterwards.
        for (ObjectId id : order)
            if (!g_rules.ruleids.count(id)) fresh.push_back(id);
        const size_t mark = engine().calls.mark();
        EXPECT_TRUE(postrules());
        std::vector<ObjectId> lit, sparkled;
        // One pass fills both lists. A colour call names its object in argument 0, while a sparkle
        // call carries the text's id in argument 8. Not every first argument is a unit, so the
        // record may be null and is tested before its strings are read.
        for (const HostCall& call : engine().calls.since(mark)) {
            const auto id = static_cast<ObjectId>(call.num(0));
            // The sparkles' own particles are coloured too; only the text's calls count here.
            const ObjectRecord* r = getobject(id);
            if (call.fn == "host_setcolour" && r && r->strings[UNITTYPE] == "text")
                lit.push_back(id);
            if (call.fn == "host_particles_for_unit")
                sparkled.push_back(static_cast<ObjectId>(call.num(8)));
        }
        // Comparing with the ordered list checks two things at once: the sequence, and that no
        // text is coloured a second time when a later rule names it again.
        EXPECT_EQ(lit, order);
        EXPECT_EQ(sparkled, fresh);
        std::map<ObjectId, int> expected;
        for (ObjectId id : order)
            expected[id] = 1;
        EXPECT_EQ(g_rules.ruleids, expected);
        for (ObjectId id : order)
            EXPECT_TRUE(getobject(id)->unit.active) << id;
    }
}

TEST_F(PostrulesTest, TextSparklesWhenItNewlyJoinsARule) {
    struct SparkleCase {
        const char* name;
        bool afterturn, alreadyrun, disabled, known;
        const char* verb;
        size_t sparkles;
        bool sound;
    };
    // Sparkles need a closed turn, a rebuild that is not nested, the level's effect left on and
    // text that was not in ruleids. The return value is stricter still: PLAY text gives its three
    // sparkles but postrules returns false.
    const std::vector<SparkleCase> cases = {
        {"new text after the first turn", true, false, false, false, "is", 3, true},
        {"during the first turn", false, false, false, false, "is", 0, false},
        {"on the nested rebuild", true, true, false, false, "is", 0, false},
        {"the level turns the effect off", true, false, true, false, "is", 0, false},
        {"text that was in a rule before", true, false, false, true, "is", 0, false},
        {"a play rule sparkles without the sound", true, false, false, false, "play", 3, false},
    };
    for (const SparkleCase& c : cases) {
        SCOPED_TRACE(c.name);
        level();
        if (c.afterturn) afterfirstturn();
        // Written for every case, with 0 as well as 1, so the case that turns the effect off
        // cannot influence the next.
        g_load.generaldata5->values[LEVEL_DISABLERULEEFFECT] = c.disabled ? 1 : 0;
        // The same text in two rules sparkles once.
        addoption({"rock", c.verb, "push"}, {}, toprow());
        addoption({"rock", c.verb, "win"}, {}, toprow());
        if (c.known)
            for (const auto& list : toprow())
                g_rules.ruleids[list[0]] = 1;
        const size_t mark = engine().calls.mark();
        EXPECT_EQ(postrules(c.alreadyrun), c.sound);
        const std::vector<HostCall> calls = sparkles(mark);
        // Must stop the case on a mismatch: the loop below uses the index to pick from toprow(),
        // which has just three entries.
        ASSERT_EQ(calls.size(), c.sparkles);
        for (size_t i = 0; i < calls.size(); ++i) {
            const ObjectId id = toprow()[i][0];
            const PaletteColour colour = getcolour(id, "active");
            EXPECT_EQ(calls[i].text(0), "bling");
            // Arguments 1 and 2 are the room position. The ring adds one, so cells 0 to 2 of the
            // top row appear as x 1 to 3, all with y 1.
            EXPECT_EQ(calls[i].num(1), static_cast<double>(i + 1));
            EXPECT_EQ(calls[i].num(2), 1);
            EXPECT_EQ(calls[i].num(3), 5);
            EXPECT_EQ(calls[i].num(4), colour.col);
            EXPECT_EQ(calls[i].num(5), colour.row);
            EXPECT_EQ(calls[i].num(8), id);
        }
        // Lighting does not depend on sparkling: the text must be active even in the cases where
        // no sparkle is expected.
        EXPECT_TRUE(getobject(at(0, 0))->unit.active);
    }
    // Once in ruleids the same text does not sparkle on the next rebuild.
    const size_t mark = engine().calls.mark();
    // Runs on what the last case left behind: its rules, its closed turn and the ruleids that its
    // own postrules filled. Since that case did sparkle, the recorded ids are what keeps this run
    // quiet.
    EXPECT_FALSE(postrules());
    EXPECT_TRUE(sparkles(mark).empty());
}

// A word already lit by one rule still counts for the rule sound in the next: text shared
// by a PLAY rule and another sounds, whichever comes first, and sparkles once.
TEST_F(PostrulesTest, TextSharedByRulesOfTwoVerbsSoundsUnlessBothArePlay) {
    struct Case {
        const char *first, *second;
        bool sound;
    };
    // All four pairings of verbs, so that the answer cannot depend on which rule is met first.
    const Case cases[] = {
        {"play", "play", false}, {"play", "is", true}, {"is", "play", true}, {"is", "is", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        level();
        afterfirstturn();
        addoption({"rock", c.first, "push"}, {}, toprow());
        addoption({"rock", c.second, "win"}, {}, toprow());
        const size_t mark = engine().calls.mark();
        EXPECT_EQ(postrules(false), c.sound);
        // Three texts in two rules give three sparkles whatever the verbs; only the sound differs
        // between the cases.
        EXPECT_EQ(sparkles(mark).size(), 3u);
    }
}

TEST_F(PostrulesTest, OverlaysCoverTextOnlyInBlockedRules) {
    addoption({"rock", "is", "push"}, {}, toprow());
    addoption({"rock", "is", "not push"}, {}, secondrow());
    postrules();
    // The second row is missing on purpose: the NOT rule does the blocking and is not blocked
    // itself.
    std::vector<ObjectId> top = {at(0, 0), at(1, 0), at(2, 0)};
    std::sort(top.begin(), top.end());
    EXPECT_EQ(overlaid(), top);

    const ObjectRecord* push = getobject(at(2, 0));
    for (ObjectId id : engine().objects.ids(ObjectKind::Special)) {
        const ObjectRecord* o = engine().objects.get(id);
        // Other special objects and the overlays of the other two texts are passed over. The list
        // compared above already shows that the push text has an overlay to examine.
        if (o->className != "Ingame_blocked" || o->values[TYPE] != push->fixed) continue;
        EXPECT_EQ(o->x, push->x);
        EXPECT_EQ(o->y, push->y);
        // Cell (2, 0) of the sketch is (3, 1) in the room because of the ring.
        EXPECT_EQ(o->values[XPOS], 3);
        EXPECT_EQ(o->values[YPOS], 1);
        EXPECT_EQ(o->layer, 1);
        EXPECT_EQ(o->values[ZLAYER], 20);
        const double scale =
            g_load.spritedata->values[TILEMULT] * g_load.generaldata2->values[ZOOM];
        EXPECT_EQ(o->scaleX, scale);
        EXPECT_EQ(o->scaleY, scale);
        EXPECT_EQ(o->visible, push->visible);
        EXPECT_EQ(o->display.colour, (PaletteColour{2, 2}));
    }
}

TEST_F(PostrulesTest, OverlayNeedsEveryRuleOfTheTextBlocked) {
    // Each flag changes one thing about the same blocked pair of rows, and the last field gives
    // the top-row cells expected to keep an overlay.
    struct OverlayCase {
        const char* name;
        bool conditional;     // the NOT rule has a condition
        bool sharedworking;   // a working rule uses the top row's ROCK too
        bool workingfirst;    // that working rule stands before the blocked one
        bool vision;          // the 3D view is on
        std::vector<int> top; // cells of the top row that end with an overlay
    };
    const std::vector<OverlayCase> cases = {
        {"conditional block shows nothing", true, false, false, false, {}},
        {"text also in a later working rule loses its overlay", false, true, false, false, {1, 2}},
        {"text already in a working rule gets none", false, true, true, false, {1, 2}},
        {"no overlay while the 3D view is on", false, false, false, true, {}},
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        level();
        g_load.spritedata->values[VISION] = c.vision ? 1 : 0;
        // Borrows ROCK from the top row, IS from the second and the spare WIN. Only cell 0 is
        // shared with the blocked rule, so cells 1 and 2 keep their overlays in both orders.
        const IdLists winrule = {{at(0, 0)}, {at(1, 1)}, {at(5, 0)}};
        if (c.sharedworking && c.workingfirst) addoption({"rock", "is", "win"}, {}, winrule);
        addoption({"rock", "is", "push"}, {}, toprow());
        // With "lonely" the twin still works for some units, so its text does not count as
        // blocked.
        addoption({"rock", "is", "not push"}, c.conditional ? CondList{{"lonely", {}}} : CondList{},
                  secondrow());
        if (c.sharedworking && !c.workingfirst) addoption({"rock", "is", "win"}, {}, winrule);
        postrules();
        std::vector<ObjectId> expected;
        for (int x : c.top)
            expected.push_back(at(x, 0));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(overlaid(), expected);
        // Turned off again so that the view setting does not carry over past this case.
        g_load.spritedata->values[VISION] = 0;
    }
}

TEST_F(PostrulesTest, SwitchingTheViewOffShowsTheOverlays) {
    g_load.spritedata->values[VISION] = 1;
    addoption({"rock", "is", "push"}, {}, toprow());
    addoption({"rock", "is", "not push"}, {}, secondrow());
    postrules();
    EXPECT_TRUE(overlaid().empty());
    g_load.spritedata->values[VISION] = 0;
    // Called without another postrules: what the earlier run left in place is enough to create the
    // three overlays once the view is off.
    ruleblockeffect();
    EXPECT_EQ(overlaid().size(), 3u);
}

// The words of the sketch cases below.
const char* const WORDS = R"(sketch
[legend]
r = text_rock
v = text_vazu
f = text_flag
i = text_is
n = text_not
p = text_push
e = text_near
x = text_text
t = text_write
l = text_feeling
R = rock
V = vazu
F = flag
[grid]
)";

TEST_F(PostrulesTest, SketchesBlockAndProtect) {
    struct SketchCase {
        const char* name;
        const char* grid;
        std::vector<std::string> expected;
        size_t overlays;
    };
    // Overlays count text units in fully blocked rules. The "not text" sketch has two of them,
    // three words each, giving 6. The conditional block and the paradox give 0, since their twins
    // can still hold.
    const std::vector<SketchCase> cases = {
        {"not push", "rip.\nrinp\nRVF.\n", {"rock is push [never]", "rock is not push"}, 3},
        {"rock is rock", "rir\nriv\nRVF\n", {"rock is rock", "rock is vazu [never]"}, 3},
        {"rock near flag is rock",
         "refir\nriv..\nRVF..\n",
         {"rock is rock [near flag]", "rock is vazu [(not near) flag]"},
         0},
        {"not text blocks write",
         "vix.\nvtr.\nvinx\nRVF.\n",
         {"vazu is text [never]", "vazu write rock [never]", "vazu is not text"},
         6},
        {"feeling paradox",
         "vip...\nvlpinp\nRVF...\n",
         {"vazu is push", "vazu is not push [feeling push]", "vazu is crash"},
         0},
    };
    for (const SketchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // WORDS ends right after its [grid] line, so a case's rows can simply be appended. There
        // is no postrules call: play has to reach it by itself.
        play(std::string(WORDS) + c.grid);
        EXPECT_EQ(sorted(rules()), sorted(c.expected));
        EXPECT_EQ(overlaid().size(), c.overlays);
    }
}

TEST_F(PostrulesTest, SentenceVariantPicksOneWordPerStep) {
    const std::vector<std::vector<std::string>> steps = {{"rock", "vazu"}, {"is"}, {"push", "win"}};
    // Choices count from 1: {2, 1, 1} takes the second word of the first step and the first of the
    // other two.
    EXPECT_EQ(getsentencevariant(steps, {2, 1, 1}),
              (std::vector<std::string>{"vazu", "is", "push"}));
    EXPECT_EQ(getsentencevariant(steps, {1, 1, 2}),
              (std::vector<std::string>{"rock", "is", "win"}));
    // A choice outside its step picks nothing there.
    EXPECT_EQ(getsentencevariant(steps, {3, 1}), (std::vector<std::string>{"", "is", ""}));
}

} // namespace
} // namespace rg
