// The rule store: addoption's indexes, ALL parameters and NOT subjects, and the record helpers.
#include "fixture.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"

#include <algorithm>
#include <optional>

namespace rg {
namespace {

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A level holding vazu, rock and flag objects with their texts, plus TEXT and LEVEL text, so
// that objectlist holds every kind of name; the store is then emptied for each test.
class FeaturesTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        play(R"(sketch
[legend]
V = vazu
R = rock
F = flag
v = text_vazu
r = text_rock
f = text_flag
x = text_text
l = text_level
a = text_all
g = text_group
e = text_empty
[grid]
VRF....
v.r.f.x
l.a.g.e
)");
        g_features = FeatureState{};
    }
    static std::vector<std::string> triples(const std::vector<RulePtr>& list) {
        std::vector<std::string> out;
        for (const RulePtr& r : list)
            out.push_back(r->triple[0] + " " + r->triple[1] + " " + r->triple[2]);
        return out;
    }
    static const std::vector<RulePtr>& under(const std::string& word) {
        return g_features.featureindex[word];
    }
};

TEST_F(FeaturesTest, IndexesARuleUnderEffectVerbAndTargetOnce) {
    addoption({"vazu", "is", "vazu"}, {}, {{1}, {2}, {3}});
    EXPECT_EQ(under("vazu").size(), 1u);
    EXPECT_EQ(under("is").size(), 1u);
    addbaserule("text", "is", "text");
    EXPECT_EQ(under("text").size(), 2u);
    ASSERT_EQ(g_features.features.size(), 2u);
    // One record, seen through every table.
    EXPECT_EQ(under("vazu")[0], g_features.features[0]);
    EXPECT_EQ(g_features.visualfeatures.size(), 1u);
    EXPECT_NE(g_features.visualfeatures[0], g_features.features[0]);
}

TEST_F(FeaturesTest, HiddenRulesHaveNoVisibleCopyAndBaseRulesTouchNoOtherTable) {
    addoption({"rock", "is", "push"}, {}, {}, false);
    addbaserule("rock", "on", "all", {{"near", {"all"}}});
    EXPECT_TRUE(g_features.visualfeatures.empty());
    EXPECT_TRUE(g_features.condfeatureindex.empty());
    EXPECT_EQ(g_features.features[1]->conds[0].params, std::vector<std::string>{"all"});
    EXPECT_EQ(g_features.features[1]->tags, std::vector<std::string>{"base"});
}

TEST_F(FeaturesTest, ATripleWithAMissingWordStoresNothing) {
    addoption({"vazu", "", "you"}, {}, {});
    EXPECT_TRUE(g_features.features.empty());
    EXPECT_TRUE(g_features.featureindex.empty());
}

TEST_F(FeaturesTest, ConditionIndexHoldsEachRuleOncePerWordWithoutNot) {
    addoption({"vazu", "is", "you"},
              {{"on", {"rock"}}, {"not on", {"flag"}}, {"lonely", {}}, {"(not near", {"rock"}}},
              {});
    const auto& cfi = g_features.condfeatureindex;
    EXPECT_EQ(cfi.at("on").size(), 1u);
    EXPECT_EQ(cfi.at("lonely").size(), 1u);
    EXPECT_EQ(cfi.at("(not near").size(), 1u); // OR marks stay part of the key
    EXPECT_EQ(cfi.count("not on"), 0u);
}

TEST_F(FeaturesTest, AllParametersBecomeTheNamesPresentWhileTheVisibleCopyKeepsAll) {
    addoption({"vazu", "is", "you"}, {{"on", {"all"}}, {"near", {"not all", "rock"}}}, {});
    const Rule& r = *g_features.features[0];
    // Special nouns of the short list are left out; LEVEL is a name like any other here.
    EXPECT_EQ(sorted(r.conds[0].params), sorted({"vazu", "rock", "flag", "level"}));
    EXPECT_EQ(r.conds[1].params, (std::vector<std::string>{"empty", "text", "rock"}));
    EXPECT_EQ(g_features.visualfeatures[0]->conds[0].params, (std::vector<std::string>{"all"}));
}

TEST_F(FeaturesTest, GroupMentionsAreCollected) {
    addoption({"group", "is", "push"}, {}, {});
    addoption({"rock", "is", "not group2"}, {}, {});
    addoption({"rock", "is", "push"}, {{"near", {"not group"}}}, {});
    addoption({"rock", "is", "win"}, {{"near", {"flag"}}}, {});
    EXPECT_EQ(triples(g_features.groupfeatures),
              (std::vector<std::string>{"group is push", "rock is not group2", "rock is push"}));
}

TEST_F(FeaturesTest, NotSubjectSpreadsOverTheOtherObjectNames) {
    addoption({"rock", "is", "you"}, {}, {});
    addoption({"not vazu", "is", "you"}, {{"near", {"all"}}}, {{11}, {12}, {13}}, true,
              std::nullopt, {"kept"});
    std::vector<std::string> spread;
    for (size_t i = 2; i < g_features.features.size(); ++i)
        spread.push_back(triples({g_features.features[i]})[0]);
    // No rule for text, empty, level, all or a group.
    EXPECT_EQ(sorted(spread), sorted({"rock is you", "flag is you"}));
    EXPECT_EQ(g_features.visualfeatures.size(), 2u);

    // Filed under the position of NOT VAZU IS YOU in the index of "you".
    ASSERT_EQ(under("you")[1]->triple[0], "not vazu");
    const auto& filed = g_features.notfeatures.at("you").at(1);
    ASSERT_EQ(filed.size(), 2u);
    for (const RulePtr& r : filed) {
        EXPECT_EQ(r->ids, (IdLists{{11}, {12}, {13}}));
        EXPECT_EQ(r->tags, std::vector<std::string>{"kept"});
        // The source's conditions as they stood after its ALL was replaced.
        EXPECT_EQ(r->conds[0].params, g_features.features[1]->conds[0].params);
        EXPECT_NE(&r->conds, &g_features.features[1]->conds);
    }
}

// The rules spread from one source are filed in the lists of its effect, verb, NOT source and
// condition words that the first of them found: each list must read as if every spread rule
// had been filed on its own, a repeated condition word (NEAR, NOT NEAR) once per rule.
TEST_F(FeaturesTest, SpreadRulesAreFiledInEveryListOfTheirWords) {
    addoption({"rock", "is", "push"}, {}, {});
    addoption({"not vazu", "is", "push"},
              {{"near", {"flag"}}, {"not near", {"group"}}, {"lonely", {}}}, {{11}, {12}, {13}});
    const std::vector<RulePtr>& all = g_features.features;
    ASSERT_EQ(triples(all), (std::vector<std::string>{"rock is push", "not vazu is push",
                                                      "flag is push", "rock is push"}));
    const RulePtr plain = all[0], source = all[1], flag = all[2], rock = all[3];
    using List = std::vector<RulePtr>;
    EXPECT_EQ(under("push"), (List{plain, source, flag, rock}));
    EXPECT_EQ(under("is"), (List{plain, source, flag, rock}));
    EXPECT_EQ(under("not vazu"), (List{source}));
    EXPECT_EQ(under("flag"), (List{flag}));
    EXPECT_EQ(under("rock"), (List{plain, rock}));
    EXPECT_EQ(g_features.condfeatureindex.at("near"), (List{source, flag, rock}));
    EXPECT_EQ(g_features.condfeatureindex.at("lonely"), (List{source, flag, rock}));
    EXPECT_EQ(g_features.condfeatureindex.size(), 2u);
    EXPECT_EQ(g_features.notfeatures.at("push").at(1), (List{flag, rock}));
    EXPECT_EQ(g_features.notfeatures.size(), 1u);
    EXPECT_EQ(g_features.groupfeatures, (List{source, flag, rock}));

    // A second source of the same words files its own spread rules after the first's.
    addoption({"not flag", "is", "push"}, {{"lonely", {}}}, {{21}, {22}, {23}});
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(triples({all[5], all[6]}),
              (std::vector<std::string>{"rock is push", "vazu is push"}));
    EXPECT_EQ(under("push"), (List{plain, source, flag, rock, all[4], all[5], all[6]}));
    EXPECT_EQ(g_features.condfeatureindex.at("near"), (List{source, flag, rock}));
    EXPECT_EQ(g_features.condfeatureindex.at("lonely"),
              (List{source, flag, rock, all[4], all[5], all[6]}));
    EXPECT_EQ(g_features.notfeatures.at("push").at(4), (List{all[5], all[6]}));
    EXPECT_EQ(all[6]->ids, (IdLists{{21}, {22}, {23}}));
}

TEST_F(FeaturesTest, NotAllAndGroups) {
    struct Case {
        Triple rule;
        std::vector<std::string> spread;
        size_t grouped;
    };
    const std::vector<Case> cases = {
        {{"not all", "is", "you"}, {"empty is you", "text is you"}, 0},
        {{"not all", "is", "group"}, {"empty is group", "text is group"}, 3},
        {{"not group", "is", "you"}, {}, 1},
        {{"not vazu", "is", "group"}, {}, 1},
        {{"not ghost", "is", "you"}, {}, 0}, // a name absent from the level
    };
    for (const Case& c : cases) {
        g_features = FeatureState{};
        addoption(c.rule, {}, {});
        std::vector<std::string> spread = triples(g_features.features);
        spread.erase(spread.begin());
        EXPECT_EQ(sorted(spread), sorted(c.spread)) << c.rule[0];
        EXPECT_EQ(g_features.groupfeatures.size(), c.grouped) << c.rule[0];
    }
}

// While a nouns memo lives the level's nouns are found once for every spread: each NOT source
// must still spread over every other noun in the object list's order, ALL over all of them, and
// a memo must not hand a later one (or a spread after it) the nouns of its own time.
TEST_F(FeaturesTest, ANounsMemoSpreadsAsTheNounsOfTheLevelThen) {
    const std::vector<Triple> rules = {{"not vazu", "is", "you"},
                                       {"rock", "is", "push"},
                                       {"not rock", "is", "push"},
                                       {"not flag", "has", "vazu"},
                                       {"not level", "is", "win"}};
    const auto build = [&](bool memo) {
        g_features = FeatureState{};
        std::optional<LevelNounsMemo> m;
        if (memo) m.emplace();
        for (const Triple& t : rules)
            addoption(t, {}, {});
        std::vector<std::string> out = triples(g_features.features);
        out.push_back("nouns:");
        for (const std::string& n : levelnouns())
            out.push_back(n);
        return out;
    };
    const std::vector<std::string> plain = build(false);
    EXPECT_EQ(plain, (std::vector<std::string>{
                         "not vazu is you", "flag is you", "rock is you", "rock is push",
                         "not rock is push", "flag is push", "vazu is push", "not flag has vazu",
                         "rock has vazu", "vazu has vazu", "not level is win", "flag is win",
                         "rock is win", "vazu is win", "nouns:", "flag", "rock", "vazu"}));
    EXPECT_EQ(build(true), plain);

    // A noun that joins the level after a memo is seen by the next memo and without one; the
    // store is emptied as a rebuild empties it, which keeps the memo's room.
    create("key", 6, 0, 0);
    for (bool memo : {true, false}) {
        resetfeatures();
        std::optional<LevelNounsMemo> m;
        if (memo) m.emplace();
        addoption({"not vazu", "is", "stop"}, {}, {});
        EXPECT_EQ(triples(g_features.features),
                  (std::vector<std::string>{"not vazu is stop", "flag is stop", "key is stop",
                                            "rock is stop"}))
            << memo;
        EXPECT_EQ(levelnouns(), (std::vector<std::string>{"flag", "key", "rock", "vazu"})) << memo;
    }
}

TEST_F(FeaturesTest, CopyruleIsDeep) {
    Rule r{{"vazu", "is", "you"}, {{"on", {"rock"}}}, {{1}, {2}, {3}}, {"mimic"}};
    RulePtr c = copyrule(r);
    c->conds[0].params[0] = "flag";
    c->ids[0][0] = 9;
    c->tags.push_back("base");
    c->triple[2] = "win";
    EXPECT_EQ(r.conds[0].params[0], "rock");
    EXPECT_EQ(r.ids[0][0], 1);
    EXPECT_EQ(r.tags.size(), 1u);
    EXPECT_EQ(r.triple[2], "you");
}

// A rule's id lists keep a few words within the record and go to the heap past them: every
// shape reads back the lists it was given, through copies, moves, appends and refills.
TEST(IdListsTest, ListsReadBackAsGivenWithinTheRecordAndPastIt) {
    using Shape = std::vector<std::vector<ObjectId>>;
    const auto build = [](const Shape& shape) {
        IdLists out;
        for (const auto& list : shape)
            out.push_back(list);
        return out;
    };
    const auto read = [](const IdLists& lists) {
        Shape out;
        for (const auto& list : lists)
            out.emplace_back(list.begin(), list.end());
        return out;
    };
    Shape many(20), eight, nine;
    for (int i = 0; i < 20; ++i)
        many[static_cast<size_t>(i)] = {100 + i, 200 + i};
    for (int i = 0; i < 9; ++i)
        (i < 8 ? eight : nine).push_back({i + 1});
    nine.insert(nine.begin(), eight.begin(), eight.end());
    const std::vector<Shape> shapes = {
        {}, {{5}}, {{1}, {2}, {3}}, eight, nine, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, many, {{}, {7}, {}},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        const Shape& shape = shapes[i];
        const IdLists lists = build(shape);
        EXPECT_EQ(read(lists), shape);
        EXPECT_EQ(lists.size(), shape.size());
        EXPECT_EQ(lists.empty(), shape.empty());
        EXPECT_EQ(lists, build(shape));

        IdLists copied(lists);
        EXPECT_EQ(read(copied), shape);
        IdLists moved(std::move(copied));
        EXPECT_EQ(read(moved), shape);
        for (const Shape& before : shapes) {
            IdLists assigned = build(before);
            assigned = lists;
            EXPECT_EQ(read(assigned), shape);
            IdLists movedinto = build(before);
            movedinto = build(shape);
            EXPECT_EQ(read(movedinto), shape);

            IdLists joined = build(before);
            joined.append(lists);
            Shape both = before;
            both.insert(both.end(), shape.begin(), shape.end());
            EXPECT_EQ(read(joined), both);

            IdLists refilled = build(before);
            refilled.clear();
            EXPECT_TRUE(refilled.empty());
            for (const auto& list : shape)
                refilled.push_back(list);
            EXPECT_EQ(read(refilled), shape);
            EXPECT_EQ(refilled == lists, true);
            EXPECT_EQ(build(before) == lists, before == shape);
        }
        // A write through a list lands in that list only.
        IdLists written = build(shape);
        if (!shape.empty() && !shape.back().empty()) {
            written[shape.size() - 1][0] = -5;
            Shape want = shape;
            want.back()[0] = -5;
            EXPECT_EQ(read(written), want);
            EXPECT_EQ(read(lists), shape);
        }
    }
    // The same ids split into other lists are other lists.
    EXPECT_NE(build({{1, 2}}), build({{1}, {2}}));
}

TEST_F(FeaturesTest, ComparerulesLooksAtTheTripleOnly) {
    EXPECT_TRUE(comparerules({"vazu", "is", "you"}, {"vazu", "is", "you"}));
    EXPECT_FALSE(comparerules({"vazu", "is", "you"}, {"you", "is", "vazu"}));
    EXPECT_FALSE(comparerules({"vazu", "is", "you"}, {"vazu", "has", "you"}));
}

// "word:param,param" per condition.
std::vector<std::string> words(const CondList& conds) {
    std::vector<std::string> out;
    for (const Condition& c : conds) {
        std::string w = c.word + ":";
        for (size_t i = 0; i < c.params.size(); ++i)
            w += (i ? "," : "") + c.params[i];
        out.push_back(w);
    }
    return out;
}

TEST(Invertconds, NegatesAListAsOneOrGroup) {
    struct Case {
        CondList in;
        std::string target;
        std::vector<std::string> out;
        bool crash, never;
    };
    const std::vector<Case> cases = {
        {{}, "", {"never:"}, false, true},
        {{{"on", {"rock"}}}, "", {"(not on):rock"}, false, false},
        {{{"on", {"rock"}}, {"not near", {"vazu"}}},
         "",
         {"(not on:rock", "near):vazu"},
         false,
         false},
        {{{"(not on", {"rock"}}, {"near)", {"vazu"}}},
         "",
         {"(on:rock", "not near):vazu"},
         false,
         false},
        {{{"never", {}}}, "", {"(not never):"}, false, false},
        {{{"feeling", {"you"}}}, "not you", {}, true, false},
        {{{"not feeling", {"you"}}}, "not you", {}, false, false},
        {{{"feeling", {"you", "push"}}, {"lonely", {}}},
         "not you",
         {"(not feeling:push", "not lonely):"},
         true,
         false},
        {{{"feeling", {"you"}}}, "", {"(not feeling):you"}, false, false},
    };
    for (const Case& c : cases) {
        InvertedConds r = invertconds(c.in, nullptr, c.target);
        EXPECT_EQ(words(r.conds), c.out);
        EXPECT_EQ(r.crash, c.crash);
        EXPECT_EQ(r.never, c.never);
    }
}

TEST(Invertconds, AGivenListComesFirstAndIsNotMarked) {
    const CondList db = {{"lonely", {}}};
    InvertedConds r = invertconds({{"on", {"rock"}}}, &db);
    EXPECT_EQ(words(r.conds), (std::vector<std::string>{"lonely:", "(not on):rock"}));
}

} // namespace
} // namespace rg
