// The object menus: the catalogue browser's pages and disabled buttons, the palette view's
// buttons, pairs and fallback cells, the tag filter, and the object editor's option grids.
#include "../editor/palette_fixture.hpp"

#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "engine/run_menu.hpp"
#include "host/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/objectmenus.hpp"
#include "menus/text.hpp"

namespace rg {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Adds lookups on top of the palette fixture that read the engine's objects after a menu has run,
// so a test judges a menu by the buttons and thumbnails it left behind. They keep no state: each
// call searches afresh, and a list taken before a menu is redrawn has to be fetched again.
class ObjectMenus : public PaletteTest {
  protected:
    // Menu objects of a class, optionally with a function id.
    static std::vector<ObjectRecord*> objects(const std::string& cls,
                                              const std::string& func = "") {
        // An empty func matches whatever function the object carries, so the class alone decides.
        // Ids without a record are passed over, and the result keeps the order of the engine's id
        // list.
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (ObjectRecord* r = engine().objects.get(id);
                r && r->className == cls && (func.empty() || r->strings[BUTTONFUNC] == func))
                out.push_back(r);
        return out;
    }
    static ObjectRecord* button(const std::string& func) {
        // Several menus can hold a button with the same function at once, as with swap in the
        // palette view test. The last id is the one taken, and no id at all gives null.
        const auto ids = host_getbutton(func);
        return ids.empty() ? nullptr : getobject(ids.back());
    }
    static bool disabled(const std::string& func) {
        const ObjectRecord* b = button(func);
        // A missing button is recorded as a failure here, so EXPECT_FALSE(disabled(...)) cannot
        // pass just because the button was not created.
        EXPECT_TRUE(b) << func;
        return b && b->values[BUTTON_DISABLED] == 1;
    }
    static bool selected(const std::string& func) {
        // Unlike disabled(), a missing button simply counts as not selected. A test that expects
        // false should therefore also check that the button exists, as the tag filter test does
        // for tag,floor.
        const ObjectRecord* b = button(func);
        return b && b->values[BUTTON_SELECTED] == 1;
    }
    static void open(const std::string& menu, const MenuExtra& extra = {}) { submenu(menu, extra); }
    // A catalogue of n plain objects.
    static void catalogueof(int n) {
        // Builds the catalogue as JSON text with names counted from 0: n = 2 gives {"entries":
        // [{"name": "thing0"},{"name": "thing1"}]}.
        std::string text = R"({"entries": [)";
        for (int i = 0; i < n; ++i)
            text += std::string(i ? "," : "") + R"({"name": "thing)" + std::to_string(i) + "\"}";
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // list is then not formatted, and the test goes on with whatever list there was.
        ASSERT_TRUE(loadeditorcatalogue_text(text + "]}"));
        formatobjlist();
    }
    // A thumbnail is an object separate from its button. Tests match the two by comparing the
    // thumbnail's OWNER with the button's fixed id.
    static std::vector<ObjectRecord*> thumbnails() { return objects("Editor_thumbnail_objlist"); }
};

// Goes through the four shapes of the line: nothing set, text only, tags only, and both joined by
// a comma. One tag uses the singular language key and two use the plural one.
TEST_F(ObjectMenus, FilterLine) {
    EXPECT_EQ(objlist_filterline("", {}), langtext("editor_objectlist_search_none"));
    EXPECT_EQ(objlist_filterline("ro", {}), langtext("editor_objectlist_result") + " 'ro'");
    EXPECT_EQ(objlist_filterline("", {"floor"}), langtext("editor_objectlist_tag") + " floor");
    EXPECT_EQ(objlist_filterline("ro", {"floor", "danger"}),
              langtext("editor_objectlist_result") + " 'ro', " +
                  langtext("editor_objectlist_tags") + " floor, danger");
}

// Sixty entries are the most that fit on one page, so 60 and 61 test both sides of the limit: no
// arrows at all, then a second page.
TEST_F(ObjectMenus, CatalogueBrowserPages) {
    catalogueof(60);
    open("objlist");
    EXPECT_EQ(objects("Editor_objlistbutton").size(), 60u);
    EXPECT_TRUE(host_getbutton("scroll_right").empty());
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    closemenu();

    catalogueof(61);
    open("objlist");
    EXPECT_EQ(objects("Editor_objlistbutton").size(), 60u);
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 2); // pages, not the last page
    // The browser opens on the first of two pages, so both arrows to the right work and both to
    // the left are disabled. They are drawn all the same, which keeps the arrow row at four
    // buttons.
    EXPECT_FALSE(disabled("scroll_right"));
    EXPECT_FALSE(disabled("scroll_right2"));
    EXPECT_TRUE(disabled("scroll_left"));
    EXPECT_TRUE(disabled("scroll_left2"));
    // The grid is what the cursor moves over: return, the search row, the object rows from index 2
    // on, and the arrows last.
    const Rows rows = menu_gridrows();
    EXPECT_EQ(rows.front(), std::vector<std::string>{"return"});
    EXPECT_EQ(rows[1], (std::vector<std::string>{"search_edit", "search_remove", "search_tags"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"scroll_left2", "scroll_left", "scroll_right",
                                                     "scroll_right2"}));
    // Object rows hold floor((W - 4) / 2) buttons each.
    const size_t perrow = static_cast<size_t>((g_load.screenw / g_load.f_tilesize - 4) / 2);
    // The division is done in whole numbers, so an odd tile is dropped: a screen 35 tiles wide
    // would give (35 - 4) / 2 = 15 buttons.
    EXPECT_EQ(rows[2].size(), perrow);
    EXPECT_EQ(rows[2][0], "1");
    EXPECT_TRUE(disabled("search_remove")); // no search text
}

TEST_F(ObjectMenus, EmptyCatalogueViewPutsTheCursorOnTags) {
    // The list type and the filtered list must be in place before the menu opens, because the menu
    // draws what it finds then.
    g_load.editor2->values[OBJLISTTYPE] = 0;
    editor_objects_build("nothingcontainsthis");
    open("objlist");
    EXPECT_TRUE(objects("Editor_objlistbutton").empty());
    // With no object button to stand on, the cursor needs another place to start, and that is the
    // tag button of the search row.
    EXPECT_EQ(g_load.editor4->strings[CURRMENUITEM], "search_tags");
    // The search text is what emptied the list, so removing it has to stay possible. The pages
    // test checks the opposite case, without a text.
    EXPECT_FALSE(disabled("search_remove"));
}

TEST_F(ObjectMenus, AFullPaletteDisablesEveryAddition) {
    // The palette holds 150 entries. At 149 one more addition must still be offered, and at 150
    // none may be.
    for (const size_t n : {149u, 150u}) {
        // The second round starts from an empty palette again, so that fillto ends at exactly n.
        clearcurrobjlist();
        fillto(n);
        ASSERT_EQ(pal().size(), n);
        g_load.editor2->values[OBJLISTTYPE] = 0;
        editor_objects_build("rock");
        open("objlist");
        const auto rocks = objects("Editor_objlistbutton", key("rock"));
        ASSERT_EQ(rocks.size(), 1u);
        const bool full = n == 150;
        // The button is compared in both rounds, so a menu that disabled it too early would fail
        // at 149.
        EXPECT_EQ(rocks[0]->values[BUTTON_DISABLED], full ? 1 : 0) << n;
        for (const ObjectRecord* t : thumbnails())
            if (t->values[OWNER] == rocks[0]->fixed) {
                // Comparing the test for the dimmed colour with full checks both directions: the
                // thumbnail has colour {0, 1} at 150 and must not have it at 149.
                EXPECT_EQ(t->display.colour == (PaletteColour{0, 1}), full) << n;
            }
        closemenu();
        // The palette view's own add button obeys the same limit as the browser's entries.
        open("currobjlist");
        EXPECT_EQ(disabled("add"), full) << n;
        closemenu();
    }
    // An entry already in the palette is disabled in the browser.
    clearcurrobjlist();
    // Adding flag brings its word along, which is why text_flag is expected to be disabled below
    // although it was not added by name.
    addobjtolist("flag");
    g_load.editor2->values[OBJLISTTYPE] = 0;
    editor_objects_build("flag");
    open("objlist");
    const auto flags = objects("Editor_objlistbutton", key("flag"));
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]->values[BUTTON_DISABLED], 1);
    EXPECT_EQ(objects("Editor_objlistbutton", key("text_flag"))[0]->values[BUTTON_DISABLED], 1);
}

TEST_F(ObjectMenus, PaletteViewDisablesWhatCannotBeDone) {
    // The palette is still empty here, so there is nothing to remove or edit, while adding is
    // possible.
    open("currobjlist");
    for (const char* f : {"search_edit", "search_remove", "search_tags", "remove", "editobject"})
        EXPECT_TRUE(disabled(f)) << f;
    EXPECT_FALSE(disabled("add"));
    closemenu();
    // Adds the one entry without a partner, so the view below holds a single button. The search
    // buttons stay disabled even now: they depend on the view and not on its contents.
    editor_currobjlist_add(key("text_is"));
    open("currobjlist");
    for (const char* f : {"search_edit", "search_remove", "search_tags"})
        EXPECT_TRUE(disabled(f)) << f;
    EXPECT_FALSE(disabled("remove") || disabled("editobject"));
    EXPECT_TRUE(selected("tool_normal"));
    EXPECT_TRUE(selected("dir_down"));
    // The separate layout: the palette view has no swap of its own (the editing screen's
    // swap beneath it is another group's).
    for (ObjectId id : host_getbutton("swap"))
        EXPECT_NE(getobject(id)->strings[BUTTONID], "CurrentObjectList");
    // The call log runs through the whole test and the view has been opened twice, so each opening
    // accounts for one background tile per cell of the palette grid.
    EXPECT_EQ(engine().calls.count("host_currobjlist_back"), 2u * PALETTE_GRID_W * PALETTE_GRID_H);
    EXPECT_EQ(objects("Editor_objlistbutton").size(), 1u);
    EXPECT_EQ(objects("Editor_objlistbutton")[0]->strings[BUTTONFUNC], "1,text_is,1");
    closemenu();
    // Closing must take the background tiles and thumbnails along with the buttons, or they would
    // be left on the editing screen.
    EXPECT_TRUE(objects("Editor_currobjlist_back").empty());
    EXPECT_TRUE(thumbnails().empty());
}

TEST_F(ObjectMenus, PairsShareACellAndSwapRepointsTheButton) {
    addobjtolist("flag");
    addobjtolist("text_is");
    // With pairs switched on, an entry marked as unpaired keeps a cell and a button of its own.
    // Without the mark this case would not show a pair and a single word side by side.
    g_editor.editor_objlist[key("text_is")].unpaired = true;
    // Both switches are read when the view is drawn, so they are set before it opens.
    g_load.editor2->values[DOPAIRS] = 1;
    g_load.editor2->values[OBJECTWORDSWAP] = 0;
    open("currobjlist");
    auto buttons = objects("Editor_objlistbutton");
    ASSERT_EQ(buttons.size(), 2u); // flag and text_is; text_flag shares flag's cell
    EXPECT_EQ(buttons[0]->strings[BUTTONFUNC], "1,flag,1");
    EXPECT_FALSE(host_getbutton("swap").empty());
    g_load.editor2->values[OBJECTWORDSWAP] = 1;
    // This menu is opened for its effect alone: it updates the buttons of the view beneath and
    // then closes, so no closemenu follows.
    submenu("currobjlist_update_objects");
    EXPECT_EQ(currentmenu(), "currobjlist"); // it closed itself
    // The pointer was fetched before the swap, so the check proves that the existing button was
    // rewritten in place and not replaced by a new one.
    EXPECT_EQ(buttons[0]->strings[BUTTONFUNC], "2,text_flag,2");
    bool repointed = false;
    // One matching thumbnail is enough. It must belong to the first button and its sprite must
    // name the word, or the picture and the button's function would disagree.
    for (const ObjectRecord* t : thumbnails())
        repointed |= t->values[OWNER] == buttons[0]->fixed &&
                     t->display.sprite.find("text_flag_0_1") != std::string::npos;
    EXPECT_TRUE(repointed);
    // Drawn again with the words shown: the word is drawn, the object hidden.
    changemenu("currobjlist");
    // The view was drawn anew, so the old pointers are dropped and the buttons are looked up
    // again.
    buttons = objects("Editor_objlistbutton");
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->strings[BUTTONFUNC], "2,text_flag,2");
}

TEST_F(ObjectMenus, EntriesWithoutCellsTakeFallbackCells) {
    // The layout is wider than it is high: 10 entries in 4 columns take three rows, and 150 in 17
    // columns take nine, the last with 14 entries.
    EXPECT_EQ(objlist_fallbackcolumns(10), 4);
    EXPECT_EQ(objlist_fallbackcolumns(150), 17);
    EXPECT_EQ(objlist_fallbackcolumns(1), 1);
    fillto(10);
    // Taking the stored cell from every entry forces all ten through the fallback layout.
    for (PaletteEntry& p : g_editor.editor_currobjlist)
        p.grid_full.reset();
    open("currobjlist");
    std::vector<std::pair<int, int>> cells;
    // The cells are read from the call log, where arguments 1 and 2 hold the column and the row.
    for (const HostCall& c : engine().calls.of("host_setbuttongrid"))
        cells.push_back({static_cast<int>(c.num(1)), static_cast<int>(c.num(2))});
    ASSERT_EQ(cells.size(), 10u);
    // The cell follows from the entry's index i as i % 4 and i / 4, so index 3 ends the first row
    // and index 9 lands in column 1 of row 2.
    EXPECT_EQ(cells[3], (std::pair{3, 0}));
    EXPECT_EQ(cells[4], (std::pair{0, 1})); // rows of four
    EXPECT_EQ(cells[9], (std::pair{1, 2}));
}

TEST_F(ObjectMenus, EditionNAndExtendedMode) {
    addobjtolist("rock");
    // The build is read when the view opens. It is set back to empty before the second half, so
    // that the missing buttons of edition n do not affect the extended rows.
    g_load.generaldata->strings[BUILD] = "n";
    open("currobjlist");
    EXPECT_TRUE(host_getbutton("dir_right").empty());
    EXPECT_TRUE(host_getbutton("editor_return").empty());
    closemenu();
    g_load.generaldata->strings[BUILD] = "";
    // The brush rows need extended mode, so the switch, the state and the pack are all set before
    // the view is opened again.
    g_load.editor2->values[EXTENDEDMODE] = 1;
    g_load.editor->values[STATE] = 3;
    setpack("levels");
    open("currobjlist");
    EXPECT_TRUE(disabled("brush_level"));
    EXPECT_TRUE(selected("brush_path"));
    const Rows rows = menu_gridrows();
    // The top row, the four brush rows, then the palette's objects.
    ASSERT_EQ(rows.size(), 6u);
    // The brush rows take indexes 1 to 4, so index 3 is the third of them and index 5 is the first
    // row of objects.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"brush_path", "brush_pathsetup"}));
    EXPECT_EQ(rows[5].size(), 2u); // the rock and its word
}

TEST_F(ObjectMenus, TagFilterTogglesEveryTagButSpecial) {
    // The lists are filled directly, without a catalogue: alltags decides which buttons appear,
    // and tags_currobjlist decides which of them start out selected.
    g_editor.objlistdata.alltags = {"floor", "special", "danger"};
    g_editor.objlistdata.tags_currobjlist = {"danger"};
    open("objlist_tags");
    EXPECT_FALSE(host_getbutton("tag,floor").empty());
    EXPECT_TRUE(host_getbutton("tag,special").empty());
    EXPECT_TRUE(selected("tag,danger"));
    EXPECT_FALSE(selected("tag,floor"));
    EXPECT_EQ(menu_gridrows().front(), (std::vector<std::string>{"return", "cleartags"}));
    // A press toggles the tag of the current view.
    ASSERT_TRUE(engine_pressbutton(button("tag,floor")->fixed));
    // A newly chosen tag goes to the end, behind those already chosen, so the order of presses is
    // kept and not the order of alltags.
    EXPECT_EQ(g_editor.objlistdata.tags_currobjlist, (std::vector<std::string>{"danger", "floor"}));
    // The button is looked up again after the press and must show the new state, although the test
    // has not reopened the menu.
    EXPECT_TRUE(selected("tag,floor"));
}

TEST_F(ObjectMenus, ObjectEditorRowsByMode) {
    addobjtolist("rock");
    // The second argument tells the editor which object to show. With no mode stored in the
    // settings it offers the short set of rows.
    open("objectedit", "rock");
    EXPECT_EQ(menu_gridrows(), (Rows{{"return"}, {"sprite"}, {"colour"}, {"l-", "l+"}, {"reset"}}));
    closemenu();
    // The settings file has to be bound before the mode can be stored in it. Mode 1 brings the
    // full set of rows at the next opening.
    host_setfile("settings", "Data/settings.txt");
    host_store("settings", "editor", "mode", "1");
    open("objectedit", "text_rock");
    EXPECT_EQ(menu_gridrows(), (Rows{{"return"},
                                     {"sprite"},
                                     {"name"},
                                     {"type"},
                                     {"colour", "acolour"},
                                     {"a1", "a2", "a3"},
                                     {"a4", "a5", "a6"},
                                     {"w1", "w2", "w3", "w4", "w5", "w6"},
                                     {"-", "+"},
                                     {"l-", "l+"},
                                     {"reset"}}));
    EXPECT_TRUE(selected("w1")); // a noun
    EXPECT_TRUE(selected("a1")); // static
    closemenu();
    // Same mode, but an object and not a word: the second colour and the word types must be gone,
    // which shows that they depend on the object and not on the mode alone.
    open("objectedit", "rock");
    EXPECT_TRUE(host_getbutton("acolour").empty());
    EXPECT_TRUE(host_getbutton("w1").empty());
}

TEST_F(ObjectMenus, OptionTablesMapStylesAndTypes) {
    struct Case {
        int value;
        int anim, type;
    };
    // The results 1 to 6 run like the editor's buttons a1 to a6 and w1 to w6, and 0 fits none of
    // them. Style -1 gives 1, hence a1 for a still object, and type 0 gives 1, hence w1 for a
    // noun. The order is not the numeric one: style 1 gives 6, and types 5 and 7 give 6 and 5.
    for (const Case& c : std::vector<Case>{{-1, 1, 0},
                                           {0, 2, 1},
                                           {1, 6, 2},
                                           {2, 5, 3},
                                           {3, 4, 4},
                                           {4, 3, 0},
                                           {5, 0, 6},
                                           {6, 0, 0},
                                           {7, 0, 5},
                                           {8, 0, 0}}) {
        EXPECT_EQ(objectedit_animoption(c.value), c.anim) << c.value;
        EXPECT_EQ(objectedit_typeoption(c.value), c.type) << c.value;
    }
}

TEST_F(ObjectMenus, ReturningFromASubmenuRewritesTheInfoLine) {
    addobjtolist("rock");
    open("objectedit", "rock");
    const std::string cls = C("rock");
    // EDITTARGET keeps an object's id as a plain number. What matters is that the object behind it
    // has the class being edited.
    EXPECT_EQ(U(static_cast<ObjectId>(g_load.editor->values[EDITTARGET])).className, cls);
    ASSERT_TRUE(engine_pressbutton(button("colour")->fixed)); // the colour chooser
    EXPECT_EQ(currentmenu(), "object_colour");
    // The palette's 5 rows of 7 colour cells, then return.
    const Rows rows = menu_gridrows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows.front().size(), 7u);
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"return"}));
    // The change is saved with a temporary object of the class to work on, which is removed at
    // once. The object editor beneath the chooser knows nothing of the change until it is returned
    // to.
    const ObjectId tmp = host_create(cls);
    savechange(cls, ChangeFields{.unittype = "text"}, tmp);
    host_cleanremove(tmp);
    // Closing the chooser uncovers the object editor, and that return is what has to write the
    // info line with the new type.
    closemenu();
    bool rewritten = false;
    // Other texts may be on screen too, so both the group and the full text must match.
    for (const ShownText& t : engine_shown_texts())
        rewritten |= t.group == "objectinfo" && t.text == "rock (" + cls + ") - text";
    EXPECT_TRUE(rewritten);
    // The colour buttons are those of the object it was.
    EXPECT_TRUE(host_getbutton("acolour").empty());
    EXPECT_FALSE(host_getbutton("colour").empty());
}

TEST_F(ObjectMenus, PressingACatalogueButtonAddsAndReturnsToThePalette) {
    open("currobjlist");
    ASSERT_TRUE(engine_pressbutton(button("add")->fixed));
    EXPECT_EQ(currentmenu(), "objlist");
    const auto rock = objects("Editor_objlistbutton", key("rock"));
    ASSERT_EQ(rock.size(), 0u); // not on the first page
    // Setting the search text directly and changing to the same menu redraws the browser with the
    // filter applied, which brings rock onto the first page.
    g_editor.objlistdata.search = "rock";
    changemenu("objlist");
    const auto shown = objects("Editor_objlistbutton", key("rock"));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(engine_pressbutton(shown[0]->fixed));
    // The press both adds the object and leaves the browser, so the palette view is current again
    // without a closemenu in the test.
    EXPECT_EQ(currentmenu(), "currobjlist");
    EXPECT_TRUE(objectinpalette("rock") && objectinpalette("text_rock"));
    // A palette button puts its object on the brush.
    const auto buttons = objects("Editor_objlistbutton");
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(engine_pressbutton(buttons[0]->fixed));
    // The selector holds the object's class, found with C("rock"), and not the name it goes by in
    // the palette.
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("rock"));
}

} // namespace
} // namespace rg
