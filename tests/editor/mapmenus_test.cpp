// The map level menus and the editor's questions as the editor opens them: each press writes
// the entrance or path field it sets, the saved map holds what the game's map reads, and the
// questions start on "no", answer "no" to Escape and delete, leave or copy only on "yes".
#include "editor_fixture.hpp"

#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "engine/playerfiles.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/confirmations.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <filesystem>
#include <fstream>

namespace rg {
namespace {

namespace fs = std::filesystem;

// Plays the editor's map dialogues from brush to file. A set-up pack, mp, holds two levels, and a
// new level named 2level is open in it. A test places an object with a brush, which may open the
// dialogue for that object, presses the dialogue's buttons, then compares the object's record, the
// shown buttons and the saved files with what was pressed. Everything runs on the global editor
// state (g_load, g_editorhost, g_units), so the order of presses matters, and a dialogue has to be
// closed before the next brush is used.
class MapMenus : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        writeuserfile("Worlds/mp/world_data.txt", "[general]\nname=Map pack\n");
        level("0level", "First");
        level("1level", "Second");
        // The pack's files are written before this, so the pack is complete when the editor opens
        // it. Without a level to load, the editor starts on an empty one.
        editor_open(nullptr, "mp");
        // The new level has no file of its own, so its name is set by hand, in the host's state
        // and in the editor's record alike. The saves below then go to 2level.ld and 2level.l.
        g_editorhost.level = "2level";
        g_load.editor->strings[LEVELFILE] = "2level";
    }
    // Text in `extra` follows the name directly and so still belongs to the [general] section:
    // "leveltype=1\n" becomes a general key. It needs its own line end.
    void level(const std::string& file, const std::string& name, const std::string& extra = "") {
        writeuserfile("Worlds/mp/" + file + ".ld", "[general]\nname=" + name + "\n" + extra);
        writeuserfile("Worlds/mp/" + file + ".l", "rulegrid map 1\nsize 7 7\n");
    }
    // Looks up the object the open dialogue edits by the id kept in EDITTARGET. The result is
    // dereferenced unchecked, so call it only while a dialogue with a target is open.
    static ObjectRecord& target() {
        return *getobject(static_cast<ObjectId>(g_load.editor->values[EDITTARGET]));
    }
    // A failed ASSERT in here leaves only this helper, not the test that called it. That is why
    // callers check the current menu or the units afterwards.
    static void placeat(const std::string& brush, int x, int y) {
        ASSERT_TRUE(editor_setbrush(brush));
        ASSERT_TRUE(editor_setcursor(x, y));
        // The player files' handler is asked first. Its result is tested here for being present,
        // not for its value; if it is empty, the plain editor action does the placing.
        ASSERT_TRUE(playerfiles_editoraction("place", "") || editor_action("place"));
    }
    // Reads the bytes untranslated, so line ends stay as they were written. A file that cannot be
    // opened reads as empty text, so check that the save succeeded before relying on this.
    StoreDocument saved(const std::string& file) {
        std::ifstream in(user / "Worlds/mp" / file, std::ios::binary);
        return StoreDocument::parse({std::istreambuf_iterator<char>(in), {}});
    }
    static std::string dumptexts() {
        std::string out;
        for (const ShownText& t : engine_shown_texts())
            out += t.group + ": " + t.text + "\n";
        return out;
    }
    // Gives the button names in one row of the current menu's cursor grid, counted from 0. A menu
    // without a grid or a row past its end gives an empty list, so the comparison fails instead of
    // reading out of range.
    static std::vector<std::string> rowfuncs(size_t row) {
        const CursorGrid* g = menudata_grid(currentmenu(), "");
        std::vector<std::string> out;
        if (g && row < g->size())
            for (const CursorCell& c : (*g)[row].cells)
                out.push_back(c.func);
        return out;
    }
};

TEST(SymbolStyles, ButtonsAndStylesMatch) {
    // The style is no plain sum on the digit: l2 to l4 are the digit less two (0, 1, 2), but l1 is
    // -2 and l5 is -1. Both directions are checked so that the two functions stay each other's
    // inverse.
    const std::pair<const char*, int> table[] = {
        {"l1", -2}, {"l2", 0}, {"l3", 1}, {"l4", 2}, {"l5", -1}};
    for (const auto& [button, style] : table) {
        EXPECT_EQ(symbolstyle(button), style) << button;
        EXPECT_EQ(symbolbutton(style), button) << style;
    }
}

TEST_F(MapMenus, AnEntranceIsSetUpAndSavedAsTheMapReadsIt) {
    placeat("level", 3, 3);
    ASSERT_EQ(currentmenu(), ADDLEVEL_MENU);
    // Held as a reference, so each check below reads what the press before it wrote into the
    // record.
    ObjectRecord& e = target();
    ASSERT_EQ(e.className, "level");
    EXPECT_FALSE(shown("changelevel")->disabled);

    ASSERT_TRUE(press("changelevel"));
    ASSERT_EQ(currentmenu(), LEVELSELECT_MENU);
    EXPECT_TRUE(shown("0level"));
    EXPECT_FALSE(shown("2level")); // the map being edited is not offered
    ASSERT_TRUE(press("1level"));
    ASSERT_EQ(currentmenu(), ADDLEVEL_MENU);
    EXPECT_EQ(e.strings[U_LEVELFILE], "1level");
    EXPECT_EQ(e.strings[U_LEVELNAME], "Second");
    EXPECT_EQ(shown("changelevel")->label, "second"); // letters are drawn lower-case

    // The buttons count from 1 and the field from 0, so s3 stores 2. Only the chosen button
    // carries the mark.
    ASSERT_TRUE(press("s3"));
    EXPECT_EQ(e.values[COMPLETED], 2);
    EXPECT_TRUE(shown("s3")->selected);
    EXPECT_FALSE(shown("s1")->selected);
    ASSERT_TRUE(press("l5"));
    EXPECT_EQ(e.values[VISUALSTYLE], -1);
    EXPECT_TRUE(shown("l5")->selected);
    // Double signs step by ten and single ones by one: 0 + 10 - 1 = 9.
    ASSERT_TRUE(press("y++"));
    ASSERT_TRUE(press("y-"));
    EXPECT_EQ(e.values[VISUALLEVEL], 9);
    // 9 - 10 would be -1 and is held at 0; the second press starts from 0 and stays there.
    ASSERT_TRUE(press("y--"));
    ASSERT_TRUE(press("y--"));
    EXPECT_EQ(e.values[VISUALLEVEL], 0); // never below 0
    // Leaves the number at 1, which the saved "0number" is compared with.
    ASSERT_TRUE(press("y+"));
    // The button pressed last decides which field the next colour goes to: 2,4 lands in
    // CLEARCOLOUR and, after "setcolour", 5,1 in COLOUR. The refused 7,0 leaves the 2,4 as it was.
    ASSERT_TRUE(press("setclearcolour"));
    EXPECT_TRUE(addlevel_setcolour(2, 4));
    EXPECT_FALSE(addlevel_setcolour(7, 0));
    ASSERT_TRUE(press("setcolour"));
    EXPECT_TRUE(addlevel_setcolour(5, 1));
    EXPECT_EQ(e.strings[CLEARCOLOUR], "2,4");
    EXPECT_EQ(e.strings[COLOUR], "5,1");
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), "editor");
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);

    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    // Kept until the end of the test, where the second save is compared with it.
    const StoreDocument ld = saved("2level.ld");
    // Keys in this section start with the entrance's index, counted from 0, so "0X" is the column
    // of the first entrance.
    EXPECT_EQ(ld.get("levels", "0X"), "3");
    EXPECT_EQ(ld.get("levels", "0Y"), "3");
    EXPECT_EQ(ld.get("levels", "0file"), "1level");
    EXPECT_EQ(ld.get("levels", "0state"), "2");
    EXPECT_EQ(ld.get("levels", "0style"), "-1");
    EXPECT_EQ(ld.get("levels", "0number"), "1");
    EXPECT_EQ(ld.get("levels", "0colour"), "5,1");
    EXPECT_EQ(ld.get("levels", "0clearcolour"), "2,4");
    EXPECT_EQ(ld.get("general", "leveltype"), "1");
    // The entrance stands on an object of the map.
    std::ifstream map(user / "Worlds/mp/2level.l");
    const std::string text{std::istreambuf_iterator<char>(map), {}};
    EXPECT_NE(text.find("3 3 0 down"), std::string::npos) << text;

    // Opened again, the map has its entrance back, and a save keeps it as it was.
    const auto again = readlevel((user / "Worlds/mp/2level.ld").string(), error);
    ASSERT_TRUE(again) << error;
    editor_open(&*again, "mp");
    // The entrance is looked for among the units afresh, since `e` refers to a record from before
    // the level was opened again.
    int entrances = 0;
    for (const ObjectRecord* u : g_units.units)
        if (u->className == "level") {
            ++entrances;
            EXPECT_EQ(u->strings[U_LEVELFILE], "1level");
            EXPECT_EQ(u->values[COMPLETED], 2);
            EXPECT_EQ(u->values[VISUALSTYLE], -1);
        }
    EXPECT_EQ(entrances, 1);
    ASSERT_TRUE(editor_save(error)) << error;
    // Comparing the whole text catches a key that loading drops, adds or changes, even one not
    // checked by name above.
    EXPECT_EQ(saved("2level.ld").serialize(), ld.serialize());
}

TEST_F(MapMenus, ThePenOnAnEntranceOpensItsSetupAndRemoveTakesItAway) {
    placeat("level", 4, 4);
    // Closes the dialogue so that the second press of the pen reaches the map.
    ASSERT_TRUE(press("return"));
    placeat("level", 4, 4);
    ASSERT_EQ(currentmenu(), ADDLEVEL_MENU);
    // The count shows that the second press opened the entrance already on the cell and put no
    // other on top of it.
    int entrances = 0;
    for (const ObjectRecord* u : g_units.units)
        entrances += u->className == "level";
    EXPECT_EQ(entrances, 1);
    ASSERT_TRUE(press("removelevel"));
    EXPECT_EQ(currentmenu(), "editor");
    for (const ObjectRecord* u : g_units.units)
        EXPECT_NE(u->className, "level");
}

TEST_F(MapMenus, SingleLevelsOfferNoTargetLevel) {
    editor_open(nullptr);
    // Opened without a pack; the world name is what marks these as the single levels here.
    g_load.generaldata->strings[WORLD] = "levels";
    placeat("level", 2, 2);
    ASSERT_EQ(currentmenu(), ADDLEVEL_MENU);
    EXPECT_TRUE(shown("changelevel")->disabled);
    // A disabled button keeps its cell in the cursor grid, so the cursor's rows do not shift.
    EXPECT_EQ(rowfuncs(0), std::vector<std::string>{"changelevel"});
}

TEST_F(MapMenus, APathTakesItsGateAndRequirement) {
    // Set before placing, because a new path takes its object from the editor's record; the save
    // below must hold it for both paths.
    g_load.editor->strings[PATHOBJECT] = classof("line");
    placeat("path", 5, 2);
    EXPECT_EQ(currentmenu(), "editor"); // a new path takes the defaults without a dialogue
    placeat("path", 5, 2);
    ASSERT_EQ(currentmenu(), SETPATH_MENU);
    ObjectRecord& p = target();
    ASSERT_EQ(p.className, "path");
    ASSERT_TRUE(press("visible"));
    ASSERT_TRUE(press("s2"));
    ASSERT_TRUE(press("y++"));
    ASSERT_TRUE(press("y-"));
    // "visible" gives style 1, s2 gives gate 1 (the digit less one), and the requirement is 0 + 10
    // - 1 = 9.
    EXPECT_EQ(p.values[PATH_STYLE], 1);
    EXPECT_EQ(p.values[PATH_GATE], 1);
    EXPECT_EQ(p.values[PATH_REQUIREMENT], 9);
    EXPECT_TRUE(shown("s2")->selected);
    ASSERT_TRUE(press("return"));
    // New paths take what was set.
    EXPECT_EQ(g_load.editor->values[PATHGATE], 1);
    // Placed without opening the dialogue, so its style, gate and requirement can come only from
    // the defaults.
    placeat("path", 6, 2);

    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    const StoreDocument ld = saved("2level.ld");
    // Both paths must agree in everything but their place: the columns checked after the loop are
    // 5 and 6.
    for (const char* i : {"0", "1"}) {
        EXPECT_EQ(ld.get("paths", std::string(i) + "style"), "1") << i;
        EXPECT_EQ(ld.get("paths", std::string(i) + "gate"), "1") << i;
        EXPECT_EQ(ld.get("paths", std::string(i) + "requirement"), "9") << i;
        EXPECT_EQ(ld.get("paths", std::string(i) + "object"), classof("line")) << i;
    }
    EXPECT_EQ(ld.get("paths", "0X"), "5");
    EXPECT_EQ(ld.get("paths", "1X"), "6");
}

TEST_F(MapMenus, PathDefaultsWithoutATargetLeaveRecordsAlone) {
    placeat("path", 5, 2);
    ObjectRecord* path = nullptr;
    // No dialogue is open, so the path is found among the units and not through target().
    for (ObjectRecord* u : g_units.units)
        if (u->className == "path") path = u;
    ASSERT_NE(path, nullptr);
    ObjectRecord& p = *path;
    // Opened directly and not by the pen on a path, so there is no object to edit: s5 changes the
    // default gate to 4 and the placed path keeps 0.
    submenu(SETPATH_MENU);
    ASSERT_TRUE(press("s5"));
    EXPECT_EQ(g_load.editor->values[PATHGATE], 4);
    EXPECT_EQ(p.values[PATH_GATE], 0);
    ASSERT_TRUE(press("return"));
    // A path object the catalogue does not know shows as unknown.
    g_load.editor->strings[PATHOBJECT] = "object999";
    // The dialogue was closed and is opened anew so that its texts are made with the changed
    // object.
    submenu(SETPATH_MENU);
    bool unknown = false;
    for (const ShownText& t : engine_shown_texts())
        unknown |= t.text.find("path object unknown") != std::string::npos;
    EXPECT_TRUE(unknown) << dumptexts();
}

TEST_F(MapMenus, LevelSelectPagesAndSorting) {
    // Levels 3 to 29 are 27; with 0, 1 and 40 that makes 30, one full page of 24 and six over. Odd
    // numbers get names in b and even ones in a, so order by name differs from order by file.
    for (int i = 3; i < 30; ++i)
        level(std::to_string(i) + "level",
              i % 2 ? "b" + std::to_string(i) : "a" + std::to_string(i));
    level("40level", "zz map", "leveltype=1\n");
    placeat("level", 3, 3);
    ASSERT_TRUE(press("changelevel"));
    const auto levels = levelselect_levels();
    ASSERT_EQ(levels.size(), 30u);
    EXPECT_EQ(levels.front().file, "0level"); // by file number
    // Compared as text, 9level would come last; 40level at the end shows that the number counts.
    EXPECT_EQ(levels.back().file, "40level");
    // Pages count from 0, so two pages give 1.
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    EXPECT_TRUE(shown("scroll_left")->disabled);
    EXPECT_FALSE(shown("scroll_right")->disabled);
    EXPECT_EQ(rowfuncs(0), std::vector<std::string>{"return"});
    // A page of 24 in rows of three, then the arrows.
    const CursorGrid* grid = menudata_grid(LEVELSELECT_MENU, "");
    ASSERT_NE(grid, nullptr);
    // Two rows of buttons on top, 24 / 3 = 8 rows of levels and one of arrows make 11, which puts
    // the arrows at index 10.
    EXPECT_EQ(grid->size(), 2u + 8u + 1u);
    EXPECT_EQ(rowfuncs(10), (std::vector<std::string>{"scroll_left2", "scroll_left", "scroll_right",
                                                      "scroll_right2"}));
    // The last page: six levels in two rows, the right arrows off.
    engine_setmenupage(LEVELSELECT_MENU, 1);
    // Changing to the menu again draws it for the page just set.
    changemenu(LEVELSELECT_MENU);
    EXPECT_EQ(menudata_grid(LEVELSELECT_MENU, "")->size(), 2u + 2u + 1u);
    EXPECT_TRUE(shown("scroll_right")->disabled);
    EXPECT_FALSE(shown("scroll_left")->disabled);
    EXPECT_TRUE(shown("40level"));
    engine_setmenupage(LEVELSELECT_MENU, 0);
    changemenu(LEVELSELECT_MENU);

    ASSERT_TRUE(press("sorttypes"));
    EXPECT_EQ(levelselect_levels().front().file, "40level"); // maps first
    // A second press switches the types off again; otherwise the map would still lead the list
    // sorted by name.
    ASSERT_TRUE(press("sorttypes"));
    ASSERT_TRUE(press("sort"));
    // Capitals come before small letters in this order, so "First" stands ahead of the names in a.
    EXPECT_EQ(levelselect_levels().front().name, "First");
    EXPECT_TRUE(shown("sort")->selected);
}

TEST_F(MapMenus, TheMapsReturnLevelIsChosenAndShownBeneath) {
    // A stand-in for the map set-up with its "changelevel" button.
    MenuEntry setup;
    setup.button = "MapSetup";
    setup.enter = [](const std::string&, const std::string& name, const std::string& group,
                     const MenuExtra&) {
        ButtonOptions o;
        o.id = group;
        createbutton("changelevel", 100, 100, 2, 16, 1, "parent", name, o);
    };
    // Registered before it is opened, and opened before the list, so that choosing a level has
    // this menu to return to.
    menufuncs_set("mapsetup", setup);
    submenu("mapsetup");
    submenu(MAPLEVELSELECT_MENU);
    ASSERT_EQ(currentmenu(), MAPLEVELSELECT_MENU);
    EXPECT_EQ(rowfuncs(1), (std::vector<std::string>{"0level", "1level"}));
    ASSERT_TRUE(press("1level"));
    EXPECT_EQ(currentmenu(), "mapsetup");
    // The choice goes to the map's own fields in the editor's record, file and name apart; no
    // entrance is involved.
    EXPECT_EQ(g_load.editor2->strings[CUSTOMPARENT], "1level");
    EXPECT_EQ(g_load.editor2->strings[CUSTOMPARENTNAME], "Second");
    EXPECT_EQ(shown("changelevel")->label, "second");
}

TEST_F(MapMenus, IconRowsHoldTenIcons) {
    // One row is there even without icons. 23 icons add three rows, of 10, 10 and 3, and since
    // icons are named from 0 the last one is "22".
    for (const auto& [count, rows] : {std::pair{0, 1}, std::pair{23, 4}}) {
        g_load.generaldata2->values[ICONCOUNT] = count;
        submenu(ICONS_MENU);
        const CursorGrid* g = menudata_grid(ICONS_MENU, "");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(static_cast<int>(g->size()), rows) << count;
        if (count == 23) {
            EXPECT_EQ((*g)[1].cells.size(), 10u);
            EXPECT_EQ((*g)[3].cells.size(), 3u);
            EXPECT_EQ((*g)[3].cells.back().func, "22");
        }
        // Closes the menu so that the next count builds a new grid and menus do not pile up.
        ASSERT_TRUE(press("return"));
    }
}

TEST_F(MapMenus, SavingNeverFollowsALinkOutOfThePlayerFolder) {
    // Lies beside the player's folder and takes its name from it, so a write through the link
    // would land outside.
    const fs::path outside = user.parent_path() / (user.filename().string() + "_away");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, user / "Worlds/away");
    editor_open(nullptr, "away");
    placeat("rock", 2, 2);
    std::string error;
    EXPECT_FALSE(editor_save(error));
    // The refusal alone would not show that nothing was written before it, so the folder is
    // checked too.
    EXPECT_TRUE(fs::is_empty(outside));
    // Removed by hand, as the folder is not inside the player's folder.
    fs::remove_all(outside);
}

// ---- Questions -----------------------------------------------------------------------------

TEST_F(MapMenus, QuestionsStartOnNoAndEscapeAnswersNo) {
    std::string error;
    // Saved first, so that there is a file which a wrong "yes" would delete.
    ASSERT_TRUE(editor_save(error)) << error;
    for (const char* q : {DELETE_CONFIRM, UNSAVED_CONFIRM, UNSAVED_CONFIRMFULL, COPY_CONFIRM}) {
        submenu(q, "Copy");
        ASSERT_EQ(currentmenu(), q);
        // The remembered item and the cursor as shown are checked separately, since both must
        // stand on "no".
        EXPECT_EQ(g_load.editor4->strings[CURRMENUITEM], "no") << q;
        EXPECT_EQ(engine_menuview()->cursor->func, "no") << q;
        EXPECT_TRUE(engine_pressescape()) << q;
        EXPECT_EQ(currentmenu(), "editor") << q;
    }
    // Nothing was deleted, left or copied.
    EXPECT_TRUE(fs::exists(user / "Worlds/mp/2level.ld"));
    // With 0, 1 and 2 taken, 3level is the next free number, where a copy would show up.
    EXPECT_FALSE(fs::exists(user / "Worlds/mp/3level.ld"));
    EXPECT_EQ(playerfiles_pendingdelete(), "");
}

TEST_F(MapMenus, DeleteOnlyOnYes) {
    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    // The star reads the handler's answer, so this needs the action to be both handled and
    // successful. It only notes the level as pending; the files stay until "yes".
    ASSERT_TRUE(*playerfiles_editoraction("deletelevel", ""));
    EXPECT_EQ(playerfiles_pendingdelete(), "mp/2level");
    ASSERT_TRUE(press("no"));
    EXPECT_TRUE(fs::exists(user / "Worlds/mp/2level.ld"));
    // "no" also clears the pending level, so the action has to be given again before "yes" can
    // delete.
    EXPECT_EQ(playerfiles_pendingdelete(), "");
    ASSERT_TRUE(*playerfiles_editoraction("deletelevel", ""));
    ASSERT_TRUE(press("yes"));
    EXPECT_FALSE(fs::exists(user / "Worlds/mp/2level.ld"));
    EXPECT_FALSE(fs::exists(user / "Worlds/mp/2level.l"));
    EXPECT_EQ(g_editorhost.level, ""); // a new empty level is open
    EXPECT_EQ(g_editorhost.pack, "mp");
}

TEST_F(MapMenus, LeavingWithUnsavedChangesAsksFirst) {
    std::string error;
    placeat("rock", 2, 2);
    ASSERT_TRUE(editor_save(error)) << error;
    // One rock is saved and the second is only in the editor, so the counts tell them apart: two
    // units while editing, one object in the file.
    placeat("rock", 3, 2);
    ASSERT_EQ(g_load.editor3->values[UNSAVED], 1);
    ASSERT_TRUE(*playerfiles_editoraction("leave", ""));
    ASSERT_EQ(currentmenu(), UNSAVED_CONFIRM);
    ASSERT_TRUE(press("no"));
    EXPECT_EQ(g_units.units.size(), 2u);
    // The other way of leaving has a question of its own, and it too must ask while changes are
    // unsaved.
    ASSERT_TRUE(*playerfiles_editoraction("leavefull", ""));
    ASSERT_EQ(currentmenu(), UNSAVED_CONFIRMFULL);
    ASSERT_TRUE(press("yes"));
    // The level is left: the unsaved rock goes with it, and the file keeps the saved one.
    EXPECT_FALSE(g_editorhost.open);
    EXPECT_TRUE(g_units.units.empty());
    const auto saved = readlevel((user / "Worlds/mp/2level.ld").string(), error);
    ASSERT_TRUE(saved) << error;
    EXPECT_EQ(saved->map.objects.size(), 1u);
    // Without changes there is nothing to ask.
    editor_open(nullptr, "mp");
    ASSERT_TRUE(*playerfiles_editoraction("leave", ""));
    EXPECT_NE(currentmenu(), UNSAVED_CONFIRM);
}

TEST_F(MapMenus, CopyShowsTheCopysNameAndSavesIt) {
    // The number at the end is raised as a number, not digit by digit: "Level 9" becomes "Level
    // 10".
    g_editorhost.ld.set("general", "name", "Level 9");
    placeat("rock", 2, 2);
    ASSERT_TRUE(*playerfiles_editoraction("copylevel", ""));
    ASSERT_EQ(currentmenu(), COPY_CONFIRM);
    bool named = false;
    // Looked for in small letters, as the texts are drawn, while the saved name keeps its capital.
    for (const ShownText& t : engine_shown_texts())
        named |= t.text.find("'level 10'") != std::string::npos;
    EXPECT_TRUE(named) << dumptexts();
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(currentmenu(), COPY_DONE);
    // The open level was not saved in this test, so whatever 2level.ld holds was written by the
    // copy.
    const StoreDocument copy = saved("2level.ld");
    EXPECT_EQ(copy.get("general", "name"), "Level 10");
    EXPECT_TRUE(fs::exists(user / "Worlds/mp/2level.l"));
    ASSERT_TRUE(press("ok"));
    EXPECT_EQ(currentmenu(), "editor");
}

} // namespace
} // namespace rg
