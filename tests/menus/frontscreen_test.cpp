// The front end's screen and what stands on it: every menu of the title, pause, settings,
// controls, language and credits screens inside the screen on each edition, the room in the
// middle of it, sliders and icon buttons as the window and the terminal show them, the
// credits screen, the cursor across menus, and the language texts the menus ask for in both
// language files.
#include "app/canvas.hpp"
#include "app/menuview.hpp"
#include "engine/boot.hpp"
#include "engine/buttons.hpp"
#include "engine/frames.hpp"
#include "engine/letters.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/storefile.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "menus/buttons.hpp"
#include "menus/captions.hpp"
#include "menus/frontmenus.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <fstream>
#include <set>

namespace rg {
namespace {

const char* const SKETCH = "sketch\n[general]\nname=Tiny\n[legend]\nV = vazu\nv = text_vazu\n"
                           "i = text_is\ny = text_you\n[grid]\nviy\n.V.\n";

class FrontScreen : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        menu_install();
    }
    static void key(const std::string& k) { playkey({k, 1}); }
    static std::vector<std::string> stack() {
        const nlohmann::json m = menujson();
        return m.is_null() ? std::vector<std::string>{}
                           : m["stack"].get<std::vector<std::string>>();
    }
    static const MenuButtonView* button(const MenuView& v, const std::string& func) {
        for (const MenuButtonView& b : v.buttons)
            if (b.func == func) return &b;
        return nullptr;
    }
    static std::vector<ShownText> texts(const std::string& group) {
        std::vector<ShownText> out;
        for (const ShownText& t : engine_shown_texts())
            if (t.group == group) out.push_back(t);
        return out;
    }
    // The credits lines on screen, the return button's label left out.
    static std::vector<ShownText> creditsshown() {
        std::vector<ShownText> out = texts("credits");
        std::erase_if(
            out, [](const ShownText& t) { return t.text == lowerletters(langtext("return")); });
        return out;
    }
    static std::string joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
};

// Each screen of the front end is drawn whole inside the screen: buttons, sliders and texts
// (a text's extent measured as the letters are laid out).
TEST_F(FrontScreen, EveryMenuFitsTheScreen) {
    const double w = g_load.screenw, h = g_load.screenh;
    ASSERT_GT(w, 0);
    for (const char* edition : {"", "n", "m"}) {
        menu_setedition(edition);
        const auto check = [&](const std::string& what) {
            SCOPED_TRACE(std::string(edition) + " " + what);
            const std::optional<MenuView> v = engine_menuview();
            ASSERT_TRUE(v.has_value());
            ASSERT_FALSE(v->buttons.empty());
            for (const MenuButtonView& b : v->buttons) {
                EXPECT_GE(b.x - b.width / 2, 0) << b.func;
                EXPECT_LE(b.x + b.width / 2, w) << b.func;
                EXPECT_GE(b.y - b.height / 2, 0) << b.func;
                EXPECT_LE(b.y + b.height / 2, h) << b.func;
            }
            for (const ShownText& t : texts(menu_top())) {
                EXPECT_GE(t.x, 0) << t.text;
                EXPECT_LE(t.x + gettextwidth(t.text) / 2, w) << t.text;
                EXPECT_GE(t.y, 0) << t.text;
                EXPECT_LE(t.y, h) << t.text;
            }
        };
        menu_start();
        check("main");
        for (const char* menu : {"settings", "controls", "keyboard", "gamepad", "languages"}) {
            submenu(menu);
            check(menu);
            closemenu();
        }
        play(SKETCH);
        key("escape");
        ASSERT_EQ(menu_top(), "pause");
        check("pause");
        submenu("settings");
        check("pause settings");
    }
}

// The pause menu stands on its panel in the window: every button and text of it well inside
// the panel, and the panel whole inside the window, on every edition and window size.
TEST_F(FrontScreen, ThePauseMenuStandsWholeOnItsPanel) {
    for (const char* edition : {"", "n", "m"})
        for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1600, 900}}) {
            const std::string where = std::string(edition) + " " + std::to_string(w) + ": ";
            menu_setedition(edition);
            menu_start();
            play(SKETCH);
            key("escape");
            ASSERT_EQ(menu_top(), "pause");
            Canvas canvas({}, w, h);
            const std::vector<MenuPart> parts = menuview_drawnparts(*canvas.art, w, h);
            const auto panel = std::find_if(parts.begin(), parts.end(),
                                            [](const MenuPart& p) { return p.what == "panel"; });
            ASSERT_NE(panel, parts.end()) << where;
            const SDL_Rect& at = panel->at;
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.w <= w && at.y + at.h <= h) << where;
            int texts = 0;
            for (const MenuPart& p : parts) {
                if (&p == &*panel) continue;
                texts += p.what.rfind("text ", 0) == 0;
                EXPECT_TRUE(p.at.x > at.x && p.at.y > at.y && p.at.x + p.at.w < at.x + at.w &&
                            p.at.y + p.at.h < at.y + at.h)
                    << where << p.what << " at " << p.at.x << "," << p.at.y << " on the panel at "
                    << at.x << "," << at.y;
            }
            EXPECT_GT(texts, 0) << where << "the level's name stands over the buttons";
        }
}

TEST(FrontScreenSize, TheScreenHoldsTheMenusAndAnyLargerRoom) {
    struct Case {
        int roomw, roomh, tile, w, h;
    };
    const Case cases[] = {
        {20, 15, 24, 1280, 720}, // the usual room: the menus' screen
        {5, 5, 24, 1280, 720},   // a small one
        {60, 20, 24, 1440, 720}, // wider than the screen: as wide as the room
        {20, 40, 24, 1280, 960}, // taller
        {60, 40, 24, 1440, 960}, // both
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine_screensize(c.roomw, c.roomh, c.tile), std::make_pair(c.w, c.h))
            << c.roomw << "x" << c.roomh;
}

// The room stands in the middle of the screen, each level at its own size, so what the game
// centres on the screen (the wipe, the big texts, the 3D view) centres on the room.
TEST_F(FrontScreen, EveryLevelStandsInTheMiddleOfTheScreen) {
    EXPECT_EQ(g_load.screenw, SCREEN_W);
    EXPECT_EQ(g_load.screenh, SCREEN_H);
    for (const char* sketch :
         {SKETCH, "sketch\n[legend]\nV = vazu\n[grid]\nV......\n.......\n.......\n"}) {
        play(sketch);
        const double cell = g_load.tilesize;
        EXPECT_DOUBLE_EQ(g_load.Xoffset + g_load.roomsizex * cell / 2, SCREEN_W / 2);
        EXPECT_DOUBLE_EQ(g_load.Yoffset + g_load.roomsizey * cell / 2, SCREEN_H / 2);
    }
}

// A slider shows its range and value, an icon button its icon: in the headless state, and in
// the terminal as a bar of ten cells with the label of its row, and the icon's word.
TEST_F(FrontScreen, SlidersAndIconsAsShown) {
    host_store("settings", "settings", "music", "50");
    host_store("settings", "settings", "delay", "20");
    menu_start();
    submenu("settings");
    const nlohmann::json m = menujson();
    bool music = false;
    for (const auto& b : m["buttons"])
        if (b["func"] == "music") {
            music = true;
            EXPECT_EQ(b["value"], 50);
            EXPECT_EQ(b["min"], 0);
            EXPECT_EQ(b["max"], 100);
        }
    EXPECT_TRUE(music);
    const std::string all = joined(menulines());
    for (const std::string& shown :
         {lowerletters(langtext("settings_music")) + " [#####-----] 50",
          lowerletters(langtext("settings_repeat")) + " [##########] 20"})
        EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all;
    // The label is shown with its bar, not again among the menu's texts.
    const std::string label = lowerletters(langtext("settings_sound"));
    EXPECT_EQ(all.find(label), all.rfind(label)) << all;

    menu_setedition("m");
    host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1"); // its tutorial seen
    menu_start();
    const std::optional<MenuView> v = engine_menuview();
    ASSERT_TRUE(v.has_value());
    const MenuButtonView* start = button(*v, "start");
    ASSERT_TRUE(start && start->icon);
    EXPECT_EQ(biconname(*start->icon), "m_start");
    EXPECT_EQ(menujson()["buttons"][0]["icon"], "m_start");
    const std::string title = joined(menulines());
    for (const char* shown : {"[<start>]", "<settings>", "<credits>"})
        EXPECT_NE(title.find(shown), std::string::npos) << shown << "\n" << title;
    // A toggle drawn as an icon names its state: a stored grid of 0 shows the struck grid.
    host_store("settings", "settings", "grid", "0");
    submenu("settings");
    EXPECT_NE(joined(menulines()).find("<grid off>"), std::string::npos) << joined(menulines());
}

// On "m" the front end's buttons are icons: each has a name, and the window's line below
// the menu says the name of the one the cursor is on (the hand with the side it stands for).
TEST_F(FrontScreen, TheWindowNamesTheIconTheCursorIsOn) {
    menu_setedition("m");
    host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1");
    const std::string keys = langtext("window_keys_menu");
    const auto unnamed = [] {
        std::set<std::string> out;
        const std::optional<MenuView> view = engine_menuview();
        for (const MenuButtonView& b : view->buttons)
            if (b.icon && b.label.empty() && getobject(b.id)->strings[BUTTONTOOLTIP].empty())
                out.insert(b.func);
        return out;
    };
    const auto on = [&](const std::string& func) {
        findmenupos(func);
        return menuview_statusline();
    };
    menu_start();
    EXPECT_EQ(unnamed(), std::set<std::string>{});
    EXPECT_EQ(on("start"), langtext("main_start") + "  -  " + keys);
    EXPECT_EQ(on("credits"), langtext("credits") + "  -  " + keys);
    submenu("settings");
    EXPECT_EQ(unnamed(), std::set<std::string>{});
    EXPECT_EQ(on("grid"), langtext("settings_grid") + "  -  " + keys);
    EXPECT_EQ(on("hand"), langtext("settings_hand_right") + "  -  " + keys);
    key("select");
    EXPECT_EQ(on("hand"), langtext("settings_hand_left") + "  -  " + keys);
    // A button with its label says nothing more.
    EXPECT_EQ(on("shake"), keys);
    closemenu();
    findmenupos("start");
    key("select");
    EXPECT_NE(stack().back(), "main");
    EXPECT_EQ(unnamed(), std::set<std::string>{}) << stack().back();
}

// A sharing failure says what went wrong in the player's words, its code after them; a code
// the language has no words for is shown alone.
TEST_F(FrontScreen, ASharingFailureIsSaidInThePlayersWords) {
    const struct {
        const char* lang;
        const char* code;
        const char* line;
    } cases[] = {
        {"en", "no_server", "Error: no level server is named in the settings (no_server)"},
        {"de", "no_server",
         "Fehler: in den Einstellungen ist kein Levelserver angegeben (no_server)"},
        {"de", "refused", "Fehler: der Levelserver antwortet nicht (refused)"},
        {"en", "server_503", "Error: server_503"},
    };
    menu_start();
    for (const auto& c : cases) {
        g_load.generaldata->strings[LANG] = c.lang;
        g_load.editor2->strings[ERRORCODE] = c.code;
        submenu("playlevels_featured_fail");
        bool shown = false;
        for (const ShownText& t : texts("playlevels_featured_fail"))
            shown |= lowerletters(t.text) == lowerletters(c.line);
        EXPECT_TRUE(shown) << c.lang << " " << c.code;
        closemenu();
    }
}

// Every level of the shipped packs has its name in German, found by its file (and its pack
// outside the main pack); English keeps the level's own name.
TEST_F(FrontScreen, TheShippedLevelsAreNamedInGerman) {
    g_load.generaldata->strings[BASEWORLD] = "demo";
    int named = 0;
    for (const char* pack : {"demo", "sidequests"}) {
        g_load.generaldata->strings[WORLD] = pack;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(RULEGRID_DATA_DIR) + "/Worlds/" + pack)) {
            const std::string file = entry.path().stem().string();
            if (entry.path().extension() != ".ld" || !file.ends_with("level")) continue;
            g_load.generaldata->strings[LANG] = "de";
            EXPECT_FALSE(translatedlevelname(file).empty()) << pack << "/" << file;
            g_load.generaldata->strings[LANG] = "en";
            EXPECT_EQ(translatedlevelname(file), "") << pack << "/" << file;
            ++named;
        }
    }
    EXPECT_GE(named, 17);
    g_load.generaldata->strings[LANG] = "de";
    g_load.generaldata->strings[WORLD] = "demo";
    EXPECT_EQ(translatedlevelname("1level"), "Erste Schritte");
    g_load.generaldata->strings[WORLD] = "sidequests";
    EXPECT_EQ(translatedlevelname("2level"), "Auf Stein stehen");
}

// The binding menus name each action's input beside its button in the terminal.
TEST_F(FrontScreen, TheTerminalNamesTheBindings) {
    menu_start();
    submenu("keyboard");
    const std::string keys = joined(menulines());
    for (const std::string& shown :
         {std::string("right = right"), std::string("undo = z"), std::string("undo 2 = backspace"),
          lowerletters(langtext("idle")) + " 2 = -"})
        EXPECT_NE(lowerletters(keys).find(shown), std::string::npos) << shown << "\n" << keys;
    closemenu();
    submenu("gamepad");
    const std::string pad = joined(menulines());
    EXPECT_NE(lowerletters(pad).find("move = dpad"), std::string::npos) << pad;
}

TEST_F(FrontScreen, CreditsRiseFromBelowAndEscapeLeavesThem) {
    const std::vector<std::string> lines = creditslines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "") != lines.end()) << "blank lines kept";
    menu_start();
    findmenupos("credits");
    key("select");
    EXPECT_EQ(stack(), (std::vector<std::string>{"main", "credits"}));
    EXPECT_EQ(menu_gridrows(), (std::vector<std::vector<std::string>>{{"return"}}));
    std::vector<ShownText> shown = creditsshown();
    size_t written = 0;
    for (const std::string& l : lines)
        written += l.empty() ? 0 : 1;
    ASSERT_EQ(shown.size(), written);
    const double first = shown.front().y;
    EXPECT_DOUBLE_EQ(first, g_load.screenh + 2 * g_load.f_tilesize);
    EXPECT_EQ(shown.front().text, lowerletters(lines.front()));
    const auto label = [] {
        for (const ShownText& t : texts("credits"))
            if (t.text == lowerletters(langtext("return"))) return t.y;
        return -1.0;
    };
    const double labely = label();
    engine_advance(100);
    EXPECT_DOUBLE_EQ(creditsshown().front().y, first - 100);
    EXPECT_DOUBLE_EQ(label(), labely) << "the return button's label stays on it";
    // Once every line has passed the top they come round again from below.
    engine_advance(static_cast<int>(first + lines.size() * 48 + 2 * g_load.f_tilesize));
    shown = creditsshown();
    ASSERT_EQ(shown.size(), written);
    EXPECT_GT(shown.front().y, 0);
    key("escape");
    EXPECT_EQ(stack(), std::vector<std::string>{"main"});
    EXPECT_TRUE(creditsshown().empty());
    // Its return button leaves too.
    findmenupos("credits");
    key("select");
    key("select");
    EXPECT_EQ(stack(), std::vector<std::string>{"main"});
}

// Continue carries the stored pack's name and its slot's, hidden while a menu covers the
// title menu and gone once play starts.
TEST_F(FrontScreen, ContinueShowsThePackAndTheSlot) {
    host_store("settings", "savegame", "world", "demo");
    host_store("settings", "savegame", "slot", "1");
    host_store("settings", "slotnames", "1", "my second go");
    menu_start();
    const auto names = [] {
        std::vector<std::string> out;
        for (const ShownText& t : engine_shown_texts())
            if (t.group == "ContinueText") out.push_back(t.text);
        return out;
    };
    host_setfile("world", "Data/Worlds/demo/world_data.txt");
    const std::string pack = host_read("world", "general", "name");
    ASSERT_FALSE(pack.empty());
    EXPECT_EQ(names(), (std::vector<std::string>{lowerletters(pack), "my second go"}));
    const std::string listed = joined(menulines());
    EXPECT_NE(listed.find("(" + lowerletters(pack) + ", my second go)"), std::string::npos)
        << listed;
    submenu("settings");
    EXPECT_TRUE(names().empty());
    closemenu();
    EXPECT_EQ(names().size(), 2u);
    changemenu("main");
    EXPECT_EQ(names().size(), 2u) << "drawn once";
    play(SKETCH);
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(host_findspecial("ContinueHolder").empty());
}

// A menu opened over another starts with the cursor on its first cell when the cell it came
// with is not in its grid, and closing it puts the cursor back where it was.
TEST_F(FrontScreen, TheCursorComesBackToTheMenuBeneath) {
    menu_start();
    findmenupos("settings");
    const auto at = [] { return menujson()["cursor"].get<std::vector<int>>(); };
    ASSERT_EQ(at(), (std::vector<int>{1, 1}));
    key("select");
    ASSERT_EQ(menu_top(), "settings");
    EXPECT_EQ(at(), (std::vector<int>{0, 0}));
    EXPECT_EQ(menujson()["cursorfunc"], "music");
    key("down");
    key("escape");
    ASSERT_EQ(menu_top(), "main");
    EXPECT_EQ(at(), (std::vector<int>{1, 1}));
    EXPECT_EQ(menujson()["cursorfunc"], "settings");
    // A cell that the next menu has too is not kept: that menu starts on its first cell.
    key("select");
    findmenupos("controls");
    key("select");
    ASSERT_EQ(menu_top(), "controls");
    EXPECT_EQ(at(), (std::vector<int>{0, 0}));
}

// A level started from a menu leaves every open menu: their leave runs, their buttons and
// letters go, and play stands alone on the stack.
TEST_F(FrontScreen, StartingALevelLeavesTheMenusItWasStartedFrom) {
    std::vector<std::string> left;
    MenuEntry picker;
    picker.button = "PickerButton";
    picker.enter = [](const std::string&, const std::string& name, const std::string& group,
                      const MenuExtra&) {
        ButtonOptions o;
        o.id = group;
        createbutton("pick", 100, 100, 2, 6, 1, "pick", name, o);
        writetext("choose", 0, 100, 60, name);
    };
    picker.leave = [&](const std::string&, const std::string& name, const std::string&,
                       const MenuExtra&) { left.push_back(name); };
    menufuncs_set("picker", picker);
    menu_start();
    submenu("picker");
    ASSERT_FALSE(host_getbuttongroup("PickerButton").empty());
    play(SKETCH);
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"ingame"});
    EXPECT_EQ(g_load.editor->strings[MENU], "ingame");
    EXPECT_EQ(left, std::vector<std::string>{"picker"});
    EXPECT_TRUE(host_getbuttongroup("PickerButton").empty());
    EXPECT_TRUE(host_getbuttongroup(MAIN_GROUP).empty());
    EXPECT_TRUE(texts("picker").empty());
    EXPECT_TRUE(texts("main").empty());
    EXPECT_EQ(g_load.generaldata2->values[INMENU], 0);
}

// The undo and restart hint stands at the top of play while no YOU is left, and goes when
// there is one again.
TEST_F(FrontScreen, TheUndoHintShowsWhileNoYouIsLeft) {
    const auto hint = [] { return host_findspecial("UndoTooltip").size(); };
    play("sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n[grid]\nvi.\n.V.\n");
    EXPECT_EQ(hint(), 0u) << "the host shows it on its frame";
    engine_advance(1);
    EXPECT_GT(hint(), 0u);
    engine_advance(5);
    const size_t shown = hint();
    EXPECT_EQ(shown, hint()) << "made once";
    play(SKETCH);
    engine_advance(1);
    EXPECT_EQ(hint(), 0u);
}

// A menu that slides in starts off by its slide and comes to rest over a few frames.
TEST_F(FrontScreen, ASlideComesToRest) {
    MenuEntry sliding;
    sliding.button = "SlideButton";
    sliding.slide = std::make_pair(0.0, 1.0);
    sliding.slide_leave = std::make_pair(-0.5, 0.0);
    menufuncs_set("slider_test", sliding);
    menu_start();
    submenu("slider_test");
    const auto offset = [](int slot) { return g_load.editor2->values[slot]; };
    EXPECT_EQ(offset(MENU_YOFFSET), g_load.screenh);
    engine_advance(1);
    EXPECT_GT(offset(MENU_YOFFSET), 0);
    EXPECT_LT(offset(MENU_YOFFSET), g_load.screenh);
    engine_advance(60);
    EXPECT_EQ(offset(MENU_YOFFSET), 0);
    closemenu();
    EXPECT_EQ(offset(MENU_XOFFSET), -0.5 * g_load.screenw);
    engine_advance(60);
    EXPECT_EQ(offset(MENU_XOFFSET), 0);
}

// Every text id the front end's menus ask for is in both language files, for each edition and
// in the play contexts of the pause menu.
TEST_F(FrontScreen, EveryTextTheMenusAskForIsInBothLanguages) {
    std::set<std::string> asked;
    langtext_watch([&](const std::string& id) { asked.insert(id); });
    const auto walk = [&] {
        menu_start();
        for (const char* menu : {"settings", "controls", "keyboard", "gamepad", "change_keyboard",
                                 "languages", "credits"}) {
            submenu(menu);
            closemenu();
        }
        play(SKETCH);
        for (int ie : {0, 1, 2, 3}) {
            g_load.editor->values[INEDITOR] = ie;
            submenu("pause");
            closemenu();
        }
        g_load.editor->values[INEDITOR] = 0;
    };
    for (const char* lang : {"en", "de"})
        for (const char* edition : {"", "n", "m"}) {
            g_load.generaldata->strings[LANG] = lang;
            menu_setedition(edition);
            walk();
        }
    langtext_watch(nullptr);
    // The credits are read up to the first id that is missing: that one is meant to be.
    asked.erase("credits_" + std::to_string(creditslines().size() + 1));
    // A pack's translated name is optional: without one its pack file names it.
    std::erase_if(asked, [](const std::string& id) { return id.rfind("world_", 0) == 0; });
    ASSERT_GT(asked.size(), 40u);
    for (const char* lang : {"en", "de"}) {
        std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Languages/lang_" + lang + ".txt");
        ASSERT_TRUE(in.good()) << lang;
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const StoreDocument file = StoreDocument::parse(text);
        for (const std::string& id : asked)
            EXPECT_FALSE(file.get("texts", id).empty()) << lang << ": " << id;
    }
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// A level without rules says so in the player's language beside the room.
TEST_F(FrontScreen, NoRulesIsSaidInThePlayersLanguage) {
    play("sketch\n[legend]\nV = vazu\n[grid]\n.V.\n");
    for (const auto& [lang, none] : {std::pair{"en", "(none)"}, std::pair{"de", "(keine)"}}) {
        g_load.generaldata->strings[LANG] = lang;
        EXPECT_EQ(shownrules(), std::vector<std::string>{none}) << lang;
    }
}

} // namespace
} // namespace rg
