/*
 * Drives the menu host the way a player does, by cursor, escape key and pointer, and checks what
 * reaches the game. A test registers a MenuEntry and opens it with changemenu or submenu; its
 * enter function creates the buttons and hands over the cursor grid. A press then goes to the
 * route set for the button's group, and the tests record it as function and group. Cursor
 * positions are pairs of column and row, both counted from zero. The remaining tests cover button
 * groups, sliders, paged lists and the view of the top menu.
 */
#include "menus/menufixture.hpp"

#include "engine/buttons.hpp"
#include "host/buttons.hpp"
#include "menus/buttons.hpp"

namespace rg {

namespace {

// A menu of three rows: "play" alone, "a" beside a disabled "b", and a slider row.
MenuEntry threerows(std::vector<std::string>* pressed) {
    // The route keeps the pointer to the caller's vector, so that vector must outlive the presses
    // made through it.
    MenuEntry e;
    e.button = "MainButton";
    e.escbutton = "quit";
    e.enter = [](auto&, auto& name, auto& group, auto&) {
        ButtonOptions o;
        o.id = group;
        createbutton("play", 240, 100, 2, 6, 1, "play", name, o);
        createbutton("a", 200, 150, 2, 2, 1, "a", name, o);
        // The options are shared, so the order counts: "a" is created before the flag is set and
        // stays enabled, "b" after it.
        o.disabled = true;
        createbutton("b", 280, 150, 2, 2, 1, "b", name, o);
        slider("music", 240, 200, 8, {1, 2}, {0, 3}, group, 0, 100, 30);
        buildmenustructure(
            {CursorRow({{"play"}}), CursorRow({{"a"}, {"b"}}), CursorRow({{"music", -392}})});
    };
    host_setbuttonroute("MainButton", [pressed](auto& func, auto& group, ObjectId) {
        pressed->push_back(func + "@" + group);
        return func != "unrouted";
    });
    return e;
}

} // namespace

TEST_F(MenuTest, GroupsAreHiddenShownAndDeletedTogetherThumbnailsApart) {
    ButtonOptions o;
    o.id = "LevelButton";
    const ObjectId b = createbutton("1level", 0, 0, 2, 4, 4, "", "level", o).id;
    const ObjectId thumb = host_specialcreate("Editor_thumbnail_level");
    // The thumbnail joins the group through its button id alone; it is not made by createbutton.
    getobject(thumb)->strings[BUTTONID] = "LevelButton";
    const ObjectId other = createbutton("x", 0, 0, 2, 4, 1, "x", "main").id;
    // A button is made of ten objects that all carry its group, and the thumbnail is the eleventh.
    // The button of group "main" is not counted.
    EXPECT_EQ(host_getbuttongroup("LevelButton").size(), 11u);

    host_visible("LevelButton", 0);
    EXPECT_FALSE(getobject(b)->visible);
    EXPECT_TRUE(getobject(thumb)->visible);
    host_visible_thumbnail("LevelButton", 0);
    EXPECT_FALSE(getobject(thumb)->visible);
    EXPECT_TRUE(getobject(other)->visible);

    host_delete("LevelButton");
    EXPECT_EQ(getobject(b), nullptr);
    EXPECT_NE(getobject(thumb), nullptr);
    // Deleting the group spared the thumbnail, so emptying the group completely takes both calls.
    host_clearthumbnails("LevelButton");
    EXPECT_EQ(getobject(thumb), nullptr);
    EXPECT_NE(getobject(other), nullptr);
    EXPECT_TRUE(host_getbuttongroup("LevelButton").empty());
}

TEST_F(MenuTest, MenuObjectsAreNoUnitsAndOutlastALevelsClear) {
    engine_installlevelsteps();
    const ObjectId b = createbutton("resume", 0, 0, 2, 4, 1, "resume", "pause").id;
    // The button is an engine object but does not count as a unit, and that is what keeps it
    // through the clear below.
    EXPECT_EQ(host_getunits().size(), 0u);
    host_loop("clear", 1);
    EXPECT_NE(getobject(b), nullptr);
}

TEST_F(MenuTest, PressesGoByFunctionIdAndGroup) {
    std::vector<std::string> pressed;
    menufuncs_set("main", threerows(&pressed));
    changemenu("main");

    EXPECT_TRUE(engine_presscursor());
    engine_movemenucursor(0, 1);
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    EXPECT_TRUE(engine_presscursor());
    engine_movemenucursor(1, 0);
    EXPECT_FALSE(engine_presscursor()); // "b" is disabled
    // Escape sends the entry's escbutton, "quit", to the route, although no button of that name
    // was created.
    EXPECT_TRUE(engine_pressescape());
    EXPECT_EQ(pressed,
              (std::vector<std::string>{"play@MainButton", "a@MainButton", "quit@MainButton"}));

    // Rows and columns wrap; a row change takes the row's column.
    engine_movemenucursor(1, 0);
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    // From row 1, two rows up is row -1, which wraps to row 2. One row further down wraps to row
    // 0.
    engine_movemenucursor(0, -2);
    EXPECT_EQ(cursor(), (std::pair{0, 2}));
    engine_movemenucursor(0, 1);
    EXPECT_EQ(cursor(), (std::pair{0, 0}));

    // A click on a button's edge presses it and takes the cursor there; a miss presses none.
    pressed.clear();
    // "a" is 2 units of 24 wide, so it reaches 24 to each side of x 200; 23 across and 11 up are
    // still inside.
    EXPECT_TRUE(engine_pressat(200 + 23, 150 - 11));
    EXPECT_EQ(cursor(), (std::pair{0, 1}));
    // This point lies between the rows at 100 and 150. The next one hits "b" squarely, but a
    // disabled button takes no press.
    EXPECT_FALSE(engine_pressat(240, 130));
    EXPECT_FALSE(engine_pressat(280, 150));
    EXPECT_EQ(pressed, std::vector<std::string>{"a@MainButton"});
}

TEST_F(MenuTest, SlidersTakeKeysAndClicksWithinTheirBounds) {
    std::vector<std::string> pressed;
    menufuncs_set("main", threerows(&pressed));
    changemenu("main");
    const ObjectId bar = host_getbuttongroup("MainButton")[30]; // three buttons, then the bar
    ASSERT_EQ(getobject(bar)->className, "Editor_slider");
    const ObjectId knob = host_getbuttongroup("MainButton")[31];
    engine_placesliderknobs();
    // The bar is 8 units of 24 wide, 192, and centred on 240, so it starts at 144. The value 30 of
    // 100 puts the knob at 201.6.
    EXPECT_DOUBLE_EQ(getobject(knob)->x, 240 - 96 + 0.3 * 192);

    setcursor(0, 2);
    // On a slider row a sideways move changes the value by 5 and leaves the cursor in its column:
    // 30 becomes 35.
    engine_movemenucursor(1, 0);
    EXPECT_EQ(getobject(bar)->values[SLIDER_CURR], 35);
    EXPECT_EQ(cursor(), (std::pair{0, 2}));
    // Seven steps bring 35 down to 0; the other 23 must leave it there.
    for (int i = 0; i < 30; ++i)
        engine_movemenucursor(-1, 0);
    EXPECT_EQ(getobject(bar)->values[SLIDER_CURR], 0);
    EXPECT_DOUBLE_EQ(getobject(knob)->x, 240 - 96);

    // A click takes the value under the pointer.
    setcursor(0, 0);
    // The pointer is 144 along a bar of 192, which is three quarters, so the value becomes 75.
    EXPECT_TRUE(engine_pressat(240 + 48, 200));
    EXPECT_EQ(getobject(bar)->values[SLIDER_CURR], 75);
    EXPECT_EQ(cursor(), (std::pair{0, 2}));
    EXPECT_EQ(pressed.back(), "music@MainButton");
    // One step up, thirty down and one click: a step is routed even when the value is already at
    // its bound.
    EXPECT_EQ(pressed.size(), 32u);
}

TEST_F(MenuTest, ACoveredMenuTakesNoPresses) {
    std::vector<std::string> pressed;
    menufuncs_set("main", threerows(&pressed));
    MenuEntry dialog;
    dialog.button = "YesNo";
    dialog.enter = [](auto&, auto& name, auto& group, auto&) {
        ButtonOptions o;
        o.id = group;
        createbutton("yes", 240, 100, 2, 4, 1, "yes", name, o);
    };
    menufuncs_set("confirm", dialog);
    changemenu("main");
    submenu("confirm");
    // "play" lies under "yes" but is hidden: the click is the dialog's.
    EXPECT_FALSE(engine_pressat(240, 100));
    EXPECT_TRUE(pressed.empty());
    std::string got;
    // The route under the empty name serves groups that have none of their own, such as "YesNo".
    host_setbuttonroute("", [&](auto& func, auto& group, ObjectId) {
        got = func + "@" + group;
        return true;
    });
    EXPECT_TRUE(engine_pressat(240, 100));
    EXPECT_EQ(got, "yes@YesNo");
    // The route refers to the local string got, so it is taken out before the test returns.
    host_setbuttonroute("", nullptr);
}

TEST_F(MenuTest, PageArrowsTurnTheListAndKeepTheCursorOnThem) {
    // A list of 25 entries, 10 a page, one button per row, the arrows below.
    std::vector<int> shown;
    MenuEntry list;
    list.button = "LevelButton";
    list.enter = [&](auto&, auto& name, auto& group, auto&) {
        // Pages count from zero: 25 entries at 10 a page give pages 0, 1 and 2, the last with
        // entries 20 to 24.
        const int last = lastpage(25, 10);
        const int page = menupage(name, last);
        shown.push_back(page);
        CursorGrid rows;
        ButtonOptions o;
        o.id = group;
        const int first = page * 10;
        for (int i = first; i < std::min(first + 10, 25); ++i) {
            createbutton(std::to_string(i), 240, 20.0 + 20 * (i - first), 2, 8, 1, "x", name, o);
            rows.push_back(CursorRow({CursorCell(std::to_string(i))}));
        }
        PageArrowSpec spec;
        spec.x = 240;
        spec.y = 300;
        // The arrows form the last row when there are any, and the next line describes that last
        // row to the cursor keeper. A page has at least five entries here, so rows.back() is
        // valid.
        if (auto arrows = createpagearrows(name, group, page, last, spec)) rows.push_back(*arrows);
        keeplistcursor(static_cast<int>(rows.size()), static_cast<int>(rows.back().cells.size()));
        buildmenustructure(rows);
    };
    menufuncs_set("level", list);
    changemenu("level", 2); // the host's page overrides the one passed in
    EXPECT_EQ(shown, std::vector<int>{0});
    EXPECT_EQ(cursor(), (std::pair{0, 0}));

    // Rows 0 to 9 are entries, so the arrows are row 10. Turning to another full page leaves the
    // cursor where it was.
    setcursor(2, 10); // on "scroll_right"
    EXPECT_TRUE(engine_presscursor());
    EXPECT_EQ(shown.back(), 1);
    EXPECT_EQ(cursor(), (std::pair{2, 10}));
    setcursor(3, 10);
    EXPECT_TRUE(engine_presscursor()); // the double arrow goes to the last page
    EXPECT_EQ(shown.back(), 2);
    // The last page has five rows and the arrows: the cursor stays on the arrows.
    EXPECT_EQ(cursor(), (std::pair{3, 5}));
    EXPECT_EQ(menu_position("level", 3, 5, "").func, "scroll_right2");
    setcursor(2, 5);
    EXPECT_FALSE(engine_presscursor()); // disabled on the last page
    // The first column goes straight back to the first page, from 2 to 0 in one press.
    setcursor(0, 5);
    EXPECT_TRUE(engine_presscursor());
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(host_setpagemenu("level"), 0);
}

TEST_F(MenuTest, TheViewListsTheTopMenusButtonsAndCursor) {
    std::vector<std::string> pressed;
    // At start-up the stack holds "intro", a name without an entry.
    ASSERT_TRUE(engine_menuview());
    EXPECT_EQ(engine_menuview()->stack, std::vector<std::string>{"intro"});
    EXPECT_TRUE(engine_menuview()->buttons.empty());
    menufuncs_set("main", threerows(&pressed));
    menufuncs_set("pause", MenuEntry{});
    changemenu("main");
    setcursor(1, 1);
    const auto view = engine_menuview();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->stack, std::vector<std::string>{"main"});
    // Three buttons and one slider: the view gives one entry for each, not for the many objects
    // they are made of.
    ASSERT_EQ(view->buttons.size(), 4u);
    const MenuButtonView& play = view->buttons[0];
    EXPECT_EQ(play.name, "play");
    EXPECT_EQ(play.func, "play");
    EXPECT_EQ(play.label, "play");
    EXPECT_EQ(play.x, 240);
    EXPECT_EQ(play.y, 100);
    EXPECT_DOUBLE_EQ(play.width, 6 * 24);
    EXPECT_FALSE(play.disabled);
    EXPECT_TRUE(view->buttons[2].disabled);
    EXPECT_EQ(view->buttons[3].cls, "Editor_slider");
    EXPECT_EQ(view->buttons[3].value, 30);
    ASSERT_TRUE(view->cursor);
    // The cursor may rest on a disabled button; the view still reports it there.
    EXPECT_EQ(view->cursor->func, "b");
    EXPECT_TRUE(view->cursor->visible);
    EXPECT_EQ(view->cursor->at, (std::pair{280.0, 150.0}));
    setcursor(0, 2);
    // The cursor sits at the slider's x plus the offset of -392 given in its grid cell.
    EXPECT_EQ(engine_menuview()->cursor->at, (std::pair{240.0 - 392, 200.0}));
    setcursor(1, 1);

    // A rewritten label is what the view shows.
    updatebuttontext("play", "go on", "main");
    EXPECT_EQ(engine_menuview()->buttons[0].label, "go on");

    // Covered by a menu without buttons or grid: the view is that menu's.
    submenu("pause");
    const auto covered = engine_menuview();
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->stack, (std::vector<std::string>{"main", "pause"}));
    EXPECT_TRUE(covered->buttons.empty());
    EXPECT_FALSE(covered->cursor);

    // With "ingame" on top of the stack there is no view at all, unlike a menu that merely has no
    // buttons.
    g_menu.menu = {"ingame"};
    EXPECT_FALSE(engine_menuview());
}

} // namespace rg
