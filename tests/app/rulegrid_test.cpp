// The rulegrid command end to end: run it as a player or a script would.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out, err;
};

class Rulegrid : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_app_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path file(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    // Runs the command; `before` goes in front of it (settings, a timeout), `after` behind
    // it (a redirection of standard input).
    Result run(const std::string& args, const std::string& before = "",
               const std::string& after = "") {
        const std::string errfile = (dir / "stderr").string();
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " + before + " " +
                                RULEGRID_BINARY + " " + args + " 2>'" + errfile + "' " + after;
        const CommandResult c = runcommand(cmd);
        Result r{c.status, c.out, ""};
        std::ifstream in(errfile);
        r.err.assign(std::istreambuf_iterator<char>(in), {});
        return r;
    }
    // Files in the player's folder.
    std::vector<std::string> homefiles() {
        std::vector<std::string> out;
        for (const auto& f : fs::recursive_directory_iterator(dir / "home"))
            out.push_back(f.path().lexically_relative(dir / "home").string());
        return out;
    }
    fs::path dir;
};

// Whether the text is well-formed UTF-8 (the strict JSON writer refuses anything else).
bool wellformed(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

const char* const LEVEL = "sketch\n[general]\nname=Tiny\n[legend]\nV = vazu\nv = text_vazu\n"
                          "i = text_is\ny = text_you\n[grid]\nviy\n.V.\n";

TEST_F(Rulegrid, RunPrintsOneJsonObject) {
    auto level = file("tiny.txt", LEVEL);
    Result r =
        run("run '" + level.string() + "' --keys idle,undo,restart --ask vazu,is,push --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out); // nothing else on standard output
    EXPECT_EQ(j["level"], "Tiny");
    EXPECT_EQ(j["width"], 5);
    EXPECT_EQ(j["height"], 4);
    EXPECT_EQ(j["keys"], 3);
    ASSERT_EQ(j["units"].size(), 4u);
    EXPECT_EQ(j["units"][3]["name"], "vazu");
    EXPECT_EQ(j["units"][3]["x"], 2);
    EXPECT_EQ(j["units"][3]["y"], 2);
    EXPECT_TRUE(j["features"].is_array());
    EXPECT_TRUE(j["visualfeatures"].is_array());
    EXPECT_EQ(j["answers"][0]["ask"], "vazu,is,push");
    EXPECT_EQ(j["events"], nlohmann::json::array({"restart"}));
    EXPECT_EQ(j["undo_records"], 1);
}

// Under LEVEL IS AUTO keys only choose directions; turns play as frames pass.
TEST_F(Rulegrid, RunLetsFramesPassAfterEachKey) {
    auto level = file("auto.txt", "sketch\n[general]\nautodelay=5\n[legend]\nV = vazu\n"
                                  "v = text_vazu\ni = text_is\ny = text_you\nl = text_level\n"
                                  "a = text_auto\n[grid]\nviy\nlia\n...\nV..\n");
    struct Case {
        std::string frames;
        int x, frames_passed;
    };
    const Case cases[] = {
        {"", 1, 0}, {"--frames 4", 1, 8}, {"--frames 9", 2, 18}, {"--frames 10", 3, 20}};
    for (const Case& c : cases) {
        Result r = run("run '" + level.string() + "' --keys right,right " + c.frames + " --json");
        ASSERT_EQ(r.status, 0) << r.err;
        auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["keys"], 2) << c.frames;
        EXPECT_EQ(j["frames"], c.frames_passed) << c.frames;
        EXPECT_EQ(j["units"].back()["name"], "vazu");
        EXPECT_EQ(j["units"].back()["x"], c.x) << c.frames;
    }
}

TEST_F(Rulegrid, RunsAShippedLevelFile) {
    Result r = run(std::string("run '") + RULEGRID_DATA_DIR + "/Worlds/demo/2level.ld' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["level"], "Rock and wall");
    EXPECT_GT(j["units"].size(), 20u);
}

TEST_F(Rulegrid, BadInputIsOneLineOnStandardErrorAndStatusTwo) {
    struct Case {
        std::string args;
        std::string error;
    };
    auto bad = file("bad.txt", "sketch\n[legend]\nV = vazu\nV = rock\n[grid]\nV\n");
    auto good = file("good.txt", LEVEL);
    auto lone = file("lone.ld", "[general]\nname=x\n");
    const Case cases[] = {
        {"run '" + bad.string() + "'", bad.string() + ":4: legend character 'V' used twice"},
        {"run '" + good.string() + "' --keys right,jump", "rulegrid run: not a key: \"jump\""},
        {"run '" + (dir / "missing.ld").string() + "'",
         (dir / "missing.ld").string() + ": cannot read the level"},
        {"run '" + lone.string() + "'", lone.string() + ": the map file beside it is missing"},
        {"run '" + good.string() + "' --frames -1",
         "rulegrid run: --frames wants a number of frames from 0, not \"-1\""},
        {"run '" + good.string() + "' --frames", "rulegrid run: unknown argument \"--frames\""},
        {"play", "rulegrid play: which level?"},
        {"fly", "rulegrid: unknown command \"fly\" (try rulegrid --help)"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.error + "\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(Rulegrid, HelpListsTheCommands) {
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"play", "run", "--keys", "--ask", "--frames", "--json", "objects"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    // rulegrid alone plays the whole main pack from its map, not only its first level.
    EXPECT_NE(r.out.find("play the main pack (demo) from its map"),
              std::string::npos)
        << r.out;
}

// A headless run prints its result and nothing else: no notices on standard error, no
// files in the player's folder. The debug setting brings the notices back.
TEST_F(Rulegrid, HeadlessRunWritesOnlyItsResult) {
    auto level = file("tiny.txt", LEVEL);
    for (const char* args :
         {" --keys right --json", " --keys right", " --keys right,undo,restart"}) {
        Result r = run("run '" + level.string() + "'" + args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.out, "") << args;
        EXPECT_EQ(r.err, "") << args;
        EXPECT_EQ(homefiles(), std::vector<std::string>{}) << args;
    }
    Result debug = run("run '" + level.string() + "' --json", "RULEGRID_DEBUG=1");
    EXPECT_EQ(debug.status, 0);
    EXPECT_NE(debug.err.find("clearunits\n"), std::string::npos) << debug.err;
}

// --ask on a group word asks about the units the word stands for; the text output lists
// the answers too.
TEST_F(Rulegrid, AskAboutGroupWords) {
    // Ids: the six words 1..6 row by row, vazu 7; the empty cells are (2,3) and (3,3).
    auto level = file("group.txt", "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\n"
                                   "y = text_you\ne = text_empty\np = text_push\n"
                                   "[grid]\nviy\neip\nV..\n");
    struct Case {
        std::string ask;
        std::vector<int> holds;
        std::vector<std::array<int, 2>> cells;
        std::string text;
    };
    const Case cases[] = {
        {"text,is,push", {1, 2, 3, 4, 5, 6}, {}, "ask text,is,push: 1 2 3 4 5 6"},
        {"text,is,you", {}, {}, "ask text,is,you: none"},
        {"all,is,you", {7}, {}, "ask all,is,you: 7"},
        {"vazu,is,you", {7}, {}, "ask vazu,is,you: 7"},
        {"level,is,stop", {1}, {}, "ask level,is,stop: 1"},
        {"empty,is,push", {}, {{2, 3}, {3, 3}}, "ask empty,is,push: 2,3 3,3"},
        {"empty,is,you", {}, {}, "ask empty,is,you: none"},
    };
    for (const Case& c : cases) {
        Result r = run("run '" + level.string() + "' --json --ask " + c.ask);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["answers"][0]["ask"], c.ask);
        EXPECT_EQ(j["answers"][0]["holds"].get<std::vector<int>>(), c.holds) << c.ask;
        EXPECT_EQ((j["answers"][0]["cells"].get<std::vector<std::array<int, 2>>>()), c.cells)
            << c.ask;
        Result t = run("run '" + level.string() + "' --ask " + c.ask);
        EXPECT_NE(t.out.find(c.text + "\n"), std::string::npos) << t.out;
    }
}

// Bytes that are not UTF-8, wherever a level or a mod brings them in, come out as U+FFFD.
TEST_F(Rulegrid, InvalidUtf8IsReplacedInEveryOutput) {
    const std::string bad = "\xff\xc3";
    const std::string replaced = "\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string map = "rulegrid map 1\nsize 5 4\n2 2 0 right 1,0 vazu\n"
                            "1 1 0 right 2,0 text_vazu\n2 1 0 right 34,4 text_is\n"
                            "3 1 0 right 24,5 text_you\n";
    struct Case {
        std::string what;
        fs::path level;
        std::string key, expected; // where in the JSON, and what it holds
    };
    std::vector<Case> cases;
    cases.push_back({"level name",
                     file("named.txt", "sketch\n[general]\nname=Ti" + bad +
                                           "ny\n[legend]\nV = vazu\n[grid]\nV\n"),
                     "level", "Ti" + replaced + "ny"});
    cases.push_back({"file name",
                     file("l" + bad + ".txt", "sketch\n[legend]\nV = vazu\n[grid]\nV\n"), "level",
                     "l" + replaced});
    file("renamed.l", map);
    cases.push_back({"name override",
                     file("renamed.ld", "[general]\nname=x\n[tiles]\nchanged=object000,\n"
                                        "object000_name=va" +
                                            bad + "zu\n"),
                     "unit", "va" + replaced + "zu"});
    for (const Case& c : cases) {
        Result r = run("run '" + c.level.string() + "' --json");
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const auto j = nlohmann::json::parse(r.out);
        const auto& units = j["units"];
        const std::string got = c.key == "level"
                                    ? j["level"].get<std::string>()
                                    : units[units.size() - 1]["name"].get<std::string>();
        EXPECT_EQ(got, c.expected) << c.what;
        Result t = run("run '" + c.level.string() + "'");
        EXPECT_EQ(t.status, 0) << c.what;
        EXPECT_TRUE(wellformed(t.out)) << c.what;
    }
    // A mod's always-on rule.
    fs::create_directories(dir / "home" / "Lua");
    file("home/Lua/bad.lua", "table.insert(mod_hook_functions[\"rule_baserules\"], function()\n"
                             "  addbaserule(\"vazu\", \"is\", \"\\255\")\nend)\n");
    auto level = file("tiny.txt", LEVEL);
    Result r = run("run '" + level.string() + "' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    bool found = false;
    const auto j = nlohmann::json::parse(r.out);
    for (const auto& f : j["features"])
        found = found || f["effect"] == "\xEF\xBF\xBD";
    EXPECT_TRUE(found) << r.out;
    Result t = run("run '" + level.string() + "'");
    EXPECT_EQ(t.status, 0);
    EXPECT_TRUE(wellformed(t.out));
    EXPECT_NE(t.out.find("vazu is \xEF\xBF\xBD\n"), std::string::npos) << t.out;
}

// Without a terminal the game says so at once instead of waiting for keys for ever.
TEST_F(Rulegrid, PlayWithoutATerminalIsAnError) {
    auto level = file("tiny.txt", LEVEL);
    struct Case {
        std::string args, error;
    };
    const Case cases[] = {
        {"play '" + level.string() + "' --terminal",
         "rulegrid play: standard input and output must be a terminal (rulegrid run plays "
         "without one)"},
        {"--terminal", "rulegrid: standard input and output must be a terminal (rulegrid run plays "
             "without one)"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args, "TERM=xterm timeout -k 1 10", "</dev/null");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.error + "\n") << c.args;
    }
}

// rulegrid playing in a pseudo-terminal of 100 by 30.
struct Terminal {
    pid_t pid = -1;
    int master = -1;
    std::string screen; // everything written to the terminal so far

    // Starts `rulegrid play LEVEL`; with `nohangup` the game ignores the hang-up signal, so
    // only its reads see the terminal go away.
    Terminal(const fs::path& home, const fs::path& level, bool nohangup = false) {
        struct winsize ws = {30, 100, 0, 0};
        pid = forkpty(&master, nullptr, nullptr, &ws);
        if (pid == 0) {
            if (nohangup) signal(SIGHUP, SIG_IGN);
            setenv("TERM", "xterm", 1);
            setenv("RULEGRID_HOME", home.c_str(), 1);
            execl(RULEGRID_BINARY, RULEGRID_BINARY, "play", level.c_str(), "--terminal",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
    void readfor(int ms) {
        for (int waited = 0; waited < ms; waited += 20) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval tv{0, 20000};
            if (select(master + 1, &set, nullptr, nullptr, &tv) > 0) {
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) return;
                screen.append(buf, static_cast<size_t>(n));
            }
        }
    }
    // The exit status once the game has ended within two seconds, else -1.
    int waitexit() {
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20000);
        }
        return -1;
    }
};

// Plays in a real pseudo-terminal: the room and the rules show, and q quits.
TEST_F(Rulegrid, PlayShowsTheLevelAndQuitsOnQ) {
    auto level = file("tiny.txt", LEVEL);
    Terminal t(dir / "home", level);
    ASSERT_GE(t.pid, 0);
    t.readfor(1500);
    EXPECT_NE(t.screen.find("Rules:"), std::string::npos);
    EXPECT_NE(t.screen.find("Tiny"), std::string::npos);
    ASSERT_EQ(write(t.master, "d", 1), 1);
    ASSERT_EQ(write(t.master, "q", 1), 1);
    t.readfor(1500);
    EXPECT_EQ(t.waitexit(), 0) << "rulegrid play did not quit on q";
}

// When the terminal goes away the game ends instead of reading nothing for ever.
TEST_F(Rulegrid, PlayEndsWithItsInput) {
    auto level = file("tiny.txt", LEVEL);
    Terminal t(dir / "home", level, true);
    ASSERT_GE(t.pid, 0);
    t.readfor(1000);
    ASSERT_NE(t.screen.find("Rules:"), std::string::npos);
    close(t.master);
    t.master = -1;
    EXPECT_EQ(t.waitexit(), 0) << "rulegrid play went on without its terminal";
}

// The level's own facing, rotation and scroll, and the host calls of the keys played.
TEST_F(Rulegrid, RunReportsTheRoomAndTheHostCallsOfTheKeys) {
    auto level = file("turn.txt", "sketch\n[legend]\nl = text_level\ni = text_is\n"
                                  "t = text_turn\nm = text_move\n[grid]\nlit\n...\nlim\n");
    Result r = run("run '" + level.string() + "' --keys idle --json --calls");
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // Down, turned once: left, drawn at 270 degrees; MOVE comes after TURN in the rules.
    EXPECT_EQ(j["room"]["dir"], 2);
    EXPECT_EQ(j["room"]["rotation"], 270);
    // The room of 5 x 5 cells stands in the middle of the 1280 x 720 screen; MOVE then
    // scrolled it one cell to the left.
    EXPECT_EQ(j["room"]["xoffset"], (1280 - 5 * 24) / 2 - 24);
    EXPECT_EQ(j["room"]["yoffset"], (720 - 5 * 24) / 2);
    nlohmann::json wanted = nlohmann::json::array();
    for (const auto& c : j["calls"])
        if (c[0] == "host_levelrotation" || c[0] == "host_scrollroom") wanted.push_back(c);
    EXPECT_EQ(wanted, nlohmann::json::parse(
                          R"([["host_levelrotation", 270], ["host_scrollroom", -24, 0]])"));
    // Without --calls there is no record, and the level's build is never in it.
    Result plain = run("run '" + level.string() + "' --json");
    auto p = nlohmann::json::parse(plain.out);
    EXPECT_FALSE(p.contains("calls"));
    EXPECT_EQ(p["room"]["dir"], 3);
}

} // namespace
