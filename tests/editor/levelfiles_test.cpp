#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "Editor/levelfiles.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace rg {
namespace {

class LevelFilesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        g_load.generaldata->strings[WORLD] = "lfpack";
        writeuserfile("Worlds/lfpack/world_data.txt", "[general]\nname=Test pack\n");
        host_setfile("world", "Data/Worlds/lfpack/world_data.txt");
        mark = engine().calls.mark();
    }
    // The developer lines written since the mark, alerts and notices alike.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert" || c.fn == "host_print") out.push_back(c.text(0));
        return out;
    }
    void touch(const std::string& rel) { writeuserfile("Worlds/lfpack/" + rel, ""); }
    void theme(const std::string& file, const std::string& name) {
        writeuserfile("Worlds/lfpack/Themes/" + file, "[general]\nname=" + name + "\n");
    }
    size_t mark = 0;
};

TEST(LevelFileNames, SlotNumbersReadOnlyPlainNumbers) {
    EXPECT_EQ(slotnumber("12level.ld", "level.ld"), 12);
    EXPECT_EQ(slotnumber("007theme.txt", "theme.txt"), 7);
    EXPECT_EQ(slotnumber("3world", "world"), 3);
    EXPECT_EQ(slotnumber("mytheme.txt", "theme.txt"), std::nullopt);
    EXPECT_EQ(slotnumber("level.ld", "level.ld"), std::nullopt);
    EXPECT_EQ(slotnumber("-1world", "world"), std::nullopt);
    EXPECT_EQ(slotnumber("1 level.ld", "level.ld"), std::nullopt);
    EXPECT_EQ(slotnumber("99999999999999999999999world", "world"), std::nullopt);
}

TEST(LevelFileNames, CopyNamesCountOn) {
    struct Case {
        const char* old;
        const char* copy;
    } cases[] = {{"Level 9", "Level 10"},
                 {"Level9", "Level10"},
                 {"Level 09", "Level 10"},
                 {"Castle", "Castle 2"},
                 {"5", "5 2"},
                 {"", " 2"},
                 {"x-3", "x-4"},
                 {"Room 199", "Room 200"},
                 {"Big 99999999999999999999", "Big 100000000000000000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(getlevelcopyname(c.old), c.copy) << c.old;
}

TEST(LevelFileNames, ConvertParamTexts) {
    EXPECT_EQ(convertparam(std::vector<int>{1, 2, 3}), "1,2,3");
    EXPECT_EQ(convertparam(std::vector<std::string>{"a", "b"}), "a,b");
    EXPECT_EQ(convertparam(std::string("abc")), "abc");
    EXPECT_EQ(convertparam(7), "7");
    EXPECT_EQ(convertparam(2.5), "2.5");
    EXPECT_EQ(convertparam(KeyedTable{}), "");
    EXPECT_EQ(convertparam(KeyedTable{{"x", "1"}, {"y", "2"}}), "1,2,");
    EXPECT_EQ(convertparam(true), "1");
    EXPECT_EQ(convertparam(false), "0");
}

TEST_F(LevelFilesTest, ConvertParamRefusesAnAbsentValue) {
    EXPECT_EQ(convertparam(std::monostate{}), std::nullopt);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Parameter isn't accepted type: nil"});
}

TEST_F(LevelFilesTest, FreeLevelSlotSkipsTakenNumbersAndKeepsGaps) {
    touch("0level.ld");
    touch("1level.ld");
    touch("3level.ld");
    host_store("world", "levels", "levelid", "2");
    EXPECT_EQ(findfreelevelslot(), 4);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Level with ID 3 exists"});

    // The count of files is a bound too: gap 2 is below it and stays unused.
    host_store("world", "levels", "levelid", "0");
    EXPECT_EQ(findfreelevelslot(), 4);
    // A counter above every file wins; a counter that is not a number counts as 0.
    host_store("world", "levels", "levelid", "9");
    EXPECT_EQ(findfreelevelslot(), 9);
    host_store("world", "levels", "levelid", "many");
    EXPECT_EQ(findfreelevelslot(), 4);
}

TEST_F(LevelFilesTest, FreeLevelSlotRescansAfterEachTakenNumber) {
    // Listed out of number order: each taken number restarts the scan from the first name.
    touch("5level.ld");
    touch("4level.ld");
    touch("extra.ld");
    touch("3level.ld");
    EXPECT_EQ(findfreelevelslot(), 6);
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{"Level with ID 4 exists", "Level with ID 5 exists"}));
}

TEST_F(LevelFilesTest, FreeThemeSlot) {
    EXPECT_EQ(findfreethemeslot(), 0);
    host_store("world", "general", "themecount", "5");
    EXPECT_EQ(findfreethemeslot(), 5);
    theme("5theme.txt", "A");
    theme("mytheme.txt", "B");
    EXPECT_EQ(findfreethemeslot(), 6);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Theme with ID 5 exists"});
    host_store("world", "general", "themecount", "0");
    // Two files: the search starts at 2; 'mytheme.txt' blocks nothing.
    EXPECT_EQ(findfreethemeslot(), 2);
}

TEST_F(LevelFilesTest, FreeWorldSlotCountsEveryPackFolder) {
    const long long folders = static_cast<long long>(host_dirlist("Data/Worlds/*").size());
    // Two more folders: the search starts at folders + 2, which both of them block in turn;
    // folders + 1 is a gap below the start and stays unused.
    for (long long n : {folders + 2, folders + 3})
        std::filesystem::create_directories(user / "Worlds" / (std::to_string(n) + "world"));
    mark = engine().calls.mark();
    EXPECT_EQ(findfreeworldslot(), folders + 4);
    EXPECT_EQ(alerts(), (std::vector<std::string>{
                            "World with ID " + std::to_string(folders + 2) + " exists",
                            "World with ID " + std::to_string(folders + 3) + " exists"}));
    EXPECT_EQ(findfreeworldslot(100), 100);
    EXPECT_EQ(findfreeworldslot(folders + 3), folders + 4);
}

TEST_F(LevelFilesTest, PackNameThatIsNoSafePathListsNothing) {
    g_load.generaldata->strings[WORLD] = "../lfpack";
    EXPECT_EQ(findfreelevelslot(), 0);
    EXPECT_EQ(checkthemename("x"), (std::pair<bool, std::string>{false, ""}));
}

TEST_F(LevelFilesTest, ThemeNamesMatchExactly) {
    theme("0theme.txt", "Forest");
    theme("1theme.txt", "Cave");
    EXPECT_EQ(checkthemename("Cave"), (std::pair<bool, std::string>{true, "1theme.txt"}));
    // The level store stays bound to the last theme read.
    EXPECT_EQ(host_read("level", "general", "name"), "Cave");
    EXPECT_EQ(checkthemename("forest"), (std::pair<bool, std::string>{false, ""}));
    EXPECT_EQ(checkthemename("Forest"), (std::pair<bool, std::string>{true, "0theme.txt"}));
    EXPECT_EQ(checkthemename(""), (std::pair<bool, std::string>{false, ""}));
}

TEST_F(LevelFilesTest, DifficultyRowFillsTheFirstMarks) {
    struct Case {
        double num;
        const char* row;
    } cases[] = {{3, "♄ ♄ ♄ ♏ ♏ ♏ ♏ ♏ ♏ ♏"},  {0, "♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏"},
                 {-2, "♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏ ♏"}, {10, "♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄"},
                 {14, "♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄ ♄"}, {2.5, "♄ ♄ ♄ ♏ ♏ ♏ ♏ ♏ ♏ ♏"}};
    for (const Case& c : cases) {
        g_load.editor2->strings[SUBTITLE] = "old subtitle";
        g_load.editor3->values[DIFFICULTYNUM] = c.num;
        createdifftext();
        EXPECT_EQ(g_load.editor2->strings[SUBTITLE], c.row) << c.num;
    }
    EXPECT_EQ(difficultyrow(3).size(), 10u * 3 + 9); // ten 3-byte marks and nine blanks
}

// A level of the old form: units of the catalogue's own classes, with an override.
class OldLevelTest : public LevelFilesTest {
  protected:
    ObjectId unit(const std::string& cls, int x, int y, int layer, int dir) {
        const ObjectId id = host_emptycreate(cls, x, y);
        ObjectRecord* u = getobject(id);
        u->values[XPOS] = x;
        u->values[YPOS] = y;
        u->values[DIR] = dir;
        u->values[LAYER] = layer;
        addunit(id);
        return id;
    }
    static std::string classof(const std::string& name) {
        for (const auto& [cls, def] : g_metadata.tileslist)
            if (def.name == name) return cls;
        return "";
    }
    using Placed = std::tuple<std::string, int, int, int, int>;
    static std::vector<Placed> placed() {
        std::vector<Placed> out;
        for (ObjectRecord* u : g_units.units)
            out.emplace_back(u->className, static_cast<int>(u->values[XPOS]),
                             static_cast<int>(u->values[YPOS]), static_cast<int>(u->values[LAYER]),
                             static_cast<int>(u->values[DIR]));
        return out;
    }
};

TEST_F(OldLevelTest, ConversionKeepsCellsLayersFacingsAndOverrides) {
    const std::string vazu = classof("vazu"), rock = classof("rock");
    ASSERT_FALSE(vazu.empty());
    ASSERT_FALSE(rock.empty());
    unit(vazu, 2, 3, 1, 0);
    unit(rock, 4, 3, 0, 2);
    unit(rock, 5, 5, 2, 3);
    unit("level", 6, 6, 0, 3); // entrances are the host's: not placed again
    ChangeFields f;
    f.colour = "2,2";
    f.root = true;
    savechange(vazu, f);
    g_editor.editor_currobjlist.clear();

    convertoldlevel();

    EXPECT_EQ(placed(),
              (std::vector<Placed>{{vazu, 2, 3, 1, 0}, {rock, 4, 3, 0, 2}, {rock, 5, 5, 2, 3}}));
    // Each noun brings its word, as any addition to the palette does.
    std::vector<std::string> names;
    for (const PaletteEntry& p : g_editor.editor_currobjlist)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"vazu", "text_vazu", "rock", "text_rock"}));
    EXPECT_EQ(g_editor.editor_currobjlist[0].object, vazu);
    EXPECT_EQ(g_editor.editor_currobjlist[2].object, rock);
    ASSERT_TRUE(g_changes.changes.count(vazu));
    EXPECT_EQ(g_changes.changes[vazu].colour, "2,2");
    EXPECT_EQ(g_changes.changes[vazu].root, true);
    const auto a = alerts();
    EXPECT_NE(std::find(a.begin(), a.end(), "Re-applying changes to " + vazu), a.end());
}

// The conversion adds through the palette: an object and its word placed in the old level
// become one linked pair, not two entries each, and a key brings the word it is paired with.
TEST_F(OldLevelTest, ConversionKeepsThePalettesPairsAndCompanions) {
    const std::string rock = classof("rock"), word = classof("text_rock"), key = classof("key");
    ASSERT_FALSE(word.empty());
    ASSERT_FALSE(key.empty());
    unit(word, 1, 1, 0, 0);
    unit(rock, 2, 1, 0, 0);
    unit(key, 3, 1, 0, 0);
    g_editor.editor_currobjlist.clear();

    convertoldlevel();

    const auto& palette = g_editor.editor_currobjlist;
    auto indexof = [&](const std::string& name) {
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].name == name) return static_cast<int>(i) + 1;
        return 0;
    };
    for (const char* name : {"rock", "text_rock", "key", "text_key", "text_open"})
        EXPECT_EQ(std::count_if(palette.begin(), palette.end(),
                                [&](const PaletteEntry& p) { return p.name == name; }),
                  1)
            << name;
    EXPECT_EQ(palette.size(), 5u);
    const int r = indexof("rock"), t = indexof("text_rock");
    EXPECT_EQ(palette[static_cast<size_t>(r - 1)].pair, t);
    EXPECT_EQ(palette[static_cast<size_t>(t - 1)].pair, r);
    // Every unit is back, each in its class of the palette.
    ASSERT_EQ(g_units.units.size(), 3u);
    for (ObjectRecord* u : g_units.units)
        EXPECT_GT(indexof(u->strings[UNITNAME]), 0) << u->strings[UNITNAME];
}

// The units come back through the editor's own placing: in the unit map and the tile map
// with their facings, so the converted level is drawn and saved like any edited one.
TEST_F(OldLevelTest, ConvertedUnitsAreOnTheGridAndTheTileMap) {
    const std::string vazu = classof("vazu"), rock = classof("rock");
    unit(vazu, 2, 3, 1, 0);
    unit(rock, 4, 5, 2, 2);

    convertoldlevel();

    for (const auto& [name, x, y, z, dir] :
         {std::tuple{"vazu", 2, 3, 1, 0}, std::tuple{"rock", 4, 5, 2, 2}}) {
        const ObjectDefinition& def = g_metadata.tileslist.at(classof(name));
        const TileCell cell = g_load.map->get(z, x, y);
        EXPECT_EQ(cell.col, def.tile.x) << name;
        EXPECT_EQ(cell.row, def.tile.y) << name;
        EXPECT_EQ(cell.dir, dir) << name;
        ASSERT_EQ(findallhere(x, y).size(), 1u) << name;
        EXPECT_EQ(getobject(findallhere(x, y).front())->strings[UNITNAME], name);
    }
    // A conversion writes nothing into the editor's undo.
    EXPECT_TRUE(g_editorundo.undobuffer_editor.empty() ||
                g_editorundo.undobuffer_editor.front().empty());
}

TEST_F(OldLevelTest, OverridesFollowTheNewClassAndUnknownNamesGetNoRecord) {
    const std::string vazu = classof("vazu"), rock = classof("rock"), flag = classof("flag");
    ASSERT_FALSE(flag.empty());
    unit(vazu, 1, 1, 0, 1);
    unit(rock, 2, 2, 1, 3);
    ChangeFields v;
    v.colour = "3,1";
    v.argextra = "a,b";
    savechange(vazu, v);
    ChangeFields r;
    r.colour = "1,1";
    savechange(rock, r);

    std::vector<std::tuple<std::string, int, int, int, int>> calls;
    bool cleared = false;
    ConversionSteps steps;
    // vazu becomes the flag's class in the palette; the catalogue knows no rock here.
    steps.addobjtolist = [&](const std::string& name) -> std::pair<int, std::string> {
        if (name == "vazu") return {1, flag};
        return {0, ""};
    };
    steps.clearcurrobjlist = [&] { cleared = true; };
    steps.placetile = [&](const std::string& cls, int x, int y, int z, int dir) {
        calls.emplace_back(cls, x, y, z, dir);
    };
    convertoldlevel(steps);

    EXPECT_TRUE(cleared);
    EXPECT_TRUE(g_units.units.empty()); // the old units are gone; the steps place anew
    EXPECT_EQ(calls, (std::vector<std::tuple<std::string, int, int, int, int>>{{flag, 1, 1, 0, 1},
                                                                               {"", 2, 2, 1, 3}}));
    ASSERT_TRUE(g_changes.changes.count(flag));
    EXPECT_EQ(g_changes.changes[flag].colour, "3,1");
    EXPECT_EQ(g_changes.changes[flag].argextra, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(g_changes.changes.count(vazu));
    EXPECT_FALSE(g_changes.changes.count(rock));
    EXPECT_FALSE(g_changes.changes.count(""));
}

} // namespace
} // namespace rg
