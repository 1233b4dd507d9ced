// The editor's grid primitives: what placetile writes, how entrances depend on the tool,
// stacked removal and the border ring, and the cases of painting over a unit.
#include "editor_fixture.hpp"

#include "host/editor.hpp"
#include "level/metadata.hpp"
#include "menus/menu.hpp"

namespace rg {
namespace {

using EditorGrid = EditorTest;

// The tests place, remove and repaint units in an empty room, then check the places that must
// agree: the unit list, the cell's list and name count, the tile map, and the open undo group.
// Entrances, paths and special objects are the exception, as they are kept as units but never
// written to the tile map. Where a test looks at the undo entries of one edit, it calls
// updateundo_editor() after the setup, so that the open group starts empty. Repainting either
// replaces a unit or, for an entrance or a path on its own kind, leads to a dialogue.
TEST_F(EditorGrid, PlacetileDefaultsAndBookkeeping) {
    const ObjectId id = placetile(C("vazu"), 4, 5, 1);
    const ObjectRecord& u = U(id);
    EXPECT_EQ(u.values[DIR], 3); // facing down without a facing given
    EXPECT_EQ(u.values[LAYER], 1);
    EXPECT_EQ(u.values[ONLINE], 3);
    EXPECT_EQ(u.values[XPOS], 4);
    EXPECT_EQ(u.values[YPOS], 5);
    EXPECT_EQ(u.strings[UNITNAME], "vazu");
    // The direction is the facing times eight, here 3 * 8.
    EXPECT_EQ(u.direction, 24);
    // The object sits at the centre of its cell, hence the half tile added to column 4.
    EXPECT_DOUBLE_EQ(u.x, g_load.Xoffset + (4 + 0.5) * g_load.tilesize);
    EXPECT_EQ(at(4, 5), std::vector<ObjectId>{id});
    EXPECT_EQ(count(4, 5, "vazu"), 1);
    const TileCell t = tile(1, 4, 5);
    const Vec2 sheet = g_metadata.tileslist.at(C("vazu")).tile;
    EXPECT_EQ(t.col, sheet.x);
    EXPECT_EQ(t.row, sheet.y);
    EXPECT_TRUE(tile(0, 4, 5).empty());
    // The facing reaches the direction sub-layer of the current layer.
    g_load.editor->values[LAYER] = 1;
    placetile(C("rock"), 6, 5, 1, 2);
    EXPECT_EQ(tile(1, 6, 5).dir, 2);
    // Entries stand in the order the edits were made, so the first one belongs to the vazu. It
    // stores the default facing 3, not the absence of one.
    ASSERT_EQ(opengroup().size(), 2u);
    const auto& e = std::get<EdPlaceTile>(opengroup()[0]);
    EXPECT_EQ(e.cls, C("vazu"));
    EXPECT_EQ(std::tie(e.x, e.y, e.z, e.dir), std::make_tuple(4, 5, 1, 3));
    expectinstep();
}

TEST_F(EditorGrid, FlagsThatWriteNoEntry) {
    placetile(C("rock"), 2, 2, 0, 0, PlaceFlags{.undoing = true});
    placetile(C("rock"), 3, 2, 0, 0, PlaceFlags{.conversion = true});
    placetile(C("rock"), 4, 2, 0, 0, PlaceFlags{.loading = true});
    EXPECT_TRUE(opengroup().empty());
    EXPECT_TRUE(tile(0, 4, 2).empty()); // loading: the tile map already holds the tile
    EXPECT_FALSE(tile(0, 3, 2).empty());
    // With dontadd the object is created and joins the unit list, but the cell's list, the tile
    // map and the undo group know nothing of it.
    const size_t before = g_units.units.size();
    const ObjectId only = placetile(C("rock"), 5, 2, 0, 0, PlaceFlags{.dontadd = true});
    EXPECT_EQ(g_units.units.size(), before + 1);
    EXPECT_TRUE(at(5, 2).empty());
    EXPECT_TRUE(tile(0, 5, 2).empty());
    EXPECT_TRUE(opengroup().empty());
    EXPECT_NE(getobject(only), nullptr);
}

// Both made-up classes have the unit type text, so the doubled prefix in the name is what sets
// them apart.
TEST_F(EditorGrid, MetaMarksAWordThatNamesAWord) {
    ObjectDefinition def;
    def.name = "text_text_vazu";
    def.unittype = "text";
    def.tile = {60, 60};
    g_metadata.tileslist["object990"] = def;
    def.name = "text_vazu";
    def.tile = {61, 60};
    g_metadata.tileslist["object991"] = def;
    EXPECT_TRUE(U(placetile("object990", 2, 2, 0)).flags[META]);
    EXPECT_FALSE(U(placetile("object991", 3, 2, 0)).flags[META]);
}

TEST_F(EditorGrid, UnknownClassBecomesAnError) {
    const ObjectId id = placetile("nosuchclass", 3, 3, 0);
    EXPECT_EQ(U(id).className, "error");
    EXPECT_EQ(at(3, 3), std::vector<ObjectId>{id});
    EXPECT_TRUE(tile(0, 3, 3).empty()); // the catalogue has no "error" entry
    // The undo entry holds the substituted class, not the one that was asked for.
    EXPECT_EQ(std::get<EdPlaceTile>(opengroup().back()).cls, "error");
}

// Pairs a tool and the skip flag with the look, level file and menu a new entrance should end up
// with.
struct EntranceCase {
    const char* what;
    int tool;
    bool skipdialogue;
    bool dialogue;
    PaletteColour colour;
    const char* levelfile;
};

class EntranceByTool : public EditorTest, public ::testing::WithParamInterface<EntranceCase> {};

TEST_P(EntranceByTool, ColourFileAndDialogue) {
    const EntranceCase& c = GetParam();
    // The pen case expects the entrance's level file to be this same text; the other cases expect
    // "nothing".
    g_load.generaldata->strings[LEVELNAME] = "5level";
    g_load.editor2->values[EDITORTOOL] = c.tool;
    g_menu.menu = {"editor"};
    const ObjectId id =
        placetile("level", 6, 6, 1, std::nullopt, PlaceFlags{.skipleveldialogue = c.skipdialogue});
    const ObjectRecord& u = U(id);
    // Entrances go on layer 3 whatever layer was asked for, here 1.
    EXPECT_EQ(u.values[LAYER], 3);
    // The new entrance becomes the edit target even in the cases where no dialogue opens.
    EXPECT_EQ(g_load.editor->values[EDITTARGET], id);
    EXPECT_EQ(u.display.colour, c.colour);
    EXPECT_EQ(u.strings[COLOUR], std::to_string(c.colour.col) + "," + std::to_string(c.colour.row));
    EXPECT_EQ(u.strings[U_LEVELFILE], c.levelfile);
    EXPECT_EQ(g_menu.menu.front() == "addlevel", c.dialogue);
    // In the grid tables, never in the tile map; the entry keeps the layer asked for.
    EXPECT_EQ(at(6, 6), std::vector<ObjectId>{id});
    EXPECT_EQ(count(6, 6, "level"), 1);
    EXPECT_TRUE(tile(1, 6, 6).empty());
    EXPECT_EQ(std::get<EdPlaceTile>(opengroup().back()).z, 1);
}

// Only the pen without the skip flag opens the dialogue. Line and fill, which can place many tiles
// at once, and a replayed placement get the plain entrance with no level.
INSTANTIATE_TEST_SUITE_P(
    Editor, EntranceByTool,
    ::testing::Values(EntranceCase{"pen", TOOL_NORMAL, false, true, {0, 3}, "5level"},
                      EntranceCase{"line", TOOL_LINE, false, false, {3, 2}, "nothing"},
                      EntranceCase{"fill", TOOL_FILL, false, false, {3, 2}, "nothing"},
                      EntranceCase{"replay", TOOL_NORMAL, true, false, {3, 2}, "nothing"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EditorGrid, SpecialObjectAndPathRecords) {
    const ObjectId special = placetile("specialobject", 3, 3, 2);
    // A special object moves to layer 4 although 2 was asked for, while the path further down
    // keeps its layer.
    EXPECT_EQ(U(special).values[LAYER], 4);
    EXPECT_EQ(U(special).strings[UNITNAME], "specialobject");
    EXPECT_TRUE(tile(2, 3, 3).empty());
    // A path copies these editor settings when it is placed, so they have to be set beforehand.
    g_load.editor->values[PATHSTYLE] = 1;
    g_load.editor->values[PATHGATE] = 2;
    g_load.editor->values[PATHREQUIREMENT] = 7;
    g_load.editor->strings[PATHOBJECT] = "object117";
    const ObjectId path = placetile("path", 4, 3, 1);
    EXPECT_EQ(U(path).values[LAYER], 1);
    EXPECT_EQ(U(path).values[PATH_STYLE], 1);
    EXPECT_EQ(U(path).values[PATH_GATE], 2);
    EXPECT_EQ(U(path).values[PATH_REQUIREMENT], 7);
    EXPECT_EQ(U(path).strings[PATH_OBJECT], "object117");
    EXPECT_TRUE(tile(1, 4, 3).empty());
    expectinstep();
}

TEST_F(EditorGrid, RemovingOneOfTwoStackedUnitsClearsTheTile) {
    const ObjectId a = placetile(C("rock"), 5, 5, 0);
    // A second unit of the same class on the same cell and layer stacks; placetile does not
    // replace the first. The tile map has one tile per layer and cell, so the two units share it.
    const ObjectId b = placetile(C("rock"), 5, 5, 0, 1);
    ASSERT_EQ(count(5, 5, "rock"), 2);
    removetile(a, 5, 5);
    EXPECT_EQ(at(5, 5), std::vector<ObjectId>{b});
    EXPECT_EQ(count(5, 5, "rock"), 1);
    EXPECT_TRUE(tile(0, 5, 5).empty()); // although b stays
    EXPECT_EQ(getobject(a), nullptr);
    const auto& e = std::get<EdRemoveTile>(opengroup().back());
    // The entry describes the unit that was removed: a was placed without a facing and so has 3,
    // where b has 1.
    EXPECT_EQ(std::tie(e.x, e.y, e.z, e.dir), std::make_tuple(5, 5, 0, 3));
    removetile(b, 5, 5);
    EXPECT_EQ(count(5, 5, "rock"), 0);
    // The emptied list stays in place.
    EXPECT_TRUE(g_unitmap.unitmap.count(tileid(5, 5)));
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(EditorGrid, RemoveFlagsAndTheBorderRing) {
    const ObjectId kept = placetile(C("rock"), 2, 2, 0);
    // Each flag holds back one effect of a removal: clearing the tile, writing an undo entry and
    // deleting the object.
    removetile(kept, 2, 2, RemoveFlags{.keeptilemap = true, .noundo = true, .nodelete = true});
    EXPECT_NE(getobject(kept), nullptr);
    EXPECT_FALSE(tile(0, 2, 2).empty());
    EXPECT_EQ(opengroup().size(), 1u); // the placement only
    // A unit on the ring (as a smaller room leaves them) is cleared from the tile map.
    const ObjectId ring = placetile(C("rock"), 0, 4, 0);
    // Column 0 belongs to the border ring. The tile has to be there first, or the check after the
    // removal would prove nothing.
    ASSERT_FALSE(tile(0, 0, 4).empty());
    removetile(ring, 0, 4);
    EXPECT_TRUE(tile(0, 0, 4).empty());
}

TEST_F(EditorGrid, PaintingTheSameClassReplacesTheUnit) {
    const ObjectId a = placetile(C("rock"), 5, 5, 0, 1);
    // Starts a new group, so that the first placement does not show among the entries of the
    // repaint.
    updateundo_editor();
    changetile(C("rock"), 5, 5, 0, 1, a);
    // The removal is recorded before the placement, and the new unit has an id of its own, so an
    // id held from before the repaint no longer finds an object.
    EXPECT_EQ(openkinds(), (std::vector<std::string>{"removetile", "placetile"}));
    EXPECT_EQ(getobject(a), nullptr);
    ASSERT_EQ(at(5, 5).size(), 1u);
    EXPECT_EQ(U(at(5, 5)[0]).values[DIR], 1);
}

TEST_F(EditorGrid, PaintingAnEntranceOpensItsDialogueOnlyUnderThePen) {
    // Under the line tool the placement itself opens no dialogue, which leaves the menu untouched
    // for the first repaint.
    g_load.editor2->values[EDITORTOOL] = TOOL_LINE;
    const ObjectId lv = placetile("level", 5, 5, 0);
    updateundo_editor();
    g_menu.menu = {"editor"};
    changetile("level", 5, 5, 0, 3, lv);
    EXPECT_TRUE(opengroup().empty());
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"editor"});
    g_load.editor2->values[EDITORTOOL] = TOOL_NORMAL;
    // Placing the entrance already made it the edit target. Clearing that lets the check below
    // show that the repaint sets it again.
    g_load.editor->values[EDITTARGET] = 0;
    // Only host calls made after this mark are looked at, so calls from the setup cannot satisfy
    // the order check.
    const size_t mark = engine().calls.mark();
    changetile("level", 5, 5, 0, 3, lv);
    EXPECT_TRUE(opengroup().empty());
    EXPECT_EQ(g_menu.menu.front(), "addlevel");
    EXPECT_EQ(g_load.editor->values[EDITTARGET], lv);
    // The dialogue opens first, then the host loads the entrance's data and dims the room.
    const auto calls = engine().calls.since(mark);
    const auto data = std::find_if(calls.begin(), calls.end(),
                                   [](const HostCall& c) { return c.fn == "host_leveldata"; });
    ASSERT_NE(data, calls.end());
    // Makes sure there is a following call before it is read.
    ASSERT_NE(data + 1, calls.end());
    EXPECT_EQ((data + 1)->fn, "host_menubackground");
    EXPECT_NE(getobject(lv), nullptr);
    // A path painted on a path opens the path dialogue with the cursor hidden.
    const ObjectId path = placetile("path", 6, 5, 0);
    updateundo_editor();
    changetile("path", 6, 5, 0, 3, path);
    EXPECT_EQ(g_menu.menu.front(), "setpath");
    EXPECT_EQ(engine().calls.of("host_cursorvisible").back().num(0), 0);
    // Any other pair replaces: an object over an entrance.
    changetile(C("rock"), 5, 5, 0, 3, lv);
    // The group was empty after the path's dialogue, so both entries come from this one
    // replacement.
    EXPECT_EQ(openkinds(), (std::vector<std::string>{"removetile", "placetile"}));
}

TEST_F(EditorGrid, RemoveEveryTileOfAClass) {
    placetile(C("rock"), 2, 2, 0);
    placetile(C("wall"), 3, 2, 0);
    placetile(C("rock"), 4, 2, 1);
    updateundo_editor();
    // A class with no units in the room must leave no undo entries behind.
    editor_removeeverytile(C("flag"));
    EXPECT_TRUE(opengroup().empty());
    editor_removeeverytile(C("rock"));
    // The rocks lie on layers 0 and 1, so the removal crosses layers, with one entry for each
    // unit.
    EXPECT_EQ(openkinds(), (std::vector<std::string>{"removetile", "removetile"}));
    ASSERT_EQ(g_units.units.size(), 1u);
    EXPECT_EQ(g_units.units.front()->className, C("wall"));
}

TEST_F(EditorGrid, CopytilePutsTheClassOnTheBrush) {
    ObjectRecord& sel = *g_load.editor_selector;
    // A level entrance is no brush: the brush keeps what it held.
    const std::string before = sel.strings[NAME];
    copytile(sel.fixed, placetile("level", 2, 2, 0));
    EXPECT_EQ(sel.strings[NAME], before);
    copytile(sel.fixed, placetile(C("flag"), 3, 2, 0));
    EXPECT_EQ(sel.strings[NAME], C("flag"));
    const Vec2 sheet = g_metadata.tileslist.at(C("flag")).tile;
    // The brush takes the sheet position of the copied class along with its name.
    EXPECT_EQ(sel.values[ACTUALX], sheet.x);
    EXPECT_EQ(sel.values[ACTUALY], sheet.y);
}

TEST_F(EditorGrid, TileSheetObjectsAndSetunitmap) {
    placetile(C("rock"), 2, 2, 0);
    const std::vector<ObjectId> sheet = loadtileset();
    // One object is made for each class of the tile list. None of them joins the unit list, which
    // still counts just the rock below.
    ASSERT_EQ(sheet.size(), g_metadata.tileslist.size());
    const ObjectRecord& first = U(sheet.front());
    EXPECT_FALSE(first.visible);
    // Placed units have 3 here, so this value tells sheet objects from units.
    EXPECT_EQ(first.values[ONLINE], 2);
    EXPECT_LT(first.y, 0); // above the room
    // The text is built from whole numbers; without the casts std::to_string would print decimals.
    EXPECT_EQ(first.strings[GRID_TILE], std::to_string(static_cast<int>(first.values[GRID_X])) +
                                            "," +
                                            std::to_string(static_cast<int>(first.values[GRID_Y])));
    EXPECT_EQ(g_units.units.size(), 1u);
    // The pointer is taken before the lists are emptied. It stays usable afterwards because
    // editor_setunitmap() clears the tables without deleting the objects in them.
    const ObjectRecord* rock = g_units.units.front();
    editor_setunitmap();
    EXPECT_TRUE(g_units.units.empty());
    EXPECT_TRUE(g_unitmap.unitmap.empty());
    EXPECT_TRUE(g_unitmap.unittypeshere.empty());
    EXPECT_NE(getobject(rock->fixed), nullptr);
}

TEST_F(EditorGrid, FindunitEditorMatchesEntrancesOnAnyLayer) {
    const ObjectId lv = placetile("level", 2, 2, 1);
    const ObjectId rock = placetile(C("rock"), 2, 2, 1);
    // The entrance is stored on layer 3, yet a search on layer 1 finds it. The rock shares its
    // cell, so the class decides which of the two is returned.
    EXPECT_EQ(host_findunit_editor("level", 2, 2, 1), lv);
    EXPECT_EQ(host_findunit_editor(C("rock"), 2, 2, 1), rock);
    // Other classes must match the layer too; no match gives 0, as an empty cell does.
    EXPECT_EQ(host_findunit_editor(C("rock"), 2, 2, 0), 0);
    EXPECT_EQ(host_findunit_editor(C("rock"), 3, 2, 1), 0);
}

} // namespace
} // namespace rg
