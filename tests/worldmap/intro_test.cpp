// The intro: its beats on the first level, the save keys it leaves, and no second intro in
// the same save slot.
#include "engine/cutscenes.hpp"
#include "engine/frames.hpp"
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/metadata.hpp"
#include "level/units.hpp"
#include "worldmap/ending.hpp"
#include "worldmap/intro.hpp"
#include "worldmap/map.hpp"

#include <algorithm>

namespace rg {

namespace {

// Four hidden names, seven beat words (IS four times, STOP, PUSH, WIN), YOU and two tiles.
const char* const FIRST_LEVEL = R"(sketch
[legend]
V = vazu
W = wall
R = rock
F = flag
_ = tile
a = text_vazu
b = text_wall
c = text_rock
d = text_flag
i = text_is
y = text_you
s = text_stop
p = text_push
w = text_win
[grid]
aiy.......
biw.......
cip.......
dis.......
..........
.V.W.R.F..
.__.......
)";

std::vector<ObjectRecord*> tagged(const std::string& tag) {
    std::vector<ObjectRecord*> out;
    for (ObjectId id : host_findspecial(tag))
        out.push_back(getobject(id));
    return out;
}

class IntroTest : public SketchTest {
  protected:
    // Plays the intro by hand, noting every sound as "phase:frame name" and the last frame
    // each phase acted on.
    std::vector<std::string> playintro(ObjectId data) {
        std::vector<std::string> sounds;
        ObjectRecord* r = getobject(data);
        for (int i = 0; i < 10000 && r->values[INTROPHASE] != 0; ++i) {
            const int phase = static_cast<int>(r->values[INTROPHASE]);
            const int t = static_cast<int>(r->values[INTROTIMER]) + 1; // the frame acted on
            const size_t mark = engine().calls.mark();
            dointro(data);
            for (const HostCall& c : engine().calls.since(mark))
                if (c.fn == "host_playsound" || c.fn == "host_playsound_full")
                    sounds.push_back(std::to_string(phase) + ":" + std::to_string(t) + " " +
                                     c.text(0));
            frames[phase] = t;
        }
        return sounds;
    }
    std::map<int, int> frames;

    // Sets up the main pack's first level in save slot `slot` and starts the game there.
    void startslot(int slot) {
        g_map = {};
        g_load.generaldata->strings[CURRLEVEL] = "";
        g_load.generaldata->strings[WORLD] = "demo";
        g_load.generaldata2->values[SAVESLOT] = slot;
        writeuserfile("Worlds/demo/world_data.txt", "[general]\nfirstlevel=1level\nstart=0map\n");
        host_setfile("world", "Data/Worlds/demo/world_data.txt");
        host_setfile("save", "Data/Saves/" + std::to_string(slot) + "qo.qo");
        firstlevel();
    }
    std::string stored(const std::string& file, const std::string& key) {
        host_setfile("save", file);
        return host_read("save", "demo", key);
    }
    ObjectRecord* first(const std::string& name) {
        const auto u = unitsnamed(name);
        return u.empty() ? nullptr : u[0];
    }
};

} // namespace

TEST_F(IntroTest, BeatsFallOnTheirFrames) {
    play(FIRST_LEVEL);
    const ObjectId data = cutscene_introdata();
    intro_start(data);
    intro_prepare();
    EXPECT_FALSE(first("text_vazu")->visible);
    EXPECT_FALSE(first("text_you")->visible);
    EXPECT_TRUE(first("vazu")->visible);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 1);
    const std::vector<std::string> sounds = playintro(data);
    const std::vector<std::string> expected = {
        // The four reveals: flowers, reveal, settling.
        "2:160 intro_reveal_1f", "2:360 intro_disappear_1", "2:430 whoooooosh_loud",
        "2:530 intro_reveal_2f", "2:730 intro_disappear_2", "2:800 whoooooosh_loud",
        "2:900 intro_reveal_3f", "2:1100 intro_disappear_3", "2:1170 whoooooosh_loud",
        "2:1220 intro_reveal_4f", "2:1420 intro_disappear_4", "2:1490 whoooooosh_loud",
        // The IS beat pauses three beats after the fourth flower.
        "3:160 intro_flower_1", "3:180 intro_flower_2", "3:200 intro_flower_3",
        "3:220 intro_flower_4", "3:300 intro_flower_5", "3:320 intro_flower_6",
        "3:340 intro_flower_7",
        // The flowers open on 40 to 160 of phase 4, in silence; then the words show.
        "5:100 intro_disappear_1", "6:80 intro_reverse_tovi"};
    EXPECT_EQ(sounds, expected);
    EXPECT_EQ(frames[4], 160);
    EXPECT_EQ(frames[6], 620);
    EXPECT_EQ(frames[7], 141);
    // Every word shows, and the flowers stand over them fully open.
    for (ObjectRecord* u : g_units.units)
        EXPECT_TRUE(u->visible) << u->strings[UNITNAME];
    EXPECT_EQ(tagged("is").size(), 7u);
    EXPECT_EQ(tagged("you").size(), 1u);
    EXPECT_EQ(tagged("vazu").size(), 1u);
    for (const char* tag : {"is", "you", "vazu", "wall", "rock", "flag"})
        for (ObjectRecord* f : tagged(tag))
            EXPECT_EQ(f->values[FLOWER_BLOOM], 2) << tag;
    const ObjectRecord* you = tagged("you")[0];
    EXPECT_EQ(you->values[FLOWER_STYLE], 1);
    EXPECT_EQ(you->values[FLOWER_SIZE], 3);
    EXPECT_EQ(tagged("is")[0]->values[FLOWER_STYLE], 2);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 0);
    EXPECT_EQ(getobject(data)->values[VERYFIRSTTIME], 0);
}

TEST_F(IntroTest, FlowersGrowOpenAndRevealAtTheirFrames) {
    play(FIRST_LEVEL);
    const ObjectId data = cutscene_introdata();
    intro_start(data);
    intro_prepare();
    ObjectRecord* word = first("text_vazu");
    ObjectRecord* vazu = first("vazu");
    auto to = [&](int frame) {
        while (getobject(data)->values[INTROTIMER] < frame)
            dointro(data);
    };
    to(159);
    EXPECT_TRUE(tagged("vazu").empty());
    to(160);
    ASSERT_EQ(tagged("vazu").size(), 1u);
    EXPECT_EQ(tagged("vazu")[0]->x, word->x);
    EXPECT_EQ(tagged("vazu")[0]->y, word->y);
    to(229);
    EXPECT_EQ(tagged("vazu")[0]->values[FLOWER_BLOOM], 0);
    to(230);
    EXPECT_EQ(tagged("vazu")[0]->values[FLOWER_BLOOM], 1);
    to(359);
    EXPECT_FALSE(word->visible);
    to(360);
    EXPECT_TRUE(word->visible);
    EXPECT_EQ(tagged("vazu")[0]->values[FLOWER_BLOOM], 2);
    // Trembling from 361 to 429, settling at 430.
    int moved = 0;
    for (int f = 361; f <= 429; ++f) {
        const double bx = vazu->x, by = vazu->y;
        dointro(data);
        EXPECT_LE(std::abs(vazu->x - bx), 2);
        EXPECT_LE(std::abs(vazu->y - by), 2);
        if (vazu->x != bx || vazu->y != by) ++moved;
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(vazu->values[FLOAT], 1);
    dointro(data);
    EXPECT_EQ(vazu->values[FLOAT], 0);
    EXPECT_EQ(vazu->values[POSITIONING], -10);
    EXPECT_EQ(vazu->values[ZLAYER], g_metadata.tileslist.at(vazu->className).layer);
    EXPECT_EQ(vazu->display.colour, g_metadata.tileslist.at(vazu->className).colour);
}

TEST_F(IntroTest, SettlingTakesTheLevelsColourWhenItHasOne) {
    play(FIRST_LEVEL);
    const std::string tile = first("tile")->className;
    g_changes.changes[tile].colour = "3,2";
    const ObjectId data = cutscene_introdata();
    intro_start(data);
    intro_prepare();
    ObjectRecord* r = getobject(data);
    r->values[INTROPHASE] = 6;
    r->values[INTROTIMER] = 619;
    dointro(data);
    EXPECT_EQ(r->values[INTROPHASE], 7);
    for (ObjectRecord* u : unitsnamed("tile")) {
        EXPECT_EQ(u->display.colour, (PaletteColour{3, 2}));
        EXPECT_EQ(u->values[FLOAT], 0);
    }
    // Until it settles the flag keeps the dim colour the intro gave it.
    EXPECT_EQ(first("flag")->display.colour, (PaletteColour{0, 1}));
}

TEST_F(IntroTest, TheIntroStoresItsKeysAndASecondStartInTheSlotHasNone) {
    startslot(1);
    ASSERT_EQ(engine().calls.count("host_intro"), 1u);
    ASSERT_TRUE(cutscene_status());
    EXPECT_EQ(cutscene_status()->name, "intro");
    EXPECT_EQ(cutscene_status()->phase, 2);
    // The intro waits for its level; then the engine plays it frame by frame.
    engine_advance(10);
    EXPECT_EQ(cutscene_status()->timer, 0);
    play(FIRST_LEVEL);
    for (int i = 0; i < 10000 && cutscene_status(); ++i)
        engine_advance(1);
    EXPECT_FALSE(cutscene_status());
    // "save" stays bound to the slot's file.
    EXPECT_EQ(engine().bindings["save"], "Data/Saves/1qo.qo");
    EXPECT_EQ(stored("Data/Saves/qo.qo", "firsttime"), "1");
    EXPECT_EQ(stored("Data/Saves/qo.qo", "intro"), "");
    EXPECT_EQ(stored("Data/Saves/qo.qo", "0level_intro"), "");
    for (const char* key : {"intro", "firsttime", "0level_intro"})
        EXPECT_EQ(stored("Data/Saves/1qo.qo", key), "1") << key;
    // The slot has had its intro; another slot has not.
    startslot(1);
    EXPECT_EQ(engine().calls.count("host_intro"), 1u);
    EXPECT_FALSE(cutscene_status());
    startslot(2);
    EXPECT_EQ(engine().calls.count("host_intro"), 2u);
    EXPECT_EQ(cutscene_status()->name, "intro");
}

TEST_F(IntroTest, ALevelWithTooFewWordsStillEnds) {
    play(R"(sketch
[legend]
V = vazu
a = text_vazu
i = text_is
y = text_you
[grid]
aiy..
.....
.V...
)");
    const ObjectId data = cutscene_introdata();
    intro_start(data);
    intro_prepare();
    playintro(data);
    EXPECT_EQ(getobject(data)->values[INTROPHASE], 0);
    EXPECT_EQ(tagged("is").size(), 1u);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 0);
}

} // namespace rg
