// The quit key of the window and the terminal: in play it quits at once, in a menu it asks
// first (a second quit key, or yes, quits; no goes back), and the editor asks only when the
// level has changes not saved.
#include "app/menuview.hpp"
#include "editor/editor_fixture.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "level/editor_constants.hpp"
#include "menus/confirmations.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

const char* const SKETCH = "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
                           "y = text_you\n[grid]\nviy\n.V.\n";

class QuitKey : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        menu_install();
        g_menuhost.quit = false;
    }
};

TEST_F(QuitKey, AMenuAsksFirstAndPlayQuitsAtOnce) {
    struct Case {
        const char* where;
        const char* answer; // "" for a second quit key
        bool quits;
    };
    const Case cases[] = {
        {"main", "no", false},  {"main", "yes", true},  {"main", "", true},
        {"pause", "no", false}, {"settings", "", true},
    };
    for (const Case& c : cases) {
        g_menuhost.quit = false;
        menu_start();
        if (std::string(c.where) == "pause") {
            play(SKETCH);
            playkey({"escape", 1});
        } else if (std::string(c.where) != "main") {
            submenu(c.where);
        }
        const std::string asked = currentmenu();
        EXPECT_FALSE(menuview_quitkey()) << c.where;
        ASSERT_EQ(currentmenu(), QUIT_CONFIRM) << c.where;
        bool quits = false;
        if (*c.answer) {
            findmenupos(c.answer);
            playkey({"select", 1});
            quits = g_menuhost.quit;
            if (!quits) {
                EXPECT_EQ(currentmenu(), asked) << c.where << ": no goes back";
            }
        } else {
            quits = menuview_quitkey();
        }
        EXPECT_EQ(quits, c.quits) << c.where << " " << c.answer;
    }
    // In play, with no menu open, the key quits as the keys line says.
    g_menuhost.quit = false;
    menu_start();
    play(SKETCH);
    EXPECT_TRUE(menuview_quitkey());
}

class QuitKeyEditor : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
        g_menuhost.quit = false;
    }
};

TEST_F(QuitKeyEditor, TheEditorAsksOnlyWithChangesNotSaved) {
    ASSERT_EQ(currentmenu(), EDITOR_SCREEN);
    g_load.editor3->values[UNSAVED] = 0;
    EXPECT_TRUE(menuview_quitkey());
    g_load.editor3->values[UNSAVED] = 1;
    EXPECT_FALSE(menuview_quitkey());
    EXPECT_EQ(currentmenu(), QUIT_CONFIRM_UNSAVED);
    playkey({"escape", 1}); // Escape answers no
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_FALSE(g_menuhost.quit);
}

} // namespace
} // namespace rg
