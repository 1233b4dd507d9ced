// What a level maker meets on the editing screen: the brush and hotbar after an object leaves
// the palette, the buttons that follow the tool and layer keys, and the log kept quiet.
#include "../app/command.hpp"
#include "Editor/editor_objectlist.hpp"
#include "editkeys.hpp"
#include "editor_fixture.hpp"

#include "engine/engine.hpp"
#include "engine/run_editor.hpp"
#include "engine/run_menu.hpp"
#include "host/host.hpp"
#include "menus/confirmations.hpp"
#include "menus/editscreen.hpp"
#include "menus/levellist.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <filesystem>
#include <fstream>

namespace rg {
namespace {

class EditorLevelMaker : public EditorTest {
  protected:
    static bool selected(const std::string& func) {
        const auto b = shown(func);
        return b && b->selected;
    }
    std::string savedmap() {
        std::ifstream in(user / "Worlds/levels/0level.l");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(EditorLevelMaker, AnObjectTakenOutOfThePaletteLeavesTheBrushAndTheHotbar) {
    playeditkeys("brush:rock,ed:remove:rock,cell:5:5,ed:place,ed:save");
    const auto state = editorjson();
    EXPECT_TRUE(state["brush"].is_null()) << state["brush"];
    for (const auto& slot : state["hotbar"])
        EXPECT_NE(slot, "rock");
    EXPECT_TRUE(at(5, 5).empty());
    EXPECT_EQ(savedmap().find("rock"), std::string::npos) << savedmap();
    // The word of the object went with it, and a brush on another object stays.
    playeditkeys("brush:flag,ed:remove:text_rock,cell:6:5,ed:place");
    EXPECT_EQ(editorjson()["brush"]["name"], "flag");
    EXPECT_EQ(at(6, 5).size(), 1u);
}

TEST_F(EditorLevelMaker, TheToolAndLayerButtonsFollowTheirKeys) {
    const struct {
        const char* keys;
        const char* tool;
        const char* layer;
    } cases[] = {
        {"ed:layer3,ed:tool_select", "tool_select", "layer3"},
        {"ed:scrollright_tool,ed:scrollright_layer", "tool_line", "layer2"},
        {"ed:scrollleft_tool,ed:scrollleft_layer", "tool_erase", "layer3"},
        {"ed:tool_fill,ed:layer1", "tool_fill", "layer1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        playeditkeys("ed:tool_normal,ed:layer1," + std::string(c.keys));
        EXPECT_TRUE(selected(c.tool));
        EXPECT_TRUE(selected(c.layer));
        int lit = 0;
        for (const std::string& b : EDITOR_TOOL_BUTTONS)
            lit += selected(b);
        for (const std::string& b : EDITOR_LAYER_BUTTONS)
            lit += selected(b);
        EXPECT_EQ(lit, 2);
    }
}

TEST_F(EditorLevelMaker, ASaveShowsOnScreen) {
    auto saidsaved = [] {
        for (const auto& t : textsjson())
            if (t["group"] == "timedmessage" && t["text"] == langtext("editor_save_done"))
                return true;
        return false;
    };
    EXPECT_FALSE(saidsaved());
    playeditkeys("brush:rock,cell:3:3,ed:place,ed:save");
    EXPECT_TRUE(saidsaved());
}

// Quitting asks first when the level has unsaved changes; "no" keeps the editor, "yes" quits.
TEST_F(EditorLevelMaker, QuittingWithUnsavedWorkAsksFirst) {
    const struct {
        const char* keys;
        bool asked;
        const char* answer;
        bool quits;
    } cases[] = {
        {"ed:quit", false, nullptr, true},
        {"brush:rock,cell:3:3,ed:place,ed:quit", true, "no", false},
        {"brush:rock,cell:4:3,ed:place,ed:quit", true, "yes", true},
        {"brush:rock,cell:5:3,ed:place,ed:save,ed:quit", false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        editor_open(nullptr);
        playeditkeys(c.keys);
        EXPECT_EQ(currentmenu() == UNSAVED_CONFIRMFULL, c.asked);
        if (c.answer) {
            ASSERT_TRUE(press(c.answer));
        }
        EXPECT_EQ(g_editorhost.quit, c.quits);
        if (!c.quits) {
            EXPECT_EQ(currentmenu(), EDITOR_SCREEN);
            EXPECT_EQ(at(3, 3).size(), 1u) << "the drawing is kept";
        }
    }
}

// The game ships palettes of its own: the level settings' palette picker offers them.
TEST_F(EditorLevelMaker, ThePalettePickerOffersTheShippedPalettes) {
    playeditkeys("menu:paletteload");
    ASSERT_EQ(currentmenu(), "paletteload");
    for (const char* name : {"default", "dusk", "ember", "pastel"}) {
        SCOPED_TRACE(name);
        const auto b = shown(std::string(name) + ".png,1");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->label, name);
    }
    ASSERT_TRUE(press("dusk.png,1"));
    EXPECT_EQ(g_editorhost.ld.get("general", "palette"), "dusk.png");
}

// The search buttons of the palette view and the catalogue ask for a text and list what
// matches it.
TEST_F(EditorLevelMaker, TheSearchButtonsNarrowTheirLists) {
    const struct {
        const char* menu;
        const char* typed;
    } cases[] = {{"currobjlist", "wal"}, {"objlist", "roc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        playeditkeys(std::string("ed:menu:") + c.menu);
        ASSERT_EQ(currentmenu(), c.menu);
        const size_t all = g_editor.editor_objects.size();
        ASSERT_TRUE(press("search_edit"));
        ASSERT_TRUE(menu_answer(c.typed));
        EXPECT_EQ(currentmenu(), c.menu);
        ASSERT_FALSE(g_editor.editor_objects.empty());
        EXPECT_LT(g_editor.editor_objects.size(), all);
        for (const ObjListViewEntry& v : g_editor.editor_objects)
            EXPECT_NE(catalogue_entry(v.objlistid)->name.find(c.typed), std::string::npos)
                << v.objlistid;
        ASSERT_TRUE(press("search_remove"));
        EXPECT_EQ(g_editor.editor_objects.size(), all);
        closemenu();
    }
}

// A click on a cell of the object editor's colour grid gives the object (or its word within a
// rule) that colour, saved with the level.
TEST_F(EditorLevelMaker, TheColourGridChoosesTheColour) {
    const struct {
        const char* object;
        const char* button;
        const char* cell;
        const char* key;
    } cases[] = {{"rock", "colour", "cell,2,1", "object004_colour=2,1"},
                 {"text_rock", "acolour", "cell,5,3", "object005_activecolour=5,3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        playeditkeys("brush:rock,cell:3:3,ed:place,ed:menu:objectedit:" + std::string(c.object));
        ASSERT_EQ(currentmenu(), "objectedit");
        ASSERT_TRUE(press(c.button));
        ASSERT_EQ(currentmenu(), "object_colour");
        ASSERT_TRUE(shown(c.cell));
        ASSERT_TRUE(press(c.cell));
        EXPECT_EQ(currentmenu(), "objectedit");
        closemenu();
        playeditkeys("ed:save");
        std::ifstream in(user / "Worlds/levels/0level.ld");
        const std::string ld{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(ld.find(c.key), std::string::npos) << ld;
    }
    // The grid lights the colour the object has.
    playeditkeys("ed:menu:objectedit:rock");
    ASSERT_TRUE(press("colour"));
    EXPECT_TRUE(shown("cell,2,1")->selected);
    EXPECT_FALSE(shown("cell,0,0")->selected);
}

// A pick in the palette view lights the object picked, and only it.
TEST_F(EditorLevelMaker, APickInThePaletteViewIsLit) {
    playeditkeys("brush:text_is,ed:menu:currobjlist");
    EXPECT_TRUE(shown("1,text_is,1")->selected);
    ASSERT_TRUE(press("2,tovi,2"));
    EXPECT_EQ(editorjson()["brush"]["name"], "tovi");
    EXPECT_TRUE(shown("2,tovi,2")->selected);
    EXPECT_FALSE(shown("1,text_is,1")->selected);
    // The arrow keys walk the objects too: down from the top row, one to the right, select.
    playeditkeys("brush:text_is,down,right,select");
    EXPECT_EQ(editorjson()["brush"]["name"], "tovi");
}

// Notices reach standard error only when RULEGRID_DEBUG asks for them.
TEST_F(EditorLevelMaker, PickingByNameKeepsStandardErrorQuiet) {
    const std::string run = "RULEGRID_HOME='" + user.string() + "' " + RULEGRID_BINARY +
                            " run --edit new --keys 'ed:autopick:rock is push,cell:5:5,ed:place," +
                            "ed:autopick,type:flag is win,cell:5:7,ed:place' 2>&1 >/dev/null";
    const CommandResult quiet = runcommand("env -u RULEGRID_DEBUG " + run);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    const CommandResult debug = runcommand("RULEGRID_DEBUG=1 " + run);
    EXPECT_NE(debug.out.find("picked 3 words"), std::string::npos) << debug.out;
    EXPECT_EQ(debug.out.find("No host step"), std::string::npos) << debug.out;
}

// A new level gets its file and its name by one rule, whether the editor starts on it or the
// level list makes it.
class EditorNewLevel : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        editor_close();
        menu_start();
    }
};

TEST_F(EditorNewLevel, OneRuleNamesTheLevelsOfTheEditorAndOfTheLevelList) {
    editor_open(nullptr);
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], langtext(NEW_LEVEL_NAME));
    std::string error;
    ASSERT_TRUE(editor_save(error)) << error;
    EXPECT_EQ(g_editorhost.level, "0level");
    editor_close();
    collapsemenu("main");
    const struct {
        const char* typed;
        const char* file;
        std::string name;
    } cases[] = {{"", "1level", langtext(NEW_LEVEL_NAME)}, {"my maze", "2level", "my maze"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(pressshown("editor"));
        ASSERT_TRUE(pressshown("editor_start_level"));
        ASSERT_TRUE(pressshown("newlevel"));
        ASSERT_TRUE(menu_answer(c.typed));
        EXPECT_EQ(g_editorhost.level, c.file);
        EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], c.name);
        EXPECT_EQ(g_editorhost.ld.get("general", "name"), c.name);
        editor_close();
        collapsemenu("main");
    }
}

// The editor settings' toggles: each press flips its setting, lights its button while it is
// on, and keeps it with the settings; "no sliding menus" puts the next menu in place at once.
TEST_F(EditorNewLevel, TheEditorTogglesDoWhatTheySayAndAreKept) {
    ASSERT_TRUE(pressshown("editor"));
    ASSERT_TRUE(pressshown("editor_start_settings"));
    const struct {
        const char* func;
        const char* key;
        double* value;
    } cases[] = {
        {"editor_settings_tips", "notips", &g_load.editor4->values[EDITOR_DISABLETIPS]},
        {"editor_settings_slide", "noslide", &g_load.editor4->values[EDITOR_DISABLESLIDE]},
        {"editor_settings_music", "music", &g_load.generaldata5->values[EDITOR_MUSICTYPE]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.func);
        EXPECT_EQ(*c.value, 0);
        EXPECT_FALSE(shownbutton(c.func)->selected);
        ASSERT_TRUE(pressshown(c.func));
        EXPECT_EQ(*c.value, 1);
        EXPECT_EQ(host_read("settings", "editor", c.key), "1");
        EXPECT_EQ(currentmenu(), "editor_start_settings");
    }
    // Drawn again, the buttons show the settings as they are.
    changemenu("editor_start_settings");
    for (const auto& c : cases)
        EXPECT_TRUE(shownbutton(c.func)->selected) << c.func;
    ASSERT_TRUE(pressshown("editor_settings_help"));
    EXPECT_EQ(g_load.editor2->values[MENU_XOFFSET], 0);
    EXPECT_EQ(g_load.editor2->values[MENU_YOFFSET], 0);
    // Read back as the editor's menus open.
    for (const auto& c : cases)
        *c.value = 0;
    collapsemenu("main");
    ASSERT_TRUE(pressshown("editor"));
    for (const auto& c : cases)
        EXPECT_EQ(*c.value, 1) << c.func;
}

} // namespace
} // namespace rg
