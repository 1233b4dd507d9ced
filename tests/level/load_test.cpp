/*
 * Checks what booting the game, loading a world, reading a level file and choosing the first level
 * leave behind in the shared globals. A test puts its input into those globals, or writes a user
 * file and selects it with host_setfile, then calls a loading function and compares the globals.
 * Effects that reach the host, such as alerts, prints and the intro, are read from the engine's
 * record of calls. Order matters inside a test: definitions are in place before generatetiles or
 * worldinit turns them into look-up tables, and files are selected before the function that reads
 * them.
 */
#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/values.hpp"
#include "level/undo.hpp"
#include "menus/menu.hpp"
#include "rules/rules.hpp"
#include "turn/movement.hpp"
#include "worldmap/map.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

using LoadTest = GameTest;

// Only the name, tile and type are filled in; every other field keeps its default, so a test that
// needs more, such as argextra, sets it afterwards.
ObjectDefinition def(const std::string& name, int col, int row, int type = 0) {
    ObjectDefinition d;
    d.name = name;
    d.tile = {col, row};
    d.type = type;
    return d;
}

// The test calls no set-up of its own: these are the values the fixture's boot left, so a changed
// default shows up here first.
TEST_F(LoadTest, StateAfterInit) {
    EXPECT_EQ(g_load.generaldata->values[CURRID], 1);
    EXPECT_EQ(g_rules.updatecode, 1);
    EXPECT_TRUE(g_undo.doundo);
    EXPECT_TRUE(g_undo.updateundo);
    EXPECT_TRUE(g_undo.logevents);
    EXPECT_TRUE(g_undo.undobuffer.empty());
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_EQ(g_movement.maprotation, 0);
    EXPECT_EQ(g_random.Fixedseed, 100);
    EXPECT_EQ(g_random.Seed, 0);
    EXPECT_EQ(g_random.Seedingtype, 0);
    EXPECT_EQ(g_random.base_octave, 4);
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.HACK_INFINITY, 0);
    EXPECT_EQ(g_load.unitlimit, 2000);
    EXPECT_EQ(g_load.movelimit, 15000);
    EXPECT_EQ(g_load.levellimit, 120);
    EXPECT_EQ(g_load.selection_vwidth, 50);
    EXPECT_EQ(g_map.latestleveldetails.lnum, -1);
    EXPECT_EQ(g_map.latestleveldetails.ltype, -1);
    // Unlike the game's undo buffer, which starts with no entries, the editor's starts with one
    // empty entry, so element 0 exists straight after boot.
    ASSERT_EQ(g_editorundo.undobuffer_editor.size(), 1u);
    EXPECT_TRUE(g_editorundo.undobuffer_editor[0].empty());
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"intro"});
    EXPECT_EQ(g_random.nlist.full.size(), 5u);
    EXPECT_EQ(play_data.freqs.size(), 81u);
    const std::vector<RuleTriple> base = {
        {"text", "is", "push"}, {"level", "is", "stop"}, {"cursor", "is", "select"}};
    EXPECT_EQ(g_load.baserulelist, base);
    EXPECT_FALSE(g_metadata.tileslist.empty()); // the catalogue was read
    EXPECT_EQ(g_load.roomsizex, engine().options.room_width);
    EXPECT_EQ(g_load.map, host_gettilemap(engine().tilemap_id));
}

// The globals are dirtied first because a second boot has to replace them. A boot that only
// appended its three base rules would leave 3 + 1 + 3 = 7 entries here instead of 3.
TEST_F(LoadTest, InitAgainStartsClean) {
    g_load.baserulelist.push_back({"rock", "is", "push"});
    g_random.Fixedseed = 5;
    g_rules.updatecode = 0;
    engine_boot();
    EXPECT_EQ(g_load.baserulelist.size(), 3u);
    EXPECT_EQ(g_random.Fixedseed, 100);
    EXPECT_EQ(g_rules.updatecode, 1);
}

TEST_F(LoadTest, TileReferenceAndConditionWords) {
    g_metadata.tileslist = {
        {"object000", def("rock", 1, 0)},
        {"object001", def("text_lonely", 2, 0, 3)},
        {"object002", def("text_on", 3, 0, 7)},
        {"object003", def("wall", 1, 0)}, // same place: the later class wins
    };
    // This has to be set before generatetiles, which copies the definition's data into the
    // condition word.
    g_metadata.tileslist["object002"].argextra = std::vector<std::string>{"right"};
    generatetiles();
    // Tile 0, 0 is special: with no definition there it gives an empty string, while another
    // unused place, 9, 9, gives "error" and prints a message.
    EXPECT_EQ(loadtile(0, 0), "");
    EXPECT_EQ(loadtile(1, 0), "object003");
    EXPECT_EQ(loadtile(3, 0), "object002");
    EXPECT_EQ(loadtile(9, 9), "error");
    EXPECT_EQ(engine().calls.of("host_print").back().text(0),
              "Couldn't find object with tile id: 9, 9");
    // An object of type 0 gets no condition entry, type 3 reads back without arguments and type 7
    // with them. The definition named no argtype, so {0} is a default.
    EXPECT_EQ(g_load.conditions.count("object000"), 0u);
    EXPECT_FALSE(g_load.conditions["object001"].arguments);
    EXPECT_TRUE(g_load.conditions["object002"].arguments);
    EXPECT_EQ(g_load.conditions["object002"].argtype, std::vector<int>{0});
    // The data is a copy: changing the definition leaves the condition word alone.
    g_metadata.tileslist["object002"].argextra->push_back("up");
    EXPECT_EQ(g_load.conditions["object002"].argextra->size(), 1u);

    // A definition at 0, 0 is returned like one at any other place, once generatetiles has run
    // again over the changed list.
    g_metadata.tileslist["object004"] = def("stone", 0, 0);
    generatetiles();
    EXPECT_EQ(loadtile(0, 0), "object004");
}

// worldinit comes first because the expected classes are taken from unitreference by name. Two
// places on the old sheet, 1, 9 and 9, 3, lead to the same class.
TEST_F(LoadTest, OldTileSheet) {
    worldinit();
    const std::string tovi = g_load.unitreference.at("tovi");
    const std::string star = g_load.unitreference.at("star");
    EXPECT_EQ(loadtile_oldlevel(2, 0), tovi);
    EXPECT_EQ(loadtile_oldlevel(1, 9), star);
    EXPECT_EQ(loadtile_oldlevel(9, 3), star);
    // The alerts are counted beforehand so that only the one raised by the look-up below is
    // measured.
    size_t alerts = engine().calls.count("host_alert");
    std::string fallback = loadtile_oldlevel(30, 30); // off the old sheet
    EXPECT_EQ(engine().calls.count("host_alert"), alerts + 1);
    EXPECT_EQ(fallback, loadtile(30, 30));
}

// An entry starting with OBJ- names the target for the words after it. "stray" comes before any
// target and raises the alert. When object010 is named a second time its list starts afresh, so
// apple and pear are dropped and only fig stays. cobjects then holds the words of all targets. An
// empty list still sets cobjects_set, which tells a list built empty from one not built yet.
TEST_F(LoadTest, CustomWords) {
    loadcustomobjects("");
    EXPECT_TRUE(g_load.customobjects.empty());
    createcobjectlist();
    EXPECT_TRUE(g_load.cobjects.empty());
    EXPECT_TRUE(g_load.cobjects_set);

    loadcustomobjects("stray,OBJ-object010,apple,pear,OBJ-object011,plum,OBJ-object010,fig,");
    EXPECT_EQ(engine().calls.of("host_alert").back().text(0),
              "customobject's target was an empty string!");
    EXPECT_EQ(g_load.customobjects["object010"], std::vector<std::string>{"fig"});
    EXPECT_EQ(g_load.customobjects["object011"], std::vector<std::string>{"plum"});
    createcobjectlist();
    EXPECT_EQ(g_load.cobjects, (std::set<std::string>{"fig", "plum"}));
}

// A definition without a name gets the "error" sprite but no entry in unitreference, while one
// marked does_not_exist gets neither. The world and slot are set before worldinit, which writes
// them to the settings file as text.
TEST_F(LoadTest, WorldinitMapsNamesAndStoresTheGameBeingPlayed) {
    g_load.generaldata->strings[WORLD] = "mypack";
    g_load.generaldata2->values[SAVESLOT] = 2;
    g_metadata.tileslist["object998"] = ObjectDefinition{}; // no name: sprite but no mapping
    g_metadata.tileslist["object998"].tile = {39, 39};
    g_metadata.tileslist["object999"] = def("zzghost", 38, 39);
    g_metadata.tileslist["object999"].does_not_exist = true;
    worldinit();
    EXPECT_EQ(g_load.unitreference["level"], "level");
    EXPECT_EQ(g_load.unitreference.count("zzghost"), 0u);
    EXPECT_EQ(g_load.unitreference.count("error"), 0u);
    EXPECT_EQ(engine().class_sprites.at("object998").first, "error");
    EXPECT_EQ(engine().class_sprites.count("object999"), 0u);
    // Each name must lead to a class whose own definition carries that name. "level" is left out
    // because it maps to itself and not to a numbered class.
    for (const auto& [name, cls] : g_load.unitreference)
        if (name != "level") {
            EXPECT_EQ(*g_metadata.tileslist.at(cls).name, name);
        }
    host_setfile("settings", "Data/settings.txt");
    EXPECT_EQ(host_read("settings", "savegame", "world"), "mypack");
    EXPECT_EQ(host_read("settings", "savegame", "slot"), "2");
}

// The tags are read before setupmenu is called here, so they come from the fixture's set-up, and
// none may appear twice. The last argument, true, is what leaves the two-entry menu stack as it
// was.
TEST_F(LoadTest, SetupmenuGathersTagsAndKeepsTheMenuOnRequest) {
    auto& tags = g_editor.objlistdata.alltags;
    ASSERT_GE(tags.size(), 12u);
    EXPECT_EQ(tags[0], "text_verb");
    EXPECT_EQ(tags[11], "item");
    std::set<std::string> unique(tags.begin(), tags.end());
    EXPECT_EQ(unique.size(), tags.size());
    g_menu.menu = {"pause", "ingame"};
    setupmenu(ids.editor[0], ids.editor[1], ids.editor[2], ids.editor[3], ids.selector, ids.placer,
              true);
    EXPECT_EQ(g_menu.menu, (std::vector<std::string>{"pause", "ingame"}));
    EXPECT_EQ(g_editor.selectionrect.w, 0);
}

class FirstLevelTest : public GameTest {
  protected:
    // Prepares one call of firstlevel: writes and selects the world and save files and empties the
    // current level, since firstlevel enters nothing while one is set. The pack's name is also the
    // section its progress is kept under in the save. g_map is not touched, so a test that enters
    // a level twice resets it in between.
    void pack(const std::string& world, const std::string& save, const std::string& name = "p") {
        g_load.generaldata->strings[WORLD] = name;
        g_load.generaldata->strings[BASEWORLD] = "main";
        g_load.generaldata->strings[CURRLEVEL] = "";
        writeuserfile("Worlds/" + name + "/world_data.txt", world);
        writeuserfile("Saves/0qo.qo", save);
        host_setfile("world", "Data/Worlds/" + name + "/world_data.txt");
        host_setfile("save", "Data/Saves/0qo.qo");
    }
    std::string current() { return g_load.generaldata->strings[CURRLEVEL]; }
    std::string parent() { return g_load.generaldata->strings[PARENT]; }
};

TEST_F(FirstLevelTest, EntersTheStartMapAndTheFirstLevel) {
    pack("[general]\nfirstlevel=1level\nstart=0map\n", "");
    firstlevel();
    EXPECT_EQ(current(), "1level");
    EXPECT_EQ(parent(), "0map");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"0map", "1level"}));
    EXPECT_EQ(engine().calls.count("host_intro"), 0u); // not the main pack
}

// The level keeps its place as second in the tree: an empty string stands where the map would be.
TEST_F(FirstLevelTest, FirstLevelWithoutStartMap) {
    pack("[general]\nfirstlevel=1level\n", "");
    firstlevel();
    EXPECT_EQ(current(), "1level");
    EXPECT_EQ(parent(), "");
    EXPECT_EQ(g_map.leveltree, (std::vector<std::string>{"", "1level"}));
}

TEST_F(FirstLevelTest, OnlyAStartMap) {
    pack("[general]\nstart=0map\n", "");
    firstlevel();
    EXPECT_EQ(current(), "0map");
    EXPECT_EQ(g_map.leveltree, std::vector<std::string>{"0map"});
}

// The save marks 1level with 3, which counts as cleared, so play starts on the map and not in the
// level.
TEST_F(FirstLevelTest, ClearedFirstLevelStartsOnTheMap) {
    pack("[general]\nfirstlevel=1level\nstart=0map\n", "[p]\n1level=3\n");
    firstlevel();
    EXPECT_EQ(current(), "0map");
    // A cleared first level without a map is entered all the same.
    g_map = {};
    pack("[general]\nfirstlevel=1level\n", "[p]\n1level=3\n");
    firstlevel();
    EXPECT_EQ(current(), "1level");
}

// The second half names a first level but already has a current one: firstlevel then empties the
// current level and enters nothing.
TEST_F(FirstLevelTest, NothingNamedOrAlreadyPlaying) {
    pack("[general]\n", "");
    firstlevel();
    EXPECT_EQ(current(), "");
    EXPECT_TRUE(g_map.leveltree.empty());
    pack("[general]\nfirstlevel=1level\n", "");
    g_load.generaldata->strings[CURRLEVEL] = "somewhere";
    firstlevel();
    EXPECT_EQ(current(), "");
    EXPECT_TRUE(g_map.leveltree.empty());
}

// Only the save's intro value differs between the two halves. 1 counts as seen, while text that is
// no number counts as unplayed and shows the intro once.
TEST_F(FirstLevelTest, IntroOnlyInTheMainPackWhileUnplayed) {
    pack("[general]\nfirstlevel=1level\nstart=0map\n", "[main]\nintro=1\n", "main");
    firstlevel();
    EXPECT_EQ(engine().calls.count("host_intro"), 0u);
    g_map = {};
    pack("[general]\nfirstlevel=1level\nstart=0map\n", "[main]\nintro=bad\n", "main");
    firstlevel();
    EXPECT_EQ(engine().calls.count("host_intro"), 1u);
}

// The palette maps names to classes: 117 in the list becomes object117 under its own name, and
// "level" is there without being listed.
TEST_F(LoadTest, PaletteAndPathObjectFromTheLevelFile) {
    worldinit();
    g_load.generaldata->strings[WORLD] = "p";
    g_load.generaldata->strings[BASEWORLD] = "main";
    writeuserfile("Worlds/p/l.ld", "[general]\ngatepath=rock\n[tiles]\nchanged_short=000,117,x,\n");
    host_setfile("level", "Data/Worlds/p/l.ld");
    createobjectpalette();
    EXPECT_EQ(g_load.objectpalette.size(), 3u);
    EXPECT_EQ(g_load.objectpalette["level"], "level");
    EXPECT_EQ(g_load.objectpalette[*g_metadata.tileslist.at("object117").name], "object117");

    // gatepath is a name that is turned into a class through unitreference, so worldinit has to
    // run before this. Without a gatepath the class of "line" is used, but in the world "main" the
    // same level file gives object117.
    loadpathgate();
    EXPECT_EQ(g_load.editor->strings[PATHOBJECT], g_load.unitreference.at("rock"));
    writeuserfile("Worlds/p/l.ld", "[general]\n");
    host_setfile("level", "Data/Worlds/p/l.ld");
    loadpathgate();
    EXPECT_EQ(g_load.editor->strings[PATHOBJECT], g_load.unitreference.at("line"));
    g_load.generaldata->strings[WORLD] = "main";
    loadpathgate();
    EXPECT_EQ(g_load.editor->strings[PATHOBJECT], "object117");
}

} // namespace
} // namespace rg
