// The title and pause menus: Continue only for a stored pack that can be resumed, the pause
// menu's return and report rules and rows per play context, the editions' layouts, and the
// host's keys over them (cursor, select, escape, clicks).
#include "app/screen.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/stores.hpp"
#include "menus/frontmenus.hpp"
#include "menus/menu.hpp"
#include "worldmap/map.hpp"

namespace rg {
namespace {

// This is a plain TEST without the SketchTest fixture, so the engine is reset and booted by hand
// before main_continuepack is asked. The answer is the pack to resume, or an empty string when
// there is none.
TEST(MainMenuRule, ContinueNeedsAStoredPackThatExists) {
    EngineOptions o;
    o.log_to_stderr = false;
    engine_reset(o);
    engine_boot();
    struct Case {
        std::string pack, slot, resumes;
    };
    // Pack and slot are both needed: demo with an empty slot is refused, and so is slot 1 with an
    // empty pack. A name with a path step in it is refused as well, although demo by itself
    // resumes.
    const Case cases[] = {
        {"demo", "0", "demo"}, {"demo", "2", "demo"},   {"demo", "", ""},     {"", "1", ""},
        {"levels", "0", ""},   {"nosuchpack", "0", ""}, {"../demo", "0", ""}, {"demo/..", "0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(main_continuepack(c.pack, c.slot), c.resumes) << c.pack << "/" << c.slot;
}

TEST(PauseMenuRule, ReturnToTheMap) {
    struct Case {
        size_t depth;
        bool mainpack;
        std::string level, customreturn;
        bool enabled;
    };
    // With no special level or custom return the depth decides: 0 and 1 give false, 2 gives true,
    // in the main pack and outside it. Outside the main pack customreturn overrides the depth both
    // ways: map enables the return at depth 1, and _NONE_ disables it at depth 3.
    const Case cases[] = {
        {0, true, "1level", "", false},
        {1, true, "1level", "", false},
        {2, true, "1level", "", true},
        {1, true, "200level", "", true},   // the main pack's 200level always returns
        {1, false, "200level", "", false}, // ... but only in the main pack
        {1, false, "a", "map", true},      // a custom return even at depth one
        {3, false, "a", "_NONE_", false},  // "_NONE_" outside the main pack: never
        {3, true, "a", "_NONE_", true},    // the main pack ignores customreturn
        {1, true, "a", "map", false},
        {2, false, "a", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pause_returnenabled({c.depth, c.mainpack, c.level, c.customreturn}), c.enabled)
            << c.depth << " " << c.mainpack << " " << c.level << " " << c.customreturn;
}

TEST(PauseMenuRule, ReportNeedsAWellFormedLevelCode) {
    for (const char* good : {"ABCD-EFGH", "1234-5678", "ab12-cd34"})
        EXPECT_TRUE(levelcode_wellformed(good)) << good;
    // Length alone is not enough: ABCDEFGHI and ABC-DEFGH both have nine characters like a good
    // code, but the dash is missing from one and stands one place early in the other. It has to
    // follow the fourth character.
    for (const char* bad : {"", "ABCD-EFG", "ABCD-EFGHI", "ABCDE-FGH", "ABCDEFGHI", "ABC-DEFGH"})
        EXPECT_FALSE(levelcode_wellformed(bad)) << bad;
}

TEST(PauseMenuRule, RowsByPlayContext) {
    using Rows = std::vector<std::string>;
    // The argument is the play context, the same number that PauseMenuByPlayContext stores under
    // INEDITOR. The rows tell which buttons exist, not which can be pressed: context 2 lists
    // returnmain here, yet the menu shows it disabled.
    EXPECT_EQ(pause_rows(0), (Rows{"resume", "return", "restart", "settings", "returnmain"}));
    EXPECT_EQ(pause_rows(1), (Rows{"resume", "return", "restart", "settings"}));
    EXPECT_EQ(pause_rows(2), (Rows{"resume", "return", "restart", "settings", "returnmain"}));
    EXPECT_EQ(pause_rows(3),
              (Rows{"resume", "return", "restart", "settings", "returnmain", "report"}));
}

// The top grid row spells vazu is you, and the V below it has an empty cell on either side. One
// press of right therefore changes the units, which the tests comparing units before and after a
// move depend on.
const char* const SKETCH = "sketch\n[general]\nname=Tiny\n[legend]\nV = vazu\nv = text_vazu\n"
                           "i = text_is\ny = text_you\n[grid]\nviy\n.V.\n";

class FrontMenus : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        menu_install();
    }
    // The top menu's buttons as "func" (with "-" after a disabled one), top row first.
    static std::vector<std::string> buttons() {
        std::vector<std::string> out;
        const nlohmann::json m = menujson();
        // menujson is null while no menu is open, and indexing a const null value by key throws.
        // Returning an empty list lets a comparison fail with a readable message instead.
        if (m.is_null()) return out;
        for (const auto& b : m["buttons"])
            out.push_back(b["func"].get<std::string>() + (b["disabled"].get<bool>() ? "-" : ""));
        return out;
    }
    // The names run from the bottom of the stack to the top, so during a pause ingame comes first
    // and the menu that takes the keys comes last.
    static std::vector<std::string> stack() {
        const nlohmann::json m = menujson();
        return m.is_null() ? std::vector<std::string>{}
                           : m["stack"].get<std::vector<std::string>>();
    }
    // Keys go in through playkey, the same entry for menus and for play, so whether the menu or
    // the level gets them is part of what is tested.
    static void key(const std::string& k) { playkey({k, 1}); }
    void pause() {
        play(SKETCH);
        key("escape");
    }
};

TEST_F(FrontMenus, TitleMenuOffersContinueOnlyForAStoredPack) {
    using V = std::vector<std::string>;
    menu_start();
    EXPECT_EQ(stack(), V{"main"});
    // Continue is left out altogether here, not merely disabled: a disabled one would be listed as
    // "continue-".
    EXPECT_EQ(buttons(), (V{"start", "custom", "editor", "settings", "credits", "quit"}));
    host_setfile("settings", settingsfilepath());
    host_store("settings", "savegame", "world", "demo");
    host_store("settings", "savegame", "slot", "1");
    // The menu is opened again after the store has changed, so that its buttons are made from the
    // new values.
    changemenu("main");
    EXPECT_EQ(buttons(),
              (V{"continue", "start", "custom", "editor", "settings", "credits", "quit"}));
    // Continue takes a row of its own and pushes the others down by one. Tests that count presses
    // on the title menu therefore rely on no pack being stored.
    EXPECT_EQ(menu_gridrows(),
              (std::vector<V>{
                  {"continue"}, {"start", "custom"}, {"editor", "settings"}, {"credits", "quit"}}));
    // Slot 1 is still stored, so the pack's name alone takes Continue away again.
    host_store("settings", "savegame", "world", "levels");
    changemenu("main");
    EXPECT_EQ(buttons().front(), "start");
}

TEST_F(FrontMenus, TitleMenuByEdition) {
    using V = std::vector<std::string>;
    for (const char* code : {"n", "promo"}) {
        // The edition is set before the menu is opened, because the rows are laid out for the
        // edition in force at that moment.
        menu_setedition(code);
        menu_start();
        EXPECT_EQ(menu_gridrows().back(), V{"credits"}) << code;
    }
    menu_setedition("debug");
    menu_start();
    EXPECT_EQ(menu_gridrows().back(), (V{"credits", "quit"}));
    menu_setedition("m");
    host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1"); // its tutorial seen
    menu_start();
    EXPECT_EQ(buttons(), (V{"start", "settings", "credits"}));
    EXPECT_EQ(menu_gridrows(), (std::vector<V>{{"start", "settings", "credits"}}));
}

TEST_F(FrontMenus, TitleMenuTextsByLanguage) {
    // Letters are drawn lower-cased.
    const auto hastext = [](const std::string& needle) {
        // Just the group "main" is searched, and for a part of a text, so the needle may stand
        // inside a longer line. Both sides are lower-cased because langtext may hold capitals that
        // the drawn text no longer has.
        for (const auto& t : textsjson())
            if (t["group"] == "main" &&
                lowerletters(t["text"].get<std::string>()).find(lowerletters(needle)) !=
                    std::string::npos)
                return true;
        return false;
    };
    menu_start();
    const std::string madeby = langtext("intro_madeby");
    EXPECT_FALSE(hastext(madeby));
    EXPECT_TRUE(hastext(langtext("main_version")));
    // The made-by line is absent in the starting language and appears under xx once the menu is
    // opened again. langtext is then asked afresh, since madeby was fetched under the earlier
    // language.
    g_load.generaldata->strings[LANG] = "xx";
    changemenu("main");
    EXPECT_TRUE(hastext(langtext("intro_madeby")));
    // The game's name stands above the buttons on every edition.
    for (const char* edition : {"", "n", "m"}) {
        menu_setedition(edition);
        host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1");
        changemenu("main");
        // Starting from the screen's height, the minimum ends at the y of the highest button. y
        // grows downwards, so a title above the buttons must have a smaller y than this.
        double top = g_load.screenh;
        // The JSON is kept in a named variable because a range-for over menujson()["buttons"]
        // would walk a reference into a temporary that may already be destroyed.
        const nlohmann::json shown = menujson();
        for (const auto& b : shown["buttons"])
            top = std::min(top, b["y"].get<double>());
        // Without this flag a missing title would pass unnoticed, as the comparison inside the
        // loop would never run.
        bool named = false;
        for (const auto& t : textsjson())
            if (t["group"] == "main" && t["text"] == "rulegrid") {
                named = true;
                EXPECT_LT(t["y"].get<double>(), top) << edition;
            }
        EXPECT_TRUE(named) << edition;
    }
}

TEST_F(FrontMenus, CursorMovesOverTheGridAndSelectPresses) {
    menu_start();
    // The cursor is given as column, then row: right leads to 1, 0 and two presses of down from
    // there to 1, 2.
    const auto cursor = [] { return menujson()["cursor"].get<std::vector<int>>(); };
    EXPECT_EQ(cursor(), (std::vector<int>{0, 0}));
    key("right");
    EXPECT_EQ(cursor(), (std::vector<int>{1, 0}));
    key("down");
    key("down");
    EXPECT_EQ(cursor(), (std::vector<int>{1, 2}));
    key("down"); // wraps to the top row
    EXPECT_EQ(cursor(), (std::vector<int>{1, 0}));
    // Play keys do not reach the game while a menu is open.
    EXPECT_TRUE(menu_playkey({"idle", 1}));
    // "quit" on the last row ends the game.
    key("up");
    // Up has wrapped from 1, 0 back to 1, 2, where quit stands. Pressing it sets a flag on the
    // menu host, which the test can read without the process ending.
    key("select");
    EXPECT_TRUE(g_menuhost.quit);
}

TEST_F(FrontMenus, EscapePausesPlayAndResumes) {
    using V = std::vector<std::string>;
    play(SKETCH);
    EXPECT_TRUE(menujson().is_null());
    key("escape");
    EXPECT_EQ(stack(), (V{"ingame", "pause"}));
    EXPECT_TRUE(menu_paused());
    // A one-level tree: no map to return to.
    EXPECT_EQ(buttons(), (V{"resume", "return-", "restart", "settings", "returnmain"}));
    // Moves go to the cursor, not to the level.
    const auto before = statejson(0, {})["units"];
    key("right");
    EXPECT_EQ(statejson(0, {})["units"], before);
    key("escape");
    EXPECT_TRUE(menujson().is_null());
    EXPECT_FALSE(menu_paused());
    // The same key now moves the unit, which proves that the earlier press was kept from the level
    // and not simply blocked by it.
    key("right");
    EXPECT_NE(statejson(0, {})["units"], before);
}

TEST_F(FrontMenus, PauseMenuShowsTitleAndRules) {
    pause();
    bool title = false, rule = false;
    for (const auto& t : textsjson()) {
        if (t["group"] != "pause") continue;
        const std::string text = t["text"];
        title = title || text.find("tiny") != std::string::npos ||
                text.find("Tiny") != std::string::npos;
        rule = rule || text.find("vazu") != std::string::npos ||
               text.find("VAZU") != std::string::npos;
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(rule);
    // The title stands centred at the top of the screen, wherever the room is.
    ASSERT_GT(g_load.Xoffset, 0) << "a small room stands off the screen's left edge";
    bool placed = false;
    for (const auto& t : textsjson()) {
        const std::string text = t["text"];
        if (t["group"] != "pause" || lowerletters(text).find("tiny") == std::string::npos) continue;
        // The middle is x plus 5 for each letter after the first, so a text of four letters has it
        // at x + 15. On a screen 1280 wide such a text should start near 625; the tolerance of 10
        // allows for rounding.
        const double middle = t["x"].get<double>() + (static_cast<double>(text.size()) - 1) * 5;
        EXPECT_NEAR(middle, g_load.screenw / 2.0, 10) << text;
        EXPECT_LT(t["y"].get<double>(), 2 * g_load.f_tilesize) << text;
        placed = true;
    }
    EXPECT_TRUE(placed);
}

TEST_F(FrontMenus, PauseMenuByPlayContext) {
    using V = std::vector<std::string>;
    struct Case {
        int ineditor;
        std::string code;
        V buttons;
    };
    const Case cases[] = {
        {1, "", V{"resume", "return", "restart", "settings"}},
        {2, "", V{"resume", "return", "restart", "settings", "returnmain-"}},
        {3, "ABCD-EFGH", V{"resume", "return", "restart", "settings", "returnmain", "report"}},
        {3, "ABCDEFGH", V{"resume", "return", "restart", "settings", "returnmain", "report-"}},
        {3, "", V{"resume", "return", "restart", "settings", "returnmain", "report-"}},
    };
    for (const Case& c : cases) {
        play(SKETCH);
        // Context and level code are set after play and before escape, so they are in place when
        // the pause menu is built and its buttons are enabled or disabled.
        g_load.editor->values[INEDITOR] = c.ineditor;
        g_load.generaldata4->strings[LEVEL_DATABASEID] = c.code;
        key("escape");
        EXPECT_EQ(buttons(), c.buttons) << c.ineditor << " " << c.code;
        key("escape");
    }
}

TEST_F(FrontMenus, PauseReturnsToTheTitleMenu) {
    using V = std::vector<std::string>;
    pause();
    // The rows are resume, return, restart, settings, returnmain, so the last is four presses
    // down. The disabled return row still counts as a stop for the cursor.
    key("down");
    key("down");
    key("down");
    key("down");
    key("select"); // returnmain
    EXPECT_EQ(stack(), V{"main"});
    EXPECT_FALSE(menu_paused());
    EXPECT_TRUE(statejson(0, {})["units"].empty());
}

TEST_F(FrontMenus, RestartFromThePauseMenu) {
    using V = std::vector<std::string>;
    play(SKETCH);
    const auto start = statejson(0, {})["units"];
    // The unit is moved first so that the level differs from its start; otherwise a restart could
    // not be told from no restart.
    key("right");
    key("escape");
    key("down");
    key("down");
    key("select"); // restart asks first
    EXPECT_EQ(stack(), (V{"ingame", "pause", "restartconfirm"}));
    EXPECT_TRUE(menu_paused());
    key("select"); // no: back to the pause menu, nothing restarted
    EXPECT_EQ(stack(), (V{"ingame", "pause"}));
    EXPECT_NE(statejson(0, {})["units"], start);
    EXPECT_TRUE(host_getbuttongroup("RestartConfirm").empty());
    // Closing the question left the cursor on restart, so select alone asks again. The question
    // opens on no, which is why yes needs one press of down.
    key("select"); // restart again
    key("down");
    key("select"); // yes
    EXPECT_TRUE(menujson().is_null());
    EXPECT_FALSE(menu_paused());
    EXPECT_EQ(statejson(0, {})["units"], start);
}

TEST_F(FrontMenus, TheTouchEditionsRestartQuestionStandsSideBySide) {
    using V = std::vector<std::string>;
    menu_setedition("m");
    pause();
    key("down");
    key("down");
    key("select");
    ASSERT_EQ(stack(), (V{"ingame", "pause", "restartconfirm"}));
    // yes on the left, no on the right, the cursor on no; sideways reaches yes.
    EXPECT_EQ(menu_gridrows(), (std::vector<V>{{"yes", "no"}}));
    EXPECT_EQ(menujson()["cursorfunc"], "no");
    // The cursor starts on the right-hand cell here, so yes is reached with left, where the
    // stacked question of the default edition needs down.
    key("left");
    EXPECT_EQ(menujson()["cursorfunc"], "yes");
    key("select");
    EXPECT_TRUE(menujson().is_null());
}

TEST_F(FrontMenus, ClicksPressButtonsOnlyWhereTheyAre) {
    using V = std::vector<std::string>;
    pause();
    // A click lands where the JSON puts the button.
    const nlohmann::json resume = menujson()["buttons"][0];
    ASSERT_EQ(resume["func"], "resume");
    const int px = resume["x"].get<int>(), py = resume["y"].get<int>();
    ASSERT_GE(px, 0);
    // The cursor is on resume at this point, so a click that merely acted as select would close
    // the menu. That it stays open shows the position is what counts.
    key("click:0:0"); // nothing there
    EXPECT_EQ(stack(), (V{"ingame", "pause"}));
    key("click:" + std::to_string(px) + ":" + std::to_string(py));
    EXPECT_TRUE(menujson().is_null());
}

TEST_F(FrontMenus, MenuKeysParse) {
    std::string error;
    const auto keys = parsekeys("escape,type:abc-123,click:640:360,select", error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->size(), 4u);
    for (const char* bad : {"type:", "click:1", "click:a:b", "click:-1:2", "click:1:2:3"}) {
        EXPECT_FALSE(parsekeys(bad, error)) << bad;
        // The error string is shared by all the rounds, so finding the current key in it also
        // shows that the message was written anew for this failure.
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST_F(FrontMenus, TypedTextGoesToTheOpenEntry) {
    std::string typed;
    menu_start();
    g_menuhost.textentry = [&](const std::string& t) { typed += t; };
    // The prefix is cut off and the rest is handed over as one piece. The second text begins with
    // a dash and arrives with it, giving abc-12.
    key("type:abc");
    key("type:-12");
    EXPECT_EQ(typed, "abc-12");
    // The hook refers to the local variable typed, while g_menuhost outlives the test, so it has
    // to be cleared before the test returns.
    g_menuhost.textentry = nullptr;
    key("type:dropped"); // no entry open: nothing happens
    EXPECT_EQ(typed, "abc-12");
}

// The terminal lists the top menu plainly: rows of labels, the cursor's in brackets, a
// disabled one marked, then the menu's own texts.
TEST_F(FrontMenus, TerminalListsThePauseMenu) {
    // This sketch adds a second rule, flag is win, so the listing has to show more than one rule.
    play("sketch\n[general]\nname=Tiny\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
         "y = text_you\nf = text_flag\nw = text_win\n[grid]\nviy\nfiw\n.V.\n");
    key("escape");
    TerminalView view;
    const Screen screen = composescreen(view, 60, 20);
    std::string all;
    for (const std::string& line : screen.text)
        all += line + "\n";
    for (const char* shown : {"menu: pause", "[resume]", "return to the map (off)", "restart",
                              "tiny", "vazu is you", "flag is win"})
        EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all;
    key("down");
    key("down");
    // A composed screen is a snapshot, so it is made again after the key presses; the earlier one
    // still shows the cursor on resume.
    const Screen moved = composescreen(view, 60, 20);
    std::string after;
    for (const std::string& line : moved.text)
        after += line + "\n";
    EXPECT_NE(after.find("[restart]"), std::string::npos) << after;
    // Away from the cursor a label has spaces where its brackets were.
    EXPECT_NE(after.find(" resume "), std::string::npos) << after;
}

TEST(MenuEdition, Names) {
    // An empty string is a valid answer, the default edition, and differs from no answer at all,
    // which an unknown code gets. Callers must test whether there is a value, not whether the
    // string is empty. Case matters: m is known, M is not.
    EXPECT_EQ(menu_edition("1"), "");
    EXPECT_EQ(menu_edition(""), "");
    EXPECT_EQ(menu_edition("n"), "n");
    EXPECT_EQ(menu_edition("m"), "m");
    EXPECT_EQ(menu_edition("promo"), "promo");
    EXPECT_FALSE(menu_edition("2"));
    EXPECT_FALSE(menu_edition("M"));
}

} // namespace
} // namespace rg
