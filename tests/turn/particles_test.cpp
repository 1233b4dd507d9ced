#include "engine/visuals.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "turn/particles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace rg {
namespace {

class LevelParticlesTest : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        play("sketch\n[legend]\nR = rock\n[grid]\nR..\n");
    }
    // The ambient particles in the store, in the order they were made.
    static std::vector<ObjectRecord*> ambient() {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids())
            if (ObjectRecord* p = getobject(id); p && p->className == "Level_particle")
                out.push_back(p);
        return out;
    }
};

// Every kind makes its amount of particles over the screen, with its frames shared out in
// equal consecutive runs and its colour recorded as text.
TEST_F(LevelParticlesTest, EveryKindMakesItsAmountAndFrames) {
    struct Case {
        std::string kind;
        int amount;
        std::vector<int> frames;
        PaletteColour colour; // before any recolouring
    };
    const Case cases[] = {
        {"bubbles", 30, {0}, {1, 0}},    {"soot", 30, {1}, {0, 1}},
        {"sparks", 40, {1}, {2, 3}},     {"dust", 50, {1}, {1, 0}},
        {"snow", 30, {1}, {0, 3}},       {"clouds", 90, {2, 12}, {4, 3}},
        {"smoke", 30, {3}, {1, 0}},      {"pollen", 20, {5}, {1, 0}},
        {"stars", 40, {6, 7}, {3, 2}},   {"glitter", 60, {8}, {3, 1}},
        {"leaves", 30, {9, 10}, {6, 0}}, {"rain", 50, {11}, {3, 2}},
        {"world", 40, {13}, {4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        visuals_clearlevel();
        const size_t mark = engine().calls.mark();
        levelparticles(c.kind);
        const auto made = ambient();
        ASSERT_EQ(made.size(), static_cast<size_t>(c.amount));
        const size_t run = made.size() / c.frames.size();
        for (size_t i = 0; i < made.size(); ++i) {
            const ObjectRecord* p = made[i];
            EXPECT_EQ(p->direction, c.frames[i / run]) << i;
            EXPECT_EQ(p->strings[NAME], c.kind);
            EXPECT_EQ(p->values[ONLINE], 1);
            EXPECT_EQ(p->layer, 1);
            EXPECT_EQ(p->values[XPOS], p->x);
            // Over the room, not the wider screen around it.
            EXPECT_GE(p->x, g_load.Xoffset);
            EXPECT_LT(p->x, g_load.Xoffset + g_load.roomsizex * g_load.tilesize);
            EXPECT_GE(p->y, g_load.Yoffset);
            EXPECT_LT(p->y, g_load.Yoffset + g_load.roomsizey * g_load.tilesize);
            // The colour shown is the one its text names.
            const PaletteColour shown = *p->display.colour;
            EXPECT_EQ(p->strings[COLOUR],
                      std::to_string(shown.col) + "," + std::to_string(shown.row));
        }
        // The kind's own colour goes first to every particle.
        int first = 0;
        for (const HostCall& call : engine().calls.since(mark))
            first += call.fn == "host_setcolour" && call.num(1) == c.colour.col &&
                     call.num(2) == c.colour.row;
        EXPECT_GE(first, c.amount);
    }
}

TEST_F(LevelParticlesTest, KindsSetTheirOwnMotion) {
    levelparticles("stars");
    for (const ObjectRecord* p : ambient()) {
        if (p->direction == 7) {
            EXPECT_EQ(*p->display.colour, (PaletteColour{1, 3}));
            EXPECT_GE(p->values[XVEL], 1.05 - 1e-9);
        } else {
            EXPECT_EQ(*p->display.colour, (PaletteColour{3, 2}));
            EXPECT_LE(p->values[XVEL], 0.55 + 1e-9);
        }
        // Every kind but smoke and world keeps the drawn DIR.
        EXPECT_GE(p->values[DIR], 0);
        EXPECT_LE(p->values[DIR], 259);
        EXPECT_EQ(p->values[DIR], std::floor(p->values[DIR]));
    }
    visuals_clearlevel();
    levelparticles("snow");
    for (const ObjectRecord* p : ambient()) {
        EXPECT_TRUE(p->flags[INFRONT]);
        EXPECT_DOUBLE_EQ(p->scaleX, 0.2 * std::abs(p->values[XVEL]));
    }
    visuals_clearlevel();
    levelparticles("smoke");
    for (const ObjectRecord* p : ambient()) {
        EXPECT_GE(p->values[DIR], -1.25);
        EXPECT_LE(p->values[DIR], 1.25);
    }
}

// The host drifts them by their velocity and keeps them over the room.
TEST_F(LevelParticlesTest, TheyDriftAndWrapAroundTheScreen) {
    levelparticles("rain");
    auto made = ambient();
    ASSERT_FALSE(made.empty());
    ObjectRecord* drop = made.front();
    const double y = drop->y, vy = drop->values[YVEL];
    visuals_frame();
    const double moved = drop->y - y;
    const double h = g_load.roomsizey * g_load.tilesize;
    EXPECT_NEAR(std::fmod(moved + h, h), vy * AMBIENT_SPEED, 1e-9);
    for (int i = 0; i < 600; ++i)
        visuals_frame();
    for (const ObjectRecord* p : ambient()) {
        EXPECT_GE(p->y, g_load.Yoffset);
        EXPECT_LT(p->y, g_load.Yoffset + h);
    }
    EXPECT_EQ(ambient().size(), 50u) << "they last as long as the level";
}

TEST_F(LevelParticlesTest, AnUnknownKindIsLoggedNotPrinted) {
    testing::internal::CaptureStdout();
    levelparticles("confetti-storm");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_TRUE(ambient().empty());
    ASSERT_FALSE(engine().log.empty());
    EXPECT_EQ(engine().log.back(), "No particles with name confetti-storm");
}

// A level names its kind in its header; the setting of either the player or the level
// keeps the particles away.
TEST_F(LevelParticlesTest, ALevelShowsItsKindUnlessParticlesAreOff) {
    play("sketch\n[general]\nparticles=bubbles\n[legend]\nR = rock\n[grid]\nR..\n");
    EXPECT_EQ(ambient().size(), 30u);
    play("sketch\n[general]\nparticles=snow\n[legend]\nR = rock\n[grid]\nR..\n");
    EXPECT_EQ(ambient().size(), 30u) << "the level left took its particles along";
    EXPECT_EQ(ambient().front()->strings[NAME], "snow");
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    play("sketch\n[general]\nparticles=snow\n[legend]\nR = rock\n[grid]\nR..\n");
    EXPECT_TRUE(ambient().empty());
}

} // namespace
} // namespace rg
