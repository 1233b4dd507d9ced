// The editor's menus: the front door, its settings and help, the hotkey pages, the editing
// screen with its enabling rules, the quick menu and the editor menu, the text entry, and
// the level settings with the size, map set-up and picker menus.
#include "editor/editor_fixture.hpp"

#include "editor/editkeys.hpp"
#include "engine/buttons.hpp"
#include "engine/letters.hpp"
#include "engine/run_editor.hpp"
#include "engine/run_menu.hpp"
#include "engine/storefile.hpp"
#include "host/buttons.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "menus/buttons.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/editscreen.hpp"
#include "menus/levelsettings.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <fstream>

namespace rg {
namespace {

class EditorMenus : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
    }
    static void setbuild(const std::string& code) { g_load.generaldata->strings[BUILD] = code; }
    // The shown button of a function id in the top menu's group.
    static const ObjectRecord* button(const std::string& func) {
        const MenuEntry* e = menufuncs_find(currentmenu());
        for (ObjectId id : host_getbutton(func))
            if (const ObjectRecord* r = getobject(id);
                r && r->visible && e && r->strings[BUTTONID] == e->button)
                return r;
        return nullptr;
    }
    static bool press(const std::string& func) {
        const ObjectRecord* b = button(func);
        return b && engine_pressbutton(b->fixed);
    }
    // The label drawn on a button of the top menu.
    static std::string label(const std::string& func) {
        const std::optional<MenuView> view = engine_menuview();
        if (view)
            for (const MenuButtonView& b : view->buttons)
                if (b.func == func) return b.label;
        return "";
    }
    static bool disabled(const std::string& func) {
        const ObjectRecord* b = button(func);
        return b && b->values[BUTTON_DISABLED] == 1;
    }
    static bool selected(const std::string& func) {
        const ObjectRecord* b = button(func);
        return b && b->values[BUTTON_SELECTED] == 1;
    }
    // The function ids of the top menu's cursor grid, row by row.
    static std::vector<std::string> gridfuncs() {
        std::vector<std::string> out;
        for (const auto& row : menu_gridrows())
            out.insert(out.end(), row.begin(), row.end());
        return out;
    }
    static std::vector<ShownText> texts(const std::string& group) {
        std::vector<ShownText> out;
        for (const ShownText& t : engine_shown_texts())
            if (t.group == group) out.push_back(t);
        return out;
    }
    static bool shows(const std::string& group, const std::string& text) {
        for (const ShownText& t : texts(group))
            if (lowerletters(t.text) == lowerletters(text)) return true;
        return false;
    }
    static void keys(const std::string& text) { playeditkeys(text); }
    bool logged(const std::string& part) const {
        for (const std::string& l : engine().log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The host's editor work as the menus asked for it.
    std::vector<std::string> asked;
    void notehost() {
        editormenus_sethost([this](const std::string& a, const std::string& arg) {
            asked.push_back(a + ":" + arg);
            return true;
        });
    }
    void TearDown() override {
        editorhost_install(); // the real host again for the next test
        EditorTest::TearDown();
    }
};

// ---- The front door and its menus ------------------------------------------------------------

// "editor_start_world" stands on the desktop editions, disabled unless the extended mode is
// stored; "n" and "m" have no such button and a grid without it.
TEST_F(EditorMenus, TheFrontDoorShowsThePackButtonByEditionAndMode) {
    struct Case {
        const char* build;
        const char* mode;
        bool shown, off;
    } cases[] = {{"", "", true, true},        {"", "0", true, true},    {"", "1", true, false},
                 {"debug", "1", true, false}, {"n", "1", false, false}, {"m", "1", false, false}};
    for (const Case& c : cases) {
        setbuild(c.build);
        host_store("settings", "editor", "mode", c.mode);
        changemenu(EDITOR_START);
        SCOPED_TRACE(std::string(c.build) + "/" + c.mode);
        EXPECT_EQ(button("editor_start_world") != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(disabled("editor_start_world"), c.off);
        }
        const auto grid = gridfuncs();
        EXPECT_EQ(std::count(grid.begin(), grid.end(), "editor_start_world"), c.shown ? 1 : 0);
        EXPECT_EQ(grid.front(), "editor_start_level");
        EXPECT_EQ(grid.back(), "return");
        for (const char* f : {"editor_start_level", "customlevels_play_get", "editor_start_getlist",
                              "editor_start_settings", "return"})
            EXPECT_NE(button(f), nullptr) << f;
    }
}

// No level and no editor undo stay behind the editor's menus.
TEST_F(EditorMenus, TheFrontDoorClearsTheLevelAndTheEditorsUndo) {
    keys("brush:rock,cell:4:4,ed:place,cell:5:4,ed:place");
    ASSERT_EQ(g_units.units.size(), 2u);
    ASSERT_GT(g_editorundo.undobuffer_editor.size(), 1u);
    changemenu(EDITOR_START);
    EXPECT_TRUE(g_units.units.empty());
    EXPECT_EQ(g_editorundo.undobuffer_editor.size(), 1u);
    EXPECT_TRUE(g_editorundo.undobuffer_editor.front().empty());
    EXPECT_TRUE(shows(EDITOR_START, langtext("editor_start_title")));
}

TEST_F(EditorMenus, TheEditorSettingsPerEdition) {
    struct Case {
        const char* build;
        std::vector<std::string> grid;
        const char* tips;
        bool padline;
    } cases[] = {
        {"",
         {"return", "editor_settings_defaultpad", "editor_settings_help", "editor_settings_tips",
          "editor_settings_slide", "editor_settings_music", "editor_settings_advanced",
          "editor_settings_mod"},
         "editor_settings_tips",
         true},
        {"n",
         {"return", "editor_settings_help", "editor_settings_tips", "editor_settings_slide",
          "editor_settings_music", "editor_settings_advanced"},
         "editor_settings_tips_n",
         false},
        {"m",
         {"return", "editor_settings_tips", "editor_settings_slide", "editor_settings_music",
          "editor_settings_advanced"},
         "editor_settings_tips",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        setbuild(c.build);
        changemenu(EDITOR_START);
        submenu(EDITOR_START_SETTINGS);
        EXPECT_EQ(gridfuncs(), c.grid);
        EXPECT_EQ(button("editor_settings_mod") != nullptr, std::string(c.build).empty());
        EXPECT_EQ(button("editor_settings_defaultpad") != nullptr, c.padline);
        EXPECT_EQ(shows(EDITOR_START_SETTINGS, langtext("controls_noconnectedgamepad")), c.padline);
        const ObjectRecord* tips = button("editor_settings_tips");
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->strings[BUTTONTEXT], prunecolourcodes(langtext(c.tips)));
    }
}

// The toggles show their slots and flip them; the extended mode is also stored, so the
// front door's pack button follows it.
TEST_F(EditorMenus, TheEditorTogglesFlipTheirSlots) {
    host_store("settings", "editor", "noslide", "1"); // kept from an earlier run
    changemenu(EDITOR_START);
    submenu(EDITOR_START_SETTINGS);
    EXPECT_TRUE(selected("editor_settings_slide"));
    EXPECT_FALSE(selected("editor_settings_tips"));
    ASSERT_TRUE(press("editor_settings_tips"));
    EXPECT_EQ(g_load.editor4->values[EDITOR_DISABLETIPS], 1);
    EXPECT_TRUE(selected("editor_settings_tips"));
    ASSERT_TRUE(press("editor_settings_slide"));
    EXPECT_EQ(g_load.editor4->values[EDITOR_DISABLESLIDE], 0);
    ASSERT_TRUE(press("editor_settings_music"));
    EXPECT_EQ(g_load.generaldata5->values[EDITOR_MUSICTYPE], 1);
    ASSERT_TRUE(press("editor_settings_mod"));
    EXPECT_EQ(g_load.editor2->values[EXTENDEDMODE], 1);
    EXPECT_TRUE(editor_extendedmode());
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), EDITOR_START);
    changemenu(EDITOR_START); // drawn anew it reads the stored mode
    EXPECT_FALSE(disabled("editor_start_world"));
}

// The extended mode kept from an earlier run shows as on (the editor's record comes up with
// it off), and a press switches it off in the record and the store alike.
TEST_F(EditorMenus, TheStoredExtendedModeShowsSelected) {
    host_store("settings", "editor", "mode", "1");
    g_load.editor2->values[EXTENDEDMODE] = 0;
    changemenu(EDITOR_START);
    submenu(EDITOR_START_SETTINGS);
    EXPECT_TRUE(selected("editor_settings_mod"));
    EXPECT_EQ(g_load.editor2->values[EXTENDEDMODE], 1);
    ASSERT_TRUE(press("editor_settings_mod"));
    EXPECT_FALSE(selected("editor_settings_mod"));
    EXPECT_FALSE(editor_extendedmode());
    EXPECT_EQ(g_load.editor2->values[EXTENDEDMODE], 0);
    // Stored off, it shows off however the record was left.
    g_load.editor2->values[EXTENDEDMODE] = 1;
    closemenu();
    submenu(EDITOR_START_SETTINGS);
    EXPECT_FALSE(selected("editor_settings_mod"));
}

TEST_F(EditorMenus, HelpListsTheTutorialsAndStartsThemByTheirIds) {
    changemenu(EDITOR_START);
    submenu(EDITOR_START_SETTINGS);
    ASSERT_TRUE(press("editor_settings_help"));
    EXPECT_EQ(currentmenu(), EDITOR_START_HELP);
    const auto grid = gridfuncs();
    ASSERT_EQ(grid.size(), 12u);
    EXPECT_EQ(grid[1], "editor_settings_hotkeys");
    EXPECT_EQ(grid[11], "editor_tutorial10");
    notehost();
    ASSERT_TRUE(press("editor_tutorial1"));
    ASSERT_TRUE(press("editor_tutorial7"));
    EXPECT_EQ(asked, (std::vector<std::string>{"tutorial:intro", "tutorial:tutorial7"}));
    ASSERT_TRUE(press("editor_settings_hotkeys"));
    EXPECT_EQ(currentmenu(), EDITOR_HOTKEYS);
}

// ---- The hotkey reference ----------------------------------------------------------------------

TEST_F(EditorMenus, HotkeyPagesHoldTheirLines) {
    struct Case {
        const char* kind;
        int page;
        bool extended;
        const char* build;
        size_t lines;
    } cases[] = {
        {"keyboard", 0, false, "", 30},     {"keyboard", 0, true, "", 33},
        {"keyboard", 0, true, "promo", 33}, {"keyboard", 0, true, "n", 30},
        {"keyboard", 0, true, "m", 30},     {"keyboard", 1, false, "", 7},
        {"keyboard", 2, false, "", 3},      {"keyboard", 3, false, "", 3},
        {"gamepad", 0, true, "", 24},       {"gamepad", 1, false, "", 11},
        {"gamepad", 2, false, "", 4},       {"gamepad", 3, false, "", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkeylist(c.kind, c.page, c.extended, c.build).size(), c.lines)
            << c.kind << c.page << c.extended << c.build;
    const auto page0 = hotkeylist("keyboard", 0, true, "");
    EXPECT_EQ(page0.front(), "hotkeys_editor_rotate");
    EXPECT_EQ(page0[29], "hotkeys_editor_autopick");
    EXPECT_EQ(page0.back(), "hotkeys_editor_resetmapicon");
    // Every line has its text in the game's languages.
    for (const char* kind : {"keyboard", "gamepad"})
        for (int page = 0; page < 4; ++page)
            for (const std::string& id : hotkeylist(kind, page, true, ""))
                EXPECT_NE(langtext(id, true, true), "") << id;
}

// Nineteen keyboard lines a column: the twentieth starts the next column 18 tiles on, at
// the top again; twelve gamepad lines a column, so page 0's 24 fill two.
TEST_F(EditorMenus, HotkeyLinesFillColumns) {
    changemenu(EDITOR_HOTKEYS, MenuExtra("keyboard"));
    auto lines = texts(EDITOR_HOTKEYS);
    std::vector<ShownText> pagelines;
    for (const ShownText& t : lines)
        for (const std::string& id : hotkeylist("keyboard", 0, false, ""))
            if (t.text == langtext(id)) pagelines.push_back(t);
    ASSERT_EQ(pagelines.size(), 30u);
    const double tile = g_load.f_tilesize;
    EXPECT_NEAR(pagelines[19].x - pagelines[0].x, 18 * tile, 1);
    EXPECT_NEAR(pagelines[19].y, pagelines[0].y, 1);
    EXPECT_NEAR(pagelines[18].x, pagelines[0].x, 1);
    EXPECT_TRUE(selected("keyboard"));
    EXPECT_TRUE(selected("editor"));
    ASSERT_TRUE(press("gamepad"));
    pagelines.clear();
    for (const ShownText& t : texts(EDITOR_HOTKEYS))
        for (const std::string& id : hotkeylist("gamepad", 0, false, ""))
            if (t.text == langtext(id)) pagelines.push_back(t);
    ASSERT_EQ(pagelines.size(), 24u);
    EXPECT_NEAR(pagelines[12].x - pagelines[0].x, 18 * tile, 1);
    EXPECT_NEAR(pagelines[23].x, pagelines[12].x, 1);
    EXPECT_TRUE(selected("gamepad"));
    // A category keeps the kind shown.
    ASSERT_TRUE(press("misc"));
    EXPECT_EQ(g_load.editor3->values[PAGE], 3);
    EXPECT_TRUE(selected("misc"));
    EXPECT_TRUE(selected("gamepad"));
}

TEST_F(EditorMenus, TheHotkeyKindFollowsTheGamepadAndTheEdition) {
    EXPECT_EQ(hotkeykind(""), "keyboard");
    EXPECT_EQ(hotkeykind("gamepad"), "gamepad");
    engine().options.gamepad = true;
    EXPECT_EQ(hotkeykind(""), "gamepad");
    EXPECT_EQ(hotkeykind("keyboard"), "keyboard");
    engine().options.gamepad = false;
    setbuild("n");
    EXPECT_EQ(hotkeykind("keyboard"), "gamepad");
    changemenu(EDITOR_HOTKEYS);
    EXPECT_EQ(button("keyboard"), nullptr);
    EXPECT_EQ(gridfuncs(),
              (std::vector<std::string>{"editor", "currobjlist", "levellist", "misc", "return"}));
}

// ---- The editing screen --------------------------------------------------------------------

TEST_F(EditorMenus, TheEditingScreenMarksTheLayerAndToolAndEnablesUndoWithAStroke) {
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_TRUE(disabled("undo")); // only the open group
    keys("brush:rock,cell:4:4,ed:place");
    EXPECT_FALSE(disabled("undo"));
    keys("ed:undo");
    EXPECT_TRUE(disabled("undo"));
    g_load.editor->values[LAYER] = 2;
    g_load.editor2->values[EDITORTOOL] = 4;
    changemenu(EDITOR_SCREEN);
    for (const std::string& f : EDITOR_LAYER_BUTTONS)
        EXPECT_EQ(selected(f), f == "layer3") << f;
    for (const std::string& f : EDITOR_TOOL_BUTTONS)
        EXPECT_EQ(selected(f), f == "tool_select") << f;
    // A press chooses and marks.
    ASSERT_TRUE(press("layer1"));
    ASSERT_TRUE(press("tool_fill"));
    EXPECT_EQ(editor_layer(), 0);
    EXPECT_EQ(editor_tool(), 5);
    EXPECT_TRUE(selected("layer1"));
    EXPECT_FALSE(selected("layer3"));
    EXPECT_TRUE(selected("tool_fill"));
    EXPECT_EQ(g_load.editor->values[STATE], 0);
}

TEST_F(EditorMenus, TheBottomRowReadsFromLeftToRight) {
    const std::vector<std::string> row = editscreen_bottomrow();
    EXPECT_EQ(row, (std::vector<std::string>{"test", "swap", "undo", "save", "objects",
                                             "settingsmenu", "menu"}));
    for (size_t i = 0; i + 1 < row.size(); ++i) {
        const ObjectRecord *a = button(row[i]), *b = button(row[i + 1]);
        ASSERT_TRUE(a && b) << row[i];
        EXPECT_LT(a->x, b->x) << row[i];
        EXPECT_EQ(a->y, b->y);
    }
    // The hotbar: ten slots, the last nearest the right edge.
    int slots = 0;
    double last = 0;
    for (ObjectId id : host_getbuttongroup(EDITOR_GROUP))
        if (const ObjectRecord* r = getobject(id); r->className == "Editor_hotbarbutton") {
            ++slots;
            if (r->values[HOTBAR_ID] == 9) last = r->x;
            EXPECT_LE(r->x, last + 1e-9 + (r->values[HOTBAR_ID] == 9 ? 0 : 1e9));
        }
    EXPECT_EQ(slots, SCREEN_HOTBAR_SLOTS);
    EXPECT_GT(last, g_load.screenw - 2 * g_load.f_tilesize);
}

TEST_F(EditorMenus, EditionNHasNoBottomRowAndTheBareName) {
    g_load.generaldata->strings[CURRLEVEL] = "3level";
    changemenu(EDITOR_SCREEN);
    EXPECT_NE(button("menu"), nullptr);
    EXPECT_TRUE(shows("editorname", "new level (3level)"));
    setbuild("n");
    changemenu(EDITOR_SCREEN);
    EXPECT_TRUE(editscreen_bottomrow().empty());
    for (const char* f : {"menu", "settingsmenu", "objects", "save", "undo", "swap", "test"})
        EXPECT_EQ(button(f), nullptr) << f;
    EXPECT_TRUE(shows("editorname", "new level"));
    EXPECT_NE(button("tool_erase"), nullptr);
}

// Control icons only with a gamepad (known or not) or on "n"; on "n" the face buttons
// stand in for drag, undo, copy and place.
TEST_F(EditorMenus, GamepadIconsOnTheEditingScreen) {
    const auto icons = [] {
        std::vector<std::string> out;
        for (ObjectId id : host_getbuttongroup(EDITOR_GROUP))
            if (const ObjectRecord* r = getobject(id); r->className == "ControlIcon")
                out.push_back(r->strings[BUTTONNAME]);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto legends = [] {
        int n = 0;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (getobject(id)->className == "Editor_buttons_dpad") ++n;
        return n;
    };
    changemenu(EDITOR_SCREEN);
    EXPECT_TRUE(icons().empty());
    EXPECT_EQ(legends(), 0);
    engine().options.gamepad = true;
    engine().options.gamepad_profile = false;
    changemenu(EDITOR_SCREEN);
    EXPECT_EQ(icons(), (std::vector<std::string>{
                           "copy", "currobjlist", "drag", "place", "quickmenu", "scrollleft_hotbar",
                           "scrollleft_tool", "scrollright_hotbar", "scrollright_tool", "undo"}));
    EXPECT_EQ(legends(), 1);
    changemenu(EDITOR_SCREEN); // drawn again: still one legend
    EXPECT_EQ(legends(), 1);
    engine().options.gamepad = false;
    setbuild("n");
    changemenu(EDITOR_SCREEN);
    EXPECT_EQ(icons(), (std::vector<std::string>{
                           "a", "b", "currobjlist", "quickmenu", "scrollleft_hotbar",
                           "scrollleft_tool", "scrollright_hotbar", "scrollright_tool", "x", "y"}));
}

// A level never saved can be neither uploaded nor copied, a saved one can; on "n" a full
// folder of single levels forbids the copy whatever the pack.
TEST_F(EditorMenus, TheEditorMenuEnablesCopyForASavedLevel) {
    ASSERT_TRUE(press("menu"));
    EXPECT_EQ(currentmenu(), EDITOR_MENU);
    EXPECT_TRUE(disabled("upload"));
    EXPECT_TRUE(disabled("copy"));
    EXPECT_EQ(gridfuncs().size(), 8u);
    ASSERT_TRUE(press("closemenu"));
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    keys("brush:rock,cell:4:4,ed:place,ed:save");
    ASSERT_TRUE(press("menu"));
    EXPECT_FALSE(disabled("copy"));
    EXPECT_FALSE(disabled("upload"));
    closemenu();
    setbuild("n");
    for (int i = 0; i < 120; ++i)
        writeuserfile("Worlds/levels/x" + std::to_string(i) + ".l", "rulegrid map 1\nsize 3 3\n");
    changemenu(EDITOR_SCREEN);
    submenu(EDITOR_MENU);
    EXPECT_EQ(button("test"), nullptr);
    EXPECT_EQ(gridfuncs().size(), 7u);
    EXPECT_TRUE(disabled("copy"));
}

TEST_F(EditorMenus, TheQuickMenuLeadsOnAndClosesWithEscape) {
    submenu(EDITOR_QUICKMENU);
    EXPECT_EQ(gridfuncs(), (std::vector<std::string>{"closemenu", "save", "test",
                                                     "editorsettingsmenu", "editormenu"}));
    keys("escape");
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    submenu(EDITOR_QUICKMENU);
    ASSERT_TRUE(press("editorsettingsmenu"));
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    keys("escape");
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    // Test play from the quick menu, and back.
    keys("brush:rock,cell:4:4,ed:place");
    submenu(EDITOR_QUICKMENU);
    ASSERT_TRUE(press("test"));
    EXPECT_TRUE(g_editorhost.testing);
    keys("escape"); // the pause menu, and its return to the editor
    ASSERT_TRUE(press("return"));
    EXPECT_FALSE(g_editorhost.testing);
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_EQ(g_units.units.size(), 1u);
}

// The name typed in the text entry is cleaned and cut by its filters (an empty level name
// takes the entry's default); once the entry closes over the editor menu the label shows the
// bare name.
TEST_F(EditorMenus, TheTextEntryNamesTheLevelItsAuthorAndSubtitle) {
    submenu(LEVEL_SETTINGS);
    ASSERT_TRUE(press("rename"));
    EXPECT_EQ(currentmenu(), NAME_MENU);
    EXPECT_TRUE(editscreen_confirmtext(""));
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], "EMPTY");
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    EXPECT_FALSE(editscreen_confirmtext("no entry is open"));
    ASSERT_TRUE(press("rename"));
    keys("type:A level with a name much longer than allowed");
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], "A level with a name much");
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
    ASSERT_TRUE(press("author"));
    keys("type:Someone with a long name");
    EXPECT_EQ(g_load.editor2->strings[AUTHOR], "Someone with a l");
    ASSERT_TRUE(press("subtitle"));
    keys("type:Short");
    EXPECT_EQ(g_load.editor2->strings[SUBTITLE], "Short");
    closemenu();
    submenu(EDITOR_MENU);
    submenu(NAME_MENU);
    closemenu();
    EXPECT_TRUE(shows("editorname", "A level with a name much"));
    // Saved with the level and read back when it opens again.
    keys("escape,brush:rock,cell:4:4,ed:place,ed:save");
    std::string error;
    auto level = readlevel(g_editorhost.saved[0], error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->ld.get("general", "name"), "A level with a name much");
    EXPECT_EQ(level->ld.get("general", "author"), "Someone with a l");
    editor_open(&*level);
    EXPECT_EQ(g_load.editor2->strings[SUBTITLE], "Short");
}

// Control characters never reach a typed name, and the cut is at the entry's byte limit (the
// level name's 24, the author's 16), between characters: a 2-byte letter is never halved.
TEST_F(EditorMenus, TheTextEntryDropsControlCharactersAndCutsBytesBetweenCharacters) {
    std::string e40, e12, e8;
    for (int i = 0; i < 40; ++i)
        e40 += "\xc3\xa9";
    for (int i = 0; i < 12; ++i)
        e12 += "\xc3\xa9";
    for (int i = 0; i < 8; ++i)
        e8 += "\xc3\xa9";
    struct Case {
        const char* button;
        std::string typed, kept;
    };
    const std::vector<Case> cases{
        {"rename", "a\tb", "ab"}, {"rename", "line\none\r\x7f\x01", "lineone"},
        {"rename", e40, e12},     {"rename", "x" + e40, "x" + e12.substr(0, 22)},
        {"author", e40, e8},      {"author", "\t" + std::string(30, 'z'), std::string(16, 'z')},
    };
    submenu(LEVEL_SETTINGS);
    for (const Case& c : cases) {
        ASSERT_TRUE(press(c.button)) << c.button;
        ASSERT_EQ(currentmenu(), NAME_MENU);
        EXPECT_TRUE(editscreen_confirmtext(c.typed)) << c.typed;
        const std::string& got = std::string(c.button) == "rename"
                                     ? g_load.generaldata->strings[LEVELNAME]
                                     : g_load.editor2->strings[AUTHOR];
        EXPECT_EQ(got, c.kept) << c.button << " " << c.typed;
        EXPECT_LE(got.size(), std::string(c.button) == "rename" ? 24u : 16u);
    }
}

// ---- The level settings ----------------------------------------------------------------------

TEST_F(EditorMenus, SettingsValuesAreCutAndFallBack) {
    struct Case {
        const char* name;
        const char* author;
        const char* subtitle;
        const char* music;
        const char* particles;
        std::vector<std::string> shown; // name, author, subtitle, music, particles
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123",
         "",
         "",
         "baba",
         "nosuchkind",
         {"abcdefghijklmnopqrstu...", langtext("noauthor"),
          langtext("editor_levelmenu_subtitle_none"), "baba", langtext("particles_none")}},
        {"abcdefghijklmnopqrstuvwx",
         "me",
         "a subtitle that is longer than twenty-four bytes",
         "",
         "",
         {"abcdefghijklmnopqrstuvwx", "me", "a subtitle that is longer than twenty-four bytes", "",
          langtext("particles_none")}},
    };
    for (const Case& c : cases) {
        g_load.generaldata->strings[LEVELNAME] = c.name;
        g_load.editor2->strings[AUTHOR] = c.author;
        g_load.editor2->strings[SUBTITLE] = c.subtitle;
        g_load.editor2->strings[LEVELMUSIC] = c.music;
        g_load.editor2->strings[LEVELPARTICLES] = c.particles;
        const auto v = levelsettings_values();
        ASSERT_EQ(v.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 5), c.shown) << c.name;
        EXPECT_EQ(v[5], langtext("palettes_default")); // the palette by its name
    }
    // A 35 x 20 room shows a 33 x 18 playfield.
    LevelSource L = editor_levelsource();
    L.map.width = 35;
    L.map.height = 20;
    editor_open(&L);
    const std::string size = levelsettings_values()[6];
    EXPECT_NE(size.find("33"), std::string::npos);
    EXPECT_NE(size.find("18"), std::string::npos);
    submenu(LEVEL_SETTINGS);
    ASSERT_TRUE(press("levelsize"));
    EXPECT_EQ(levelsize_counters(), (std::pair{33, 18}));
}

TEST_F(EditorMenus, MapSetupIsForPacksInExtendedModeAndAbsentOnN) {
    struct Case {
        const char* build;
        const char* mode;
        const char* pack;
        bool shown, off;
        size_t rows;
    } cases[] = {{"", "1", "levels", true, true, 13},
                 {"", "0", "mypack", true, true, 13},
                 {"", "1", "mypack", true, false, 13},
                 {"m", "1", "mypack", true, false, 13},
                 {"n", "1", "mypack", false, false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.build) + c.mode + c.pack);
        setbuild(c.build);
        host_store("settings", "editor", "mode", c.mode);
        g_load.editor->strings[E_WORLD] = c.pack;
        changemenu(LEVEL_SETTINGS);
        EXPECT_EQ(button("mapsetup") != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(disabled("mapsetup"), c.off);
        }
        EXPECT_EQ(gridfuncs().size(), c.rows);
        EXPECT_EQ(gridfuncs()[11], "autodelay");
    }
}

TEST_F(EditorMenus, SwitchesAndTheDelayAreSavedWithTheLevel) {
    submenu(LEVEL_SETTINGS);
    EXPECT_FALSE(selected("disableshake"));
    ASSERT_TRUE(press("disableshake"));
    EXPECT_TRUE(selected("disableshake"));
    EXPECT_EQ(g_load.generaldata5->values[LEVEL_DISABLESHAKE], 1);
    ASSERT_TRUE(press("disableparticles"));
    ASSERT_TRUE(press("disableparticles"));
    EXPECT_EQ(g_load.generaldata5->values[LEVEL_DISABLEPARTICLES], 0);
    // The slider, moved to the far right by the cursor.
    while (menu_position(LEVEL_SETTINGS, 0, static_cast<int>(g_load.editor2->values[MENU_YPOS]), "")
               .func != "autodelay")
        engine_movemenucursor(0, 1);
    for (int i = 0; i < 40; ++i)
        engine_movemenucursor(1, 0);
    EXPECT_EQ(g_load.generaldata5->values[AUTO_DELAY], 30);
    keys("escape,brush:rock,cell:4:4,ed:place,ed:save");
    std::string error;
    auto level = readlevel(g_editorhost.saved[0], error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->ld.get("general", "disableshake"), "1");
    EXPECT_EQ(level->ld.get("general", "disableparticles"), "");
    EXPECT_EQ(level->ld.get("general", "autodelay"), "30");
    g_load.generaldata5->values[LEVEL_DISABLESHAKE] = 0;
    editor_open(&*level);
    EXPECT_EQ(g_load.generaldata5->values[LEVEL_DISABLESHAKE], 1);
    EXPECT_EQ(g_load.generaldata5->values[AUTO_DELAY], 30);
}

TEST_F(EditorMenus, QuickSizesAndCounterSteps) {
    EXPECT_EQ(quicksize("s148"), (std::pair{14, 8}));
    EXPECT_EQ(quicksize("s3520"), (std::pair{35, 20}));
    EXPECT_EQ(quicksize("s1616"), (std::pair{16, 16}));
    EXPECT_EQ(quicksize("s9999"), std::nullopt);
    EXPECT_EQ(quicksize("apply"), std::nullopt);
    struct Step {
        int from;
        const char* step;
        int to;
    } steps[] = {{18, "--", 13}, {18, "-", 17}, {18, "+", 19},   {18, "++", 23},
                 {3, "--", 1},   {1, "-", 1},   {98, "++", 100}, {100, "+", 100}};
    for (const Step& s : steps)
        EXPECT_EQ(sizestep(s.from, s.step), s.to) << s.from << s.step;
}

// The size menu's counters and apply: the level takes the new size, units beyond it go, and
// the counters and labels read the new size back.
TEST_F(EditorMenus, ApplyingALevelSizeResizesTheRoom) {
    keys("brush:rock,cell:2:2,ed:place,cell:17:12,ed:place,brush:text_is,ed:layer2,cell:10:5,"
         "ed:place");
    submenu(LEVEL_SETTINGS);
    ASSERT_TRUE(press("levelsize"));
    EXPECT_EQ(levelsize_counters(), (std::pair{18, 13}));
    ASSERT_TRUE(press("s148")); // fills the counters only
    EXPECT_EQ(levelsize_counters(), (std::pair{12, 6}));
    EXPECT_EQ(g_load.roomsizex, 20);
    ASSERT_TRUE(press("w++"));
    ASSERT_TRUE(press("h-"));
    EXPECT_EQ(levelsize_counters(), (std::pair{17, 5}));
    ASSERT_TRUE(press("apply"));
    EXPECT_EQ(g_load.roomsizex, 19);
    EXPECT_EQ(g_load.roomsizey, 7);
    EXPECT_TRUE(logged("outside the new size"));
    std::vector<std::pair<int, int>> left;
    for (const ObjectRecord* u : g_units.units)
        left.push_back({static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{2, 2}, {10, 5}}));
    expectinstep();
    EXPECT_EQ(g_load.editor3->values[UNSAVED], 1);
    EXPECT_EQ(g_editorhost.hotbar[0], C("text_is")); // the editor keeps its hotbar and brush
    // The menu closes and its counters go with it.
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(levelsize_counters(), std::nullopt);
    int counters = 0;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (getobject(id)->className == "Editor_counter") ++counters;
    EXPECT_EQ(counters, 0);
    // A size out of range is refused with a log line and nothing changes.
    EXPECT_FALSE(editor_action("resize", "2,9"));
    EXPECT_FALSE(editor_action("resize", "103,9"));
    EXPECT_FALSE(editor_action("resize", "a,b"));
    EXPECT_EQ(g_load.roomsizex, 19);
    EXPECT_TRUE(logged("is refused"));
}

TEST_F(EditorMenus, MapSetupMarksTheReturnTargetAndTheLevelType) {
    g_load.editor2->strings[CUSTOMPARENT] = "5level";
    g_load.editor2->strings[CUSTOMPARENTNAME] = "Fifth";
    submenu(LEVEL_SETTINGS);
    submenu(MAP_SETUP);
    EXPECT_FALSE(selected("reset"));
    EXPECT_FALSE(selected("win"));
    EXPECT_EQ(lowerletters(label("changelevel")), "fifth");
    EXPECT_TRUE(selected("islevel"));
    ASSERT_TRUE(press("win"));
    EXPECT_EQ(g_load.editor2->strings[CUSTOMPARENT], "<win>");
    EXPECT_TRUE(selected("win"));
    EXPECT_EQ(lowerletters(label("changelevel")), lowerletters(langtext("editor_map_selectlevel")));
    ASSERT_TRUE(press("reset"));
    EXPECT_TRUE(selected("reset"));
    EXPECT_EQ(g_load.editor2->strings[CUSTOMPARENT], "");
    ASSERT_TRUE(press("ismap"));
    EXPECT_EQ(g_load.editor->values[LEVELTYPE], 1);
    ASSERT_TRUE(press("y++"));
    ASSERT_TRUE(press("y-"));
    EXPECT_EQ(g_load.editor->values[UNLOCKCOUNT], 9);
    ASSERT_TRUE(press("y--"));
    ASSERT_TRUE(press("y--"));
    EXPECT_EQ(g_load.editor->values[UNLOCKCOUNT], 0);
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        EXPECT_NE(getobject(id)->className, "Editor_number");
}

// Without the list builders a picker lists the choices itself; a choice becomes the level's
// and closes the picker.
TEST_F(EditorMenus, PickersSetTheLevelsMusicParticlesAndPalette) {
    writeuserfile("Music/calm.ogg", "");
    writeuserfile("Palettes/dusk.png", "");
    submenu(LEVEL_SETTINGS);
    ASSERT_TRUE(press("music"));
    EXPECT_EQ(currentmenu(), "musicload");
    ASSERT_TRUE(press("calm.ogg,0"));
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    EXPECT_EQ(g_load.editor2->strings[LEVELMUSIC], "calm");
    ASSERT_TRUE(press("particles"));
    const auto grid = gridfuncs();
    EXPECT_EQ(grid[1], "none");
    EXPECT_EQ(std::count(grid.begin(), grid.end(), "world"), 0);
    ASSERT_GT(grid.size(), 2u);
    const std::string kind = grid[2];
    ASSERT_TRUE(press(kind));
    EXPECT_EQ(g_load.editor2->strings[LEVELPARTICLES], kind);
    ASSERT_TRUE(press("palette"));
    ASSERT_TRUE(press("dusk.png,1"));
    EXPECT_EQ(host_getpalettename(), "dusk");
    EXPECT_EQ(levelsettings_values()[5], langtext("palettes_dusk"));
    ASSERT_TRUE(press("particles"));
    keys("escape");
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
}

// A save that fails says so on the screen, and the editor goes on.
TEST_F(EditorMenus, AFailedSaveSaysSoOnScreen) {
    std::ofstream(user / "Worlds") << "a file where the folder should be";
    ASSERT_TRUE(press("save"));
    EXPECT_TRUE(g_editorhost.saved.empty());
    EXPECT_TRUE(shows("timedmessage", langtext("editor_save_failed")));
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
}

// ---- Through the menu keys ---------------------------------------------------------------------

// The editor's menus answer the run's menu keys: a click on the screen's settings button,
// the cursor down and select, Escape back.
TEST_F(EditorMenus, MenuKeysReachTheEditorsMenus) {
    const ObjectRecord* settings = button("settingsmenu");
    ASSERT_NE(settings, nullptr);
    const auto [w, h] = menu_headlesswindow();
    const ScreenPlace p = menu_screenplace(w, h);
    const int px = static_cast<int>(p.left + settings->x * p.scale);
    const int py = static_cast<int>(p.top + settings->y * p.scale);
    keys("click:" + std::to_string(px) + ":" + std::to_string(py));
    EXPECT_EQ(currentmenu(), LEVEL_SETTINGS);
    keys("down,select");
    EXPECT_EQ(currentmenu(), NAME_MENU);
    keys("type:Renamed");
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], "Renamed");
    keys("escape");
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    // Escape on the editing screen opens the editor menu; there the cursor walks its column.
    keys("escape");
    EXPECT_EQ(currentmenu(), EDITOR_MENU);
    keys("down,down,down,select");
    EXPECT_EQ(currentmenu(), "themes");
    keys("escape");
    EXPECT_EQ(currentmenu(), EDITOR_MENU);
    // "returnfull" leaves for the front door; the renamed level asks first.
    keys("down,down,select");
    EXPECT_EQ(currentmenu(), "unsaved_confirmfull");
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(currentmenu(), EDITOR_START);
    EXPECT_FALSE(g_editorhost.open);
    EXPECT_TRUE(g_units.units.empty());
}

// "return" leaves the level for the level list once there is one: the editing screen and the
// editor menu go, the list alone stands on the stack.
TEST_F(EditorMenus, ReturnLeavesTheLevelForTheLevelList) {
    MenuEntry list;
    list.button = "LevelButton";
    menufuncs_set("level", list);
    keys("brush:rock,cell:4:4,ed:place");
    submenu(EDITOR_MENU);
    ASSERT_TRUE(press("return"));
    ASSERT_EQ(currentmenu(), "unsaved_confirm"); // the rock is not saved
    ASSERT_TRUE(press("yes"));
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"level"});
    EXPECT_FALSE(g_editorhost.open);
    EXPECT_TRUE(g_units.units.empty());
    EXPECT_TRUE(host_getbuttongroup(EDITOR_GROUP).empty());
}

// From the title menu the editor's front door leads to a new level on the editing screen.
TEST_F(EditorMenus, TheTitleMenuReachesTheEditingScreen) {
    changemenu("main");
    ASSERT_TRUE(press("editor"));
    EXPECT_EQ(currentmenu(), EDITOR_START);
    ASSERT_TRUE(press("editor_start_level"));
    // The single levels' list comes first; a new level opens on the editing screen.
    EXPECT_EQ(currentmenu(), "level");
    ASSERT_TRUE(press("newlevel"));
    keys("type:Fresh");
    EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{EDITOR_SCREEN});
    EXPECT_TRUE(g_editorhost.open);
    // The front door's texts and buttons are gone with it.
    EXPECT_TRUE(texts(EDITOR_START).empty());
    EXPECT_TRUE(host_getbuttongroup("EditLevels").empty());
    keys("brush:rock,cell:4:4,ed:place");
    EXPECT_EQ(g_units.units.size(), 1u);
    ASSERT_TRUE(press("menu"));
    ASSERT_TRUE(press("returnfull"));
    EXPECT_EQ(currentmenu(), "unsaved_confirmfull"); // the rock is not saved
    ASSERT_TRUE(press("yes"));
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), "main");
}

} // namespace
} // namespace rg
