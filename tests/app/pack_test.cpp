// The main pack played through `rulegrid run --pack demo` from a fresh save slot with the
// keys of its pack.solution, over two runs: the second resumes where the first stopped.
#include "command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Step {
    std::string where; // the level or map the keys are played on
    std::string keys;
};

std::vector<Step> packsolution(const std::string& pack = "demo") {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/" + pack + "/pack.solution");
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        std::string keys = line.substr(colon + 1);
        keys.erase(0, keys.find_first_not_of(' '));
        steps.push_back({line.substr(0, colon), keys});
    }
    return steps;
}

class PackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::temp_directory_path() /
               ("rulegrid_pack_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override { fs::remove_all(home); }
    // One run of the pack with the keys (and more arguments); the JSON it printed.
    nlohmann::json run(const std::string& keys, int& status, const std::string& more = "",
                       const std::string& pack = "demo") {
        std::string cmd = "RULEGRID_HOME='" + home.string() + "' " + RULEGRID_BINARY +
                          " run --pack " + pack + " --json";
        if (!keys.empty()) cmd += " --keys " + keys;
        if (!more.empty()) cmd += " " + more;
        const CommandResult r = runcommand(cmd + " 2>/dev/null");
        status = r.status;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    static std::string joined(const std::vector<Step>& steps, size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            out += (out.empty() ? "" : ",") + steps[i].keys;
        return out;
    }
    static bool hasevent(const nlohmann::json& j, const std::string& name) {
        const auto& ev = j["events"];
        return std::find(ev.begin(), ev.end(), name) != ev.end();
    }
    // A slot saved inside a level of the meadow, the intro already seen.
    void savedin(const std::string& level, const std::string& more = "") {
        fs::create_directories(home / "Saves");
        std::ofstream(home / "Saves" / "0qo.qo")
            << "[demo]\nintro=1\n1level=3\n"
            << level << "=2\n[demo_position]\nleveltree=meadow," << level << "\nleveltree_id=0,0\n"
            << more;
    }
    static std::string solution(const std::string& level) {
        std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/" + level + ".solution");
        std::string keys;
        std::getline(in, keys);
        return keys;
    }
    static int completed(const nlohmann::json& j, const std::string& level) {
        const auto& pack = j["save"]["demo"];
        return pack.contains(level) ? std::stoi(pack[level].get<std::string>()) : 0;
    }
    fs::path home;
};

TEST_F(PackTest, TheWholePackPlaysThroughInTwoRuns) {
    const std::vector<Step> steps = packsolution();
    ASSERT_GT(steps.size(), 4u);
    EXPECT_EQ(steps.front().where, "1level") << "a fresh slot starts in the first level";

    int status = -1;
    const nlohmann::json fresh = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fresh["current"], steps.front().where);
    EXPECT_EQ(fresh["slot"], 0);
    // The fresh slot's intro plays through before anything else.
    EXPECT_TRUE(hasevent(fresh, "intro"));
    EXPECT_TRUE(fresh["cutscene"].is_null());
    EXPECT_EQ(fresh["save"]["demo"]["intro"], "1");

    // The first run stops as it reaches the half; the second resumes there.
    const size_t half = steps.size() / 2;
    const nlohmann::json first = run(joined(steps, 0, half), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["current"], steps[half].where);
    EXPECT_EQ(first["pack"], "demo");

    const nlohmann::json resumed = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(hasevent(resumed, "intro"));
    EXPECT_EQ(resumed["current"], steps[half].where)
        << "the second run starts where the first stopped";
    EXPECT_EQ(resumed["leveltree"], first["leveltree"]);
    EXPECT_EQ(resumed["save"], first["save"]);

    const nlohmann::json last = run(joined(steps, half, steps.size()), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(last.is_object());
    // Every level of the solution is cleared, the last one too, and the run is back on a map.
    for (const Step& s : steps) {
        if (s.where.find("level") != std::string::npos) {
            EXPECT_EQ(completed(last, s.where), 3) << s.where;
        }
    }
    EXPECT_EQ(last["leveltree"].size(), 1u) << last["leveltree"];
    // Through the END ending and its credits back to the map, then ALL IS DONE and its
    // credits menu, which the last key closes.
    for (const char* e : {"end", "ending", "credits", "ending_over", "allisdone", "credits_over"})
        EXPECT_TRUE(hasevent(last, e)) << e;
    EXPECT_EQ(last["current"], "meadow");
    EXPECT_TRUE(last["cutscene"].is_null());
    EXPECT_TRUE(last["credits"].is_null());
    const auto& save = last["save"];
    EXPECT_EQ(save["demo"]["end"], "1");
    EXPECT_EQ(save["demo"]["done"], "1");
    EXPECT_FALSE(save["demo_position"].contains("cutscene"));
    EXPECT_EQ(save["demo_complete"]["meadow"], "1");
    EXPECT_EQ(save["demo_complete"]["grotto"], "1");
    EXPECT_EQ(save["demo_prize"]["total"], "14");
    EXPECT_EQ(save["demo_bonus"]["total"], "1");
    EXPECT_GE(std::stoi(save["demo_clears"]["total"].get<std::string>()), 1);
    EXPECT_TRUE(fs::exists(home / "Saves" / "0qo.qo"));
}

// The side quests are played from their own start map: the first level, then the other two
// entered from the map, each win kept in the slot.
TEST_F(PackTest, TheSideQuestsArePlayedFromTheirMapToTheirEnd) {
    const std::vector<Step> steps = packsolution("sidequests");
    ASSERT_EQ(steps.size(), 5u);
    int status = -1;
    const nlohmann::json first = run(steps[0].keys, status, "", "sidequests");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(first["leveltree"], nlohmann::json::array({"crossroads"}));
    EXPECT_EQ(first["save"]["sidequests"]["1level"], "3");
    const nlohmann::json last = run(joined(steps, 1, steps.size()), status, "", "sidequests");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(last["current"], "crossroads");
    for (const char* level : {"1level", "2level", "3level"})
        EXPECT_EQ(last["save"]["sidequests"][level], "3") << level;
    EXPECT_EQ(last["save"]["sidequests_prize"]["total"], "3");
    EXPECT_EQ(last["save"]["sidequests_complete"]["crossroads"], "1");
}

// A headless key behaves as in the window, where frames pass between keys: after an undo
// the cursor knows the level it stands on again, and the map names it.
TEST_F(PackTest, SelectRightAfterAnUndoEntersTheLevelUnderTheCursor) {
    struct Case {
        std::string keys, current;
    };
    for (const Case& c :
         {Case{"right,undo,select", "1level"}, Case{"right,right,right,left,undo,select", "2level"},
          Case{"right,right,right,left,undo", "meadow"}}) {
        fs::remove_all(home / "Saves");
        fs::create_directories(home / "Saves");
        std::ofstream(home / "Saves" / "0qo.qo")
            << "[demo]\nintro=1\n1level=3\n2level=2\nPrevious=1level\n[demo_position]\n"
               "leveltree=meadow\nleveltree_id=0\n";
        int status = -1;
        const nlohmann::json j = run(c.keys, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(j["current"], c.current) << c.keys;
        if (c.current == "meadow") {
            ASSERT_EQ(j["texts"].size(), 1u) << j["texts"];
            EXPECT_EQ(j["texts"][0]["text"], "Level 2: Rock and wall");
        }
    }
}

// LEVEL IS ROCK in 10level: the level is left for the meadow, the record is saved under the
// meadow, and its entrance there is a rock on that visit and on every later one.
TEST_F(PackTest, LevelIsXTurnsTheEntranceOnTheMapForGood) {
    fs::create_directories(home / "Saves");
    std::ofstream(home / "Saves" / "0qo.qo")
        << "[demo]\n10level=2\n[demo_position]\nleveltree=meadow,10level\nleveltree_id=0,0\n";
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/10level.conversion");
    std::string keys;
    std::getline(in, keys);
    ASSERT_FALSE(keys.empty());

    auto rocks = [](const nlohmann::json& j) {
        int n = 0;
        for (const auto& u : j["units"])
            n += u.value("levelfile", "") == "10level" && u["name"] == "rock";
        return n;
    };
    int status = -1;
    const nlohmann::json j = run(keys, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(j["current"], "meadow");
    EXPECT_EQ(j["leveltree"], nlohmann::json::array({"meadow"}));
    EXPECT_EQ(j["save"]["demo_meadow_convert"]["0"], "10level,rock,");
    EXPECT_EQ(j["save"]["demo_meadow_convert"]["converts"], "1");
    EXPECT_EQ(j["save"]["demo_converts"]["0"], "demo_meadow_convert");
    EXPECT_EQ(j["save"]["demo_converts"]["total"], "1");
    EXPECT_EQ(rocks(j), 1);

    const nlohmann::json again = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(again["current"], "meadow");
    EXPECT_EQ(rocks(again), 1) << "the next load of the meadow converts the entrance again";
}

// A key that leaves the game busy (here the confirm key on a level, which is no map) is just
// ignored, while a bad key is refused before anything plays.
TEST_F(PackTest, BadArgumentsAreRefused) {
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"run --pack demo --slot 3", 2},    {"run --pack demo --slot x", 2},
        {"run --pack nosuchpack", 2},       {"run --pack ../demo", 2},
        {"run --pack demo --keys jump", 2}, {"run --pack demo --keys select --json", 0},
    };
    for (const Case& c : cases) {
        const CommandResult r = runcommand("RULEGRID_HOME='" + home.string() + "' " +
                                           RULEGRID_BINARY + " " + c.args + " 2>/dev/null");
        EXPECT_EQ(r.status, c.status) << c.args;
    }
}

// Reaching END plays the ending through to its credits, then the win sequence brings the map
// back with the END level cleared; --frames stops the run inside the ending instead.
TEST_F(PackTest, TheEndEndingPlaysThroughAndTheMapComesBack) {
    const std::string keys = solution("13level");
    ASSERT_FALSE(keys.empty());
    int status = -1;
    savedin("13level");
    const nlohmann::json inside = run(keys, status, "--frames 2");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(inside["cutscene"], (nlohmann::json{{"name", "ending"}, {"phase", 1}, {"timer", 2}}));
    EXPECT_TRUE(hasevent(inside, "ending"));
    EXPECT_FALSE(hasevent(inside, "credits"));
    EXPECT_EQ(inside["current"], "13level");
    // The slot says the ending plays; a game quit now resumes on the map.
    EXPECT_EQ(inside["save"]["demo_position"]["cutscene"], "ending");
    EXPECT_EQ(inside["save"]["demo"]["end"], "1");
    const nlohmann::json resumed = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(resumed["current"], "meadow");
    EXPECT_FALSE(resumed["save"]["demo_position"].contains("cutscene"));

    savedin("13level");
    const nlohmann::json done = run(keys, status);
    ASSERT_EQ(status, 0);
    for (const char* e : {"end", "ending", "credits", "ending_over"})
        EXPECT_TRUE(hasevent(done, e)) << e;
    EXPECT_TRUE(done["cutscene"].is_null());
    EXPECT_EQ(done["current"], "meadow");
    EXPECT_EQ(done["leveltree"], nlohmann::json::array({"meadow"}));
    EXPECT_EQ(completed(done, "13level"), 3);
    EXPECT_EQ(done["cursor"]["onlevel"], "13level");
    // The way on to the last level opened.
    for (const auto& u : done["units"])
        if (u.value("levelfile", "") == "14level") {
            EXPECT_EQ(u["completed"], 2);
        }
}

// The win of the level an ending plays on is kept before the ending: a game quit inside
// END or ALL IS DONE resumes on the map with the level cleared, counted once.
TEST_F(PackTest, QuittingInsideAnEndingKeepsTheLevelsWin) {
    for (const char* level : {"13level", "14level"}) {
        SCOPED_TRACE(level);
        int status = -1;
        savedin(level);
        const nlohmann::json inside = run(solution(level), status, "--frames 30");
        ASSERT_EQ(status, 0);
        ASSERT_FALSE(inside["cutscene"].is_null());
        EXPECT_EQ(completed(inside, level), 3);
        EXPECT_EQ(inside["save"]["demo_prize"]["total"], "1");
        const nlohmann::json resumed = run("", status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(resumed["current"], "meadow");
        EXPECT_EQ(completed(resumed, level), 3);
        EXPECT_EQ(resumed["save"]["demo_prize"]["total"], "1");
    }
}

// ALL IS DONE opens the credits menu 350 + 1140 + 350 frames after the turn that made it; a
// key closes the menu and the map comes back.
TEST_F(PackTest, AllIsDoneReachesTheCreditsMenuAtItsFrame) {
    const std::string keys = solution("14level");
    ASSERT_FALSE(keys.empty());
    int status = -1;
    savedin("14level");
    const nlohmann::json before = run(keys, status, "--frames 1839");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(before["cutscene"],
              (nlohmann::json{{"name", "allisdone"}, {"phase", 3}, {"timer", 349}}));
    EXPECT_TRUE(before["credits"].is_null());
    savedin("14level");
    const nlohmann::json open = run(keys, status, "--frames 1840");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(open["cutscene"].is_null());
    ASSERT_TRUE(open["credits"].is_object());
    EXPECT_EQ(open["credits"]["menu"], "endcredits");
    EXPECT_EQ(open["credits"]["lines"][0], "rulegrid");
    for (const char* e : {"allisdone", "credits"})
        EXPECT_TRUE(hasevent(open, e)) << e;
    EXPECT_EQ(open["save"]["demo"]["done"], "1");

    savedin("14level");
    const nlohmann::json back = run(keys + ",select", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(back["credits"].is_null());
    EXPECT_TRUE(hasevent(back, "credits_over"));
    EXPECT_EQ(back["current"], "meadow");
    EXPECT_EQ(completed(back, "14level"), 3);
}

// A slot saved while an ending played resumes on the map, also when the ending's level is
// gone from the pack.
TEST_F(PackTest, ASlotSavedInsideAnEndingStartsOnTheMap) {
    struct Case {
        const char* what;
        std::string level;
    };
    const Case cases[] = {{"its level is there", "13level"}, {"its level is missing", "99level"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        savedin(c.level, "cutscene=ending\n");
        int status = -1;
        const nlohmann::json j = run("", status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(j["current"], "meadow");
        EXPECT_TRUE(j["cutscene"].is_null());
        EXPECT_FALSE(hasevent(j, "intro"));
    }
}

} // namespace
