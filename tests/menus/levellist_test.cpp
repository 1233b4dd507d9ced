// The pack chooser and the level list over a player folder of packs and levels: what each
// draws, its cursor rows, the pack row and the limit of edition "n", and what the presses and
// the typed names and searches do to the lists and the files.
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "engine/run_menu.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "listfixture.hpp"
#include "menufixture.hpp"
#include "menus/levellist.hpp"

#include <fstream>

namespace rg {
namespace {

using namespace listtest;

class LevelLists : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        engine_installlevelsteps();
        writeuserfile("Languages/lang_en.txt",
                      "[texts]\nby=by\nnoauthor=No author\neditor_levellist_page=Page\n"
                      "editor_levellist_levels=Single levels\n"
                      "editor_levellist_return=Return\n"
                      "editor_levellist_returnworld=Return to the packs\nreturn=Return\n");
        pack("mypack", "My pack", "");
        level("mypack", "1level", "Meadow");
    }
    void pack(const std::string& folder, const std::string& name, const std::string& author) {
        writeuserfile("Worlds/" + folder + "/world_data.txt",
                      "[general]\nname=" + name + "\nauthor=" + author + "\n");
    }
    void level(const std::string& folder, const std::string& file, const std::string& name) {
        writeuserfile("Worlds/" + folder + "/" + file + ".l", "");
        writeuserfile("Worlds/" + folder + "/" + file + ".ld", "[general]\nname=" + name + "\n");
    }
    void levels(const std::string& folder, int n) {
        for (int i = 1; i <= n; ++i)
            level(folder, "x" + std::to_string(i), "Level " + std::to_string(100 + i));
    }
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (ObjectId id : host_getbuttongroup(LEVEL_GROUP))
            if (const ObjectRecord* r = getobject(id); r->className == "Editor_levelbutton")
                out.push_back(r->strings[BUTTONNAME]);
        return out;
    }
    std::string userfile(const std::string& rel) { return readfile(user / rel); }
};

TEST_F(LevelLists, SingleLevelsAndAPackDrawTheirOwnRows) {
    level("levels", "1level", "Alone");
    levellist_openpack("levels");
    EXPECT_EQ(rows(),
              (Rows{{"return"}, {"sort", "newlevel"}, {"1level"}, {"search", "removesearch"}}));
    EXPECT_EQ(menudata_grid("level", "")->at(1).defaultx, 1);
    EXPECT_EQ(button("return")->strings[BUTTONTEXT], "Return");
    EXPECT_EQ(texts("level"), std::vector<std::string>{"Single levels"});
    EXPECT_EQ(button("sorttypes"), nullptr);
    EXPECT_EQ(button("removesearch")->values[BUTTON_DISABLED], 1);

    levellist_openpack("mypack");
    EXPECT_EQ(rows(), (Rows{{"return"},
                            {"setauthor", "setname", "setstart", "setmap"},
                            {"sort", "newlevel", "sorttypes"},
                            {"1level"},
                            {"search", "removesearch"}}));
    EXPECT_EQ(menudata_grid("level", "")->at(1).cells[0].extra, "longcursor");
    EXPECT_EQ(texts("level"), std::vector<std::string>{"My pack by No author"});
    EXPECT_EQ(button("return")->strings[BUTTONTEXT], "Return to the packs");

    // The main pack's folder gets no pack row.
    pack("demo", "Demo", "us");
    levellist_openpack("demo");
    EXPECT_EQ(rows()[1], (std::vector<std::string>{"sort", "newlevel", "sorttypes"}));
}

// A pack's name and author are the player's own: their "$", "#" and "@" are no codes.
TEST_F(LevelLists, ThePacksNameAndAuthorShowAsWritten) {
    pack("coded", "Gold $1,2 #by", "@undo");
    level("coded", "1level", "Alone");
    levellist_openpack("coded");
    EXPECT_EQ(texts("level"), std::vector<std::string>{"Gold $1,2 #by by @undo"});
}

TEST_F(LevelLists, PagesArrowsAndTheCursorOverARedraw) {
    levels("mypack", 23); // 24 with Meadow: one page
    levellist_openpack("mypack");
    EXPECT_EQ(rows().back(), (std::vector<std::string>{"search", "removesearch"}));
    level("mypack", "25level", "Zebra");
    setcursor(2, 4); // on a level button
    changemenu("level");
    EXPECT_EQ(rows().back(),
              (std::vector<std::string>{"search", "scroll_left2", "scroll_left", "scroll_right",
                                        "scroll_right2", "removesearch"}));
    EXPECT_TRUE(shows(texts("level"), "Page 1/2"));
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    EXPECT_EQ(cursor(), (std::pair{2, static_cast<int>(rows().size()) - 1}));
    setcursor(0, 0);
    changemenu("level");
    EXPECT_EQ(cursor(), (std::pair{0, 0}));

    ASSERT_TRUE(press("scroll_right"));
    EXPECT_EQ(listed(), std::vector<std::string>{"Zebra"});
}

TEST_F(LevelLists, EditionNStopsNewLevelsAtTheLimit) {
    setbuild("n");
    levels("mypack", 119);
    levellist_openpack("mypack");
    EXPECT_EQ(button("newlevel")->values[BUTTON_DISABLED], 1); // 120 with Meadow
    g_load.editor2->strings[SEARCHSTRING] = "meadow";
    changemenu("level");
    EXPECT_EQ(button("newlevel")->values[BUTTON_DISABLED], 0);
    setbuild("");
    g_load.editor2->strings[SEARCHSTRING] = "";
    changemenu("level");
    EXPECT_EQ(button("newlevel")->values[BUTTON_DISABLED], 0);
}

TEST_F(LevelLists, SortingSearchAndTheStartChoice) {
    level("mypack", "2level", "Bridge");
    level("mypack", "3level", "Abyss");
    levellist_openpack("mypack");
    ASSERT_TRUE(press("sort"));
    EXPECT_EQ(g_load.editor2->values[SORTING], 1);
    EXPECT_EQ(button("sort")->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Abyss", "Bridge", "Meadow"}));

    ASSERT_TRUE(press("search"));
    type("DG/E"); // the slash is no search text
    EXPECT_EQ(g_load.editor2->strings[SEARCHSTRING], "dge");
    EXPECT_EQ(listed(), std::vector<std::string>{"Bridge"});
    EXPECT_EQ(button("removesearch")->values[BUTTON_DISABLED], 0);
    ASSERT_TRUE(press("removesearch"));
    EXPECT_EQ(listed().size(), 3u);

    ASSERT_TRUE(press("setstart"));
    EXPECT_EQ(g_load.editor->values[STATE], 1);
    EXPECT_EQ(button("setstart")->values[BUTTON_SELECTED], 1);
    EXPECT_EQ(button("setmap")->values[BUTTON_SELECTED], 0);
    ASSERT_TRUE(press("2level"));
    EXPECT_EQ(g_load.editor->values[STATE], 0);
    EXPECT_NE(userfile("Worlds/mypack/world_data.txt").find("firstlevel=2level"),
              std::string::npos);
    ASSERT_TRUE(press("setmap"));
    ASSERT_TRUE(press("3level"));
    EXPECT_NE(userfile("Worlds/mypack/world_data.txt").find("start=3level"), std::string::npos);

    ASSERT_TRUE(press("setauthor"));
    type("Ann");
    EXPECT_EQ(g_load.editor2->strings[WORLDAUTHOR], "Ann");
    EXPECT_EQ(texts("level"), std::vector<std::string>{"My pack by Ann"});
    ASSERT_TRUE(press("setname"));
    type(std::string(40, 'x'));
    host_setfile("world", "Data/Worlds/mypack/world_data.txt");
    EXPECT_EQ(host_read("world", "general", "name"), std::string(24, 'x'));
}

TEST_F(LevelLists, NewLevelsAndPacksGoIntoThePlayerFolder) {
    levellist_openpack("mypack");
    ASSERT_TRUE(press("newlevel"));
    type("  ");
    // Opened for editing and written at once, under the next free number.
    EXPECT_EQ(g_editorhost.level, "2level");
    EXPECT_EQ(g_editorhost.pack, "mypack");
    EXPECT_NE(userfile("Worlds/mypack/2level.ld").find("name=  "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(user / "Worlds/mypack/2level.l"));
    levellist_openpack("mypack");
    EXPECT_EQ(listed().size(), 2u);

    // A question left unanswered when the list goes makes nothing.
    ASSERT_TRUE(press("newlevel"));
    changemenu("world");
    type("Late");
    EXPECT_FALSE(std::filesystem::exists(user / "Worlds/mypack/3level.ld"));
    levellist_openpack("mypack");

    // A name made only of removed characters becomes the default.
    ASSERT_TRUE(press("newlevel"));
    type("#@/");
    EXPECT_NE(userfile("Worlds/mypack/3level.ld").find("name=EMPTY"), std::string::npos);

    changemenu("world");
    ASSERT_TRUE(press(NEW_WORLD));
    type("Forest/..");
    // The folder is a free number (counted from the four pack folders there are: the three
    // shipped and ours); the typed name is only its display name.
    const std::string head = userfile("Worlds/" + std::to_string(4) + "world/world_data.txt");
    EXPECT_EQ(currentmenu(), "level");
    EXPECT_EQ(g_load.generaldata->strings[WORLD], "4world");
    EXPECT_NE(head.find("name=Forest.."), std::string::npos);
}

TEST_F(LevelLists, PackChooserListsEditablePacksInPages) {
    changemenu("world");
    // The shipped "debug" and "sidequests" packs and ours; the main pack is left out.
    EXPECT_EQ(rows(),
              (Rows{{"return"}, {"debug", "mypack"}, {"sidequests"}, {NEW_WORLD}, {DELETE_WORLD}}));
    // In "debug" the main pack is listed too.
    setbuild("debug");
    changemenu("world");
    EXPECT_NE(button("demo"), nullptr);
    setbuild("");
    for (int i = 0; i < 16; ++i)
        pack("p" + std::to_string(10 + i), "", "");
    changemenu("world");
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    EXPECT_EQ(rows().back(), (std::vector<std::string>{"scroll_left", "scroll_right"}));
    EXPECT_EQ(button("p10")->strings[BUTTONTEXT], "not found"); // "world_unknown" is not here
    ASSERT_TRUE(press("scroll_right"));
    EXPECT_EQ(rows()[1], (std::vector<std::string>{"p24", "p25"}));
    EXPECT_TRUE(shows(texts("world"), "not found 2/2"));

    ASSERT_TRUE(press("p25"));
    EXPECT_EQ(currentmenu(), "level");
    EXPECT_EQ(g_load.generaldata->strings[WORLD], "p25");
}

} // namespace
} // namespace rg
