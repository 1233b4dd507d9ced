// Control icons: the picture of each kind of binding, the refresh of the key configuration
// menus, the editor legend and its conflicts, inline control codes, and the host's lookups.
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "menus/controls.hpp"
#include "menus/text.hpp"

namespace rg {
namespace {

class ControlIcons : public GameTest {
  protected:
    void bind(const std::string& section, const std::string& action, const std::string& value) {
        host_store("settings", section, action, value);
    }
    void setedition(const std::string& build) { g_load.generaldata->strings[BUILD] = build; }
    bool alerted(const std::string& text) const {
        const auto& log = engine().log;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

class ControlIconsWithPad : public ControlIcons {
  protected:
    void configure(EngineOptions& o) override { o.gamepad = true; }
};

struct Shown {
    int set, frame, keyframe;
    std::string input;
};

Shown shown(ObjectId id) {
    const ObjectRecord* r = getobject(id);
    return {r->display.animset, r->direction, r->display.animframe, r->strings[BUTTONFUNC]};
}

// A key shows as its place in the keyboard list; 8 is Backspace and -1 Escape.
TEST_F(ControlIcons, KeysShowTheirPlaceInTheKeyboardList) {
    struct Case {
        const char* binding;
        int keyframe;
        const char* input;
    } cases[] = {
        {"8", 55, "55"},  {"-1", 53, "53"}, {"90", 26, "26"}, {"1001", 37, "37"},
        {"48", 36, "36"}, {"", 0, ""},      {"12345", 0, ""},
    };
    for (const Case& c : cases) {
        bind("keyboard", "undo", c.binding);
        const ObjectId id = createcontrolicon("undo", false, 10, 20, "KeyConfigButton");
        const Shown s = shown(id);
        EXPECT_EQ(s.set, KEYICON_SET) << c.binding;
        EXPECT_EQ(s.frame, ICON_EMPTYFRAME) << c.binding;
        EXPECT_EQ(s.keyframe, c.keyframe) << c.binding;
        EXPECT_EQ(s.input, c.input) << c.binding;
        const ObjectRecord* r = getobject(id);
        EXPECT_EQ(r->strings[BUTTONID], "KeyConfigButton");
        EXPECT_EQ(r->strings[BUTTONNAME], "undo");
        EXPECT_EQ(r->values[ICON_INLEVEL], -1);
        EXPECT_EQ(r->values[NOTABSOLUTE], 1);
        EXPECT_EQ(r->layer, 2);
        EXPECT_EQ(r->values[8], 10);
        EXPECT_EQ(r->values[9], 20);
    }
}

// Without a known profile a pad binding shows the raw input, with one the input's profile
// name (a name without a picture falls back to set 2 frame 31); "dpad" always shows the
// pad's cross.
TEST_F(ControlIcons, PadBindingsShowRawOrNamedInputs) {
    struct Case {
        bool profile;
        const char* binding;
        Shown want;
    } cases[] = {
        {false, "3", {0, 3, 0, "b3"}},
        {false, "0", {0, 0, 0, "b0"}},
        {false, "24", {0, 24, 0, "b24"}},
        {false, "a2", {0, 26, 0, "a2"}},
        {false, "dpad", {2, 13, 0, "dpad"}},
        {false, "", {0, ICON_EMPTYFRAME, 0, ""}},
        {false, "a9", {0, ICON_EMPTYFRAME, 0, ""}},
        {true, "0", {2, 0, 0, "a"}},
        {true, "3", {2, 3, 0, "y"}},
        {true, "14", {2, 15, 0, "dpright"}},
        {true, "a0", {2, 11, 0, "leftx"}},
        {true, "dpad", {2, 13, 0, "dpad"}},
        {true, "20", {2, 31, 0, ""}},
    };
    for (const Case& c : cases) {
        engine().options.gamepad = c.profile;
        bind("gamepad", "undo", c.binding);
        const Shown s = shown(createcontrolicon("undo", true, 0, 0, "KeyConfigButton"));
        EXPECT_EQ(s.set, c.want.set) << c.profile << " " << c.binding;
        EXPECT_EQ(s.frame, c.want.frame) << c.profile << " " << c.binding;
        EXPECT_EQ(s.input, c.want.input) << c.profile << " " << c.binding;
    }
}

// A sign in a level keeps its cell; refreshing an icon keeps its place and the caller's text
// stays until it is given again.
TEST_F(ControlIcons, SignsAndRefreshedIconsKeepTheirPlace) {
    ControlIconOptions sign;
    sign.tiledata = std::pair{4, 7};
    sign.layer = 1;
    sign.icontext = "push";
    const ObjectId id = createcontrolicon("right", false, 30, 40, "InGame", sign);
    const ObjectRecord* r = getobject(id);
    EXPECT_EQ(r->values[ICON_INLEVEL], 1);
    EXPECT_EQ(r->values[MISC_A], 4);
    EXPECT_EQ(r->values[MISC_B], 7);
    EXPECT_EQ(r->layer, 1);
    EXPECT_EQ(r->strings[5], "push");

    bind("keyboard", "right", "68");
    ControlIconOptions again;
    again.update = id;
    EXPECT_EQ(createcontrolicon("right", false, 99, 99, "InGame", again), id);
    EXPECT_EQ(r->x, 30);
    EXPECT_EQ(r->y, 40);
    EXPECT_EQ(r->display.animframe, 4); // D
    EXPECT_EQ(r->strings[5], "push");
}

// The refresh takes the key configuration menus' icons only, each for its own action.
TEST_F(ControlIcons, RefreshTakesTheKeyConfigurationIconsOnly) {
    const ObjectId up = createcontrolicon("up", false, 0, 0, "KeyConfigButton");
    const ObjectId undo = createcontrolicon("undo", false, 0, 0, "KeyConfigButton");
    const ObjectId hint = createcontrolicon("undo", false, 0, 0, "UndoTooltip");
    bind("keyboard", "up", "87");
    bind("keyboard", "undo", "85");
    updatecontrolicons(false);
    EXPECT_EQ(shown(up).keyframe, 23);   // W
    EXPECT_EQ(shown(undo).keyframe, 21); // U
    EXPECT_EQ(shown(hint).keyframe, 26); // still Z
    updatecontrolicons(true);
    EXPECT_EQ(shown(undo).set, 0) << "now the pad's picture";
    EXPECT_EQ(shown(undo).input, "b1");

    host_clearcontrolicons(0);
    for (ObjectId id : {up, undo, hint})
        EXPECT_EQ(getobject(id), nullptr);
}

using Binding = std::pair<std::string, std::string>;

TEST_F(ControlIcons, LookupsOfActionsAndIcons) {
    EXPECT_EQ(getcontrolname(0, 9), "undo");
    EXPECT_EQ(getcontrolname(1, 6), "pause");
    EXPECT_EQ(getcontrolname(2, 25), "test");
    EXPECT_EQ(getcontrolname(3, 16), "menu");
    EXPECT_EQ(getcontrolname(0, 17), std::nullopt);
    EXPECT_EQ(getcontrolname(4, 0), std::nullopt);
    EXPECT_EQ(getcontrolname(0, -1), std::nullopt);

    EXPECT_EQ(getcontrolid("gamepad", "pause"), std::pair(1, 6));
    EXPECT_EQ(getcontrolid("keyboard", "confirm2"), std::pair(0, 16));
    EXPECT_EQ(getcontrolid("gamepad", "right"), std::pair(1, -2));
    EXPECT_EQ(getcontrolid("keyboard", "move"), std::pair(0, -2));

    EXPECT_EQ(geticon(0, "a5+").first, 31);
    EXPECT_EQ(geticon(0, "a5+").second, "righttrigger");
    EXPECT_EQ(geticon(0, "b3").first, 4);
    EXPECT_EQ(geticon(1, "b3", "x").first, 3) << "the named index first";
    EXPECT_EQ(geticon(1, "b3", "nosuch").first, 4) << "else the raw one";
    EXPECT_EQ(geticon(1, "zz", "nosuch").first, -1);
    EXPECT_EQ(geticon(2, "b3", "x").first, -1);

    EXPECT_EQ(geteditorkey_n(0, 12), Binding("b1", "swap"));
    EXPECT_EQ(geteditorkey_n(0, 0), Binding("a0", "move"));
    EXPECT_EQ(geteditorkey_n(0, 25), Binding("b8", "test"));
    EXPECT_EQ(geteditorkey_n(1, 16), Binding("b5", "menu"));
    EXPECT_EQ(geteditorkey_n(1, 20), Binding("b0", "nothing"));
    EXPECT_EQ(geteditorkey_n(2, 0), Binding("b0", "nothing"));
    EXPECT_EQ(geteditorkey_n(0, -1), Binding("b0", "nothing"));
}

// Control codes name a style, a menu and an action; digits are lost, so undo2 names undo.
// Edition "n" swaps b1 and b2 for the menus' raw bindings.
TEST_F(ControlIcons, ControlCodesPictureTheirBinding) {
    bind("keyboard", "undo", "90");
    bind("keyboard", "undo2", "8");
    const ObjectId icon = host_specialcreate("ControlIcon");
    setupcontrolicon(icon, "keyboard_ingame_undo2");
    EXPECT_EQ(getobject(icon)->display.animframe, 26) << "Z, the binding of undo";

    bind("gamepad_editor", "place", "b1");
    bind("gamepad_editor", "scrollright_hotbar", "a5+");
    struct Case {
        const char* edition;
        const char* code;
        int set, frame;
    } cases[] = {
        {"", "gamepad_editor_place", 0, 1},   {"n", "gamepad_editor_place", 0, 2},
        {"m", "gamepad_editor_place", 0, 1},  {"", "gamepad_editor_scrollright_hotbar", 0, 27},
        {"", "gamepad_ingame_confirm", 0, 0},
    };
    for (const Case& c : cases) {
        setedition(c.edition);
        const ObjectId id = host_specialcreate("ControlIcon");
        setupcontrolicon(id, c.code);
        EXPECT_EQ(getobject(id)->display.animset, c.set) << c.edition << " " << c.code;
        EXPECT_EQ(getobject(id)->direction, c.frame) << c.edition << " " << c.code;
    }
}

// A text's "@" code shows the input bound to the action it names.
TEST_F(ControlIcons, TextsShowTheBoundInputOfTheirCodes) {
    bind("gamepad_editor", "undo", "b4");
    writetext("press @gamepad_editor_undo to undo", 0, 0, 0, "hint");
    const std::vector<ObjectId> icons = host_getbuttongroup("hint");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(getobject(icons[0])->display.animset, 0);
    EXPECT_EQ(getobject(icons[0])->direction, 4) << "b4";
}

TEST_F(ControlIconsWithPad, ControlCodeWithoutAPictureAlertsAndKeepsThePicture) {
    bind("gamepad_editor", "lock", "h0.3"); // no profile name
    const ObjectId id = host_specialcreate("ControlIcon");
    getobject(id)->direction = 7;
    setupcontrolicon(id, "gamepad_editor_lock");
    EXPECT_EQ(getobject(id)->direction, 7);
    EXPECT_TRUE(alerted("Couldn't find valid profile icon data for , 203"));
}

// By button name the legend collects the hints of the actions bound to that face button; in
// edition "n" "x" and "b" trade places, and a third action on one button is an alert.
TEST_F(ControlIconsWithPad, EditorLegendCollectsTheActionsOfAButton) {
    writeuserfile("Languages/lang_en.txt", "[texts]\n"
                                           "legend_place=Place\nlegend_swap=Swap\n"
                                           "legend_undo=Undo\nlegend_emptytile=Empty\n"
                                           "legend_drag=Drag\n"
                                           "buttons_editor_selection_cancel=Cancel\n");
    struct Case {
        const char* edition;
        const char* button;
        const char* main;
        const char* alt;
        const char* selection;
    } cases[] = {
        // the defaults: place and swap on b1 ("b"), undo and emptytile on b2 ("x")
        {"", "b", "Place", "Swap", ""},
        {"", "x", "Undo", "Empty", ""},
        {"n", "x", "Place", "Swap", "Cancel"},
        {"n", "b", "Undo", "Empty", "Cancel"},
    };
    for (const Case& c : cases) {
        setedition(c.edition);
        EditorLegendOptions o;
        o.text = "legend";
        o.bybuttonname = true;
        o.textdir = 2;
        const ObjectId id = controlicon_editor("gamepad_editor", c.button, 5, 6, "EditorButton", o);
        const ObjectRecord* r = getobject(id);
        EXPECT_EQ(r->strings[5], c.main) << c.edition << " " << c.button;
        EXPECT_EQ(r->strings[6], c.alt) << c.edition << " " << c.button;
        EXPECT_EQ(r->strings[7], c.selection) << c.edition << " " << c.button;
        EXPECT_FALSE(r->visible);
        EXPECT_EQ(r->values[1], -1);
        EXPECT_EQ(r->values[10], 1);
        EXPECT_EQ(r->values[11], 2);
        EXPECT_EQ(r->strings[BUTTONID], "EditorButton");
    }
    EXPECT_FALSE(alerted("found a third option"));

    setedition("");
    bind("gamepad_editor", "drag", "b1");
    EditorLegendOptions o;
    o.text = "legend";
    o.bybuttonname = true;
    controlicon_editor("gamepad_editor", "b", 0, 0, "EditorButton", o);
    EXPECT_TRUE(alerted("b found a third option?"));
}

// The legend the host shows for a group: each icon's input and hint, the hint a language
// text or the one the face button's actions gave; other groups' icons are not its own.
TEST_F(ControlIconsWithPad, TheLegendShowsEachIconsInputAndHint) {
    writeuserfile("Languages/lang_en.txt", "[texts]\nlegend_place=Place\nlegend_swap=Swap\n"
                                           "buttons_editor_quickmenu=Quick menu\n");
    bind("gamepad_editor", "quickmenu", "b9");
    EditorLegendOptions quick;
    quick.text = "buttons_editor_quickmenu";
    quick.textdir = 3;
    controlicon_editor("gamepad_editor", "quickmenu", 10, 20, "EditorButton", quick);
    EditorLegendOptions face;
    face.text = "legend";
    face.bybuttonname = true;
    controlicon_editor("gamepad_editor", "b", 30, 40, "EditorButton", face);
    controlicon_editor("gamepad_editor", "nothing", 50, 60, "EditorButton", face); // no action
    controlicon_editor("gamepad_editor", "quickmenu", 0, 0, "OtherGroup", quick);
    const std::vector<LegendIcon> legend = editorlegend("EditorButton");
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0].hint, "Quick menu");
    EXPECT_EQ(legend[0].side, 3);
    EXPECT_EQ(legend[0].input, shown(host_getbuttongroup("OtherGroup").front()).input);
    EXPECT_EQ(legend[0].x, 10);
    EXPECT_EQ(legend[1].hint, "Place");
    EXPECT_EQ(legend[2].hint, "");
    EXPECT_EQ(legend[2].y, 60);
}

// An action's legend icon pictures its binding; an input with no picture shows "b-1".
TEST_F(ControlIcons, EditorLegendPicturesTheBinding) {
    struct Case {
        const char* binding;
        int set, frame;
        const char* input;
    } cases[] = {
        {"b3", 0, 3, "b3"},
        {"a4+", 0, 27, "a4"},
        {"h0.2", 2, 15, "h0.2"},
        {"", 2, 14, "b-1"},
    };
    for (const Case& c : cases) {
        bind("gamepad_editor", "rotate", c.binding);
        const ObjectId id = controlicon_editor("gamepad_editor", "rotate", 0, 0, "EditorButton");
        EXPECT_EQ(shown(id).set, c.set) << c.binding;
        EXPECT_EQ(shown(id).frame, c.frame) << c.binding;
        EXPECT_EQ(shown(id).input, c.input) << c.binding;
    }
}

// With no pad profile found (a window with no pad yet) a face button still shows its own
// name and the hints of the actions bound to it, not an unbound input and the hints' prefix.
TEST_F(ControlIcons, FaceButtonsOfTheLegendNeedNoPadProfile) {
    writeuserfile("Languages/lang_en.txt", "[texts]\nlegend_place=Place\nlegend_swap=Swap\n"
                                           "legend_undo=Undo\nlegend_emptytile=Empty\n");
    struct Case {
        const char* edition;
        const char* button;
        const char* hint;
    } cases[] = {{"", "b", "Place"}, {"", "x", "Undo"}, {"n", "x", "Place"}, {"n", "b", "Undo"}};
    for (const Case& c : cases) {
        setedition(c.edition);
        const std::string group = std::string("Legend") + c.edition + c.button;
        EditorLegendOptions o;
        o.text = "legend";
        o.bybuttonname = true;
        controlicon_editor("gamepad_editor", c.button, 5, 6, group, o);
        const std::vector<LegendIcon> legend = editorlegend(group);
        ASSERT_EQ(legend.size(), 1u) << c.edition << " " << c.button;
        EXPECT_EQ(legend[0].input, c.button) << c.edition;
        EXPECT_EQ(legend[0].hint, c.hint) << c.edition << " " << c.button;
    }
    setedition("");
}

} // namespace
} // namespace rg
