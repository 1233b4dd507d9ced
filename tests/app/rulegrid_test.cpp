// The rulegrid command end to end: run it as a player or a script would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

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

    Result run(const std::string& args) {
        const std::string errfile = (dir / "stderr").string();
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " " + args + " 2>'" + errfile + "'";
        Result r;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::ifstream in(errfile);
        r.err.assign(std::istreambuf_iterator<char>(in), {});
        return r;
    }
    fs::path dir;
};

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
    for (const char* word : {"play", "run", "--keys", "--ask", "--json", "objects"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// Plays in a real pseudo-terminal: the room and the rules show, and q quits.
TEST_F(Rulegrid, PlayShowsTheLevelAndQuitsOnQ) {
    auto level = file("tiny.txt", LEVEL);
    int master = -1;
    struct winsize ws = {30, 100, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        setenv("RULEGRID_HOME", (dir / "home").c_str(), 1);
        execl(RULEGRID_BINARY, RULEGRID_BINARY, "play", level.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen;
    auto readfor = [&](int ms) {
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
    };
    readfor(1500);
    EXPECT_NE(screen.find("Rules:"), std::string::npos);
    EXPECT_NE(screen.find("Tiny"), std::string::npos);
    ASSERT_EQ(write(master, "d", 1), 1);
    ASSERT_EQ(write(master, "q", 1), 1);
    readfor(1500);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) usleep(20000);
    }
    if (done == 0) kill(pid, SIGKILL);
    ASSERT_EQ(done, pid) << "rulegrid play did not quit on q";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(master);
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
    EXPECT_EQ(j["room"]["xoffset"], -24);
    EXPECT_EQ(j["room"]["yoffset"], 0);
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
