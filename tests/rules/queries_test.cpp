#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rg {
namespace {

// V a lone vazu, W a vazu standing on a rock, t a text unit; the room is 6 x 5 with its ring.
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

CondList cond(const std::string& word, std::vector<std::string> params = {}) {
    return {{word, std::move(params)}};
}
CondList operator+(CondList a, const CondList& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class QueriesTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        reload();
    }
    // A fresh level of the field, its rules the base rules alone.
    void reload() {
        play(FIELD);
        lone = g_units.unitlists["vazu"].at(0);
        onrock = g_units.unitlists["vazu"].at(1);
        rock = g_units.unitlists["rock"].at(0);
        text = g_units.unitlists["text"].at(0);
    }
    static void add(const std::string& t, const std::string& v, const std::string& e,
                    const CondList& conds = {}) {
        addbaserule(t, v, e, conds);
    }
    // Units named by one letter: V the lone vazu, W the vazu on the rock, r the rock, t text.
    ObjectId named(char c) const {
        switch (c) {
        case 'V':
            return lone;
        case 'W':
            return onrock;
        case 'r':
            return rock;
        case 't':
            return text;
        case 'L':
            return 1;
        default:
            return 2;
        }
    }
    std::vector<ObjectId> ids(const std::string& letters) const {
        std::vector<ObjectId> out;
        for (char c : letters)
            out.push_back(named(c));
        return out;
    }
    static std::vector<std::string> subjects(const std::vector<FeaturePair>& pairs) {
        std::vector<std::string> out;
        for (const FeaturePair& p : pairs)
            out.push_back(p.name);
        return out;
    }

  public:
    ObjectId lone = 0, onrock = 0, rock = 0, text = 0;
};

TEST_F(QueriesTest, FindfeatureAnswersOnlyTheFullForms) {
    add("vazu", "is", "you");
    add("vazu", "is", "you", cond("on", {"rock"}));
    add("vazu", "is", "win", cond("never"));
    add("vazu", "is", "defeat", cond("lonely") + cond("never"));
    add("vazu", "follow", "rock");
    add("vazu", "follow", "flag"); // no flag in the level
    add("rock", "is", "push");
    struct Case {
        std::string t, v, e;
        std::vector<std::string> expect;
    };
    const std::vector<Case> cases = {
        {"vazu", "is", "you", {"vazu", "vazu"}},
        {"", "is", "you", {"vazu", "vazu"}},
        {"vazu", "is", "", {}},
        {"vazu", "", "you", {}},
        {"", "", "you", {}},
        {"vazu", "is", "win", {}},          // blocked: invisible
        {"vazu", "is", "defeat", {"vazu"}}, // "never" further down: still listed
        {"", "follow", "", {"vazu"}},       // only followed objects present in the level
        {"", "is", "push", {"text", "rock"}},
        {"level", "is", "stop", {"level"}},
        {"flag", "is", "push", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subjects(findfeature(c.t, c.v, c.e)), c.expect)
            << c.t << " " << c.v << " " << c.e;

    // The pair carries the rule's own list, whose identity keys the marks of an evaluation.
    const auto pairs = findfeature("vazu", "is", "you");
    ASSERT_EQ(pairs.size(), 2u);
    const RulePtr second = g_features.featureindex["you"].at(1);
    EXPECT_EQ(pairs[1].conds.get(), &second->conds);
}

TEST_F(QueriesTest, FindfeatureatListsAUnitOncePerHoldingRule) {
    add("vazu", "is", "you");
    add("vazu", "is", "you", cond("on", {"rock"}));
    add("vazu", "is", "still", cond("on", {"rock"}));
    add("rock", "is", "push", cond("never"));
    struct Case {
        int x, y;
        std::string t, v, e;
        std::vector<std::string> blockers;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {3, 1, "", "is", "you", {}, "WW"},
        {1, 1, "", "is", "you", {}, "V"},
        {2, 1, "", "is", "you", {}, ""},
        {3, 1, "", "is", "you", {"still"}, ""}, // a STILL unit is held back
        {1, 1, "", "is", "you", {"still"}, "V"},
        {3, 2, "text", "is", "push", {}, "t"}, // a text unit goes by "text"
        {3, 1, "rock", "is", "push", {}, ""},  // only a blocked rule
    };
    for (const Case& c : cases)
        EXPECT_EQ(findfeatureat(c.t, c.v, c.e, c.x, c.y, c.blockers), ids(c.expect))
            << c.x << "," << c.y << " " << c.t << " " << c.v << " " << c.e;
}

TEST_F(QueriesTest, HasfeatureEdgeCases) {
    add("vazu", "is", "text");
    add("vazu", "is", "win", cond("lonely"));
    add("vazu", "eat", "rock");
    add("flag", "eat", "rock");
    add("rock", "is", "sink", cond("never"));
    add("empty", "is", "hot", cond("near", {"rock"}));
    add("level", "is", "win");
    add("level", "is", "open", cond("lonely"));
    struct Case {
        std::string t, v, e;
        char subject;
        int x, y;
        bool expect;
    };
    const std::vector<Case> cases = {
        {"text_rock", "is", "push", 't', 0, 0, true}, // TEXT IS PUSH for a text unit
        {"text_rock", "is", "win", 't', 0, 0, false},
        {"vazu", "is", "text_rock", 'V', 0, 0, true}, // VAZU IS TEXT answers for any text
        {"vazu", "is", "text", 'V', 0, 0, true},
        {"vazu", "is", "win", 'V', 0, 0, true},
        {"vazu", "is", "win", 'W', 0, 0, false}, // not lonely on the rock
        {"vazu", "eat", "", 'V', 0, 0, true},    // eats something
        {"rock", "eat", "", 'r', 0, 0, false},
        {"flag", "eat", "", 'V', 0, 0, false}, // no flag in the level
        {"rock", "is", "sink", 'r', 0, 0, false},
        {"empty", "is", "hot", 'e', 2, 1, true},
        {"empty", "is", "hot", 'e', 1, 3, false},
        {"level", "is", "win", 'L', 0, 0, true},
        {"level", "is", "open", 'L', 0, 0, false}, // the level is never lonely
        {"vazu", "is", "you", 'V', 0, 0, false},
        {"", "is", "win", 'V', 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasfeature(c.t, c.v, c.e, named(c.subject), c.x, c.y), c.expect)
            << c.t << " " << c.v << " " << c.e << " for " << c.subject;
}

// The table of answers without conditions must follow every change of the store: a rule added
// after it was asked, a conditional rule beside a plain one, and a rebuild that drops rules.
TEST_F(QueriesTest, FixedAnswersFollowTheStore) {
    ASSERT_TRUE(g_features.settled); // the level's rebuild ended: the table is in use
    EXPECT_FALSE(hasfeature("vazu", "is", "win", lone));
    add("vazu", "is", "win");
    EXPECT_TRUE(hasfeature("vazu", "is", "win", lone));
    EXPECT_TRUE(hasfeature("vazu", "is", "win", onrock));
    add("vazu", "is", "push", cond("lonely"));
    for (int asked = 0; asked < 2; ++asked) {
        EXPECT_TRUE(hasfeature("vazu", "is", "push", lone));
        EXPECT_FALSE(hasfeature("vazu", "is", "push", onrock));
    }
    add("vazu", "is", "push");
    EXPECT_TRUE(hasfeature("vazu", "is", "push", onrock));
    g_rules.updatecode = 1;
    code();
    EXPECT_TRUE(g_features.settled);
    EXPECT_FALSE(hasfeature("vazu", "is", "win", lone));
    EXPECT_FALSE(hasfeature("vazu", "is", "push", lone));
}

// An asker gives hasfeature's answer for every property: rules without conditions, rules with
// them, blocked ones, rules on TEXT, broken units, empty cells and the level, and after the
// store changed.
TEST_F(QueriesTest, PropertyAskerAnswersAsHasfeature) {
    add("vazu", "is", "push");
    add("vazu", "is", "sleep");
    add("vazu", "is", "lockedup", cond("lonely"));
    add("rock", "is", "still");
    add("rock", "is", "lockeddown", cond("never"));
    add("text", "is", "safe");
    add("empty", "is", "float", cond("near", {"rock"}));
    add("level", "is", "lockedleft");
    add("vazu", "is", "stop", cond("lonely"));
    add("text", "is", "weak");
    add("rock", "is", "swap", cond("never"));
    add("rock", "is", "pull");
    add("empty", "is", "open");
    add("empty", "is", "shut", cond("near", {"rock"}));
    getobject(onrock)->unit.broken = 1;
    struct Subject {
        std::string name;
        char who;
        int x, y;
    };
    const std::vector<Subject> subjects = {
        {"vazu", 'V', 1, 1},  {"vazu", 'W', 3, 1},  {"rock", 'r', 3, 1}, {"text_rock", 't', 3, 2},
        {"empty", 'e', 2, 1}, {"empty", 'e', 1, 3}, {"flag", 'V', 1, 1}, {"", 'V', 1, 1},
        {"level", 'L', 0, 0},
    };
    auto agree = [&](const char* when) {
        for (const Subject& s : subjects) {
            const PropertyAsker asker(s.name);
            for (size_t p = 0; p < PROPERTY_COUNT; ++p) {
                const Property prop = static_cast<Property>(p);
                const ObjectId id = named(s.who);
                const bool expected = hasfeature(s.name, "is", propertyword(prop), id, s.x, s.y);
                EXPECT_EQ(asker.is(prop, id, s.x, s.y), expected)
                    << when << ": " << s.name << " is " << propertyword(prop) << " for " << s.who;
            }
        }
    };
    agree("first asked");
    EXPECT_TRUE(PropertyAsker("vazu").is(Property::Push, lone));
    EXPECT_TRUE(PropertyAsker("vazu").is(Property::LockedUp, lone));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::LockedUp, onrock));
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Still, rock));
    EXPECT_TRUE(PropertyAsker("text_rock").is(Property::Safe, text));
    EXPECT_TRUE(PropertyAsker("empty").is(Property::Float, 2, 2, 1));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Push, onrock)); // broken
    EXPECT_TRUE(PropertyAsker("text_rock").is(Property::Weak, text));
    EXPECT_TRUE(PropertyAsker("empty").is(Property::Shut, 2, 2, 1));
    EXPECT_FALSE(PropertyAsker("empty").is(Property::Shut, 2, 1, 3));
    agree("asked again");
    add("rock", "is", "stop");
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Stop, rock));
    agree("after a rule was added");
    g_rules.updatecode = 1;
    code();
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Push, lone));
    agree("after a rebuild");
}

// In a settled store an asker reads its row of fixed answers, made for all the property words
// at once; each answer is still hasfeature's (which classifies one pair at a time). The rules
// include ones filed under their subject alone or their effect alone, rules on TEXT, with and
// without conditions, blocked ones, and names that differ by a letter.
TEST_F(QueriesTest, ASettledStoresRowsAnswerAsHasfeature) {
    add("vazu", "is", "push");
    add("vazu", "is", "stop", cond("lonely"));
    add("rock", "is", "lockedup", cond("never"));
    add("text", "is", "safe");
    add("text", "is", "weak", cond("lonely"));
    add("vazu", "is", "open");
    add("vazu", "is", "open", cond("lonely"));
    add("vazu", "eat", "pull");
    add("vazuu", "is", "shut");
    add("rock", "is", "stopp");
    // Filed under one word only, as an index written from outside the store's own calls is.
    auto fileonly = [](const std::string& word, const Triple& triple, const CondList& conds) {
        RulePtr r = std::make_shared<Rule>();
        r->triple = triple;
        r->conds = conds;
        g_features.featureindex[word].push_back(r);
    };
    fileonly("sleep", {"rock", "is", "sleep"}, {});
    fileonly("float", {"vazu", "is", "float"}, cond("lonely"));
    fileonly("rock", {"rock", "is", "swap"}, {});
    fileonly("text", {"text", "is", "still"}, {});
    featureschanged(true);
    ASSERT_TRUE(g_features.settled);
    struct Subject {
        std::string name;
        char who;
    };
    const std::vector<Subject> subjects = {{"vazu", 'V'},      {"vazu", 'W'},  {"rock", 'r'},
                                           {"text_rock", 't'}, {"vazuu", 'V'}, {"flag", 'V'}};
    for (const Subject& s : subjects) {
        const PropertyAsker asker(s.name);
        for (size_t p = 0; p < PROPERTY_COUNT; ++p) {
            const Property prop = static_cast<Property>(p);
            const ObjectId id = named(s.who);
            EXPECT_EQ(asker.is(prop, id), hasfeature(s.name, "is", propertyword(prop), id))
                << s.name << " is " << propertyword(prop) << " for " << s.who;
        }
    }
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Sleep, rock));
    EXPECT_TRUE(PropertyAsker("rock").is(Property::Swap, rock));
    EXPECT_TRUE(PropertyAsker("text_rock").is(Property::Still, text));
    EXPECT_TRUE(PropertyAsker("vazu").is(Property::Float, lone));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Float, onrock));
    EXPECT_TRUE(PropertyAsker("vazu").is(Property::Open, onrock));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Pull, lone));
    EXPECT_FALSE(PropertyAsker("rock").is(Property::Stop, rock));
    EXPECT_FALSE(PropertyAsker("vazu").is(Property::Shut, lone));
}

// The kept names give wordid's number whatever the order they are asked in: names of one
// length and first letter, more names than are kept, the empty name, and each asked again.
TEST_F(QueriesTest, NameidGivesTheWordsOwnNumber) {
    const std::vector<std::string> names = {"rock", "rose", "robe", "vazu", "", "wall",
                                            "crab", "text_rock", "key", "flag", "belt", "r"};
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[(i * (round + 1)) % names.size()];
            EXPECT_EQ(nameid(name), wordid(name)) << name << " in round " << round;
            EXPECT_EQ(nameid(name), wordid(name)) << name << " asked twice";
        }
    EXPECT_EQ(nameid(""), 0u);
}

TEST_F(QueriesTest, RulesOnTextStayFoundThroughTheEffectOnceTheirListIsEmptied) {
    add("text", "is", "win");
    g_features.featureindex["text"].clear(); // what the ending sequence of the main pack does
    EXPECT_TRUE(hasfeature("text", "is", "win", text));
    EXPECT_TRUE(findfeature("text", "is", "win").empty());
}

TEST_F(QueriesTest, BrokenSubjectsFailUnlessTheQueryIgnoresBroken) {
    add("vazu", "is", "win");
    getobject(lone)->unit.broken = 1;
    EXPECT_FALSE(hasfeature("vazu", "is", "win", lone));
    EXPECT_TRUE(hasfeature("vazu", "is", "win", lone, 0, 0, nullptr, true));
    EXPECT_TRUE(hasfeature("vazu", "is", "win", onrock));
}

TEST_F(QueriesTest, FindallfeatureGivesUnitsAndTheEmptyMarker) {
    const int playfieldempties = 4 * 3 - 3;
    struct Case {
        std::string name;
        std::function<void(QueriesTest&)> setup;
        bool ignore_empty;
        std::string expect;      // letters; 'e' the marker 2
        std::vector<int> counts; // cell count beside each id
    };
    const std::vector<Case> cases = {
        {"every empty cell",
         [](QueriesTest&) { add("empty", "is", "win"); },
         false,
         "e",
         {playfieldempties}},
        {"conditions met nowhere still give the marker",
         [](QueriesTest&) { add("empty", "is", "win", cond("near", {"flag"})); },
         false,
         "e",
         {0}},
        {"empty cells left out", [](QueriesTest&) { add("empty", "is", "win"); }, true, "", {}},
        {"blocked", [](QueriesTest&) { add("empty", "is", "win", cond("never")); }, false, "", {}},
        {"units then the marker",
         [](QueriesTest&) {
             add("vazu", "is", "win", cond("lonely"));
             add("empty", "is", "win", cond("near", {"rock"}));
         },
         false,
         "Ve",
         {0, 4}},
        {"broken empty cells left out",
         [](QueriesTest&) {
             add("empty", "is", "win");
             add("empty", "is", "broken", cond("near", {"rock"}));
         },
         false,
         "e",
         {playfieldempties - 4}},
        {"a broken unit fails",
         [](QueriesTest& t) {
             add("vazu", "is", "win");
             getobject(t.onrock)->unit.broken = 1;
         },
         false,
         "V",
         {0}},
    };
    for (const Case& c : cases) {
        reload();
        c.setup(*this);
        const FeatureHolders h = findallfeature("", "is", "win", c.ignore_empty);
        EXPECT_EQ(h.ids, ids(c.expect)) << c.name;
        std::vector<int> counts;
        for (const auto& cells : h.cells)
            counts.push_back(static_cast<int>(cells.size()));
        EXPECT_EQ(counts, c.counts) << c.name;
    }
}

TEST_F(QueriesTest, GetunitswitheffectListsLiveUnitsOncePerRule) {
    add("vazu", "is", "select");
    add("vazu", "is", "select", cond("lonely"));
    add("group", "is", "select");
    add("all", "is", "select");
    add("empty", "is", "select");
    add("rock", "is", "select", cond("never"));
    auto fixed = [](const std::vector<ObjectRecord*>& units) {
        std::vector<ObjectId> out;
        for (const ObjectRecord* u : units)
            out.push_back(u->fixed);
        return out;
    };
    EXPECT_EQ(fixed(getunitswitheffect("select")), ids("VWV"));
    EXPECT_EQ(fixed(getunitswitheffect("select", false, {lone})), ids("W"));
    getobject(onrock)->flags[DEAD] = true;
    EXPECT_EQ(fixed(getunitswitheffect("select")), ids("VV"));
    EXPECT_TRUE(getunitswitheffect("melt").empty());
}

// A rule without conditions lists a unit exactly when hasfeature says the rule holds for it
// (a broken unit fails an empty condition list as it fails any), less the dead and the
// ignored units.
TEST_F(QueriesTest, GetunitswitheffectWithoutConditionsHoldsWhereHasfeatureDoes) {
    struct Case {
        const char* name;
        std::function<void(QueriesTest&)> setup;
        bool ignorelone;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"both plain", [](QueriesTest&) {}, false, "VW"},
        {"the lone one broken", [](QueriesTest& t) { getobject(t.lone)->unit.broken = 1; }, false,
         "W"},
        {"both broken",
         [](QueriesTest& t) {
             getobject(t.lone)->unit.broken = 1;
             getobject(t.onrock)->unit.broken = 2;
         },
         false, ""},
        {"the one on the rock dead",
         [](QueriesTest& t) { getobject(t.onrock)->flags[DEAD] = true; }, false, "V"},
        {"the lone one ignored", [](QueriesTest&) {}, true, "W"},
        {"the one on the rock broken, the lone one ignored",
         [](QueriesTest& t) { getobject(t.onrock)->unit.broken = 1; }, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reload();
        add("vazu", "is", "select");
        c.setup(*this);
        const std::vector<int> ignore = c.ignorelone ? std::vector<int>{lone} : std::vector<int>{};
        std::vector<ObjectId> listed;
        for (const ObjectRecord* u : getunitswitheffect("select", false, ignore))
            listed.push_back(u->fixed);
        EXPECT_EQ(listed, ids(c.expect));
        std::vector<ObjectId> asked;
        for (ObjectId id : g_units.unitlists["vazu"])
            if (hasfeature("vazu", "is", "select", id) && !getobject(id)->flags[DEAD] &&
                std::find(ignore.begin(), ignore.end(), id) == ignore.end())
                asked.push_back(id);
        EXPECT_EQ(listed, asked);
    }
}

TEST_F(QueriesTest, GetunitswithverbGroupsBySubject) {
    add("flag", "eat", "vazu"); // no flag: no entry
    add("vazu", "eat", "rock", cond("lonely"));
    add("vazu", "eat", "not rock");
    add("not vazu", "eat", "rock");
    add("group", "eat", "rock");
    add("rock", "eat", "vazu", cond("never"));
    add("empty", "eat", "rock", cond("near", {"rock"}));
    const std::vector<VerbEntry> entries = getunitswithverb("eat", {tileid(2, 1)});
    ASSERT_EQ(entries.size(), 2u);
    for (const VerbEntry& e : entries) {
        EXPECT_EQ(e.effect, "rock");
        if (e.subject == "vazu") {
            ASSERT_EQ(e.members.size(), 1u);
            EXPECT_EQ(e.members[0]->fixed, lone);
        } else {
            // The four empty cells around the rock (the ring holds edge tiles), less the one
            // ignored.
            EXPECT_EQ(e.subject, "empty");
            EXPECT_EQ(e.cells.size(), 3u);
            EXPECT_EQ(std::count(e.cells.begin(), e.cells.end(), tileid(2, 1)), 0);
            EXPECT_EQ(std::count(e.cells.begin(), e.cells.end(), tileid(4, 2)), 1);
        }
    }
}

TEST_F(QueriesTest, GetunitverbtargetsListsEveryUnitAndEverySubject) {
    add("flag", "fear", "vazu");
    add("vazu", "fear", "rock", cond("lonely"));
    add("vazu", "fear", "flag");
    add("empty", "fear", "vazu", cond("near", {"vazu"}));
    getobject(onrock)->flags[DEAD] = true;
    std::map<std::string, std::map<int, std::vector<std::string>>> got;
    for (const VerbTargets& s : getunitverbtargets("fear")) {
        auto& targets = got[s.subject];
        for (const VerbTarget& t : s.targets)
            targets[t.id] = t.effects;
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got["flag"].empty()); // listed with no units
    const std::vector<std::string> both{"rock", "flag"};
    EXPECT_EQ(got["vazu"][lone], both);
    EXPECT_TRUE(got["vazu"][onrock].empty());     // a dead unit counts no effect
    EXPECT_EQ(got["empty"].size(), 4u * 3u - 3u); // every empty cell, with or without effects
    EXPECT_EQ(got["empty"][tileid(2, 2)], std::vector<std::string>{"vazu"});
    EXPECT_TRUE(got["empty"][tileid(4, 3)].empty());
}

TEST_F(QueriesTest, HasfeatureCountCountsHoldingRulesExactly) {
    add("vazu", "is", "reverse");
    add("vazu", "is", "reverse");
    add("vazu", "is", "reverse", cond("lonely"));
    add("vazu", "is", "reverse", cond("never"));
    EXPECT_EQ(hasfeature_count("vazu", "is", "reverse", lone), 3);
    EXPECT_EQ(hasfeature_count("vazu", "is", "reverse", onrock), 2);
    EXPECT_EQ(hasfeature_count("vazu", "is", "", lone), 0);
    EXPECT_EQ(hasfeature_count("rock", "is", "reverse", rock), 0);
    // No fallback to the rules on "text", unlike hasfeature.
    EXPECT_EQ(hasfeature_count("text_rock", "is", "push", text), 0);
    EXPECT_TRUE(hasfeature("text_rock", "is", "push", text));
}

// filed answers as the index does after every kind of change to the store: a rule added to a
// settled store, a word filed from outside the store's calls, a rebuild, a store emptied and
// refilled while unsettled. Each word is asked twice, the second answer from the kept table.
TEST_F(QueriesTest, FiledAnswersAsTheIndexThroughEveryChange) {
    const std::vector<std::string> words = {"win",   "vazu", "rock", "push", "sink",
                                            "level", "stop", "flag", "",     "text"};
    auto check = [&](const std::string& step) {
        for (const std::string& w : words)
            for (int asked = 0; asked < 2; ++asked)
                EXPECT_EQ(filed(wordid(w)), g_features.featureindex.count(w) != 0 && !w.empty())
                    << "\"" << w << "\" after " << step << ", asked " << asked + 1 << " times";
    };
    ASSERT_TRUE(g_features.settled);
    check("the level's start");
    add("vazu", "is", "win");
    check("a rule added");
    add("rock", "is", "push", cond("lonely"));
    check("a rule with conditions added");
    g_features.featureindex["sink"]; // an entry without rules, filed from outside
    check("a word filed from outside");
    g_rules.updatecode = 1;
    code();
    ASSERT_TRUE(g_features.settled);
    check("a rebuild");
    resetfeatures();
    ASSERT_FALSE(g_features.settled);
    check("the store emptied");
    add("flag", "is", "stop");
    check("a rule added while unsettled");
    featureschanged(true);
    check("the store settled again");
    EXPECT_TRUE(filed(KnownWord("flag")));
    EXPECT_FALSE(filed(KnownWord("win")));
}

// A store that changes between two questions to one filing as many words as before, some
// of them others: the answers kept for the first store are not given for the second.
TEST_F(QueriesTest, FiledSeesAStoreChangedToAsManyWords) {
    add("vazu", "is", "win");
    ASSERT_TRUE(g_features.settled);
    const size_t words = g_features.featureindex.size();
    EXPECT_TRUE(filed(wordid("win")));
    EXPECT_FALSE(filed(wordid("defeat")));
    g_rules.updatecode = 1;
    code(); // WIN goes, with what only its rule filed
    add("vazu", "is", "defeat");
    ASSERT_EQ(g_features.featureindex.size(), words);
    EXPECT_FALSE(filed(wordid("win")));
    EXPECT_TRUE(filed(wordid("defeat")));
}

} // namespace
} // namespace rg
