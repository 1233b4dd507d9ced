// A pack made with `rulegrid run --edit` from nothing: a new pack in the player folder, two
// levels, a map whose entrances and gated path are set up in the map level menus, the pack's
// start; then `rulegrid run --pack` plays it from the map to a win that opens the gate.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MapPackRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_mappack_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    nlohmann::json run(const std::string& args) {
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " " + args + " --json 2>'" +
                                (dir / "stderr").string() + "'";
        const CommandResult r = runcommand(cmd);
        EXPECT_EQ(r.status, 0) << err();
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }
    std::string err() const {
        std::ifstream in(dir / "stderr");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string file(const std::string& rel) const {
        std::ifstream in(dir / "home" / rel);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

// VAZU IS YOU and FLAG IS WIN, a vazu three steps left of the flag.
const char* const WINNABLE =
    "brush:text_vazu,cell:2:1,ed:place,brush:text_is,right,ed:place,brush:text_you,right,"
    "ed:place,brush:text_flag,cell:2:6,ed:place,brush:text_is,right,ed:place,brush:text_win,"
    "right,ed:place,brush:vazu:right,cell:3:3,ed:place,brush:flag,cell:6:3,ed:place";

// The level setup's cursor starts on "changelevel": the level list's first level is two rows
// down; then the state row, and last "return".
const char* const FIRST_ENTRANCE = "brush:level,cell:3:3,ed:place,select,down,down,select,"
                                   "down,down,down,right,right,select,down,down,down,select";
const char* const SECOND_ENTRANCE = "brush:level,cell:9:3,ed:place,select,down,down,right,"
                                    "select,down,down,down,right,select,down,down,down,select";
// Five path cells; the last is a gate that needs one level cleared ("s2", then "y+").
const char* const PATH = "brush:path,cell:4:3,ed:place,cell:5:3,ed:place,cell:6:3,ed:place,"
                         "cell:7:3,ed:place,cell:8:3,ed:place,ed:place,down,right,select,"
                         "down,right,select,down,select";

TEST_F(MapPackRun, APackMadeInTheEditorIsPlayedFromItsMap) {
    nlohmann::json j = run("run --edit --keys 'ed:newpack,type:Meadow/../Run'");
    const std::string pack = j["editor"]["pack"];
    ASSERT_FALSE(pack.empty());
    EXPECT_EQ(pack.find('/'), std::string::npos);
    EXPECT_NE(file("Worlds/" + pack + "/world_data.txt").find("name=Meadow..Run"),
              std::string::npos);

    for (const char* name : {"First", "Second"}) {
        j = run("run --edit --pack " + pack + " --keys 'ed:newlevel,type:" + name + "," + WINNABLE +
                ",ed:save'");
        EXPECT_EQ(j["saved"].size(), 2u);
    }
    j = run("run --edit --pack " + pack + " --keys 'ed:newlevel,type:Map," + FIRST_ENTRANCE + "," +
            SECOND_ENTRANCE + "," + PATH + ",brush:cursor,cell:3:3,ed:place,ed:save,ed:packstart'");
    // No question is left open over the editing screen.
    EXPECT_EQ(j["menu"]["stack"], nlohmann::json::array({"editor"})) << j["menu"];
    ASSERT_EQ(j["editor"]["levelfile"], "2level");
    const std::string ld = file("Worlds/" + pack + "/2level.ld");
    for (const char* line : {"0file=0level", "0state=2", "1file=1level", "1state=1", "4gate=1",
                             "4requirement=1", "leveltype=1"})
        EXPECT_NE(ld.find(line), std::string::npos) << line << "\n" << ld;
    EXPECT_NE(file("Worlds/" + pack + "/world_data.txt").find("start=2level"), std::string::npos);

    // The game's map shows both entrances and the gate as set.
    j = run("run --pack " + pack);
    EXPECT_EQ(j["current"], "2level");
    EXPECT_EQ(j["cursor"]["onlevel"], "0level");
    std::map<std::string, int> states;
    for (const auto& u : j["units"])
        if (u.contains("levelfile")) states[u["levelfile"]] = u["completed"];
    EXPECT_EQ(states, (std::map<std::string, int>{{"0level", 2}, {"1level", 1}}));
    ASSERT_EQ(j["paths"].size(), 5u);
    EXPECT_EQ(j["paths"][4]["gate"], 1);
    EXPECT_EQ(j["paths"][4]["requirement"], 1);

    // Entered from the map and won: the level is cleared and the gate opens.
    j = run("run --pack " + pack + " --keys select,right,right,right");
    EXPECT_EQ(j["current"], "2level");
    const auto& save = j["save"][pack];
    EXPECT_EQ(save["0level"], "3");
    EXPECT_EQ(save["2level,8,3"], "3");
    // The gate's opening opens the level behind it on screen; the next visit keeps it open.
    const auto opened = [](const nlohmann::json& run) {
        for (const auto& u : run["units"])
            if (u.value("levelfile", "") == "1level") return u["completed"].get<int>();
        return -1;
    };
    EXPECT_EQ(opened(j), 2);
    j = run("run --pack " + pack);
    EXPECT_EQ(opened(j), 2);
    EXPECT_EQ(j["save"][pack]["1level"], "2");
}

// Test play through `rulegrid run --edit`: a level that ends (LEVEL IS END, EMPTY IS YOU with
// EMPTY IS END) or turns into an object goes back to the editor with its level as it was,
// stores nothing and says nothing on standard error; a level that only waits stays in play.
TEST_F(MapPackRun, TestPlayThatEndsGoesBackToTheEditor) {
    const std::string legend =
        "sketch\n[legend]\nV = vazu\nR = rock\nv = text_vazu\nn = text_empty\ni = text_is\n"
        "y = text_you\nl = text_level\ne = text_end\nr = text_rock\n[grid]\n";
    struct Case {
        const char* what;
        const char* grid;
        const char* keys;
        bool ends;
    };
    const Case cases[] = {
        {"level is end", ".viy..\n......\n.li.eV\n", "left", true},
        {"empty is you and end", ".niy..\n......\n.nie.R\n", "idle", true},
        {"level is rock", ".viy..\n......\n.li.rV\n", "left", true},
        {"nothing formed", ".viy..\n......\n.li.eV\n", "up", false},
    };
    fs::create_directories(dir / "levels");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path level = dir / "levels" / "end.ld";
        std::ofstream(level) << legend << c.grid;
        const nlohmann::json before = run("run --edit '" + level.string() + "'");
        const nlohmann::json j =
            run("run --edit '" + level.string() + "' --keys ed:test," + c.keys);
        EXPECT_EQ(j["editor"]["testing"], !c.ends);
        if (c.ends) {
            EXPECT_EQ(j["menu"]["stack"], nlohmann::json::array({"editor"})) << j["menu"];
            EXPECT_EQ(j["units"], before["units"]);
            EXPECT_EQ(j["events"], nlohmann::json::array());
        }
        EXPECT_EQ(err(), "");
        EXPECT_TRUE(fs::is_empty(dir / "home"));
    }
}

} // namespace
