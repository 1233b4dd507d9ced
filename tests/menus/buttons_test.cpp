/*
 * Checks how buttons, sliders and the undo hint are built, recoloured, relabelled and removed. The
 * tests call the menu functions and then read the results back from three places: the object
 * records, the texts on screen and the list of calls that reached the host. That state is shared
 * within a test, so some steps take a mark in the call list, clear a letter group or delete a
 * button group before the next round. Settings such as the edition, the language and the custom
 * font are switched mid-test, and the steps after a switch depend on it.
 */
#include "menus/menufixture.hpp"

#include "engine/letters.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "menus/buttons.hpp"
#include "menus/text.hpp"

namespace rg {

namespace {

// The texts on screen in a letter group.
std::vector<std::string> texts(const std::string& group) {
    // Matches the group name exactly and keeps the engine's order, so callers can compare the
    // result with an ordered list.
    std::vector<std::string> out;
    for (const ShownText& t : engine_shown_texts())
        if (t.group == group) out.push_back(t.text);
    return out;
}

// The id must belong to a live object, because the record is used without a null check. The result
// is empty when no colour has been set.
std::optional<PaletteColour> shown(ObjectId id) {
    return getobject(id)->display.colour;
}

} // namespace

// A fatal assertion in SetUp keeps the test body from running, so a different tile size gives one
// clear failure instead of many wrong widths.
class ButtonTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(g_load.f_tilesize, 24); // the widths below are for 24 px tiles
    }
};

TEST_F(ButtonTest, FittedWidthsCountLettersInTenPixelCells) {
    struct Case {
        const char* text;
        double fallback, maximum;
        int minimum;
        double width;
        bool beyond;
    };
    // Ninety letters need far more than 32 tiles at 10 px each (900 / 24 = 37.5), so this label
    // runs into either maximum used below.
    const std::string ninety(90, 'a');
    for (const Case& c : {
             Case{"play", 0, 32, 1, 2.5, false},
             Case{"$1,2pl$0,3ay", 0, 32, 1, 2.5, false}, // colour codes are not letters
             Case{"play", 11, 32, 1, 11, false}, Case{ninety.c_str(), 0, 32, 1, 32, true},
             Case{ninety.c_str(), 0, 24, 1, 24, true}, Case{"", 0, 32, 8, 80.0 / 24, false},
             Case{"\xc3\xa4\xc3\xb6", 0, 32, 1, 40.0 / 24, false}, // two letters, four bytes
         }) {
        // The fitted width is 10 px a letter plus 20 px, in tiles: "play" gives (4 * 10 + 20) / 24
        // = 2.5. A fallback other than 0 replaces the fitted width, as 11 does here. A result over
        // the maximum is cut to it and sets beyond. The minimum counts 10 px cells, so 8 gives the
        // empty label 80 px.
        const DynamicWidth w = getdynamicbuttonwidth(c.text, c.fallback, c.maximum, c.minimum);
        EXPECT_DOUBLE_EQ(w.width, c.width) << c.text;
        EXPECT_EQ(w.beyond, c.beyond) << c.text;
    }
    // The distance runs from centre to centre, half of each width. The first button has width 0
    // and is fitted to 2.5, the second keeps its given 5, which makes 3.75 tiles.
    EXPECT_DOUBLE_EQ(getdistancebetweenbuttons("play", "quit", 0, 5), (2.5 + 5) / 2);
    // This result is in pixels and has no extra 20 px: the longest entry has four letters once its
    // colour code is dropped, so 4 * 10 = 40.
    EXPECT_EQ(findmaxtextwidth({"ab", "$1,2abcd", "abc"}), 40);
    EXPECT_EQ(findmaxtextwidth({}), 0);
}

TEST_F(ButtonTest, ACreatedButtonCarriesItsSlotsAndNineEdges) {
    // A width of 0 asks for a fitted one, which is why the button comes back 2.5 tiles wide.
    const CreatedButton b = createbutton("start", 120, 48, 2, 0, 1, "play", "main");
    EXPECT_DOUBLE_EQ(b.width, 2.5);
    const ObjectRecord* r = getobject(b.id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, "Editor_editorbutton");
    EXPECT_EQ(r->strings[BUTTONFUNC], "start");
    EXPECT_EQ(r->strings[BUTTONID], "EditorButton");
    EXPECT_EQ(r->strings[BUTTONTEXT], "play");
    // With no colours in the options the button gets 3,2, both as stored text and as the colour on
    // display.
    EXPECT_EQ(r->strings[UI_CUSTOMCOLOUR], "3,2");
    EXPECT_EQ(r->values[ONLINE], 1);
    EXPECT_EQ(r->values[YORIGIN], 48);
    EXPECT_EQ(r->values[BUTTON_STOREDX], 120);
    EXPECT_EQ(r->values[XPOS], 120);
    EXPECT_EQ(r->values[BUTTON_DISABLED], 0);
    EXPECT_FALSE(r->flags[BUTTON_SLIDING]);
    // The body is drawn 8 px smaller than the button in both directions, so 2.5 tiles become a
    // scale of about 2.17 and 1 tile becomes about 0.67.
    EXPECT_DOUBLE_EQ(r->scaleX, 2.5 - 8.0 / 24);
    EXPECT_DOUBLE_EQ(r->scaleY, 1 - 8.0 / 24);
    EXPECT_EQ(shown(b.id), (PaletteColour{3, 2}));
    EXPECT_EQ(texts("main"), std::vector<std::string>{"play"});

    // The edges are made through host_specialcreate, and the order of creation matters because the
    // group below is read by index.
    const auto edges = engine().calls.of("host_specialcreate");
    std::vector<std::string> classes;
    for (const HostCall& c : edges)
        classes.push_back(c.text(0));
    EXPECT_EQ(classes, (std::vector<std::string>{"Editor_button_ul_edge", "Editor_button_u_edge",
                                                 "Editor_button_ur_edge", "Editor_button_l_edge",
                                                 "Editor_button_r_edge", "Editor_button_dl_edge",
                                                 "Editor_button_d_edge", "Editor_button_dr_edge",
                                                 "Editor_button_s_edge"}));
    // The group holds the button and its nine edges. The button comes first, so an edge's index
    // here is one more than its place in the class list: "u" is second there and group[2] here.
    const auto group = host_getbuttongroup("EditorButton");
    ASSERT_EQ(group.size(), 10u);
    const ObjectRecord* up = getobject(group[2]); // the "u" piece
    // On an edge the ONLINE slot holds the id of the button it belongs to, while on the button
    // itself it is 1.
    EXPECT_EQ(up->values[ONLINE], b.id);
    // XPOS and YPOS give the side the piece sits on, here straight up, and XVEL and YVEL carry the
    // button's width and height in tiles.
    EXPECT_EQ(up->values[XPOS], 0);
    EXPECT_EQ(up->values[YPOS], -1);
    EXPECT_EQ(up->values[XVEL], 2.5);
    EXPECT_EQ(up->values[YVEL], 1);
    // The top piece stretches with the button's width and the left piece with its height, so each
    // must take over the matching scale.
    EXPECT_EQ(up->scaleX, r->scaleX);
    EXPECT_EQ(getobject(group[4])->scaleY, r->scaleY); // "l"
}

TEST_F(ButtonTest, TheOptionalArgumentsReachTheButton) {
    ButtonOptions o;
    o.id = "MenuButton";
    o.c1 = 1;
    o.c2 = 4;
    o.disabled = true;
    o.selected = 1;
    o.tooltip = "tip";
    o.nocheckmark = true;
    o.sliding = true;
    // The width 6 is given, so no fitting happens and the scale is simply 6 tiles less 8 px.
    const ObjectRecord* r = getobject(createbutton("music", 0, 0, 2, 6, 1, "music", "s", o).id);
    EXPECT_EQ(r->strings[BUTTONID], "MenuButton");
    // Being selected changes only the colour on display. The button's own colours stay stored,
    // here as 1,4.
    EXPECT_EQ(r->strings[UI_CUSTOMCOLOUR], "1,4");
    EXPECT_EQ(r->values[BUTTON_DISABLED], 1);
    EXPECT_EQ(r->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(r->display.colour, (PaletteColour{4, 1})); // selected shows "toggle_on"
    EXPECT_EQ(r->strings[BUTTONTOOLTIP], "tip");
    EXPECT_TRUE(r->flags[BUTTON_NOCHECKMARK]);
    EXPECT_TRUE(r->flags[BUTTON_SLIDING]);
    EXPECT_DOUBLE_EQ(r->scaleX, 6 - 8.0 / 24);
}

TEST_F(ButtonTest, AnIconShowsInsteadOfTheLetters) {
    ButtonOptions o;
    o.icon = bicon("cog");
    const ObjectId id = createbutton("settings", 0, 0, 2, 2, 2, "settings", "main", o).id;
    EXPECT_TRUE(texts("main").empty());
    // The label is still stored although no letters are drawn for it.
    EXPECT_EQ(getobject(id)->strings[BUTTONTEXT], "settings");
    const HostCall icon = engine().calls.of("host_buttonicon").back();
    EXPECT_EQ(icon.num(0), id);
    EXPECT_EQ(icon.num(1), 7);
    EXPECT_EQ(icon.text(2), "main");
}

TEST_F(ButtonTest, ALabelWithoutLettersGoesToTheCustomFont) {
    struct Case {
        const char* text;
        bool forcecustom, custom;
    };
    for (const Case& c : {Case{"\xe2\x82\xac", false, true}, // the euro sign has no letter
                          Case{"ok\xff", false, true},       // nor has a stray byte
                          Case{"ok", true, true}, Case{"ok", false, false}}) {
        // Without this the letters of an earlier case would still be in the group and upset the
        // check for an empty one.
        host_letterclear("m");
        ButtonOptions o;
        o.forcecustom = c.forcecustom;
        const ObjectRecord* r = getobject(createbutton("x", 0, 0, 2, 3, 1, c.text, "m", o).id);
        EXPECT_EQ(r->flags[BUTTON_USECUSTOMFONT], c.custom) << c.text;
        // Letters and the custom font exclude each other: a label has letters on screen exactly
        // when the flag is off.
        EXPECT_EQ(texts("m").empty(), c.custom) << c.text;
    }
    // In the custom font the host measures the label, with an "M" of room.
    g_load.generaldata4->values[CUSTOMFONT] = 1;
    const CreatedButton b = createbutton("y", 0, 0, 2, 0, 1, "abc", "m");
    EXPECT_EQ(engine().calls.of("host_gettextwidth").back().text(0), "abcM");
    // The host measures in pixels, so the result is divided by the 24 px tile to give a width in
    // tiles.
    EXPECT_DOUBLE_EQ(b.width, host_gettextwidth("abcM", 16) / 24);
    EXPECT_FALSE(getobject(b.id)->flags[BUTTON_USECUSTOMFONT]); // the host draws BUTTONTEXT
}

TEST_F(ButtonTest, TogglesReadOnlyTheNumberOne) {
    struct Case {
        std::optional<std::string> value;
        int state;
    };
    for (const Case& c : {Case{"1", 1}, Case{"1.0", 1}, Case{"0", 0}, Case{"2", 0}, Case{"yes", 0},
                          Case{"", 0}, Case{std::nullopt, 0}}) {
        // The value is compared as a number, which is why "1.0" counts as on while "2", words and
        // an absent value are off. The icon list is ordered off first, then on.
        const ToggleState t = gettoggle(c.value, {"m_settings_grid_no", "m_settings_grid"});
        EXPECT_EQ(t.state, c.state) << c.value.value_or("absent");
        EXPECT_EQ(t.colour, c.state ? "toggle_on" : "editorui");
        EXPECT_EQ(t.icon, c.state ? "m_settings_grid" : "m_settings_grid_no");
    }
    // Without a list of icon names there is no icon to choose, even when the toggle is on.
    EXPECT_FALSE(gettoggle("1").icon);
}

TEST_F(ButtonTest, ToggleColourOrInEditionMItsIcon) {
    const std::vector<std::string> icons{"m_settings_grid_no", "m_settings_grid"};
    const ObjectId id = createbutton("grid", 0, 0, 2, 4, 1, "grid", "s").id;
    updatebuttoncolour(id, "1", icons);
    EXPECT_EQ(getobject(id)->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(shown(id), (PaletteColour{4, 1}));

    setbuild("m");
    // The value is the opposite of the button's present state, so the unchanged state below shows
    // that only the icon was touched.
    updatebuttoncolour(id, "0", icons);
    EXPECT_EQ(getobject(id)->values[BUTTON_SELECTED], 1); // state and colour stay
    EXPECT_EQ(shown(id), (PaletteColour{4, 1}));
    const HostCall icon = engine().calls.of("host_updatebuttonicon").back();
    EXPECT_EQ(icon.num(1), 36);
    updatebuttoncolour(id, "0"); // without icons as elsewhere
    EXPECT_EQ(getobject(id)->values[BUTTON_SELECTED], 0);
    EXPECT_EQ(shown(id), (PaletteColour{3, 2}));
}

TEST_F(ButtonTest, MakeSelectionMarksOneOptionAndSkipsPlaceholders) {
    const ObjectId a = createbutton("a", 0, 0, 2, 2, 1, "a", "s").id;
    const ObjectId b = createbutton("b", 0, 0, 2, 2, 1, "b", "s").id;
    makeselection({"a", "b"}, 1);
    // The mark leaves out the first selection, so only the lookups made by the next call are
    // searched for "_x".
    const size_t mark = engine().calls.mark();
    // The choice counts from 1, and a name starting with an underscore still takes up a place.
    // Choice 3 is therefore "b", though "_x" is never looked up.
    makeselection({"_x", "a", "b"}, 3);
    EXPECT_EQ(getobject(a)->values[BUTTON_SELECTED], 0);
    EXPECT_EQ(getobject(b)->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(shown(b), (PaletteColour{4, 1}));
    EXPECT_EQ(shown(a), (PaletteColour{3, 2}));
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_getbutton") {
            EXPECT_NE(c.text(0), "_x");
        }

    // A hidden button keeps its colour, except in the palette's list.
    getobject(a)->visible = false;
    makeselection({"a", "b"}, 1);
    EXPECT_EQ(getobject(a)->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(shown(a), (PaletteColour{3, 2}));
    g_load.editor->strings[MENU] = "currobjlist";
    // The same choice is made again, so the new colour of the hidden button can only come from the
    // changed MENU value.
    makeselection({"a", "b"}, 1);
    EXPECT_EQ(shown(a), (PaletteColour{4, 1}));
    // A choice past the options leaves none chosen.
    makeselection({"a", "b"}, 5);
    EXPECT_EQ(getobject(a)->values[BUTTON_SELECTED], 0);
    EXPECT_EQ(getobject(b)->values[BUTTON_SELECTED], 0);
}

TEST_F(ButtonTest, SlidersScaleUpInEditionM) {
    for (const char* build : {"", "m"}) {
        setbuild(build);
        // Taken anew in each round, so that the objects made for the other edition are not
        // counted.
        const size_t mark = engine().calls.mark();
        slider("music", 200, 100, 8, {1, 2}, {0, 3}, "SettingsButton", 0, 100, 40);
        size_t made = 0;
        for (const HostCall& c : engine().calls.since(mark))
            made += c.fn == "host_create";
        EXPECT_EQ(made, 2u);
        const auto group = host_getbuttongroup("SettingsButton");
        ASSERT_EQ(group.size(), 2u);
        const ObjectRecord* bar = getobject(group[0]);
        const ObjectRecord* knob = getobject(group[1]);
        // Edition "m" multiplies both scales by 1.75, so the bar's 8 becomes 14. The multiplier is
        // also kept in slot 12 of the bar.
        const double m = std::string(build) == "m" ? 1.75 : 1;
        EXPECT_EQ(bar->className, "Editor_slider");
        EXPECT_DOUBLE_EQ(bar->scaleX, 8 * m);
        EXPECT_DOUBLE_EQ(bar->scaleY, m);
        EXPECT_EQ(bar->values[12], m);
        EXPECT_EQ(bar->values[SLIDER_MIN], 0);
        EXPECT_EQ(bar->values[SLIDER_CURR], 40);
        EXPECT_EQ(bar->values[SLIDER_MAX], 100);
        EXPECT_EQ(bar->strings[BUTTONFUNC], "music");
        EXPECT_EQ(bar->strings[UI_CUSTOMCOLOUR], "1,2");
        EXPECT_EQ(knob->className, "Editor_sliderknob");
        EXPECT_DOUBLE_EQ(knob->scaleX, m);
        // The knob is tied to its bar through the bar's fixed value, not through its place in the
        // group.
        EXPECT_EQ(knob->values[SLIDERKNOB_OWNER], bar->fixed);
        EXPECT_EQ(knob->strings[UI_CUSTOMCOLOUR], "0,3");
        // The knob starts one tile left of zero, whatever x was asked for the slider.
        EXPECT_EQ(knob->x, -24);
        // Both rounds use the same group name, so the pieces must go before the next round expects
        // exactly two.
        host_delete("SettingsButton");
    }
}

TEST_F(ButtonTest, RewrittenLabels) {
    const ObjectId id = createbutton("lang", 50, 20, 2, 6, 1, "english", "settings").id;
    // A second button with the same function name: an update by name has to reach both.
    createbutton("lang", 50, 60, 2, 6, 1, "english", "settings");
    updatebuttontext("lang", "suomi", "settings");
    EXPECT_EQ(engine().calls.count("host_buttonletterclear"), 2u);
    // With letters the stored label stays; the letters say the new one.
    EXPECT_EQ(getobject(id)->strings[BUTTONTEXT], "english");
    EXPECT_EQ(texts("settings"), (std::vector<std::string>{"suomi", "suomi"}));

    g_load.generaldata4->values[CUSTOMFONT] = 1;
    // In the custom font the stored label is what gets drawn, so it is replaced, colour code
    // included.
    updatebuttontext("lang", "$1,2dansk", "settings");
    EXPECT_EQ(getobject(id)->strings[BUTTONTEXT], "$1,2dansk");

    // The index counts from 0, so 1 picks "b_id". An index past the end, such as 2 below, falls
    // back to the text for "-".
    updatebuttontext_fromlist(1, "lang", "settings", {"a_id", "b_id"});
    EXPECT_EQ(getobject(id)->strings[BUTTONTEXT], langtext("b_id"));
    updatebuttontext_fromlist(2, "lang", "settings", {"a_id", "b_id"});
    EXPECT_EQ(getobject(id)->strings[BUTTONTEXT], langtext("-"));
    // No button of that id: nothing happens.
    const size_t drawn = engine().calls.count("host_letter");
    updatebuttontext("none", "x", "settings");
    EXPECT_EQ(engine().calls.count("host_letter"), drawn);
}

TEST(ButtonTextTest, EraseAndColourCodes) {
    EXPECT_EQ(erase("abc"), "ab");
    EXPECT_EQ(erase(""), "");
    // Only a complete code of a dollar sign, digit, comma and digit is removed. A letter in place
    // of a digit, or a code cut short, stays in the text.
    EXPECT_EQ(prunecolourcodes("$1,2red$0,3 and"), "red and");
    EXPECT_EQ(prunecolourcodes("$a,2x$1,"), "$a,2x$1,");
    EXPECT_EQ(bicon("r_arrow"), 3);
    EXPECT_FALSE(bicon("nothing"));
}

TEST_F(ButtonTest, ScrollAreaIsTheListsHeight) {
    const ObjectId a = createbutton("a", 0, 100, 2, 4, 1, "a", "s").id;
    const ObjectId b = createbutton("b", 0, 300, 2, 4, 2, "b", "s").id;
    scrollarea({a, b});
    // The area runs from the top edge of the first button to the bottom edge of the last: 100 - 8
    // = 92 and 300 + 20 = 320, which makes 228.
    const double top = 100 - (1 - 8.0 / 24) * 12, bottom = 300 + (2 - 8.0 / 24) * 12;
    EXPECT_DOUBLE_EQ(g_load.editor->values[SCROLLAREA], bottom - top);
    // An empty list sets the area back to 0, so an earlier height does not linger, and leaves a
    // line in the log.
    scrollarea({});
    EXPECT_EQ(g_load.editor->values[SCROLLAREA], 0);
    EXPECT_EQ(engine().log.back(), "No list");
}

} // namespace rg

namespace rg {

TEST_F(ButtonTest, TheUndoHintShowsIconsAndWordsAndGoesWhole) {
    g_load.generaldata->strings[LANG] = "en";
    undotooltip(1);
    const auto parts = host_findspecial("UndoTooltip");
    std::vector<std::string> classes;
    for (ObjectId id : parts)
        classes.push_back(getobject(id)->className);
    // Icons and words alternate, so parts[0] and parts[1] belong to undo and parts[2] and parts[3]
    // to restart.
    EXPECT_EQ(classes, (std::vector<std::string>{"ControlIcon", "customsprite", "ControlIcon",
                                                 "customsprite"}));
    const ObjectRecord* undo = getobject(parts[0]);
    const ObjectRecord* word = getobject(parts[1]);
    EXPECT_DOUBLE_EQ(undo->x, g_load.screenw / 2.0 - 6 * 24);
    EXPECT_DOUBLE_EQ(undo->y, 0.8 * 24);
    EXPECT_DOUBLE_EQ(word->x, undo->x + 1.6 * 24);
    EXPECT_EQ(word->values[ZLAYER], 30);
    EXPECT_EQ(getobject(parts[3])->direction, 1);
    // In English the words are sprites, not letters. The restart word is loaded for direction 1,
    // which its object must also have in order to show it.
    const auto sprites = engine().calls.of("host_loadsprite");
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[1].text(1), "button_restart_0");
    EXPECT_EQ(sprites[1].num(2), 1);
    EXPECT_EQ(engine().calls.of("host_particles").size(), 4u);

    undotooltip(0);
    EXPECT_TRUE(host_findspecial("UndoTooltip").empty());
    // The call list keeps growing: four particle calls on showing and four more on hiding make 8.
    EXPECT_EQ(engine().calls.of("host_particles").size(), 8u);
    // The letter group is cleared on removal even though the English hint has no letters in it.
    EXPECT_EQ(engine().calls.of("host_letterclear").back().text(0), "UndoTooltip");
}

TEST_F(ButtonTest, TheUndoHintInOtherLanguagesAndEditionM) {
    writeuserfile("Languages/lang_zz.txt", "[texts]\nundo=kumoa\nrestart=alusta\n");
    g_load.generaldata->strings[LANG] = "zz";
    std::vector<std::string> made;
    // The hook takes over the making of the icons. It must store the group name in BUTTONID, as
    // this is how the hint's objects are found again.
    setundohinticons([&](auto& action, bool gamepad, double x, double y, auto& group) {
        made.push_back(action + (gamepad ? " pad" : " keys"));
        const ObjectId id = host_specialcreate("ControlIcon");
        getobject(id)->strings[BUTTONID] = group;
        getobject(id)->x = x;
        getobject(id)->y = y;
        return id;
    });
    undotooltip(1);
    EXPECT_EQ(made, (std::vector<std::string>{"undo keys", "restart keys"}));
    // In a language other than English the words come from the language file and are drawn as
    // letters.
    EXPECT_EQ(texts("UndoTooltip"), (std::vector<std::string>{"kumoa", "alusta"}));
    undotooltip(0);
    EXPECT_TRUE(texts("UndoTooltip").empty());
    EXPECT_TRUE(host_findspecial("UndoTooltip").empty());
    // The hook refers to the local list above, so it has to be taken away before this test ends.
    setundohinticons(nullptr);

    // Edition "m": two arrows, which the removal finds too.
    setbuild("m");
    undotooltip(1);
    const auto arrows = host_findspecial("UndoTooltip");
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(getobject(arrows[0])->className, "Editor_ebutton_icon");
    EXPECT_EQ(getobject(arrows[0])->strings[1], "UndoTooltip");
    EXPECT_DOUBLE_EQ(getobject(arrows[0])->y, 2.5 * 24);
    EXPECT_EQ(getobject(arrows[0])->direction, 3);
    EXPECT_EQ(getobject(arrows[1])->direction, 2);
    undotooltip(0);
    EXPECT_TRUE(host_findspecial("UndoTooltip").empty());
}

} // namespace rg
