// The front-end dialogs: the language chooser's rows, its selection and the language store
// bound back, a language chosen; the level choice on a map with its ids and texts; the
// confirmations' grids and what their presses do.
#include "engine/run.hpp"
#include "menus/dialogs.hpp"
#include "packscreens.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"

namespace rg {
namespace {

using Strings = std::vector<std::string>;

class Dialogs : public PackScreens {
  protected:
    void language(const std::string& code, const std::string& name) {
        writeuserfile("Languages/lang_" + code + ".txt",
                      "[general]\nname=" + name + "\n[texts]\nreturn=Back\n");
    }
};

TEST_F(Dialogs, LanguagesTwoToARowWithTheCurrentOneSelected) {
    // Two shipped and three of the player's: rows of two, two and one, then return.
    language("aa", "Alpha");
    language("fr", "Fran\xC3\xA7"
                   "ais");
    language("zz", "");
    submenu(LANGUAGES_MENU);
    EXPECT_EQ(grid(),
              (std::vector<Strings>{
                  {"lang_aa", "lang_de"}, {"lang_en", "lang_fr"}, {"lang_zz"}, {"return"}}));
    EXPECT_EQ(buttons(),
              (Strings{"lang_aa", "lang_de", "lang_en*", "lang_fr", "lang_zz", "return"}));
    const auto view = engine_menuview();
    // Names lower-cased for the letter sprites; a file without a name gives an empty label.
    EXPECT_EQ(view->buttons[0].label, "alpha");
    EXPECT_EQ(view->buttons[4].label, "");
    // The store is bound back to the current language.
    EXPECT_EQ(host_read("lang", "general", "name"), "English");
    Strings codes;
    for (const LanguageChoice& l : languages())
        codes.push_back(l.code);
    EXPECT_EQ(codes, (Strings{"aa", "de", "en", "fr", "zz"}));

    g_load.generaldata->strings[LANG] = "xx"; // no such file: nothing selected
    changemenu(LANGUAGES_MENU);
    for (const std::string& b : buttons())
        EXPECT_EQ(b.find('*'), std::string::npos) << b;
}

TEST_F(Dialogs, AChosenLanguageIsKeptAndTheMenusAreDrawnInIt) {
    press("settings");
    press("language");
    ASSERT_EQ(top(), LANGUAGES_MENU);
    press("lang_de");
    EXPECT_EQ(g_load.generaldata->strings[LANG], "de");
    EXPECT_EQ(host_read("settings", "settings", "language"), "de");
    EXPECT_EQ(g_menu.menu, (Strings{LANGUAGES_MENU, "settings", "main"}));
    const Strings b = buttons();
    EXPECT_NE(std::find(b.begin(), b.end(), "lang_de*"), b.end());
    EXPECT_TRUE(shows(LANGUAGES_MENU, langtext("lang_setup")));
    press("return");
    EXPECT_EQ(top(), "settings");
}

TEST_F(Dialogs, AChosenLanguageRewritesTheLevelCaption) {
    writeuserfile("Languages/lang_de.txt", "[general]\nname=Deutsch\n[texts]\nlevel=Stufe\n");
    writeuserfile("Languages/lang_en.txt", "[general]\nname=English\n[texts]\nlevel=Level\n");
    rebuildleveltree({"map", "3level"}, {"", "3"});
    ASSERT_EQ(g_load.generaldata->strings[LEVELNUMBER_NAME], "Level 3");
    g_map.latestleveldetails = {3, 0};
    press("settings");
    press("language");
    press("lang_de");
    EXPECT_EQ(g_load.generaldata->strings[LEVELNUMBER_NAME], "Stufe 3");
    EXPECT_EQ(g_map.leveltree, (Strings{"map", "3level"}));
}

TEST_F(Dialogs, LevelChoiceIdsAndTexts) {
    writeuserfile("Languages/lang_en.txt",
                  "[general]\nname=English\n[texts]\nreturn=Return\n3level=Main three\n"
                  "sidequests_3level=Side three\n");
    const ObjectId a = host_create("Editor_marker"), b = host_create("Editor_marker");
    g_map.levelchoices = {{a, "first, with a comma", "3level"}, {b, "second", "4level"}};
    g_load.generaldata->strings[WORLD] = "sidequests";
    submenu(LEVEL_CHOICE_MENU);
    const std::string ida = "1," + std::to_string(a), idb = "2," + std::to_string(b);
    EXPECT_EQ(buttons(), (Strings{"return", ida, idb}));
    for (ObjectId id : host_getbutton(ida))
        EXPECT_EQ(getobject(id)->strings[BUTTONNAME], std::to_string(a));
    EXPECT_EQ(g_load.editor2->values[MENU_YDIM], 2);
    // Outside the main pack: pack folder, "_" and level file; else the level's own name.
    EXPECT_EQ(levelchoicetext(g_map.levelchoices[0]), "Side three");
    EXPECT_EQ(levelchoicetext(g_map.levelchoices[1]), "second");
    g_load.generaldata->strings[WORLD] = g_load.generaldata->strings[BASEWORLD];
    EXPECT_EQ(levelchoicetext(g_map.levelchoices[0]), "Main three");
    EXPECT_EQ(menufuncs_find(LEVEL_CHOICE_MENU)->escbutton, "return");
    // The menu draws no grid; the host's selector walks its buttons top to bottom.
    EXPECT_TRUE(grid().empty());
    playkey({"down", 1});
    EXPECT_EQ(grid(), (std::vector<Strings>{{"return"}, {ida}, {idb}}));
    EXPECT_EQ(menujson()["cursorfunc"], ida);
    playkey({"escape", 1});
    EXPECT_EQ(top(), "main");
}

TEST_F(Dialogs, TheTouchEditionsFirstStartShowsItsTutorialOnce) {
    menu_setedition("m");
    menu_start();
    EXPECT_EQ(g_menu.menu, (Strings{"mobile_tuto1", "main"}));
    EXPECT_TRUE(menu_backdrop());
    EXPECT_EQ(menujson()["backdrop"], true);
    EXPECT_GE(engine().calls.count("host_menubackground"), 1u);
    EXPECT_TRUE(shows("mobile_tuto1", langtext("mobile_tuto1c")));
    // ok leads to the second page, Escape presses ok there too.
    playkey({"select", 1});
    EXPECT_EQ(g_menu.menu, (Strings{"mobile_tuto2", "main"}));
    EXPECT_TRUE(menu_backdrop());
    EXPECT_TRUE(host_read("settings", "settings", MOBILE_TUTORIAL_KEY).empty()) << "not yet";
    playkey({"escape", 1});
    EXPECT_EQ(g_menu.menu, Strings{"main"});
    EXPECT_FALSE(menu_backdrop());
    EXPECT_EQ(menujson()["backdrop"], false);
    EXPECT_EQ(host_read("settings", "settings", MOBILE_TUTORIAL_KEY), "1");
    // Seen to the end: the next start goes straight to the title menu; other editions never
    // show it.
    menu_start();
    EXPECT_EQ(g_menu.menu, Strings{"main"});
    host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "");
    menu_setedition("");
    menu_start();
    EXPECT_EQ(g_menu.menu, Strings{"main"});
}

TEST_F(Dialogs, ConfirmationGridsAndEscape) {
    submenu(WATCH_INTRO_MENU);
    EXPECT_EQ(grid(), (std::vector<Strings>{{"yes"}, {"no"}, {"cancel"}}));
    EXPECT_EQ(menufuncs_find(WATCH_INTRO_MENU)->escbutton, "cancel");
    press("no");
    EXPECT_EQ(top(), "main");
    menu_setedition("m");
    submenu(WATCH_INTRO_MENU);
    EXPECT_EQ(grid(), (std::vector<Strings>{{"yes", "no"}, {"cancel"}}));
    closemenu();
    menu_setedition("");
    submenu(RESTART_CONFIRM_MENU);
    EXPECT_EQ(buttons(), (Strings{"no", "yes"}));
    EXPECT_FALSE(menufuncs_find(RESTART_CONFIRM_MENU)->structure.has_value());
    press("no");
    EXPECT_TRUE(host_getbuttongroup("RestartConfirm").empty());
    submenu("mobile_tuto2");
    EXPECT_TRUE(shows("mobile_tuto2", langtext("mobile_tuto2a")));
    EXPECT_EQ(g_load.editor->values[EDITORDELAY], 10);
    press("ok");
    EXPECT_EQ(top(), "main");
}

} // namespace
} // namespace rg
