// The host's side of the cutscenes: ALL IS DONE starting its ending from a turn, the keys a
// cutscene lets through, the pack's own ending areas, the ending's wipe and the credits menu.
#include "engine/cutscenes.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/syntax.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "worldmap/allisdone.hpp"
#include "worldmap/ending.hpp"
#include "worldmap/endlevel.hpp"

namespace rg {

namespace {

// ALL IS DONE stands from the start; a rock and the player are the things that are DONE.
const char* const ALL_DONE = R"(sketch
[legend]
V = vazu
R = rock
v = text_vazu
i = text_is
y = text_you
a = text_all
d = text_done
[grid]
viy...
aid...
......
.V..R.
)";

std::vector<ObjectRecord*> flowers(const std::string& tag) {
    std::vector<ObjectRecord*> out;
    for (ObjectId id : host_findspecial(tag))
        out.push_back(getobject(id));
    return out;
}

bool hasevent(const std::string& name) {
    const auto& ev = engine().events;
    return std::find(ev.begin(), ev.end(), name) != ev.end();
}

class CutsceneHostTest : public SketchTest {
  protected:
    ObjectRecord* first(const std::string& name) {
        const auto u = unitsnamed(name);
        return u.empty() ? nullptr : u[0];
    }
    ObjectRecord& enddata() { return *getobject(cutscene_enddata()); }
};

} // namespace

// The interaction pass flies DONE units away; ALL IS DONE is settled before it, so a turn
// under ALL IS DONE starts the main pack's ending, and in another pack ends it with credits.
TEST_F(CutsceneHostTest, AllIsDoneInATurnStartsItsEnding) {
    struct Case {
        const char* what;
        bool mainpack;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"the main pack", true, {"done", "allisdone"}},
        {"another pack", false, {"done_single", "levelpack_done", "win", "credits:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(ALL_DONE);
        ObjectRecord* gd = g_load.generaldata;
        gd->strings[WORLD] = c.mainpack ? gd->strings[BASEWORLD] : "otherpack";
        engine().events.clear();
        command("idle");
        for (const std::string& e : c.events)
            EXPECT_TRUE(hasevent(e)) << e;
        const std::optional<CutsceneStatus> s = cutscene_status();
        EXPECT_EQ(s.has_value(), c.mainpack);
        if (s) {
            EXPECT_EQ(s->name, "allisdone");
            EXPECT_EQ(s->phase, 1);
        }
        // The DONE units flew away all the same.
        EXPECT_EQ(first("vazu"), nullptr);
        EXPECT_EQ(first("rock"), nullptr);
        getobject(cutscene_enddata())->values[ALLISDONE] = 0;
    }
}

// While a cutscene plays the keys are sorted: IGNORE lets none through, ONLYARROWS only the
// four directions, an ending neither undo, restart nor entering a level; the intro lets
// everything through once IGNORE is 0 again.
TEST_F(CutsceneHostTest, KeysWaitWhileACutscenePlays) {
    play(END_LEVEL);
    command("right");
    ASSERT_EQ(cutscene_status()->name, "ending");
    ObjectRecord* gd = g_load.generaldata;
    struct Case {
        const char* what;
        int ignore, onlyarrows;
        std::vector<std::string> taken, played;
    };
    const Case cases[] = {
        {"the ending", 0, 0, {"undo", "restart", "restart_instant", "select"}, {"left", "idle"}},
        {"only arrows", 0, 1, {"idle", "undo", "select"}, {"up", "down"}},
        {"ignored", 1, 0, {"left", "idle", "undo"}, {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gd->values[IGNORE] = c.ignore;
        gd->values[ONLYARROWS] = c.onlyarrows;
        for (const std::string& k : c.taken)
            EXPECT_TRUE(cutscene_takeskey(k)) << k;
        for (const std::string& k : c.played)
            EXPECT_FALSE(cutscene_takeskey(k)) << k;
    }
    // An undo played as a key leaves the ending's level as it is.
    gd->values[IGNORE] = 0;
    gd->values[ONLYARROWS] = 0;
    engine_advance(2);
    ASSERT_FALSE(first("vazu")->visible);
    playkey({"undo", 1});
    EXPECT_EQ(first("vazu")->values[XPOS], first("flag")->values[XPOS]);
    EXPECT_EQ(cutscene_status()->name, "ending");

    // The intro: ignored keys until IGNORE is 0, then everything.
    getobject(cutscene_enddata())->values[ENDPHASE] = 0;
    cutscene_startintro();
    gd->values[IGNORE] = 1;
    EXPECT_TRUE(cutscene_takeskey("right"));
    gd->values[IGNORE] = 0;
    for (const char* k : {"right", "undo", "restart", "idle"})
        EXPECT_FALSE(cutscene_takeskey(k)) << k;
}

// A pack names its own areas: N of them completed give N + 1 flowers; an area whose cell lies
// outside the room has none, and the island is built all the same.
TEST_F(CutsceneHostTest, ThePacksOwnAreasGrowTheirFlowers) {
    writeuserfile("Worlds/areas/world_data.txt",
                  "[general]\nname=Areas\n[endingareas]\n"
                  "0name=meadow\n0X=2\n0Y=1\n0colour=5,2\n0level=meadow\n"
                  "1name=grotto\n1X=4\n1Y=2\n1colour=1,3\n1level=grotto\n"
                  "2name=far\n2X=40\n2Y=2\n2colour=1,3\n2level=far\n"
                  "3name=bad\n3X=x\n3Y=2\n3colour=1,3\n3level=bad\n");
    struct Case {
        const char* what;
        std::string complete;
        size_t flowers;
    };
    const Case cases[] = {
        {"none", "", 1},
        {"one", "meadow=1\n", 2},
        {"both", "meadow=1\ngrotto=1\n", 3},
        {"both and one outside the room", "meadow=1\ngrotto=1\nfar=1\nbad=1\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(END_LEVEL);
        host_setfile("world", "Data/Worlds/areas/world_data.txt");
        ASSERT_EQ(endingareas().size(), 3u);
        for (ObjectRecord* f : flowers("otherarea"))
            engine().objects.remove(f->fixed);
        writeuserfile("Saves/0qo.qo", "[demo_complete]\n" + c.complete);
        host_setfile("save", "Data/Saves/0qo.qo");
        ObjectRecord& data = enddata();
        ending_start(data.fixed, 0, 0);
        data.values[ENDPHASE] = 2;
        data.values[ENDTIMER] = 431;
        g_load.generaldata->values[TRANSITIONED] = 1;
        ending(data.fixed);
        EXPECT_EQ(data.values[ENDPHASE], 3);
        EXPECT_EQ(flowers("endingflower").size() + flowers("otherarea").size(), c.flowers);
        for (ObjectRecord* f : flowers("endingflower"))
            engine().objects.remove(f->fixed);
        ending_leave(data.fixed);
    }
}

// A credits tile is never placed beside the screen; below it the roll carries it up.
TEST_F(CutsceneHostTest, CreditsTilesBesideTheScreenAreClipped) {
    play(END_LEVEL);
    const double w = g_load.screenw, my = g_load.screenh * 0.5;
    struct Case {
        double x, y, wantx, wanty;
    };
    const Case cases[] = {{-10, 0, 0, my},
                          {10, 0, w, my},
                          {1, 0, w * 0.5 + CREDITS_STEP, my},
                          {0, 40, w * 0.5, my + 40 * CREDITS_STEP}};
    for (const Case& c : cases) {
        const ObjectRecord* t = getobject(ending_load(g_endingtables.creditstiles, "is", c.x, c.y));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->values[XPOS], c.wantx) << c.x;
        EXPECT_EQ(t->values[YPOS], c.wanty) << c.y;
    }
}

// The ending's wipes are the real transition: its blobs fly in frame by frame, and the
// island comes only once they cover the screen.
TEST_F(CutsceneHostTest, TheEndingWaitsForTheWipesBlobs) {
    play(END_LEVEL);
    command("right");
    ObjectRecord& data = enddata();
    for (int i = 0; i < 2000 && data.values[ENDPHASE] == 1; ++i)
        engine_advance(1);
    ASSERT_EQ(data.values[ENDPHASE], 2);
    engine_advance(430);
    EXPECT_EQ(data.values[ENDTIMER], 430);
    EXPECT_GT(engine().calls.count("host_specialcreate"), 0u);
    int frames = 0;
    while (data.values[ENDPHASE] == 2 && frames < WIPE_MAX_FRAMES + 10) {
        engine_advance(1);
        ++frames;
    }
    EXPECT_EQ(data.values[ENDPHASE], 3);
    // The blobs took their time to cover the screen.
    EXPECT_GT(frames, 1);
    EXPECT_LE(frames, WIPE_MAX_FRAMES + 2);
}

// The credits menu of ALL IS DONE shows our credits; any key closes it, and a level played on
// its own starts again.
TEST_F(CutsceneHostTest, AnyKeyClosesTheCreditsMenu) {
    play(ALL_DONE);
    command("idle");
    ASSERT_EQ(cutscene_status()->name, "allisdone");
    ASSERT_TRUE(cutscenes_settle(CUTSCENE_FRAMES));
    ASSERT_TRUE(credits_showing());
    EXPECT_TRUE(hasevent("credits"));
    size_t lines = 0;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = getobject(id); r->className == "Hud_customtext")
            lines += r->strings[2] == "endcredits";
    EXPECT_GT(lines, 3u);
    EXPECT_EQ(credits_lines().front(), "rulegrid");
    playkey({"left", 1});
    EXPECT_FALSE(credits_showing());
    EXPECT_EQ(g_load.generaldata->values[MODE], 0);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 0);
    EXPECT_NE(first("vazu"), nullptr) << "the level starts again";
    EXPECT_TRUE(cutscene_caption().empty());
}

} // namespace rg
