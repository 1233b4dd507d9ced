// The screens of the front end and of the editor laid out whole on every edition: buttons
// inside the screen and clear of each other, labels on their buttons, texts clear of labelled
// buttons and of slider bars.
#include "editor/editor_fixture.hpp"
#include "menus/layoutcheck.hpp"
#include "menus/packscreens.hpp"

#include "engine/run_menu.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/editscreen.hpp"
#include "menus/levellist.hpp"

namespace rg {
namespace {

// The screens each edition reaches from its title menu (the "m" edition's title offers the
// packs, the slots and the settings only).
struct EditionScreens {
    const char* edition;
    std::vector<std::string> menus;
};

const std::vector<std::string> FRONT = {"settings",
                                        "controls",
                                        "keyboard",
                                        "gamepad",
                                        "languages",
                                        "start_new",
                                        "slots",
                                        "slots_erase",
                                        "eraseconfirm",
                                        "slots_playlevels",
                                        "playlevels",
                                        "editor_start",
                                        "editor_start_settings",
                                        "editor_start_settings_help",
                                        "world"};

class Layout : public PackScreens {};

TEST_F(Layout, FrontEndScreensAreLaidOutWhole) {
    pack("long", "[general]\nname=A pack with a name as long as they come\nauthor=Somebody\n");
    const EditionScreens cases[] = {
        {"", FRONT},
        {"n", FRONT},
        {"m", {"settings", "languages", "m_levelpacks", "slots", "slots_erase", "eraseconfirm"}},
    };
    for (const EditionScreens& c : cases) {
        menu_setedition(c.edition);
        menu_start();
        layout::expectlaidout(std::string(c.edition) + " main");
        for (const std::string& menu : c.menus) {
            ASSERT_TRUE(menufuncs_find(menu)) << menu;
            submenu(menu);
            layout::expectlaidout(std::string(c.edition) + " " + menu);
            closemenu();
        }
    }
}

class EditorLayout : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
    }
};

TEST_F(EditorLayout, TheEditingScreenAndItsMenusAreLaidOutWhole) {
    // The "m" edition's title offers no editor.
    for (const char* edition : {"", "n"}) {
        menu_setedition(edition);
        editor_open(nullptr);
        ASSERT_EQ(menu_top(), EDITOR_SCREEN);
        layout::expectlaidout(std::string(edition) + " editor");
        for (const char* menu : {"editormenu", "editorquickmenu", "editorsettingsmenu", "levelsize",
                                 "mapsetup", "editor_hotkeys", "themes", "currobjlist", "objlist",
                                 "addlevel", "setpath", "level", "levelselect", "spriteselect"}) {
            submenu(menu);
            layout::expectlaidout(std::string(edition) + " " + menu);
            closemenu();
        }
    }
}

// The editor's level list with a page and a half of levels (a long name, a map, a
// thumbnail among them) and the pickers of icons and sprites.
TEST_F(EditorLayout, TheListScreensAreLaidOutWhole) {
    for (int i = 1; i <= 30; ++i) {
        const std::string file = "x" + std::to_string(i);
        writeuserfile("Worlds/levels/" + file + ".l", "rulegrid map 1\nsize 5 5\n");
        writeuserfile("Worlds/levels/" + file + ".ld",
                      "[general]\nname=Level " + std::to_string(i) +
                          " with a name far longer than its button\nleveltype=" +
                          (i == 2 ? "1" : "0") + "\n");
    }
    writeuserfile("Worlds/levels/x1.png", "");
    levellist_openpack("levels");
    layout::expectlaidout("level, first page");
    g_load.generaldata2->values[ICONCOUNT] = 15;
    for (const char* menu : {"icons", "iconselect", "spriteselect"}) {
        submenu(menu);
        layout::expectlaidout(menu);
        closemenu();
    }
}

// The level's name stands at the editing screen's top left while the level is edited, is
// out of the way of the palette's buttons while the palette covers the screen, and leaves
// with the screen.
TEST_F(EditorLayout, TheLevelsNameGoesWithTheEditingScreen) {
    const auto shown = [] {
        int n = 0;
        for (const ObjectRecord* l : layout::letters())
            n += l->strings[LETTER_GROUP] == "editorname";
        return n;
    };
    ASSERT_EQ(menu_top(), EDITOR_SCREEN);
    EXPECT_GT(shown(), 0);
    submenu(EDITOR_MENU);
    EXPECT_GT(shown(), 0) << "the editor menu names the level";
    closemenu();
    submenu("currobjlist");
    EXPECT_EQ(shown(), 0);
    closemenu();
    EXPECT_GT(shown(), 0);
    collapsemenu(EDITOR_START);
    ASSERT_EQ(menu_top(), EDITOR_START);
    EXPECT_EQ(shown(), 0);
    layout::expectlaidout("editor_start after the editor");
}

} // namespace
} // namespace rg
