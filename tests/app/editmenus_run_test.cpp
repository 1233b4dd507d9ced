// The editor's menus end to end, as a script drives them: `rulegrid run --edit` with the menu
// keys, the JSON's "menu" showing the editing screen and the menus over it, settings saved
// with the level, the title menu's way into the editor, and `rulegrid edit` without a
// display.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class EditMenusRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_editmenus_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    CommandResult run(const std::string& args, const std::string& env = "") {
        const std::string cmd = env + " RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " " + args + " 2>'" + (dir / "stderr").string() +
                                "'";
        return runcommand(cmd);
    }
    std::string err() const {
        std::ifstream in(dir / "stderr");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static const nlohmann::json* buttonof(const nlohmann::json& state, const std::string& func) {
        for (const auto& b : state["menu"]["buttons"])
            if (b["func"] == func) return &b;
        return nullptr;
    }
    fs::path dir;
};

// A click on the screen's settings button (in the 1280 x 720 window's pixels), the cursor to
// the author's row, typed text, Escape back; the author goes into the saved level file.
TEST_F(EditMenusRun, TheEditingScreenAndItsMenusAnswerTheMenuKeys) {
    CommandResult r = run("run --edit --keys brush:rock,cell:3:3,ed:place --json");
    ASSERT_EQ(r.status, 0) << err();
    nlohmann::json state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["menu"]["stack"], nlohmann::json::array({"editor"}));
    const nlohmann::json* settings = buttonof(state, "settingsmenu");
    ASSERT_NE(settings, nullptr);
    const nlohmann::json* undo = buttonof(state, "undo");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ((*undo)["disabled"], false);
    // A click at the button's reported place presses it.
    const int px = (*settings)["x"].get<int>(), py = (*settings)["y"].get<int>();
    const std::string click = "click:" + std::to_string(px) + ":" + std::to_string(py);
    r = run("run --edit --keys brush:rock,cell:3:3,ed:place," + click + " --json");
    ASSERT_EQ(r.status, 0) << err();
    state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["menu"]["stack"], nlohmann::json::array({"editor", "editorsettingsmenu"}));
    EXPECT_EQ(state["menu"]["cursorfunc"], "closemenu");
    r = run("run --edit --keys brush:rock,cell:3:3,ed:place," + click +
            ",down,down,select,type:Someone,escape,ed:save --json");
    ASSERT_EQ(r.status, 0) << err();
    state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["menu"]["stack"], nlohmann::json::array({"editor"}));
    ASSERT_EQ(state["saved"].size(), 2u);
    std::ifstream ld(state["saved"][0].get<std::string>());
    const std::string text{std::istreambuf_iterator<char>(ld), {}};
    EXPECT_NE(text.find("author=Someone"), std::string::npos) << text;
}

// The title menu's "editor" leads to the front door, the single levels' list and on to a new
// level's editing screen.
TEST_F(EditMenusRun, TheTitleMenuReachesTheEditor) {
    const CommandResult r =
        run("run --start --keys down,select,select,down,select,type:Fresh --json");
    ASSERT_EQ(r.status, 0) << err();
    const nlohmann::json state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["menu"]["stack"], nlohmann::json::array({"editor"}));
    EXPECT_NE(buttonof(state, "tool_normal"), nullptr);
}

TEST_F(EditMenusRun, EditWithoutADisplaySaysSo) {
    CommandResult r = run("edit new", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(err().find("rulegrid edit: no window"), std::string::npos) << err();
    r = run("edit a b", "env -u DISPLAY");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(err().find("unknown argument"), std::string::npos);
    r = run("--help");
    EXPECT_NE(r.out.find("rulegrid edit [LEVEL|new]"), std::string::npos);
}

} // namespace
