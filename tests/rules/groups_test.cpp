/*
 * Feeds sentences about groups into the rule store, runs the group pass and compares the member
 * records and plain rules that come out with expected text. Most cases are table rows: the sources
 * go in through addoption, grouprules derives from them, and what it appended to the store is
 * turned into strings. The records stay behind in the global g_groups, so they have to be read
 * after a run and before the next one. Later tests carry on with postrules, or spell the sentences
 * as text units on a grid and let play do the whole job.
 */
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/groupmembers.hpp"
#include "rules/groups.hpp"
#include "rules/postrules.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rg {
namespace {

// Rock, vazu and flag objects and no text: the nouns of the level are flag, rock and vazu.
const char* const THREE = R"(sketch
[legend]
R = rock
V = vazu
F = flag
[grid]
RVF
)";

// One sentence to put into the store. The conditions default to none, so a case can give the
// triple alone.
struct Source {
    Triple triple;
    CondList conds = {};
};

// Puts a space before each condition, so the result can be appended straight to a rule or a record
// and is empty when there are no conditions. A near flag condition followed by on grass gives "
// [near flag] [on grass]". The order is kept, which lets the cases check the order in which
// conditions are joined.
std::string condtext(const CondList& conds) {
    std::string out;
    for (const Condition& c : conds) {
        out += " [" + c.word;
        for (const std::string& p : c.params)
            out += " " + p;
        out += "]";
    }
    return out;
}

// One row for check. An empty made or members list is an expectation too: the pass must then have
// produced nothing of that kind.
struct GroupCase {
    const char* name;
    std::vector<Source> sources;
    std::vector<std::string> made;    // the plain rules added, in any order
    std::vector<std::string> members; // the member records, in order
};

// Runs the pass on a level of three nouns and renders its two results as text. run and members
// communicate only through the global g_groups, and run replaces the contents of the global rule
// store.
class GroupsTest : public SketchTest {
  protected:
    // Only the rules that the group pass added, in any order.
    std::vector<std::string> run(const std::vector<Source>& sources) {
        // The level supplies the nouns that a "not" stands for: with these three, "not rock" means
        // flag and vazu.
        play(THREE);
        // Drops the rules that playing the level left, so the pass sees nothing but the sources.
        g_features = {};
        for (const Source& s : sources)
            addoption(s.triple, s.conds);
        // The pass appends to the same list that holds the sources, so this index separates given
        // rules from derived ones.
        const size_t before = g_features.features.size();
        grouprules();
        std::vector<std::string> out;
        for (size_t i = before; i < g_features.features.size(); ++i) {
            const Rule& r = *g_features.features[i];
            out.push_back(r.triple[0] + " " + r.triple[1] + " " + r.triple[2] + condtext(r.conds));
        }
        // Sorted because the order of derived rules is not part of the expectation; check sorts
        // the expected side likewise.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The member records as "group: name [conds]", in record order.
    static std::vector<std::string> members() {
        std::vector<std::string> out;
        // The trailing " *" marks a record flagged recursive, as in "group: vazu [near group] *".
        for (const GroupMember& m : g_groups.groupmembers)
            out.push_back(m.group + ": " + m.name + condtext(m.conds) + (m.recursive ? " *" : ""));
        return out;
    }
    // Takes a copy, so the constant lists of a case can be passed in and stay as they are.
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    void check(const std::vector<GroupCase>& cases) {
        for (const GroupCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Has to come before the look at members, because this call fills the records for the
            // case.
            EXPECT_EQ(run(c.sources), sorted(c.made));
            EXPECT_EQ(members(), c.members);
        }
    }
};

// There is no grass in the level. The cases that use these two lists look at how conditions are
// carried along and negated, not at whether they hold.
const CondList ongrass = {{"on", {"grass"}}};
const CondList nearflag = {{"near", {"flag"}}};

// Shows how exclusions act on memberships: without conditions they remove the name, with
// conditions they are negated and added to the record, so "not group" on grass leaves rock a
// member while (not on) grass. A membership yields a plain rule only when some rule uses the
// group; the case with two entries for rock therefore makes two records and no rule.
TEST_F(GroupsTest, MembershipsAndTheirExclusions) {
    const std::vector<GroupCase> cases = {
        {"member rules become plain rules",
         {{{"rock", "is", "group"}}, {{"group", "is", "push"}}},
         {"rock is push"},
         {"group: rock"}},
        {"an unconditional exclusion keeps the name out",
         {{{"rock", "is", "group"}}, {{"rock", "is", "not group"}}, {{"group", "is", "push"}}},
         {},
         {}},
        {"a conditional exclusion goes into the membership",
         {{{"rock", "is", "group"}},
          {{"rock", "is", "not group"}, ongrass},
          {{"group", "is", "push"}}},
         {"rock is push [(not on) grass]"},
         {"group: rock [(not on) grass]"}},
        {"membership and group rule conditions, in that order",
         {{{"rock", "is", "group"}, nearflag}, {{"group", "is", "push"}, ongrass}},
         {"rock is push [near flag] [on grass]"},
         {"group: rock [near flag]"}},
        {"not x makes every other noun a member",
         {{{"not rock", "is", "group"}}, {{"group", "is", "win"}}},
         {"flag is win", "vazu is win"},
         {"group: flag", "group: vazu"}},
        {"several entries give several records",
         {{{"rock", "is", "group"}, ongrass}, {{"rock", "is", "group"}, nearflag}},
         {},
         {"group: rock [on grass]", "group: rock [near flag]"}},
        {"a group parameter marks the record recursive",
         {{{"vazu", "is", "group"}, {{"near", {"group"}}}}},
         {},
         {"group: vazu [near group] *"}},
        {"a group only in a condition needs nothing",
         {{{"rock", "is", "push"}, {{"near", {"group"}}}}},
         {},
         {}},
        {"a group without members makes nothing", {{{"group", "is", "push"}}}, {}, {}},
    };
    check(cases);
}

// A chain copies the records of its left group into its right one and derives only once. With vazu
// already in group2, "group2 is group3" passes vazu on at once, and rock, reaching group2 later,
// never gets to group3. If group2 is still empty, the chain has derived nothing and gets another
// turn, so rock arrives in group3. The same rule ends the cycle, which leaves a second "group:
// rock" record rather than looping.
TEST_F(GroupsTest, ChainsPassMembersOn) {
    const std::vector<GroupCase> cases = {
        {"group is group2",
         {{{"rock", "is", "group"}}, {{"group", "is", "group2"}}, {{"group2", "is", "win"}}},
         {"rock is win"},
         {"group: rock", "group2: rock"}},
        {"members keep their own conditions",
         {{{"rock", "is", "group"}, ongrass},
          {{"vazu", "is", "group"}, nearflag},
          {{"group", "is", "group2"}}},
         {},
         {"group: rock [on grass]", "group: vazu [near flag]", "group2: rock [on grass]",
          "group2: vazu [near flag]"}},
        {"the chain's conditions come first",
         {{{"rock", "is", "group"}, ongrass}, {{"group", "is", "group2"}, {{"lonely", {}}}}},
         {},
         {"group: rock [on grass]", "group2: rock [lonely] [on grass]"}},
        {"a chain that has derived is not run again",
         {{{"rock", "is", "group"}},
          {{"vazu", "is", "group2"}},
          {{"group2", "is", "group3"}},
          {{"group", "is", "group2"}}},
         {},
         {"group: rock", "group2: vazu", "group3: vazu", "group2: rock"}},
        {"a chain that has derived nothing yet runs in the next pass",
         {{{"rock", "is", "group"}}, {{"group2", "is", "group3"}}, {{"group", "is", "group2"}}},
         {},
         {"group: rock", "group2: rock", "group3: rock"}},
        {"a cycle ends",
         {{{"rock", "is", "group"}}, {{"group", "is", "group2"}}, {{"group2", "is", "group"}}},
         {},
         {"group: rock", "group2: rock", "group: rock"}},
        {"group is not group2 excludes",
         {{{"rock", "is", "group"}},
          {{"rock", "is", "group2"}},
          {{"group", "is", "not group2"}},
          {{"group2", "is", "push"}}},
         {},
         {"group: rock"}},
    };
    check(cases);
}

// The complement of a group is taken over names, and a conditional membership counts as a
// membership: rock on grass is in group, so only flag and vazu enter group2, carrying the chain's
// near flag. In the last case this complement works as an exclusion and takes both of them out of
// group2 again.
TEST_F(GroupsTest, ComplementChains) {
    const std::vector<GroupCase> cases = {
        {"not group is group2",
         {{{"rock", "is", "group"}}, {{"not group", "is", "group2"}}},
         {},
         {"group: rock", "group2: flag", "group2: vazu"}},
        {"the base exclusion ignores the membership's conditions",
         {{{"rock", "is", "group"}, ongrass}, {{"not group", "is", "group2"}, nearflag}},
         {},
         {"group: rock [on grass]", "group2: flag [near flag]", "group2: vazu [near flag]"}},
        {"not group is not group2 excludes the others",
         {{{"rock", "is", "group"}},
          {{"vazu", "is", "group2"}},
          {{"flag", "is", "group2"}},
          {{"not group", "is", "not group2"}}},
         {},
         {"group: rock"}},
    };
    check(cases);
}

// Each of the two complement chains depends on the group the other one fills, so a change in one
// membership upsets the other. The pass gives up and drops everything, including the rock
// membership that was stated outright and the push rule it would have given.
TEST_F(GroupsTest, AComplementThatNeverSettlesWipesTheLevel) {
    // Set beforehand so that values left by an earlier test cannot satisfy the checks below.
    g_rules.HACK_INFINITY = 0;
    g_rules.destroylevel_check = false;
    const std::vector<std::string> made = run({{{"rock", "is", "group"}},
                                               {{"not group", "is", "group2"}},
                                               {{"not group2", "is", "group"}},
                                               {{"group", "is", "push"}}});
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(g_groups.groupmembers.empty());
    EXPECT_EQ(g_rules.HACK_INFINITY, 200);
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
}

// Expansion on the right side, or on both. Conditions are joined in a fixed order: the sentence's
// own, then those of the left member, then those of the right, as in [lonely] [on grass] [near
// flag]. Both sides of "group is group" are expanded, so two members give four rules. "group has
// not group2" makes no rule itself; it only acts on the pairs of "group has group2", removing them
// or adding its negated conditions.
TEST_F(GroupsTest, GroupRulesOnTheEffectSide) {
    const std::vector<GroupCase> cases = {
        {"x verb group",
         {{{"vazu", "has", "group"}, {{"lonely", {}}}}, {{"rock", "is", "group"}, ongrass}},
         {"vazu has rock [lonely] [on grass]"},
         {"group: rock [on grass]"}},
        {"x verb not group",
         {{{"vazu", "has", "not group"}}, {{"rock", "is", "group"}}},
         {"vazu has not rock"},
         {"group: rock"}},
        {"group is group makes every pair",
         {{{"rock", "is", "group"}}, {{"vazu", "is", "group"}}, {{"group", "is", "group"}}},
         {"rock is rock", "rock is vazu", "vazu is rock", "vazu is vazu"},
         {"group: rock", "group: vazu"}},
        {"group verb group2 with conditions of both teams",
         {{{"rock", "is", "group"}, ongrass},
          {{"flag", "is", "group2"}, nearflag},
          {{"group", "has", "group2"}, {{"lonely", {}}}}},
         {"rock has flag [lonely] [on grass] [near flag]"},
         {"group: rock [on grass]", "group2: flag [near flag]"}},
        {"group has not group2 alone makes nothing",
         {{{"rock", "is", "group"}}, {{"flag", "is", "group2"}}, {{"group", "has", "not group2"}}},
         {},
         {"group: rock", "group2: flag"}},
        {"a conditional group has not group2 restricts group has group2",
         {{{"rock", "is", "group"}},
          {{"flag", "is", "group2"}},
          {{"group", "has", "group2"}},
          {{"group", "has", "not group2"}, ongrass}},
         {"rock has flag [(not on) grass]"},
         {"group: rock", "group2: flag"}},
        {"an unconditional one prevents it",
         {{{"rock", "is", "group"}},
          {{"flag", "is", "group2"}},
          {{"group", "has", "group2"}},
          {{"group", "has", "not group2"}}},
         {},
         {"group: rock", "group2: flag"}},
        {"not group verb group2",
         {{{"rock", "is", "group"}}, {{"flag", "is", "group2"}}, {{"not group", "has", "group2"}}},
         {"flag has flag", "vazu has flag"},
         {"group: rock", "group2: flag"}},
    };
    check(cases);
}

// A conditional member is outside the group only while all its memberships fail, so their
// conditions are negated and joined: on grass and near flag become (not on) grass and (not near)
// flag. One unconditional membership means it is never outside, and no rule is made for it. The
// contradictory sentences turn into crash: "group is not group" for members under their own
// conditions, "not group is group" for those outside.
TEST_F(GroupsTest, NotGroupAndTheParadoxes) {
    const std::vector<GroupCase> cases = {
        {"not group verb y",
         {{{"rock", "is", "group"}}, {{"not group", "is", "win"}}},
         {"flag is win", "vazu is win"},
         {"group: rock"}},
        {"a conditional member holds not group while none of its memberships does",
         {{{"rock", "is", "group"}, ongrass},
          {{"rock", "is", "group"}, nearflag},
          {{"not group", "is", "win"}}},
         {"rock is win [(not on) grass] [(not near) flag]", "flag is win", "vazu is win"},
         {"group: rock [on grass]", "group: rock [near flag]"}},
        {"an unconditional membership beside it gives nothing",
         {{{"rock", "is", "group"}, ongrass},
          {{"rock", "is", "group"}},
          {{"not group", "is", "win"}}},
         {"flag is win", "vazu is win"},
         {"group: rock [on grass]", "group: rock"}},
        {"group is not group",
         {{{"rock", "is", "group"}, ongrass}, {{"group", "is", "not group"}}},
         {"rock is crash [on grass]"},
         {"group: rock [on grass]"}},
        {"not group is group",
         {{{"rock", "is", "group"}}, {{"not group", "is", "group"}}},
         {"flag is crash", "vazu is crash"},
         {"group: rock"}},
        {"not group is group for conditional members",
         {{{"rock", "is", "group"}, ongrass}, {{"not group", "is", "group"}}},
         {"rock is crash [(not on) grass]", "flag is crash", "vazu is crash"},
         {"group: rock [on grass]"}},
        {"not group is not group makes nothing",
         {{{"rock", "is", "group"}}, {{"not group", "is", "not group"}}},
         {},
         {"group: rock"}},
    };
    check(cases);
}

// A derived rule joins the ids and tags of the membership and the group rule, membership first, so
// it can be traced back to both sentences. It is not added to visualfeatures.
TEST_F(GroupsTest, PlainRulesCarryBothSentencesAndAreHidden) {
    play(THREE);
    g_features = {};
    addoption({"rock", "is", "group"}, {}, {{1}, {2}, {3}}, true, std::nullopt, {"a"});
    addoption({"group", "is", "push"}, {}, {{4}, {5}, {6}}, true, std::nullopt, {"b"});
    // Counted after both sentences are in and before the pass, so a difference could only come
    // from the derived rule.
    const size_t shown = g_features.visualfeatures.size();
    grouprules();
    // Derived rules are appended, so the only one made here is the last. The assertion on its
    // triple stops the test early if another rule stands there.
    const RulePtr made = g_features.features.back();
    ASSERT_EQ(made->triple, (Triple{"rock", "is", "push"}));
    EXPECT_EQ(made->ids, (IdLists{{1}, {2}, {3}, {4}, {5}, {6}}));
    EXPECT_EQ(made->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g_features.visualfeatures.size(), shown);
}

TEST_F(GroupsTest, LaterPassesTreatGroupRulesAsPlainOnes) {
    // VAZU HAS NOT GROUP blocks VAZU HAS ROCK; GROUP IS GROUP is kept from turning rock into
    // vazu by ROCK IS ROCK.
    run({{{"rock", "is", "group"}},
         {{"vazu", "is", "group"}},
         {{"vazu", "has", "group"}},
         {{"vazu", "has", "not group"}, ongrass},
         {{"group", "is", "group"}}});
    // Works on the store as run left it, so it has to follow the pass. By now "vazu has not group"
    // has become "vazu has not rock" on grass, and its negated condition ends up on "vazu has
    // rock". "rock is rock" likewise puts [never] on "rock is vazu".
    postrules();
    // The store holds further rules, such as the sentences themselves, so only the four lines of
    // interest are looked for.
    const std::vector<std::string> all = rules();
    for (const char* line : {"vazu has rock [(not on) grass]", "rock is vazu [never]",
                             "vazu is rock [never]", "rock is rock"})
        EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
}

// The words of the sketch cases below.
const char* const WORDS = R"(sketch
[legend]
r = text_rock
v = text_vazu
f = text_flag
g = text_group
2 = text_group2
i = text_is
h = text_has
n = text_not
p = text_push
w = text_win
e = text_near
R = rock
V = vazu
F = flag
[grid]
)";

// Covers the way from text units to finished rules. The row RVF in each grid puts the objects on
// the level, from which "not group" gets flag and vazu. A blocked rule is not removed but stays in
// the store with [never], which is why the last case lists "vazu has rock [never]" beside "vazu
// has not rock".
TEST_F(GroupsTest, SketchesSpellGroupRulesOut) {
    struct SketchCase {
        const char* name;
        const char* grid;
        // The comparison is exact, so an unintended sentence read from the grid would fail the
        // case as well.
        std::vector<std::string> expected; // every rule of the store but the base rules
    };
    const std::vector<SketchCase> cases = {
        {"rock is group, group is push",
         "rig\ngip\nRVF\n",
         {"rock is group", "group is push", "rock is push"}},
        {"a chain",
         "rig..\ngi2..\n2iw..\nRVF..\n",
         {"rock is group", "group is group2", "group2 is win", "rock is win"}},
        {"not group",
         "rig...\nngiw..\nRVF...\n",
         {"rock is group", "not group is win", "flag is win", "vazu is win"}},
        {"vazu has not group blocks vazu has rock",
         "rig..\nvhg..\nvhng.\nRVF..\n",
         {"rock is group", "vazu has group [never]", "vazu has not group", "vazu has rock [never]",
          "vazu has not rock"}},
    };
    for (const SketchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // play alone parses the text and runs the passes here; the test calls neither addoption
        // nor grouprules.
        play(std::string(WORDS) + c.grid);
        EXPECT_EQ(sorted(rules()), sorted(c.expected));
    }
}

// Both rows give the same rules and the same member record; only the neighbour of the rock
// differs. Beside vazu the condition holds, beside the flag it does not, since the flag is no
// member.
TEST_F(GroupsTest, AGroupParameterStandsForTheMembersNow) {
    // ROCK NEAR GROUP IS PUSH stays as it is; whether it holds follows vazu, the member.
    for (const auto& [row, near] : {std::pair{"RV...F", true}, std::pair{"R...VF", false}}) {
        SCOPED_TRACE(row);
        play(std::string(WORDS) + "vig...\nregip.\n......\n" + row + "\n");
        EXPECT_EQ(sorted(rules()), sorted({"vazu is group", "rock is push [near group]"}));
        EXPECT_EQ(members(), (std::vector<std::string>{"group: vazu"}));
        EXPECT_EQ(findgroup("group"), (std::vector<std::string>{"vazu"}));
        // Each row has exactly one rock, so the first unit of the list is the one to test.
        const ObjectId rock = g_units.unitlists["rock"].front();
        const ObjectRecord* r = getobject(rock);
        // Relies on the push rule being the last in the store. The condition is tested at the
        // rock's own position, which is passed separately from the unit.
        EXPECT_EQ(testcond(g_features.features.back()->conds, rock,
                           static_cast<int>(r->values[XPOS]), static_cast<int>(r->values[YPOS])),
                  near);
    }
}

// The first run has to leave a record, or the second would prove nothing. Without sources nothing
// is derived, so an old record still present afterwards would have been carried over and would add
// members to the next level's groups.
TEST_F(GroupsTest, EveryRunStartsFromAnEmptyList) {
    run({{{"rock", "is", "group"}}});
    ASSERT_EQ(g_groups.groupmembers.size(), 1u);
    run({});
    EXPECT_TRUE(g_groups.groupmembers.empty());
}

} // namespace
} // namespace rg
