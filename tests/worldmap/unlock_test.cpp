#include "cursormap.hpp"
#include "engine/frames.hpp"
#include "worldmap/unlock.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace rg {
namespace {

class UnlockTest : public CursorMapTest {
  protected:
    // Starts a win's unlock as the host does on the way back to the map.
    static void win(bool mapclear = false) {
        gd2().values[UNLOCK] = 2;
        gd2().values[UNLOCKTIMER] = 0;
        gd2().values[MAPCLEAR] = mapclear ? 1 : 0;
        gd().values[IGNORE] = 1;
    }
    // Lets frames pass one by one and notes what each asked of the host: sounds, stopped
    // sounds, objects made and the particle bursts other than the rolling "unlock" ones, as
    // "FRAME what". The first frame is 1.
    std::vector<std::string> frames(int count) {
        std::vector<std::string> out;
        for (int frame = 1; frame <= count; ++frame) {
            const size_t mark = engine().calls.mark();
            engine_frame();
            for (const HostCall& c : engine().calls.since(mark)) {
                std::string what;
                if (c.fn == "host_playsound") what = "sound " + c.text(0);
                if (c.fn == "host_stopsound") what = "stop " + c.text(0);
                if (c.fn == "host_specialcreate") what = "make " + c.text(0);
                if (c.fn == "host_particles" && c.text(0) != "unlock")
                    what = "particles " + c.text(0);
                if (!what.empty()) out.push_back(std::to_string(frame) + " " + what);
            }
        }
        return out;
    }
    // The frame at which each unit first reached a map state, -1 when it never did.
    std::vector<int> framesreaching(const std::vector<ObjectRecord*>& units, double state,
                                    int count) {
        std::vector<int> out(units.size(), -1);
        for (int frame = 1; frame <= count; ++frame) {
            engine_frame();
            for (size_t i = 0; i < units.size(); ++i)
                if (out[i] == -1 && units[i]->values[COMPLETED] >= state) out[i] = frame;
        }
        return out;
    }
    // Lets frames pass until the unlock is over; the number of frames it took.
    static int untilidle(int limit = 3000) {
        int n = 0;
        while (engine_unlockpending() && n < limit) {
            engine_frame();
            ++n;
        }
        return n;
    }
};

// The sounds whose name starts so, in order.
std::vector<std::string> soundsstarting(const std::vector<std::string>& noted,
                                        const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& n : noted)
        if (n.find(" sound " + prefix) != std::string::npos) out.push_back(n);
    return out;
}

TEST_F(UnlockTest, AWinWithNothingAroundRollsGivesThePrizeAndEnds) {
    playmap(".....\n..E..\n.....\n");
    entrance(2, 1, "1level", 3);
    win();
    const std::vector<std::string> noted = frames(179);
    // The host collects the risen prize: it glows where it stops.
    EXPECT_EQ(noted,
              (std::vector<std::string>{"10 sound roll", "70 particles smoke", "70 make Prize",
                                        "70 sound winnery_fast", "70 sound pop3", "70 stop roll",
                                        "98 particles glow", "98 sound rule"}));
    EXPECT_EQ(gd().values[IGNORE], 0);
    EXPECT_EQ(gd().values[SHAKE], 15);
    EXPECT_EQ(gd2().values[UNLOCK], 2);
    frames(1);
    EXPECT_EQ(gd2().values[UNLOCK], 0);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], 0);
    EXPECT_FALSE(g_map.hiddenmap.has_value());
    EXPECT_FALSE(engine_unlockpending());
}

TEST_F(UnlockTest, ThePrizeStartsFromTheDrawnCentreOfTheCellAndGlowsWhereItEnds) {
    playmap(".....\n..E..\n.....\n");
    g_load.spritedata->values[TILEMULT] = 2;
    win();
    gd2().values[UNLOCKTIMER] = 69;
    unlockeffect(gd2().fixed);
    ObjectRecord* prize = nullptr;
    for (ObjectId id : engine().objects.ids())
        if (getobject(id)->className == "Prize") prize = getobject(id);
    ASSERT_NE(prize, nullptr);
    const double size = g_load.tilesize * g_load.spritedata->values[TILEMULT];
    EXPECT_DOUBLE_EQ(prize->values[XPOS], g_load.Xoffset + 3.5 * size);
    EXPECT_DOUBLE_EQ(prize->values[YPOS], g_load.Yoffset + 2.5 * size);
    EXPECT_EQ(prize->values[YVEL], -20);
    EXPECT_EQ(prize->layer, 2);
    EXPECT_DOUBLE_EQ(prize->scaleX, 0.1);

    // The host moved it up two cells; the glow goes where it is now, unzoomed.
    prize->x = g_load.Xoffset + 3.5 * g_load.tilesize;
    prize->y = g_load.Yoffset + 0.5 * g_load.tilesize;
    const size_t mark = engine().calls.mark();
    prizeget(prize->fixed);
    // The host makes each burst's particles itself (recorded calls of their own): only the
    // burst and the sound count here.
    std::vector<HostCall> calls;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_particles" || c.fn == "host_playsound") calls.push_back(c);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fn, "host_particles");
    EXPECT_EQ(calls[0].text(0), "glow");
    EXPECT_EQ(calls[0].num(1), 3);
    EXPECT_EQ(calls[0].num(2), 0);
    EXPECT_EQ(calls[1].text(0), "rule");
}

// A neighbour of the won level, as the case sets it up.
enum class Side { Nothing, Locked, JustConverted, GateWaiting, GateMet };

TEST_F(UnlockTest, LockedNeighboursOpenOnConsecutiveBeatsUpLeftDownRight) {
    struct Case {
        const char* name;
        std::array<Side, 4> sides; // up, left, down, right
        std::array<int, 4> opened; // the frame each opens at, -1 never
    };
    const std::vector<Case> cases = {
        {"only down",
         {Side::Nothing, Side::Nothing, Side::Locked, Side::Nothing},
         {-1, -1, 130, -1}},
        {"all four",
         {Side::Locked, Side::Locked, Side::Locked, Side::Locked},
         {130, 145, 160, 175}},
        {"up and right",
         {Side::Locked, Side::Nothing, Side::Nothing, Side::Locked},
         {130, -1, -1, 145}},
        {"made this turn and a gate that waits stay locked",
         {Side::JustConverted, Side::GateWaiting, Side::Locked, Side::GateMet},
         {-1, -1, 130, 145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(".....\n..R..\n.RER.\n..R..\n.....\n");
        entrance(2, 2, "1level", 3);
        const std::array<ObjectRecord*, 4> around{at(2, 1), at(1, 2), at(2, 3), at(3, 2)};
        for (size_t i = 0; i < 4; ++i) {
            ObjectRecord* u = around[i];
            u->values[COMPLETED] = c.sides[i] == Side::Nothing ? 0 : 1;
            u->flags[LEVEL_JUSTCONVERTED] = c.sides[i] == Side::JustConverted;
            if (c.sides[i] == Side::GateWaiting || c.sides[i] == Side::GateMet) {
                ObjectRecord* record = getobject(host_create("path"));
                record->strings[UNITNAME] = "path";
                record->values[PATH_TARGET] = u->fixed;
                record->values[PATH_GATE] = 1;
                record->values[PATH_REQUIREMENT] = c.sides[i] == Side::GateWaiting ? 4 : 0;
            }
        }
        win();
        const std::vector<int> got = framesreaching({around.begin(), around.end()}, 2, 180);
        EXPECT_EQ(got, std::vector<int>(c.opened.begin(), c.opened.end()));
        EXPECT_EQ(gd2().values[UNLOCK], 0);
    }
}

TEST_F(UnlockTest, EachOpeningBeatBurstsAndPlaysOneOpeningSound) {
    playmap(".....\n..R..\n..ER.\n.....\n");
    entrance(2, 2, "1level", 3);
    at(2, 1)->values[COMPLETED] = 1;
    at(3, 2)->values[COMPLETED] = 1;
    win();
    const std::vector<std::string> noted = frames(180);
    EXPECT_EQ(soundsstarting(noted, "whoosh_alt").size(), 2u);
    EXPECT_NE(std::find(noted.begin(), noted.end(), "130 particles hot"), noted.end());
    EXPECT_NE(std::find(noted.begin(), noted.end(), "145 particles hot"), noted.end());
}

TEST_F(UnlockTest, AHiddenChainShowsInWavesTenFramesApartBeforeTheNeighboursOpen) {
    playmap("......\n.ERRR.\n......\n");
    entrance(1, 1, "1level", 3);
    std::vector<ObjectRecord*> chain{entrance(2, 1, "2level", 0), entrance(3, 1, "3level", 0),
                                     entrance(4, 1, "4level", 0)};
    win();
    frames(110);
    EXPECT_EQ(gd2().values[UNLOCK], 3);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], -25);
    ASSERT_TRUE(g_map.hiddenmap.has_value());
    EXPECT_EQ(g_map.hiddenmap->ids, std::vector<ObjectId>{chain[0]->fixed});

    // Frame 110 + 35 is the reveal's t = 10.
    EXPECT_EQ(framesreaching(chain, 1, 55), (std::vector<int>{35, 45, 55}));
    // The last wave uncovered nothing: the win goes on at its t = 110, and the first of the
    // chain, which stands beside the won level, opens on the first beat.
    EXPECT_EQ(gd2().values[UNLOCK], 2);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], 110);
    EXPECT_EQ(framesreaching({chain[0]}, 2, 20), std::vector<int>{20});
    EXPECT_EQ(chain[1]->values[COMPLETED], 1);
    EXPECT_EQ(chain[2]->values[COMPLETED], 1);
    EXPECT_EQ(untilidle(), 50);
}

TEST_F(UnlockTest, AThingWithoutALevelFileIsNeverHidden) {
    // The start's hidden neighbour is revealed and uncovers the entrance beside it; the plain
    // unit below it, in state 0 but with no level file, stays as it is.
    playmap(".....\n.ERR.\n..R..\n.....\n");
    entrance(1, 1, "1level", 3);
    ObjectRecord* first = entrance(2, 1, "2level", 0);
    ObjectRecord* beside = entrance(3, 1, "3level", 0);
    ObjectRecord* plain = at(2, 2);
    plain->values[COMPLETED] = 0;
    win();
    frames(200);
    EXPECT_EQ(first->values[COMPLETED], 2); // revealed, then opened beside the start
    EXPECT_EQ(beside->values[COMPLETED], 1);
    EXPECT_EQ(plain->values[COMPLETED], 0);
}

TEST_F(UnlockTest, APathOfAWaveOpensTheEntrancesBesideItInTheWaveAfter) {
    playmap(".....\n.E...\n...R.\n");
    ObjectRecord* beside = entrance(3, 2, "2level", 1);
    ObjectRecord* path = getobject(host_create("path"));
    path->strings[UNITNAME] = "path";
    path->values[XPOS] = 3; // grid cell (2, 2), left of the entrance
    path->values[YPOS] = 3;
    g_map.hiddenmap = HiddenMap{{path->fixed}, {}, {2, 2}};
    gd2().values[UNLOCK] = 3;
    gd2().values[UNLOCKTIMER] = 0;
    EXPECT_EQ(framesreaching({path, beside}, 1, 10), (std::vector<int>{10, 1}));
    ASSERT_TRUE(g_map.hiddenmap.has_value());
    EXPECT_EQ(g_map.hiddenmap->unlocks, (std::vector<Vec2>{Vec2{3, 3}}));
    EXPECT_EQ(gd2().values[UNLOCK], 3); // a path cell is still to be opened around
    EXPECT_EQ(framesreaching({beside}, 2, 10), std::vector<int>{10});
    EXPECT_EQ(gd2().values[UNLOCK], 2);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], 110);
}

TEST_F(UnlockTest, AMapClearWithoutListedMapsEndsAtItsTenthFrame) {
    playmap(".....\n..E..\n.....\n");
    entrance(2, 1, "1level", 3);
    const size_t mark = engine().calls.mark();
    win(true);
    const std::vector<std::string> noted = frames(180);
    EXPECT_NE(std::find(noted.begin(), noted.end(), "70 sound clear"), noted.end());
    EXPECT_NE(std::find(noted.begin(), noted.end(), "70 make Victorytext"), noted.end());
    EXPECT_NE(std::find(noted.begin(), noted.end(), "70 make Victorytext_back"), noted.end());
    EXPECT_TRUE(soundsstarting(noted, "winnery").empty());
    // Input stays refused through the clear.
    EXPECT_EQ(gd().values[IGNORE], 1);
    EXPECT_EQ(gd2().values[UNLOCK], 4);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], -30);
    EXPECT_EQ(gd2().values[MAPCLEAR], 0);
    EXPECT_EQ(untilidle(), 40);
    EXPECT_EQ(gd().values[IGNORE], 0);
    EXPECT_FALSE(g_map.matches.has_value());
    EXPECT_FALSE(g_map.hiddenmap.has_value());
    size_t loops = 0;
    for (const HostCall& c : engine().calls.since(mark))
        loops += c.fn == "host_loop" ? 1 : 0;
    EXPECT_EQ(loops, 0u); // no transition, no level switch
}

TEST_F(UnlockTest, TheVictoryTextGivesWayToTheLanguagesOwnUnlessTheCustomFontIsOn) {
    struct Case {
        const char* lang;
        int customfont;
        bool objectsshown;
    };
    for (const Case& c : {Case{"en", 0, true}, Case{"fi", 0, false}, Case{"fi", 1, true}}) {
        SCOPED_TRACE(std::string(c.lang) + " custom font " + std::to_string(c.customfont));
        engine_installlevelsteps();
        playmap(".....\n..E..\n.....\n");
        gd().strings[LANG] = c.lang;
        gd4().values[CUSTOMFONT] = c.customfont;
        win(true);
        gd2().values[UNLOCKTIMER] = 69;
        const size_t mark = engine().calls.mark();
        const std::vector<ObjectId> before = engine().objects.ids();
        unlockeffect(gd2().fixed);
        size_t shown = 0, made = 0;
        for (ObjectId id : engine().objects.ids()) {
            const ObjectRecord* r = getobject(id);
            if (std::find(before.begin(), before.end(), id) != before.end()) continue;
            if (r->className != "Victorytext" && r->className != "Victorytext_back") continue;
            ++made;
            shown += r->visible ? 1 : 0;
            EXPECT_EQ(r->layer, 2);
            EXPECT_EQ(r->direction, 1);
        }
        EXPECT_EQ(made, 2u);
        EXPECT_EQ(shown, c.objectsshown ? 2u : 0u);
        size_t texts = 0;
        for (const HostCall& call : engine().calls.since(mark))
            texts += call.fn == "host_drawtext" ? 1 : 0;
        EXPECT_EQ(texts, c.objectsshown ? 0u : 2u); // the big text and its shadow
    }
}

// A map clear whose map lists two maps that show the cleared map's entrance. The host's
// screen wipe covers the screen at once; its "new" step builds the current sketch again; a visited
// map is told apart by CURRLEVEL and given an entrance to the cleared map with a locked neighbour.
class MapClearTest : public UnlockTest {
  protected:
    void SetUp() override {
        UnlockTest::SetUp();
        const StepFn clearstep = engine().steps["clear"];
        const StepFn newstep = engine().steps["new"];
        engine_registerstep("clear", [this, clearstep] {
            bool hidden = true;
            for (ObjectId id : engine().objects.ids())
                if (const ObjectRecord* r = getobject(id); r->strings[UNITNAME] == "cursor")
                    hidden = hidden && !r->visible;
            cursorshidden.push_back(hidden);
            visited = nullptr; // its record goes with the level
            clearstep();
        });
        engine_registerstep("new", [this, newstep] {
            newstep();
            const std::string level = gd().strings[CURRLEVEL];
            built.push_back(level);
            if (level == origin || !g_map.matches) return;
            visited = entrance(2, 1, origin, 1);
            at(3, 1)->values[COMPLETED] = 1;
        });
    }
    void playclearedmap() {
        playmap(".....\n..ER.\n.....\n", "unlocklevels=map2,,map3\n");
        origin = gd().strings[CURRLEVEL];
        entrance(2, 1, "1level", 3);
        gd2().strings[PREVIOUSLEVEL] = "1level";
        built.clear();
        cursorshidden.clear();
    }
    std::string origin;
    std::vector<std::string> built;
    std::vector<bool> cursorshidden;
    ObjectRecord* visited = nullptr; // the cleared map's entrance on the map being visited
};

TEST_F(MapClearTest, EveryListedMapIsVisitedItsEntranceClearedAndTheMapComesBack) {
    playclearedmap();
    win(true);
    const size_t mark = engine().calls.mark();
    std::vector<double> openonarrival, clearedat;
    size_t builds = 0;
    // Each visit ends in the win timeline's end, which hands back to the visits.
    for (int frame = 0; frame < 3000 && engine_unlockpending(); ++frame) {
        const double before = visited ? visited->values[COMPLETED] : 0;
        engine_frame();
        if (built.size() != builds) {
            builds = built.size();
            if (visited) openonarrival.push_back(visited->values[COMPLETED]);
        } else if (visited && before == 2 && visited->values[COMPLETED] == 3) {
            clearedat.push_back(gd2().values[UNLOCKTIMER]);
            EXPECT_EQ(visited->direction, 16);
        }
    }
    EXPECT_FALSE(engine_unlockpending());
    EXPECT_EQ(built, (std::vector<std::string>{"map2", "map3", origin}));
    // The entrance first shows open and is cleared at the visit's t = -20, when the win
    // timeline takes over at 71.
    EXPECT_EQ(openonarrival, (std::vector<double>{2, 2}));
    EXPECT_EQ(clearedat, (std::vector<double>{71, 71}));
    // The cursors are hidden when the visits leave a map and shown again for the return.
    EXPECT_EQ(cursorshidden, (std::vector<bool>{true, true, false}));

    std::vector<std::string> sounds, freqs;
    for (const HostCall& c : engine().calls.since(mark)) {
        if (c.fn == "host_playsound") sounds.push_back(c.text(0));
        if (c.fn == "host_playsound_freq") freqs.push_back(c.text(0));
    }
    EXPECT_EQ(freqs, (std::vector<std::string>{"winnery_fast", "winnery_fast"}));
    size_t flowers = 0, whooshes = 0;
    for (const std::string& s : sounds) {
        flowers += s.rfind("intro_flower_", 0) == 0 ? 1 : 0;
        whooshes += s.rfind("whoosh_alt", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(flowers, 2u); // the locked neighbour of each visited entrance
    EXPECT_EQ(whooshes, 0u);

    EXPECT_EQ(gd().strings[CURRLEVEL], origin);
    EXPECT_EQ(gd2().strings[PREVIOUSLEVEL], "1level");
    EXPECT_EQ(gd2().values[MAPCLEAR], 0);
    EXPECT_EQ(gd().values[IGNORE], 0);
    EXPECT_FALSE(g_map.matches.has_value());
    ASSERT_NE(cursor(), nullptr);
    engine_frame();
    EXPECT_TRUE(cursor()->visible);
}

TEST_F(MapClearTest, TheVisitsWaitForTheTransitionToCoverTheScreen) {
    playclearedmap();
    engine_registerstep("transition", [] {}); // the host has not covered the screen yet
    const size_t mark = engine().calls.mark();
    win(true);
    frames(180 + 40 + 50);
    EXPECT_EQ(gd2().values[UNLOCK], 5);
    std::vector<std::string> loops;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_loop") loops.push_back(c.text(0));
    EXPECT_EQ(loops, std::vector<std::string>{"transition"});
    EXPECT_EQ(gd().values[TRANSITIONREASON], 10);
    EXPECT_TRUE(built.empty());
    gd().values[TRANSITIONED] = 1;
    frames(1);
    EXPECT_EQ(built, std::vector<std::string>{"map2"});
    EXPECT_EQ(gd2().values[UNLOCKTIMER], -90);
    EXPECT_EQ(gd().values[TRANSITIONED], 0);
    EXPECT_EQ(gd().values[TRANSITIONREASON], 0);
}

TEST_F(UnlockTest, PendingGatesOpenInOneFrameAndTheLastOneDecidesWhatFollows) {
    struct Case {
        const char* name;
        bool hiddenbyfirst, hiddenbysecond;
        int unlock, timer;
    };
    const std::vector<Case> cases = {
        {"nothing hidden", false, false, 0, 0},
        {"hidden by the last gate", false, true, 2, 109},
        {"hidden by the first gate only", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(".R..R.\n.R..R.\n");
        ObjectRecord* first = at(1, 0);
        ObjectRecord* second = at(4, 0);
        first->values[COMPLETED] = -2;
        second->values[COMPLETED] = -4;
        at(1, 1)->values[COMPLETED] = 3;
        at(4, 1)->values[COMPLETED] = 3;
        if (c.hiddenbyfirst) entrance(1, 1, "1level", 0);
        if (c.hiddenbysecond) entrance(4, 1, "2level", 0);
        // Only the first gate has its record; the last record made for it counts.
        for (int requirement : {2, 5}) {
            ObjectRecord* record = getobject(host_create("path"));
            record->values[PATH_TARGET] = first->fixed;
            record->values[PATH_GATE] = 1;
            record->values[PATH_REQUIREMENT] = requirement;
        }
        g_map.gatelist = {first->fixed, second->fixed};
        gd().values[IGNORE] = 1;
        gd2().values[UNLOCK] = 7;
        gd2().values[UNLOCKTIMER] = 0;
        const Vec2 firstcell{2, 1}, secondcell{5, 1};
        const size_t mark = engine().calls.mark();
        const std::vector<std::string> noted = frames(130);

        std::vector<HostCall> effects;
        for (const HostCall& call : engine().calls.since(mark))
            if (call.fn == "host_gateeffect") effects.push_back(call);
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_EQ(effects[0].num(0), first->fixed);
        EXPECT_EQ(effects[0].num(1), 5);
        EXPECT_EQ(effects[0].num(2), 1);
        EXPECT_EQ(effects[1].num(1), 0);
        EXPECT_EQ(effects[1].num(2), -1);
        EXPECT_EQ(soundsstarting(noted, "gate"),
                  (std::vector<std::string>{"130 sound gate", "130 sound gate"}));
        EXPECT_EQ(gd().values[SHAKE], 20);
        EXPECT_EQ(gd().values[IGNORE], 0);
        EXPECT_EQ(gd2().values[UNLOCK], c.unlock);
        EXPECT_EQ(gd2().values[UNLOCKTIMER], c.timer);
        if (c.unlock == 2) {
            ASSERT_TRUE(g_map.hiddenmap.has_value());
            EXPECT_EQ(g_map.hiddenmap->start, secondcell);
        }
        // Both gates gave way to the open path.
        for (Vec2 cell : {firstcell, secondcell}) {
            bool path = false;
            for (ObjectId id : findallhere(cell.x, cell.y)) {
                const ObjectRecord* r = getobject(id);
                EXPECT_NE(r->values[COMPLETED], -2);
                EXPECT_NE(r->values[COMPLETED], -4);
                path = path || r->values[COMPLETED] == 3;
            }
            EXPECT_TRUE(path);
        }
    }
}

} // namespace
} // namespace rg
