// The main pack and the side quests played in process as a player meets them: the intro
// watched before the first level, wins announced and saved, packs without a map of their
// own.
#include "engine/cutscenes.hpp"
#include "engine/display.hpp"
#include "engine/editorhost.hpp"
#include "engine/frames.hpp"
#include "engine/letters.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/storefile.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/units.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"
#include "menus/packmenus.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"
#include "worldmap/specials.hpp"

#include <cmath>
#include <fstream>

namespace rg {
namespace {

class PackPlayTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        g_map = {};
    }
    void startpack(const std::string& pack, bool intro) {
        std::string error;
        ASSERT_TRUE(progress_startpack(pack, 0, error, intro)) << error;
    }
    static std::string current() { return g_load.generaldata->strings[CURRLEVEL]; }
    // Units drawn somewhere else than the centre of their own cell.
    static std::vector<std::string> offcell() {
        std::vector<std::string> out;
        for (const ObjectRecord* u : g_units.units) {
            const auto at = engine_drawposition(*u, true);
            const auto want = engine_cellcentre(u->values[XPOS], u->values[YPOS]);
            if (!at || std::abs(at->first - want.first) > 0.5 ||
                std::abs(at->second - want.second) > 0.5)
                out.push_back(u->strings[UNITNAME] + "@" + std::to_string(int(u->values[XPOS])) +
                              "," + std::to_string(int(u->values[YPOS])));
        }
        return out;
    }
    // Plays comma-separated keys as the player presses them.
    static void keys(const std::string& list) {
        size_t pos = 0;
        while (pos <= list.size()) {
            const size_t comma = std::min(list.find(',', pos), list.size());
            command(list.substr(pos, comma - pos), 1);
            pos = comma + 1;
        }
    }
    // The map state of the entrance of a level on the map shown.
    static int entrance(const std::string& level) {
        for (const ObjectRecord* u : g_units.units)
            if (u->strings[U_LEVELFILE] == level) return static_cast<int>(u->values[COMPLETED]);
        return -1;
    }
    // A slot saved on the meadow with levels 1 to 4 cleared, the intro seen.
    void savedonmeadow() {
        writeuserfile("Saves/0qo.qo", "[demo]\nintro=1\n1level=3\n2level=3\n3level=3\n"
                                      "4level=3\n5level=2\n[demo_prize]\ntotal=4\nmeadow=4\n"
                                      "[demo_position]\nleveltree=meadow\nleveltree_id=0\n");
    }
    // The texts shown now, by letter group.
    static std::map<std::string, std::vector<std::string>> shown() {
        std::map<std::string, std::vector<std::string>> out;
        for (const ShownText& t : engine_shown_texts())
            out[t.group].push_back(t.text);
        return out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_frame();
    }
};

TEST_F(PackPlayTest, AfterTheIntroEveryUnitOfTheFirstLevelIsDrawnOnItsCell) {
    startpack("demo", true);
    ASSERT_TRUE(cutscene_status());
    EXPECT_TRUE(cutscenes_settle(CUTSCENE_FRAMES));
    ASSERT_EQ(current(), "1level");
    frames(30);
    EXPECT_EQ(offcell(), std::vector<std::string>{});
    // The walls stay on their cells over turns too.
    command("idle", 1);
    command("left", 1);
    frames(30);
    EXPECT_EQ(offcell(), std::vector<std::string>{});
}

TEST_F(PackPlayTest, AWinInAPackIsSaidAcrossTheRoomWhileItsSequenceLasts) {
    startpack("demo", false);
    ASSERT_EQ(current(), "1level");
    EXPECT_EQ(packs_winline(), "");
    keys("right,right,right,right,right,right");
    ASSERT_GT(g_load.generaldata->values[WINTIMER], 0);
    EXPECT_EQ(packs_winline(), "Solved! Back to the map...");
    frames(WIN_FRAMES / 2);
    EXPECT_EQ(packs_winline(), "Solved! Back to the map...") << "still the win sequence";
    EXPECT_TRUE(progress_settle(2000));
    EXPECT_EQ(current(), "meadow");
    EXPECT_EQ(packs_winline(), "") << "the map is shown";
}

// Back on the map after a win, the won level's neighbours open as the unlock plays, not
// before the map is shown.
TEST_F(PackPlayTest, TheNeighboursOfAWonLevelOpenAsTheUnlockPlays) {
    startpack("demo", false);
    keys("right,right,right,right,right,right");
    for (int i = 0; i < WIN_FRAMES * 2 && current() != "meadow"; ++i)
        engine_frame();
    ASSERT_EQ(current(), "meadow");
    EXPECT_LT(entrance("2level"), 2) << "opened before the animation";
    // The win's prize rises from the level and is collected.
    const auto prizes = [] {
        size_t n = 0;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            n += engine().objects.get(id)->className == "Prize";
        return n;
    };
    size_t most = 0;
    for (int i = 0; i < 2000 && progress_pending(); ++i) {
        engine_frame();
        most = std::max(most, prizes());
    }
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(prizes(), 0u);
    EXPECT_EQ(entrance("2level"), 2);
    // The next visit keeps it open.
    std::string error;
    ASSERT_TRUE(progress_startpack("demo", 0, error)) << error;
    EXPECT_EQ(entrance("2level"), 2);
    EXPECT_EQ(host_read("save", "demo", "2level"), "2");
}

// A gate whose count is met keeps what lies behind it hidden until its opening reveals it.
TEST_F(PackPlayTest, AGateOpeningRevealsWhatLiesBehindIt) {
    savedonmeadow();
    startpack("demo", false);
    ASSERT_EQ(current(), "meadow");
    ASSERT_FALSE(g_map.gatelist.empty());
    EXPECT_EQ(entrance("6level"), 0) << "revealed at the load";
    EXPECT_TRUE(progress_settle(3000));
    EXPECT_EQ(entrance("6level"), 2);
}

// On the map the level under the cursor is named with its number, a sign speaks while the
// cursor stands at it, and a locked gate next to the cursor shows what it still asks for.
TEST_F(PackPlayTest, TheMapNamesTheLevelUnderTheCursorAndShowsSignsAndGateCounts) {
    using Texts = std::vector<std::string>;
    writeuserfile("Saves/0qo.qo", "[demo]\nintro=1\n1level=3\n2level=3\n3level=3\n4level=2\n"
                                  "Previous=1level\nmeadow,12,5=3\nmeadow,12,6=3\nmeadow,12,7=1\n"
                                  "[demo_prize]\ntotal=3\nmeadow=3\n[demo_position]\n"
                                  "leveltree=meadow\nleveltree_id=0\n");
    startpack("demo", false);
    ASSERT_EQ(current(), "meadow");
    struct Case {
        std::string keys;
        Texts name, sign, gate;
    };
    const Texts sign = {"Bramble meadow", "Finish a level to find the way on",
                        "Fences open once enough is done"};
    const std::vector<Case> cases = {
        {"", {"Level 1: First steps"}, sign, {}},
        {"right", {}, {}, {}},
        {"right,right", {"Level 2: Rock and wall"}, {}, {}},
        {"right,right,right,right,right,right,right,right,right",
         {"Level 4: Make it the goal"},
         {},
         {}},
        {"down,down", {}, {}, {"3/4"}},
        {"up", {}, {}, {}},
    };
    for (const Case& c : cases) {
        if (!c.keys.empty()) keys(c.keys);
        frames(2);
        auto texts = shown();
        EXPECT_EQ(texts["editorname"], c.name) << c.keys;
        EXPECT_EQ(texts["signtext"], c.sign) << c.keys;
        EXPECT_EQ(texts["gateindicator"], c.gate) << c.keys;
    }
}

// Counts and trees read back from a damaged save are bounded: one log line each, no stall.
TEST_F(PackPlayTest, DamagedCountsAndTreesInTheSaveAreBounded) {
    const auto loglines = [](const std::string& part) {
        return std::count_if(engine().log.begin(), engine().log.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    };
    for (const char* converts : {"1000000", "2000000000", "-3", "ten"}) {
        SCOPED_TRACE(converts);
        engine().log.clear();
        writeuserfile("Saves/0qo.qo", std::string("[demo]\nintro=1\n1level=3\n[demo_position]\n"
                                                  "leveltree=meadow\nleveltree_id=0\n"
                                                  "[demo_meadow_convert]\nconverts=") +
                                          converts + "\n0=10level,rock\n");
        startpack("demo", false);
        EXPECT_EQ(current(), "meadow");
        EXPECT_EQ(loglines("counts records the slot does not hold"), 1);
        EXPECT_EQ(host_read("save", "demo_meadow_convert", "converts"), converts);
    }
    std::string tree = "meadow";
    for (int i = 0; i < 500; ++i)
        tree += ",grotto,meadow";
    engine().log.clear();
    writeuserfile("Saves/0qo.qo", "[demo]\nintro=1\n1level=3\n[demo_position]\nleveltree=" + tree +
                                      "\nleveltree_id=0,0\n");
    startpack("demo", false);
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"meadow", "grotto"}));
    EXPECT_EQ(current(), "grotto");
    EXPECT_LE(engine().log.size(), 20u);
}

// IMAGE IS ONE and the other picture words show a caption of ours in every language.
TEST_F(PackPlayTest, EveryPictureOfTheImageRuleHasItsCaption) {
    for (const char* lang : {"en", "de"}) {
        std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Languages/lang_" + lang + ".txt");
        const StoreDocument doc = StoreDocument::parse({std::istreambuf_iterator<char>(in), {}});
        for (int i = 1; i <= 16; ++i)
            EXPECT_FALSE(doc.get("texts", "image_desc_" + std::to_string(i)).empty())
                << lang << " " << i;
    }
}

// A player's pack whose level forms LEVEL IS END: the pack's own credits follow, any key
// closes them and the win takes the player to the map.
TEST_F(PackPlayTest, APacksEndShowsItsOwnCredits) {
    writeuserfile("Worlds/ends/world_data.txt",
                  "[general]\nname=Far ends\nauthor=Ada\nfirstlevel=a\nstart=map\n");
    writeuserfile("Worlds/ends/map.ld", "sketch\n[legend]\nR = rock\n[grid]\n.R.\n");
    writeuserfile("Worlds/ends/a.ld", "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
                                      "y = text_you\nl = text_level\ne = text_end\n[grid]\n"
                                      ".viy..\n......\n.li.eV\n");
    startpack("ends", false);
    ASSERT_EQ(current(), "a");
    keys("left");
    ASSERT_TRUE(credits_showing());
    const std::vector<std::string> want = {
        "Far ends", "made by Ada",    "", "The end!", "", "thank you for playing!",
        "",         "any key goes on"};
    EXPECT_EQ(credits_lines(), want);
    EXPECT_TRUE(cutscene_takeskey("right"));
    EXPECT_FALSE(credits_showing());
    EXPECT_TRUE(progress_settle(2000));
    EXPECT_EQ(current(), "map");
    EXPECT_EQ(host_read("save", "ends", "a"), "3");
}

// LEVEL IS X in a level played on its own: no map to leave for, so the level stays, nothing
// is stored and the host is told once.
TEST_F(PackPlayTest, LevelIsXOnALevelPlayedOnItsOwnLeavesItAsItIs) {
    std::string error;
    auto level = readlevelsource("alone.ld",
                                 "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
                                 "y = text_you\nl = text_level\nr = text_rock\n[grid]\n"
                                 ".viy..\n......\n.li.rV\n",
                                 std::nullopt, error);
    ASSERT_TRUE(level) << error;
    level->level = "alone";
    engine_playlevel(*level);
    engine().log.clear();
    keys("left,idle,idle");
    EXPECT_EQ(current(), "alone");
    const auto& ev = engine().events;
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "levelconversion"), 1);
    const StoreDocument* save = savedocument();
    EXPECT_TRUE(!save || save->sections().empty());
    for (const std::string& line : engine().log)
        EXPECT_EQ(line.find("tore"), std::string::npos) << line;
}

// A player's pack whose first level is a plain level: no map above it.
TEST_F(PackPlayTest, APackWithoutAMapKeepsTheWinAndGoesBackToTheMenuItWasStartedFrom) {
    writeuserfile("Worlds/solo/world_data.txt", "[general]\nname=Solo\nfirstlevel=a\n");
    writeuserfile("Worlds/solo/a.ld", "sketch\n[legend]\nV = vazu\nF = flag\nv = text_vazu\n"
                                      "f = text_flag\ni = text_is\ny = text_you\nw = text_win\n"
                                      "[grid]\n.viy..\n.fiw..\n.V.F..\n");
    packs_openstart();
    ASSERT_EQ(currentmenu(), PACKS_MENU);
    packs_begin("solo", 0);
    ASSERT_EQ(current(), "a");
    EXPECT_EQ(g_map.leveltree, std::vector<std::string>{"a"}) << "no empty map above it";
    keys("right,right");
    EXPECT_NE(packs_winline(), "");
    EXPECT_TRUE(progress_settle(WIN_FRAMES * 2));
    EXPECT_FALSE(g_progress.active);
    EXPECT_EQ(currentmenu(), PACKS_MENU);
    EXPECT_EQ(host_read("save", "solo", "a"), "3");
    EXPECT_EQ(host_read("save", "solo_prize", "total"), "1");
    EXPECT_TRUE(std::none_of(engine().log.begin(), engine().log.end(), [](const std::string& l) {
        return l.find("Not a level of a pack") != std::string::npos;
    }));
    // Played again, it starts on its level and its prize counts once.
    packs_begin("solo", 0);
    EXPECT_EQ(current(), "a");
    keys("right,right");
    EXPECT_TRUE(progress_settle(WIN_FRAMES * 2));
    EXPECT_EQ(host_read("save", "solo_prize", "total"), "1");
}

// A level's return target set in the editor is where its win leads: the target takes the
// map's place in the level tree, the win is kept on the map, and a target that is no level
// of the pack leaves the win going to the map.
TEST_F(PackPlayTest, AWinLeadsToTheReturnTargetTheLevelNames) {
    const std::string winnable = "[legend]\nV = vazu\nF = flag\nv = text_vazu\nf = text_flag\n"
                                 "i = text_is\ny = text_you\nw = text_win\n[grid]\n"
                                 ".viy..\n.fiw..\n.V.F..\n";
    struct Case {
        const char* target;
        const char* after; // where the win leads
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"b", "b", {"b"}},
        {"", "map", {"map"}},
        {"nosuch", "map", {"map"}},
        {"../map", "map", {"map"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // A pack of its own for each case, so that no case resumes another's position.
        const std::string pack = "far" + std::to_string(n++);
        writeuserfile("Worlds/" + pack + "/world_data.txt",
                      "[general]\nname=Far\nfirstlevel=a\nstart=map\n");
        writeuserfile("Worlds/" + pack + "/map.ld", "sketch\n[legend]\nR = rock\n[grid]\n.R.\n");
        writeuserfile("Worlds/" + pack + "/a.ld", "sketch\n[general]\nname=A\ncustomparent=" +
                                                      std::string(c.target) + "\n" + winnable);
        writeuserfile("Worlds/" + pack + "/b.ld", "sketch\n[general]\nname=B\n" + winnable);
        startpack(pack, false);
        ASSERT_EQ(current(), "a");
        keys("right,right");
        EXPECT_TRUE(progress_settle(WIN_FRAMES * 3));
        EXPECT_EQ(current(), c.after);
        EXPECT_EQ(engine_currentlevel()->level, c.after);
        EXPECT_EQ(g_map.leveltree, c.tree);
        EXPECT_EQ(host_read("save", pack, "a"), "3");
        const bool logged = std::any_of(engine().log.begin(), engine().log.end(), [](auto& l) {
            return l.find("return target") != std::string::npos;
        });
        EXPECT_EQ(logged, std::string(c.target) == "nosuch" || std::string(c.target) == "../map");
        engine().log.clear();
    }
}

// Test play in the editor ends where the level does: an END (LEVEL IS END, or EMPTY IS YOU
// with EMPTY IS END) shows as a win does and goes back to the editor without credits, LEVEL
// IS X leaves at once; a plain win waits for a key. Nothing is stored on the way.
TEST_F(PackPlayTest, TestPlayEndsWhereTheLevelEnds) {
    struct Case {
        const char* what;
        const char* grid;
        const char* key;
        bool ends;
        int frames; // frames after the turn before the editor is back
    };
    const Case cases[] = {
        {"level is end", ".viy..\n......\n.li.eV\n", "left", true, WIN_FRAMES - 1},
        {"empty is you and end", ".niy..\n......\n.nie.R\n", "idle", true, WIN_FRAMES - 1},
        {"level is rock", ".viy..\n......\n.li.rV\n", "left", true, 1},
        {"a plain win", ".viy..\n.fiw..\n.V.F..\n", "right,right", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto level = readlevelsource(
            "end.ld",
            std::string("sketch\n[legend]\nV = vazu\nR = rock\nF = flag\nv = text_vazu\n"
                        "n = text_empty\ni = text_is\ny = text_you\nl = text_level\n"
                        "e = text_end\nr = text_rock\nf = text_flag\nw = text_win\n[grid]\n") +
                c.grid,
            std::nullopt, error);
        ASSERT_TRUE(level) << error;
        menu_install();
        editor_open(&*level, EDITOR_PACK);
        const size_t units = g_units.units.size();
        editor_starttest();
        ASSERT_TRUE(g_editorhost.testing);
        engine().log.clear();
        keys(c.key);
        const auto& ev = engine().events;
        EXPECT_EQ(std::count(ev.begin(), ev.end(), "credits:1"), 0);
        if (c.ends) {
            frames(c.frames - 1);
            EXPECT_TRUE(g_editorhost.testing) << "not before the end has shown";
            frames(1);
        } else {
            EXPECT_EQ(std::count(ev.begin(), ev.end(), "win"), 1);
            frames(WIN_FRAMES * 2);
        }
        EXPECT_EQ(g_editorhost.testing, !c.ends);
        if (c.ends) {
            EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
            EXPECT_EQ(g_units.units.size(), units) << "the editor's level is back";
            EXPECT_TRUE(engine().events.empty());
        }
        EXPECT_FALSE(credits_showing());
        const StoreDocument* save = savedocument();
        EXPECT_TRUE(!save || save->sections().empty());
        EXPECT_FALSE(std::filesystem::exists(user / "Worlds")) << "nothing is saved";
        for (const std::string& line : engine().log)
            EXPECT_EQ(line.find("tore"), std::string::npos) << line;
        editor_close();
    }
}

} // namespace
} // namespace rg
