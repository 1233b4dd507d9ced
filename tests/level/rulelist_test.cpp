/*
 * Checks the rule list that writerules draws: which rules get a line, how a line is worded, how
 * equal lines merge and where the columns stand. Tests put rules straight into
 * g_features.visualfeatures, call write(), and compare the text and position of the host_drawtext
 * calls it collects. The heading is always entry 0 of a non-empty result, so the rule lines start
 * at 1. Cases that loop must empty g_features first, or the rules of the previous case would be
 * listed too.
 */
#include "engine/engine.hpp"
#include "fixture.hpp"
#include "level/load.hpp"
#include "level/rulelist.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rg {
namespace {

// The anchor handed to writerules: the heading lands exactly here, and the columns spread evenly
// to both sides of X.
constexpr double X = 400, Y = 100;

struct Written {
    std::string text;
    double x, y;
};

class RuleListTest : public GameTest {
  protected:
    // The base set-up runs first so that these values stand over whatever it prepares. The
    // expected positions below are worked out from this width and unit size.
    void SetUp() override {
        GameTest::SetUp();
        g_features = {};
        g_load.screenw = 800;
        g_load.f_tilesize = 24;
    }
    // A rule as the rule engine keeps it for display, spelled by one text unit.
    void addrule(const std::string& target, const std::string& verb, const std::string& effect,
                 CondList conds = {}, std::vector<std::string> tags = {}, bool visible = true) {
        // Visibility is set on the spelling text and not on the rule, as that is where the list
        // looks when it decides whether the rule is shown.
        ObjectId text = host_create("text_" + target);
        getobject(text)->visible = visible;
        auto r = std::make_shared<Rule>();
        r->triple = {target, verb, effect};
        r->conds = std::move(conds);
        r->ids = {{text}};
        r->tags = std::move(tags);
        g_features.visualfeatures.push_back(r);
    }
    // The targets differ by number so that no two lines are equal; equal ones would merge and the
    // count of lines would fall short of n.
    void distinctrules(int n) {
        for (int i = 0; i < n; ++i)
            addrule("thing" + std::to_string(i), "is", "push");
    }
    std::vector<Written> write() {
        // The call log keeps earlier calls as well, so only those after this mark belong to this
        // drawing. That lets one test write several times.
        const size_t mark = engine().calls.mark();
        writerules(0, "pause", X, Y);
        std::vector<Written> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_drawtext") {
                EXPECT_EQ(c.num(1), 0);        // owner
                EXPECT_EQ(c.text(4), "pause"); // the menu removes them with its parts
                EXPECT_EQ(c.num(5), 1);        // centred
                EXPECT_EQ(c.num(6), 2);        // draw layer
                out.push_back({c.text(0), c.num(2), c.num(3)});
            }
        return out;
    }
};

TEST_F(RuleListTest, NothingAtAllWithoutRules) {
    EXPECT_TRUE(write().empty());
}

// Three ways for a rule to have no visible spelling: its text is hidden, its text was removed, or
// it has no ids. Such rules still count as rules, so the heading appears, unlike with an empty
// list.
TEST_F(RuleListTest, HeadingAloneWhenNoSpellingTextIsVisible) {
    addrule("rock", "is", "push", {}, {}, false);
    addrule("vazu", "is", "you");
    host_remove(g_features.visualfeatures.back()->ids[0][0]); // its text is gone since
    auto r = std::make_shared<Rule>();
    r->triple = {"flag", "is", "win"}; // no spelling text at all
    g_features.visualfeatures.push_back(r);
    const auto w = write();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text, "Rules:");
    EXPECT_EQ(w[0].x, X);
    EXPECT_EQ(w[0].y, Y);
}

TEST_F(RuleListTest, LineTexts) {
    struct Case {
        const char* what;
        std::array<std::string, 3> triple;
        CondList conds;
        std::vector<std::string> tags;
        std::string custom;
        std::string line;
    };
    // Condition words without parameters go before the target and those with parameters after it,
    // while "&" joins both parameters and successive conditions. A custom word replaces the words
    // one for one but leaves "&" standing: "lonely vazu on rock & tree is win" has seven words and
    // becomes seven times "word".
    const Case cases[] = {
        {"plain", {"rock", "is", "push"}, {}, {}, "", "rock is push"},
        {"prefix and infix",
         {"vazu", "is", "win"},
         {{"lonely", {}}, {"on", {"rock", "tree"}}},
         {},
         "",
         "lonely vazu on rock & tree is win"},
        {"two infix",
         {"vazu", "is", "win"},
         {{"on", {"rock"}}, {"near", {"tree"}}},
         {},
         "",
         "vazu on rock & near tree is win"},
        {"shown names, negation kept",
         {"rock", "is", "not nudgeright"},
         {{"not on", {"not falldown"}}},
         {},
         "",
         "rock not on not fall down is not nudge right"},
        {"mimic mark",
         {"rock", "mimic", "keke"},
         {},
         {"base", "mimic"},
         "",
         "rock mimic keke (mimic)"},
        {"custom word", {"rock", "is", "push"}, {}, {}, "word", "word word word"},
        {"custom word everywhere",
         {"vazu", "is", "win"},
         {{"lonely", {}}, {"on", {"rock", "tree"}}},
         {},
         "word",
         "word word word word & word word word"},
    };
    for (const Case& c : cases) {
        g_features = {};
        // The custom word is read from the level store, so the file is written first and the store
        // bound to it afterwards, anew for each case.
        writeuserfile("Worlds/t/x.ld", "[general]\ncustomruleword=" + c.custom + "\n");
        host_setfile("level", "Data/Worlds/t/x.ld");
        addrule(c.triple[0], c.triple[1], c.triple[2], c.conds, c.tags);
        const auto w = write();
        ASSERT_EQ(w.size(), 2u) << c.what;
        EXPECT_EQ(w[1].text, c.line) << c.what;
    }
}

// Merging compares the finished line, not the rule, and keeps the place of the first occurrence.
// Four rules therefore give three lines, with the counted one on top.
TEST_F(RuleListTest, IdenticalLinesMergeWithACount) {
    addrule("rock", "is", "push");
    addrule("vazu", "is", "you");
    addrule("rock", "is", "push");
    addrule("rock", "is", "push", {}, {"mimic"}); // the mark makes it another line
    const auto w = write();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1].text, "2 x rock is push");
    EXPECT_EQ(w[2].text, "vazu is you");
    EXPECT_EQ(w[3].text, "rock is push (mimic)");
}

// Screen 800 wide, interface unit 24: a line step of 19.2; two columns are 240 wide, four
// columns share 752 and are 188 wide.
TEST_F(RuleListTest, ColumnsAndOverflow) {
    struct Place {
        size_t index; // in the written texts, the heading being 0
        std::string text;
        double x, y;
    };
    struct Case {
        int lines;
        size_t written; // heading included
        std::vector<Place> places;
    };
    // A column takes 12 lines. The 13th opens a second column, giving centres at X - 120 and X +
    // 120. Four columns of 188 have centres 94 and 282 from X. Their 48 places hold 47 lines
    // plain; from 48 on the last place shows the number left out, so 60 rules show 47 and "(+
    // 13)".
    const Case cases[] = {
        {12, 13, {{1, "thing0 is push", X, Y + 19.2}, {12, "thing11 is push", X, Y + 12 * 19.2}}},
        {13,
         14,
         {{1, "thing0 is push", X - 120, Y + 19.2},
          {12, "thing11 is push", X - 120, Y + 12 * 19.2},
          {13, "thing12 is push", X + 120, Y + 19.2}}},
        {47,
         48,
         {{1, "thing0 is push", X - 282, Y + 19.2},
          {13, "thing12 is push", X - 94, Y + 19.2},
          {47, "thing46 is push", X + 282, Y + 11 * 19.2}}},
        {48,
         49,
         {{47, "thing46 is push", X + 282, Y + 11 * 19.2}, {48, "(+ 1)", X + 282, Y + 12 * 19.2}}},
        {60, 49, {{48, "(+ 13)", X + 282, Y + 12 * 19.2}}},
    };
    for (const Case& c : cases) {
        g_features = {};
        distinctrules(c.lines);
        const auto w = write();
        ASSERT_EQ(w.size(), c.written) << c.lines;
        for (const Place& p : c.places) {
            EXPECT_EQ(w[p.index].text, p.text) << c.lines;
            EXPECT_NEAR(w[p.index].x, p.x, 1e-9) << c.lines << " " << p.text;
            EXPECT_NEAR(w[p.index].y, p.y, 1e-9) << c.lines << " " << p.text;
        }
        // The line numbered 47 would be the 48th, whose place the overflow note takes, so it must
        // not appear in any case.
        for (const Written& t : w)
            EXPECT_NE(t.text, "thing47 is push") << c.lines;
    }
}

// 37 lines are one more than three columns of 12 hold, so four columns are used. Each is (400 -
// 48) / 4 = 88 wide, which puts the first centre at X - 176 + 44 and the last at X + 88 + 44.
TEST_F(RuleListTest, NarrowScreenLimitsTheColumns) {
    g_load.screenw = 400; // four columns share 400 - 48
    distinctrules(37);
    const auto w = write();
    ASSERT_EQ(w.size(), 38u);
    EXPECT_NEAR(w[1].x, X - 2 * 88 + 44, 1e-9);
    EXPECT_NEAR(w[37].x, X + 88 + 44, 1e-9);
}

} // namespace
} // namespace rg
