// `rulegrid run --edit` end to end, as a script drives it: a level built from nothing with
// the editor's keys, saved into the player folder, then played and won with `rulegrid run`.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class EditorRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders, and a leftover folder of the same name is cleared first.
        dir = fs::temp_directory_path() /
              ("rulegrid_edit_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The player folder is set to this test's own home, so saves land there. Error output goes to
    // a file, which keeps r.out pure JSON for parsing; the shell truncates that file on each run,
    // so err() tells about the latest run alone.
    CommandResult run(const std::string& args) {
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " " + args + " 2>'" + (dir / "stderr").string() +
                                "'";
        return runcommand(cmd);
    }
    std::string err() const {
        std::ifstream in(dir / "stderr");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir;
};

// Eight placements: two rows of three words, at x 2 to 4 on rows 1 and 6, then vazu at 3,3 and the
// flag at 6,3. The key "right" moves the cursor between words. Vazu stands three cells left of the
// flag, so three moves right reach it.
const char* const BUILD =
    "brush:text_vazu,cell:2:1,ed:place,brush:text_is,right,ed:place,brush:text_you,right,"
    "ed:place,brush:text_flag,cell:2:6,ed:place,brush:text_is,right,ed:place,brush:text_win,"
    "right,ed:place,brush:vazu:right,cell:3:3,ed:place,brush:flag,cell:6:3,ed:place";

TEST_F(EditorRun, BuildSavePlayAndWin) {
    CommandResult r = run(std::string("run --edit --keys '") + BUILD + ",ed:save' --json");
    ASSERT_EQ(r.status, 0) << err();
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["width"], 20);
    EXPECT_EQ(j["height"], 15);
    EXPECT_EQ(j["units"].size(), 8u);
    // One undo group for each of the eight placements; moving the cursor and changing the brush
    // add none.
    EXPECT_EQ(j["editor"]["undo_groups"], 8);
    ASSERT_EQ(j["saved"].size(), 2u);
    const std::string ld = j["saved"][0];
    EXPECT_EQ(ld, (dir / "home/Worlds/levels/0level.ld").string());
    ASSERT_TRUE(fs::exists(ld));
    ASSERT_TRUE(fs::exists(j["saved"][1].get<std::string>()));

    // This is a separate process that has just the saved file to go on, so a win shows that the
    // rules and positions were written out.
    r = run("run '" + ld + "' --keys right,right,right --json");
    ASSERT_EQ(r.status, 0) << err();
    const auto played = nlohmann::json::parse(r.out);
    EXPECT_EQ(played["events"], nlohmann::json::array({"win"}));
    EXPECT_EQ(played["level"], "new level");

    // The saved level opens in the editor again, with the same units.
    r = run("run --edit '" + ld + "' --json");
    ASSERT_EQ(r.status, 0) << err();
    EXPECT_EQ(nlohmann::json::parse(r.out)["units"], j["units"]);
}

// After ed:test the same "right" keys move vazu instead of the cursor. The win leaves test play
// on, and without ed:save the home folder stays empty.
TEST_F(EditorRun, TestPlayWinsWithoutWritingAnything) {
    CommandResult r =
        run(std::string("run --edit new --keys '") + BUILD + ",ed:test,right,right,right' --json");
    ASSERT_EQ(r.status, 0) << err();
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["events"], nlohmann::json::array({"win"}));
    EXPECT_EQ(j["editor"]["testing"], true);
    EXPECT_TRUE(fs::is_empty(dir / "home"));
}

TEST_F(EditorRun, BadKeysAndLevelsAreOneLineAndStatusTwo) {
    // The cell key lacks its second coordinate. A malformed key stops the run with status 2 and
    // nothing on standard output, unlike the refused actions below.
    CommandResult r = run("run --edit --keys cell:1 --json");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(err().find("not an editor key: \"cell:1\""), std::string::npos);
    r = run("run --edit '" + (dir / "missing.ld").string() + "'");
    EXPECT_EQ(r.status, 2);
    // Refused actions are log lines; the run goes on and prints its state.
    r = run("run --edit --keys brush:nosuch,ed:undo,cell:99:1 --json");
    // An unknown brush, an undo with no history and a cell beyond the level's width still end with
    // status 0 and valid JSON.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(nlohmann::json::accept(r.out));
    EXPECT_NE(err().find("nothing to undo"), std::string::npos);
}

TEST_F(EditorRun, HelpNamesTheEditor) {
    const CommandResult r = run("--help");
    EXPECT_NE(r.out.find("rulegrid run --edit"), std::string::npos);
    EXPECT_NE(r.out.find("brush:NAME"), std::string::npos);
}

} // namespace
