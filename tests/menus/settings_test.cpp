// The settings file: values written and read back, out-of-range values, the headless run
// kept in memory, key bindings that would trap the player in the menus, and a changed key
// moving the player at once.
#include "engine/run.hpp"
#include "engine/settings.hpp"
#include "fixture.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"

#include <fstream>
#include <sstream>

namespace rg {
namespace {

class SettingsStore : public GameTest {
  protected:
    std::string userfile(const std::string& rel) const {
        std::ifstream in(user / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Starts the game again on the same player folder, as the next session would.
    void restart(bool headless = false) {
        EngineOptions o = engine().options;
        o.write_user_files = !headless;
        engine_reset(o);
        ids = engine_boot();
    }
    static std::string key(const std::string& action) { return settings_get("keyboard", action); }
    bool alerted(const std::string& text) const {
        const auto& log = engine().log;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// A fresh player folder gets every default; a changed binding and setting are in the file
// and come back in the next session.
TEST_F(SettingsStore, WrittenAndReadBack) {
    EXPECT_EQ(key("right"), "1001");
    EXPECT_EQ(key("pause"), "-1");
    EXPECT_EQ(settings_get("gamepad", "move"), "dpad");
    EXPECT_EQ(settings_get("gamepad_editor", "swap"), "b1");
    EXPECT_EQ(settings_get("settings", "delay"), "14");
    EXPECT_NE(userfile("settings.txt").find("[keyboard]"), std::string::npos);

    ASSERT_TRUE(host_setbinding("keyboard", "right", "75")); // K
    ASSERT_TRUE(host_setbinding("gamepad", "undo", "a3"));
    ASSERT_TRUE(host_setbinding("gamepad_currobjlist", "tags", "h0.8"));
    host_store("settings", "settings", "music", "35");
    host_store("settings", "slotnames", "1", "Sunday");
    EXPECT_NE(userfile("settings.txt").find("right=75"), std::string::npos);

    restart();
    EXPECT_EQ(key("right"), "75");
    EXPECT_EQ(settings_get("gamepad", "undo"), "a3");
    EXPECT_EQ(settings_get("gamepad_currobjlist", "tags"), "h0.8");
    EXPECT_EQ(settings_get("settings", "music"), "35");
    EXPECT_EQ(settings_get("slotnames", "1"), "Sunday");
    EXPECT_EQ(keycommand("K"), "right");
    EXPECT_EQ(keycommand("k"), "right") << "names are read without regard to case";
    EXPECT_EQ(keycommand("Right"), "") << "the arrow gave its action away";

    host_defaultbindings("keyboard");
    EXPECT_EQ(key("right"), "1001");
    EXPECT_EQ(keycommand("K"), "");
}

// Each value out of range takes its key's default; the values beside it stay.
TEST_F(SettingsStore, OutOfRangeValuesTakeTheirDefaults) {
    std::string accents; // 18 characters of two bytes each
    for (int i = 0; i < 18; ++i)
        accents += "\xC3\xA9";
    writeuserfile("settings.txt", "[settings]\nmusic=150\nsound=40\ndelay=abc\nzoom=2\n"
                                  "grid=1\nwobble=2\nshake=1.0\n"
                                  "[keyboard]\nundo=99999\nundo2=8\nup=W\nidle2=\n"
                                  "[gamepad]\nmove=b99\nidle=3\n"
                                  "[gamepad_editor]\nplace=b25\nrotate=a7-\n"
                                  "[savegame]\nworld=demo\nslot=5\n"
                                  "[editor]\nmode=7\n"
                                  "[slotnames]\n0=a name of twenty ch\n1=mine\n2=" +
                                      accents +
                                      "\n"
                                      "[get_d]\n0code=ABCD-EFGH\n");
    restart();
    struct Case {
        const char *section, *key;
        std::string value;
    } cases[] = {
        {"settings", "music", "100"},
        {"settings", "sound", "40"},
        {"settings", "delay", "14"},
        {"settings", "zoom", "2"},
        {"settings", "grid", "1"},
        {"settings", "wobble", "0"},
        {"settings", "shake", "0"},
        {"keyboard", "undo", "90"},
        {"keyboard", "undo2", "8"},
        {"keyboard", "up", "1002"},
        {"keyboard", "idle2", ""},
        {"gamepad", "move", "dpad"},
        {"gamepad", "idle", "3"},
        {"gamepad_editor", "place", "b1"},
        {"gamepad_editor", "rotate", "a7-"},
        {"savegame", "world", "demo"},
        {"savegame", "slot", ""},
        {"editor", "mode", "0"},
        // A name longer than the entry allows keeps its first 16 characters, never half of one.
        {"slotnames", "0", "a name of twenty"},
        {"slotnames", "1", "mine"},
        {"slotnames", "2", accents.substr(0, 32)},
        {"get_d", "0code", "ABCD-EFGH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_get(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_TRUE(alerted("Setting settings/music is out of range"));
    // The file holds the mended values, so every later reader sees them.
    const std::string file = userfile("settings.txt");
    EXPECT_NE(file.find("music=100"), std::string::npos);
    EXPECT_NE(file.find("sound=40"), std::string::npos);
    EXPECT_EQ(file.find("slot=5"), std::string::npos);
    EXPECT_EQ(host_read("settings", "settings", "music"), "100");
}

// A settings file that cannot be read is neither read nor replaced; the defaults play.
TEST_F(SettingsStore, AnUnreadableFileIsKeptAndTheDefaultsPlay) {
    std::filesystem::remove(user / "settings.txt");
    std::filesystem::create_directories(user / "settings.txt");
    restart();
    EXPECT_EQ(keycommand("Right"), "right");
    EXPECT_FALSE(host_setbinding("keyboard", "right", "75"));
    EXPECT_TRUE(std::filesystem::is_directory(user / "settings.txt"));
    EXPECT_EQ(keycommand("Right"), "right");
}

// A headless run changes the settings in memory only.
TEST_F(SettingsStore, AHeadlessRunKeepsChangesInMemory) {
    const std::string before = userfile("settings.txt");
    restart(true);
    ASSERT_TRUE(host_setbinding("keyboard", "undo", "85"));
    host_store("settings", "settings", "sound", "10");
    EXPECT_EQ(keycommand("U"), "undo");
    EXPECT_EQ(host_read("settings", "settings", "sound"), "10");
    host_setfile("settings", "Data/settings.txt");
    EXPECT_EQ(host_read("settings", "settings", "sound"), "10") << "bound again, still in memory";
    EXPECT_EQ(userfile("settings.txt"), before);
}

// No binding may leave the menus without a key to pause (which leaves a menu), confirm, and
// move up and down: the binding is refused, nothing changes and an alert says why.
TEST_F(SettingsStore, BindingsThatTrapThePlayerInTheMenusAreRefused) {
    struct Case {
        const char* title;
        std::vector<std::pair<const char*, int>> before; // bindings made first
        const char* action;
        int key;
        bool allowed;
    } cases[] = {
        {"idle on Escape takes pause's only key", {}, "idle", -1, false},
        {"right on Return takes confirm's only key", {}, "right", 13, false},
        {"up2 on the down arrow leaves down its S", {}, "up2", 1004, true},
        {"then down2 on W: down keeps W", {{"up2", 1004}}, "down2", 'W', true},
        {"then right on W takes down's last key",
         {{"up2", 1004}, {"down2", 'W'}},
         "right",
         'W',
         false},
        {"pause on Space moves pause", {}, "pause", ' ', true},
        {"confirm2 on Escape with pause elsewhere", {{"pause", 'P'}}, "confirm2", -1, true},
        {"an unknown key", {}, "undo", 4242, false},
    };
    for (const Case& c : cases) {
        host_defaultbindings("keyboard");
        for (const auto& [a, k] : c.before)
            ASSERT_TRUE(host_setbinding("keyboard", a, std::to_string(k))) << c.title;
        const KeyBindings before = keybindings();
        const bool done = host_setbinding("keyboard", c.action, std::to_string(c.key));
        EXPECT_EQ(done, c.allowed) << c.title;
        EXPECT_TRUE(menuscanbeleft(keybindings())) << c.title;
        if (!c.allowed) {
            EXPECT_EQ(keybindings(), before) << c.title;
        }
    }
    EXPECT_TRUE(alerted("Binding refused: Esc for idle would leave no key to pause"));
    // A key plays one action: binding pause to Space took Space from idle.
    host_defaultbindings("keyboard");
    ASSERT_TRUE(host_setbinding("keyboard", "pause", "32"));
    EXPECT_EQ(keycommand("Space"), "pause");
    EXPECT_EQ(key("idle"), "");
    EXPECT_EQ(keycommand("Esc"), "");
}

// A file that traps the player gets the menu keys' defaults back when the game starts.
TEST_F(SettingsStore, AFileThatTrapsThePlayerGetsTheMenuKeysBack) {
    writeuserfile("settings.txt", "[keyboard]\npause=\nconfirm=82\nrestart=82\nup=\nup2=\n"
                                  "undo=-1\n");
    restart();
    EXPECT_TRUE(menuscanbeleft(keybindings()));
    EXPECT_EQ(keycommand("Esc"), "pause");
    EXPECT_EQ(keycommand("Return"), "select");
    EXPECT_EQ(keycommand("Up"), "up");
    EXPECT_EQ(keycommand("R"), "restart") << "a binding that traps nobody stays";
    EXPECT_EQ(key("undo"), "") << "Escape went back to pause";
    EXPECT_TRUE(alerted("no way out of the menus"));
}

TEST(KeyNames, NamesAndIdsOfTheKeyboardList) {
    EXPECT_EQ(keyidof("Backspace"), 8);
    EXPECT_EQ(keyidof("esc"), -1);
    EXPECT_EQ(keyidof("A"), 'A');
    EXPECT_EQ(keyidof("\xC2\xA7"), 0xA7);
    EXPECT_EQ(keyidof("F13"), std::nullopt);
    EXPECT_EQ(keynameof(1002), "Up");
    EXPECT_EQ(keynameof(7), "");
    EXPECT_EQ(host_keyid(8), "Backspace");
    EXPECT_EQ(host_keyid(-1), "Esc");
}

class BoundKeys : public SketchTest {};

// The front ends turn a key's name into a command through the bindings, so a changed binding
// plays at once: K moves right and the arrow no longer does.
TEST_F(BoundKeys, AChangedBindingMovesThePlayerAtOnce) {
    play("sketch\n[legend]\nv = text_vazu\ni = text_is\ny = text_you\nV = vazu\n[grid]\n"
         "viy....\n"
         ".......\n"
         "..V....\n");
    const auto x = [] { return getobject(g_units.unitlists.at("vazu")[0])->values[XPOS]; };
    const double start = x();
    const auto press = [](const std::string& name) {
        const std::string command = keycommand(name);
        if (!command.empty()) playkey({command, 1});
    };
    press("Right");
    EXPECT_EQ(x(), start + 1);
    ASSERT_TRUE(host_setbinding("keyboard", "right", std::to_string('K')));
    press("Right");
    EXPECT_EQ(x(), start + 1) << "the arrow is free now";
    press("K");
    EXPECT_EQ(x(), start + 2);
    ASSERT_TRUE(host_setbinding("keyboard", "left", std::to_string('K')));
    press("K");
    EXPECT_EQ(x(), start + 1) << "K went over to left";
    EXPECT_EQ(keycommand("Q"), "quit") << "an unbound Q quits";
    ASSERT_TRUE(host_setbinding("keyboard", "undo2", std::to_string('Q')));
    EXPECT_EQ(keycommand("Q"), "undo");
}

} // namespace
} // namespace rg
