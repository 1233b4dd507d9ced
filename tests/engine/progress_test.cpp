// Playing a pack: the save slot, the win sequence's save keys and the leave for the map,
// entering a level, resuming from the saved level tree, and save files that are damaged or
// hold another pack's progress.
#include "engine/cutscenes.hpp"
#include "engine/frames.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/stores.hpp"
#include "level/syntax.hpp"
#include "level/units.hpp"
#include "worldmap/map.hpp"

#include <fstream>
#include <sstream>

namespace rg {
namespace {

// A pack of a start map and a first level "a" that two steps right win. Its files are
// sketches, which a pack reads like any level file.
const char* const WORLD = "[general]\nname=Test pack\nfirstlevel=a\nstart=map\n";
const char* const MAPLEVEL = R"(sketch
[general]
name=The map
[legend]
V = vazu
R = rock
v = text_vazu
i = text_is
y = text_you
[grid]
.viy.
..V..
.R.R.
)";
const char* const LEVELA = R"(sketch
[general]
name=Level a
[legend]
V = vazu
F = flag
v = text_vazu
f = text_flag
i = text_is
y = text_you
w = text_win
[grid]
.viy..
.fiw..
.V.F..
)";

class ProgressTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        writepack();
        start();
    }
    void writepack() {
        writeuserfile("Worlds/tpack/world_data.txt", WORLD);
        writeuserfile("Worlds/tpack/map.ld", MAPLEVEL);
        writeuserfile("Worlds/tpack/a.ld", LEVELA);
    }
    // A fresh game over the same player's folder, as a second run of the program.
    void start() {
        EngineOptions o;
        o.user_root = user.string();
        o.log_to_stderr = false;
        engine_reset(o);
        ids = engine_boot();
        engine_installlevelsteps();
        g_map = {};
    }
    void startpack(int slot = 0) {
        std::string error;
        ASSERT_TRUE(progress_startpack("tpack", slot, error)) << error;
    }
    std::string slotpath(int slot = 0) const {
        return (user / "Saves" / (std::to_string(slot) + "qo.qo")).string();
    }
    static std::string readfile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string save(const std::string& section, const std::string& key) {
        return host_read("save", section, key);
    }
    static std::string current() { return g_load.generaldata->strings[CURRLEVEL]; }
    // Log lines that mention the save slot.
    static size_t slotlines() {
        size_t n = 0;
        for (const std::string& l : engine().log)
            n += l.find("Save slot") != std::string::npos;
        return n;
    }
    void winlevela() {
        command("right", 1);
        command("right", 1);
    }
};

TEST_F(ProgressTest, AFreshSlotStartsAtTheFirstLevelBelowTheStartMap) {
    startpack();
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map", "a"}));
    EXPECT_EQ(save("tpack_position", "leveltree"), "map,a");
    EXPECT_TRUE(std::filesystem::exists(slotpath()));
    EXPECT_EQ(slotlines(), 0u);
}

TEST_F(ProgressTest, AWinStoresTheLevelAndLeavesForTheMapWithTheUnlock) {
    startpack();
    winlevela();
    EXPECT_GT(g_load.generaldata->values[WINTIMER], 0) << "the win sequence plays first";
    EXPECT_EQ(current(), "a");
    EXPECT_TRUE(progress_pending());
    engine_advance(WIN_FRAMES);
    EXPECT_EQ(g_load.generaldata->values[WINTIMER], 0);
    EXPECT_EQ(current(), "map");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map"}));
    EXPECT_EQ(save("tpack", "a"), "3");
    EXPECT_EQ(save("tpack_prize", "total"), "1");
    EXPECT_EQ(save("tpack_prize", "map"), "1");
    EXPECT_EQ(save("tpack", "Previous"), "a");
    EXPECT_EQ(save("tpack_position", "leveltree"), "map");
    EXPECT_EQ(g_load.generaldata2->values[UNLOCK], 2);
    EXPECT_EQ(g_load.generaldata2->values[MAPCLEAR], 0) << "the map lists no entrances";
}

// The map's entrances as its "levels" section lists them.
LevelSource mapwith(const std::vector<std::string>& files, const std::string& unlockcount = "") {
    LevelSource map;
    map.level = "map";
    for (size_t i = 0; i < files.size(); ++i)
        map.ld.set("levels", std::to_string(i) + "file", files[i]);
    if (!unlockcount.empty()) map.ld.set("general", "unlockcount", unlockcount);
    return map;
}

TEST_F(ProgressTest, WinsCountPrizesBonusesAndTheMapClearOnce) {
    startpack();
    const LevelSource map = mapwith({"a", "b"});
    EXPECT_FALSE(storewin("a", map, 1));
    EXPECT_FALSE(storewin("a", map, 2)) << "a level won again counts nothing again";
    EXPECT_EQ(save("tpack_prize", "total"), "1");
    EXPECT_EQ(save("tpack_prize", "map"), "1");
    EXPECT_EQ(save("tpack_bonus", "total"), "1");
    EXPECT_EQ(save("tpack_bonus", "a"), "1");
    EXPECT_EQ(save("tpack_clears", "total"), "");

    EXPECT_TRUE(storewin("b", map, 0)) << "every entrance of the map is cleared";
    EXPECT_EQ(save("tpack", "b"), "3");
    EXPECT_EQ(save("tpack_prize", "total"), "2");
    EXPECT_EQ(save("tpack_prize", "map"), "2");
    EXPECT_EQ(save("tpack_bonus", "total"), "1");
    EXPECT_EQ(save("tpack_clears", "total"), "1");
    EXPECT_EQ(save("tpack_complete", "map"), "1");
    EXPECT_EQ(save("tpack", "map"), "3");
    EXPECT_FALSE(storewin("b", map, 0)) << "a map is cleared once";
    EXPECT_EQ(save("tpack_clears", "total"), "1");
}

// The way back up to the map above is no level to clear.
TEST_F(ProgressTest, TheWayBackDoesNotHoldUpTheMapClear) {
    startpack();
    g_map.leveltree = {"top", "map", "b"};
    EXPECT_TRUE(storewin("b", mapwith({"top", "b"}), 0));
}

TEST_F(ProgressTest, AClearLimitClearsTheMapEarly) {
    startpack();
    const LevelSource map = mapwith({"a", "b", "c"}, "2");
    EXPECT_FALSE(storewin("a", map, 0));
    EXPECT_TRUE(storewin("c", map, 0));
    EXPECT_EQ(save("tpack_clears", "total"), "1");
}

TEST_F(ProgressTest, EnteringALevelPushesItAndKeepsTheTree) {
    startpack();
    winlevela();
    engine_advance(WIN_FRAMES);
    ASSERT_EQ(current(), "map");
    g_load.generaldata2->values[UNLOCK] = 0;
    ObjectRecord* rock = nullptr;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rock = u;
    ASSERT_NE(rock, nullptr);
    rock->strings[U_LEVELFILE] = "a";
    g_load.vardata->values[1] = rock->fixed;
    host_loop("enterlevel", 1);
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map", "a"}));
    EXPECT_EQ(save("tpack_position", "leveltree"), "map,a");

    // An entrance that leads out of the pack is refused.
    rock = nullptr;
    std::string error;
    auto map = packlevel("../a", error);
    EXPECT_FALSE(map);
    EXPECT_NE(error.find("Not a level of a pack"), std::string::npos) << error;
}

TEST_F(ProgressTest, OnlyAFreshStartOfTheMainPackPlaysTheIntro) {
    EXPECT_FALSE(progress_playsintro("tpack", 0)) << "not the main pack";
    g_load.generaldata->strings[BASEWORLD] = "tpack";
    EXPECT_TRUE(progress_playsintro("tpack", 0));
    EXPECT_FALSE(progress_playsintro("tpack", 3));
    EXPECT_FALSE(progress_playsintro("missing", 0));
    // Passed by: straight to the first level without the intro, and not offered again.
    std::string error;
    ASSERT_TRUE(progress_startpack("tpack", 0, error, false)) << error;
    EXPECT_EQ(current(), "a");
    EXPECT_FALSE(cutscene_status().has_value());
    EXPECT_EQ(save("tpack", "intro"), "1");
    EXPECT_FALSE(progress_playsintro("tpack", 0));
    // Watched: the intro plays on the first level; the saved position then answers.
    EXPECT_TRUE(progress_playsintro("tpack", 1));
    startpack(1);
    ASSERT_TRUE(cutscene_status().has_value());
    EXPECT_EQ(cutscene_status()->name, "intro");
    EXPECT_FALSE(progress_playsintro("tpack", 1));
    // A damaged slot is put aside and starts afresh, whatever position it seems to hold, so it
    // is offered the intro too.
    writeuserfile("Saves/2qo.qo", "[tpack_position]\nleveltree=map,a\nthis line is no key\n");
    ASSERT_TRUE(savefile_damaged(2));
    EXPECT_TRUE(progress_playsintro("tpack", 2));
}

TEST_F(ProgressTest, ASecondRunResumesFromTheSavedTree) {
    startpack();
    winlevela();
    engine_advance(WIN_FRAMES);
    ASSERT_EQ(current(), "map");
    start();
    startpack();
    EXPECT_EQ(current(), "map") << "a fresh start would be in level a";
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map"}));
    EXPECT_EQ(save("tpack", "a"), "3");
    EXPECT_EQ(slotlines(), 0u);

    // Another slot is another game.
    start();
    startpack(1);
    EXPECT_EQ(current(), "a");
}

// The pack's time played is whole seconds of unpaused play, kept in the slot at once and
// added to at the next run; another slot counts its own.
TEST_F(ProgressTest, TimePlayedCountsWholeSecondsOfUnpausedPlay) {
    startpack();
    engine_advance(2 * FRAMES_PER_SECOND + FRAMES_PER_SECOND / 2);
    EXPECT_EQ(save("tpack", "time"), "2");
    g_load.generaldata2->values[INPAUSEMENU] = 1;
    engine_advance(3 * FRAMES_PER_SECOND);
    EXPECT_EQ(save("tpack", "time"), "2") << "a paused game's time stands still";
    g_load.generaldata2->values[INPAUSEMENU] = 0;
    engine_advance(FRAMES_PER_SECOND / 2);
    EXPECT_EQ(save("tpack", "time"), "3") << "the half seconds before the pause count";
    EXPECT_NE(readfile(slotpath()).find("time=3"), std::string::npos);

    start();
    startpack();
    engine_advance(FRAMES_PER_SECOND);
    EXPECT_EQ(save("tpack", "time"), "4");
    start();
    startpack(1);
    engine_advance(FRAMES_PER_SECOND);
    EXPECT_EQ(save("tpack", "time"), "1");
}

// Damaged files are kept whole beside the slot; another pack's progress stays in the file;
// a saved position that names no level of the pack is not followed. Each says so in one line,
// and the pack still starts.
TEST_F(ProgressTest, BadSaveFilesAreKeptAndThePackStillStarts) {
    struct Case {
        const char* name;
        std::string content;
        bool aside;     // the file is moved aside, whole
        std::string at; // where the pack starts
    };
    const Case cases[] = {
        {"garbage", "\x01\x02 not a store\nat all\n", true, "a"},
        {"cut short", "[tpack]\na=3\n[tpack_prize\n", true, "a"},
        {"nul bytes", std::string("[tpack]\na=3\0\n", 12), true, "a"},
        {"another pack", "[otherpack]\nlevel1=3\nPrevious=level1\n", false, "a"},
        {"position outside the pack", "[tpack_position]\nleveltree=map,../secret\n", false, "a"},
        {"position of a missing level", "[tpack_position]\nleveltree=map,gone\n", false, "a"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(user / "Saves");
        std::filesystem::create_directories(user / "Saves");
        std::ofstream(slotpath(), std::ios::binary) << c.content;
        start();
        startpack();
        EXPECT_EQ(current(), c.at) << c.name;
        EXPECT_EQ(slotlines(), 1u) << c.name;
        if (c.aside) {
            EXPECT_EQ(readfile(slotpath() + ".damaged"), c.content) << c.name;
        } else {
            // What the file held is still in it, next to the new progress.
            const std::string now = readfile(slotpath());
            const StoreDocument before = StoreDocument::parse(c.content);
            const StoreDocument after = StoreDocument::parse(now);
            for (const std::string& s : before.sections())
                for (const std::string& k : before.keys(s))
                    if (s != "tpack_position") {
                        EXPECT_EQ(after.get(s, k), before.get(s, k)) << c.name << " " << s << k;
                    }
        }
    }
}

// A slot that cannot be read at all (here a folder) is left alone and the game goes on
// without saving.
TEST_F(ProgressTest, AnUnreadableSlotIsNeverWritten) {
    std::filesystem::create_directories(slotpath());
    std::filesystem::create_directories(slotpath() + ".damaged");
    // The name beside it is taken, so the next free one is used.
    startpack();
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(slotlines(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(slotpath() + ".damaged1"));
}

TEST_F(ProgressTest, BadPacksAndSlotsAreRefused) {
    std::string error;
    EXPECT_FALSE(progress_startpack("../tpack", 0, error));
    EXPECT_NE(error.find("No level pack"), std::string::npos) << error;
    EXPECT_FALSE(progress_startpack("nopack", 0, error));
    EXPECT_FALSE(progress_startpack("tpack", 3, error));
    EXPECT_NE(error.find("Save slots"), std::string::npos) << error;
}

TEST_F(ProgressTest, TheTransitionCoversTheScreen) {
    startpack();
    g_load.generaldata->values[TRANSITIONED] = 0;
    host_loop("transition", 1);
    EXPECT_EQ(g_load.generaldata->values[TRANSITIONED], 1);
    EXPECT_FALSE(progress_pending());
}

// A map clear visits other maps by setting CURRLEVEL and running the host's level steps.
TEST_F(ProgressTest, TheLevelStepsBuildTheLevelCurrlevelNames) {
    startpack();
    ASSERT_EQ(levelname(), "Level a");
    g_load.generaldata->strings[CURRLEVEL] = "map";
    clearunits();
    host_loop("clear", 1);
    host_loop("new", 1);
    EXPECT_EQ(levelname(), "The map");
    EXPECT_EQ(host_read("level", "general", "name"), "The map");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map", "a"})) << "the tree stays";
}

// A headless run lets frames pass after a key until the host is idle, and gives up on a state
// that never ends.
TEST_F(ProgressTest, SettlingEndsWithTheWinOrGivesUp) {
    startpack();
    winlevela();
    EXPECT_TRUE(progress_settle(3000));
    EXPECT_EQ(current(), "map");
    g_load.generaldata2->values[UNLOCK] = 9; // a state no step owns
    EXPECT_FALSE(progress_settle(3000));
}

TEST_F(ProgressTest, TheRunJsonShowsThePack) {
    startpack();
    const nlohmann::json j = statejson(0, {});
    EXPECT_EQ(j["pack"], "tpack");
    EXPECT_EQ(j["slot"], 0);
    EXPECT_EQ(j["current"], "a");
    EXPECT_EQ(j["leveltree"], nlohmann::json::array({"map", "a"}));
    EXPECT_EQ(j["save"]["tpack_position"]["leveltree"], "map,a");
    EXPECT_TRUE(j["paths"].is_array());
    EXPECT_TRUE(j.contains("cursor"));
    EXPECT_TRUE(j.contains("units") && j.contains("features") && j.contains("events"));
}

} // namespace
} // namespace rg
