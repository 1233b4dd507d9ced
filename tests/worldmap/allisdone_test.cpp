// The ALL IS DONE ending: the camera over the island, the smoke and the blob, the sprites of
// the parade, and the credits menu at its frame.
#include "engine/cutscenes.hpp"
#include "engine/frames.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "menus/menu.hpp"
#include "worldmap/allisdone.hpp"
#include "worldmap/ending.hpp"

namespace rg {

namespace {

const char* const LEVEL = R"(sketch
[legend]
V = vazu
[grid]
.....
.V...
)";

class AllIsDoneTest : public SketchTest {
  protected:
    ObjectRecord& start() {
        play(LEVEL);
        const ObjectId id = cutscene_enddata();
        allisdone_start(id);
        return *getobject(id);
    }
    // Calls the ending until the phase changes; the frame on which it did.
    int untilphase(ObjectRecord& data, int phase, int limit) {
        for (int i = 1; i <= limit; ++i) {
            allisdone(data.fixed);
            if (data.values[ALLISDONE] == phase) return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(AllIsDoneTest, TheCameraRisesOverTheIslandAndSettlesOnFrame120) {
    ObjectRecord& data = start();
    EXPECT_EQ(untilphase(data, 2, 400), 350);
    EXPECT_EQ(data.values[ENDTIMER], 0);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 1);
    const ScreenOffset centre = cutscene_centre();
    EXPECT_EQ(g_load.Xoffset, centre.x);
    EXPECT_EQ(g_load.Yoffset, centre.y + 1024);
    const auto moves = engine().calls.of("host_movebackimage");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].num(1), -480);
    EXPECT_EQ(moves[1].num(0), -24);
    EXPECT_EQ(engine().calls.of("host_loadbackimage").back().text(0), "island_full");

    // Each of the first 119 frames closes three hundredths of the way to cy - F - 56.
    const double goal = centre.y - 480 - 56;
    for (int f = 1; f <= 119; ++f) {
        const double before = g_load.Yoffset;
        allisdone(data.fixed);
        EXPECT_NEAR(g_load.Yoffset, before + (goal - before) * 0.03, 1e-9) << f;
    }
    EXPECT_GT(g_load.Yoffset, goal); // never quite there
    allisdone(data.fixed);
    EXPECT_EQ(g_load.Yoffset, centre.y - 480);
    EXPECT_EQ(g_load.Xoffset, centre.x);
}

TEST_F(AllIsDoneTest, SmokeBlobAndTheParadeSprites) {
    ObjectRecord& data = start();
    untilphase(data, 2, 400);
    const size_t mark = engine().calls.mark();
    EXPECT_EQ(untilphase(data, 3, 2000), 1140);
    size_t smoke10 = 0, smoke2 = 0;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_particles" && c.text(0) == "smoke") {
            EXPECT_EQ(c.num(1), 16);
            EXPECT_EQ(c.num(2), 23);
            EXPECT_EQ(c.num(6), 2); // layer
            (c.num(3) == 10 ? smoke10 : smoke2)++;
        }
    EXPECT_EQ(smoke10, 1u);
    EXPECT_EQ(smoke2, 419u - 221u + 1u);
    // The blob starts tiny, coloured 0,4.
    // The host's own particles are effects too; the game's last one is the blob.
    std::string lastmade;
    for (const HostCall& c : engine().calls.of("host_effectcreate"))
        if (c.text(0).rfind("effect_", 0) != 0) lastmade = c.text(0);
    ASSERT_EQ(lastmade, "Ending_done_blob");
    EXPECT_EQ(data.values[ENDCREDITS], 1);
    EXPECT_EQ(g_load.Xoffset, 0);
    EXPECT_EQ(g_load.Yoffset, 0);
    const auto sprites = engine().calls.of("host_loadsprite");
    ASSERT_EQ(sprites.size(), 17u);
    EXPECT_EQ(sprites[0].text(1), "tovi_0");
    EXPECT_EQ(sprites[5].text(1), "jelly_0");
    EXPECT_EQ(sprites[5].num(3), 1);
    EXPECT_EQ(sprites[16].text(1), "bird_16");
    EXPECT_EQ(sprites[16].num(2), 16);
    // The holder went, and it was the one the sprites were loaded into.
    const auto removed = engine().calls.of("host_cleanspecialremove");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].num(0), sprites[0].num(0));
    EXPECT_EQ(getobject(static_cast<ObjectId>(sprites[0].num(0))), nullptr);
}

TEST_F(AllIsDoneTest, TheCreditsMenuOpensOnFrame350OfTheLastPhase) {
    play(LEVEL);
    host_allisdone();
    ASSERT_TRUE(cutscene_status());
    EXPECT_EQ(cutscene_status()->name, "allisdone");
    engine_advance(350 + 1140 + 349);
    EXPECT_EQ(cutscene_status()->phase, 3);
    EXPECT_EQ(cutscene_status()->timer, 349);
    EXPECT_NE(g_menu.menu.front(), ENDCREDITS_MENU);
    engine_advance(1);
    EXPECT_EQ(g_menu.menu.front(), ENDCREDITS_MENU);
    EXPECT_EQ(g_load.generaldata->values[MODE], 2);
    // The menu carries on from here; the script stops.
    EXPECT_FALSE(cutscene_status());
    // A second report in a later turn starts nothing while the first still plays.
    host_allisdone();
    engine_advance(1);
    host_allisdone();
    EXPECT_EQ(cutscene_status()->timer, 1);
}

} // namespace rg
