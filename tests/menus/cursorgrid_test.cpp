/*
 * Tests the grids of named cells that a menu's cursor moves over, and the helpers that page long
 * lists. Most tests register a MenuEntry under a name with menufuncs_set, then either read a cell
 * directly with menu_position or open the menu with changemenu and work on the current cursor.
 * Columns and rows count from 0, column first. The edition, the cursor and the g_load objects
 * persist between the steps of a test, so the order of those steps matters.
 */
#include "menus/menufixture.hpp"

#include "host/buttons.hpp"
#include "menus/buttons.hpp"

namespace rg {

namespace {

// The settings menu's shape: a slider row with its offset, grids of its own for "n" and "m".
MenuEntry settingsentry() {
    MenuEntry e;
    e.button = "SettingsButton";
    // The number after a cell's name is its x offset, while the one after a row's cells is the
    // row's default column: the last row of the default grid starts on "yes".
    e.structure = CursorGrids{{
        {DEFAULT_GRID,
         {CursorRow({{"music", -392}}), CursorRow({{"a"}, {"b"}, {"c"}, {"d"}}),
          CursorRow({{"left"}, {"right"}}), CursorRow({{"no"}, {"yes"}}, 1)}},
        {"n", {CursorRow({{"music_n", -392}})}},
        {"m", {CursorRow({{"music", -340}})}},
    }};
    return e;
}

} // namespace

TEST_F(MenuTest, EachEditionTakesItsOwnGridElseTheDefault) {
    menufuncs_set("settings", settingsentry());
    struct Case {
        const char* build;
        const char* func;
        double xoffset;
    };
    // "promo" and "debug" have no grid here and fall back to the default. "m" uses the same cell
    // name as the default, so only its offset of -340 shows that its own grid was taken.
    for (const Case& c :
         {Case{"", "music", -392}, Case{"n", "music_n", -392}, Case{"m", "music", -340},
          Case{"promo", "music", -392}, Case{"debug", "music", -392}}) {
        const MenuPosition at = menu_position("settings", 0, 0, c.build);
        EXPECT_EQ(at.func, c.func) << c.build;
        EXPECT_EQ(at.xoffset, c.xoffset) << c.build;
    }
}

TEST_F(MenuTest, MenuPositionReadsCellsAndReportsMissingOnes) {
    MenuEntry e;
    e.structure =
        CursorGrids{{{DEFAULT_GRID,
                      {CursorRow({{"music", -392}}),
                       CursorRow({{"scroll_left", "cursor"}, {"x", 5, 6, "longcursor"}})}}}};
    menufuncs_set("list", e);
    // The expected values are the cell's name, the cells in its row, the rows in the grid, the x
    // and y offsets and the cursor's name. Row 0 has one cell in a grid of two rows, hence 1, 2.
    EXPECT_EQ(menu_position("list", 0, 0, ""), (MenuPosition{"music", 1, 2, -392, 0, ""}));
    EXPECT_EQ(menu_position("list", 0, 1, ""), (MenuPosition{"scroll_left", 2, 2, 0, 0, "cursor"}));
    EXPECT_EQ(menu_position("list", 1, 1, ""), (MenuPosition{"x", 2, 2, 5, 6, "longcursor"}));
    // A missing column keeps the row's sizes, a missing row gives none.
    EXPECT_EQ(menu_position("list", 2, 1, ""), (MenuPosition{"", 2, 2, 0, 0, ""}));
    EXPECT_EQ(menu_position("list", 0, 2, ""), MenuPosition{});
    EXPECT_EQ(menu_position("nogrid", 0, 0, ""), MenuPosition{});
    const auto& log = engine().log;
    EXPECT_NE(std::find(log.begin(), log.end(), "column 2 doesn't exist on row 1 in menu list"),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Row 2 doesn't exist in menu list"), log.end());
}

TEST_F(MenuTest, BuiltGridsLiveUnderTheEditionTheyWereBuiltIn) {
    MenuEntry e = settingsentry();
    // The enter callback runs inside changemenu, so the edition has to be set before the menu is
    // opened: it decides the key the built grid is stored under.
    e.enter = [](auto&...) { buildmenustructure({CursorRow({{"built"}})}); };
    menufuncs_set("list", e);
    struct Case {
        const char* build;
        const char* key;
    };
    for (const Case& c : {Case{"", "1"}, Case{"m", "m"}, Case{"promo", "promo"}}) {
        setbuild(c.build);
        changemenu("list");
        const MenuEntry* now = menufuncs_find("list");
        ASSERT_TRUE(now->structure);
        EXPECT_TRUE(now->structure->dynamic);
        // The written grids are gone: only the built one is left.
        ASSERT_EQ(now->structure->grids.size(), 1u) << c.build;
        EXPECT_EQ(now->structure->grids.begin()->first, c.key);
        EXPECT_EQ(menu_position("list", 0, 0, c.build).func, "built");
    }
    // Built on the desktop, an edition without its own grid finds it too.
    setbuild("");
    // The loop left only the "promo" grid, which "n" would not find. Building again with the empty
    // edition stores the grid under "1", the key other editions fall back to.
    changemenu("list");
    EXPECT_EQ(menu_position("list", 0, 0, "n").func, "built");
    EXPECT_EQ(engine().calls.of("host_cursorvisible").back().num(0), 1);
}

TEST_F(MenuTest, FindMenuPosTakesTheFirstCellFromTheTop) {
    MenuEntry e;
    e.structure = CursorGrids{
        {{DEFAULT_GRID, {CursorRow({{"a"}, {"b"}}), CursorRow({{"c"}, {"b"}, {"d"}})}}}};
    menufuncs_set("grid", e);
    menufuncs_set("plain", MenuEntry{});
    changemenu("grid");
    findmenupos("d");
    EXPECT_EQ(cursor(), (std::pair{2, 1}));
    // "b" stands at column 1 of both rows; the upper one wins even though the cursor is on the
    // lower row. A name that isn't found leaves the cursor where it was.
    findmenupos("b");
    EXPECT_EQ(cursor(), (std::pair{1, 0}));
    findmenupos("nothing");
    EXPECT_EQ(cursor(), (std::pair{1, 0}));

    changemenu("plain");
    setcursor(1, 0); // a new menu starts on the first cell
    findmenupos("a");
    EXPECT_EQ(cursor(), (std::pair{1, 0}));
    EXPECT_EQ(engine().calls.of("host_alert").back().text(0), "plain has no structurelist!");
}

TEST_F(MenuTest, MenuSetXClampsToTheRowOrTakesItsDefault) {
    menufuncs_set("settings", settingsentry());
    changemenu("settings");
    // menusetx returns the column for the cursor's row: 3 becomes 1 on a row of two cells, 2 stays
    // on a row of four, and a row outside the grid gives 0. A default column wins even over a
    // column that would fit, as with column 0 on row 3.
    setcursor(3, 2); // onto the row of two cells from column 3
    EXPECT_EQ(menusetx(), 1);
    setcursor(0, 3); // the row with defaultx 1, from any column
    EXPECT_EQ(menusetx(), 1);
    setcursor(3, 3);
    EXPECT_EQ(menusetx(), 1);
    setcursor(2, 1);
    EXPECT_EQ(menusetx(), 2);
    setcursor(2, 9);
    EXPECT_EQ(menusetx(), 0);
    // Edition "n" walks its own grid.
    setbuild("n");
    setcursor(3, 0);
    EXPECT_EQ(menusetx(), 0);
}

TEST(PagingTest, LastPageOfAList) {
    struct Case {
        int count, size, last;
    };
    // Pages count from 0, so 25 entries in pages of 12 end on page 2, and exactly 10 in pages of
    // 10 still fit page 0. A page size of 0 gives 0.
    for (const Case& c : {Case{0, 10, 0}, Case{1, 10, 0}, Case{10, 10, 0}, Case{11, 10, 1},
                          Case{25, 12, 2}, Case{5, 0, 0}})
        EXPECT_EQ(lastpage(c.count, c.size), c.last) << c.count << " in pages of " << c.size;
}

TEST_F(MenuTest, APagedListKeepsTheCursorOnItsLastRow) {
    struct Case {
        int x, y, rows, cells, wantx, wanty;
    };
    for (const Case& c : {
             Case{2, 2, 5, 4, 2, 4}, // inside the list: to the last row
             Case{3, 2, 5, 2, 1, 4}, // the column clamped to the last row
             Case{3, 4, 5, 4, 3, 4}, // on the last row it stays
             Case{3, 7, 3, 2, 1, 2}, // past it: row and column clamped
             Case{2, 0, 5, 4, 0, 0}, // the top row goes to the first cell
         }) {
        setcursor(c.x, c.y);
        // The first argument counts the list's rows, the second the cells of its last row only.
        // From column 3 with 5 rows and 2 cells, the cursor lands on column 1 of row 4.
        keeplistcursor(c.rows, c.cells);
        EXPECT_EQ(cursor(), (std::pair{c.wantx, c.wanty})) << c.x << "," << c.y;
    }
}

TEST_F(MenuTest, PageArrowsStandOnTheBottomRowAndDisableAtTheEnds) {
    PageArrowSpec spec;
    spec.x = 240;
    spec.y = 300;
    spec.pagetext = "editor_page";
    struct Case {
        int page, last;
        bool left, right; // enabled
    };
    for (const Case& c :
         {Case{0, 3, false, true}, Case{1, 3, true, true}, Case{3, 3, true, false}}) {
        const auto row = createpagearrows("level", "LevelButton", c.page, c.last, spec);
        ASSERT_TRUE(row);
        EXPECT_EQ(*row, CursorRow({{"scroll_left2", "cursor"},
                                   {"scroll_left", "cursor"},
                                   {"scroll_right", "cursor"},
                                   {"scroll_right2", "cursor"}}));
        // The host gets the last page counted from 0, while the drawn text counts from 1: page 1
        // with last page 3 reads "2/4".
        EXPECT_EQ(g_load.editor3->values[MAXPAGE], c.last);
        for (const auto& [func, enabled] : {std::pair{"scroll_left", c.left},
                                            {"scroll_left2", c.left},
                                            {"scroll_right", c.right},
                                            {"scroll_right2", c.right}}) {
            const auto ids = host_getbutton(func);
            ASSERT_EQ(ids.size(), 1u);
            const ObjectRecord* b = getobject(ids[0]);
            EXPECT_EQ(b->values[BUTTON_DISABLED], enabled ? 0 : 1) << func << " " << c.page;
            EXPECT_EQ(b->strings[BUTTONID], "LevelButton");
            EXPECT_DOUBLE_EQ(b->scaleX, 2 - 8.0 / g_load.f_tilesize);
        }
        const auto texts = engine().calls.of("host_drawtext");
        EXPECT_EQ(texts.back().text(0), langtext("editor_page") + " " + std::to_string(c.page + 1) +
                                            "/" + std::to_string(c.last + 1));
        // The next pass creates buttons with the same names, and the lookup above expects exactly
        // one of each.
        host_delete("LevelButton");
    }
    // A list of one page has no arrows and leaves 0 for the host.
    spec.doubles = false;
    // MAXPAGE still holds 3 from the loop, so the 0 checked below shows that it is written even
    // when no arrows are made.
    EXPECT_FALSE(createpagearrows("level", "LevelButton", 0, 0, spec));
    EXPECT_TRUE(host_getbuttongroup("LevelButton").empty());
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 0);
    // Without doubles the row has two cells instead of four.
    const auto row = createpagearrows("level", "LevelButton", 0, 1, spec);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cells.size(), 2u);
}

TEST_F(MenuTest, TheListPageComesFromTheHost) {
    EXPECT_EQ(menupage("level", 5), 0);
    engine_setmenupage("level", 3);
    EXPECT_EQ(menupage("level", 5), 3);
    EXPECT_EQ(g_load.editor3->strings[PAGEMENU], "level");
    EXPECT_EQ(g_load.editor3->values[PAGE], 3);
    // A list that shrank shows its last page.
    EXPECT_EQ(menupage("level", 1), 1);
}

} // namespace rg
