// Level codes and typed text: the code histories, a level's code in its file, search
// keystrokes and the cleaning of confirmed text entries.
#include "Editor/levelcodes.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"

#include <fstream>
#include <tuple>

namespace rg {
namespace {

// Tests how level codes are remembered, stored and recognised, and how typed text is filtered. The
// fixture binds the name "settings" to the player's settings file, and its tests drive
// addcodetohistory, storelevelcode and editor_testforsearch, then read the outcome back through
// the host, the disk or the editor's own strings. A history is a settings group holding "total"
// plus numbered "code" and "name" keys, newest at 0. The code-form and text-cleaning tests need no
// game state, so they stand outside the fixture.
class LevelCodes : public GameTest {
  protected:
    // The base set-up runs before the binding is made. Host reads and writes under "settings" then
    // go to this file, whose written copy the tests find at user/settings.txt.
    void SetUp() override {
        GameTest::SetUp();
        host_setfile("settings", "Data/settings.txt");
    }
    // The history as "code:name" entries up to its total.
    std::vector<std::string> history(const std::string& list) {
        std::vector<std::string> out;
        // std::stoi throws on an empty or non-numeric total, so call this only after an addition
        // has written one.
        const int total = std::stoi(host_read("settings", list, "total"));
        for (int i = 0; i < total; ++i)
            out.push_back(host_read("settings", list, std::to_string(i) + "code") + ":" +
                          host_read("settings", list, std::to_string(i) + "name"));
        return out;
    }
    // Counts down because each new code goes in at the front: the last one added, CODE-1000, ends
    // up as entry 0.
    void fill(const std::string& list, int n) {
        for (int i = n - 1; i >= 0; --i)
            addcodetohistory("CODE-" + std::to_string(1000 + i), "level " + std::to_string(i),
                             list);
    }
};

TEST(LevelCodeForm, OnlyFourLettersOrDigitsADashAndFourMore) {
    for (const char* good : {"ABCD-1234", "0000-ZZZZ", "A1B2-C3D4"})
        EXPECT_TRUE(islevelcode(good)) << good;
    // Most of these break a single rule: length, a missing or wrong separator, lower case, or a
    // character outside the set. "../A-1234" has the right length and its dash in fifth place, so
    // only the check on the characters themselves can refuse it.
    for (const char* bad : {"", "ABCD1234", "ABCD-123", "ABCD-12345", "abcd-1234", "ABC--1234",
                            "ABCD_1234", "ABCD-12/4", "../A-1234", "ABCD-12 4", "ABCDE1234"})
        EXPECT_FALSE(islevelcode(bad)) << bad;
}

TEST_F(LevelCodes, FirstCodeOfAnEmptyHistory) {
    addcodetohistory("ABCD-1234", "First steps", "get_d");
    EXPECT_EQ(host_read("settings", "get_d", "0code"), "ABCD-1234");
    EXPECT_EQ(host_read("settings", "get_d", "0name"), "First steps");
    EXPECT_EQ(host_read("settings", "get_d", "total"), "1");
    // The other list is untouched, and the entry reached the player's settings file.
    EXPECT_EQ(host_read("settings", "get_u", "total"), "");
    // Reads the file directly rather than through host_read, so it proves the entry was written
    // out and not just held in memory.
    std::ifstream in(user / "settings.txt");
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(file.find("0code=ABCD-1234"), std::string::npos) << file;
}

TEST_F(LevelCodes, KnownCodeMovesToTheFrontWithItsNewName) {
    fill("get_d", 10); // entry i holds CODE-(1000+i)
    addcodetohistory("CODE-1006", "renamed", "get_d");
    const auto h = history("get_d");
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h[0], "CODE-1006:renamed");
    // The code stood at 6, so old entries 0 to 5 each move down one: h[1] is CODE-1000 and h[6] is
    // CODE-1005.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(h[i], "CODE-" + std::to_string(1000 + i - 1) + ":level " + std::to_string(i - 1));
    // Entries behind the old position keep their places, and the total stays at 10 because the
    // code was moved, not added.
    for (int i = 7; i <= 9; ++i)
        EXPECT_EQ(h[i], "CODE-" + std::to_string(1000 + i) + ":level " + std::to_string(i));
}

TEST_F(LevelCodes, FullHistoryDropsTheOldestUnlessDebugging) {
    fill("get_u", 15);
    addcodetohistory("NEWC-0001", "new", "get_u");
    auto h = history("get_u");
    ASSERT_EQ(h.size(), 15u);
    EXPECT_EQ(h.front(), "NEWC-0001:new");
    EXPECT_EQ(h.back(), "CODE-1013:level 13"); // CODE-1014 fell off
    // Adding more never grows it past the limit.
    addcodetohistory("NEWC-0002", "newer", "get_u");
    EXPECT_EQ(history("get_u").size(), 15u);

    // With debug set to 1 the limit no longer applies. The list holds the three new codes and then
    // CODE-1000 to CODE-1012, which makes 16; CODE-1013 had already gone when NEWC-0002 came in.
    host_store("settings", "settingS", "debug", "1");
    addcodetohistory("NEWC-0003", "newest", "get_u");
    h = history("get_u");
    ASSERT_EQ(h.size(), 16u);
    EXPECT_EQ(h[0], "NEWC-0003:newest");
    EXPECT_EQ(h[1], "NEWC-0002:newer");
    EXPECT_EQ(h[15], "CODE-1012:level 12");
}

TEST_F(LevelCodes, MissingPartsOfAnEntry) {
    addcodetohistory("ABCD-1234", std::nullopt, "get_d");
    EXPECT_EQ(host_read("settings", "get_d", "0name"), "unknown");
    // Without a code or a list nothing is written.
    addcodetohistory(std::nullopt, "x", "get_d");
    addcodetohistory("", "x", "get_d");
    addcodetohistory("WXYZ-0000", "x", std::nullopt);
    addcodetohistory("WXYZ-0000", "x", "");
    EXPECT_EQ(history("get_d"), std::vector<std::string>{"ABCD-1234:unknown"});
    EXPECT_EQ(host_read("settings", "", "total"), "");
}

TEST_F(LevelCodes, DamagedTotalIsReadAsFarAsItCanMatter) {
    // A total that is no number counts as 0; a huge one costs no more than the limit.
    host_store("settings", "get_d", "total", "lots");
    addcodetohistory("ABCD-1234", "a", "get_d");
    EXPECT_EQ(history("get_d"), std::vector<std::string>{"ABCD-1234:a"});
    // This total doesn't fit in a 32-bit int, yet the addition must neither fail nor loop that
    // far; it leaves a list of 15.
    host_store("settings", "get_d", "total", "999999999999");
    addcodetohistory("WXYZ-0000", "b", "get_d");
    const auto h = history("get_d");
    ASSERT_EQ(h.size(), 15u);
    EXPECT_EQ(h[0], "WXYZ-0000:b");
    EXPECT_EQ(h[1], "ABCD-1234:a");
    EXPECT_EQ(h[2], ":"); // entries the total claimed but the file never had
}

TEST_F(LevelCodes, StoreLevelCodeWritesTheRightFileAndOnlyAWellFormedCode) {
    // The world string supplies the folder in the level's path, so it has to be set before
    // storing.
    g_load.generaldata->strings[WORLD] = "mypack";
    EXPECT_TRUE(storelevelcode("3level", "ABCD-1234"));
    EXPECT_EQ(engine().bindings["level"], "Data/Worlds/mypack/3level.ld");
    EXPECT_EQ(host_read("level", "general", "levelcode"), "ABCD-1234");
    EXPECT_TRUE(std::filesystem::exists(user / "Worlds/mypack/3level.ld"));

    // The temporary level goes to its own fixed path, outside the world's folder.
    EXPECT_TRUE(storelevelcode(TEMP_LEVEL, "WXYZ-0000"));
    EXPECT_EQ(engine().bindings["level"], "Data/Temp/temp.ld");
    std::ifstream in(user / "Temp/temp.ld");
    const std::string temp{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(temp.find("levelcode=WXYZ-0000"), std::string::npos) << temp;

    // A failed upload's message, a half code or an unsafe level name writes nothing.
    for (const auto& [level, code] :
         std::vector<std::pair<std::string, std::string>>{{"3level", "upload failed"},
                                                          {"3level", "ABCD1234"},
                                                          {"3level", ""},
                                                          {"../../x", "ABCD-9999"},
                                                          {"a/b", "ABCD-9999"}}) {
        EXPECT_FALSE(storelevelcode(level, code)) << level << " " << code;
    }
    // The temporary store left "level" bound to temp.ld, so the name is bound again before
    // checking that the refused calls kept the old code.
    host_setfile("level", "Data/Worlds/mypack/3level.ld");
    EXPECT_EQ(host_read("level", "general", "levelcode"), "ABCD-1234");
    // The world name is checked as well: a good level name and code are still refused when the
    // folder would be "..".
    g_load.generaldata->strings[WORLD] = "..";
    EXPECT_FALSE(storelevelcode("3level", "ABCD-9999"));
}

TEST_F(LevelCodes, SearchKeystrokes) {
    // These are references to the live strings, so later checks see what each keystroke changed.
    std::string& search = g_load.editor2->strings[SEARCHSTRING];
    std::string& palette = g_load.editor4->strings[SEARCHSTRING_CURROBJLIST];
    g_load.editor->strings[MENU] = "level";
    EXPECT_EQ(editor_testforsearch("Q", 81), 1);
    EXPECT_EQ(editor_testforsearch("7", 55), 1);
    EXPECT_EQ(search, "q7");
    // Input is taken as one capital letter or digit and letters are stored in lower case, so even
    // "q" is refused here.
    for (const char* refused : {"q", " ", "-", "QQ", ""})
        EXPECT_EQ(editor_testforsearch(refused, 1), 0) << refused;
    EXPECT_EQ(search, "q7");
    // Key 8 with no text drops the last character; two calls empty "q7" and the third reports 0.
    EXPECT_EQ(editor_testforsearch("", 8), 1);
    EXPECT_EQ(editor_testforsearch("", 8), 1);
    EXPECT_EQ(editor_testforsearch("", 8), 0); // nothing left to drop
    EXPECT_EQ(search, "");

    // The menu decides which string is edited: here the palette's, while the level search stays
    // empty.
    g_load.editor->strings[MENU] = "currobjlist";
    EXPECT_EQ(editor_testforsearch("R", 82), 1);
    EXPECT_EQ(palette, "r");
    EXPECT_EQ(search, "");
    EXPECT_EQ(editor_testforsearch("", 8), 1);
    EXPECT_EQ(palette, "");

    // Another menu takes a letter (it is search input) but types it nowhere.
    g_load.editor->strings[MENU] = "editor";
    EXPECT_EQ(editor_testforsearch("A", 65), 1);
    EXPECT_EQ(search + palette, "");
    // Gives the search something to lose, so the 0 below shows that this menu ignores the deletion
    // rather than finding nothing to delete.
    search = "x";
    EXPECT_EQ(editor_testforsearch("", 8), 0);
    EXPECT_EQ(search, "x");
}

TEST(TypedText, CleaningPerContext) {
    // One of each stripped character sits between letters, so a full cleaning gives "abcdefghi"
    // and any mark that survives shows where it stood.
    const std::string marks = "a#b@c/d\\e[f]g{h}i";
    // context (0 for none), text, result
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {0, marks, "abcdefghi"},
        {0, "", ""},
        {1, "###", "EMPTY"},
        {2, "SPACE RACE: PART_2", "SPACE RACE: PART_2"},
        {2, "", "EMPTY"},
        {3, "####", "EMPTY"},
        {3, marks, "abcdefghi"},
        {4, "####", ""},
        {5, marks, "abcdefghi"},
        {6, marks, marks},
        {7, "text_[x]", "text_x"},
        {8, "", ""},
        {9, "me/you #1", "me/you #1"},
        {10, "{team}", "{team}"},
        {11, "../pack", "..pack"},
        {12, "ABCDWXYZ", "ABCD-WXYZ"},
        {12, "ABCD-XYZ", "ABCD-XYZ"},
        {12, "ABCWXYZ", "ABCWXYZ"},
        {12, "ABCD-WXYZ", "ABCD-WXYZ"},
        {12, "AB#DWXYZ", "AB#D-WXYZ"}, // no cleaning here: the code check refuses it later
        {12, "", ""},
        {13, "rock@", "rock"},
        {14, "/sprite", "sprite"},
        {15, "slot [1]", "slot 1"},
        {16, "a #subtitle", "a #subtitle"},
        {17, "@a", "a"},
        {18, "{b}", "b"},
        {19, marks, marks},
        {20, marks, marks},
        {-1, marks, marks},
    };
    for (const auto& [context, text, want] : cases) {
        // The table's 0 stands for no context and becomes nullopt; -1 is passed on as a real but
        // unknown context, which leaves text unchanged.
        const std::optional<int> c = context == 0 ? std::nullopt : std::optional<int>(context);
        EXPECT_EQ(sanitizetext(text, c), want) << "context " << context << ": " << text;
    }
    // The table names each kind by its dialogue title.
    ASSERT_NE(textentrykind(12), nullptr);
    EXPECT_STREQ(textentrykind(12)->title, "namegiving_downloadcode");
    EXPECT_EQ(textentrykind(0), nullptr);
    EXPECT_EQ(textentrykind(20), nullptr);
}

} // namespace
} // namespace rg
