// `rulegrid run --edit` end to end for the hotbar lock, emptying the room, picking words by
// name and deleting a pack: the keys a script sends, the JSON it reads back and the files.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every test works in its own home directory, named after the process id and the test, so tests
// running at once never share files. Each call to edit starts the program anew: keys sent earlier
// leave nothing behind except what was written to that home.
class EdKeysRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_edkeys_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The keys go inside single quotes in a shell command, so they must not contain one
    // themselves. Error output goes to a file to keep it out of the JSON. A failing exit status is
    // recorded without stopping the test, and the caller gets a null value.
    nlohmann::json edit(const std::string& keys) {
        const std::string cmd = "RULEGRID_HOME='" + (dir / "home").string() + "' " +
                                RULEGRID_BINARY + " run --edit --keys '" + keys + "' --json 2>'" +
                                (dir / "stderr").string() + "'";
        const CommandResult r = runcommand(cmd);
        EXPECT_EQ(r.status, 0) << keys;
        return r.status == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
    }
    // A multiset ignores the order of the units but still counts duplicates, so two rocks must
    // appear twice.
    static std::multiset<std::string> names(const nlohmann::json& state) {
        std::multiset<std::string> out;
        for (const auto& u : state["units"])
            out.insert(u["name"].get<std::string>());
        return out;
    }
    // The temporary stream closes at the end of its statement, so the file is complete before a
    // later edit reads it.
    void write(const fs::path& rel, const std::string& text) {
        fs::create_directories((dir / "home" / rel).parent_path());
        std::ofstream(dir / "home" / rel) << text;
    }
    fs::path dir;
};

TEST_F(EdKeysRun, ALockedHotbarSlotShowsInTheJsonAndKeepsItsObject) {
    auto j = edit("brush:rock,ed:lock,brush:flag,cell:3:3,ed:place,ed:copy");
    EXPECT_EQ(j["editor"]["hotbar"][0], "rock");
    EXPECT_EQ(j["editor"]["hotbar_locked"][0], true);
    EXPECT_EQ(j["editor"]["hotbar_locked"].size(), 9u);
    EXPECT_EQ(j["editor"]["brush"]["name"], "flag");
    // The second lock undoes the first, so slot 0 takes the new brush.
    j = edit("brush:rock,ed:lock,ed:lock,brush:flag");
    EXPECT_EQ(j["editor"]["hotbar"][0], "flag");
    EXPECT_EQ(j["editor"]["hotbar_locked"][0], false);
}

TEST_F(EdKeysRun, DeleteAllAsksThenEmptiesTheRoomAsOneUndoStep) {
    // Three units result: rocks at 3,3 and 4,4, and a flag sharing 3,3 with the first rock.
    const std::string built = "brush:rock,cell:3:3,ed:place,cell:4:4,ed:place,ed:layer2,"
                              "brush:flag,cell:3:3,ed:place";
    auto j = edit(built + ",ed:deleteall");
    EXPECT_EQ(j["menu"]["stack"].back(), "deleteallconfirm");
    EXPECT_EQ(j["units"].size(), 3u);
    j = edit(built + ",ed:deleteall,up,select");
    EXPECT_EQ(j["units"].size(), 0u);
    // Three placements and one deletion make 4 groups; a group for each removed unit would make 6.
    EXPECT_EQ(j["editor"]["undo_groups"], 4);
    j = edit(built + ",ed:deleteall,up,select,ed:undo,ed:save");
    EXPECT_EQ(names(j), (std::multiset<std::string>{"rock", "rock", "flag"}));
    // Saved after the undo, the level file holds the room as it was.
    ASSERT_EQ(j["saved"].size(), 2u);
    std::ifstream map(j["saved"][1].get<std::string>());
    const std::string text{std::istreambuf_iterator<char>(map), {}};
    EXPECT_NE(text.find("rock"), std::string::npos);
    EXPECT_NE(text.find("flag"), std::string::npos);
}

TEST_F(EdKeysRun, PickByNameAsksAndTheTypedWordsAreStamped) {
    auto j = edit("ed:autopick");
    EXPECT_EQ(j["question"], "namegiving_editor_autopick");
    j = edit("ed:autopick,type:flag is win,cell:8:5,ed:place");
    EXPECT_EQ(j["question"], "");
    EXPECT_EQ(j["editor"]["tool"], "tool_select");
    std::map<std::string, int> at;
    for (const auto& u : j["units"])
        if (u["y"] == 5) at[u["name"].get<std::string>()] = u["x"].get<int>();
    // The last word lands on the chosen cell and the others run leftwards from it: three words at
    // x 8 start at 8 - 2 = 6.
    EXPECT_EQ(at, (std::map<std::string, int>{{"text_flag", 6}, {"text_is", 7}, {"text_win", 8}}));
}

TEST_F(EdKeysRun, APackIsDeletedFromThePlayerFolderOnlyAfterYes) {
    write("Worlds/gone/world_data.txt", "[general]\nname=Gone\n");
    write("Worlds/gone/1level.ld", "[general]\nname=One\n");
    write("Worlds/kept/world_data.txt", "[general]\nname=Kept\n");
    auto j = edit("ed:deletepack:gone");
    EXPECT_EQ(j["menu"]["stack"].back(), "deleteworldconfirm");
    // Without the step up, select takes the answer that keeps the pack.
    j = edit("ed:deletepack:gone,select");
    EXPECT_TRUE(fs::exists(dir / "home/Worlds/gone/1level.ld"));
    j = edit("ed:deletepack:gone,up,select");
    EXPECT_FALSE(fs::exists(dir / "home/Worlds/gone"));
    EXPECT_TRUE(fs::exists(dir / "home/Worlds/kept/world_data.txt"));
    ASSERT_FALSE(j["written"].empty());
    // A removal is reported in the same list as written files, marked by a leading minus before
    // the folder's path.
    EXPECT_EQ(j["written"].back(), "-" + (dir / "home/Worlds/gone").string());
    // A pack the game ships is asked about but never removed.
    j = edit("ed:deletepack:debug,up,select");
    EXPECT_TRUE(j["written"].empty());
}

} // namespace
