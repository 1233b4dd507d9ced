// The editor tutorials: the runtime's wrap rules, cursor lookup and slide loading, the grid
// operations of the slides, and every tutorial walked by its buttons from its first slide to
// its end, with the editor as it was afterwards.
#include "editor_fixture.hpp"

#include "Editor/Tutorials/tutodata.hpp"
#include "Editor/editor_objectlist.hpp"
#include "Editor/editor_tutorial.hpp"
#include "engine/run_editor.hpp"
#include "engine/tutorialhost.hpp"
#include "host/buttons.hpp"
#include "menus/buttons.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <cstdio>
#include <map>
#include <set>

namespace rg {

namespace {

// ---- The wrap rules --------------------------------------------------------------------------

struct WrapCase {
    // Names the rule in the failure message, so a broken row can be told from its neighbours.
    const char* what;
    std::string text;
    // In the same unit as the width estimate, which takes 8 for a byte of plain text: ten bytes
    // fit a limit of 80, eleven do not.
    double limit;
    // Chooses the break rules: "tha" drops the breaks at spaces and marks, "fr" keeps ? with its
    // word, and "zh" breaks after a closing mark late in the line.
    std::string lang;
    // The exact lines expected, in order. An empty string stands for a blank line, and the space
    // or ^ at which a line was broken belongs to neither side.
    std::vector<std::string> lines;
};

// "abcdefghi x" is eleven bytes, so its estimate is 88: at limit 88 it stays whole, at 80 it is
// broken at the space. Where the text has no permitted break, as with the Thai rows, the overlong
// line is returned as it is instead of being cut inside a word. Control marks are handled only
// when a text is too long, which is why "ab^cd" at 1000 keeps its ^.
TEST(TutorialWrap, RulesTable) {
    const WrapCase cases[] = {
        {"estimate equal to the limit: one line", "abcdefghi x", 88, "en", {"abcdefghi x"}},
        {"one byte over: broken at the space", "abcdefghi x", 80, "en", {"abcdefghi", "x"}},
        {"a space early in the line is no break", "ab cdefghijk", 80, "en", {"ab cdefghijk"}},
        {"forced break", "ab^cd", 8, "en", {"ab", "cd"}},
        {"two forced breaks give an empty line", "ab^^cd", 8, "en", {"ab", "", "cd"}},
        {"a short text keeps its ^", "ab^cd", 1000, "en", {"ab^cd"}},
        {"break after a closing mark", "abcdefghi!xy", 80, "en", {"abcdefghi!", "xy"}},
        {"Thai: no break at a space", "abcdefghi x", 80, "tha", {"abcdefghi x"}},
        {"Thai: no break after a mark", "abcdefghi!xy", 80, "tha", {"abcdefghi!xy"}},
        {"Thai: ^ still breaks", "abcdefghi^x", 80, "tha", {"abcdefghi", "x"}},
        {"English breaks before ?", "abcdefghi ?x", 80, "en", {"abcdefghi", "?x"}},
        {"French keeps ? with its word", "abcdefghi ?x", 80, "fr", {"abcdefghi ?", "x"}},
        {"English breaks before »", "abcdefghi »x", 80, "en", {"abcdefghi", "»x"}},
        {"French keeps a space after «", "abcdefgh« xy", 80, "fr", {"abcdefgh« xy"}},
        {"English may break after «", "abcdefgh« xy", 80, "en", {"abcdefgh«", "xy"}},
        {"CJK: break after a closing mark past 3/4",
         "一二三。四五",
         100,
         "zh",
         {"一二三。", "四五"}},
        {"CJK: no break after a mark before 3/4", "一。二三四五", 100, "zh", {"一。二三四五"}},
        {"CJK: a group of marks stays whole",
         "一二三！）。四五",
         100,
         "zh",
         {"一二三！）。", "四五"}},
        {"a ~ is a soft break and never shown", "abcdefghij~kl", 80, "en", {"abcdefghij", "kl"}},
        {"an early ~ is dropped", "ab~cdefghijkl", 80, "en", {"abcdefghijkl"}},
        // Texts that hold letters like the mark codes are never rewritten.
        {"underscored letters stay as written",
         "ab_Fcdefgh ij_A",
         80,
         "en",
         {"ab_Fcdefgh", "ij_A"}},
    };
    // Uses EXPECT, so one broken rule does not hide the result of the rows after it.
    for (const WrapCase& c : cases)
        EXPECT_EQ(tutotext_lines(c.text, c.limit, c.lang), c.lines) << c.what;
}

// The fallback runs one way: "n" takes its own text, then the pad's, then the base; "gpad" takes
// its own, then the base, and does not look at the n text. The third row shows it: with no pad
// text and "a_n" given, gpad still yields "a".
TEST(TutorialText, VariantsByBuildType) {
    const struct {
        TutoText text;
        std::string keyboard, gpad, n;
    } cases[] = {
        {TutoText("a"), "a", "a", "a"},
        {TutoText("a", "a_gpad"), "a", "a_gpad", "a_gpad"},
        {TutoText("a", "", "a_n"), "a", "a", "a_n"},
        {TutoText("a", "a_gpad", "a_n"), "a", "a_gpad", "a_n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text.pick("keyboard"), c.keyboard);
        EXPECT_EQ(c.text.pick("gpad"), c.gpad);
        EXPECT_EQ(c.text.pick("n"), c.n);
    }
}

// Number 1 maps to "intro" and 2 to 10 map to "tutorial" plus the number. A number past ten, a
// missing number and an unrelated function give an empty id, which callers can take as "no
// tutorial here".
TEST(TutorialText, HelpButtonsPairByNumber) {
    EXPECT_EQ(tutorial_forbutton("editor_tutorial1"), "intro");
    EXPECT_EQ(tutorial_forbutton("editor_tutorial2"), "tutorial2");
    EXPECT_EQ(tutorial_forbutton("editor_tutorial10"), "tutorial10");
    EXPECT_EQ(tutorial_forbutton("editor_tutorial11"), "");
    EXPECT_EQ(tutorial_forbutton("editor_tutorial"), "");
    EXPECT_EQ(tutorial_forbutton("return"), "");
}

// ---- A game with the editor open -------------------------------------------------------------

class Tutorial : public EditorTest {
  protected:
    // English is set before a tutorial loads, because the tests compare the wording shown. The
    // registry is asked for here since RegistryHoldsTheTenTutorialsWithTheirSlides reads
    // g_tutorial.tutodata without loading a tutorial first.
    void SetUp() override {
        EditorTest::SetUp();
        g_load.generaldata->strings[LANG] = "en";
        tutorial_registry();
    }
    // Keeps the palette's order, so comparing two results also catches entries that were put back
    // in another order.
    static std::vector<std::string> palettenames() {
        std::vector<std::string> out;
        for (const PaletteEntry& p : g_editor.editor_currobjlist)
            out.push_back(p.name);
        return out;
    }
    // Collects the live special objects of one exact class, in the order of the object list; the
    // tests rely on that order when they take the first or second arrow. The pointers belong to
    // the engine, so fetch them again after a step that creates or destroys objects.
    static std::vector<ObjectRecord*> special(const std::string& cls) {
        std::vector<ObjectRecord*> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (ObjectRecord* r = getobject(id); r && r->className == cls) out.push_back(r);
        return out;
    }
    // Filters on the button id "tutorial", so the buttons of a menu or the editor beneath are not
    // counted as the slide's. The result follows creation order on the slide, as in {"cont",
    // "skip"} for the first slide of the intro.
    static std::vector<std::string> slidebuttons() {
        std::vector<std::string> out;
        for (ObjectRecord* r : special("Editor_editorbutton"))
            if (r->strings[BUTTONID] == "tutorial") out.push_back(r->strings[BUTTONFUNC]);
        return out;
    }
    // Presses the slide's button under the menu cursor, as the player's press does.
    static void press() { ASSERT_TRUE(engine_presscursor()) << tutorial_currentslide(); }
    // What the level maker had before a tutorial and must find again after it.
    struct EditorSnapshot {
        // A multiset, because the order of units is of no interest here while two equal units in
        // one cell must still count as two.
        std::multiset<Placed> grid;
        std::vector<std::string> palette;
        std::array<std::string, HOTBAR_SLOTS> hotbar;
        // These have no initial values, so a number added here must also be filled in snapshot();
        // otherwise the comparison reads an indeterminate value.
        int hotbarslot, cursorx, cursory, layer, tool, brushdir, roomw, roomh;
        std::string brush, levelname;
        // Only the number of undo groups is kept: enough to notice steps a tutorial left behind or
        // threw away, but not a change inside a group.
        size_t undogroups;
        // The whole menu stack, so a tutorial that ends one menu too deep or too shallow is
        // noticed even where the same menu is on top.
        std::vector<std::string> menus;
        // Compares member by member, so a field added above joins the check without further code.
        bool operator==(const EditorSnapshot&) const = default;
    };

    // Gathers the state from the places that hold it: the palette and undo buffer, the host's
    // hotbar and cursor, and the loaded game's brush, direction and room size. Everything is
    // copied, so the result stays valid while a tutorial overwrites the originals.
    static EditorSnapshot snapshot() {
        EditorSnapshot s;
        s.grid = grid();
        for (const PaletteEntry& p : g_editor.editor_currobjlist)
            s.palette.push_back(p.name);
        s.hotbar = g_editorhost.hotbar;
        s.hotbarslot = g_editorhost.hotbarslot;
        s.cursorx = g_editorhost.cursorx;
        s.cursory = g_editorhost.cursory;
        s.layer = editor_layer();
        s.tool = editor_tool();
        s.brushdir = static_cast<int>(g_load.editor->values[EDITORDIR]);
        s.roomw = g_load.roomsizex;
        s.roomh = g_load.roomsizey;
        s.brush = g_load.editor_selector->strings[NAME];
        s.levelname = g_editorhost.ld.get("general", "name");
        s.undogroups = g_editorundo.undobuffer_editor.size();
        s.menus = g_menu.menu;
        return s;
    }
    // Takes a position from calls.mark() and returns the first argument of the alerts recorded
    // after it, which keeps alerts raised by the set-up out of the comparison.
    std::vector<std::string> alerts(size_t since) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(since))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
};

// Every tutorial: its id, its slides in the order its buttons lead through them.
struct Walk {
    // The id given to tutorial_load and the key in g_tutorial.tutodata.
    std::string id;
    // Compared in order with the slides really visited, and as a plain set with the slides
    // registered, so a new slide has to be added here at its right place.
    std::vector<std::string> slides;
};

// Builds slide1 up to the given number, putting an extra name straight after the number it is
// keyed by. numbered(13, {{9, "slide9plus"}}) gives fourteen names, with slide9plus between slide9
// and slide10.
std::vector<std::string> numbered(int last, std::map<int, std::string> extraafter = {}) {
    std::vector<std::string> out;
    for (int n = 1; n <= last; ++n) {
        out.push_back("slide" + std::to_string(n));
        if (auto it = extraafter.find(n); it != extraafter.end()) out.push_back(it->second);
    }
    return out;
}

// Two lettered slides join the fourteen numbered ones: slide4b follows slide4 through the map, and
// slide5b is inserted in front of slide6, that is after slide5. That makes sixteen slides.
std::vector<std::string> tutorial2slides() {
    auto s = numbered(14, {{4, "slide4b"}});
    s.insert(std::find(s.begin(), s.end(), "slide6"), "slide5b");
    return s;
}

// Built once on first use, so the reference stays good for the rest of the run. The lengths, 16,
// 16, 16, 16, 19, 8, 10, 14, 11 and 9, match the counts of select presses with which the test of
// the built game plays the tutorials, so a change of length concerns both tables.
const std::vector<Walk>& walks() {
    static const std::vector<Walk> w = {
        {"intro", numbered(16)},     {"tutorial2", tutorial2slides()},
        {"tutorial3", numbered(16)}, {"tutorial4", numbered(16)},
        {"tutorial5", numbered(19)}, {"tutorial6", numbered(8)},
        {"tutorial7", numbered(10)}, {"tutorial8", numbered(13, {{9, "slide9plus"}})},
        {"tutorial9", numbered(11)}, {"tutorial10", numbered(9)},
    };
    return w;
}

// A level maker's work in progress: a few units, a turned brush, another tool and layer, a
// filled hotbar on its third slot.
void editsomething() {
    // Two units of different class and direction go on the grid first, so a restore that lost a
    // unit or its direction shows up in the snapshot.
    editor_setcursor(4, 4);
    editor_setbrush("rock", 1);
    editor_action("place");
    editor_setcursor(5, 6);
    editor_setbrush("text_vazu", 0);
    editor_action("place");
    // Two steps to the right take the hotbar from slot 0 to slot 2, away from the slot a fresh
    // editor starts on.
    editor_action("scrollright_hotbar");
    editor_action("scrollright_hotbar");
    // This brush is chosen but not placed, so the brush to be restored differs from both units on
    // the grid.
    editor_setbrush("flag", 2);
    editor_action("tool_line");
    editor_action("layer2");
    editor_setcursor(7, 3);
}

// Checks the registry against the walks in both directions: equal counts and equal name sets mean
// that neither an unlisted tutorial or slide nor a missing one gets by.
TEST_F(Tutorial, RegistryHoldsTheTenTutorialsWithTheirSlides) {
    ASSERT_EQ(g_tutorial.tutodata.size(), walks().size());
    for (const Walk& w : walks()) {
        auto t = g_tutorial.tutodata.find(w.id);
        // Must stop the test here, as the iterator is dereferenced below.
        ASSERT_NE(t, g_tutorial.tutodata.end()) << w.id;
        std::set<std::string> names;
        for (const auto& [name, slide] : t->second.slides) {
            names.insert(name);
            ASSERT_TRUE(slide.structure) << w.id << " " << name;
            // at() throws when a slide has no default grid, which fails the test as a missing grid
            // should.
            const CursorGrid& grid = slide.structure->grids.at(DEFAULT_GRID);
            // One row of buttons on each slide, which agrees with CursorLookupOfTheSlideGrid,
            // where a look at row 1 finds nothing.
            ASSERT_EQ(grid.size(), 1u) << w.id << " " << name;
        }
        EXPECT_EQ(names, std::set<std::string>(w.slides.begin(), w.slides.end())) << w.id;
    }
}

// Each round opens an editor, leaves work in it, walks one tutorial with presses alone, and then
// compares the editor with the snapshot. The comparison covers the work itself as well as the
// slide objects, flags and palette marks a tutorial could leave behind.
TEST_F(Tutorial, EveryTutorialWalksToItsEndAndLeavesTheEditorAsItWas) {
    for (const Walk& w : walks()) {
        SCOPED_TRACE(w.id);
        // A fresh editor for each tutorial, so that the edits of the round before do not pile up
        // in this one.
        editor_open(nullptr);
        editsomething();
        // Has to come after the edits and before the load, because a running tutorial replaces the
        // grid and the palette with its own.
        const EditorSnapshot before = snapshot();
        tutorial_load("slide1", w.id);
        std::vector<std::string> seen;
        // The longest tutorial has 19 slides, so 40 is ample. A tutorial that went round in
        // circles would run out of guard and fail the comparison of slides instead of hanging.
        for (size_t guard = 0; tutorial_running() && guard < 40; ++guard) {
            // Name and texts are read before the press, since the press moves on to another slide
            // or ends the tutorial.
            seen.push_back(tutorial_currentslide());
            for (const std::string& line : g_tutorial.texts)
                EXPECT_EQ(line.find("not found"), std::string::npos) << seen.back();
            // A slide without a button of its own could not be left with the select key.
            EXPECT_FALSE(slidebuttons().empty()) << seen.back();
            press();
        }
        // Equal lists prove the order, that no slide was visited twice, and that the guard did not
        // cut the walk short.
        EXPECT_EQ(seen, w.slides);
        EXPECT_FALSE(tutorial_running());
        // The current tutorial and slide are kept as strings on this object, and empty strings are
        // what "no tutorial" looks like there.
        EXPECT_EQ(g_load.editor4->strings[TUTORIAL], "");
        EXPECT_EQ(g_load.editor4->strings[TUTORIALSLIDE], "");
        EXPECT_TRUE(slidebuttons().empty());
        EXPECT_TRUE(special("Tutorial_arrow_base").empty());
        EXPECT_TRUE(snapshot() == before);
        // The grid, the palette and further down the hotbar are already part of the snapshot;
        // comparing them again makes a failure print what differs, where the line above can say no
        // more than false.
        EXPECT_EQ(grid(), before.grid);
        EXPECT_EQ(palettenames(), before.palette);
        // The palette's marks of its keys and classes are those of the palette given back.
        std::set<std::string> keys, classes, marked, markedclasses;
        // Builds what the marks should be from the restored palette itself: its ids and its
        // classes.
        for (const PaletteEntry& p : g_editor.editor_currobjlist) {
            keys.insert(p.id);
            classes.insert(p.object);
        }
        // The keys of objectreference are palette ids and those of tilereference are classes.
        // Comparing as sets finds both a mark left by the tutorial's palette and a mark lost from
        // the level maker's.
        for (const auto& [k, v] : g_editor.objlistdata.objectreference)
            marked.insert(k);
        for (const auto& [c, v] : g_editor.objlistdata.tilereference)
            markedclasses.insert(c);
        EXPECT_EQ(marked, keys);
        EXPECT_EQ(markedclasses, classes);
        EXPECT_EQ(g_editorhost.hotbar, before.hotbar);
        // The flag for showing sample text and the host's disabled buttons and backdrop are
        // outside the snapshot, so they are checked separately.
        EXPECT_EQ(g_load.generaldata5->values[TUTORIAL_SHOWTEXT], 0);
        EXPECT_FALSE(g_tutorialhost.buttonsdisabled);
        EXPECT_FALSE(g_tutorialhost.backdrop);
        expectinstep();
    }
}

TEST_F(Tutorial, IntroSkippedOnItsFirstSlideEndsAtOnceAndStoresFirstTime) {
    editsomething();
    const EditorSnapshot before = snapshot();
    // Shows that the setting starts out unset; without this the next check could pass on a value
    // left from before.
    EXPECT_EQ(host_read("settings", "editor", "firsttime"), "");
    tutorial_load("slide1", "intro");
    // Stored as soon as the intro starts, not when it is finished, so a player who skips it has
    // still had the first time.
    EXPECT_EQ(host_read("settings", "editor", "firsttime"), "1");
    EXPECT_EQ(slidebuttons(), (std::vector<std::string>{"cont", "skip"}));
    // The cursor starts on "cont"; one step right is "skip".
    engine_movemenucursor(1, 0);
    // The cursor is on "skip" by now, so this press ends the tutorial where the same press on
    // "cont" would have gone to slide2.
    press();
    EXPECT_FALSE(tutorial_running());
    // The way out by skipping gives back the same work as the walk to the end does.
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(host_read("settings", "editor", "firsttime"), "1");
}

// Looks for signs of the first slide having been built twice during the start: doubled buttons,
// doubled lines of text or a second call to the host.
TEST_F(Tutorial, StartingThroughALoadLeavesOneSetOfSlideObjects) {
    tutorial_load("slide1", "intro");
    EXPECT_EQ(tutorial_currentslide(), "slide1");
    // "cont" and "skip"; a second set would make four.
    EXPECT_EQ(slidebuttons().size(), 2u);
    // Title, two texts: each line once.
    std::multiset<std::string> lines(g_tutorial.texts.begin(), g_tutorial.texts.end());
    // Goes through a multiset, so a line drawn twice is met with a count of 2.
    for (const std::string& l : lines)
        EXPECT_EQ(lines.count(l), 1u) << l;
    EXPECT_EQ(g_tutorial.texts.front(), "Your first level");
    // Counts the recorded calls of this game, so a start that ran its opening step twice would
    // give 2.
    EXPECT_EQ(engine().calls.count("host_disablebuttons"), 1u);
}

// The next slide is the first number in the name, plus one, whatever letters follow it. Lettered
// slides are therefore not reached this way: from slide4 the rule gives slide5, and slide4b has to
// be named by its button.
TEST_F(Tutorial, NextSlideFollowsTheFirstNumberOfTheSlideName) {
    tutorial_load("slide1", "tutorial2");
    // slide13 shows that the number is read with all its digits, since a reading of 1 would lead
    // to slide2. The empty name counts as 0 and so leads to slide1.
    const std::pair<const char*, const char*> cases[] = {
        {"slide4b", "slide5"}, {"slide5b", "slide6"}, {"slide13", "slide14"}, {"", "slide1"}};
    for (const auto& [from, to] : cases) {
        // Writes the name straight into the state without loading that slide, which lets the rule
        // be tried from a place of choice.
        g_load.editor4->strings[TUTORIALSLIDE] = from;
        tutorial_nextslide();
        EXPECT_EQ(tutorial_currentslide(), to) << from;
    }
    // Ends one tutorial before starting the next, so the second start saves the level maker's
    // editor and not a tutorial's.
    tutorial_end();
    tutorial_load("slide1", "tutorial8");
    g_load.editor4->strings[TUTORIALSLIDE] = "slide9plus";
    tutorial_nextslide();
    EXPECT_EQ(tutorial_currentslide(), "slide10");
    tutorial_end();
}

TEST_F(Tutorial, AMissingSlideOrTutorialChangesNothingButTheCursor) {
    tutorial_load("slide1", "tutorial9");
    const auto buttons = slidebuttons();
    const auto texts = g_tutorial.texts;
    // A column that is not the starting one, so the reset to 0 by the failed load can be seen.
    g_load.editor2->values[MENU_XPOS] = 3;
    // With no tutorial named, the load stays within the running one. tutorial9 ends at slide11, so
    // slide99 does not exist and the slide on screen has to stay.
    tutorial_load("slide99");
    EXPECT_EQ(tutorial_currentslide(), "slide1");
    EXPECT_EQ(slidebuttons(), buttons);
    EXPECT_EQ(g_tutorial.texts, texts);
    EXPECT_EQ(g_load.editor2->values[MENU_XPOS], 0);
    EXPECT_EQ(g_load.generaldata2->values[INMENU], 1);
    // A press the slide has no handler for, and an unknown tutorial, are ignored.
    tutorial_buttonpress("skip");
    EXPECT_EQ(tutorial_currentslide(), "slide1");
    tutorial_end();
    // Taken after the end, when the editor is the level maker's again, to show that the unknown id
    // does not disturb it.
    const EditorSnapshot before = snapshot();
    tutorial_load("slide1", "nosuchtutorial");
    EXPECT_FALSE(tutorial_running());
    EXPECT_TRUE(slidebuttons().empty());
    EXPECT_TRUE(snapshot() == before);
}

// The lookup takes tutorial, slide, column, row and build type, and gives back the button's
// function with the size of the grid: {"cont", 2, 1, 0, 0} is "cont" in a grid two columns wide
// and one row high.
TEST_F(Tutorial, CursorLookupOfTheSlideGrid) {
    tutorial_load("slide1", "intro");
    EXPECT_EQ(tutomenu_position("intro", "slide1", 0, 0, "1"), (TutoPosition{"cont", 2, 1, 0, 0}));
    EXPECT_EQ(tutomenu_position("intro", "slide1", 1, 0, "n"), (TutoPosition{"skip", 2, 1, 0, 0}));
    // One column past the row's end: no function, but the row's real sizes.
    EXPECT_EQ(tutomenu_position("intro", "slide1", 2, 0, "1"), (TutoPosition{"", 2, 1, 0, 0}));
    // Past the last row there is no row to measure, so even the sizes fall back to those of a
    // default TutoPosition.
    EXPECT_EQ(tutomenu_position("intro", "slide1", 0, 1, "1"), TutoPosition{});
    // Marks the place so that just the alert of the lookup below is compared.
    const size_t mark = engine().calls.mark();
    // An unknown tutorial gives the same empty answer as an empty place, but also raises one
    // alert, which tells a wrong id from a mere miss.
    EXPECT_EQ(tutomenu_position("nosuch", "slide1", 0, 0, "1"), TutoPosition{});
    EXPECT_EQ(alerts(mark), (std::vector<std::string>{"nosuch has no structurelist!"}));
    tutorial_end();
}

// Walks through the order of precedence: the "n" edition first, then a pad together with pad
// prompts, and the keyboard for the rest.
TEST_F(Tutorial, BuildTypeFollowsEditionAndGamepad) {
    EXPECT_EQ(tutorial_buildtype(), "keyboard");
    engine().options.gamepad = true;
    engine().options.gamepad_profile = false; // a pad without a known profile counts
    g_load.generaldata2->values[BUTTONPROMPTTYPE] = 1;
    EXPECT_EQ(tutorial_buildtype(), "gpad");
    // The pad is still there, but prompts of type 0 bring the keyboard texts back, so a connected
    // pad alone is not enough.
    g_load.generaldata2->values[BUTTONPROMPTTYPE] = 0;
    EXPECT_EQ(tutorial_buildtype(), "keyboard");
    // With the same settings that just gave "keyboard", the edition alone changes the answer to
    // "n".
    g_load.generaldata->strings[BUILD] = "n";
    EXPECT_EQ(tutorial_buildtype(), "n");
}

// The build type is settled by the pad settings before the load, because a slide picks its wording
// and its pointers when it is loaded.
TEST_F(Tutorial, GamepadPlayShowsPadTextsAndLeavesKeyboardPointersOut) {
    engine().options.gamepad = true;
    g_load.generaldata2->values[BUTTONPROMPTTYPE] = 1;
    tutorial_load("slide1", "intro");
    // Five presses lead from slide1 to slide6. They go to the slide's handler directly, without
    // the menu cursor.
    for (int i = 0; i < 5; ++i)
        tutorial_buttonpress("cont");
    ASSERT_EQ(tutorial_currentslide(), "slide6");
    // rfind with position 0 equal to 0 means "starts with"; the rest of the line depends on where
    // the text was wrapped and is left out.
    EXPECT_EQ(g_tutorial.texts.front().rfind("The palette holds", 0), 0u);
    EXPECT_TRUE(g_tutorial.pointedfuncs.empty());
    tutorial_end();
}

// The fallback works text by text, not file by file: the language here has one tutorial text, so
// the title comes from it and the welcome below it from English.
TEST_F(Tutorial, TextsFallBackToEnglishWhereALanguageLacksThem) {
    // Written before the language is switched and the tutorial loaded, so that it is there when
    // the texts are looked up.
    writeuserfile("Languages/lang_xx.txt", "[general]\n[texts]\ntutorial_intro_1a=Erstes Level\n");
    g_load.generaldata->strings[LANG] = "xx";
    tutorial_load("slide1", "intro");
    // Must hold before the two lines are read by index.
    ASSERT_GE(g_tutorial.texts.size(), 2u);
    EXPECT_EQ(g_tutorial.texts[0], "Erstes Level");
    EXPECT_EQ(g_tutorial.texts[1].rfind("Welcome to the level editor!", 0), 0u);
    tutorial_end();
}

TEST_F(Tutorial, EveryTextIdIsInEnglishAndGerman) {
    std::set<std::string> ids;
    for (const tuto::Tutorial& t : tuto::alltutorials())
        for (const tuto::Slide& s : t.slides) {
            // Gathers the base, pad and n ids of each text. An empty variant is left out because
            // it means falling back to another one, not a text to be translated.
            for (const tuto::Text& text : s.texts)
                for (const std::string& id : {text.id.base, text.id.gpad, text.id.n})
                    if (!id.empty()) ids.insert(id);
            // Taken without a check for empty, so a button with no text id fails below.
            for (const tuto::Button& b : s.buttons)
                ids.insert(b.text);
        }
    // These four are added by name; as ids is a set, one already gathered from the slides does no
    // harm.
    ids.insert(
        {"tutorial_continue", "tutorial_7_levelname", "tutorial_7_author", "tutorial_7_subtitle"});
    for (const char* lang : {"en", "de"}) {
        // Points the name "lang" at the language's file, which the reads below then use. Without
        // it both rounds would look in the same file.
        host_setfile("lang", langfile(lang));
        for (const std::string& id : ids)
            EXPECT_NE(host_read("lang", "texts", id), "") << lang << ": " << id;
    }
}

// ---- What the slides do to the grid -----------------------------------------------------------

// Presses "cont" (or the slide's only button) until the slide is reached.
void walkto(const std::string& slide) {
    // Goes forward only, so the slides must be asked for in walking order. Being there already
    // costs no press, and the loop also stops if the tutorial ends before the slide is met.
    for (int guard = 0; guard < 40 && tutorial_running() && tutorial_currentslide() != slide;
         ++guard)
        ASSERT_TRUE(engine_presscursor());
    // Fails when the slide was passed over or the tutorial ended. A failed ASSERT in a helper
    // leaves just the helper, so the test that called it goes on from wherever the tutorial then
    // stands.
    ASSERT_EQ(tutorial_currentslide(), slide);
}

// Follows the sample level through its stages: an empty named level whose palette lacks the wall,
// the wall added back, the finished room, and the cleared room of the last slide.
TEST_F(Tutorial, IntroBuildsAWholeLevel) {
    tutorial_load("slide1", "intro");
    walkto("slide5");
    EXPECT_EQ(g_editorhost.ld.get("general", "name"), "Tutorial");
    EXPECT_TRUE(grid().empty());
    // tutorial_paletteclass answers with an empty string for a name that is not in the palette.
    // The wall and its word are both gone here, so that the slides up to slide11 can show how they
    // are added.
    EXPECT_EQ(tutorial_paletteclass("wall"), "");
    EXPECT_EQ(tutorial_paletteclass("text_wall"), "");
    walkto("slide11");
    EXPECT_EQ(tutorial_paletteclass("wall"), C("wall"));
    EXPECT_EQ(tutorial_paletteclass("text_wall"), C("text_wall"));
    walkto("slide14");
    std::map<std::string, int> counts;
    // Counts by class and not by cell, while requiring layer 0 and direction 0 of each unit.
    for (const auto& [cls, x, y, z, dir] : grid()) {
        ++counts[cls];
        EXPECT_EQ(z, 0);
        EXPECT_EQ(dir, 0);
    }
    // 25 units altogether: three nouns, three "is" and three properties for the sentences, with
    // one tovi, one flag and fourteen walls. As whole maps are compared, a unit of an unexpected
    // class fails as well.
    EXPECT_EQ(counts, (std::map<std::string, int>{{C("tovi"), 1},
                                                  {C("wall"), 14},
                                                  {C("flag"), 1},
                                                  {C("text_tovi"), 1},
                                                  {C("text_flag"), 1},
                                                  {C("text_wall"), 1},
                                                  {C("text_is"), 3},
                                                  {C("text_you"), 1},
                                                  {C("text_win"), 1},
                                                  {C("text_stop"), 1}}));
    // The last slide empties both room and palette and leaves a room of 35 by 20.
    walkto("slide16");
    EXPECT_TRUE(grid().empty());
    EXPECT_TRUE(g_editor.editor_currobjlist.empty());
    EXPECT_EQ(g_load.roomsizex, 35);
    EXPECT_EQ(g_load.roomsizey, 20);
    EXPECT_EQ(currentmenu(), "tutorial_intro");
    tutorial_end();
}

// The intro changes the palette through the palette's own operations: the removed wall and
// its word give up their classes, grid cells and hotbar slot, the wall added back returns as
// a linked pair on grid cells of its own, and the palette cursor lands on the named entries.
TEST_F(Tutorial, IntroChangesThePaletteAsTheLevelMakerWould) {
    tutorial_load("slide1", "intro");
    walkto("slide5");
    // Returns a pointer into the palette list, which is no longer good once the palette changes.
    // That is why entries are looked up again after each walkto that may add or remove one.
    auto entry = [](const std::string& name) -> const PaletteEntry* {
        for (const PaletteEntry& p : g_editor.editor_currobjlist)
            if (p.name == name) return &p;
        return nullptr;
    };
    const std::string wall = C("wall"), word = C("text_wall");
    // The marks of classes in use have to go along with the palette entry, or the class would
    // still count as taken.
    EXPECT_FALSE(g_editor.objlistdata.tilereference.count(wall));
    EXPECT_FALSE(g_editor.objlistdata.tilereference.count(word));
    EXPECT_EQ(std::count(g_editorhost.hotbar.begin(), g_editorhost.hotbar.end(), wall), 0);
    // The map runs from column to row to the keys on that cell. Each cell is searched for the
    // wall's key, so a stale key is found wherever it was left.
    for (const auto& [x, column] : g_editor.objlistdata.gridreference_full)
        for (const auto& [y, keys] : column)
            EXPECT_FALSE(std::count(keys.begin(), keys.end(), catalogue_keyof("wall")))
                << x << "," << y;

    walkto("slide7");
    const PaletteEntry* tovi = entry("tovi");
    ASSERT_TRUE(tovi && tovi->grid_full);
    // The palette cursor is kept in the coordinates of the full palette grid, so it is compared
    // with the entry's own cell there.
    EXPECT_EQ(g_load.editor3->values[CURROBJX], tovi->grid_full->x);
    EXPECT_EQ(g_load.editor3->values[CURROBJY], tovi->grid_full->y);

    walkto("slide11");
    const PaletteEntry* w = entry("wall");
    const PaletteEntry* t = entry("text_wall");
    ASSERT_TRUE(w && t);
    ASSERT_TRUE(w->pair && t->pair);
    // pair counts from 1 while the list counts from 0, hence the minus 1: a pair of 5 means the
    // element at index 4. Following it from both ends shows that the link is mutual.
    EXPECT_EQ(g_editor.editor_currobjlist[static_cast<size_t>(*w->pair - 1)].name, "text_wall");
    EXPECT_EQ(g_editor.editor_currobjlist[static_cast<size_t>(*t->pair - 1)].name, "wall");
    ASSERT_TRUE(w->grid_full);
    EXPECT_EQ(g_load.editor3->values[CURROBJX], w->grid_full->x);
    EXPECT_EQ(g_load.editor3->values[CURROBJY], w->grid_full->y);
    // The wall's key is marked as used again, undoing what its removal on the earlier slides had
    // cleared.
    EXPECT_TRUE(g_editor.objlistdata.objectreference.count(catalogue_keyof("wall")));
    tutorial_end();
}

// Each walkto stops on a slide whose loading has just done one step of the lesson, and the checks
// read that step's effect before the next press changes it.
TEST_F(Tutorial, Tutorial2PicksSwapsMovesAndTurns) {
    tutorial_load("slide1", "tutorial2");
    walkto("slide4");
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("flag"));
    walkto("slide4b");
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("text_flag"));
    walkto("slide5");
    EXPECT_TRUE(at(10, 10).empty());
    // Has to hold exactly one unit, since the next check takes the first unit of this cell.
    ASSERT_EQ(at(7, 9).size(), 1u);
    walkto("slide5b");
    EXPECT_EQ(U(at(7, 9)[0]).values[DIR], 2);
    walkto("slide6");
    // (8, 9) never held a unit: the brush is cleared.
    EXPECT_EQ(g_load.editor_selector->strings[NAME], "");
    // A cleared brush has -1 for its position as well as an empty name, so both are checked.
    EXPECT_EQ(g_load.editor_selector->values[XPOS], -1);
    walkto("slide8");
    EXPECT_EQ(editor_layer(), 1);
    walkto("slide10");
    // The slot is recorded in two places, on the editor object and in the host, and the two have
    // to agree. 1 is the second slot.
    EXPECT_EQ(g_load.editor4->values[QUICKBAR_ID], 1);
    EXPECT_EQ(g_editorhost.hotbarslot, 1);
    walkto("slide11");
    // The lock is on slot 0 although slot 1 was selected on the slide before, so it is read by its
    // own index.
    EXPECT_TRUE(g_editorhost.hotbarlocked[0]);
    EXPECT_FALSE(g_tutorialhost.tileplacer);
    tutorial_end();
}

// Follows the words through erasing, cutting and pasting, reading the grid and the selection
// buffer in turn: a cut shows as words gone from the one and present in the other.
TEST_F(Tutorial, Tutorial3CutsPastesAndMirrorsTheFourWords) {
    tutorial_load("slide1", "tutorial3");
    walkto("slide4");
    EXPECT_EQ(editor_tool(), TOOL_ERASE);
    EXPECT_TRUE(at(11, 10).empty());
    EXPECT_EQ(at(10, 10).size(), 1u);
    walkto("slide12");
    // Returns the cells in use and checks on the way that nothing but the word stands on the grid.
    // A set is enough, as the words are told apart by cell.
    auto words = [] {
        std::set<std::pair<int, int>> out;
        for (const auto& [cls, x, y, z, dir] : grid()) {
            EXPECT_EQ(cls, C("text_tovi"));
            out.insert({x, y});
        }
        return out;
    };
    // Slide 11 left four words; slide 12 cut them into the selection.
    EXPECT_TRUE(words().empty());
    // The buffer keeps a list of pieces for each cell, so the lists are added up; counting the
    // cells would miss two pieces that share one.
    size_t pieces = 0;
    for (const auto& [key, p] : g_editor.selectionrect.cells)
        pieces += p.size();
    EXPECT_EQ(pieces, 4u);
    // The size is that of the area selected, empty cells included: 24 cells for four words. The
    // paste depends on it, since 19 - 6 + 1 = 14 and 12 - 4 + 1 = 9 give the top-left cell of the
    // stamp.
    EXPECT_EQ(g_editor.selectionrect.w, 6);
    EXPECT_EQ(g_editor.selectionrect.h, 4);
    walkto("slide13");
    // Stamped with its bottom-right cell on (19, 12): the area (14, 9) to (19, 12).
    EXPECT_EQ(words(), (std::set<std::pair<int, int>>{{14, 10}, {18, 10}, {14, 11}, {18, 11}}));
    walkto("slide15");
    // The lesson gives the tool and the selection mode back by itself before it is over, not just
    // through the restore at the end.
    EXPECT_EQ(editor_tool(), TOOL_NORMAL);
    EXPECT_EQ(g_load.editor4->values[SELECTION_ON], 0);
    tutorial_end();
}

TEST_F(Tutorial, Tutorial8TurnsTheWallsAndMovesThemUp) {
    tutorial_load("slide1", "tutorial8");
    walkto("slide5");
    // Keyed by cell, so two units on one cell would leave fewer than the 14 entries asked for
    // below.
    std::map<std::pair<int, int>, int> facing;
    for (const auto& [cls, x, y, z, dir] : grid())
        facing[{x, y}] = dir;
    // The directions go round in fours along columns 9 to 15, the lower row one step behind the
    // upper. At column 11 the upper wall has 2 and the lower has 1.
    const int upper[] = {0, 1, 2, 3, 0, 1, 2}, lower[] = {3, 0, 1, 2, 3, 0, 1};
    // Checked before the lookups below, because operator[] would add a missing cell with direction
    // 0 instead of reporting it.
    ASSERT_EQ(facing.size(), 14u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ((facing[{9 + i, 8}]), upper[i]);
        EXPECT_EQ((facing[{9 + i, 12}]), lower[i]);
    }
    // Set for this slide alone: the next one has it empty again.
    EXPECT_EQ(g_load.editor4->strings[TUTORIAL_EXTRA], "multidir");
    walkto("slide6");
    EXPECT_EQ(g_load.editor4->strings[TUTORIAL_EXTRA], "");
    std::set<int> rows;
    for (const auto& [cls, x, y, z, dir] : grid())
        rows.insert(y);
    // Rows 8 and 12 have become 7 and 11, one cell up, with no wall left behind on the old rows.
    EXPECT_EQ(rows, (std::set<int>{7, 11}));
    walkto("slide9");
    EXPECT_EQ(g_editor.selectionrect.w, 3);
    walkto("slide9plus");
    // Leaving selection mode and emptying the buffer are separate: the mode goes off while the
    // width of 3 stays.
    EXPECT_EQ(g_load.editor4->values[SELECTION_ON], 0);
    EXPECT_EQ(g_editor.selectionrect.w, 3); // the buffer itself is left alone
    tutorial_end();
}

// The sample code is shown through a flag and is not written into the level data, so the level
// being edited does not pick up a code from the lesson.
TEST_F(Tutorial, Tutorial6ShowsTheSampleCodeWithoutStoringIt) {
    tutorial_load("slide1", "tutorial6");
    walkto("slide6");
    EXPECT_EQ(g_load.generaldata5->values[TUTORIAL_SHOWTEXT], 1);
    EXPECT_EQ(g_editorhost.ld.get("general", "levelcode"), "");
    walkto("slide7");
    EXPECT_EQ(g_load.generaldata5->values[TUTORIAL_SHOWTEXT], 0);
    EXPECT_TRUE(grid().empty());
    tutorial_end();
}

// The name map is emptied at the start, holds just the wall by slide13, and is restored by the
// end, even though the tutorial is stopped there before its last slides.
TEST_F(Tutorial, Tutorial4MapsOnlyTheWallForTheObjectEditor) {
    tutorial_load("slide1", "tutorial4");
    // Starting empties the name map.
    EXPECT_TRUE(g_load.unitreference.empty());
    walkto("slide2");
    EXPECT_EQ(tutorial_paletteclass("wall"), "");
    walkto("slide10");
    EXPECT_EQ(tutorial_paletteclass("wall"), C("wall"));
    walkto("slide13");
    EXPECT_EQ(g_load.unitreference, (std::map<std::string, std::string>{{"wall", C("wall")}}));
    tutorial_end();
    // The editor's own map is whole again.
    EXPECT_EQ(g_load.unitreference["rock"], C("rock"));
}

TEST_F(Tutorial, TheNEditionShowsItsOwnTextsAndNoKeyboardPointer) {
    // Set before the load, since the first slide already picks its texts by edition.
    g_load.generaldata->strings[BUILD] = "n";
    tutorial_load("slide1", "intro");
    walkto("slide3");
    // Joins the lines with spaces, because wrapping may have split the phrase searched for over
    // two lines.
    std::string shown;
    for (const std::string& line : g_tutorial.texts)
        shown += line + " ";
    EXPECT_NE(shown.find("your console limits"), std::string::npos) << shown;
    walkto("slide6");
    EXPECT_TRUE(g_tutorial.pointedfuncs.empty());
    walkto("slide8");
    EXPECT_EQ(g_tutorial.texts.front().rfind("Back in the room, the place button", 0), 0u);
    tutorial_end();
}

// ---- The runtime's small operations ----------------------------------------------------------

TEST_F(Tutorial, PointersAimNinetyPercentOfTheWayAndGoWithTheSlide) {
    // The first slide of tutorial9 draws no arrow of its own, so the counts below begin from zero.
    tutorial_load("slide1", "tutorial9");
    createbutton("probe", 100, 200, 2, 4, 2, "", "probe");
    // Arrows are measured from the centre of the screen, for both kinds of pointer.
    const double ox = g_load.screenw * 0.5, oy = g_load.screenh * 0.5;
    tuto_pointer_button("probe");
    auto bases = special("Tutorial_arrow_base");
    ASSERT_EQ(bases.size(), 1u);
    // The arrow stops short of the button so as not to cover it. With a centre at 420 and the
    // button at 100, it stands at 420 + 0.9 * (100 - 420) = 132.
    EXPECT_DOUBLE_EQ(bases[0]->values[XPOS], ox + 0.9 * (100 - ox));
    EXPECT_DOUBLE_EQ(bases[0]->values[YPOS], oy + 0.9 * (200 - oy));
    EXPECT_EQ(bases[0]->values[6], 48);
    const auto sides = special("Tutorial_arrow_side");
    ASSERT_EQ(sides.size(), 2u);
    // A side keeps the id of its base, which ties the two sides to the arrow they belong to.
    EXPECT_EQ(sides[0]->values[1], bases[0]->fixed);
    EXPECT_EQ(sides[1]->values[2], 1);
    // No button with the function: no arrow.
    tuto_pointer_button("nosuchbutton");
    EXPECT_EQ(special("Tutorial_arrow_base").size(), 1u);
    // A target in tiles from the centre.
    tuto_pointer(2, -1, 30);
    bases = special("Tutorial_arrow_base");
    // The new arrow comes second in the list, after the one for the probe. Its place is the target
    // itself, without the nine tenths used for buttons, and a negative y points up the screen.
    ASSERT_EQ(bases.size(), 2u);
    EXPECT_DOUBLE_EQ(bases[1]->values[XPOS], ox + 2 * g_load.f_tilesize);
    EXPECT_DOUBLE_EQ(bases[1]->values[YPOS], oy - g_load.f_tilesize);
    // Moving on to the next slide has to clear both arrows, including the one made by hand here.
    press();
    EXPECT_TRUE(special("Tutorial_arrow_base").empty());
    EXPECT_TRUE(special("Tutorial_arrow_side").empty());
    tutorial_end();
}

TEST_F(Tutorial, UpdateDirTurnsEveryLayerButRecordsLayerZero) {
    // Two units share the cell on different layers and start with direction 3, so turning to 1 is
    // a visible change for both.
    const ObjectId a = placetile(C("rock"), 5, 5, 0, 3);
    const ObjectId b = placetile(C("flag"), 5, 5, 1, 3);
    // Marked after the placing, so host calls made by placetile do not mix with those of the turn.
    const size_t mark = engine().calls.mark();
    tutorial_updatedir(5, 5, 1);
    EXPECT_EQ(U(a).values[DIR], 1);
    EXPECT_EQ(U(b).values[DIR], 1);
    // The unit keeps its facing twice: direction 1 in its values goes with 8 in the direction
    // field, and both have to change together.
    EXPECT_EQ(U(b).direction, 8);
    EXPECT_EQ(g_load.editor->values[EDITORDIR], 1);
    std::vector<int> layers;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_setsublayer") layers.push_back(static_cast<int>(c.num(3)));
    // Both units turned, yet a single call was recorded, with layer 0 as its argument.
    EXPECT_EQ(layers, std::vector<int>{0});
}

// Tries both layers of one cell before an empty cell. The empty one comes last so that there is a
// brush to clear, and -1 then marks it as having no source cell.
TEST_F(Tutorial, CopyTileTakesTheLayersUnitOrClearsTheBrush) {
    placetile(C("rock"), 5, 5, 0, 3);
    placetile(C("flag"), 5, 5, 1, 3);
    tutorial_copytile(5, 5, 1);
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("flag"));
    tutorial_copytile(5, 5, 0);
    EXPECT_EQ(g_load.editor_selector->strings[NAME], C("rock"));
    tutorial_copytile(6, 6, 0);
    EXPECT_EQ(g_load.editor_selector->strings[NAME], "");
    EXPECT_EQ(g_load.editor_selector->values[ACTUALX], -1);
    EXPECT_EQ(g_load.editor_selector->values[ACTUALY], -1);
}

TEST_F(Tutorial, PlaceTileFacesRightUnlessToldAndNeedsAPaletteName) {
    tutorial_placetile("rock", 3, 3);
    tutorial_placetile("rock", 4, 3, 2);
    // Required before the first unit of the cell is read below.
    ASSERT_EQ(at(3, 3).size(), 1u);
    EXPECT_EQ(U(at(3, 3)[0]).values[DIR], 0);
    EXPECT_EQ(U(at(4, 3)[0]).values[DIR], 2);
    // A class is no palette name.
    tutorial_placetile(C("rock"), 5, 3);
    // Passes for an empty cell too; what matters is that the class name did not bring a rock with
    // it.
    for (ObjectId id : at(5, 3))
        EXPECT_NE(U(id).className, C("rock"));
}

// ---- Keys and JSON while a tutorial runs --------------------------------------------------------

TEST_F(Tutorial, HeadlessKeysStartAdvanceAndAreRefusedWhileOneRuns) {
    // Work is left in the editor so that an edit key wrongly let through would show in the final
    // snapshot.
    editsomething();
    const EditorSnapshot before = snapshot();
    std::string error;
    // Starts tutorial9 and goes on one slide; the placing, brush, cell, undo, save and test keys
    // after it have to be without effect while the tutorial runs.
    auto keys = parseeditkeys("ed:tutorial:tutorial9,select,ed:place,brush:rock,cell:2:2,undo,"
                              "ed:save,ed:test,left",
                              error);
    // The keys are well formed, so parsing accepts them; the refusal happens when they are played.
    ASSERT_TRUE(keys) << error;
    for (const EditKey& k : *keys)
        playeditkey(k);
    EXPECT_EQ(tutorial_currentslide(), "slide2");
    // Neither the test run nor the save got through, which the snapshot alone would not show.
    EXPECT_FALSE(g_editorhost.testing);
    EXPECT_TRUE(g_editorhost.savedall.empty());
    // The state's "tutorial" part is there only while one runs, so a reader can take its absence
    // as the sign that it has ended.
    const nlohmann::json j = editstatejson(static_cast<int>(keys->size()));
    ASSERT_TRUE(j.contains("tutorial"));
    EXPECT_EQ(j["tutorial"]["name"], "tutorial9");
    EXPECT_EQ(j["tutorial"]["slide"], "slide2");
    EXPECT_EQ(j["tutorial"]["buttons"][0]["func"], "cont");
    EXPECT_EQ(j["tutorial"]["texts"].size(), g_tutorial.texts.size());
    // Slides 2 to 11, the last one ending the tutorial.
    for (int i = 0; i < 10; ++i)
        playeditkey(EditKey{EditKey::Kind::Play, "select", "select", "", 0, 0});
    EXPECT_FALSE(tutorial_running());
    EXPECT_FALSE(editstatejson(0).contains("tutorial"));
    // Proves in one go that the refused keys left no trace and that the end gave the work back.
    EXPECT_TRUE(snapshot() == before);
    // Unknown tutorials are refused.
    playeditkey(EditKey{EditKey::Kind::Action, "ed:tutorial:nosuch", "tutorial", "nosuch", 0, 0});
    EXPECT_FALSE(tutorial_running());
}

TEST_F(Tutorial, WindowKeysPressTheSlideAndTheEditorRestsMeanwhile) {
    // With no tutorial running the key is not taken, so the caller can pass it on to the editor.
    EXPECT_FALSE(tutorialhost_windowkey("Return"));
    tutorial_load("slide1", "tutorial9");
    EXPECT_TRUE(tutorialhost_windowkey("Return"));
    EXPECT_EQ(tutorial_currentslide(), "slide2");
    const auto before = grid();
    // Taken, although the slide has no use for it; otherwise it would reach the editor beneath and
    // act there.
    EXPECT_TRUE(tutorialhost_windowkey("Z"));
    // Editor actions report false while a tutorial runs. The last line of the test shows the same
    // action accepted once it is over.
    EXPECT_FALSE(editor_action("place"));
    EXPECT_FALSE(editor_action("scrollright_hotbar"));
    EXPECT_EQ(grid(), before);
    EXPECT_EQ(g_editorhost.hotbarslot, 0);
    EXPECT_EQ(tutorial_currentslide(), "slide2");
    tutorial_end();
    EXPECT_TRUE(editor_action("scrollright_hotbar"));
}

// Here there is no edited level to return to, so the end has to close the editor the tutorial
// opened and leave the help menu on top.
TEST_F(Tutorial, StartedFromTheHelpMenuItEndsThereWithTheEditorClosed) {
    ASSERT_TRUE(menufuncs_find("editor_start_settings_help"));
    editor_close();
    // The second round starts from what the first left behind, so it fails if ending a tutorial
    // spoils the menus for another start.
    for (int round = 0; round < 2; ++round) {
        changemenu("editor_start");
        submenu("editor_start_settings");
        submenu("editor_start_settings_help");
        const std::vector<ObjectId> button = host_getbutton("editor_tutorial2");
        ASSERT_FALSE(button.empty());
        ASSERT_TRUE(engine_pressbutton(button.front()));
        ASSERT_TRUE(tutorial_running());
        EXPECT_EQ(tutorial_current(), "tutorial2");
        for (int guard = 0; tutorial_running() && guard < 40; ++guard)
            press();
        // The stack lists the newest menu first, so the help menu opened last is at the front.
        EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"editor_start_settings_help",
                                                         "editor_start_settings", "editor_start"}));
        EXPECT_FALSE(g_editorhost.open);
        EXPECT_TRUE(grid().empty());
        // The help menu's own buttons are there to press again.
        EXPECT_FALSE(host_getbutton("editor_tutorial3").empty());
    }
}

// Every pointer names a button of the screen its slide shows. The buttons of the palette view
// and the catalogue are excused only while those menus are not in the game yet.
TEST_F(Tutorial, EveryPointerPointsAtAButtonOnScreen) {
    // Functions of buttons that belong to the palette view and the catalogue.
    const std::set<std::string> paletteview{"add",    "dopairs", "swap",
                                            "search", "remove",  "editobject"};
    // Both menus have to be registered before the excuse ends; from then on a missing "search"
    // button, for example, counts as a miss like the others.
    const bool palettemenus = menufuncs_find("currobjlist") && menufuncs_find("objlist");
    // Misses are gathered over all tutorials and reported together at the end, so one run names
    // each pointer without a button.
    std::vector<std::string> misses, excused;
    for (const Walk& w : walks()) {
        editor_open(nullptr);
        tutorial_load("slide1", w.id);
        for (int guard = 0; tutorial_running() && guard < 40; ++guard) {
            // Checked before the press, as the pointers and the buttons on screen both change with
            // the slide.
            for (const std::string& func : g_tutorial.pointedfuncs)
                if (host_getbutton(func).empty())
                    (!palettemenus && paletteview.count(func) ? excused : misses)
                        .push_back(w.id + " " + tutorial_currentslide() + ": " + func);
            ASSERT_TRUE(engine_presscursor());
        }
    }
    EXPECT_TRUE(misses.empty()) << ::testing::PrintToString(misses);
    // Reported without failing the test, so the excused pointers stay visible.
    if (!excused.empty())
        std::fprintf(stderr, "pointers waiting for the palette view: %s\n",
                     ::testing::PrintToString(excused).c_str());
}

// Escape skips a tutorial started over the level being edited, in the window and headless,
// and the level maker's editor comes back.
TEST_F(Tutorial, EscapeSkipsATutorialBackToTheEditor) {
    editsomething();
    // One snapshot serves both rounds, so the second also starts from what the first skip gave
    // back.
    const EditorSnapshot before = snapshot();
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        tutorial_load("slide1", "tutorial3");
        // Moves past the first slide, so that escape is tried in the middle of a tutorial that has
        // already changed the editor.
        press();
        ASSERT_TRUE(tutorial_running());
        // The window and the headless keys have separate entry points with their own spelling of
        // the key; both report true for a key they took.
        if (window)
            EXPECT_TRUE(tutorialhost_windowkey("Escape"));
        else
            EXPECT_TRUE(tutorialhost_editkey("escape"));
        EXPECT_FALSE(tutorial_running());
        EXPECT_TRUE(snapshot() == before);
    }
}

} // namespace

} // namespace rg
