// The editor's lists end to end: `rulegrid run --edit` reaching the pack chooser, the level
// list and the theme menus through the menu keys, names typed with type:TEXT, and the files
// the run leaves in the player folder.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class BrowserRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_browser_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(home() / "Worlds/mine");
        std::ofstream(home() / "Worlds/mine/world_data.txt")
            << "[general]\nname=Mine\nauthor=Ann\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path home() const { return dir / "home"; }
    nlohmann::json edit(const std::string& keys) {
        const std::string args = "run --edit --json --keys '" + keys + "'";
        const CommandResult r =
            runcommand("RULEGRID_HOME='" + home().string() + "' " + RULEGRID_BINARY + " " + args +
                       " 2>'" + (dir / "err").string() + "'");
        EXPECT_EQ(r.status, 0) << args;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    std::string file(const std::string& rel) const {
        std::ifstream in(home() / rel);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Strings levelbuttons(const nlohmann::json& s) {
        Strings out;
        for (const auto& b : s["menu"]["buttons"])
            if (b["func"].get<std::string>().find("level") == 1) out.push_back(b["name"]);
        return out;
    }
    fs::path dir;
};

TEST_F(BrowserRun, APackGetsLevelsThroughTheLists) {
    // The pack chooser over the editor: return, then the shipped debug pack and ours.
    nlohmann::json s = edit("menu:world");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["menu"]["stack"], (Strings{"editor", "world"}));
    EXPECT_EQ(s["question"], "");
    s = edit("menu:world,down,right,select,down,down,select");
    EXPECT_EQ(s["question"], "namegiving_newlevelname");

    // Into "mine", down to "newlevel", a typed name: the level is written and opened.
    s = edit("menu:world,down,right,select,down,down,select,type:Cliff");
    EXPECT_EQ(s["menu"]["stack"], Strings{"editor"});
    EXPECT_EQ(s["level"], "Cliff");
    EXPECT_EQ(s["editor"]["levelfile"], "0level");
    EXPECT_NE(file("Worlds/mine/0level.ld").find("name=Cliff"), std::string::npos);
    EXPECT_TRUE(fs::exists(home() / "Worlds/mine/0level.l"));

    // A second level, then the list shows both, newest first by number.
    s = edit("menu:world,down,right,select,down,down,select,type:Dune,menu:level");
    EXPECT_EQ(s["menu"]["stack"], (Strings{"editor", "level"}));
    EXPECT_EQ(levelbuttons(s), (Strings{"Dune", "Cliff"}));

    // Opened from the list, painted and saved into the pack.
    s = edit("menu:world,down,right,select,down,down,down,right,select,cell:3:3,brush:vazu,"
             "ed:place,ed:save");
    EXPECT_EQ(s["level"], "Dune");
    EXPECT_EQ(s["saved"], (Strings{(home() / "Worlds/mine/1level.ld").string(),
                                   (home() / "Worlds/mine/1level.l").string()}));

    // The search narrows the list; the level list of the pack the level lies in.
    s = edit("menu:world,down,right,select,up,select,type:CLI");
    EXPECT_EQ(levelbuttons(s), Strings{"Cliff"});
}

TEST_F(BrowserRun, ThemesAreSavedIntoThePack) {
    const nlohmann::json s =
        edit("menu:world,down,right,select,down,down,select,type:Cliff,menu:themes,down,down,"
             "select,"
             "type:Dusk");
    EXPECT_EQ(s["menu"]["stack"], (Strings{"editor", "themes"}));
    EXPECT_NE(file("Worlds/mine/Themes/0theme.txt").find("name=Dusk"), std::string::npos);
    bool listed = false;
    for (const auto& w : s["written"])
        listed = listed || w == (home() / "Worlds/mine/Themes/0theme.txt").string();
    EXPECT_TRUE(listed);
}

TEST_F(BrowserRun, BadKeysAndNamesAreRefused) {
    const CommandResult r = runcommand("RULEGRID_HOME='" + home().string() + "' " +
                                       RULEGRID_BINARY + " run --edit --keys 'menu:' 2>/dev/null");
    EXPECT_EQ(r.status, 2);
    // A menu that does not exist changes nothing.
    const nlohmann::json s = edit("menu:nosuchmenu");
    EXPECT_EQ(s["menu"]["stack"], Strings{"editor"});
}

} // namespace
