// The menus end to end: `rulegrid run --start` with the menu keys and the menu part of the
// JSON, the title menu in a screenshot, and a player's way from the title menu into the main
// pack, through the pause and settings menus and back to play.
#include "app/art.hpp"
#include "app/command.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class MenusRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_menus_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    CommandResult rulegrid(const std::string& args) {
        return runcommand("RULEGRID_HOME='" + (dir / "home").string() +
                          "' env -u DISPLAY -u WAYLAND_DISPLAY " + RULEGRID_BINARY + " " + args +
                          " 2>'" + (dir / "err").string() + "'");
    }
    // `rulegrid run --start` with the keys and options; the JSON it printed (discarded when
    // the run failed).
    nlohmann::json start(const std::string& keys, const std::string& options = "") {
        std::string args = "run --start --json " + options;
        if (!keys.empty()) args += " --keys '" + keys + "'";
        const CommandResult r = rulegrid(args);
        EXPECT_EQ(r.status, 0) << args << "\n" << err();
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    std::string err() {
        std::ifstream in(dir / "err");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Strings funcs(const nlohmann::json& state) {
        Strings out;
        for (const auto& b : state["menu"]["buttons"])
            out.push_back(b["func"].get<std::string>());
        return out;
    }
    static const nlohmann::json* button(const nlohmann::json& state, const std::string& func) {
        for (const auto& b : state["menu"]["buttons"])
            if (b["func"] == func) return &b;
        return nullptr;
    }
    // The window pixel of a screen pixel in the headless window of 1280 x 720, as the window
    // lays the menus' screen out: scaled to fit above the status line, centred.
    static std::pair<int, int> windowpixel(const nlohmann::json& state, double x, double y) {
        const double w = 1280, h = 720, status = std::clamp(720 / 24, 14, 30);
        const double sw = state["menu"]["screen"]["width"], sh = state["menu"]["screen"]["height"];
        const double k = std::min(w / sw, (h - status) / sh);
        return {static_cast<int>((w - sw * k) / 2 + x * k),
                static_cast<int>((h - status - sh * k) / 2 + y * k)};
    }
    fs::path dir;
};

TEST_F(MenusRun, StartsOnTheTitleMenuAndKeepsEveryField) {
    const nlohmann::json s = start("");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["menu"]["stack"], Strings{"main"});
    EXPECT_EQ(funcs(s), (Strings{"start", "custom", "editor", "settings", "credits", "quit"}));
    EXPECT_EQ(s["menu"]["cursor"], (std::vector<int>{0, 0}));
    for (const auto& b : s["menu"]["buttons"])
        for (const char* key : {"name", "func", "label", "x", "y", "disabled", "selected"})
            EXPECT_TRUE(b.contains(key)) << key;
    EXPECT_FALSE(button(s, "start")->at("label").get<std::string>().empty());
    // The letter texts on screen: the version line at least.
    bool version = false;
    for (const auto& t : s["texts"]) {
        for (const char* key : {"text", "x", "y", "group"})
            EXPECT_TRUE(t.contains(key)) << key;
        version = version || t["group"] == "main";
    }
    EXPECT_TRUE(version);
    for (const char* key : {"level",        "width",     "height",         "keys",    "frames",
                            "units",        "features",  "visualfeatures", "answers", "events",
                            "undo_records", "particles", "room",           "pack",    "slot",
                            "current",      "leveltree", "paths",          "cursor",  "save"})
        EXPECT_TRUE(s.contains(key)) << key;
}

TEST_F(MenusRun, SelectStartsTheMainPackAndEscapePausesIt) {
    // Start opens the pack chooser on the main pack; select plays it (after yes to the intro).
    EXPECT_EQ(start("select")["menu"]["cursorfunc"], "1,demo");
    const nlohmann::json playing = start("select,select,select");
    EXPECT_TRUE(playing["menu"].is_null());
    EXPECT_EQ(playing["pack"], "demo");
    EXPECT_FALSE(playing["current"].get<std::string>().empty());
    EXPECT_FALSE(playing["units"].empty());

    const nlohmann::json paused = start("select,select,select,escape");
    EXPECT_EQ(paused["menu"]["stack"], (Strings{"ingame", "pause"}));
    EXPECT_EQ(funcs(paused), (Strings{"resume", "return", "restart", "settings", "returnmain"}));
    // The pack starts in its first level, inside the map: return leads to the map.
    ASSERT_EQ(paused["leveltree"].size(), 2u);
    EXPECT_FALSE(button(paused, "return")->at("disabled").get<bool>());
    const nlohmann::json returned = start("select,select,select,escape,down,select");
    EXPECT_TRUE(returned["menu"].is_null());
    EXPECT_EQ(returned["current"], paused["leveltree"][0]);

    const nlohmann::json resumed = start("select,select,select,escape,escape,right");
    EXPECT_TRUE(resumed["menu"].is_null());
    EXPECT_EQ(resumed["keys"], 6);
}

TEST_F(MenusRun, ContinueAppearsOnceAPackWasPlayed) {
    EXPECT_EQ(funcs(start("")).front(), "start");
    start("select,select,select");
    const nlohmann::json again = start("");
    EXPECT_EQ(funcs(again).front(), "continue");
    // Continue resumes the stored pack in its slot.
    const nlohmann::json resumed = start("select");
    EXPECT_TRUE(resumed["menu"].is_null());
    EXPECT_EQ(resumed["pack"], "demo");
}

TEST_F(MenusRun, ClicksPressTheButtonUnderThePointer) {
    const nlohmann::json s = start("");
    const nlohmann::json* b = button(s, "start");
    ASSERT_TRUE(b);
    const auto [px, py] = windowpixel(s, (*b)["x"], (*b)["y"]);
    const std::string at = "click:" + std::to_string(px) + ":" + std::to_string(py);
    EXPECT_EQ(start(at)["menu"]["stack"], (Strings{"main", "start_new"})) << at;
    // A click beside every button does nothing.
    EXPECT_EQ(start("click:2:2")["menu"]["stack"], Strings{"main"});
}

TEST_F(MenusRun, EditionsAndBadKeys) {
    // The touch edition's first start shows its tutorial's two pages first.
    EXPECT_EQ(funcs(start("select,select", "--edition m")),
              (Strings{"start", "settings", "credits"}));
    const Strings n = funcs(start("", "--edition n"));
    EXPECT_EQ(std::count(n.begin(), n.end(), "quit"), 0);
    EXPECT_EQ(funcs(start("", "--edition 1")).back(), "quit");
    EXPECT_EQ(start("type:hello")["menu"]["stack"], Strings{"main"});
    struct Case {
        std::string args, error;
    };
    const Case cases[] = {
        {"run --start --edition x",
         "rulegrid run: --edition wants 1, n, m, promo or debug, not \"x\""},
        {"run --start --keys type:", "rulegrid run: not a key: \"type:\""},
        {"run --start --keys click:1", "rulegrid run: not a key: \"click:1\""},
        {"run --start --pack demo", "rulegrid run: --start and --pack do not go together"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rulegrid(c.args).status, 2) << c.args;
        EXPECT_EQ(err(), c.error + "\n") << c.args;
    }
}

TEST_F(MenusRun, PauseRestartsAfterAskingAndReturnsToTheTitleMenu) {
    const std::string play = "select,select,select"; // start, the main pack, yes to the intro
    const nlohmann::json first = start(play);
    // restart asks first, the cursor on no; no goes back to the pause menu, the room as it was.
    const nlohmann::json asked = start(play + ",right,escape,down,down,select");
    EXPECT_EQ(asked["menu"]["stack"], (Strings{"ingame", "pause", "restartconfirm"}));
    EXPECT_EQ(funcs(asked), (Strings{"no", "yes"}));
    EXPECT_EQ(asked["menu"]["cursorfunc"], "no");
    const nlohmann::json no = start(play + ",right,escape,down,down,select,select");
    EXPECT_EQ(no["menu"]["stack"], (Strings{"ingame", "pause"}));
    EXPECT_EQ(funcs(no).front(), "resume") << "the pause menu is drawn again";
    EXPECT_NE(no["units"], first["units"]);
    // Escape presses no too.
    EXPECT_EQ(start(play + ",right,escape,down,down,select,escape")["menu"]["stack"],
              (Strings{"ingame", "pause"}));
    // yes: the room as it started, the menus gone, play going on.
    const nlohmann::json restarted = start(play + ",right,escape,down,down,select,down,select");
    EXPECT_TRUE(restarted["menu"].is_null());
    EXPECT_EQ(restarted["units"], first["units"]);
    EXPECT_EQ(start(play + ",right,escape,down,down,select,down,select,right")["units"],
              start(play + ",right")["units"]);
    // returnmain: the title menu over an empty room.
    const nlohmann::json title = start(play + ",escape,up,select");
    EXPECT_EQ(title["menu"]["stack"], Strings{"main"});
    EXPECT_TRUE(title["units"].empty());
}

TEST_F(MenusRun, TheRestartKeyAsksOnlyWhenThePlayerWantsIt) {
    const std::string play = "select,select,select";
    const nlohmann::json first = start(play);
    // By default the key restarts at once.
    const nlohmann::json at_once = start(play + ",right,restart");
    EXPECT_TRUE(at_once["menu"].is_null());
    EXPECT_EQ(at_once["units"], first["units"]);
    // With "ask before restarting" on it asks over play: no goes back to play as it was, yes
    // restarts.
    std::ofstream(dir / "home" / "settings.txt") << "[settings]\nrestartask=1\n";
    const nlohmann::json asked = start(play + ",right,restart");
    EXPECT_EQ(asked["menu"]["stack"], (Strings{"ingame", "restartconfirm"}));
    const nlohmann::json kept = start(play + ",right,restart,select");
    EXPECT_TRUE(kept["menu"].is_null());
    EXPECT_NE(kept["units"], first["units"]);
    const nlohmann::json restarted = start(play + ",right,restart,down,select");
    EXPECT_TRUE(restarted["menu"].is_null());
    EXPECT_EQ(restarted["units"], first["units"]);
}

TEST_F(MenusRun, AFreshSlotOfTheMainPackAsksWhetherToWatchTheIntro) {
    const nlohmann::json asked = start("select,select");
    EXPECT_EQ(asked["menu"]["stack"], (Strings{"main", "start_new", "watchintro"}));
    EXPECT_EQ(funcs(asked), (Strings{"yes", "no", "cancel"}));
    // yes plays the intro, then the first level; no goes straight to the first level.
    const nlohmann::json watched = start("select,select,select", "--frames 1");
    EXPECT_TRUE(watched["menu"].is_null());
    EXPECT_EQ(watched["cutscene"]["name"], "intro");
    fs::remove_all(dir / "home");
    fs::create_directories(dir / "home");
    const nlohmann::json skipped = start("select,select,down,select", "--frames 1");
    EXPECT_TRUE(skipped["menu"].is_null());
    EXPECT_TRUE(skipped["cutscene"].is_null());
    EXPECT_EQ(skipped["current"], watched["current"]);
    EXPECT_FALSE(skipped["units"].empty());
    // The slot is not asked again, by Continue or by the pack chooser.
    EXPECT_TRUE(start("select")["menu"].is_null());
    EXPECT_TRUE(start("down,select,select")["menu"].is_null());
    // cancel goes back to the pack chooser, and nothing is played.
    fs::remove_all(dir / "home");
    fs::create_directories(dir / "home");
    const nlohmann::json cancelled = start("select,select,down,down,select");
    EXPECT_EQ(cancelled["menu"]["stack"], (Strings{"main", "start_new"}));
    EXPECT_TRUE(cancelled["units"].empty());
    EXPECT_EQ(start("select,select,escape")["menu"]["stack"], (Strings{"main", "start_new"}));
}

// A player's way, each step a click on a button of the menu on top: the title menu starts the
// main pack, Escape pauses it, the settings change the language and the key for undo, and
// Escape goes back to play. Every step is played from a fresh player folder, so the run shows
// the state after the keys so far.
TEST_F(MenusRun, PlayerChangesLanguageAndKeyFromThePauseMenu) {
    std::string keys;
    nlohmann::json state;
    const auto step = [&](const std::string& more) {
        keys += (keys.empty() ? "" : ",") + more;
        fs::remove_all(dir / "home");
        fs::create_directories(dir / "home");
        state = start(keys);
    };
    const auto click = [&](const std::string& func) {
        const nlohmann::json* b = button(state, func);
        ASSERT_TRUE(b) << func << " in " << state["menu"].dump();
        const auto [px, py] = windowpixel(state, (*b)["x"], (*b)["y"]);
        step("click:" + std::to_string(px) + ":" + std::to_string(py));
    };
    const auto stack = [&] { return state["menu"]["stack"].get<Strings>(); };
    step("");
    click("start");
    click("1,demo");
    // A fresh slot asks whether to watch the intro first.
    EXPECT_EQ(stack(), (Strings{"main", "start_new", "watchintro"}));
    click("yes");
    EXPECT_TRUE(state["menu"].is_null());
    step("escape");
    EXPECT_EQ(stack(), (Strings{"ingame", "pause"}));
    click("settings");
    EXPECT_EQ(stack(), (Strings{"ingame", "pause", "settings"}));
    const std::string english = button(state, "language")->at("label");
    click("language");
    EXPECT_EQ(stack(), (Strings{"ingame", "pause", "settings", "languages"}));
    click("lang_de");
    // Every menu of the stack drawn again in German, the new choice selected.
    EXPECT_EQ(stack(), (Strings{"ingame", "pause", "settings", "languages"}));
    EXPECT_TRUE(button(state, "lang_de")->at("selected").get<bool>());
    click("return");
    EXPECT_EQ(stack(), (Strings{"ingame", "pause", "settings"}));
    EXPECT_NE(button(state, "language")->at("label"), english);
    click("controls");
    click("keyboard");
    click("undo");
    EXPECT_EQ(stack().back(), "change_keyboard");
    step("type:U"); // the key pressed on the waiting screen
    EXPECT_EQ(stack().back(), "keyboard");
    step("escape,escape,escape");
    EXPECT_EQ(stack(), (Strings{"ingame", "pause"}));
    step("escape");
    EXPECT_TRUE(state["menu"].is_null());
    EXPECT_EQ(state["pack"], "demo");
    // Both choices are kept in the player's settings.
    std::ifstream in(dir / "home" / "settings.txt");
    const std::string settings{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(settings.find("language=de"), std::string::npos) << settings;
    EXPECT_NE(settings.find("undo=85"), std::string::npos) << settings;
}

// Counts the pixels of a colour in a rectangle of the picture.
int countcolour(SDL_Surface* s, int x0, int y0, int w, int h, rg::Rgb c) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s->h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x0 + w); ++x) {
            const Uint32 p = static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            Uint8 r, g, b;
            SDL_GetRGB(p, s->format, &r, &g, &b);
            n += r == c.r && g == c.g && b == c.b;
        }
    return n;
}

TEST_F(MenusRun, ScreenshotShowsTheTitleMenu) {
    const nlohmann::json s = start("");
    const std::string png = (dir / "main.png").string();
    const CommandResult r = rulegrid("--screenshot '" + png + "'");
    ASSERT_EQ(r.status, 0) << err();
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(pic);
    // Each button's body shows in its colour around its centre; the cursor's frame marks the
    // first one.
    const rg::Rgb body = rg::palettergb({3, 2}), cursor = rg::palettergb({2, 4});
    for (const char* func : {"start", "custom", "editor", "settings", "credits", "quit"}) {
        const nlohmann::json* b = button(s, func);
        ASSERT_TRUE(b) << func;
        const auto [px, py] = windowpixel(s, (*b)["x"], (*b)["y"]);
        EXPECT_GT(countcolour(pic, px - 60, py - 10, 120, 20, body), 200) << func;
    }
    const auto [sx, sy] = windowpixel(s, (*button(s, "start"))["x"], (*button(s, "start"))["y"]);
    EXPECT_GT(countcolour(pic, sx - 300, sy - 60, 600, 120, cursor), 100);
    const auto [cx, cy] = windowpixel(s, (*button(s, "custom"))["x"], (*button(s, "custom"))["y"]);
    EXPECT_EQ(countcolour(pic, cx - 40, cy - 60, 80, 120, cursor), 0);
    SDL_FreeSurface(pic);
}

} // namespace
