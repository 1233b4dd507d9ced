// Every button of the front end's menus can be reached by the keys: on every edition each
// button the top menu shows stands in its cursor grid.
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "menus/menu.hpp"

#include <set>

namespace rg {
namespace {

// Takes the function ids of the buttons in the top menu's JSON, removes those its cursor grid
// names, and expects nothing to be left. The test does this under three edition settings: first on
// main, then on each listed menu, on the two pack screens, and last on the pause menu over a
// played level. The helper sees only the menu on top, so each step closes or collapses what it
// opened before the next one starts.
const char* const SKETCH = "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
                           "y = text_you\n[grid]\nviy\n.V.\n";

class Reachable : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        menu_install();
        host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1"); // its tutorial seen
    }
    // The shown buttons of the top menu that no cell of its grid names.
    static std::set<std::string> unreachable() {
        std::set<std::string> cells;
        for (const auto& row : menu_gridrows())
            cells.insert(row.begin(), row.end());
        // Returns the ids themselves, not a count, so a failed comparison prints which buttons are
        // missing.
        std::set<std::string> out;
        const nlohmann::json menu = menujson();
        for (const auto& b : menu["buttons"])
            if (!cells.count(b["func"].get<std::string>())) out.insert(b["func"]);
        return out;
    }
};

TEST_F(Reachable, EveryFrontEndButtonIsInItsMenusGrid) {
    const std::vector<std::string> menus = {"settings",
                                            "controls",
                                            "keyboard",
                                            "gamepad",
                                            "languages",
                                            "credits",
                                            "slots",
                                            "playlevels_single",
                                            "playlevels_pack",
                                            "playlevels_getmenu",
                                            "playlevels_getlist",
                                            "slots_playlevels"};
    for (const char* edition : {"", "n", "m"}) {
        menu_setedition(edition);
        menu_start();
        EXPECT_EQ(unreachable(), std::set<std::string>{}) << edition << ": main";
        for (const std::string& menu : menus) {
            // A name that menufuncs_find does not know is passed over, not failed.
            if (!menufuncs_find(menu)) continue;
            submenu(menu);
            EXPECT_EQ(unreachable(), std::set<std::string>{}) << edition << ": " << menu;
            closemenu();
        }
        packs_openstart();
        EXPECT_EQ(unreachable(), std::set<std::string>{}) << edition << ": " << currentmenu();
        collapsemenu("main");
        packs_opencustom();
        EXPECT_EQ(unreachable(), std::set<std::string>{}) << edition << ": " << currentmenu();
        collapsemenu("main");
        play(SKETCH);
        for (int ie : {0, 3}) {
            // Set before escape opens the pause menu, so that the menu is built under this value;
            // the second escape closes it again for the next value.
            g_load.editor->values[INEDITOR] = ie;
            playkey({"escape", 1});
            EXPECT_EQ(currentmenu(), "pause");
            EXPECT_EQ(unreachable(), std::set<std::string>{}) << edition << ": pause " << ie;
            playkey({"escape", 1});
        }
        // The loop leaves a 3 behind, which would otherwise carry over into the next edition's
        // round.
        g_load.editor->values[INEDITOR] = 0;
    }
}

} // namespace
} // namespace rg
