// The rules of a level as `rulegrid run` reports them, run as a script would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// VAZU IS YOU and, down from ROCK, ROCK ON FLAG IS PUSH sharing nothing; NOT FLAG IS WIN is
// spread over the other names, which only the store shows.
const char* const LEVEL = R"(sketch
[general]
name=Rules
[legend]
v = text_vazu
r = text_rock
f = text_flag
i = text_is
y = text_you
p = text_push
w = text_win
o = text_on
n = text_not
V = vazu
R = rock
F = flag
[grid]
viy..r
.....o
nfiw.f
.....i
VRF..p
)";

class RulesRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_rules_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Standard output of the command; the status goes to `status`.
    std::string run(const std::string& args, int& status) {
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " " + args + " 2>/dev/null";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        const int st = pclose(p);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return out;
    }
    fs::path dir;
};

// "target verb effect" plus " [word params...]" per condition, base rules left out.
std::multiset<std::string> rules(const nlohmann::json& list) {
    std::multiset<std::string> out;
    for (const auto& r : list) {
        if (std::find(r["tags"].begin(), r["tags"].end(), "base") != r["tags"].end()) continue;
        std::string line = r["target"].get<std::string>() + " " + r["verb"].get<std::string>() +
                           " " + r["effect"].get<std::string>();
        for (const auto& c : r["conds"]) {
            line += " [" + c[0].get<std::string>();
            for (const auto& p : c[1])
                line += " " + p.get<std::string>();
            line += "]";
        }
        out.insert(line);
    }
    return out;
}

TEST_F(RulesRun, RunListsTheSketchsRules) {
    const fs::path level = dir / "rules.txt";
    std::ofstream(level, std::ios::binary) << LEVEL;
    int status = -1;
    const std::string out = run("run '" + level.string() + "' --json", status);
    ASSERT_EQ(status, 0);
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(rules(j["features"]),
              (std::multiset<std::string>{"vazu is you", "rock is push [on flag]",
                                          "not flag is win", "vazu is win", "rock is win"}));
    EXPECT_EQ(
        rules(j["visualfeatures"]),
        (std::multiset<std::string>{"vazu is you", "rock is push [on flag]", "not flag is win"}));
    // The base rules stand in the store, never in the rule list.
    size_t base = 0;
    for (const auto& r : j["features"])
        base += std::find(r["tags"].begin(), r["tags"].end(), "base") != r["tags"].end();
    EXPECT_EQ(base, 3u);
    EXPECT_EQ(j["visualfeatures"].size(), 3u);
}

} // namespace
