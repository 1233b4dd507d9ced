/*
 * Pins the constant tables and the small functions that read them: directions, keys, colours, name
 * prompts, control glyphs, letters, sounds and the old sprite sheet. Sizes are checked beside
 * sample entries, so an entry added, lost or moved is noticed. The particle tests go further and
 * run particle_extra_step on a fresh engine object, with ScriptedDraw in place of the random
 * source. There the order of the scripted numbers is part of the contract, because a step takes
 * its draws one after another.
 */
#include "level/values.hpp"

#include "engine/engine.hpp"
#include "level/constants.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace {

using rg::PaletteColour;
using rg::Vec2;

// Hands out scripted results in order; each must lie in the range asked for.
struct ScriptedDraw {
    explicit ScriptedDraw(std::initializer_list<int> r) : results(r) {}
    std::deque<int> results;

    // The returned function holds a pointer to this object and uses up its results, so the
    // ScriptedDraw must outlive every call made through it.
    rg::RandomDraw fn() {
        return [this](int low, int high) {
            EXPECT_FALSE(results.empty()) << "unscripted draw " << low << ".." << high;
            // With the script used up, the low bound is returned: the draw is already reported as
            // a failure, and the step can still finish with a value in range.
            int r = results.empty() ? low : results.front();
            if (!results.empty()) results.pop_front();
            EXPECT_GE(r, low);
            EXPECT_LE(r, high);
            return r;
        };
    }
};

// Each test gets a reset engine and one new particle. The reset comes first, because both the id
// and the record pointer belong to the engine it sets up.
class ValuesParticles : public ::testing::Test {
  protected:
    void SetUp() override {
        rg::EngineOptions opts;
        opts.log_to_stderr = false;
        rg::engine_reset(opts);
        id = rg::host_specialcreate("Level_particle");
        p = rg::getobject(id);
    }
    rg::ObjectId id = 0;
    rg::ObjectRecord* p = nullptr;
};

TEST(ValuesDirections, ReadingAndFacingDifferInRowsTwoAndFour) {
    // Facing 1 is up on screen; reading direction 2 (index 1) is down the page.
    EXPECT_EQ(rg::ndirs[1], (Vec2{0, -1}));
    EXPECT_EQ(rg::dirs[1], (Vec2{0, 1}));
    EXPECT_EQ(rg::ndirs[3], (Vec2{0, 1}));
    EXPECT_EQ(rg::dirs[3], (Vec2{0, -1}));
    // The two tables differ only in the sign of y at indices 1 and 3; the horizontal entries and
    // the still one at index 4 agree.
    for (int i : {0, 2, 4})
        EXPECT_EQ(rg::ndirs[i], rg::dirs[i]) << i;
    EXPECT_EQ(rg::dirs[0], (Vec2{1, 0}));
    EXPECT_EQ(rg::ndirs[4], (Vec2{0, 0}));
}

TEST(ValuesDirections, DiagonalTablesStartWithFacingsAndEndStill) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rg::dirs_diagonals[i], rg::ndirs[i]);
        EXPECT_EQ(rg::dirs_diagonals_[i], rg::ndirs[i]);
    }
    // The diagonals come in a different order in each table: (1,1) is at index 4 in one and at 7
    // in the other, so an index must not be carried from one to the other.
    EXPECT_EQ(rg::dirs_diagonals[4], (Vec2{1, 1}));
    EXPECT_EQ(rg::dirs_diagonals_[4], (Vec2{1, -1}));
    EXPECT_EQ(rg::dirs_diagonals_[7], (Vec2{1, 1}));
    EXPECT_EQ(rg::dirs_diagonals[8], (Vec2{0, 0}));
    EXPECT_EQ(rg::dirs_diagonals_[8], (Vec2{0, 0}));
    // Both list the same eight neighbours.
    std::set<Vec2> a(rg::dirs_diagonals.begin(), rg::dirs_diagonals.end());
    // A set drops order and repeats. Nine distinct entries are the eight neighbours and the still
    // one, so equal sets mean that only the order differs.
    std::set<Vec2> b(rg::dirs_diagonals_.begin(), rg::dirs_diagonals_.end());
    EXPECT_EQ(a.size(), 9u);
    EXPECT_EQ(a, b);
}

TEST(ValuesKeys, CommandKeyIds) {
    const std::pair<const char*, int> cases[] = {
        {"right", 0}, {"idle", 4}, {"quit", 7}, {"restart_instant", 8}};
    for (auto [name, id] : cases)
        EXPECT_EQ(rg::keys.at(name), id) << name;
    EXPECT_EQ(rg::keys.size(), 9u);
}

// With one name the look-up takes a role, with two a member of a group. An unknown name gives a
// null pointer, and the colour itself is reached through the pointer.
TEST(ValuesColours, RolesGroupAndLookup) {
    EXPECT_EQ(*rg::find_uicolour("default"), (PaletteColour{0, 3}));
    EXPECT_EQ(*rg::find_uicolour("blocked"), (PaletteColour{2, 2}));
    EXPECT_EQ(*rg::find_uicolour("intro", "presents"), (PaletteColour{1, 4}));
    EXPECT_EQ(*rg::find_uicolour("intro", "dash"), (PaletteColour{0, 3}));
    for (const char* letter : {"r1", "u", "l", "e", "g", "r2", "i", "d"})
        EXPECT_EQ(*rg::find_uicolour("intro", letter), (PaletteColour{4, 1})) << letter;
    EXPECT_EQ(rg::find_uicolour("nosuchrole"), nullptr);
    EXPECT_EQ(rg::find_uicolour("intro", "nosuchletter"), nullptr);
    EXPECT_EQ(rg::find_uicolour("default", "sub"), nullptr); // a role is not a group
    EXPECT_EQ(rg::flowers[4], (PaletteColour{4, 2}));
}

// "world" has to stay last, so a new kind goes in before it and the count of 13 changes with it.
TEST(ValuesParticleTable, ThirteenKindsWithWorldLast) {
    ASSERT_EQ(rg::particletypes.size(), 13u);
    EXPECT_EQ(rg::particletypes.back().name, "world");
    const rg::ParticleType* clouds = rg::find_particletype("clouds");
    ASSERT_NE(clouds, nullptr);
    EXPECT_EQ(clouds->amount, 90);
    EXPECT_EQ(clouds->animation, (std::vector<int>{2, 12}));
    EXPECT_EQ(rg::find_particletype("soot")->extra, rg::ParticleExtra::Bubbles);
    EXPECT_EQ(rg::find_particletype("none"), nullptr);
}

TEST_F(ValuesParticles, GlitterWinningBothDrawsEndsWhite) {
    // The first two draws decide the colours, 1 being a win. Winning both sets 4,2 and then 0,3
    // over it, hence two colour calls with the second one lasting.
    ScriptedDraw d{1, 1, 3};
    rg::particle_extra_step(rg::ParticleExtra::Glitter, *p, d.fn());
    EXPECT_EQ(p->display.colour, (PaletteColour{0, 3}));
    EXPECT_EQ(p->strings[rg::COLOUR], "0,3");
    auto calls = rg::engine().calls.of("host_setcolour");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].num(1), 4);
    EXPECT_EQ(calls[0].num(2), 2);
    EXPECT_DOUBLE_EQ(p->scaleX, 0.6);
}

TEST_F(ValuesParticles, GlitterFirstDrawOnlyRecordsThePairItShows) {
    // The second draw misses, so 4,2 stays. The shown colour and the COLOUR string must name the
    // same pair.
    ScriptedDraw d{1, 2, 2};
    rg::particle_extra_step(rg::ParticleExtra::Glitter, *p, d.fn());
    EXPECT_EQ(p->display.colour, (PaletteColour{4, 2}));
    EXPECT_EQ(p->strings[rg::COLOUR], "4,2");
}

TEST_F(ValuesParticles, GlitterMissingBothKeepsItsColour) {
    // A colour is set beforehand so that one left alone can be told from one that was cleared.
    p->strings[rg::COLOUR] = "3,1";
    ScriptedDraw d{4, 4, 2};
    rg::particle_extra_step(rg::ParticleExtra::Glitter, *p, d.fn());
    EXPECT_EQ(rg::engine().calls.count("host_setcolour"), 0u);
    EXPECT_EQ(p->strings[rg::COLOUR], "3,1");
}

TEST_F(ValuesParticles, StarsOfFrameSevenAreRecolouredAndFaster) {
    p->direction = 7;
    // The smaller first draw goes with the higher speed: 0 gives 1.05 for frame 7, while 5 gives
    // only 0.55 for frame 6 below.
    ScriptedDraw d{0, 2};
    rg::particle_extra_step(rg::ParticleExtra::Stars, *p, d.fn());
    EXPECT_DOUBLE_EQ(p->values[rg::XVEL], 1.05);
    EXPECT_EQ(p->strings[rg::COLOUR], "1,3");

    p->direction = 6;
    // The first half left "1,3" here. Emptying it lets the check below show that frame 6 records
    // no colour.
    p->strings[rg::COLOUR] = "";
    ScriptedDraw d6{5, 2};
    rg::particle_extra_step(rg::ParticleExtra::Stars, *p, d6.fn());
    EXPECT_DOUBLE_EQ(p->values[rg::XVEL], 0.55);
    EXPECT_EQ(p->strings[rg::COLOUR], "");
}

TEST_F(ValuesParticles, SnowIsInFrontAndGrowsWithSpeed) {
    // The negative first draw sends the flake left: -50 becomes a horizontal speed of -5.0, while
    // the fall stays positive at 5.0.
    ScriptedDraw d{-50, 10};
    rg::particle_extra_step(rg::ParticleExtra::Snow, *p, d.fn());
    EXPECT_TRUE(p->flags[rg::INFRONT]);
    EXPECT_DOUBLE_EQ(p->values[rg::XVEL], -5.0);
    EXPECT_DOUBLE_EQ(p->values[rg::YVEL], 5.0);
    EXPECT_DOUBLE_EQ(p->scaleX, 1.0);
    EXPECT_DOUBLE_EQ(p->scaleY, 1.0);
}

TEST_F(ValuesParticles, SparksTakeARedRowAndRecordIt) {
    // The first draw is the vertical speed itself and the second picks the row in column 2: 4
    // gives the pair 2,4, both shown and recorded.
    ScriptedDraw d{-2, 4};
    rg::particle_extra_step(rg::ParticleExtra::Sparks, *p, d.fn());
    EXPECT_DOUBLE_EQ(p->values[rg::YVEL], -2);
    EXPECT_DOUBLE_EQ(p->scaleX, 0.46);
    EXPECT_EQ(p->display.colour, (PaletteColour{2, 4}));
    EXPECT_EQ(p->strings[rg::COLOUR], "2,4");
}

TEST_F(ValuesParticles, CloudsAreFlatterThanWideAndDriftUpLeft) {
    // One draw drives everything. With 20 the width is 1.2, the height nine tenths of that, 1.08,
    // and both speeds are -1.2. A second draw would be reported as unscripted.
    ScriptedDraw d{20};
    rg::particle_extra_step(rg::ParticleExtra::Clouds, *p, d.fn());
    EXPECT_DOUBLE_EQ(p->scaleX, 1.2);
    EXPECT_DOUBLE_EQ(p->scaleY, 1.08);
    EXPECT_DOUBLE_EQ(p->values[rg::XVEL], -1.2);
    EXPECT_DOUBLE_EQ(p->values[rg::YVEL], -1.2);
}

TEST_F(ValuesParticles, WorldSpinsEitherWaySlowerWhenLarger) {
    // The second draw picks the sense of the spin, 1 negative and 2 positive. The first sets the
    // size: 180 gives scale 2.0 and a spin of 1.0, 0 the faster 1.9.
    ScriptedDraw neg{180, 1};
    rg::particle_extra_step(rg::ParticleExtra::World, *p, neg.fn());
    EXPECT_DOUBLE_EQ(p->scaleX, 2.0);
    EXPECT_DOUBLE_EQ(p->values[rg::DIR], -1.0);
    ScriptedDraw pos{0, 2};
    rg::particle_extra_step(rg::ParticleExtra::World, *p, pos.fn());
    EXPECT_DOUBLE_EQ(p->values[rg::DIR], 1.9);
}

TEST(ValuesNameGiving, RepeatedTitlesAndDefaults) {
    EXPECT_EQ(rg::namegivingtitle(8).title, rg::namegivingtitle(6).title);
    EXPECT_EQ(rg::namegivingtitle(8).filters, rg::namegivingtitle(6).filters);
    rg::NameGivingEntry t19 = rg::namegivingtitle(19);
    EXPECT_EQ(t19.title, rg::namegivingtitle(5).title);
    // Entry 19 shares its title with entry 5 but has filters of its own, which are empty. Being
    // present, it does not get the default filters that numbers without an entry do.
    EXPECT_EQ(t19.filters, "");
    EXPECT_EQ(rg::namegivingtitle(5).filters, "lower,minlen1,maxlen12");
    // Entries are numbered from 1 to 19; these lie just outside at both ends and below zero.
    for (int missing : {0, 20, -1}) {
        rg::NameGivingEntry e = rg::namegivingtitle(missing);
        EXPECT_EQ(e.title, "") << missing;
        EXPECT_EQ(e.filters, "lower,maxlen24") << missing;
    }
    EXPECT_EQ(rg::namegivingtitles.size(), 19u);
}

TEST(ValuesBinds, RawNamedAndKeyboardGlyphs) {
    using G = rg::BindGlyph;
    const std::pair<const char*, G> raw[] = {
        {"b0", {1, 0, 0}},     {"b24", {25, 0, 24}},  {"a0", {26, 0, 25}},
        {"a1", {27, 0, 25}},   {"a8", {34, 0, 29}},   {"h0.1", {36, 2, 17}},
        {"h0.4", {39, 2, 19}}, {"h0.8", {43, 2, 18}}, {"b-1", {45, 2, 14}},
    };
    for (auto [name, glyph] : raw)
        EXPECT_EQ(rg::binds.raw.at(name), glyph) << name;
    // The sum follows the groups of names: b0 to b24, a0 to a8, ten hat entries and "b-1". The
    // first glyph number runs on through them, from 1 for "b0" to 45 for "b-1".
    EXPECT_EQ(rg::binds.raw.size(), 25u + 9u + 10u + 1u);
    EXPECT_EQ(rg::binds.named.at("leftx"), (G{14, 2, 11}));
    EXPECT_EQ(rg::binds.named.at("dpleft"), (G{21, 2, 18}));
    EXPECT_EQ(rg::binds.named.size(), 21u);

    const auto& kb = rg::binds.keyboard;
    ASSERT_EQ(kb.size(), 55u);
    EXPECT_EQ(kb[0], "A");
    EXPECT_EQ(kb[26], "1");
    // The digits run from "1" to "0", so zero closes the group at index 35 and does not open it.
    EXPECT_EQ(kb[35], "0");
    EXPECT_EQ(kb[36], "Right");
    EXPECT_EQ(kb[49], "Control");
    EXPECT_EQ(kb[54], "Backspace");
}

TEST(ValuesIcons, ButtonIconFrames) {
    EXPECT_EQ(rg::bicons.at("controls_disablegamepad_off"), 0);
    EXPECT_EQ(rg::bicons.at("dr_arrow"), 10);
    EXPECT_EQ(rg::bicons.at("m_settings_hand_left"), 48);
    EXPECT_EQ(rg::bicons.count("arrow"), 0u);
    // There are 46 names but a frame 48, so the frame numbers have gaps and the size does not tell
    // the next free frame.
    EXPECT_EQ(rg::bicons.size(), 46u);
}

TEST(ValuesLetters, LookupTableGroupsAndFrames) {
    const auto& t = rg::lookup_table;
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(t[i], 'a' + i);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t[26 + i], '0' + i);
    EXPECT_EQ(t[36], 45);
    EXPECT_EQ(t[39], 33);
    EXPECT_EQ(t[50], 129315);
    EXPECT_EQ(t[56], '$');
    EXPECT_EQ(t[57], ' ');
    EXPECT_EQ(t[62], 161);
    EXPECT_EQ(t[63], 191);
    EXPECT_EQ(t[118], 1072);
    EXPECT_EQ(t[156], 305);
    EXPECT_EQ(t[157], 304);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(t[179 + i], 'A' + i);
    EXPECT_EQ(t[205], 59);
    EXPECT_EQ(t[220], 1040);
    EXPECT_EQ(t[251], 1071);
    // No code may appear twice among the entries, so that a letter leads back to a single index.
    std::set<int> distinct(t.begin(), t.end());
    EXPECT_EQ(distinct.size(), 252u);
}

TEST(ValuesPlay, Tunes) {
    EXPECT_EQ(rg::play_data.tunes.size(), 28u);
    EXPECT_EQ(rg::play_data.tunes.at("tovi"), "beep5");
    EXPECT_EQ(rg::play_data.tunes.at("mirror"), "clink");
    EXPECT_EQ(rg::play_data.tunes.at("bottle"), "splash");
    EXPECT_EQ(rg::play_data.tunes.at("arm"), "drum_kick");
}

TEST(ValuesControls, FourListsOfControlIds) {
    const size_t sizes[] = {17, 11, 26, 17};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rg::controlnames[i].size(), sizes[i]) << i;
    EXPECT_EQ(rg::controlnames[0][16], "confirm2");
    EXPECT_EQ(rg::controlnames[1][1], "move2");
    EXPECT_EQ(rg::controlnames[2][25], "test");
    EXPECT_EQ(rg::controlnames[3][16], "menu");
}

TEST(ValuesContent, SoundsAndDecorationsAreWellFormed) {
    for (const auto& [id, s] : rg::soundnames) {
        EXPECT_GT(id, 0);
        EXPECT_FALSE(s.name.empty()) << id;
        // The count is optional; where one is given it must be at least 1.
        if (s.count) {
            EXPECT_GE(*s.count, 1) << id;
        }
    }
    // Every sound id the turn passes name has a sound.
    for (int id : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_EQ(rg::soundnames.count(id), 1u) << id;
    for (const auto& [name, offsets] : rg::decor_offsets)
        EXPECT_TRUE(offsets.size() == 1 || offsets.size() == 4) << name;
    for (const auto& [word, shown] : rg::word_names)
        EXPECT_NE(word, shown);
}

TEST(ValuesOldSheet, HundredSixteenPositions) {
    EXPECT_EQ(rg::oldtilesheet.size(), 116u);
    EXPECT_EQ(rg::oldtilesheet.at({2, 0}), "tovi");
    EXPECT_EQ(rg::oldtilesheet.at({4, 3}), "text_is");
    EXPECT_EQ(rg::oldtilesheet.at({10, 9}), "text_group");
    EXPECT_EQ(rg::oldtilesheet.at({5, 10}), "statue");
    EXPECT_EQ(rg::oldtilesheet.count({6, 10}), 0u);
    int walls = 0;
    // Several positions may carry the same name, as the five walls do, so a name does not lead
    // back to one position.
    for (const auto& [pos, name] : rg::oldtilesheet)
        walls += name == "wall";
    EXPECT_EQ(walls, 5);
}

} // namespace
