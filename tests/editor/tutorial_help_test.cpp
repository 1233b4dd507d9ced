// The ten tutorials started from the help menu of the title menu's editor: each can be
// finished and skipped with the keys and the mouse of play, with no level being edited.
#include "editor_fixture.hpp"

#include "Editor/editor_tutorial.hpp"
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "engine/level.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "level/constants.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

class TutorialFromHelp : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        editor_close(); // no level is being edited, whatever an earlier game left
        menu_start();
        g_load.generaldata->strings[LANG] = "en";
    }
    static std::optional<MenuButtonView> shown(const std::string& func) {
        return shownbutton(func);
    }
    static void press(const std::string& func) {
        ASSERT_TRUE(pressshown(func)) << func << " on " << currentmenu();
    }
    static void key(const std::string& k) { playkey(RunKey{k, 1}); }
    // The help menu, reached as the player reaches it, with tutorial n started from it.
    void start(int n) {
        press("editor");
        press("editor_start_settings");
        press("editor_settings_help");
        ASSERT_EQ(currentmenu(), "editor_start_settings_help");
        press("editor_tutorial" + std::to_string(n));
        ASSERT_TRUE(tutorial_running());
    }
    static void backathelp() {
        EXPECT_FALSE(tutorial_running());
        EXPECT_EQ(currentmenu(), "editor_start_settings_help");
        EXPECT_TRUE(shown("editor_tutorial1"));
    }
};

TEST_F(TutorialFromHelp, EveryTutorialIsFinishedWithSelectAndSkippedWithEscape) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("tutorial " + std::to_string(n));
        start(n);
        // Select on every slide, the last one included, where no menu stands beneath.
        for (int guard = 0; tutorial_running() && guard < 40; ++guard)
            key("select");
        backathelp();
        press("editor_tutorial" + std::to_string(n));
        ASSERT_TRUE(tutorial_running());
        key("select");
        key("escape");
        backathelp();
        collapsemenu("main");
    }
}

TEST_F(TutorialFromHelp, TheLastSlidesButtonTakesAClick) {
    start(10);
    for (int guard = 0; tutorial_currentslide() != "slide9" && guard < 20; ++guard)
        key("select");
    ASSERT_EQ(tutorial_currentslide(), "slide9");
    const auto end = shown("end");
    ASSERT_TRUE(end);
    menu_click(end->x, end->y);
    backathelp();
}

} // namespace
} // namespace rg
