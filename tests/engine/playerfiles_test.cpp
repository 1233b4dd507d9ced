// New packs and levels in the player's folder, copies, and deletions that need a request and
// its confirmation and never reach outside the folder or a level the game ships.
#include "engine/playerfiles.hpp"

#include "Editor/levelfiles.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rg {
namespace {

namespace fs = std::filesystem;

// Both helpers work on the fixture's own player folder, `user`, so a test can compare what the
// playerfiles functions return with what they left on disk.
class PlayerFiles : public GameTest {
  protected:
    // The stream is not checked: a file that cannot be opened parses as empty text, so its absence
    // only shows up as a wrong value. Check that the file exists first where that difference
    // matters.
    StoreDocument store(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return StoreDocument::parse({std::istreambuf_iterator<char>(in), {}});
    }
    fs::path pack(const std::string& name) { return user / "Worlds" / name; }
};

TEST(PlayerFileNames, TypedNamesAreCleanedOrGetTheDefault) {
    struct Case {
        std::string typed;
        int context;
        std::string kept;
    };
    // Cleaning comes before the length check: the braced name is 26 characters as typed but 24
    // once the braces are dropped, so it is kept. A name of 25 remaining characters is replaced by
    // EMPTY, not cut to 24. Slashes, backslashes, brackets, `#` and control characters drop out,
    // and a name with nothing left also becomes EMPTY.
    const Case cases[] = {
        {"Meadow", 1, "Meadow"},
        {"My/Pack\\[1]", 1, "MyPack1"},
        {"", 3, "EMPTY"},
        {"####", 3, "EMPTY"},
        {"SPACE RACE: PART_2", 2, "SPACE RACE: PART_2"},
        {"a\nb\tc", 3, "abc"},
        {std::string(24, 'x'), 3, std::string(24, 'x')},
        {std::string(25, 'x'), 3, "EMPTY"},
        {"{" + std::string(24, 'y') + "}", 1, std::string(24, 'y')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playerfiles_typedname(c.typed, c.context), c.kept) << c.typed;
}

TEST_F(PlayerFiles, NewPacksAndLevelsAreNumberedAndNamedAsTyped) {
    std::string error;
    // Only the slashes are dropped from this name and the dots stay, giving "..EvilPack". That is
    // harmless as a display name because the folder name is not built from it.
    const auto first = playerfiles_newpack("../Evil/Pack", error);
    ASSERT_TRUE(first) << error;
    // Folders are numbered: the typed name is only the pack's display name.
    EXPECT_EQ(*first, std::to_string(findfreeworldslot(0) - 1) + "world");
    ASSERT_TRUE(fs::is_regular_file(pack(*first) / "world_data.txt"));
    EXPECT_EQ(store(pack(*first) / "world_data.txt").get("general", "name"), "..EvilPack");
    // An unnamed pack is still created, in a folder of its own, so two packs can share a display
    // name without colliding.
    const auto second = playerfiles_newpack("", error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(*second, *first);
    EXPECT_EQ(store(pack(*second) / "world_data.txt").get("general", "name"), "EMPTY");

    const auto a = playerfiles_newlevel(*first, "Start", error);
    ASSERT_TRUE(a) << error;
    const auto b = playerfiles_newlevel(*first, "#", error);
    ASSERT_TRUE(b) << error;
    EXPECT_EQ(*a, "0level");
    EXPECT_EQ(*b, "1level");
    EXPECT_EQ(store(pack(*first) / "0level.ld").get("general", "name"), "Start");
    EXPECT_EQ(store(pack(*first) / "1level.ld").get("general", "name"), "EMPTY");
    EXPECT_TRUE(fs::is_regular_file(pack(*first) / "1level.l"));
    // `levelid` holds the number the next level will get: after 0level and 1level it reads 2.
    EXPECT_EQ(store(pack(*first) / "world_data.txt").get("levels", "levelid"), "2");
    // The pack keeps its name and start when the counter moves.
    EXPECT_EQ(store(pack(*first) / "world_data.txt").get("general", "name"), "..EvilPack");

    // Levels go only into packs of the player's folder.
    EXPECT_FALSE(playerfiles_newlevel("demo", "x", error));
    EXPECT_FALSE(playerfiles_newlevel("../x", "x", error));
    // A refused call must not leave an empty pack folder behind either.
    EXPECT_FALSE(fs::exists(user / "Worlds/demo"));
}

TEST_F(PlayerFiles, DeletingNeedsTheRequestAndItsConfirmation) {
    writeuserfile("Worlds/levels/3level.ld", "[general]\nname=Mine\n");
    writeuserfile("Worlds/levels/3level.l", "rulegrid map 1\nsize 5 5\n");
    // An empty picture is enough, since deletion goes by the level's file name and not by content.
    writeuserfile("Worlds/levels/3level.png", "");
    const fs::path ld = user / "Worlds/levels/3level.ld";
    std::string error;

    // A confirmation without a request deletes nothing.
    EXPECT_FALSE(playerfiles_confirmdelete(error));
    EXPECT_TRUE(fs::exists(ld));
    // A request answered "no" is dropped.
    ASSERT_TRUE(playerfiles_askdelete("levels", "3level", error)) << error;
    EXPECT_EQ(playerfiles_pendingdelete(), "levels/3level");
    playerfiles_dropdelete();
    EXPECT_FALSE(playerfiles_confirmdelete(error));
    EXPECT_TRUE(fs::exists(ld));

    ASSERT_TRUE(playerfiles_askdelete("levels", "3level", error)) << error;
    std::vector<std::string> removed;
    ASSERT_TRUE(playerfiles_confirmdelete(error, &removed)) << error;
    // One request covers the level's three files, .ld, .l and .png, and each removed file is
    // reported.
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_FALSE(fs::exists(ld));
    EXPECT_FALSE(fs::exists(user / "Worlds/levels/3level.l"));
    EXPECT_FALSE(fs::exists(user / "Worlds/levels/3level.png"));
    // Once done, the request is gone.
    EXPECT_FALSE(playerfiles_confirmdelete(error));
}

TEST_F(PlayerFiles, DeletingRefusesShippedLevelsAndAnythingOutsideTheFolder) {
    // A player's copy over a shipped level: the shipped level would come back.
    writeuserfile("Worlds/demo/1level.ld", "[general]\nname=Over\n");
    // This folder sits beside `user`, not in it, so the test has to remove it itself at the end.
    const fs::path outside = user.parent_path() / (user.filename().string() + "_outside");
    fs::create_directories(outside / "lvl");
    std::ofstream(outside / "lvl/0level.ld") << "[general]\nname=Not mine\n";
    fs::create_directories(user / "Worlds");
    // "linked" looks like an ordinary pack name, so checking the text for ".." or slashes would
    // let it through; only following the link shows that it leads outside.
    fs::create_directory_symlink(outside / "lvl", user / "Worlds/linked");

    std::string error;
    struct Case {
        std::string pack, level;
    };
    const Case refused[] = {{"demo", "1level"}, {"demo", "99level"},  {"..", "x"},
                            {"levels", "../x"}, {"linked", "0level"}, {"", "0level"},
                            {"levels", ""},     {"a/b", "c"}};
    for (const Case& c : refused) {
        // A refused request must also leave nothing pending, otherwise the confirmation that
        // follows could still act on it.
        EXPECT_FALSE(playerfiles_askdelete(c.pack, c.level, error)) << c.pack << "/" << c.level;
        EXPECT_EQ(playerfiles_pendingdelete(), "");
        EXPECT_FALSE(playerfiles_confirmdelete(error));
    }
    EXPECT_TRUE(fs::exists(user / "Worlds/demo/1level.ld"));
    EXPECT_TRUE(fs::exists(outside / "lvl/0level.ld"));
    EXPECT_FALSE(playerfiles_path("Data/Worlds/linked/0level.ld"));
    fs::remove_all(outside);
}

TEST_F(PlayerFiles, ARequestIsCheckedAgainWhenConfirmed) {
    writeuserfile("Worlds/levels/4level.ld", "[general]\nname=Mine\n");
    std::string error;
    ASSERT_TRUE(playerfiles_askdelete("levels", "4level", error));
    // The file was replaced by a folder meanwhile: nothing is removed.
    fs::remove(user / "Worlds/levels/4level.ld");
    // The inner folder makes 4level.ld non-empty, so its survival also shows that no recursive
    // removal took place.
    fs::create_directories(user / "Worlds/levels/4level.ld/keep");
    EXPECT_FALSE(playerfiles_confirmdelete(error));
    EXPECT_TRUE(fs::exists(user / "Worlds/levels/4level.ld/keep"));
}

} // namespace
} // namespace rg
