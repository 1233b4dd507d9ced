/*
 * Checks how WORD rules turn units into text: which units they pick, how the choice is condensed
 * into an identifier string, and when a rule that rests on itself is called unstable. The first
 * fixture plays one fixed board for its units, clears the stored rules, adds rules by hand with
 * addoption and asks findwordunits for the result. Those calls share g_features and
 * g_rules.wordunits, and an unstable result rewrites both, so table-driven cases reset the rules
 * before each entry. The second fixture plays small levels instead and checks the rules and events
 * that the whole rebuild leaves behind.
 */
#include "engine/engine.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/syntax.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/wordunits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rg {
namespace {

// Objects and loose text, far enough apart to spell nothing: the rules of each case are
// stored by hand.
const char* const kLevel = R"(sketch
[legend]
R = rock
V = vazu
G = grass
F = flag
r = text_rock
i = text_is
w = text_word
a = text_all
n = text_not
v = text_vazu
f = text_flag
b = text_bird
t = text_text
[grid]
R.R.R.V.V
.........
G.G.F....
.........
r.i.w.a.n
.........
v.f.b.t..
)";

class WordUnitsTest : public SketchTest {
  protected:
    // The clearing comes after play, so the board's units stay while rules and WORD units left by
    // loading it are dropped.
    void SetUp() override {
        SketchTest::SetUp();
        play(kLevel);
        g_features = FeatureState{};
        g_rules.wordunits.clear();
    }
    // The n-th unit of a full name, in registration order.
    static ObjectId unit(const std::string& name, size_t n = 0) {
        size_t seen = 0;
        // The name is compared first, so seen advances on matching units alone. For unit("rock",
        // 1) the first rock compares 0 with 1 and moves seen to 1, and the second rock is
        // returned.
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name && seen++ == n) return u->fixed;
        // ADD_FAILURE marks the test failed but lets it run on, which a helper that returns a
        // value needs; the fatal ASSERT macros work in void functions only.
        ADD_FAILURE() << "no unit " << name << " #" << n;
        return 0;
    }
    static std::vector<ObjectId> units(const std::string& name) {
        std::vector<ObjectId> out;
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) out.push_back(u->fixed);
        return out;
    }
    // X IS WORD spelled by the given units (the text of X when subjectid is 0).
    static void isword(const std::string& subject, CondList conds = {}, ObjectId subjectid = 0,
                       std::vector<std::string> tags = {}) {
        // Passing the id of a rock instead makes the rule depend on that rock being read as text,
        // which is what the self-support cases need.
        if (subjectid == 0) subjectid = unit("text_" + subject);
        addoption({subject, "is", "word"}, std::move(conds),
                  {{subjectid}, {unit("text_is")}, {unit("text_word")}}, true, std::nullopt,
                  std::move(tags));
    }
    static std::vector<ObjectId> ids(const std::vector<WordUnit>& list) {
        std::vector<ObjectId> out;
        for (const WordUnit& w : list)
            out.push_back(w.id);
        return out;
    }
    // True when "never" is the sole condition, so a rule that had it added beside its old
    // conditions does not pass.
    static bool never(const CondList& conds) {
        return conds.size() == 1 && conds[0].word == "never" && conds[0].params.empty();
    }
    static std::vector<ObjectId> concat(std::vector<ObjectId> a, const std::vector<ObjectId>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

// The board has two grass, one flag and two vazu, so each of these conditions names a different,
// non-empty set of units.
const CondList kOnGrass{{"on", {"grass"}}};
const CondList kNearFlag{{"near", {"flag"}}};
const CondList kNearVazu{{"near", {"vazu"}}};

TEST_F(WordUnitsTest, NoWordRuleGivesNothing) {
    // A rule with another target keeps the store from being empty, so the empty result comes from
    // the lack of a WORD rule.
    addoption({"rock", "is", "push"}, {}, {{unit("text_rock")}});
    const WordUnitsResult r = findwordunits();
    EXPECT_TRUE(r.units.empty());
    EXPECT_TRUE(r.related.empty());
    EXPECT_EQ(r.identifier, "");
}

struct IdentifierCase {
    const char* name;
    // Run after the store is reset; adding the rules while the table is built would mix the cases.
    std::function<void()> rules;
    // The unit names come one per unit, and a rule's conditions follow once: three rocks on grass
    // give rockrockrockongrass.
    std::string identifier;
    std::vector<std::string> wordunits; // names of the WORD units, in order
};

TEST_F(WordUnitsTest, UnitsAndIdentifier) {
    const IdentifierCase cases[] = {
        {"text-spelled ROCK IS WORD",
         [] { isword("rock"); },
         "rockrockrock",
         {"rock", "rock", "rock"}},
        // Parts are sorted: the vazu rule comes first in the store.
        {"two subjects",
         [] {
             isword("vazu", kOnGrass);
             isword("rock");
         },
         "rockrockrockvazuvazuongrass",
         {"vazu", "vazu", "rock", "rock", "rock"}},
        {"second rule of a name adds nothing",
         [] {
             isword("rock", kOnGrass);
             // The rocks are already taken by the rule stored first, so they are not listed twice
             // and NEAR FLAG leaves no trace in the identifier.
             isword("rock", kNearFlag);
         },
         "rockrockrockongrass",
         {"rock", "rock", "rock"}},
        {"absent name", [] { isword("bird"); }, "", {}},
        {"text is no WORD subject", [] { isword("text"); }, "", {}},
        {"other verbs pass",
         [] {
             // The ids still point at text_is; it is the verb in the triple that keeps this rule
             // from making WORD units.
             addoption({"rock", "has", "word"}, {},
                       {{unit("text_rock")}, {unit("text_is")}, {unit("text_word")}});
         },
         "",
         {}},
        {"ROCK IS BROKEN",
         [] {
             isword("rock");
             // Here a rule breaks all three rocks, while BrokenUnitsAreNoWordUnits sets the flag
             // on a single unit.
             addoption({"rock", "is", "broken"}, {}, {{unit("text_rock")}});
         },
         "",
         {}},
    };
    for (const IdentifierCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, rules would pile up from case to case, and "absent name" would still find
        // the rocks of the first one.
        g_features = FeatureState{};
        c.rules();
        const WordUnitsResult r = findwordunits();
        EXPECT_EQ(r.identifier, c.identifier);
        std::vector<std::string> names;
        for (const WordUnit& w : r.units)
            names.push_back(getobject(w.id)->strings[UNITNAME]);
        EXPECT_EQ(names, c.wordunits);
    }
}

TEST_F(WordUnitsTest, UnitsKeepTheirRulesConditions) {
    isword("rock", kOnGrass);
    isword("rock", kNearFlag);
    const WordUnitsResult r = findwordunits();
    ASSERT_EQ(ids(r.units), units("rock"));
    for (const WordUnit& w : r.units) {
        // A size of one shows that the conditions of the two rules are not merged.
        ASSERT_EQ(w.conds.size(), 1u);
        EXPECT_EQ(w.conds[0].word, "on");
    }
    // Only the rule that gave units names related units.
    EXPECT_EQ(ids(r.related), units("grass"));
}

TEST_F(WordUnitsTest, BrokenUnitsAreNoWordUnits) {
    // The middle rock is broken, so the list must skip a unit and go on to the next one.
    getobject(unit("rock", 1))->unit.broken = 1;
    isword("rock");
    const WordUnitsResult r = findwordunits();
    EXPECT_EQ(ids(r.units), (std::vector<ObjectId>{unit("rock", 0), unit("rock", 2)}));
    EXPECT_EQ(r.identifier, "rockrock");
}

TEST_F(WordUnitsTest, RelatedUnitsAreThoseTheConditionsName) {
    // NEAR names two kinds of unit and LONELY has no parameters, so it adds to the conditions and
    // the identifier but not to the related units.
    const CondList both{{"near", {"vazu", "flag"}}, {"lonely", {}}};
    isword("rock", both);
    const WordUnitsResult r = findwordunits();
    // Related units follow the order of the parameters, then registration order: two vazu, then
    // the flag.
    EXPECT_EQ(ids(r.related), concat(units("vazu"), units("flag")));
    // Each related unit carries the rule's full condition list, not just the condition that named
    // it.
    for (const WordUnit& w : r.related)
        EXPECT_EQ(w.conds.size(), 2u);
    EXPECT_EQ(r.identifier, "rockrockrocknearvazuflaglonely");
}

// Rule sets around one WORD rule whose subject may stand for itself.
struct SupportCase {
    const char* name;
    std::function<void(WordUnitsTest&)> rules;
    // False when findwordunits must answer WORD_UNSTABLE.
    bool stable;
};

TEST_F(WordUnitsTest, SelfSupport) {
    // The rock stands in the subject's place of the rule that makes it text, so without other
    // support the rule holds itself up.
    auto byrock = [] { isword("rock", {}, unit("rock")); };
    const SupportCase cases[] = {
        {"spelled by its own text", [](WordUnitsTest&) { isword("rock"); }, true},
        {"spelled only by a rock", [byrock](WordUnitsTest&) { byrock(); }, false},
        {"and by text as well",
         [byrock](WordUnitsTest&) {
             byrock();
             isword("rock");
         },
         true},
        {"ALL IS WORD",
         [byrock](WordUnitsTest&) {
             byrock();
             isword("all");
         },
         true},
        {"a MIMIC copy",
         [byrock](WordUnitsTest&) {
             byrock();
             // The mimic tag marks the rule as a copy; its subject is spelled by text_vazu, so it
             // does not lean on a rock.
             isword("rock", {}, unit("text_vazu"), {"mimic"});
         },
         true},
        {"another NOT-subject WORD rule",
         [byrock](WordUnitsTest&) {
             byrock();
             // NOT VAZU takes in rock and is spelled by text alone, so the rock has support from
             // outside its own rule. The id of the NOT comes last, after those of the three words.
             addoption(
                 {"not vazu", "is", "word"}, {},
                 {{unit("text_vazu")}, {unit("text_is")}, {unit("text_word")}, {unit("text_not")}});
         },
         true},
        {"a vazu standing for ROCK in NOT ROCK IS WORD",
         [](WordUnitsTest&) {
             // A vazu is among the things NOT ROCK covers, so this rule makes text of the very
             // unit that spells it.
             addoption(
                 {"not rock", "is", "word"}, {},
                 {{unit("vazu")}, {unit("text_is")}, {unit("text_word")}, {unit("text_not")}});
         },
         false},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_features = FeatureState{};
        // Seeded with one rock so that the last check can tell a cleared list from one left as it
        // was.
        g_rules.wordunits = {{unit("rock"), {}}};
        c.rules(*this);
        const WordUnitsResult r = findwordunits();
        EXPECT_EQ(r.identifier == WORD_UNSTABLE, !c.stable) << r.identifier;
        EXPECT_EQ(g_rules.wordunits.empty(), !c.stable);
    }
}

TEST_F(WordUnitsTest, UnstableRulesNeverHold) {
    isword("rock", kOnGrass, unit("rock"));
    isword("flag");
    const WordUnitsResult r = findwordunits();
    EXPECT_EQ(r.identifier, WORD_UNSTABLE);
    const auto& wordrules = g_features.featureindex.at("word");
    ASSERT_EQ(wordrules.size(), 2u);
    // The ON GRASS condition is replaced, not joined, by "never".
    EXPECT_TRUE(never(wordrules[0]->conds));
    EXPECT_FALSE(never(wordrules[1]->conds)); // another subject stays
    // The units found keep the conditions they were found with.
    ASSERT_EQ(r.units.size(), 4u);
    // Three rocks and one flag make the four units, with the rocks first because their rule was
    // stored first.
    EXPECT_EQ(r.units[0].conds.size(), 1u);
    EXPECT_EQ(r.units[0].conds[0].word, "on");
}

TEST_F(WordUnitsTest, UnstableNotSubjectTakesItsSpreadRules) {
    addoption({"vazu", "is", "word"}, {},
              {{unit("text_vazu")}, {unit("text_is")}, {unit("text_word")}});
    addoption({"not rock", "is", "word"}, {},
              {{unit("vazu")}, {unit("text_is")}, {unit("text_word")}, {unit("text_not")}});
    const WordUnitsResult r = findwordunits();
    EXPECT_EQ(r.identifier, WORD_UNSTABLE);
    // NOT ROCK and every rule spread from it; the text-spelled VAZU IS WORD stays.
    for (const RulePtr& rule : g_features.featureindex.at("word")) {
        SCOPED_TRACE(rule->triple[0]);
        // Rules are told apart by the unit in the subject's place: text_vazu for the sound rule,
        // the vazu itself for the unstable one and those spread from it.
        const bool spelled = rule->ids[0][0] == unit("text_vazu");
        EXPECT_EQ(never(rule->conds), !spelled);
    }
    ASSERT_TRUE(g_features.notfeatures.count("word"));
}

TEST_F(WordUnitsTest, RuleWithoutIdsIsAlertedAndNoCandidate) {
    addoption({"rock", "is", "word"}, {}, {});
    // Marked after addoption, so the count covers the calls made by findwordunits alone.
    const size_t mark = engine().calls.mark();
    const WordUnitsResult r = findwordunits();
    EXPECT_EQ(r.identifier, "rockrockrock");
    size_t alerts = 0;
    for (const HostCall& c : engine().calls.since(mark))
        alerts += c.fn == "host_alert";
    EXPECT_EQ(alerts, 1u);
}

TEST_F(WordUnitsTest, ResultsJudgeTheConditionsNow) {
    isword("rock");
    // The conditions come from this list, not from the stored rule, which has none; "never" thus
    // fails for the second rock.
    const std::vector<WordUnit> list = {{unit("rock", 0), {}}, {unit("rock", 1), {{"never", {}}}}};
    const auto results = wordunitresults(list);
    EXPECT_EQ(results.at(unit("rock", 0)), 1);
    EXPECT_EQ(results.at(unit("rock", 1)), 0);
}

// ---- Through the whole rebuild ---------------------------------------------------------------

class WordRebuildTest : public SketchTest {};

TEST_F(WordRebuildTest, WordUnitsReadAsTheirNoun) {
    play(R"(sketch
[legend]
r = text_rock
i = text_is
w = text_word
y = text_you
R = rock
[grid]
riw.
....
Riy.
)");
    // The local variable hides the fixture's method of the same name, hence the explicit this.
    const auto rules = this->rules();
    EXPECT_NE(std::find(rules.begin(), rules.end(), "rock is you"), rules.end());
    EXPECT_EQ(g_rules.wordunits.size(), 1u);
    EXPECT_FALSE(g_rules.destroylevel_check);
}

TEST_F(WordRebuildTest, WordUnitsAreJudgedOnFinishedRules) {
    // The rock is text while it feels PUSH; the sentence it spells is read before ROCK IS
    // PUSH is, so judging it on the rules read so far would lose ROCK IS YOU.
    play(R"(sketch
[legend]
r = text_rock
f = text_feeling
p = text_push
i = text_is
w = text_word
y = text_you
R = rock
[grid]
rfpiw
.....
rip..
.....
Riy..
)");
    const auto rules = this->rules();
    EXPECT_NE(std::find(rules.begin(), rules.end(), "rock is you"), rules.end());
}

// The right-hand column reads downward as rock, is, not, word, with a rock object as its subject.
// The top row spells ROCK IS WORD in text, so the two sentences undo each other on every pass.
TEST_F(WordRebuildTest, FlipFlopEndsTheLevelAsInfinity) {
    // Read as text, the rock spells ROCK IS NOT WORD and stops being text; no longer text,
    // it stops blocking ROCK IS WORD. The identifier never settles.
    play(R"(sketch
[legend]
r = text_rock
i = text_is
w = text_word
n = text_not
R = rock
[grid]
riw.R
....i
....n
....w
)");
    // The level start lets no wipe carry over; the first turn's rebuild finds the runaway
    // again and the turn ends with the wipe.
    EXPECT_GE(g_rules.HACK_INFINITY, REBUILD_LIMIT);
    command("idle");
    const auto& events = engine().events;
    EXPECT_NE(std::find(events.begin(), events.end(), "destroy:infinity"), events.end());
}

} // namespace
} // namespace rg
