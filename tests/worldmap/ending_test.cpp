// The END ending: from the player reaching END, through the blossoms, the island and the
// credits, to the player leaving the ending.
#include "engine/cutscenes.hpp"
#include "engine/frames.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/stores.hpp"
#include "level/syntax.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "worldmap/ending.hpp"
#include "worldmap/endlevel.hpp"

#include <algorithm>

namespace rg {

namespace {

// With no words on the grid there is nothing to turn into blossoms, so phase 1 can end at its
// first chance. Tests that jump to a later phase or place blossoms by hand start from it too.
const char* const NO_TEXT = R"(sketch
[legend]
V = vazu
F = flag
[grid]
.......
.V...F.
)";

// A room as large as the island: every ending area lies in it.
const char* const ISLAND = R"(sketch
[legend]
V = vazu
[grid]
.V.......................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
.........................
)";

// An empty tag takes every tag of the class. The result is a separate list in the order of the
// store's ids, so a caller may remove the objects while walking it, and the island test can take
// areas[0] as the first area's flower.
std::vector<ObjectRecord*> specials(const std::string& cls, const std::string& tag = "") {
    std::vector<ObjectRecord*> out;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = getobject(id);
        if (r->className == cls && (tag.empty() || r->strings[SPECIAL_TAG] == tag))
            out.push_back(r);
    }
    return out;
}

// Calls of fn since the mark whose first argument begins with the text.
size_t countcalls(const std::string& fn, const std::string& first, size_t mark = 0) {
    // rfind from position 0 can match at the very start and nowhere else, so "intro_flower_"
    // counts each sound whose name begins that way, whatever follows it.
    size_t n = 0;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == fn && c.text(0).rfind(first, 0) == 0) ++n;
    return n;
}

// The tests drive the ending in two ways. Some play END_LEVEL, step onto the flag and let
// engine_advance run the frames; others take record(), set ENDPHASE and ENDTIMER themselves and
// call ending() directly, which skips the earlier phases and the rest of the engine's frame.
class EndingTest : public SketchTest {
  protected:
    // Gives null when no unit has the name. Most callers use the result unchecked, so their grid
    // must hold such a unit.
    ObjectRecord* first(const std::string& name) {
        for (ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
    // A fresh end-data record driven by hand.
    ObjectRecord& record(ObjectId player = 0, ObjectId endunit = 0) {
        // The default ids of 0 suit tests that jump past phase 1, where no player or END unit is
        // handed over.
        const ObjectId id = cutscene_enddata();
        ending_start(id, player, endunit);
        return *getobject(id);
    }
    // Calls the ending until its phase changes (at most `limit` frames); the frames it took.
    int untilphase(ObjectRecord& data, int phase, int limit) {
        // The phase is checked after each call, so the result counts calls from 1 and includes the
        // one that changed the phase. Running out of calls gives -1, which no expected frame
        // equals.
        for (int i = 1; i <= limit; ++i) {
            ending(data.fixed);
            if (data.values[ENDPHASE] == phase) return i;
        }
        return -1;
    }
    double phase(ObjectRecord& data) { return data.values[ENDPHASE]; }
};

} // namespace

TEST_F(EndingTest, ReachingEndStartsTheEndingAndFrameTwoStopsTextPush) {
    play(END_LEVEL);
    ObjectRecord* vazu = first("vazu");
    ObjectRecord* flag = first("flag");
    // One step takes vazu from column 1 to the flag's column 2, which makes the win condition of
    // FLAG IS END true in this turn.
    command("right");
    ASSERT_EQ(engine().calls.count("host_end"), 1u);
    const std::optional<CutsceneStatus> s = cutscene_status();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "ending");
    // The phase is already 1 before any frame has run; the frames below are counted from here.
    EXPECT_EQ(s->phase, 1);
    ObjectRecord* data = getobject(cutscene_enddata());
    EXPECT_EQ(data->values[ENDPLAYER], vazu->fixed);
    EXPECT_EQ(data->values[ENDUNIT], flag->fixed);

    engine_advance(1);
    EXPECT_EQ(g_load.generaldata2->values[ENDINGGOING], 0);
    EXPECT_TRUE(vazu->visible);
    // Taken between the two frames, so the smoke counted below must come from frame 2.
    const size_t mark = engine().calls.mark();
    engine_advance(1);
    EXPECT_EQ(cutscene_status()->timer, 2);
    EXPECT_EQ(g_load.generaldata2->values[ENDINGGOING], 1);
    EXPECT_FALSE(vazu->visible);
    EXPECT_EQ(countcalls("host_particles", "smoke", mark), 1u);
    bool textpush = false;
    // The rule is not deleted from the list. It stays with a single "never" condition, and the
    // flag makes sure the loop did meet it, since a missing rule would otherwise pass unnoticed.
    for (const RulePtr& r : g_features.features)
        if (r->triple == Triple{"text", "is", "push"}) {
            textpush = true;
            // An ASSERT, because the next lines index conds[0].
            ASSERT_EQ(r->conds.size(), 1u);
            EXPECT_EQ(r->conds[0].word, "never");
            EXPECT_TRUE(r->conds[0].params.empty());
        }
    EXPECT_TRUE(textpush);
    EXPECT_TRUE(g_features.featureindex["text"].empty());
    // Unlike the "text" index, the "push" index may still list the rule, provided it carries the
    // "never" condition; finding none there passes as well.
    for (const RulePtr& r : g_features.featureindex["push"])
        if (r->triple == Triple{"text", "is", "push"}) {
            EXPECT_EQ(r->conds[0].word, "never");
        }
}

TEST_F(EndingTest, ALevelWithoutTextEntersPhaseTwoOnFrame221) {
    play(NO_TEXT);
    ObjectRecord& data = record(first("vazu")->fixed, first("flag")->fixed);
    // 220 calls stay in phase 1 and the 221st moves to phase 2, which also puts the timer back to
    // 0. The limit of 400 just keeps a stuck phase from looping forever.
    EXPECT_EQ(untilphase(data, 2, 400), 221);
    EXPECT_EQ(data.values[ENDTIMER], 0);
    EXPECT_EQ(g_load.generaldata->values[ONLYARROWS], 1);
}

TEST_F(EndingTest, BlossomsGatherAtEndAndVanishAtThePlayer) {
    play(END_LEVEL);
    command("right");
    ObjectRecord* vazu = first("vazu");
    ObjectRecord* flag = first("flag");
    engine_advance(220);
    // END_LEVEL has two rows of three words, and each word has become one blossom, so six blossoms
    // stand where no text is left.
    EXPECT_EQ(unitsnamed("blossom").size(), 6u);
    EXPECT_TRUE(std::none_of(g_units.units.begin(), g_units.units.end(),
                             [](ObjectRecord* u) { return u->strings[UNITTYPE] == "text"; }));
    // Every blossom reaches the END unit's cell before it drifts to the player.
    std::set<ObjectId> atend;
    // Positions are sampled after every single frame, because a blossom moves on from the flag and
    // a check at the end would miss it. The set holds ids, so a blossom seen there on several
    // frames counts once.
    for (int i = 0; i < 600 && cutscene_status()->phase == 1; ++i) {
        engine_advance(1);
        for (ObjectRecord* b : unitsnamed("blossom"))
            if (b->values[XPOS] == flag->values[XPOS] && b->values[YPOS] == flag->values[YPOS])
                atend.insert(b->fixed);
    }
    // Also catches the loop running out of its 600 frames with the phase still at 1.
    EXPECT_EQ(cutscene_status()->phase, 2);
    EXPECT_EQ(atend.size(), 6u);
    EXPECT_TRUE(unitsnamed("blossom").empty());
    // The flower grew beside the player on frame 52.
    const auto you = specials("Flower_center", "you");
    ASSERT_EQ(you.size(), 1u);
    // Worked through: vazu now stands on XPOS 3, YPOS 4 (the border counts as cell 0), so the
    // flower is at 4 tiles across and 4.5 tiles down.
    EXPECT_EQ(you[0]->x, g_load.tilesize * (vazu->values[XPOS] + 1));
    EXPECT_EQ(you[0]->y, g_load.tilesize * (vazu->values[YPOS] + 0.5));
    EXPECT_EQ(you[0]->values[FLOWER_STYLE], 1);
    EXPECT_EQ(you[0]->values[FLOWER_SIZE], 15);
}

TEST_F(EndingTest, BlossomsArrivingTogetherSoundOnce) {
    play(NO_TEXT);
    ObjectRecord* flag = first("flag");
    ObjectRecord& data = record(first("vazu")->fixed, flag->fixed);
    const int fx = static_cast<int>(flag->values[XPOS]), fy = static_cast<int>(flag->values[YPOS]);
    std::vector<ObjectId> blossoms;
    for (int i = 0; i < 3; ++i) {
        // The blossoms are made on the flag's own cell, so they have no way left to go and all
        // arrive in the same call.
        blossoms.push_back(create("blossom", fx, fy, 0).first);
        getobject(blossoms.back())->values[FLOAT] = 3;
    }
    // The timer goes up before the frame acts, so the call below runs frame 240.
    data.values[ENDTIMER] = 239;
    const size_t mark = engine().calls.mark();
    ending(data.fixed);
    EXPECT_EQ(countcalls("host_playsound", "intro_flower_", mark), 1u);
    const auto& cell = g_unitmap.unitmap[tileid(fx, fy)];
    for (ObjectId b : blossoms) {
        EXPECT_EQ(getobject(b)->values[FLOAT], 0);
        EXPECT_FALSE(cell.contains(b)); // it left the cell, and travels on to the player
    }
    // Arriving at END does not finish the phase; the blossoms still have to reach the player.
    EXPECT_EQ(phase(data), 1);
}

TEST_F(EndingTest, TheIslandWaitsForTheWipeAndHasAFlowerPerCompletedArea) {
    struct Case {
        const char* what;
        std::vector<std::string> complete; // level files saved as "1"
        std::vector<std::string> other;    // level files with another value
        size_t flowers;
    };
    const std::vector<std::string> all = {"232level", "179level", "180level", "206level",
                                          "87level",  "169level", "207level", "177level",
                                          "16level",  "182level"};
    // The expected number is the middle flower plus one per completed area: three completed levels
    // give 1 + 3 = 4, and none still gives 1.
    const std::vector<Case> cases = {
        {"none completed", {}, {}, 1},
        {"three completed", {"232level", "87level", "182level"}, {}, 4},
        {"all ten", all, {}, 11},
        {"only the number 1 counts", {"179level"}, {"180level", "206level", "16level"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(ISLAND);
        // The cases share one test, and flowers left by the case before would be counted in this
        // one.
        for (ObjectRecord* f : specials("Flower_center"))
            engine().objects.remove(f->fixed);
        std::string save = "[demo_complete]\n";
        for (const std::string& l : c.complete)
            save += l + "=1\n";
        // The value depends on the place in the list: "yes" for the first, 2 for the second and
        // nothing for the rest. In the last case 180level, 206level and 16level each get one of
        // these and none earns a flower.
        for (size_t i = 0; i < c.other.size(); ++i)
            save += c.other[i] + (i == 0 ? "=yes\n" : i == 1 ? "=2\n" : "=\n");
        writeuserfile("Saves/0qo.qo", save);
        host_setfile("save", "Data/Saves/0qo.qo");
        // A pack without its own list of areas has the built-in one.
        writeuserfile("Worlds/plain/world_data.txt", "[general]\nname=Plain\n");
        host_setfile("world", "Data/Worlds/plain/world_data.txt");
        ObjectRecord& data = record();
        data.values[ENDPHASE] = 2;
        // The next call runs frame 430, the one that starts the wipe.
        data.values[ENDTIMER] = 429;
        const size_t mark = engine().calls.mark();
        ending(data.fixed);
        // The wipe's blobs fly in; no frame has passed, so they do not cover the screen yet.
        EXPECT_GT(countcalls("host_specialcreate", "Transition_blob", mark), 0u);
        EXPECT_EQ(g_load.generaldata->values[TRANSITIONED], 0);
        // Until the wipe covers the screen the phase waits on its last frame.
        for (int i = 0; i < 5; ++i)
            ending(data.fixed);
        EXPECT_EQ(phase(data), 2);
        EXPECT_TRUE(specials("Flower_center", "endingflower").empty());
        // Set by hand, since these direct calls never run the engine frames that would move the
        // blobs over the screen. The ending takes the flag as its signal and clears it again, as
        // checked below.
        g_load.generaldata->values[TRANSITIONED] = 1;
        ending(data.fixed);
        EXPECT_EQ(phase(data), 3);
        EXPECT_EQ(data.values[ENDTIMER], 0);
        EXPECT_EQ(g_load.generaldata->values[MODE], 3);
        EXPECT_EQ(g_load.generaldata->values[IGNORE], 1);
        EXPECT_EQ(g_load.generaldata->values[TRANSITIONED], 0);
        EXPECT_TRUE(g_units.units.empty() ||
                    std::all_of(g_units.units.begin(), g_units.units.end(),
                                [](ObjectRecord* u) { return u->className == "edge"; }));
        EXPECT_EQ(specials("Flower_center", "endingflower").size(), 1u);
        const auto areas = specials("Flower_center", "otherarea");
        // The middle flower has its own tag and is missing from areas, hence the 1 added.
        EXPECT_EQ(areas.size() + 1, c.flowers);
        for (ObjectRecord* f : areas) {
            EXPECT_EQ(f->values[FLOWER_BLOOM], 1);
            EXPECT_EQ(f->values[FLOWER_STYLE], 2);
            EXPECT_EQ(f->values[FLOWER_SIZE], 1);
        }
        if (c.complete == std::vector<std::string>{"232level", "87level", "182level"}) {
            // The mountain is the first area: cell (10, 3), colour 1,4.
            EXPECT_EQ(areas[0]->strings[SPECIAL_COLOUR], "1,4");
            // The extra half tile puts the flower in the middle of its cell: cell 10 begins at 10
            // tiles and its centre is at 10.5, counted from the room's offset.
            EXPECT_EQ(areas[0]->x, g_load.Xoffset + g_load.tilesize * 10.5);
            EXPECT_EQ(areas[0]->y, g_load.Yoffset + g_load.tilesize * 3.5);
            EXPECT_EQ(areas[2]->strings[SPECIAL_COLOUR], "0,2");
        }
    }
}

TEST_F(EndingTest, CreditsTilesStandOnTheGridAndFollowTheSchedule) {
    play(NO_TEXT);
    ObjectRecord& data = record();
    data.values[ENDPHASE] = 4;
    data.values[ENDTIMER] = -100;
    // Gives null for no tile and also for two with the same tag, so a tile made twice fails the
    // checks just like a missing one.
    auto tile = [](const std::string& tag) -> ObjectRecord* {
        const auto t = specials("Ending_credits", tag);
        return t.size() == 1 ? t[0] : nullptr;
    };
    const double mx = g_load.screenw * 0.5, my = g_load.screenh * 0.5;
    // Frame 80 comes 180 calls after the phase began.
    for (int i = 0; i < 179; ++i)
        ending(data.fixed);
    // After 179 calls the timer is at 79, one frame too early for the first tile.
    EXPECT_FALSE(tile("tovi"));
    ending(data.fixed);
    ObjectRecord* tovi = tile("tovi");
    ASSERT_TRUE(tovi);
    // XPOS and YPOS hold the place on the credits grid that the tile belongs to, while x is where
    // it is drawn: still at -96, left of the screen.
    EXPECT_EQ(tovi->values[XPOS], mx - CREDITS_STEP);
    EXPECT_EQ(tovi->values[YPOS], my);
    EXPECT_EQ(tovi->x, -96);
    EXPECT_EQ(tovi->direction, 0);
    EXPECT_EQ(tovi->display.colour, (PaletteColour{4, 1}));
    // To frame 540: the walker pushes the first maker's name up and both names darken.
    while (data.values[ENDTIMER] < 540)
        ending(data.fixed);
    ObjectRecord* maker = tile("rulegrid");
    ObjectRecord* walker = tile("tovi_obj");
    ASSERT_TRUE(maker && walker);
    // Maker and walker share a column, with the maker one step higher: the walker has taken the
    // place it pushed the name out of.
    EXPECT_EQ(maker->values[XPOS], mx + 0.5 * CREDITS_STEP);
    EXPECT_EQ(maker->values[YPOS], my - CREDITS_STEP);
    EXPECT_EQ(maker->display.colour, (PaletteColour{0, 1}));
    EXPECT_EQ(tile("makers")->display.colour, (PaletteColour{0, 1}));
    EXPECT_EQ(walker->values[XPOS], mx + 0.5 * CREDITS_STEP);
    EXPECT_EQ(walker->values[YPOS], my);
    EXPECT_EQ(walker->direction, 16);
    // Frame 876 removes one tile and moves another.
    while (data.values[ENDTIMER] < 876)
        ending(data.fixed);
    EXPECT_FALSE(tile("edition"));
    EXPECT_EQ(walker->direction, 23);
    EXPECT_TRUE(tile("our"));
    // At 1100 every tile is gone and the roll begins.
    EXPECT_EQ(untilphase(data, 5, 300), 1100 - 876);
    EXPECT_TRUE(specials("Ending_credits").empty());
    EXPECT_EQ(data.values[ENDCREDITS], 1);
    EXPECT_EQ(g_load.generaldata->values[MODE], 2);
    EXPECT_EQ(engine().calls.count("host_hack_movecredit"), 17u);
}

TEST_F(EndingTest, AnUnknownCreditsTileIsNotMade) {
    play(NO_TEXT);
    // An unknown name gives the id 0 and leaves no half-made object behind.
    EXPECT_EQ(ending_load(g_endingtables.creditstiles, "nobody", 0, 0), 0);
    EXPECT_TRUE(specials("Ending_credits").empty());
}

TEST_F(EndingTest, TheCreditsRollToTheEndAndThePlayerLeavesTheEnding) {
    play(END_LEVEL);
    command("right");
    std::vector<int> phases;
    // The status is read again after each advance because the last frame ends the cutscene and
    // leaves it empty. The limit of 20000 stops a phase that never ends, which the checks after
    // the loop then report.
    for (int i = 0; i < 20000 && cutscene_status(); ++i) {
        engine_advance(1);
        const auto s = cutscene_status();
        // A phase is noted when it differs from the last one noted, so the list shows the order of
        // phases, and going back to an earlier one would show up as an extra entry.
        if (s && (phases.empty() || phases.back() != s->phase)) phases.push_back(s->phase);
        if (s && s->phase == 6 && s->timer == 60) {
            EXPECT_EQ(engine().calls.count("host_drawtext"), 1u); // the closing text
        }
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(cutscene_status());
    EXPECT_NE(std::find(engine().events.begin(), engine().events.end(), "ending_over"),
              engine().events.end());
    EXPECT_TRUE(specials("Ending_credits").empty());
    // The ending no longer holds the game: the map can take over.
    EXPECT_EQ(g_load.generaldata2->values[ENDINGGOING], 0);
    EXPECT_EQ(g_load.generaldata->values[MODE], 0);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 0);
    EXPECT_EQ(g_load.generaldata->values[ONLYARROWS], 0);
    // The next level plays as ever: DONE makes things fly away again.
    play(R"(sketch
[legend]
V = vazu
v = text_vazu
i = text_is
d = text_done
[grid]
vid..
.....
.V...
)");
    // An idle turn is enough for VAZU IS DONE to take effect, so vazu must be gone afterwards.
    command("idle");
    EXPECT_EQ(first("vazu"), nullptr);
}

TEST_F(EndingTest, EndingGoingEndsWhenTheEndingIsStopped) {
    play(END_LEVEL);
    command("right");
    // Five frames are past frame 2, the one that sets ENDINGGOING.
    engine_advance(5);
    EXPECT_EQ(g_load.generaldata2->values[ENDINGGOING], 1);
    // The host stops the ending some other way (the player quits to the menu).
    getobject(cutscene_enddata())->values[ENDPHASE] = 0;
    // The flag is not tied to the phase change itself; it takes one more engine frame to notice
    // that the ending has stopped.
    engine_advance(1);
    EXPECT_EQ(g_load.generaldata2->values[ENDINGGOING], 0);
}

TEST_F(EndingTest, TheMobileLayoutPlacesTheFlowersItsOwnWay) {
    play(NO_TEXT);
    g_load.generaldata->strings[BUILD] = "m";
    ObjectRecord* vazu = first("vazu");
    ObjectRecord& data = record(vazu->fixed, first("flag")->fixed);
    for (int i = 0; i < 52; ++i)
        ending(data.fixed);
    const auto you = specials("Flower_center", "you");
    ASSERT_EQ(you.size(), 1u);
    // Here vazu stands on XPOS 2, YPOS 2, so the flower is at 1.75 tiles across and 1.5 down,
    // where the usual layout would give 3 and 2.5.
    EXPECT_EQ(you[0]->x, g_load.tilesize * (vazu->values[XPOS] - 0.25));
    EXPECT_EQ(you[0]->y, g_load.tilesize * (vazu->values[YPOS] - 0.5));
    data.values[ENDPHASE] = 2;
    // This is past the frame that starts the wipe, and with TRANSITIONED already set the single
    // call below goes straight on to the island.
    data.values[ENDTIMER] = 431;
    g_load.generaldata->values[TRANSITIONED] = 1;
    ending(data.fixed);
    const auto middle = specials("Flower_center", "endingflower");
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0]->x, g_load.f_tilesize * 16 - 64);
    EXPECT_EQ(middle[0]->y, g_load.f_tilesize * 14 - 28);
}

} // namespace rg
