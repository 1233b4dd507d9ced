// The demo pack's levels are won by the solutions recorded beside them, and undoing every
// turn of a solution gives the starting level back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

std::string demo(const std::string& name) {
    return std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/" + name;
}

// Keys are left out of the command when empty, so the level is reported as it starts. A bad exit
// status is recorded without stopping the test, and output that is not JSON parses to a discarded
// value instead of throwing, which is why callers check is_object() before reading fields.
nlohmann::json runlevel(const std::string& level, const std::string& keys) {
    std::string cmd = std::string("RULEGRID_HOME=/tmp/rulegrid_demo_test ") + RULEGRID_BINARY +
                      " run '" + level + "' --json" + (keys.empty() ? "" : " --keys " + keys) +
                      " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return nlohmann::json::parse(out, nullptr, false);
}

// The first line of the .solution file is the comma-separated key list; a file that cannot be
// opened gives an empty string.
std::string solution(const std::string& level) {
    std::ifstream in(demo(level + ".solution"));
    std::string keys;
    std::getline(in, keys);
    return keys;
}

class DemoLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoLevel, SolutionWins) {
    const std::string keys = solution(GetParam());
    ASSERT_FALSE(keys.empty());
    const auto j = runlevel(demo(std::string(GetParam()) + ".ld"), keys);
    ASSERT_TRUE(j.is_object());
    // The win may stand anywhere among the reported events, so other events beside it do not fail
    // the test.
    const auto& events = j["events"];
    EXPECT_NE(std::find(events.begin(), events.end(), "win"), events.end()) << j.dump();
}

TEST_P(DemoLevel, UndoingTheSolutionGivesTheStartBack) {
    std::string keys = solution(GetParam());
    // Turns are separated by commas, so there is one more turn than commas: "right,right,up" has
    // two commas, and three ",undo" keys are appended.
    const size_t turns = static_cast<size_t>(std::count(keys.begin(), keys.end(), ',')) + 1;
    for (size_t i = 0; i < turns; ++i)
        keys += ",undo";
    const std::string level = demo(std::string(GetParam()) + ".ld");
    const auto start = runlevel(level, "");
    const auto end = runlevel(level, keys);
    ASSERT_TRUE(start.is_object() && end.is_object());
    EXPECT_EQ(end["units"], start["units"]);
    EXPECT_EQ(end["features"], start["features"]);
    // One undo record is expected to remain after as many undos as there were turns.
    EXPECT_EQ(end["undo_records"], 1);
}

// A name here stands for two files in the demo folder, NAME.ld and NAME.solution.
INSTANTIATE_TEST_SUITE_P(Demo, DemoLevel,
                         ::testing::Values("1level", "2level", "3level", "4level", "5level",
                                           "6level", "7level", "8level", "9level", "10level",
                                           "11level", "12level"));

} // namespace
