/*
 * Checks the tree of levels the player is in, kept as two lists side by side: level files and
 * their display ids, with the current level last. Entering a level adds an entry or cuts the tree
 * back to one already there, leaving removes the last entry, and changing replaces it. Each id
 * comes from a custom map id or from a number and a style, and the caption is built from the last
 * one or two ids. The tests read the outcome from g_map, the string slots of generaldata, the
 * save's "Previous" key and the recorded host calls.
 */
#include "../fixture.hpp"

#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "menus/menu.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"

#include <optional>

namespace rg {
namespace {

// A pack "p" (not the main one) with a save slot and level files of its own.
class LevelTreeTest : public GameTest {
  protected:
    // g_map is global, so it is emptied here or one test's tree would leak into the next. WORLD
    // and BASEWORLD differ, which makes "p" a pack other than the main one; tests that need the
    // main pack's behaviour set BASEWORLD to "p".
    void SetUp() override {
        GameTest::SetUp();
        g_map = {};
        gd()->strings[WORLD] = "p";
        gd()->strings[BASEWORLD] = "main";
        gd()->strings[CURRLEVEL] = "";
        savefile("");
    }
    // Writes the slot's file and binds "save" to it again, so a test can swap the save's contents
    // halfway through.
    void savefile(const std::string& text) {
        writeuserfile("Saves/0qo.qo", text);
        host_setfile("save", "Data/Saves/0qo.qo");
    }
    void levelfile(const std::string& level, const std::string& text) {
        writeuserfile("Worlds/p/" + level + ".ld", text);
    }
    static ObjectRecord* gd() { return g_load.generaldata; }
    static std::string slot(int s) { return gd()->strings[s]; }
    static std::string previous() { return host_read("save", "p", "Previous"); }
    // The "Previous" values stored, in order.
    static std::vector<std::string> storedprevious() {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.of("host_store"))
            if (c.text(2) == "Previous") out.push_back(c.text(3));
        return out;
    }
    static std::string L() { return langtext("level"); }
};

TEST_F(LevelTreeTest, CaptionFromTheLastOneOrTwoDisplayIds) {
    struct Case {
        std::vector<std::string> ids;
        std::string tail; // what follows the "level" text; nullopt-like "" means the text alone
        // Needed because an empty tail already stands for the bare "level" text; a blank caption
        // is a single space instead.
        bool blank = false;
    };
    // A number in the first entry is left out, so 2, 3 gives "3" and a lone 1 gives the bare text,
    // while a word there stays, as in "tovi-3". Further down a number stays too: 2, 5, a gives
    // "5-a". An empty id before the last is skipped, but "<empty>" as the last id blanks the whole
    // caption.
    const Case cases[] = {
        {{"1"}, ""},
        {{"tovi"}, "tovi"},
        {{"\?\?\?"}, "\?\?\?"},
        {{"tovi", "3"}, "tovi-3"},
        {{"\?\?\?", "b"}, "\?\?\?-b"},
        {{"2", "3"}, "3"},
        {{"2", "5", "a"}, "5-a"},
        {{"2", "<empty>", "a"}, "a"},
        {{"2", "", "7"}, "7"},
        {{"2", "5", "<empty>"}, "", true},
        {{"<empty>"}, "", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> tree;
        for (size_t i = 0; i < c.ids.size(); ++i)
            tree.push_back("l" + std::to_string(i));
        rebuildleveltree(tree, c.ids);
        const std::string want = c.blank ? " " : c.tail.empty() ? L() : L() + " " + c.tail;
        EXPECT_EQ(slot(LEVELNUMBER_NAME), want) << ::testing::PrintToString(c.ids);
        EXPECT_EQ(getlevelnumber(), want);
    }
}

TEST_F(LevelTreeTest, NumberingStyles) {
    const std::string extra = langtext("mapid_extra");
    struct Case {
        // Optional, because 0 is a real number here (the letter "a" in style 1) and must differ
        // from having none.
        std::optional<int> lnum;
        int ltype;
        std::string id;
    };
    // Style 1 has letters for 0 to 25 and gives nothing outside that range. Style 2 counts from
    // one, so 26 reads 27. The other styles tried, 0 and 5, give the plain number, and a missing
    // number gives an empty id in each style tried.
    const Case cases[] = {
        {0, 1, "a"},           {25, 1, "z"},           {26, 1, ""},           {-1, 1, ""},
        {0, 2, extra + " 1"},  {26, 2, extra + " 27"}, {7, 0, "7"},           {12, 5, "12"},
        {std::nullopt, 0, ""}, {std::nullopt, 1, ""},  {std::nullopt, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getlevelid(c.lnum, c.ltype, "plain"), c.id)
            << (c.lnum ? *c.lnum : -99) << " style " << c.ltype;
}

TEST_F(LevelTreeTest, CustomIdsFromTheLevelFileAndTheLanguage) {
    levelfile("custom", "[general]\nmapid=X9\n");
    EXPECT_EQ(getlevelid(3, 0, "custom"), "X9");
    // A custom id needs no number, while a level without one would get an empty id here.
    EXPECT_EQ(getlevelid(std::nullopt, 1, "custom"), "X9");
    // The language's id replaces the level file's; outside the main pack it is keyed by pack.
    writeuserfile("Languages/lang_en.txt", "[texts]\np_custom_mapid=Lang\ncustom_mapid=Main\n"
                                           "level=Level\n");
    EXPECT_EQ(getlevelid(3, 0, "custom"), "Lang");
    gd()->strings[BASEWORLD] = "p";
    EXPECT_EQ(getlevelid(3, 0, "custom"), "Main");
    // The level store is bound back to the current level's file.
    gd()->strings[CURRLEVEL] = "here";
    levelfile("here", "[general]\nname=Here\n");
    getlevelid(1, 0, "custom");
    EXPECT_EQ(host_read("level", "general", "name"), "Here");
}

TEST_F(LevelTreeTest, UnsafeLevelNamesAreNotLookedUp) {
    levelfile("custom", "[general]\nmapid=X9\n");
    const size_t mark = engine().calls.mark();
    // The path leads back to the custom.ld just written, so getting "4" and not "X9" shows that
    // its map id was not read.
    EXPECT_EQ(getlevelid(4, 0, "../p/custom"), "4");
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_setfile") {
            // Binding "lang" is allowed during the lookup; binding "level" would mean that the
            // file was opened.
            EXPECT_EQ(c.text(0), "lang") << c.text(1);
        }
}

TEST_F(LevelTreeTest, EnteringPushesAndSetsTheSlots) {
    sublevel("map", 0, 0);
    sublevel("1level", 1, 0);
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"map", "1level"}));
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(slot(CURRLEVEL), "1level");
    EXPECT_EQ(slot(PARENT), "map");
    // The two records differ on a push: PREVIOUSLEVEL takes the level that was left, the save's
    // "Previous" the one just entered.
    EXPECT_EQ(g_load.generaldata2->strings[PREVIOUSLEVEL], "map");
    EXPECT_EQ(previous(), "1level");
    EXPECT_EQ(slot(LEVELNUMBER_NAME), L() + " 1");
    EXPECT_EQ(g_map.latestleveldetails.lnum, 1);
    // Without a number the entry is a dummy, and the latest numbered level stays.
    sublevel("extra", std::nullopt, 0);
    EXPECT_EQ(g_map.leveltree_id.back(), "dummy");
    EXPECT_EQ(g_map.latestleveldetails.lnum, 1);
    EXPECT_EQ(getleveltree(), "map,1level,extra");
    EXPECT_EQ(getleveltree_id(), "0,1,dummy");
}

TEST_F(LevelTreeTest, EnteringALevelInTheTreeCutsBack) {
    rebuildleveltree({"root", "map", "sub", "deep"}, {"0", "m", "s", "d"});
    const size_t mark = engine().calls.mark();
    // "map" is found as the second entry, so the two above it go. Number 9 in style 1 would give
    // "j", but an entry that already has an id is not numbered again.
    sublevel("map", 9, 1);
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"root", "map"}));
    // The entry keeps its display id; the parent is the level that was left.
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"0", "m"}));
    EXPECT_EQ(slot(PARENT), "deep");
    EXPECT_EQ(slot(CURRLEVEL), "map");
    // Cutting back stores twice: first the level entered, then the level left, which is the value
    // that stays in the save.
    EXPECT_EQ(storedprevious(), (std::vector<std::string>{"map", "deep"}));
    EXPECT_EQ(previous(), "deep");
    std::vector<std::string> removed;
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_print" && c.text(0).rfind("Removed", 0) == 0)
            removed.push_back(c.text(0));
    // Entries go from the top down, and the printed positions count from 1, so "deep" is 4 and
    // "sub" is 3.
    EXPECT_EQ(removed, (std::vector<std::string>{"Removed 4 from leveltree. (deep, d",
                                                 "Removed 3 from leveltree. (sub, s"}));
}

TEST_F(LevelTreeTest, EnteringTheTopAgainRemovesNothing) {
    rebuildleveltree({"root", "map"}, {"0", "m"});
    sublevel("map", 2, 0);
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"root", "map"}));
    EXPECT_EQ(g_map.leveltree_id.back(), "m");
    // The level left and the level entered are the same, so "map" becomes its own parent. With
    // nothing removed, "Previous" is stored just once.
    EXPECT_EQ(slot(PARENT), "map");
    EXPECT_EQ(g_load.generaldata2->strings[PREVIOUSLEVEL], "map");
    EXPECT_EQ(storedprevious(), std::vector<std::string>{"map"});
}

TEST_F(LevelTreeTest, AnEntryFoundWithoutIdIsNumberedAgain) {
    rebuildleveltree({"root", "map", "x"}, {"0", "", "x"});
    // An empty id counts as missing, so the entry is numbered from the arguments: 4 in style 1 is
    // "e". Without a number it becomes "dummy", as it would on a push.
    sublevel("map", 4, 1);
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"0", "e"}));
    rebuildleveltree({"root", "map"}, {"0", ""});
    sublevel("map", std::nullopt, 0);
    EXPECT_EQ(g_map.leveltree_id.back(), "dummy");
}

TEST_F(LevelTreeTest, LeavingPopsAndTheRootExitEndsAPack) {
    rebuildleveltree({"root", "map", "1level"}, {"0", "1", "2"});
    g_map.latestleveldetails = {2, 0};
    // uplevel returns the level that was left, not the one it arrives in.
    EXPECT_EQ(uplevel(), "1level");
    EXPECT_EQ(slot(CURRLEVEL), "map");
    EXPECT_EQ(slot(PARENT), "root");
    EXPECT_EQ(previous(), "1level");
    // After a step up there is no latest numbered level, and -1 stands for that.
    EXPECT_EQ(g_map.latestleveldetails.lnum, -1);
    EXPECT_EQ(uplevel(), "map");
    EXPECT_EQ(slot(CURRLEVEL), "root");
    EXPECT_EQ(slot(PARENT), "");
    // Leaving the root map empties the tree; only a further step up ends the pack.
    EXPECT_EQ(uplevel(), "root");
    EXPECT_TRUE(g_map.leveltree.empty());
    EXPECT_TRUE(g_map.leveltree_id.empty());
    EXPECT_EQ(slot(CURRLEVEL), "");
    EXPECT_EQ(engine().calls.count("host_end_single"), 0u);
    // The tree is already empty, so this step has nothing to leave; it returns an empty name and
    // is the one that ends the pack.
    EXPECT_EQ(uplevel(), "");
    EXPECT_EQ(engine().calls.count("host_end_single"), 1u);
    ASSERT_EQ(engine().calls.count("host_credits"), 1u);
    EXPECT_EQ(engine().calls.of("host_credits")[0].num(0), 1);
}

TEST_F(LevelTreeTest, TheRootExitDoesNotEndTheMainPackOrTheEditor) {
    gd()->strings[BASEWORLD] = "p";
    uplevel();
    // The pack is set back to not being the main one, so in the second step the editor flag alone
    // must hold the ending back.
    gd()->strings[BASEWORLD] = "main";
    g_load.editor->values[INEDITOR] = 1;
    uplevel();
    EXPECT_EQ(engine().calls.count("host_end_single"), 0u);
    EXPECT_EQ(engine().calls.count("host_credits"), 0u);
}

TEST_F(LevelTreeTest, ChangingTheTopAndACustomParent) {
    rebuildleveltree({"root", "map", "1level"}, {"0", "m", "1"});
    // Number 3 in style 1 gives the id "d". The top is swapped in place, so the level below
    // remains the parent.
    EXPECT_EQ(changelevel("other", 3, 1), "1level");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"root", "map", "other"}));
    EXPECT_EQ(g_map.leveltree_id.back(), "d");
    EXPECT_EQ(slot(CURRLEVEL), "other");
    EXPECT_EQ(slot(PARENT), "map"); // not changed
    EXPECT_EQ(g_map.latestleveldetails.lnum, 3);
    // A custom return target replaces the parent of the level left.
    EXPECT_EQ(handlecustomparent("target"), "map");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"root", "target"}));
    EXPECT_EQ(slot(CURRLEVEL), "target");
    // With the reset the tree holds the new level alone.
    changelevel("fresh", 5, 0, true);
    EXPECT_EQ(g_map.leveltree, std::vector<std::string>{"fresh"});
    EXPECT_EQ(g_map.leveltree_id, std::vector<std::string>{"5"});
}

TEST_F(LevelTreeTest, ChangingOnAnEmptyTreeKeepsItEmpty) {
    // There is no entry to replace and none is added, yet CURRLEVEL still moves to the new level.
    EXPECT_EQ(changelevel("x", 1, 0), "");
    EXPECT_TRUE(g_map.leveltree.empty());
    EXPECT_EQ(slot(CURRLEVEL), "x");
    // A custom parent from a one-entry tree replaces that entry.
    rebuildleveltree({"solo"}, {"1"});
    EXPECT_EQ(handlecustomparent("other"), "solo");
    EXPECT_EQ(g_map.leveltree, std::vector<std::string>{"other"});
}

TEST_F(LevelTreeTest, CollapseResetAndRestore) {
    rebuildleveltree({"root", "map", "1level"}, {"0", "m", "1"});
    // Collapsing keeps the last entry and its id, and clears the parent and the caption along with
    // the rest.
    collapseleveltree();
    EXPECT_EQ(g_map.leveltree, std::vector<std::string>{"1level"});
    EXPECT_EQ(g_map.leveltree_id, std::vector<std::string>{"1"});
    EXPECT_EQ(slot(CURRLEVEL), "1level");
    EXPECT_EQ(slot(PARENT), "");
    EXPECT_EQ(slot(LEVELNUMBER_NAME), "");
    resetleveltree();
    EXPECT_TRUE(g_map.leveltree.empty());
    EXPECT_EQ(slot(CURRLEVEL), "");
    EXPECT_EQ(getleveltree(), "");
    EXPECT_EQ(getleveltree_id(), "");

    // A saved tree comes back with a short id list as it is, and keeps the old caption.
    savefile("[p]\nlevelsurrounds=around\n");
    gd()->strings[LEVELNUMBER_NAME] = "old";
    // The third level has no id and none is made up for it. The caption set just above shows that
    // restoring does not build a new one.
    storeleveltree({"root", "map", "1level"}, {"0", "m"});
    EXPECT_EQ(g_map.leveltree.size(), 3u);
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"0", "m"}));
    EXPECT_EQ(slot(CURRLEVEL), "1level");
    EXPECT_EQ(slot(PARENT), "map");
    EXPECT_EQ(slot(LEVELNUMBER_NAME), "old");
    EXPECT_EQ(g_load.generaldata2->strings[LEVELSURROUNDS], "around");
}

TEST_F(LevelTreeTest, RefreshNumbersEveryEntryWithTheLatestLevel) {
    levelfile("named", "[general]\nmapid=N\n");
    sublevel("root", 0, 0);
    sublevel("named", 1, 0);
    sublevel("deep", 3, 1);
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"0", "N", "d"}));
    refreshleveltree();
    // The latest level is number 3 in style 1, so the root's "0" turns into "d" as well, while the
    // custom id "N" wins over any number.
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"d", "N", "d"}));
    // After a step up there is no latest level: entries without a custom id lose their ids.
    uplevel();
    refreshleveltree();
    EXPECT_EQ(g_map.leveltree_id, (std::vector<std::string>{"", "N"}));
    // The root's id is now empty and is left out of the caption, so "N" stands alone.
    EXPECT_EQ(slot(LEVELNUMBER_NAME), L() + " N");
}

} // namespace
} // namespace rg
