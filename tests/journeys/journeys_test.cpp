// Player journeys through the built game, from the title menu with the clicks and keys a
// player has: the main pack to its end, the editor's tutorials from its help menu, and
// the pause menus of every kind of play.
#include "journeys/journey.hpp"
#include "sharing/levelserver.hpp"

#include <atomic>
#include <functional>
#include <future>

namespace {

// The keys of the main pack's solution, level by level, in the order they are played.
std::string packsolution() {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/pack.solution");
    std::string line, keys;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        std::string k = line.substr(colon + 1);
        k.erase(0, k.find_first_not_of(' '));
        keys += (keys.empty() ? "" : ",") + k;
    }
    return keys;
}

// The clicks from the title menu to the button of `func` on each screen in turn. Each step
// plays the whole journey so far again, so `run` starts from a new player's folder.
class Clicks {
  public:
    explicit Clicks(std::function<nlohmann::json(const std::string&)> run) : run_(std::move(run)) {}
    // Presses the button; false (with a failure) when the screen has none.
    bool press(const std::string& func) {
        const nlohmann::json s = run_(keys);
        const nlohmann::json* b = nullptr;
        if (s.is_object() && s["menu"].is_object())
            for (const auto& x : s["menu"]["buttons"])
                if (x["func"] == func) b = &x;
        EXPECT_NE(b, nullptr) << "no button " << func << " after " << keys << "\n" << s.dump();
        if (!b) return false;
        add("click:" + std::to_string((*b)["x"].get<int>()) + ":" +
            std::to_string((*b)["y"].get<int>()));
        return true;
    }
    void add(const std::string& more) { keys += (keys.empty() ? "" : ",") + more; }
    std::string keys;

  private:
    std::function<nlohmann::json(const std::string&)> run_;
};

// The keys from the title menu that fetch the level of the code, keep it and play it.
std::string fetchkeys(const std::function<nlohmann::json(const std::string&)>& run,
                      const std::string& code) {
    Clicks f(run);
    f.press("custom");
    f.press("customlevels_play_get");
    f.press("playlevels_get_code");
    f.add("type:" + code);
    f.press("get_save");
    f.press("get_play");
    return f.keys;
}

// The clicks from the title menu to the editor's help menu, which lists the tutorials.
std::string helpkeys(const std::function<nlohmann::json(const std::string&)>& run) {
    Clicks c(run);
    c.press("editor");
    c.press("editor_start_settings");
    c.press("editor_settings_help");
    return c.keys;
}

// The editor keys of a small level won by one step right: VAZU IS YOU, FLAG IS WIN.
const std::string WALKOVER =
    "brush:text_vazu,cell:2:3,ed:place,brush:text_is,cell:3:3,ed:place,brush:text_you,cell:4:3,"
    "ed:place,brush:text_flag,cell:2:5,ed:place,brush:text_is,cell:3:5,ed:place,brush:text_win,"
    "cell:4:5,ed:place,brush:vazu,cell:2:8,ed:place,brush:flag,cell:3:8,ed:place";

// The level code the upload's last screen shows: the text after the line announcing it.
std::string uploadedcode(const nlohmann::json& s) {
    const auto& texts = s["texts"];
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i]["text"].get<std::string>().find("its code") != std::string::npos)
            return texts[i + 1]["text"];
    return "";
}

// A new player starts the game, picks the main pack, watches its intro, plays every level
// and map to the ending, and finds the title menu offering to continue.
TEST_F(Journey, TheMainPackFromTheTitleMenuToItsEnd) {
    Clicks c([this](const std::string& k) {
        freshhome();
        return start(k);
    });
    ASSERT_TRUE(c.press("start"));
    ASSERT_TRUE(c.press("1,demo"));
    ASSERT_TRUE(c.press("yes")); // watch the intro
    c.add(packsolution());
    const nlohmann::json end = start(c.keys);
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["current"], "meadow");
    EXPECT_EQ(end["save"]["demo"]["end"], "1");
    EXPECT_EQ(end["save"]["demo"]["done"], "1");
    EXPECT_EQ(end["save"]["demo_prize"]["total"], "14");
    EXPECT_TRUE(end["cutscene"].is_null());
    // Back to the title through the pause menu; the pack's slot is there to continue.
    c.add("escape");
    ASSERT_TRUE(c.press("returnmain"));
    const nlohmann::json title = start(c.keys);
    EXPECT_EQ(stack(title), std::vector<std::string>{"main"});
    EXPECT_NE(button(title, "continue"), nullptr) << title.dump();
}

// Each tutorial of the editor's help menu starts there, and Escape on its first page
// leaves it back to the help menu.
TEST_F(Journey, EveryTutorialStartsFromTheHelpMenu) {
    const std::string tohelp = helpkeys([this](const std::string& k) {
        freshhome();
        return start(k);
    });
    const nlohmann::json help = start(tohelp);
    for (int i = 1; i <= 10; ++i) {
        const std::string func = "editor_tutorial" + std::to_string(i);
        SCOPED_TRACE(func);
        const nlohmann::json* b = button(help, func);
        ASSERT_NE(b, nullptr);
        const std::string opened = tohelp + "," + click(*b);
        const nlohmann::json first = start(opened);
        EXPECT_NE(button(first, "cont"), nullptr) << "the tutorial shows its first page";
        EXPECT_EQ(stack(start(opened + ",escape")), stack(help));
    }
}

// What one tutorial's play through showed: the slides, one select each until the JSON says
// the last is on screen, then the select that ends it and the Escape after.
struct TutorialPlay {
    std::string name;                // the tutorial the JSON said runs
    std::vector<std::string> slides; // in the order shown
    bool reachedlast = false;
    nlohmann::json ended, left; // after the last slide's select; after an Escape from there
    std::string enderr;         // what the whole tutorial wrote on standard error
};

// Each tutorial of the help menu, started there, is played slide by slide to its last slide
// and ended there, with nothing on standard error; the player is back in the help menu and can
// leave it.
TEST_F(Journey, EveryTutorialPlaysFromTheHelpMenuToItsEnd) {
    const std::string tohelp = helpkeys([this](const std::string& k) {
        freshhome();
        return start(k);
    });
    const nlohmann::json help = start(tohelp);
    std::vector<std::string> opened;
    for (int i = 1; i <= 10; ++i) {
        const nlohmann::json* b = button(help, "editor_tutorial" + std::to_string(i));
        ASSERT_NE(b, nullptr) << i;
        opened.push_back(tohelp + "," + click(*b));
    }
    // The tutorials side by side, four at a time, each in a player folder of its own.
    std::vector<TutorialPlay> plays(opened.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < opened.size();) {
            const std::filesystem::path home = dir / ("tutorial" + std::to_string(i));
            auto run = [&](const std::string& keys) {
                std::filesystem::remove_all(home);
                std::filesystem::create_directories(home);
                return statein(home, "run --start", keys);
            };
            TutorialPlay& p = plays[i];
            std::string keys = opened[i];
            nlohmann::json s = run(keys);
            if (s.is_object() && s["tutorial"].is_object()) p.name = s["tutorial"]["name"];
            for (int guard = 0; guard < 40 && s.is_object() && s["tutorial"].is_object(); ++guard) {
                p.slides.push_back(s["tutorial"]["slide"]);
                if (s["tutorial"]["last"] == true) {
                    p.reachedlast = true;
                    break;
                }
                keys += ",select";
                s = run(keys);
            }
            if (!p.reachedlast) continue;
            p.ended = run(keys + ",select");
            std::ifstream err(home.string() + ".err");
            p.enderr.assign(std::istreambuf_iterator<char>(err), {});
            p.left = run(keys + ",select,escape");
        }
    };
    std::vector<std::future<void>> workers;
    for (int t = 0; t < 4; ++t)
        workers.push_back(std::async(std::launch::async, worker));
    for (auto& w : workers)
        w.get();
    for (size_t i = 0; i < plays.size(); ++i) {
        const TutorialPlay& p = plays[i];
        SCOPED_TRACE("editor_tutorial" + std::to_string(i + 1));
        // The first button starts "intro", the others the tutorial of their number.
        EXPECT_EQ(p.name, i == 0 ? std::string("intro") : "tutorial" + std::to_string(i + 1));
        ASSERT_TRUE(p.reachedlast) << "slides shown: " << ::testing::PrintToString(p.slides);
        // Every select showed a new slide: none was pressed in vain.
        for (size_t k = 1; k < p.slides.size(); ++k)
            EXPECT_NE(p.slides[k], p.slides[k - 1]) << "select on " << p.slides[k - 1];
        EXPECT_GT(p.slides.size(), 2u);
        ASSERT_TRUE(p.ended.is_object());
        EXPECT_FALSE(p.ended.contains("tutorial"))
            << p.ended.value("tutorial", nlohmann::json()).dump();
        EXPECT_EQ(stack(p.ended), stack(help));
        EXPECT_NE(button(p.ended, "editor_tutorial1"), nullptr);
        // A tutorial's notices go to the log, not to the player's terminal.
        EXPECT_EQ(p.enderr, "");
        // The help menu the tutorial ended in can be left.
        EXPECT_EQ(stack(p.left),
                  (std::vector<std::string>{"editor_start", "editor_start_settings"}))
            << p.left["menu"].dump();
    }
}

// Escape opens the pause menu of every kind of play, and Escape or its resume button gives
// play back: a level on its own, a pack's levels and its map, and test play from the editor
// (whose pause menu also leads back to the editor).
TEST_F(Journey, EveryPauseMenuOpensAndResumes) {
    const std::string level = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/2level.ld";
    // A new slot starts in the pack's first level; won, its map shows; from there the
    // next level is entered.
    const std::string won = "right,right,right,right,right,right";
    const struct {
        const char* what;
        std::string args, keys;
        const char* where; // the level or map played ("" for a level on its own)
    } cases[] = {{"a level", "run '" + level + "'", "", ""},
                 {"a pack's first level", "run --pack demo", "", "1level"},
                 {"a map", "run --pack demo", won, "meadow"},
                 {"a level entered from the map", "run --pack demo",
                  won + ",right,right,right,select", "2level"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string keys = c.keys.empty() ? "escape" : c.keys + ",escape";
        const nlohmann::json paused = state(c.args, keys);
        ASSERT_EQ(stack(paused), (std::vector<std::string>{"ingame", "pause"}));
        if (*c.where) {
            EXPECT_EQ(paused["current"], c.where);
        }
        const nlohmann::json* resume = button(paused, "resume");
        ASSERT_NE(resume, nullptr);
        EXPECT_TRUE(state(c.args, keys + "," + click(*resume))["menu"].is_null());
        EXPECT_TRUE(state(c.args, keys + ",escape")["menu"].is_null());
    }
    const std::string test = "brush:rock,cell:3:3,ed:place,ed:test";
    const nlohmann::json testing = state("run --edit", test);
    EXPECT_TRUE(testing["menu"].is_null()) << "test play shows the level";
    // Test play's pause menu leads back to the editor, and offers no way to the title.
    const nlohmann::json paused = state("run --edit", test + ",escape");
    ASSERT_FALSE(stack(paused).empty()) << paused.dump();
    EXPECT_EQ(stack(paused).back(), "pause");
    EXPECT_EQ(button(paused, "returnmain"), nullptr);
    const nlohmann::json* back = button(paused, "return");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ((*back)["label"], "return to the editor");
    for (const std::string& resume : {click(*button(paused, "resume")), std::string("escape")}) {
        const nlohmann::json resumed = state("run --edit", test + ",escape," + resume);
        EXPECT_TRUE(resumed["menu"].is_null()) << resume;
        EXPECT_EQ(resumed["editor"]["testing"], true) << resume;
    }
    const nlohmann::json editing = state("run --edit", test + ",escape," + click(*back));
    EXPECT_EQ(stack(editing), std::vector<std::string>{"editor"});
    EXPECT_EQ(editing["editor"]["testing"], false);
}

// One player makes a level in the editor from the title menu, saves it and uploads it to a
// level server; another player, in a player folder of their own, fetches it by its code from
// the title menu, plays it and wins it.
TEST_F(Journey, ALevelMadeUploadedFetchedAndWon) {
    rg::test::LevelServerProcess server;
    ASSERT_TRUE(server.start((dir / "levels.db").string(), {"--rate", "0", "--upload-rate", "0"}));
    const std::string maker = "run --start --server " + server.url();
    auto run = [&](const std::string& keys) {
        freshhome();
        return state(maker, keys);
    };
    Clicks c(run);
    ASSERT_TRUE(c.press("editor"));
    ASSERT_TRUE(c.press("editor_start_level"));
    ASSERT_TRUE(c.press("newlevel"));
    c.add("type:walkover");
    c.add(WALKOVER + ",ed:save,escape");
    ASSERT_TRUE(c.press("upload"));
    ASSERT_TRUE(c.press("yes"));
    const nlohmann::json uploaded = run(c.keys);
    ASSERT_EQ(stack(uploaded).back(), "upload_done") << uploaded.dump();
    const std::string code = uploadedcode(uploaded);
    ASSERT_EQ(code.size(), 9u) << uploaded["texts"].dump();

    const std::string keys = fetchkeys(run, code);
    const nlohmann::json playing = run(keys);
    EXPECT_EQ(playing["level"], "walkover");
    EXPECT_TRUE(playing["menu"].is_null());
    const nlohmann::json won = run(keys + ",right");
    std::string upper = code;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(won["save"]["levels"][upper], "3") << won["save"].dump();
}

// A level made and saved by `run --edit` uploads as made, not a pack's level of the same
// file name.
TEST_F(Journey, ALevelUploadedFromRunEditIsTheOneMade) {
    rg::test::LevelServerProcess server;
    ASSERT_TRUE(server.start((dir / "levels.db").string(), {"--rate", "0", "--upload-rate", "0"}));
    const std::string edit = "run --edit --server " + server.url();
    const nlohmann::json menu = state(edit, WALKOVER + ",ed:save,escape");
    ASSERT_NE(button(menu, "upload"), nullptr) << menu.dump();
    const nlohmann::json ask =
        state(edit, WALKOVER + ",ed:save,escape," + click(*button(menu, "upload")));
    ASSERT_NE(button(ask, "yes"), nullptr) << ask.dump();
    const nlohmann::json uploaded =
        state(edit, WALKOVER + ",ed:save,escape," + click(*button(menu, "upload")) + "," +
                        click(*button(ask, "yes")));
    const std::string code = uploadedcode(uploaded);
    ASSERT_EQ(code.size(), 9u) << uploaded["texts"].dump();
    auto run = [&](const std::string& keys) {
        freshhome();
        return state("run --start --server " + server.url(), keys);
    };
    const nlohmann::json playing = run(fetchkeys(run, code));
    std::vector<std::string> names;
    for (const auto& u : playing["units"])
        names.push_back(u["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"text_vazu", "text_is", "text_you", "text_flag",
                                               "text_is", "text_win", "vazu", "flag"}));
}

} // namespace
