/*
 * Checks how subrules() spreads ALL over the nouns of a level and how MIMIC gives one noun the
 * rules of another. The usual path is play() to fill the names, a reset of g_features, addoption()
 * for the source rules and then subrules(), after which the store is read back as sorted text or
 * through find(). That order matters, because the pass works from both the names in g_units and
 * the rules in g_features. The sketch cases instead let play() parse the rules from text units, so
 * their results also show what the steps after subrules() do.
 */
#include "engine/calllog.hpp"
#include "fixture.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/subrules.hpp"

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

// One rule to be put into the store. Leaving conds out makes it unconditional, so {{"all", "is",
// "you"}} is already a whole Source.
struct Source {
    Triple triple;
    CondList conds = {};
};

class SubrulesTest : public SketchTest {
  protected:
    // A level with its names, an empty rule store and the given rules, then the pass.
    void expand(const std::vector<Source>& sources, const char* sketch = THREE) {
        play(sketch);
        // The reset has to follow play(), which can build rules of its own from the sketch.
        // Dropping them here leaves the store and its visualfeatures with nothing but what the
        // sources add, and also clears the previous case.
        g_features = {};
        for (const Source& s : sources)
            addoption(s.triple, s.conds);
        subrules();
    }
    // Sorting keeps duplicates, so a comparison checks how many times a rule was made but not the
    // order in which the pass made it.
    static std::vector<std::string> sortedrules() {
        std::vector<std::string> out = rules();
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Matches the three words alone and ignores conditions, so with several rules of the same
    // words the first in the store is returned. The pointer is borrowed from the store and must
    // not be used after g_features is reset; nullptr means no such rule.
    static const Rule* find(const std::string& line) {
        for (const RulePtr& r : g_features.features)
            if (r->triple[0] + " " + r->triple[1] + " " + r->triple[2] == line) return r.get();
        return nullptr;
    }
};

struct ExpansionCase {
    const char* name;
    std::vector<Source> sources;
    std::vector<std::string> expected; // every rule of the store afterwards, in any order
};

TEST_F(SubrulesTest, SpreadsAllOverTheNounsOfTheLevel) {
    const CondList nearflag = {{"near", {"flag"}}};
    // A NOT ALL rule is turned into its opposite on the rules made from ALL: [near flag] becomes
    // [(not near) flag], and one without conditions becomes [never]. The source rule "vazu has
    // all" itself stays as it was given, since this pass restricts just the rules it makes.
    const std::vector<ExpansionCase> cases = {
        {"all is you",
         {{{"all", "is", "you"}}},
         {"all is you", "flag is you", "rock is you", "vazu is you"}},
        {"x verb all",
         {{{"vazu", "has", "all"}}},
         {"vazu has all", "vazu has flag", "vazu has rock", "vazu has vazu"}},
        {"x is all stays one rule", {{{"vazu", "is", "all"}}}, {"vazu is all"}},
        {"conditional not all restricts x verb all",
         {{{"vazu", "has", "all"}}, {{"vazu", "has", "not all"}, nearflag}},
         {"vazu has all", "vazu has not all [near flag]", "vazu has flag [(not near) flag]",
          "vazu has rock [(not near) flag]", "vazu has vazu [(not near) flag]"}},
        {"unconditional not all blocks x verb all",
         {{{"vazu", "has", "all"}}, {{"vazu", "has", "not all"}}},
         {"vazu has all", "vazu has not all", "vazu has flag [never]", "vazu has rock [never]",
          "vazu has vazu [never]"}},
        {"all is not y keeps the conditions",
         {{{"all", "is", "not push"}, {{"lonely", {}}}}},
         {"all is not push [lonely]", "flag is not push [lonely]", "rock is not push [lonely]",
          "vazu is not push [lonely]"}},
        {"all is all reaches one step",
         {{{"all", "is", "all"}}},
         {"all is all", "flag is all", "rock is all", "vazu is all"}},
        {"all is y with all is not all: only all verb all is restricted",
         {{{"all", "is", "push"}}, {{"all", "is", "not all"}, nearflag}},
         {"all is push", "all is not all [near flag]", "flag is push", "rock is push",
          "vazu is push", "flag is not all [near flag]", "rock is not all [near flag]",
          "vazu is not all [near flag]"}},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.name);
        expand(c.sources);
        EXPECT_EQ(sortedrules(), sorted(c.expected));
        // Nothing that the expansion makes is shown in the rule list.
        EXPECT_EQ(g_features.visualfeatures.size(), c.sources.size());
    }
}

// A pair such as rock and vazu can be reached by spreading the subject first or the object first,
// and both results stay in the store. The expansion must not be assumed to remove duplicates.
TEST_F(SubrulesTest, AllVerbAllGivesEveryOrderedPairTwice) {
    expand({{{"all", "has", "all"}}}, R"(sketch
[legend]
R = rock
V = vazu
[grid]
RV
)");
    // With two nouns that makes 13 rules: the source, two with a spread object, two with a spread
    // subject, and four ordered pairs twice each.
    EXPECT_EQ(sortedrules(),
              sorted({"all has all", "all has rock", "all has vazu", "rock has all", "vazu has all",
                      "rock has rock", "rock has rock", "rock has vazu", "rock has vazu",
                      "vazu has rock", "vazu has rock", "vazu has vazu", "vazu has vazu"}));
}

// The words of the sketch cases below; a text noun also puts its word into the level's names.
const char* const WORDS = R"(sketch
[legend]
a = text_all
r = text_rock
v = text_vazu
i = text_is
h = text_has
m = text_mimic
n = text_not
p = text_push
y = text_you
k = text_key
o = text_on
s = text_grass
R = rock
V = vazu
[grid]
)";

TEST_F(SubrulesTest, SketchesSpreadAllAndCopyMimic) {
    struct SketchCase {
        const char* name;
        const char* grid;
        std::vector<std::string> expected;
    };
    // Each grid is read through the legend above, so "rosip" is the sentence rock on grass is
    // push. Dots pad the rows to one width, and the last row places a real rock and vazu, which
    // makes both of them nouns of the level.
    const std::vector<SketchCase> cases = {
        {"all is you", "aiy\nRV.\n", {"all is you", "rock is you", "vazu is you"}},
        {"not all restricts all",
         "vha.\nvhna\nRV..\n",
         {"vazu has all [never]", "vazu has not all", "vazu has rock [never]",
          "vazu has vazu [never]"}},
        {"mimic copies with the copy's conditions",
         "vmr..\nrosip\nRV...\n",
         {"vazu mimic rock", "rock is push [on grass]", "vazu is push [on grass]"}},
        {"mimic not",
         "vmr..\nvmnr.\nrip..\nRV...\n",
         {"vazu mimic rock [never]", "vazu mimic not rock", "rock is push"}},
    };
    // The whole rebuild runs, so the NOT rules also block their twins afterwards.
    for (const SketchCase& c : cases) {
        SCOPED_TRACE(c.name);
        play(std::string(WORDS) + c.grid);
        EXPECT_EQ(sortedrules(), sorted(c.expected));
    }
}

TEST_F(SubrulesTest, SpecialNamesOfTheObjectListAreNoNouns) {
    play(THREE);
    // These names are entered after play() and before the pass, which is why the test cannot use
    // expand(): that would run play() again in between. Without the exclusion, rules such as "text
    // is you" or "vazu make group2" would turn up in the result.
    for (const char* special : {"text", "empty", "level", "all", "group", "group2"})
        g_units.objectlist[special] = 1;
    g_features = {};
    addoption({"all", "is", "you"}, {});
    addoption({"vazu", "make", "all"}, {});
    subrules();
    EXPECT_EQ(sortedrules(),
              sorted({"all is you", "flag is you", "rock is you", "vazu is you", "vazu make all",
                      "vazu make flag", "vazu make rock", "vazu make vazu"}));
}

// A rule made from ALL carries the three id lists and the tags of its source unchanged, so it can
// still be traced to the units that spelled the source.
TEST_F(SubrulesTest, AllRulesKeepTheSourceIdsAndTags) {
    play(THREE);
    g_features = {};
    addoption({"all", "is", "push"}, {}, {{11}, {12}, {13}}, true, std::nullopt, {"custom"});
    subrules();
    const Rule* rock = find("rock is push");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->ids, (IdLists{{11}, {12}, {13}}));
    EXPECT_EQ(rock->tags, (std::vector<std::string>{"custom"}));
}

TEST_F(SubrulesTest, MimicCopiesTheTargetsOwnRules) {
    const CondList lonely = {{"lonely", {}}};
    const CondList ongrass = {{"on", {"grass"}}};
    // The copies take the target's rule and put the copying noun in its place as subject. Several
    // conditional MIMIC NOT rules add up: with [lonely] and [on grass], the copy needs (not
    // lonely) and (not on) grass together, so either of them alone is enough to stop it. In the
    // last case "vazu is push" is expected twice, once spread from ALL and once copied from "rock
    // is push", which shows that ALL is spread before MIMIC copies.
    const std::vector<ExpansionCase> cases = {
        {"copies every rule of the target",
         {{{"vazu", "mimic", "rock"}}, {{"rock", "is", "push"}}, {{"rock", "has", "key"}}},
         {"vazu mimic rock", "rock is push", "rock has key", "vazu is push", "vazu has key"}},
        {"conditions: the source's, then the mimic rule's",
         {{{"vazu", "mimic", "rock"}, lonely}, {{"rock", "is", "push"}, ongrass}},
         {"vazu mimic rock [lonely]", "rock is push [on grass]",
          "vazu is push [on grass] [lonely]"}},
        {"unconditional mimic not makes no copies",
         {{{"vazu", "mimic", "rock"}}, {{"vazu", "mimic", "not rock"}}, {{"rock", "is", "push"}}},
         {"vazu mimic rock", "vazu mimic not rock", "rock is push"}},
        {"conditional mimic not restricts the copies",
         {{{"vazu", "mimic", "rock"}},
          {{"vazu", "mimic", "not rock"}, lonely},
          {{"vazu", "mimic", "not rock"}, ongrass},
          {{"rock", "is", "push"}}},
         {"vazu mimic rock", "vazu mimic not rock [lonely]", "vazu mimic not rock [on grass]",
          "rock is push", "vazu is push [(not lonely)] [(not on) grass]"}},
        {"mimic not of another target changes nothing",
         {{{"vazu", "mimic", "rock"}}, {{"vazu", "mimic", "not flag"}}, {{"rock", "is", "push"}}},
         {"vazu mimic rock", "vazu mimic not flag", "rock is push", "vazu is push"}},
        {"one step only: copies are not copied again, mimic rules are not copied",
         {{{"vazu", "mimic", "rock"}}, {{"rock", "mimic", "flag"}}, {{"flag", "is", "win"}}},
         {"vazu mimic rock", "rock mimic flag", "flag is win", "rock is win"}},
        {"rules that name the target elsewhere are not copied",
         {{{"vazu", "mimic", "rock"}}, {{"flag", "is", "rock"}}, {{"flag", "has", "rock"}}},
         {"vazu mimic rock", "flag is rock", "flag has rock"}},
        {"rules the target has through all are copied",
         {{{"vazu", "mimic", "rock"}}, {{"all", "is", "push"}}},
         {"vazu mimic rock", "all is push", "flag is push", "rock is push", "vazu is push",
          "vazu is push"}},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.name);
        expand(c.sources);
        EXPECT_EQ(sortedrules(), sorted(c.expected));
    }
}

// A copy keeps the ids of the rule it was copied from, here 4, 5 and 6, and not those of the MIMIC
// rule. Its tags are the copied rule's, then the MIMIC rule's, then "mimic".
TEST_F(SubrulesTest, MimicCopiesAreShownAndTagged) {
    play(THREE);
    g_features = {};
    addoption({"vazu", "mimic", "rock"}, {}, {{1}, {2}, {3}}, true, std::nullopt, {"m"});
    addoption({"rock", "is", "push"}, {}, {{4}, {5}, {6}}, true, std::nullopt, {"r"});
    const size_t shown = g_features.visualfeatures.size();
    subrules();
    const Rule* copy = find("vazu is push");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ids, (IdLists{{4}, {5}, {6}}));
    EXPECT_EQ(copy->tags, (std::vector<std::string>{"r", "m", "mimic"}));
    // One more rule is shown than before the pass, unlike with ALL, whose results are kept out of
    // visualfeatures.
    ASSERT_EQ(g_features.visualfeatures.size(), shown + 1);
    EXPECT_EQ(g_features.visualfeatures.back()->triple, (Triple{"vazu", "is", "push"}));
}

// Takes away the target in one round and the copying noun in the other; either gap is enough to
// prevent the copy. The name is erased after play(), so the rules still mention a noun that the
// level no longer lists.
TEST_F(SubrulesTest, MimicNeedsBothNamesInTheLevel) {
    for (const char* missing : {"rock", "vazu"}) {
        SCOPED_TRACE(missing);
        play(THREE);
        g_units.objectlist.erase(missing);
        g_features = {};
        addoption({"vazu", "mimic", "rock"}, {});
        addoption({"rock", "is", "push"}, {});
        subrules();
        EXPECT_EQ(find("vazu is push"), nullptr);
    }
}

TEST_F(SubrulesTest, TheCopyAfterTheLimitWipesTheLevel) {
    play(THREE);
    g_features = {};
    addoption({"vazu", "mimic", "rock"}, {});
    addoption({"flag", "mimic", "rock"}, {});
    // The names p0 to p199 make 200 different rules, so a copy's number tells how far the pass
    // got.
    for (int i = 0; i < 200; ++i)
        addoption({"rock", "is", "p" + std::to_string(i)}, {});
    // Cleared so that a true value after the pass can only come from the pass itself.
    g_rules.destroylevel_check = false;
    const size_t before = g_features.features.size();
    // Host calls made before this mark, such as those of play(), are left out of the alert count
    // below.
    const size_t mark = engine().calls.mark();
    subrules();
    // The limit counts the copies of every MIMIC rule together: vazu makes 200, and flag's
    // 51st copy is the 251st, which stays while the pass ends.
    EXPECT_EQ(g_features.features.size() - before, 251u);
    // The numbering starts at 0, so p50 is flag's 51st copy, and 200 + 51 = 251. Finding p50 but
    // not p51 shows that the copy which breaks the limit is kept and the one after it is never
    // made.
    EXPECT_NE(find("flag is p50"), nullptr);
    EXPECT_EQ(find("flag is p51"), nullptr);
    size_t alerts = 0;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_alert" && c.text(0) == "Level destroyed - mimic happened too many times!")
            ++alerts;
    // The alert is raised once for the whole pass, not once for each MIMIC rule or each copy.
    EXPECT_EQ(alerts, 1u);
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "toocomplex");
}

// The boundary from the other side: 250 copies, p0 to p249, are all made and the level is not
// marked for destruction. Only a 251st copy sets that off.
TEST_F(SubrulesTest, ExactlyTheLimitEndsNormally) {
    play(THREE);
    g_features = {};
    addoption({"vazu", "mimic", "rock"}, {});
    for (int i = 0; i < 250; ++i)
        addoption({"rock", "is", "p" + std::to_string(i)}, {});
    g_rules.destroylevel_check = false;
    const size_t before = g_features.features.size();
    subrules();
    EXPECT_EQ(g_features.features.size() - before, 250u);
    EXPECT_FALSE(g_rules.destroylevel_check);
}

} // namespace
} // namespace rg
