#include "mapfixture.hpp"

#include "engine/frames.hpp"
#include "level/editor_constants.hpp"
#include "level/syntax.hpp"
#include "worldmap/mapload.hpp"

namespace rg {
namespace {

class MapLoadTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        for (const char* l : {"1level", "2level", "3level", "4level", "5level", "6level"})
            levelfile(l, std::string("[general]\nname=Level ") + l + "\n");
    }
    // A "levels" entry: the cell, the level file and extra keys.
    static std::string entrance(int i, int x, int y, const std::string& file,
                                const std::string& extra = "") {
        const std::string k = std::to_string(i);
        return k + "X=" + std::to_string(x) + "\n" + k + "Y=" + std::to_string(y) + "\n" + k +
               "file=" + file + "\n" + extra;
    }
    // A "paths" entry: the cell, its style and gate keys.
    static std::string path(int i, int x, int y, int style, const std::string& extra = "",
                            const std::string& cls = "object117") {
        const std::string k = std::to_string(i);
        return k + "X=" + std::to_string(x) + "\n" + k + "Y=" + std::to_string(y) + "\n" + k +
               "style=" + std::to_string(style) + "\n" + k + "object=" + cls + "\n" + extra;
    }
    // A visible gate drawn as the class given (a rock unless told otherwise).
    static std::string gate(int i, int x, int y, int type, const std::string& req,
                            const std::string& cls = "object004") {
        const std::string k = std::to_string(i);
        return path(i, x, y, 1,
                    k + "gate=" + std::to_string(type) + "\n" + k + "requirement=" + req + "\n",
                    cls);
    }
};

TEST_F(MapLoadTest, EntrancesTakeTheirLevelDataFromTheLevelsSection) {
    build("[general]\nname=Map\n[levels]\n" +
              entrance(0, 2, 3, "1level",
                       "0number=4\n0style=1\n0colour=2,3\n0clearcolour=4,1\n0state=2\n"
                       "0name=First\n") +
              entrance(1, 4, 3, "2level"),
          obj(2, 3, ROCK) + obj(2, 3, FLAG) + obj(4, 3, FLAG));
    ObjectRecord* a = first(2, 3);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->strings[U_LEVELFILE], "1level");
    EXPECT_EQ(a->values[VISUALLEVEL], 4);
    EXPECT_EQ(a->values[VISUALSTYLE], 1);
    EXPECT_EQ(a->strings[COLOUR], "2,3");
    EXPECT_EQ(a->strings[CLEARCOLOUR], "4,1");
    EXPECT_EQ(a->values[COMPLETED], 2);
    EXPECT_EQ(a->strings[U_LEVELNAME], "First");
    // Only the first object of the cell becomes the entrance.
    EXPECT_EQ(at(2, 3)[1]->strings[U_LEVELFILE], "");
    // Without a name of its own an entrance shows its level's name.
    ObjectRecord* b = first(4, 3);
    EXPECT_EQ(b->strings[U_LEVELNAME], "Level 2level");
    EXPECT_EQ(b->values[COMPLETED], 0);
    EXPECT_EQ(b->strings[COLOUR], "");
    // The level store is bound to the map again.
    EXPECT_EQ(host_read("level", "general", "name"), "Map");
}

TEST_F(MapLoadTest, SavedCompletionRestoredAndNeighboursOpened) {
    save("[p]\n1level=3\n3level=1\n");
    build("[levels]\n" + entrance(0, 2, 3, "1level") + entrance(1, 3, 3, "2level") +
              entrance(2, 2, 2, "3level") + entrance(3, 5, 3, "4level", "3state=3\n") +
              entrance(4, 6, 3, "5level"),
          obj(2, 3, FLAG) + obj(3, 3, FLAG) + obj(2, 2, FLAG) + obj(5, 3, FLAG) + obj(6, 3, FLAG));
    EXPECT_EQ(state(2, 3), 3);
    // The neighbours of a cleared level open, hidden or locked, and the save keeps it.
    EXPECT_EQ(state(3, 3), 2);
    EXPECT_EQ(state(2, 2), 2);
    EXPECT_EQ(saved("2level"), "2");
    EXPECT_EQ(saved("3level"), "2");
    // A state given by the map counts as cleared too, and its neighbour opens.
    EXPECT_EQ(state(5, 3), 3);
    EXPECT_EQ(state(6, 3), 2);
    EXPECT_EQ(saved("1level"), "3");
}

TEST_F(MapLoadTest, ASavedStateReplacesTheMapsOwnButZeroDoesNot) {
    save("[p]\n1level=1\n2level=0\n");
    build("[levels]\n" + entrance(0, 2, 3, "1level", "0state=3\n") +
              entrance(1, 5, 3, "2level", "1state=2\n"),
          obj(2, 3, FLAG) + obj(5, 3, FLAG));
    EXPECT_EQ(state(2, 3), 1);
    EXPECT_EQ(state(5, 3), 2);
}

TEST_F(MapLoadTest, VisibleAndHiddenPaths) {
    struct Case {
        int style;
        std::string save;
        bool object; // a path object is made
        double record;
    };
    const Case cases[] = {
        {1, "", true, 2},
        {1, "map,3,3=3\n", true, 3},
        {0, "", false, 0},
        {0, "map,3,3=3\n", true, 3},
        {0, "map,3,3=1\n", true, 1},
    };
    for (const Case& c : cases) {
        save("[p]\n" + c.save);
        build("[paths]\n" + path(0, 3, 3, c.style), "");
        ObjectRecord* o = first(3, 3);
        EXPECT_EQ(o != nullptr, c.object) << c.style << " " << c.save;
        if (o) {
            EXPECT_EQ(o->strings[UNITNAME], "line");
            EXPECT_EQ(o->values[COMPLETED], 3);
            EXPECT_EQ(o->strings[U_LEVELFILE], "");
            // A plain path's record goes once its object is made.
            EXPECT_EQ(pathrecord(3, 3), nullptr);
        } else {
            ASSERT_TRUE(pathrecord(3, 3));
            EXPECT_EQ(pathrecord(3, 3)->values[COMPLETED], c.record);
            EXPECT_EQ(pathrecord(3, 3)->strings[U_LEVELFILE], "map");
            EXPECT_EQ(g_map.paths.size(), 1u);
        }
    }
}

TEST_F(MapLoadTest, PathKeysAndTheirDefaults) {
    build("[paths]\n0X=2\n0Y=3\n0style=1\n0dir=1\n0object=object117\n1X=4\n1Y=3\n1style=1\n"
          "1object=object117\n",
          "");
    EXPECT_EQ(first(2, 3)->values[DIR], 1);
    EXPECT_EQ(first(4, 3)->values[DIR], 4); // no direction
}

TEST_F(MapLoadTest, EachGateTypeOpenAndLocked) {
    struct Case {
        int type;
        std::string req;
        std::string counts;
        double object; // map state of the gate object
    };
    const Case cases[] = {
        {1, "2", "[p_prize]\ntotal=2\n", -2},
        {1, "3", "[p_prize]\ntotal=2\n", 1},
        {2, "1", "[p_clears]\ntotal=4\n", -3},
        {2, "5", "[p_clears]\ntotal=4\n[p_prize]\ntotal=9\n", 1},
        {3, "2", "[p_bonus]\ntotal=2\n", -4},
        {3, "3", "[p_bonus]\ntotal=2\n", 1},
        {4, "2", "[p_prize]\nmap=2\n", -5},
        {4, "2", "[p_prize]\nother=2\ntotal=5\n", 1},
        {1, "0", "", -2},
        {4, "", "", -5}, // a missing requirement is 0
    };
    for (const Case& c : cases) {
        save(c.counts);
        build("[paths]\n" + gate(0, 3, 3, c.type, c.req), "");
        const std::string what = std::to_string(c.type) + " needs " + c.req + " " + c.counts;
        ObjectRecord* g = first(3, 3);
        ASSERT_TRUE(g) << what;
        EXPECT_EQ(g->strings[UNITNAME], "rock") << what;
        EXPECT_EQ(g->values[COMPLETED], c.object) << what;
        ObjectRecord* rec = pathrecord(3, 3);
        ASSERT_TRUE(rec) << what; // gate records stay
        EXPECT_EQ(host_findgates(), std::vector<ObjectId>{rec->fixed});
        const bool pending = c.object < -1;
        EXPECT_EQ(rec->values[COMPLETED], pending ? 3 : 2) << what;
        EXPECT_EQ(g_map.gatelist.size(), pending ? 1u : 0u) << what;
        EXPECT_EQ(saved("map,3,3"), pending ? "3" : "") << what;
        EXPECT_EQ(g_load.generaldata->values[IGNORE], pending ? 1 : 0) << what;
    }
}

TEST_F(MapLoadTest, AGateOpenedBeforeIsReplacedAtTheNextLoad) {
    save("[p_prize]\ntotal=5\n");
    build("[paths]\n" + gate(0, 3, 3, 1, "2") + "0unlock=object006\n", "");
    ASSERT_EQ(g_map.gatelist.size(), 1u);
    EXPECT_EQ(saved("map,3,3"), "3");
    rebuild();
    // The gate is opened at once, without an animation, into its own "unlock" object.
    ObjectRecord* o = first(3, 3);
    ASSERT_TRUE(o);
    EXPECT_EQ(at(3, 3).size(), 1u);
    EXPECT_EQ(o->strings[UNITNAME], "wall");
    EXPECT_EQ(o->values[COMPLETED], 3);
    EXPECT_TRUE(g_map.gatelist.empty());
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 0);
    ASSERT_TRUE(pathrecord(3, 3));
}

TEST_F(MapLoadTest, AnOpenedGateWithoutUnlockClassBecomesTheLevelsPathObject) {
    save("[p]\nmap,3,3=3\n");
    build("[paths]\n" + gate(0, 3, 3, 1, "0"), "");
    ObjectRecord* o = first(3, 3);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->className, g_load.editor->strings[PATHOBJECT]);
    EXPECT_EQ(o->values[COMPLETED], 3);
}

TEST_F(MapLoadTest, GateWithAnUnreadableRequirementStaysLocked) {
    save("[p_prize]\ntotal=99\n");
    build("[paths]\n" + gate(0, 3, 3, 1, "lots"), obj(5, 5, FLAG));
    EXPECT_EQ(state(3, 3), 1);
    EXPECT_TRUE(g_map.gatelist.empty());
    EXPECT_EQ(loglines("gate requirement \"lots\""), 1u);
    EXPECT_TRUE(first(5, 5)); // the map is built all the same
}

// Map entries no count can meet are said once in the log, like every other bad entry.
TEST_F(MapLoadTest, AnUnknownGateTypeOrClearLimitIsLogged) {
    struct Case {
        std::string ld, line;
    };
    for (const Case& c : {Case{"[paths]\n" + gate(0, 3, 3, 9, "1"), "gate type \"9\""},
                          Case{"[general]\nunlockcount=ten\n[paths]\n" + path(0, 3, 3, 1),
                               "clear limit \"ten\""}}) {
        SCOPED_TRACE(c.line);
        engine().log.clear();
        save("[p_prize]\ntotal=99\n");
        build(c.ld, obj(5, 5, FLAG));
        EXPECT_EQ(loglines(c.line), 1u);
        EXPECT_TRUE(g_map.gatelist.empty());
    }
}

TEST_F(MapLoadTest, HiddenChainsAroundAClearedLevelAreRevealedAndSaved) {
    // A cleared level with a hidden path chain below it: the chain is revealed up to a gate,
    // the level next to the chain opens, and what lies behind the gate stays hidden.
    save("[p]\n1level=3\n");
    build("[levels]\n" + entrance(0, 2, 3, "1level") + entrance(1, 4, 5, "2level") + "[paths]\n" +
              path(0, 2, 4, 0) + path(1, 3, 4, 0) + path(2, 4, 4, 0) +
              path(3, 5, 4, 0, "3gate=1\n3requirement=9\n") + path(4, 6, 4, 0),
          obj(2, 3, FLAG) + obj(4, 5, FLAG));
    EXPECT_EQ(saved("map,2,4"), "3");
    EXPECT_EQ(saved("map,3,4"), "3");
    EXPECT_EQ(saved("map,4,4"), "3");
    EXPECT_EQ(saved("map,5,4"), "1"); // the gate is revealed, locked
    EXPECT_EQ(saved("map,6,4"), "");
    EXPECT_EQ(saved("2level"), "2");
    EXPECT_EQ(state(4, 5), 2);
    ASSERT_TRUE(pathrecord(6, 4));
    EXPECT_EQ(pathrecord(6, 4)->values[COMPLETED], 0);
    // The surroundings open before the reached paths become objects: the revealed chain has
    // its objects at once, and again at the next load.
    for (int pass = 0; pass < 2; ++pass, rebuild())
        for (int x : {2, 3, 4}) {
            ASSERT_TRUE(first(x, 4)) << x;
            EXPECT_EQ(first(x, 4)->values[COMPLETED], 3);
        }
    ASSERT_TRUE(first(5, 4));
    EXPECT_EQ(first(5, 4)->values[COMPLETED], 1);
    EXPECT_EQ(first(6, 4), nullptr);
}

TEST_F(MapLoadTest, APendingGateSavesTheEntranceChainBehindIt) {
    // Entrances found around a pending gate are saved as revealed, along a chain of
    // entrances, without being shown. The gate's own neighbours wait for its opening: the
    // surroundings open before the gate becomes pending.
    save("[p_prize]\ntotal=1\n");
    build("[levels]\n" + entrance(0, 4, 3, "1level") + entrance(1, 5, 3, "2level") +
              entrance(2, 5, 4, "3level", "2state=2\n") + "[paths]\n" + gate(0, 3, 3, 1, "1"),
          obj(4, 3, FLAG) + obj(5, 3, FLAG) + obj(5, 4, FLAG));
    ASSERT_EQ(g_map.gatelist.size(), 1u);
    EXPECT_EQ(saved("2level"), "1");
    EXPECT_EQ(state(5, 3), 0);
    EXPECT_EQ(saved("3level"), "");
    EXPECT_EQ(saved("1level"), "1");
    EXPECT_EQ(state(4, 3), 0);
}

TEST_F(MapLoadTest, UnlockingWithVisualsShowsButDoesNotSave) {
    build("[levels]\n" + entrance(0, 3, 3, "1level") + entrance(1, 4, 3, "2level") +
              entrance(2, 3, 2, "3level", "2state=1\n") +
              entrance(3, 2, 3, "4level", "3state=2\n") + entrance(4, 5, 3, "5level"),
          obj(3, 3, FLAG) + obj(4, 3, FLAG) + obj(3, 2, FLAG) + obj(2, 3, FLAG) + obj(5, 3, FLAG));
    // Without visuals the opening is saved, and shown only with reveal.
    unlocklevels(6, 3);
    EXPECT_EQ(saved("5level"), "2");
    EXPECT_EQ(state(5, 3), 0);
    engine().calls.clear();
    unlocklevels(3, 3, true);
    EXPECT_EQ(state(4, 3), 2);
    EXPECT_EQ(state(3, 2), 2);
    EXPECT_EQ(state(5, 3), 0); // not a neighbour
    EXPECT_EQ(engine().calls.count("host_savelevel"), 0u);
    const auto bursts = engine().calls.of("host_particles");
    ASSERT_EQ(bursts.size(), 2u); // the open one already was open
    EXPECT_EQ(bursts[0].text(0), "hot");
    const auto sounds = engine().calls.of("host_playsound");
    ASSERT_EQ(sounds.size(), 2u);
    for (const HostCall& c : sounds)
        EXPECT_EQ(c.text(0).rfind("whoosh_alt", 0), 0u) << c.text(0);
    // During a map clear the opening sounds are the flower sounds.
    g_map.matches = MapClearVisits{{"other"}, "map", ""};
    engine().calls.clear();
    unlocklevels(6, 3, true);
    EXPECT_EQ(state(5, 3), 2);
    ASSERT_EQ(engine().calls.count("host_playsound"), 1u);
    EXPECT_EQ(engine().calls.of("host_playsound")[0].text(0).rfind("intro_flower_", 0), 0u);
}

TEST_F(MapLoadTest, CheckHiddenFindsHiddenEntrancesAndPathRecordsAround) {
    build("[levels]\n" + entrance(0, 4, 3, "1level") + entrance(1, 3, 2, "2level", "1state=1\n") +
              "[paths]\n" + path(0, 2, 3, 0) + path(1, 3, 4, 1),
          obj(4, 3, FLAG) + obj(3, 2, FLAG) + obj(3, 3, ROCK));
    const auto [any, found] = checkhidden(3, 3);
    EXPECT_TRUE(any);
    // Right first, then up, left, down; the rock has no level file, the visible path is open.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], first(4, 3)->fixed);
    EXPECT_EQ(found[1], pathrecord(2, 3)->fixed);
    EXPECT_FALSE(checkhidden(6, 5).first);
}

TEST_F(MapLoadTest, ProgressIsNeverSavedDown) {
    // The host keeps a higher saved state whatever the map asks it to write.
    save("[p]\n1level=3\n");
    build("[levels]\n" + entrance(0, 2, 3, "1level"), obj(2, 3, FLAG));
    ObjectRecord* e = first(2, 3);
    e->values[COMPLETED] = 0;
    host_savelevel(e->fixed, 1);
    host_savelevel(e->fixed, 2);
    EXPECT_EQ(saved("1level"), "3");
    host_savelevel(e->fixed, 3);
    e->strings[U_LEVELFILE] = "2level";
    host_savelevel(e->fixed, 2);
    EXPECT_EQ(saved("2level"), "2");
}

TEST_F(MapLoadTest, PathObjectsHiddenByARuleOnlyOutsideTheMainPack) {
    // LINE IS HIDE holds once the map is built; a path revealed then is made invisible,
    // except in the main pack.
    const std::string text = obj(1, 1, "39,2") + obj(2, 1, "34,4") + obj(3, 1, "29,6");
    for (const std::string pack : {"p", "demo"}) {
        save("");
        build("[paths]\n" + path(0, 4, 4, 0), text, pack);
        ASSERT_EQ(first(4, 4), nullptr) << pack;
        pathrecord(4, 4)->values[COMPLETED] = 1;
        revealpaths();
        ObjectRecord* o = first(4, 4);
        ASSERT_TRUE(o) << pack;
        EXPECT_EQ(o->visible, pack == "demo") << pack;
        EXPECT_TRUE(g_map.paths.empty());
        // A second call finds nothing left to make.
        revealpaths();
        EXPECT_EQ(at(4, 4).size(), 1u);
    }
}

TEST_F(MapLoadTest, OpenLevelsSkipsOneCharacterLevelFiles) {
    levelfile("x", "[general]\nname=X\n");
    save("[p]\nx=3\n");
    build("[levels]\n" + entrance(0, 2, 3, "x") + entrance(1, 3, 3, "1level"),
          obj(2, 3, FLAG) + obj(3, 3, FLAG));
    EXPECT_EQ(state(2, 3), 3);
    EXPECT_EQ(state(3, 3), 0);
}

TEST_F(MapLoadTest, BadMapDataIsLoggedAndLeftOut) {
    struct Case {
        std::string ld;
        std::string log;
    };
    const Case cases[] = {
        {"[paths]\n0X=0\n0Y=3\n0style=1\n0object=object117\n", "paths entry 0 names cell 0,3"},
        {"[paths]\n0X=12\n0Y=3\n0style=1\n0object=object117\n", "outside the room"},
        {"[paths]\n0X=a\n0Y=3\n", "outside the room"},
        {"[specials]\n0X=3\n0Y=9\n0data=sign,a,b,c\n", "specials entry 0 names cell 3,9"},
        {"[levels]\n0X=6\n0Y=5\n0file=1level\n", "where no object stands"},
        {"[levels]\n0X=20\n0Y=5\n0file=1level\n", "outside the room"},
        {"[levels]\n0X=2\n0Y=3\n0file=../p/1level\n", "cannot be a file name"},
        {"[levels]\n0X=2\n0Y=3\n0file=\n", "cannot be a file name"},
        {"[levels]\n0X=2\n0Y=3\n0file=nolevel\n", "which is not there"},
        {"[levels]\n0X=2\n0Y=3\n0file=1level\n0colour=red\n", "no palette colour"},
        {"[levels]\n0X=2\n0Y=3\n0file=1level\n0state=7\n", "starts hidden"},
        {"[specials]\n0X=2\n0Y=3\n0data=level,nolevel,0,1\n", "which is not there"},
        {"[specials]\n0X=2\n0Y=3\n0data=level,a/b,0,1\n", "cannot be a file name"},
    };
    for (const Case& c : cases) {
        save("[p]\n1level=3\n");
        const size_t before = engine().log.size();
        build(c.ld, obj(2, 3, FLAG) + obj(3, 3, ROCK));
        EXPECT_EQ(loglines(c.log), 1u) << c.ld;
        // One line for the fault, and the map is built without it.
        size_t faults = 0;
        for (size_t i = before; i < engine().log.size(); ++i)
            if (engine().log[i].rfind("Map map", 0) == 0 || engine().log[i].rfind("map:", 0) == 0)
                ++faults;
        EXPECT_EQ(faults, 1u) << c.ld;
        EXPECT_TRUE(first(3, 3)) << c.ld;
        EXPECT_EQ(saved("1level"), "3") << c.ld;
        engine().log.clear();
    }
}

TEST_F(MapLoadTest, AnOrdinaryLevelIsNoMap) {
    // A map of a zoomed size first: the level after it is drawn unzoomed again.
    build("[levels]\n" + entrance(0, 2, 3, "1level"), obj(2, 3, FLAG), "p", "19 7");
    EXPECT_EQ(g_load.spritedata->values[TILEMULT], 1.875);
    engine().calls.clear();
    g_load.generaldata->values[IGNORE] = 1;
    build("[general]\nname=Plain\n", obj(2, 3, FLAG), "p", "19 7");
    EXPECT_EQ(g_load.spritedata->values[TILEMULT], 1);
    EXPECT_DOUBLE_EQ(first(2, 3)->x, g_load.Xoffset + 2.5 * g_load.tilesize);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 1);
    EXPECT_EQ(engine().calls.count("host_findgates"), 0u);
}

TEST_F(MapLoadTest, MapBuildOrder) {
    // Each step sees what the one before it made: the zoom is chosen before anything is
    // placed, a "level" special lays its entrance before the saved states are read, reached
    // paths are objects before the pending gates are collected, and the surroundings of a
    // cleared level open once its state is known.
    save("[p]\n5level=3\n[p_prize]\ntotal=1\n");
    build("[specials]\n0X=3\n0Y=3\n0data=level,5level,0,2\n[paths]\n" +
              gate(0, 6, 3, 1, "1", "object050"),
          obj(3, 3, ROCK) + obj(4, 3, FLAG), "p", "19 7");
    const double mult = 1.875;
    EXPECT_EQ(g_load.spritedata->values[TILEMULT], mult);
    ObjectRecord* e = first(3, 3);
    EXPECT_DOUBLE_EQ(e->x, g_load.Xoffset + 3.5 * g_load.tilesize * mult);
    EXPECT_EQ(e->strings[U_LEVELFILE], "5level");
    EXPECT_EQ(e->values[VISUALLEVEL], 2);
    EXPECT_EQ(e->values[COMPLETED], 3);
    EXPECT_EQ(g_map.gatelist.size(), 1u);
    EXPECT_EQ(g_load.generaldata->values[IGNORE], 1);
    ASSERT_TRUE(first(4, 3));
    EXPECT_EQ(first(4, 3)->values[COMPLETED], 0); // no entrance: nothing to open
    const auto& calls = engine().calls.all();
    // The calls of the build come in this order: path records, special objects, the gates of
    // the map (the surroundings of cleared levels open), the gate's object.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"host_create", "path"},
        {"host_create", "specialobject"},
        {"host_findgates", ""},
        {"host_create", "object050"}};
    size_t from = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].fn == "host_loop" && calls[i].text(0) == "new") from = i;
    for (const auto& [fn, arg] : steps) {
        size_t i = from;
        while (i < calls.size() && !(calls[i].fn == fn && (arg.empty() || calls[i].text(0) == arg)))
            ++i;
        EXPECT_LT(i, calls.size()) << fn << " " << arg << " after call " << from;
        from = i;
    }
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// A locked gate with a visible path behind it stops the cursor; once its count is met, the
// cursor walks through to the level behind it.
TEST_F(MapLoadTest, ALockedGateStopsTheMapCursor) {
    struct Case {
        std::string prize, gate; // the count, the gate's saved state
        int endx;
    };
    // A visible gate that nothing saved yet (a map of the player's own) holds its record open.
    for (const Case& c : {Case{"1", "0", 2}, Case{"2", "3", 5}}) {
        SCOPED_TRACE(c.prize);
        g_map = {};
        save("[p]\n1level=3\n2level=2\nmap,3,3=" + c.gate + "\n[p_prize]\ntotal=" + c.prize + "\n");
        build("[general]\nleveltype=1\nselectorX=2\nselectorY=3\n[levels]\n" +
                  entrance(0, 2, 3, "1level") + entrance(1, 5, 3, "2level") + "[paths]\n" +
                  gate(0, 3, 3, 1, "2") + path(1, 4, 3, 1),
              obj(2, 3, FLAG) + obj(5, 3, FLAG) + obj(2, 3, CURSOR));
        for (int i = 0; i < 400 && g_load.generaldata2->values[UNLOCK] != 0; ++i)
            engine_frame();
        for (int i = 0; i < 4; ++i) {
            command("right", 1);
        }
        const ObjectRecord* cursor =
            getobject(static_cast<ObjectId>(g_load.generaldata4->values[MAINCURSOR]));
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->values[XPOS], c.endx);
    }
}

} // namespace
} // namespace rg
