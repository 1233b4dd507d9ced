// The theme menus over a level being edited: a theme saved into the pack's "Themes/" folder,
// the overwrite and delete confirmations opening on "no", a theme loaded back into the level,
// damaged and foreign files refused, and the preview mode's leave.
#include "editor/editor_fixture.hpp"
#include "engine/buttons.hpp"
#include "engine/run_menu.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "listfixture.hpp"
#include "menus/menu.hpp"
#include "menus/thememenus.hpp"

#include <fstream>

namespace rg {
namespace {

using namespace listtest;

// Drives the theme menus by pressing buttons and typing names, then checks three things against
// each other: the menu that is open, the files in the player's folder and the colour overrides of
// the level. Every test starts from the same state: a pack "mine", one placed tile whose colour is
// overridden to "2,3", and the themes menu open. Saving writes that override into a numbered file,
// and loading puts it back. Some tests call the host functions directly, to try file names that no
// button offers.
class ThemeMenus : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_load.generaldata->strings[WORLD] = "mine";
        writeuserfile("Worlds/mine/world_data.txt", "[general]\nname=Mine\n");
        host_setfile("world", "Data/Worlds/mine/world_data.txt");
        rock = C("rock");
        ASSERT_FALSE(rock.empty());
        // The tile and its override come before the menu opens, so a theme saved right away
        // already has a colour to record.
        placetile(rock, 3, 3, 0);
        override("2,3");
        submenu(THEMES_MENU);
    }
    void override(const std::string& colour) {
        // Only the colour is filled in; the other fields keep the defaults of ChangeFields.
        ChangeFields f;
        f.colour = colour;
        savechange(rock, f);
    }
    std::string userfile(const std::string& rel) { return readfile(user / rel); }
    // The cursor's cell as column and row; in the confirmations (0, 1) is the cell of "no".
    static std::pair<int, int> cursor() {
        return {static_cast<int>(g_load.editor2->values[MENU_XPOS]),
                static_cast<int>(g_load.editor2->values[MENU_YPOS])};
    }
    std::string rock;
};

TEST_F(ThemeMenus, SaveOverwriteOnlyAfterYes) {
    ASSERT_TRUE(press("savetheme"));
    type("Dusk");
    // The file is named by number and not by theme name: the first theme of the pack becomes
    // 0theme.txt and "Dusk" is stored inside it.
    const std::string saved = userfile("Worlds/mine/Themes/0theme.txt");
    EXPECT_NE(saved.find("name=Dusk"), std::string::npos);
    EXPECT_NE(saved.find(rock + "_colour=2,3"), std::string::npos);
    EXPECT_EQ(currentmenu(), THEMES_MENU);

    // The same name asks first; the question opens on "no" and Escape answers it.
    override("4,1");
    ASSERT_TRUE(press("savetheme"));
    type("Dusk");
    EXPECT_EQ(currentmenu(), "themesave_confirm");
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    EXPECT_EQ(g_load.editor4->strings[CURRMENUITEM], "no");
    ASSERT_TRUE(engine_pressescape());
    EXPECT_EQ(currentmenu(), THEMES_MENU);
    // The whole text is compared. The level now has "4,1", so a write that slipped through would
    // show.
    EXPECT_EQ(userfile("Worlds/mine/Themes/0theme.txt"), saved);

    ASSERT_TRUE(press("savetheme"));
    type("Dusk");
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(currentmenu(), THEMES_MENU);
    EXPECT_NE(userfile("Worlds/mine/Themes/0theme.txt").find(rock + "_colour=4,1"),
              std::string::npos);
    // Overwriting must reuse the file that holds the name; a 1theme.txt would mean that a second
    // "Dusk" had been added.
    EXPECT_FALSE(std::filesystem::exists(user / "Worlds/mine/Themes/1theme.txt"));

    // Another name takes the next free number; a theme name keeps every character but is cut.
    ASSERT_TRUE(press("savetheme"));
    // "Night/#" has 7 characters, so 9 of the 20 n's fit into the limit of 16. The newline in the
    // searched text proves that the name ends there.
    type("Night/#" + std::string(20, 'n'));
    EXPECT_NE(userfile("Worlds/mine/Themes/1theme.txt").find("name=Night/#nnnnnnnnn\n"),
              std::string::npos);
}

TEST_F(ThemeMenus, LoadReplacesTheLevelsOverrides) {
    ASSERT_TRUE(press("savetheme"));
    type("Dusk");
    // The saved theme holds "2,3". The level is moved to "6,0" so that a load can be told from no
    // load.
    restoredefaults();
    override("6,0");
    // Cleared here so that the 1 found after the load can only come from what follows.
    g_load.editor3->values[UNSAVED] = 0;
    ASSERT_TRUE(press("loadtheme"));
    EXPECT_EQ(currentmenu(), "themeload");
    ASSERT_TRUE(press("0theme.txt,0"));
    EXPECT_EQ(currentmenu(), "themeload_confirm");
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    ASSERT_TRUE(press("no"));
    EXPECT_EQ(g_changes.changes[rock].colour, "6,0");
    // "no" leads back to the list of themes, so the same entry can be pressed again without
    // reopening it.
    ASSERT_TRUE(press("0theme.txt,0"));
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(currentmenu(), THEMES_MENU);
    EXPECT_EQ(g_changes.changes[rock].colour, "2,3");
    EXPECT_EQ(g_editorhost.ld.get("tiles", rock + "_colour"), "2,3");
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);

    // A damaged theme loads nothing.
    writeuserfile("Worlds/mine/Themes/1theme.txt", "not a theme at all");
    // Differs from the "2,3" of the good theme, so the last check shows that none of the three
    // refused loads touched the level.
    override("6,0");
    EXPECT_FALSE(host_theme_load("Data/Worlds/mine/Themes/1theme.txt"));
    EXPECT_FALSE(host_theme_load("Data/Worlds/mine/Themes/nosuch.txt"));
    EXPECT_FALSE(host_theme_load("Data/Worlds/../../x.txt"));
    EXPECT_EQ(g_changes.changes[rock].colour, "6,0");
}

TEST_F(ThemeMenus, DeleteOnlyAfterYesAndOnlyThePlayersFiles) {
    ASSERT_TRUE(press("savetheme"));
    type("Dusk");
    ASSERT_TRUE(press("deletetheme"));
    ASSERT_TRUE(press("0theme.txt,0"));
    EXPECT_EQ(currentmenu(), "themedelete_confirm");
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    ASSERT_TRUE(engine_pressescape());
    EXPECT_TRUE(std::filesystem::exists(user / "Worlds/mine/Themes/0theme.txt"));
    // Escape answered "no" and returned to the list, where the entry is still offered.
    ASSERT_TRUE(press("0theme.txt,0"));
    ASSERT_TRUE(press("yes"));
    EXPECT_FALSE(std::filesystem::exists(user / "Worlds/mine/Themes/0theme.txt"));
    EXPECT_EQ(currentmenu(), THEMES_MENU);

    // A link in the player folder is not followed out of it, and odd names go nowhere.
    const auto outside = user.parent_path() / (user.filename().string() + "_outside.txt");
    // Lies beside the player's folder and carries that folder's name, so the link below has a
    // target outside of it.
    std::ofstream(outside) << "[general]\nname=Keep\n";
    std::filesystem::create_symlink(outside, user / "Worlds/mine/Themes/link.txt");
    EXPECT_FALSE(host_theme_delete("link.txt"));
    EXPECT_FALSE(host_theme_delete("../world_data.txt"));
    EXPECT_FALSE(host_theme_delete("nosuch.txt"));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(user / "Worlds/mine/world_data.txt"));
    // The file is not inside the player's folder, so the test removes it itself.
    std::filesystem::remove(outside);
    // From the Themes folder this path would end up in Worlds/mine, which is where the next line
    // looks.
    EXPECT_FALSE(host_theme_save("../escape.txt", "x"));
    EXPECT_FALSE(std::filesystem::exists(user / "Worlds/mine/escape.txt"));
}

TEST_F(ThemeMenus, ThemeIdsAndNames) {
    // An id is a file name, a comma and a flag: 1 means the shared Data/Themes folder, 0 the
    // folder of the current pack. A missing or different flag, or a name with a path in it, gives
    // no file.
    EXPECT_EQ(themefile("a.txt,1")->path, "Data/Themes/a.txt");
    EXPECT_EQ(themefile("a.txt,0")->path, "Data/Worlds/mine/Themes/a.txt");
    EXPECT_TRUE(themefile("a.txt,0")->pack);
    EXPECT_EQ(themefile("a.txt"), std::nullopt);
    EXPECT_EQ(themefile("../a.txt,0"), std::nullopt);
    EXPECT_EQ(themefile("x/a.txt,1"), std::nullopt);
    EXPECT_EQ(themefile("a.txt,2"), std::nullopt);
    EXPECT_EQ(themename(""), "EMPTY");
    EXPECT_EQ(themename(std::string(20, 'a')), std::string(16, 'a'));
}

TEST_F(ThemeMenus, ActionMenuAndPreviewMode) {
    const CursorGrid* grid = menudata_grid(THEMES_MENU, "");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->size(), 4u);
    EXPECT_EQ((*grid)[3].cells[0].func, "deletetheme");
    ASSERT_TRUE(engine_pressescape());
    EXPECT_EQ(currentmenu(), "editor");

    submenu("themeselect");
    EXPECT_FALSE(host_getbuttongroup(THEMEBUTTON_GROUP).empty());
    // The preview shows its buttons without counting as a menu, so the game is not held in one.
    EXPECT_EQ(g_load.generaldata2->values[INMENU], 0);
    closemenu();
    EXPECT_TRUE(host_getbuttongroup(THEMEBUTTON_GROUP).empty());
    // Leaving must also take away the Special objects tagged "themes"; the class name is printed
    // to tell which one stayed.
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        EXPECT_NE(getobject(id)->strings[2], "themes") << getobject(id)->className;
}

} // namespace
} // namespace rg
