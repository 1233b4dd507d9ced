/*
 * Checks the level module's seeded draws, the seed setting, the erase check for section headers,
 * the note frequency table and the special nouns. The draw tests share one pattern: pick a seeding
 * type, put a number in g_random.Fixedseed, draw, then put the same number back and expect the
 * same result. The seeding type has to be chosen before drawing or seeding, because it decides
 * whether Fixedseed takes part at all. Fixedseed is global state, so each draw test sets it for
 * itself.
 */
#include "fixture.hpp"
#include "level/random.hpp"
#include "level/values.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

using RandomTest = GameTest;

// Under types 1 and 2 a draw depends on Fixedseed alone and replaces it with the next seed. Both
// the value and that next seed are compared, since a difference in the seed would only show one
// draw later. The seeds include 0 and the largest 32-bit int, where the step to the next seed must
// still not turn negative.
TEST_F(RandomTest, SameSeedGivesSameDrawAndSameNextSeed) {
    for (int type : {1, 2}) {
        setseedingtype(type);
        for (int seed : {0, 1, 100, 2147483647}) {
            g_random.Fixedseed = seed;
            int a = fixedrandom(0, 3);
            int nexta = g_random.Fixedseed;
            plainrandom(0, 1000); // draws outside the chain do not disturb it
            g_random.Fixedseed = seed;
            EXPECT_EQ(fixedrandom(0, 3), a) << "type " << type << " seed " << seed;
            EXPECT_EQ(g_random.Fixedseed, nexta);
            EXPECT_GE(a, 0);
            EXPECT_LE(a, 3);
            EXPECT_GE(nexta, 0);
        }
    }
}

TEST_F(RandomTest, ChainReplaysASequenceOfDraws) {
    setseedingtype(1);
    g_random.Fixedseed = 4242;
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(fixedrandom(1, 100));
    g_random.Fixedseed = 4242;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(fixedrandom(1, 100), first[static_cast<size_t>(i)]);
    // Different seeds give a different sequence (not merely a shifted one).
    g_random.Fixedseed = 4243;
    std::vector<int> other;
    for (int i = 0; i < 20; ++i)
        other.push_back(fixedrandom(1, 100));
    EXPECT_NE(first, other);
}

// With type 0 the draws still keep to their range but neither advance nor reset Fixedseed, so 77
// is still there after ten of them.
TEST_F(RandomTest, TypeZeroLeavesTheChainAlone) {
    setseedingtype(0);
    g_random.Fixedseed = 77;
    for (int i = 0; i < 10; ++i) {
        int v = fixedrandom(2, 4);
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 4);
    }
    EXPECT_EQ(g_random.Fixedseed, 77);
}

// Bounds given high first are the same request as low first: (6, 1) and (1, 6) from seed 9 give
// one value and one next seed. Equal bounds leave a single possible value.
TEST_F(RandomTest, LowAboveHighDrawsFromTheSameRangeTurnedRound) {
    setseedingtype(1);
    g_random.Fixedseed = 9;
    int a = fixedrandom(6, 1);
    int nexta = g_random.Fixedseed;
    g_random.Fixedseed = 9;
    EXPECT_EQ(fixedrandom(1, 6), a);
    EXPECT_EQ(g_random.Fixedseed, nexta);
    EXPECT_EQ(fixedrandom(5, 5), 5);
}

TEST_F(RandomTest, SeedingFromATextAndFromTheHost) {
    setseedingtype(2);
    setfixedrandom("hello"); // no units registered yet
    EXPECT_EQ(g_random.Fixedseed, 0);
    ObjectRecord* a = getobject(host_create("object000"));
    ObjectRecord* b = getobject(host_create("object000"));
    // The list holds a twice, and repeats count: five letters times three entries agrees with the
    // 15 expected below, while no units or an empty text gives 0.
    g_units.units = {a, b, a};
    setfixedrandom("hello");
    EXPECT_EQ(g_random.Fixedseed, 15);
    setfixedrandom("");
    EXPECT_EQ(g_random.Fixedseed, 0);
    int v = fixedrandom(0, 10); // the chain works from 0 too
    EXPECT_GE(v, 0);

    setseedingtype(1);
    setfixedrandom("ignored");
    // Type 1 ignores the text and asks the host for a random number, so only the lower bound and
    // the recorded call can be checked.
    EXPECT_GE(g_random.Fixedseed, 1);
    EXPECT_EQ(engine().calls.count("host_random") >= 1, true);

    setseedingtype(0);
    g_random.Fixedseed = 5;
    setfixedrandom("anything");
    EXPECT_EQ(g_random.Fixedseed, 5);
}

TEST_F(RandomTest, OverrideStampsTheOpenRecord) {
    g_undo.undobuffer.clear();
    newundo();
    g_random.Fixedseed = 31337;
    overrideundoseeding();
    EXPECT_EQ(g_undo.undobuffer.front().fixedseed, 31337);
}

TEST_F(RandomTest, EraseSafety) {
    struct Case {
        const char* header;
        bool erasable;
        const char* name;
    };
    const Case cases[] = {
        {"[tovi]", false, "tovi"},
        {"[tovi_prize]", false, "tovi_prize"},
        {"[new_adv_done_single]", false, "new_adv_done_single"},
        {"[museum_converts]", false, "museum_converts"},
        {"[tovi_m_clears]", false, "tovi_m_clears"},
        {"[tovi_map1_convert]", false, "tovi_map1_convert"},
        {"[new_adv_x_convert]", false, "new_adv_x_convert"},
        {"[tovi__convert]", true, "tovi__convert"}, // 13 characters: not a map's section
        {"[mypack_prize]", true, "mypack_prize"},
        {"[mypack]", true, "mypack"},
        {"[tovi_extra]", true, "tovi_extra"},
    };
    // The check returns the verdict with the header's name stripped of its brackets, and also
    // raises an alert joining header and name, whichever way the verdict goes.
    for (const Case& c : cases) {
        auto [ok, name] = checkerasesafety(c.header);
        EXPECT_EQ(ok, c.erasable) << c.header;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(engine().calls.of("host_alert").back().text(0),
                  std::string(c.header) + ", " + c.name);
    }
}

TEST_F(RandomTest, NoteFrequencies) {
    const auto& f = play_data.freqs;
    EXPECT_EQ(f.size(), 81u);
    EXPECT_EQ(f.at("a4"), 24000);
    EXPECT_EQ(f.at("a5"), 48000);
    EXPECT_EQ(f.at("c4"), 14270); // 24000 * 2^(-9/12), rounded down
    EXPECT_EQ(f.at("a"), f.at("a5"));
    // The octave digit stays with the spelled letter, so bsharp5 equals c5 and not c6, and cflat4
    // equals b4 in the same octave.
    EXPECT_EQ(f.at("bsharp5"), f.at("c5"));
    EXPECT_EQ(f.at("bsharp4"), f.at("c4"));
    EXPECT_EQ(f.at("fflat4"), f.at("e4"));
    EXPECT_EQ(f.at("cflat4"), f.at("b4"));
    EXPECT_EQ(f.at("dflat4"), f.at("csharp4"));
    EXPECT_EQ(f.at("aflat4"), f.at("gsharp4"));
    EXPECT_EQ(f.at("esharp6"), f.at("f6"));
    EXPECT_EQ(f.at("dflat"), f.at("csharp"));
    for (const char* absent : {"bsharp6", "cflat6", "bflat6"})
        EXPECT_EQ(f.count(absent), 0u) << absent;
    for (const auto& [note, hz] : f) {
        // Doubling may miss by one because frequencies are rounded down: e4 at 17979.68 is kept as
        // 17979, which doubles to 35958, while an octave higher 35959.37 is kept as 35959.
        if (note.back() != '4') continue;
        std::string up = note.substr(0, note.size() - 1) + "5";
        if (f.count(up)) {
            EXPECT_NEAR(f.at(up), 2 * hz, 1) << note;
        }
    }
}

TEST_F(RandomTest, SpecialNouns) {
    EXPECT_TRUE(findnoun("group"));
    EXPECT_TRUE(findnoun("group3", NounList::Brief));
    EXPECT_TRUE(findnoun("groupie", NounList::Short)); // every word beginning with group
    EXPECT_TRUE(findnoun("level"));
    EXPECT_FALSE(findnoun("level", NounList::Short));
    EXPECT_FALSE(findnoun("text", NounList::Brief));
    EXPECT_TRUE(findnoun("text", NounList::Objects));
    EXPECT_FALSE(findnoun("group", NounList::Objects));
    EXPECT_TRUE(findnoun("revert", NounList::Conversions));
    EXPECT_FALSE(findnoun("rock"));
}

} // namespace
} // namespace rg
