// The settings, controls and key configuration menus: what each edition shows, the stored
// values they draw, what their presses store, and a key bound through the waiting screen.
#include "engine/buttons.hpp"
#include "engine/settings.hpp"
#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/values.hpp"
#include "menufixture.hpp"
#include "menus/buttons.hpp"
#include "menus/settingsmenus.hpp"

namespace rg {
namespace {

class SettingsMenus : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        writeuserfile("Languages/lang_en.txt",
                      "[texts]\nsettings_colon=Settings:\nreturn=Return\n"
                      "controls_noconnectedgamepad=No pad\ncontrols_unknowngamepad=Unknown pad\n"
                      "controls_gamepadname=Pad:\ncontrols_pressany=Press a key\n");
    }
    // The shown button of a function id (a covered menu's buttons are hidden).
    static const ObjectRecord* button(const std::string& func) {
        for (ObjectId id : host_getbutton(func))
            if (const ObjectRecord* r = getobject(id);
                r && r->className == "Editor_editorbutton" && r->visible)
                return r;
        return nullptr;
    }
    static bool press(const std::string& func) {
        const ObjectRecord* b = button(func);
        return b && engine_pressbutton(b->fixed);
    }
    // The texts drawn for a letter group.
    static std::vector<std::string> texts(const std::string& group) {
        std::vector<std::string> out;
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = getobject(id);
                r && r->className == "Hud_customtext" && r->strings[2] == group)
                out.push_back(r->strings[1]);
        return out;
    }
    static int count(const std::string& cls, const std::string& group) {
        int n = 0;
        for (ObjectId id : host_getbuttongroup(group))
            if (getobject(id)->className == cls) ++n;
        return n;
    }
    static void store(const std::string& key, const std::string& value) {
        host_store("settings", "settings", key, value);
    }
};

// "n" has no controls and no fullscreen button and its grid skips them; "m" has no heading,
// icon buttons instead of the language button, no blinking and no zoom line.
TEST_F(SettingsMenus, EachEditionShowsItsOwnSettings) {
    struct Case {
        const char* build;
        std::vector<const char*> shown, hidden;
        int rows;
        bool heading;
    } cases[] = {
        {"",
         {"language", "controls", "fullscreen", "blinking", "zoom1", "zoom3"},
         {"hand"},
         15,
         true},
        {"promo", {"controls", "fullscreen"}, {}, 15, true},
        {"debug", {"controls", "fullscreen"}, {}, 15, true},
        {"n", {"language", "blinking", "zoom2"}, {"controls", "fullscreen"}, 13, true},
        {"m",
         {"grid", "hand", "language", "restartask"},
         {"blinking", "zoom1", "controls"},
         8,
         false},
    };
    for (const Case& c : cases) {
        collapsemenu("main");
        setbuild(c.build);
        submenu("settings");
        for (const char* f : c.shown)
            EXPECT_NE(button(f), nullptr) << c.build << " " << f;
        for (const char* f : c.hidden)
            EXPECT_EQ(button(f), nullptr) << c.build << " " << f;
        EXPECT_EQ(count("Editor_slider", "SettingsButton"), 3) << c.build;
        const CursorGrid* grid = menudata_grid("settings", c.build);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(static_cast<int>(grid->size()), c.rows) << c.build;
        const auto heading = texts("settings");
        EXPECT_EQ(std::count(heading.begin(), heading.end(), "Settings:"), c.heading ? 1 : 0)
            << c.build;
        closemenu();
    }
    EXPECT_EQ(menu_position("settings", 0, 4, "n").func, "grid");
    EXPECT_EQ(menu_position("settings", 0, 4, "").func, "controls");
    EXPECT_EQ(menu_position("settings", 0, 0, "m").xoffset, -340);
    // The icon line holds its five icons; screen shake has its own row below it.
    EXPECT_EQ(menu_position("settings", 3, 3, "m").func, "language");
    EXPECT_EQ(menu_position("settings", 4, 3, "m").func, "hand");
    EXPECT_EQ(menu_position("settings", 0, 4, "m").func, "shake");
}

// The stored values are drawn: toggles selected when on, the zoom's button (0 the middle
// one), and in edition "m" the toggle's icon of its pair.
TEST_F(SettingsMenus, TheStoredValuesAreDrawn) {
    store("grid", "1");
    store("wobble", "1");
    store("particles", "0");
    store("music", "35");
    struct Zoom {
        const char* stored;
        const char* selected;
    } zooms[] = {{"1", "zoom1"}, {"0", "zoom2"}, {"2", "zoom3"}, {"", "zoom2"}};
    for (const Zoom& z : zooms) {
        store("zoom", z.stored);
        submenu("settings");
        for (const char* f : {"zoom1", "zoom2", "zoom3"})
            EXPECT_EQ(button(f)->values[BUTTON_SELECTED], std::string(f) == z.selected ? 1 : 0)
                << z.stored << " " << f;
        closemenu();
    }
    submenu("settings");
    EXPECT_EQ(button("grid")->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(button("particles")->values[BUTTON_SELECTED], 0);
    for (ObjectId id : host_getbutton("music")) {
        if (getobject(id)->className == "Editor_slider") {
            EXPECT_EQ(getobject(id)->values[SLIDER_CURR], 35);
        }
    }
    closemenu();

    setbuild("m");
    submenu("settings");
    EXPECT_EQ(button("grid")->direction, *bicon("m_settings_grid"));
    EXPECT_EQ(button("wobble")->direction, *bicon("m_settings_wobble_no"));
    EXPECT_EQ(button("particles")->direction, *bicon("m_settings_particles"));
    EXPECT_EQ(button("hand")->direction, *bicon("m_settings_hand_right"));
}

// A toggle flips its stored value, a zoom button stores its choice, a slider keeps its range.
TEST_F(SettingsMenus, PressesStoreTheirValues) {
    submenu("settings");
    ASSERT_TRUE(press("shake"));
    EXPECT_EQ(settings_get("settings", "shake"), "1");
    EXPECT_EQ(button("shake")->values[BUTTON_SELECTED], 1);
    ASSERT_TRUE(press("shake"));
    EXPECT_EQ(settings_get("settings", "shake"), "0");
    ASSERT_TRUE(press("zoom3"));
    EXPECT_EQ(settings_get("settings", "zoom"), "2");
    EXPECT_EQ(button("zoom3")->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(button("zoom2")->values[BUTTON_SELECTED], 0);
    ASSERT_TRUE(press("zoom1"));
    EXPECT_EQ(settings_get("settings", "zoom"), "1");
    // The cursor moved sideways on the music row moves the knob, and the value is stored.
    setcursor(0, 0);
    engine_movemenucursor(-1, 0);
    EXPECT_EQ(settings_get("settings", "music"), "95");
    setslider("delay", 99);
    EXPECT_EQ(settings_get("settings", "delay"), "20");
    setslider("music", 42.5);
    EXPECT_EQ(settings_get("settings", "music"), "42.5");
    ASSERT_TRUE(press("controls"));
    EXPECT_EQ(currentmenu(), "controls");
    ASSERT_TRUE(press("return"));
    EXPECT_EQ(currentmenu(), "settings");
}

TEST_F(SettingsMenus, ThePadLineTellsNoPadAnUnknownPadAndAKnownOne) {
    struct Case {
        bool pad, profile;
        const char* name;
        const char* line;
    } cases[] = {
        {false, false, "", "No pad"},
        {true, false, "Odd Stick", "Unknown pad"},
        {true, true, "The Very Long Name Of A Good Pad", "Pad: the very long name of a g"},
    };
    for (const Case& c : cases) {
        engine().options.gamepad = c.pad;
        engine().options.gamepad_profile = c.profile;
        engine().options.gamepad_name = c.name;
        submenu("controls");
        const auto t = texts("controls");
        EXPECT_NE(std::find(t.begin(), t.end(), c.line), t.end()) << c.line;
        closemenu();
    }
}

// Each binding menu offers every action of its list with one icon each.
TEST_F(SettingsMenus, BindingMenusOfferEveryAction) {
    for (const bool gamepad : {false, true}) {
        submenu(gamepad ? "gamepad" : "keyboard");
        const auto& actions = controlnames[gamepad ? 1 : 0];
        for (const std::string& a : actions) {
            EXPECT_NE(button(a), nullptr) << a;
            int icons = 0;
            for (ObjectId id : host_getbuttongroup("KeyConfigButton"))
                if (getobject(id)->className == "ControlIcon" &&
                    getobject(id)->strings[BUTTONNAME] == a)
                    ++icons;
            EXPECT_EQ(icons, 1) << a;
        }
        EXPECT_EQ(count("ControlIcon", "KeyConfigButton"), static_cast<int>(actions.size()));
        EXPECT_EQ(static_cast<int>(menudata_grid(gamepad ? "gamepad" : "keyboard", "")->size()),
                  gamepad ? 7 : 10);
        closemenu();
    }
}

// A binding button shows the waiting screen; the next key becomes the binding, the screen
// closes and the icon shows the new key. A key that would trap the player is refused and
// the old binding stays.
TEST_F(SettingsMenus, AKeyIsBoundThroughTheWaitingScreen) {
    submenu("keyboard");
    ASSERT_TRUE(press("right"));
    EXPECT_EQ(currentmenu(), "change_keyboard");
    EXPECT_FALSE(keycommand("K") == "right");
    EXPECT_TRUE(settings_capturekey("K"));
    EXPECT_EQ(currentmenu(), "keyboard");
    EXPECT_EQ(settings_get("keyboard", "right"), "75");
    EXPECT_EQ(keycommand("K"), "right");
    const ObjectRecord* icon = nullptr;
    for (ObjectId id : host_getbuttongroup("KeyConfigButton"))
        if (getobject(id)->className == "ControlIcon" &&
            getobject(id)->strings[BUTTONNAME] == "right")
            icon = getobject(id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->display.animframe, 11); // K

    ASSERT_TRUE(press("confirm"));
    EXPECT_TRUE(settings_capturekey("Esc"));
    EXPECT_EQ(currentmenu(), "keyboard");
    EXPECT_EQ(settings_get("keyboard", "confirm"), "13") << "Escape is pause's only key";
    EXPECT_EQ(keycommand("Esc"), "pause");
    EXPECT_FALSE(settings_capturekey("K")) << "nothing waits for a key now";

    ASSERT_TRUE(press("return"));
    EXPECT_NE(currentmenu(), "keyboard");
}

TEST_F(SettingsMenus, ControlsMenuRestoresDefaultsAndSwitchesThePadOff) {
    ASSERT_TRUE(host_setbinding("keyboard", "undo", "85"));
    ASSERT_TRUE(host_setbinding("gamepad", "undo", "5"));
    submenu("controls");
    ASSERT_TRUE(press("default_keyboard"));
    EXPECT_EQ(settings_get("keyboard", "undo"), "90");
    EXPECT_EQ(settings_get("gamepad", "undo"), "5");
    ASSERT_TRUE(press("default_gamepad"));
    EXPECT_EQ(settings_get("gamepad", "undo"), "1");
    ASSERT_TRUE(press("disable_gamepad"));
    EXPECT_EQ(g_load.generaldata4->values[DISABLEGAMEPAD], 1);
    EXPECT_EQ(button("disable_gamepad")->values[BUTTON_SELECTED], 1);
    ASSERT_TRUE(press("detect"));
    EXPECT_EQ(currentmenu(), "controls");
    EXPECT_EQ(button("disable_gamepad")->values[BUTTON_SELECTED], 1)
        << "drawn anew from the record";
}

} // namespace
} // namespace rg
