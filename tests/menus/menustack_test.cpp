/*
 * Checks how the menu stack moves: pushing, replacing, closing, collapsing and rebuilding, with
 * the top menu first in g_menu.menu. Tests register entries under names, make moves, then compare
 * the stack, the noted callbacks with their arguments, and the flags and objects the moves leave
 * in the game's records. Notes pile up over a whole test, so many tests clear them just before the
 * move they look at. The last tests cover the installers that refill the menu tables, list
 * builders run by name, and the conversions of MenuExtra.
 */
#include "menus/menufixture.hpp"

#include "host/buttons.hpp"
#include "menus/buttons.hpp"

namespace rg {

namespace {

using Stack = std::vector<std::string>;

// A letter text and a button of a menu, so the moves can be seen on the objects.
ObjectId drawmenu(const std::string& menu, const std::string& group) {
    // The text is filed under the menu's name but the button under its group id, so hiding or
    // removing a menu has to reach its objects by both keys.
    writetext("title", 0, 10, 10, menu);
    ButtonOptions o;
    o.id = group;
    return createbutton("return", 100, 100, 2, 4, 1, "return", menu, o).id;
}

// Takes both classes a text can be drawn as, and hidden objects too. The tests need the hidden
// ones to see that a covered menu's texts still exist.
std::vector<const ObjectRecord*> lettersof(const std::string& group) {
    std::vector<const ObjectRecord*> out;
    for (ObjectId id : engine().objects.ids())
        if (const ObjectRecord* r = getobject(id);
            (r->className == "Letter" || r->className == "Hud_customtext") &&
            r->strings[2] == group)
            out.push_back(r);
    return out;
}

} // namespace

TEST_F(MenuTest, PushThenCloseHidesAndShowsTheCoveredMenuWithoutDrawingItAgain) {
    MenuEntry a = noting("AButton");
    const auto enter = a.enter;
    // The noting handler is copied out first because this assignment replaces it. Calling a.enter
    // from inside the new handler would call the handler itself.
    a.enter = [&, enter](auto&... args) {
        enter(args...);
        drawmenu("A", "AButton");
    };
    menufuncs_set("A", a);
    menufuncs_set("B", noting("BButton"));
    changemenu("A");
    const ObjectId button = host_getbutton("return").front();
    notes.clear();

    submenu("B", 7);
    EXPECT_EQ(g_menu.menu, (Stack{"B", "A"}));
    EXPECT_EQ(g_load.editor->strings[MENU], "B");
    EXPECT_FALSE(getobject(button)->visible);
    // Without this check the loop below would pass on an empty list, that is, if the texts had
    // been deleted instead of hidden.
    ASSERT_FALSE(lettersof("A").empty());
    for (const ObjectRecord* r : lettersof("A"))
        EXPECT_FALSE(r->visible);
    // The covered menu is told before the new one is entered. Both get the covered name first and
    // the new name second, each with its own entry's group, and the extra 7 reaches both.
    EXPECT_EQ(notes, (Stack{"submenu_leave:A,B,AButton,7", "enter:A,B,BButton,7"}));

    notes.clear();
    closemenu("x");
    EXPECT_EQ(g_menu.menu, Stack{"A"});
    EXPECT_EQ(g_load.editor->strings[MENU], "A");
    EXPECT_TRUE(getobject(button)->visible);
    for (const ObjectRecord* r : lettersof("A"))
        EXPECT_TRUE(r->visible);
    // On a close the first argument changes sides: leave gets the uncovered menu first,
    // submenu_return the closed one. No "enter" for A appears, so the button seen above is the one
    // drawn at the start.
    EXPECT_EQ(notes, (Stack{"leave:A,B,BButton,x", "submenu_return:B,A,AButton,x"}));
}

TEST_F(MenuTest, ReplaceRunsLeaveWithTheMenuBeneathAndEnterWithTheReplacedOne) {
    menufuncs_set("M", noting());
    menufuncs_set("A", noting("AButton"));
    menufuncs_set("B", noting("BButton"));
    changemenu("M");
    submenu("A");
    notes.clear();
    changemenu("B", "p");
    EXPECT_EQ(g_menu.menu, (Stack{"B", "M"}));
    // A replace in the middle of a stack tells the menu beneath nothing: M gets neither
    // submenu_leave nor submenu_return.
    EXPECT_EQ(notes, (Stack{"leave:M,A,AButton,p", "enter:A,B,BButton,p"}));

    // The only menu replaced: leave gets no menu beneath.
    collapsemenu("B");
    notes.clear();
    changemenu("A");
    EXPECT_EQ(notes, (Stack{"leave:,B,BButton,", "enter:B,A,AButton,"}));
}

TEST_F(MenuTest, AReplaceRemovesTheOldMenusObjectsBeforeTheNewOneDraws) {
    // The two binding menus share one group: none of the first menu's objects may survive.
    size_t seen = 99;
    // `seen` starts at 99 so that the 0 expected at the end can only come from the second menu's
    // enter having run. Counting inside enter fixes the order: a removal by group that came after
    // it would take the new menu's buttons as well.
    MenuEntry first = noting("KeyConfigButton");
    first.enter = [](auto&...) { drawmenu("keyboard", "KeyConfigButton"); };
    MenuEntry second = noting("KeyConfigButton");
    second.enter = [&](auto&...) { seen = host_getbuttongroup("KeyConfigButton").size(); };
    menufuncs_set("keyboard", first);
    menufuncs_set("gamepad", second);
    changemenu("keyboard");
    EXPECT_EQ(host_getbuttongroup("KeyConfigButton").size(), 10u); // body and nine edges
    ObjectId icon = host_specialcreate("ControlIcon");
    getobject(icon)->strings[BUTTONID] = "KeyConfigButton";
    changemenu("gamepad");
    EXPECT_EQ(seen, 0u);
    EXPECT_TRUE(lettersof("keyboard").empty());
    EXPECT_EQ(getobject(icon), nullptr);
}

TEST_F(MenuTest, ControlIconsGoWithAReplaceOrACloseButStayOnAPush) {
    menufuncs_set("A", noting());
    menufuncs_set("B", noting());
    changemenu("A");
    // This icon is given no BUTTONID. It was made while A was on top, yet closing B removes it, so
    // the clean-up does not ask which menu an icon was made under.
    const ObjectId icon = host_specialcreate("ControlIcon");
    const ObjectId ingame = host_specialcreate("ControlIcon");
    getobject(ingame)->strings[BUTTONID] = "InGame";
    submenu("B");
    EXPECT_NE(getobject(icon), nullptr);
    closemenu();
    EXPECT_EQ(getobject(icon), nullptr);
    EXPECT_NE(getobject(ingame), nullptr); // the play screen's own icons are not the menus'
}

TEST_F(MenuTest, TheEntryFlagsFollowTheTopMenu) {
    MenuEntry grid = noting("G");
    grid.structure = CursorGrids{{{DEFAULT_GRID, {CursorRow({{"return"}})}}}};
    grid.escbutton = "return";
    grid.scrolling = 1;
    grid.slide = {{1, 0}};
    grid.slide_leave = {{-1, 0}};
    grid.menuitem_leave = true;
    grid.menuitem = "settings";
    MenuEntry built = noting("H");
    // This entry declares no grid and builds one while entering. INMENU must still become 1 for
    // it, and its single row of two cells gives MENU_YDIM 1.
    built.enter = [](auto&...) { buildmenustructure({CursorRow({{"yes"}, {"no"}})}); };
    menufuncs_set("grid", grid);
    menufuncs_set("built", built);
    menufuncs_set("plain", noting());

    changemenu("grid");
    EXPECT_EQ(inmenu(), 1);
    EXPECT_EQ(escbutton(), "return");
    EXPECT_EQ(g_load.editor2->values[ALLOWSCROLL], 1);
    // A slide is counted in screens: {1, 0} gives an x offset of one screen width and a y offset
    // of 0.
    EXPECT_EQ(g_load.editor2->values[MENU_XOFFSET], g_load.screenw);
    EXPECT_EQ(g_load.editor2->values[MENU_YOFFSET], 0);

    // A leftover scroll of 50 must not carry over into the pushed menu.
    g_load.editor->values[SCROLLAMOUNT] = 50;
    submenu("plain");
    EXPECT_EQ(inmenu(), 0);
    EXPECT_EQ(escbutton(), "");
    EXPECT_EQ(g_load.editor2->values[ALLOWSCROLL], 0);
    EXPECT_EQ(g_load.editor->values[SCROLLAMOUNT], 0);
    // Without a slide the offsets stay as they were.
    EXPECT_EQ(g_load.editor2->values[MENU_XOFFSET], g_load.screenw);

    submenu("built");
    EXPECT_EQ(inmenu(), 1);
    EXPECT_EQ(g_load.editor2->values[MENU_YDIM], 1);
    closemenu();
    closemenu();
    // Uncovered: the flags come back from the entry, its slide does not apply again.
    EXPECT_EQ(inmenu(), 1);
    EXPECT_EQ(escbutton(), "return");
    EXPECT_EQ(g_load.editor2->values[MENU_XOFFSET], g_load.screenw);

    // "plain" is pushed so that the replacing "grid" has a menu beneath it, as closing the last
    // menu does nothing. The offset is then zeroed, so the negative width can only come from
    // slide_leave during the close.
    submenu("plain");
    changemenu("grid");
    g_load.editor2->values[MENU_XOFFSET] = 0;
    closemenu();
    EXPECT_EQ(g_load.editor2->values[MENU_XOFFSET], -g_load.screenw);
    EXPECT_EQ(g_load.editor4->strings[CURRMENUITEM], "settings");
}

TEST_F(MenuTest, NamesWithoutAnEntryMoveButRunNothing) {
    menufuncs_set("A", noting());
    changemenu("A");
    submenu("tutorial_intro");
    EXPECT_EQ(g_menu.menu, (Stack{"tutorial_intro", "A"}));
    EXPECT_EQ(inmenu(), 0);
    EXPECT_EQ(escbutton(), "");
    closemenu();
    // A still hears that it was covered and uncovered, though the menu above it has no entry. The
    // first note shows "intro" as the menu that A replaced.
    EXPECT_EQ(notes, (Stack{"enter:intro,A,,", "submenu_leave:A,tutorial_intro,,",
                            "submenu_return:tutorial_intro,A,,"}));
}

TEST_F(MenuTest, CollapseClosesEveryMenuAndReplacesTheBottomOne) {
    // "main" is registered as well because collapsemenu() without a name ends there.
    for (const char* m : {"main", "A", "B", "C"})
        menufuncs_set(m, noting());
    changemenu("A");
    submenu("B");
    submenu("C");
    notes.clear();
    collapsemenu();
    EXPECT_EQ(g_menu.menu, Stack{"main"});
    // Each uncovered menu hears of it, then the bottom is replaced.
    EXPECT_EQ(notes, (Stack{"leave:B,C,,", "submenu_return:C,B,,", "leave:A,B,,",
                            "submenu_return:B,A,,", "leave:,A,,", "enter:A,main,,"}));
}

TEST_F(MenuTest, RebuildDrawsTheStackAgainWithEachMenusExtra) {
    for (const char* m : {"main", "editor", "objlist"})
        menufuncs_set(m, noting());
    changemenu("main");
    submenu("editor", 3);
    submenu("objlist", "tags");
    notes.clear();
    rebuildmenu();
    EXPECT_EQ(g_menu.menu, (Stack{"objlist", "editor", "main"}));
    // "main" is entered again in place, then the others are pushed in order with the extras
    // they were opened with.
    const Stack enters = [&] {
        // Only the enters are kept, because taking the old stack down can note other callbacks
        // that this test does not fix.
        Stack out;
        for (const std::string& n : notes)
            if (n.rfind("enter:", 0) == 0) out.push_back(n);
        return out;
    }();
    EXPECT_EQ(enters,
              (Stack{"enter:main,main,,", "enter:main,editor,,3", "enter:editor,objlist,,tags"}));
}

TEST_F(MenuTest, RebuildReadsTheCustomFontOfTheLanguage) {
    writeuserfile("Languages/lang_zz.txt", "[general]\ncustomfont=1\n[texts]\n");
    g_load.generaldata->strings[LANG] = "zz";
    changemenu("main");
    rebuildmenu();
    EXPECT_EQ(g_load.generaldata4->values[CUSTOMFONT], 1);
    // The language code stays the same and only the file changes, so the rebuild has to read the
    // file again. "yes" is no number and counts as 0.
    writeuserfile("Languages/lang_zz.txt", "[general]\ncustomfont=yes\n");
    rebuildmenu();
    EXPECT_EQ(g_load.generaldata4->values[CUSTOMFONT], 0);
}

TEST_F(MenuTest, ExtrasFollowAStackEditedDirectly) {
    for (const char* m : {"main", "A", "B"})
        menufuncs_set(m, noting());
    changemenu("main", 1);
    submenu("A", 2);
    // The map's choice menu is put on top without a move.
    g_menu.menu.insert(g_menu.menu.begin(), "B");
    notes.clear();
    rebuildmenu();
    EXPECT_EQ(g_menu.menu, (Stack{"B", "A", "main"}));
    // B was never opened with an extra, so it gets an empty one, and A keeps its 2. Pairing extras
    // with menus by position from the top would have handed the 2 to B.
    EXPECT_EQ(notes.back(), "enter:A,B,,");
    EXPECT_NE(std::find(notes.begin(), notes.end(), "enter:main,A,,2"), notes.end());
}

TEST_F(MenuTest, ClosingTheLastMenuKeepsIt) {
    menufuncs_set("main", noting());
    changemenu("main");
    notes.clear();
    closemenu();
    EXPECT_EQ(g_menu.menu, Stack{"main"});
    EXPECT_TRUE(notes.empty());
}

TEST_F(MenuTest, InstallersFillTheTablesAgainAfterInit) {
    // Static, so the lambda can count without capturing anything. It is reset on the next line
    // because it would keep its value if the test ran again in the same process.
    static int installs = 0;
    installs = 0;
    const MenuInstaller install = [](MenuData& d) {
        ++installs;
        d.menufuncs["installed"].button = "InstalledButton";
    };
    menudata_addinstaller(install);
    menudata_addinstaller(install); // kept once
    ASSERT_NE(menufuncs_find("installed"), nullptr);
    menufuncs_find("installed")->button = "Changed";
    ids = engine_boot(); // init recreates the tables
    ASSERT_NE(menufuncs_find("installed"), nullptr);
    EXPECT_EQ(menufuncs_find("installed")->button, "InstalledButton");
    // One run when the installer was added and one at the boot. Adding it a second time neither
    // ran it nor stored it again.
    EXPECT_EQ(installs, 2);
}

TEST_F(MenuTest, ListBuildersRunByName) {
    std::string got;
    // The builder keeps a reference to the local `got`, so it must not be run after this test's
    // body ends.
    menudata_setbuilder("musiclist", [&](auto& parent, auto& name, auto& group, auto& extra) {
        got = parent + "," + name + "," + group + "," + extra.text();
    });
    EXPECT_TRUE(
        menudata_runbuilder("musiclist", "editorsettingsmenu", "musicload", "MusicLoad", 2));
    EXPECT_EQ(got, "editorsettingsmenu,musicload,MusicLoad,2");
    EXPECT_FALSE(menudata_runbuilder("nolist", "a", "b", "c", {}));
}

TEST(MenuExtraTest, ReadsAsNumberTextOrList) {
    EXPECT_EQ(MenuExtra(3).number(), 3);
    EXPECT_EQ(MenuExtra("4").number(), 4);
    // Text that is no number gives the fallback passed in, and an empty extra gives 0 when none is
    // passed.
    EXPECT_EQ(MenuExtra("x").number(-1), -1);
    EXPECT_EQ(MenuExtra().number(), 0);
    // A fraction is written with six decimals, a whole number with none. This is why the notes
    // above end in "7" and not "7.000000".
    EXPECT_EQ(MenuExtra(2.5).text(), "2.500000");
    EXPECT_EQ(MenuExtra(7).text(), "7");
    const MenuExtra list(std::vector<std::string>{"ABCD-EFGH", "1", "0"});
    ASSERT_NE(list.list(), nullptr);
    EXPECT_EQ(list.list()->size(), 3u);
    // A list has no text form, so a noted callback would show it just like an empty extra.
    EXPECT_EQ(list.text(), "");
    EXPECT_TRUE(MenuExtra().empty());
}

} // namespace rg
