// The main pack played through `rulegrid run --pack demo` from a fresh save slot with the
// keys of its pack.solution, over two runs: the second resumes where the first stopped.
#include "command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Step {
    std::string where; // the level or map the keys are played on
    std::string keys;
};

std::vector<Step> packsolution() {
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/pack.solution");
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        std::string keys = line.substr(colon + 1);
        keys.erase(0, keys.find_first_not_of(' '));
        steps.push_back({line.substr(0, colon), keys});
    }
    return steps;
}

class PackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::temp_directory_path() /
               ("rulegrid_pack_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override { fs::remove_all(home); }
    // One run of the pack with the keys; the JSON it printed.
    nlohmann::json run(const std::string& keys, int& status) {
        std::string cmd =
            "RULEGRID_HOME='" + home.string() + "' " + RULEGRID_BINARY + " run --pack demo --json";
        if (!keys.empty()) cmd += " --keys " + keys;
        const CommandResult r = runcommand(cmd + " 2>/dev/null");
        status = r.status;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    static std::string joined(const std::vector<Step>& steps, size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            out += (out.empty() ? "" : ",") + steps[i].keys;
        return out;
    }
    static int completed(const nlohmann::json& j, const std::string& level) {
        const auto& pack = j["save"]["demo"];
        return pack.contains(level) ? std::stoi(pack[level].get<std::string>()) : 0;
    }
    fs::path home;
};

TEST_F(PackTest, TheWholePackPlaysThroughInTwoRuns) {
    const std::vector<Step> steps = packsolution();
    ASSERT_GT(steps.size(), 4u);
    EXPECT_EQ(steps.front().where, "1level") << "a fresh slot starts in the first level";

    int status = -1;
    const nlohmann::json fresh = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fresh["current"], steps.front().where);
    EXPECT_EQ(fresh["slot"], 0);

    // The first run stops as it reaches the half; the second resumes there.
    const size_t half = steps.size() / 2;
    const nlohmann::json first = run(joined(steps, 0, half), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["current"], steps[half].where);
    EXPECT_EQ(first["pack"], "demo");

    const nlohmann::json resumed = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(resumed["current"], steps[half].where)
        << "the second run starts where the first stopped";
    EXPECT_EQ(resumed["leveltree"], first["leveltree"]);
    EXPECT_EQ(resumed["save"], first["save"]);

    const nlohmann::json last = run(joined(steps, half, steps.size()), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(last.is_object());
    // Every level of the solution is cleared, the last one too, and the run is back on a map.
    for (const Step& s : steps) {
        if (s.where.find("level") != std::string::npos) {
            EXPECT_EQ(completed(last, s.where), 3) << s.where;
        }
    }
    EXPECT_EQ(last["leveltree"].size(), 1u) << last["leveltree"];
    const auto& save = last["save"];
    EXPECT_EQ(save["demo_prize"]["total"], "12");
    EXPECT_EQ(save["demo_bonus"]["total"], "1");
    EXPECT_GE(std::stoi(save["demo_clears"]["total"].get<std::string>()), 1);
    EXPECT_TRUE(fs::exists(home / "Saves" / "0qo.qo"));
}

// LEVEL IS ROCK in 10level: the level is left for the meadow, the record is saved under the
// meadow, and its entrance there is a rock on that visit and on every later one.
TEST_F(PackTest, LevelIsXTurnsTheEntranceOnTheMapForGood) {
    fs::create_directories(home / "Saves");
    std::ofstream(home / "Saves" / "0qo.qo")
        << "[demo]\n10level=2\n[demo_position]\nleveltree=meadow,10level\nleveltree_id=0,0\n";
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/10level.conversion");
    std::string keys;
    std::getline(in, keys);
    ASSERT_FALSE(keys.empty());

    auto rocks = [](const nlohmann::json& j) {
        int n = 0;
        for (const auto& u : j["units"])
            n += u.value("levelfile", "") == "10level" && u["name"] == "rock";
        return n;
    };
    int status = -1;
    const nlohmann::json j = run(keys, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(j["current"], "meadow");
    EXPECT_EQ(j["leveltree"], nlohmann::json::array({"meadow"}));
    EXPECT_EQ(j["save"]["demo_meadow_convert"]["0"], "10level,rock,");
    EXPECT_EQ(j["save"]["demo_meadow_convert"]["converts"], "1");
    EXPECT_EQ(j["save"]["demo_converts"]["0"], "demo_meadow_convert");
    EXPECT_EQ(j["save"]["demo_converts"]["total"], "1");
    EXPECT_EQ(rocks(j), 1);

    const nlohmann::json again = run("", status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(again["current"], "meadow");
    EXPECT_EQ(rocks(again), 1) << "the next load of the meadow converts the entrance again";
}

// A key that leaves the game busy (here the confirm key on a level, which is no map) is just
// ignored, while a bad key is refused before anything plays.
TEST_F(PackTest, BadArgumentsAreRefused) {
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"run --pack demo --slot 3", 2},    {"run --pack demo --slot x", 2},
        {"run --pack nosuchpack", 2},       {"run --pack ../demo", 2},
        {"run --pack demo --keys jump", 2}, {"run --pack demo --keys select --json", 0},
    };
    for (const Case& c : cases) {
        const CommandResult r = runcommand("RULEGRID_HOME='" + home.string() + "' " +
                                           RULEGRID_BINARY + " " + c.args + " 2>/dev/null");
        EXPECT_EQ(r.status, c.status) << c.args;
    }
}

} // namespace
