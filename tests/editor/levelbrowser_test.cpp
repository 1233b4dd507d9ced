// The level browser: the order of a pack's levels (byte-string keys, maps first, the search),
// its pages and the previous level's page, the buttons and thumbnails of a page, and the grid
// layouts of list buttons.
#include "Editor/levelbrowser.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

// Reduces an ordered list to its file names, so that a whole ordering can be compared with one
// vector.
std::vector<std::string> files(const std::vector<BrowserEntry>& list) {
    std::vector<std::string> out;
    for (const BrowserEntry& e : list)
        out.push_back(e.file);
    return out;
}

// Appends ".l" to the file name as a pack listing would have it; the expected lists below carry no
// suffix, so browser_order has to strip it. An empty type counts as an ordinary level, not as a
// map.
BrowserLevel level(const std::string& file, const std::string& name, int position,
                   const std::string& type = "", const std::string& id = "") {
    return {file + ".l", name, type, id, position};
}

TEST(LevelBrowserOrder, KeysCompareAsByteStrings) {
    // The position suffix makes equal names distinct and compares as text: 12 before 2.
    EXPECT_EQ(browser_namekey(level("a", "Level 3", 12)), "level 312");
    // With the counter at 20, id 5 gives 20 - 5 = 15, then come the lower-cased name and the
    // position. An id above the counter (25) or one that is no number (x) goes into the key
    // unchanged, and an empty id adds nothing.
    EXPECT_EQ(browser_idkey(level("a", "Rock", 1, "", "5"), 20), "15rock1");
    EXPECT_EQ(browser_idkey(level("a", "Rock", 1, "", "25"), 20), "25rock1");
    EXPECT_EQ(browser_idkey(level("a", "Rock", 1, "", "x"), 20), "xrock1");
    EXPECT_EQ(browser_idkey(level("a", "", 4), 0), "4");

    // The first flag of order picks name keys over id keys, the second puts maps before levels.
    // The expected files are in display order and leave out whatever the search or the type filter
    // drops.
    struct Case {
        const char* what;
        std::vector<BrowserLevel> levels;
        long long rolling;
        std::string search;
        BrowserOrder order;
        std::vector<std::string> files;
    } cases[] = {
        {"equal names by position as text",
         {level("a", "Twin", 2), level("b", "Twin", 12)},
         0,
         "",
         {true, false},
         {"b", "a"}},
        {"by id: counter minus id, as text",
         {level("late", "Late", 1, "", "18"), level("early", "Early", 2, "", "5")},
         20,
         "",
         {false, false},
         {"early", "late"}},
        {"search is a plain substring of the lower-cased name",
         {level("slab", "Slab", 1), level("bat", "Bat", 2), level("ab", "A*b", 3)},
         0,
         "AB",
         {true, false},
         {"slab"}},
        {"maps first, each group in key order",
         {level("l1", "c", 1, "0"), level("m1", "z", 2, "1"), level("l2", "a", 3),
          level("m2", "b", 4, "1"), level("l3", "b", 5, "0")},
         0,
         "",
         {true, true},
         {"m2", "m1", "l2", "l3", "l1"}},
        {"mixed: maps and levels together",
         {level("l1", "c", 1, "0"), level("m1", "a", 2, "1"), level("l2", "b", 3)},
         0,
         "",
         {true, false},
         {"m1", "l2", "l1"}},
        {"maps first leaves out other types",
         {level("odd", "a", 1, "2"), level("m", "b", 2, "1"), level("l", "c", 3, "0")},
         0,
         "",
         {true, true},
         {"m", "l"}},
    };
    // In the id case the keys are "2late1" (20 - 18) and "15early2" (20 - 5); as text "15" sorts
    // before "2", so early comes first. In the search case "AB" is lower-cased too, and the star
    // in "A*b" is no wildcard, so only "slab" contains it.
    for (const Case& c : cases)
        EXPECT_EQ(files(browser_order(c.levels, c.rolling, c.search, c.order)), c.files) << c.what;
}

class LevelBrowser : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        g_load.generaldata->strings[WORLD] = "bpack";
        // The counter that id keys are subtracted from is read from the pack's own data file, so
        // each test starts with a known value.
        writeuserfile("Worlds/bpack/world_data.txt", "[levels]\nrolling_levelid=20\n");
        host_setfile("world", "Data/Worlds/bpack/world_data.txt");
        g_load.editor2->values[SORTING] = 1;
    }
    // A level with its map; names "Level 01" ... sort in file order.
    void add(const std::string& file, const std::string& name, const std::string& extra = "") {
        // The map's content does not matter to the listing, so an empty file will do.
        writeuserfile("Worlds/bpack/" + file + ".l", "");
        // The extra text follows the name inside [general], so keys such as leveltype land in that
        // section.
        writeuserfile("Worlds/bpack/" + file + ".ld", "[general]\nname=" + name + "\n" + extra);
    }
    // The names are padded to two digits because they sort as text: unpadded, "Level 10" would
    // come before "Level 2". The file names stay unpadded, so the order asserted by the tests
    // comes from the names. Above 99 levels the padding would no longer hold the order.
    void addmany(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Level %02d", i);
            add(std::to_string(i) + "level", name);
        }
    }
    // The group also holds thumbnails, so the class is checked before a member is counted as a
    // level button.
    static std::vector<std::string> buttons() {
        std::vector<std::string> out;
        for (ObjectId id : host_getbuttongroup("LevelButton"))
            if (const ObjectRecord* r = getobject(id); r->className == "Editor_levelbutton")
                out.push_back(r->strings[BUTTONFUNC]);
        return out;
    }
};

TEST_F(LevelBrowser, PagesOfTwentyFour) {
    addmany(25);
    LevelListPage p = createlevellist("LevelButton", 0);
    EXPECT_EQ(p.total, 25);
    // Pages count from 0: levels 1 to 24 fill page 0 and the 25th alone opens page 1.
    EXPECT_EQ(p.lastpage, 1);
    EXPECT_EQ(p.page, 0);
    EXPECT_EQ(buttons().size(), 24u);
    // Page 0's buttons must go first, or the front of the group looked up below could be one of
    // them.
    host_delete("LevelButton");

    p = createlevellist("LevelButton", 1);
    EXPECT_EQ(p.page, 1);
    ASSERT_EQ(p.rows.size(), 1u);
    ASSERT_EQ(p.rows[0].cells.size(), 1u);
    EXPECT_EQ(p.rows[0].cells[0], CursorCell("25level", "bigcursor"));
    const ObjectRecord* b = getobject(host_getbuttongroup("LevelButton").front());
    // Grid positions start again at 0,0 on each page; they do not run on from the level's place in
    // the whole list.
    EXPECT_EQ(b->values[XPOS], 0);
    EXPECT_EQ(b->values[YPOS], 0);
    EXPECT_EQ(b->strings[BUTTONNAME], "Level 25");
    EXPECT_EQ(b->strings[BUTTONID], "LevelButton");
    // The level store rests on the temporary level.
    EXPECT_EQ(engine().bindings["level"], "Data/Temp/temp.ld");
}

TEST_F(LevelBrowser, PageAskedPastTheEndAndThePreviousLevel) {
    addmany(30);
    // Thirty levels fill pages 0 and 1, so a request for page 7 is held to the last page.
    EXPECT_EQ(createlevellist("LevelButton", 7).page, 1);
    host_delete("LevelButton");

    // "Level 30" has index 29 in the sorted list and 29 / 24 = 1, so its page replaces the
    // requested page 0 and is stored in PAGE.
    g_load.editor3->strings[PREVLEVELFILE] = "30level";
    const LevelListPage p = createlevellist("LevelButton", 0);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(g_load.editor3->values[PAGE], 1);
    EXPECT_EQ(g_load.editor3->strings[PREVLEVELFILE], "");
    host_delete("LevelButton");

    // One that is not listed leaves the page as asked, and is cleared all the same.
    g_load.editor3->values[PAGE] = 5;
    g_load.editor3->strings[PREVLEVELFILE] = "nosuchlevel";
    EXPECT_EQ(createlevellist("LevelButton", 0).page, 0);
    EXPECT_EQ(g_load.editor3->values[PAGE], 5);
    EXPECT_EQ(g_load.editor3->strings[PREVLEVELFILE], "");
}

TEST_F(LevelBrowser, EmptyAndUnmatchedListsMakeNothing) {
    LevelListPage p = createlevellist("LevelButton", 3);
    EXPECT_EQ(p.total, 0);
    // With nothing to list the last page is -1, and the requested page 3 is held down to it. A
    // caller must check for this before using the page as an index.
    EXPECT_EQ(p.lastpage, -1);
    EXPECT_EQ(p.page, -1);
    EXPECT_TRUE(p.rows.empty());
    addmany(3);
    p = createlevellist("LevelButton", 0, "castle");
    // The total counts levels after the search, not the files in the pack.
    EXPECT_EQ(p.total, 0);
    EXPECT_EQ(p.page, -1);
    EXPECT_TRUE(buttons().empty());
}

TEST_F(LevelBrowser, MapsLookAndThumbnails) {
    add("1level", "Meadow", "leveltype=1\n");
    add("2level", "Rock");
    // A data file without its map is not listed; missing keys still list the level.
    writeuserfile("Worlds/bpack/3level.ld", "[general]\nname=Orphan\n");
    writeuserfile("Worlds/bpack/4level.l", "");
    writeuserfile("Worlds/bpack/2level.png", "png");
    const LevelListPage p = createlevellist("LevelButton", 0);
    // The three are 1level, 2level and 4level; 4level has a map but no data file, so its name is
    // empty.
    EXPECT_EQ(p.total, 3);
    std::map<std::string, const ObjectRecord*> byfile;
    const ObjectRecord* thumb = nullptr;
    for (ObjectId id : host_getbuttongroup("LevelButton")) {
        const ObjectRecord* r = getobject(id);
        if (r->className == "Editor_levelbutton") byfile[r->strings[BUTTONFUNC]] = r;
        if (r->className == "Editor_thumbnail_level") thumb = r;
    }
    ASSERT_EQ(byfile.size(), 3u);
    EXPECT_EQ(byfile["4level"]->strings[BUTTONNAME], "");
    // A map gets its own colour and animation set, while an ordinary level such as 2level has
    // colour 1,1.
    EXPECT_EQ(byfile["1level"]->strings[UI_CUSTOMCOLOUR], "4,0");
    EXPECT_EQ(byfile["1level"]->display.animset, 2);
    EXPECT_EQ(byfile["1level"]->display.colour, (PaletteColour{4, 0}));
    EXPECT_EQ(byfile["2level"]->display.colour, (PaletteColour{1, 1}));
    ASSERT_NE(thumb, nullptr);
    // The thumbnail is tied to its button by holding the button's fixed id in ONLINE.
    EXPECT_EQ(thumb->values[ONLINE], byfile["2level"]->fixed);
    EXPECT_EQ(thumb->display.sprite, "Data/Worlds/bpack/2level.png");
}

TEST_F(LevelBrowser, GridLayouts) {
    const double f = g_load.f_tilesize;
    const int w = static_cast<int>(g_load.screenw / f);
    // A list button is four tiles wide, so this is how many fit in one row.
    const int columns = w / 4;
    ObjectRecord& b = *getobject(host_create("Editor_levelbutton"));
    // Index columns + 1 is the second button of the second row, and both parts of the result count
    // from 0.
    EXPECT_EQ(levelbutton_positioning(b, columns + 1), (std::pair{1, 1}));
    // The row is centred: w / 2 - columns * 2 is its left edge, and the middle of the second
    // button lies 1.5 widths further. With w = 24 there are 6 columns, the edge is at 0 and the
    // button at tile 6.
    EXPECT_DOUBLE_EQ(b.x, (w / 2.0 - columns * 2 + 1.5 * 4) * f);
    EXPECT_DOUBLE_EQ(b.y, 11 * f);
    EXPECT_EQ(b.values[BUTTON_STOREDY], b.y);
    EXPECT_TRUE(b.flags[BUTTON_SLIDING]);
    EXPECT_EQ(b.values[TYPE], columns + 1);

    const ObjectId icon = host_create("Editor_spritebutton");
    // Icons stand ten to a row: 13 is column 3 of row 1.
    EXPECT_EQ(iconlist(icon, 13), (std::pair{3, 1}));
    EXPECT_EQ(getobject(icon)->strings[BUTTONFUNC], "13");
    // Laying out the icon also creates a number symbol at the same x, which has to be found by its
    // class because iconlist returns only the grid cell.
    const ObjectRecord* symbol = nullptr;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        if (getobject(id)->className == "Editor_levelnum") symbol = getobject(id);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->values[ONLINE], -14);
    EXPECT_EQ(symbol->values[LEVELNUMBER], 13);
    EXPECT_EQ(symbol->values[LEVELSTYLE], -1);
    EXPECT_EQ(symbol->x, getobject(icon)->x);

    const ObjectId sprite = host_create("Editor_spritebutton");
    // Sprites are two tiles wide and the row leaves two tiles of the screen free. An index equal
    // to the column count is therefore the first one to wrap.
    const int spritecolumns = static_cast<int>((g_load.screenw - 2 * f) / (2 * f));
    EXPECT_EQ(spritelist_layout(sprite, spritecolumns), (std::pair{0, 1}));
    EXPECT_DOUBLE_EQ(getobject(sprite)->y, 8 * f);
}

TEST_F(LevelBrowser, HostTextAndListOperations) {
    std::vector<std::string> shown;
    // Refills shown with the letters of one text group and returns their count, so two calls can
    // be compared without knowing how many objects a text takes.
    const auto texts = [&shown](const std::string& group) {
        shown.clear();
        for (ObjectId id : engine().objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = getobject(id);
                r->className == "Letter" && r->strings[2] == group)
                shown.push_back(r->strings[1]);
        return shown.size();
    };
    writename("abc");
    const size_t first = texts("nametext");
    EXPECT_GT(first, 0u);
    writename("abc");
    EXPECT_EQ(texts("nametext"), first); // the old name goes first
    // The old level name does not clear its group first.
    levelname_old("ab", 1, 2);
    const size_t once = texts("leveltext");
    EXPECT_GT(once, 0u);
    // The second call adds its letters to those still there, which doubles the count.
    levelname_old("ab");
    EXPECT_EQ(texts("leveltext"), 2 * once);

    createlist(2, "My Pack", "mine", "world", "WorldChoice");
    const std::vector<ObjectId> made = host_getbutton("mine");
    ASSERT_EQ(made.size(), 1u);
    // The caption is lower-cased, while the button's function and group id keep the text they were
    // given.
    EXPECT_EQ(getobject(made[0])->strings[BUTTONTEXT], "my pack");
    EXPECT_EQ(getobject(made[0])->strings[BUTTONID], "WorldChoice");
    EXPECT_DOUBLE_EQ(getobject(made[0])->y, 7.5 * g_load.tilesize);

    const ObjectId b = host_create("Editor_spritebutton");
    // Buttons are scaled to 1.5 tiles, so this index is the first that no longer fits in row 0 and
    // wraps to column 0 of row 1.
    const int columns = static_cast<int>(g_load.roomsizex / 1.5);
    buttonposition(b, columns);
    EXPECT_EQ(getobject(b)->values[XPOS], 0);
    EXPECT_EQ(getobject(b)->values[YPOS], 1);
    EXPECT_DOUBLE_EQ(getobject(b)->scaleX, 1.5);
    EXPECT_DOUBLE_EQ(getobject(b)->y, g_load.Yoffset + 5.5 * g_load.tilesize);
}

} // namespace
} // namespace rg
