// The drawing tools: the brush over a list of cells, flood fill with its region rules and
// preview order, the steps of a line and moving everything.
#include "editor_fixture.hpp"

#include "Editor/editor_tools.hpp"

namespace rg {
namespace {

using EditorTools = EditorTest;

TEST_F(EditorTools, PlacetileTablePlacesPaintsAndErases) {
    const ObjectId rock = placetile(C("rock"), 3, 3, 0);
    const ObjectId lv = placetile("level", 4, 3, 0);
    const ObjectId path = placetile("path", 5, 3, 0);
    updateundo_editor();
    placetile_table(C("wall"), {{0, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {19, 3}}, 0, 1);
    // Border cells are skipped; the rock is painted over; an entrance or a path has no tile
    // of its own, so the brush puts a unit beside it.
    EXPECT_EQ(getobject(rock), nullptr);
    EXPECT_EQ(at(3, 3).size(), 1u);
    EXPECT_EQ(U(at(3, 3)[0]).className, C("wall"));
    EXPECT_EQ(at(4, 3).size(), 2u);
    EXPECT_EQ(at(5, 3).size(), 2u);
    EXPECT_TRUE(at(0, 3).empty());
    EXPECT_TRUE(at(19, 3).empty());
    EXPECT_EQ(openkinds(), (std::vector<std::string>{"placetile", "removetile", "placetile",
                                                     "placetile", "placetile"}));
    const ObjectId alone = placetile("path", 6, 3, 0);
    updateundo_editor();
    placetile_table("", {{4, 3}, {3, 3}, {6, 3}}, 0, 0);
    // The eraser takes the walls and never reaches the entrance (its layer is 3) or a path
    // alone on its cell (it has no tile).
    EXPECT_EQ(at(4, 3), std::vector<ObjectId>{lv});
    EXPECT_EQ(at(6, 3), std::vector<ObjectId>{alone});
    EXPECT_TRUE(at(3, 3).empty());
    EXPECT_EQ(openkinds(), (std::vector<std::string>(2, "removetile")));
    // Beside a wall the path is the cell's first unit of the layer: the eraser takes it.
    placetile_table("", {{5, 3}}, 0, 0);
    EXPECT_EQ(getobject(path), nullptr);
    expectinstep();
}

TEST_F(EditorTools, PlacetileTableLeavesATileWithoutAUnitAlone) {
    g_load.map->set(0, 7, 7, 1, 0); // drawn, but no unit of the layer stands there
    placetile_table(C("rock"), {{7, 7}}, 0, 0);
    placetile_table("", {{7, 7}}, 0, 0);
    EXPECT_TRUE(at(7, 7).empty());
    EXPECT_TRUE(opengroup().empty());
}

// A ring of walls around cells (5..7, 5..7) whose corners are open only diagonally.
void ringfixture() {
    for (int x = 4; x <= 8; ++x)
        for (int y = 4; y <= 8; ++y) {
            const bool edge = x == 4 || x == 8 || y == 4 || y == 8;
            const bool corner = (x == 4 || x == 8) && (y == 4 || y == 8);
            if (edge && !corner) placetile(classof("wall"), x, y, 0);
        }
    updateundo_editor();
}

TEST_F(EditorTools, FillStaysInsideTheRingAndNeverGoesDiagonally) {
    ringfixture();
    flood_fill(C("rock"), 6, 6, 0, 2);
    int rocks = 0;
    for (const ObjectRecord* u : g_units.units)
        if (u->className == C("rock")) {
            ++rocks;
            EXPECT_GE(u->values[XPOS], 5);
            EXPECT_LE(u->values[XPOS], 7);
            EXPECT_GE(u->values[YPOS], 5);
            EXPECT_LE(u->values[YPOS], 7);
            EXPECT_EQ(u->values[DIR], 2);
        }
    EXPECT_EQ(rocks, 9);
    EXPECT_EQ(openkinds(), (std::vector<std::string>(9, "placetile")));
}

TEST_F(EditorTools, FillFromAUnitReplacesItsConnectedClass) {
    ringfixture();
    const ObjectId stacked = placetile(C("wall"), 5, 4, 0); // a second wall on the ring
    updateundo_editor();
    flood_fill(C("rock"), 5, 4, 0, 0);
    // The ring's top side is joined to the others only diagonally: its three walls change,
    // and on the doubled cell only the later wall.
    int walls = 0, rocks = 0;
    for (const ObjectRecord* u : g_units.units)
        (u->className == C("wall") ? walls : rocks) += 1;
    EXPECT_EQ(rocks, 3);
    EXPECT_EQ(walls, 10);
    EXPECT_EQ(getobject(stacked), nullptr);
    EXPECT_EQ(U(at(5, 4)[0]).className, C("wall"));
    updateundo_editor();
    // An empty brush from a unit removes its connected units of that class.
    flood_fill("", 6, 4, 0, 0);
    EXPECT_EQ(g_units.units.size(), 10u);
    EXPECT_EQ(openkinds(), (std::vector<std::string>(3, "removetile")));
    // An empty brush from an empty cell changes nothing.
    updateundo_editor();
    flood_fill("", 10, 10, 0, 0);
    EXPECT_TRUE(opengroup().empty());
}

TEST_F(EditorTools, FillPreviewMarksInBreadthFirstOrderAndChangesNothing) {
    // A corridor: the cells (2..3, 2..3) walled off from the rest.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y)
            if (x == 4 || y == 4) placetile(C("wall"), x, y, 0);
    updateundo_editor();
    const auto before = grid();
    flood_fill(C("rock"), 2, 2, 0, 0, true);
    EXPECT_EQ(grid(), before);
    EXPECT_TRUE(opengroup().empty());
    // From (2,2): right (3,2), up (2,1), left (1,2), down (2,3); then from (3,2): up (3,1),
    // down (3,3); from (2,1): left (1,1); from (1,2): down (1,3).
    const std::vector<std::pair<int, int>> want = {{2, 2}, {3, 2}, {2, 1}, {1, 2}, {2, 3},
                                                   {3, 1}, {3, 3}, {1, 1}, {1, 3}};
    EXPECT_EQ(g_editorhost.markers, want);
}

TEST_F(EditorTools, FillFromATileWithoutAUnitDoesNothing) {
    g_load.map->set(0, 7, 7, 1, 0);
    flood_fill(C("rock"), 7, 7, 0, 0);
    flood_fill(C("rock"), 0, 7, 0, 0); // outside the playfield
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(EditorTools, DrawlineSteps) {
    const LineStep a = editor_drawline(12.7, 10.2, 7, 12, 11, 10);
    EXPECT_FALSE(a.at_end);
    EXPECT_TRUE(a.new_tile);
    EXPECT_EQ(a.cx, 12);
    EXPECT_EQ(a.cy, 10);
    EXPECT_TRUE(editor_drawline(12.7, 10.2, 25, 12, 11, 10).at_end);
    const LineStep same = editor_drawline(7.3, 12.9, 7, 12, 7, 12);
    EXPECT_TRUE(same.at_end);
    EXPECT_FALSE(same.new_tile);
    // The host steps the line cell by cell.
    EXPECT_EQ(editor_linecells(2, 2, 6, 4),
              (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}}));
}

TEST_F(EditorTools, MoveallWrapsInsideThePlayfieldAndUndoes) {
    placetile(C("rock"), 18, 3, 0, 0); // the last playfield column
    g_load.editor->values[LAYER] = 1;
    placetile(C("wall"), 5, 1, 1, 2); // the top playfield row
    g_load.editor->values[LAYER] = 0;
    placetile("level", 9, 9, 0); // entrances move too
    updateundo_editor();
    const auto before = grid();
    const auto tilesbefore = tiles();
    editor_moveall(0);
    EXPECT_EQ(at(1, 3).size(), 1u);
    EXPECT_EQ(U(at(1, 3)[0]).className, C("rock"));
    EXPECT_FALSE(tile(0, 1, 3).empty());
    EXPECT_TRUE(tile(0, 18, 3).empty());
    EXPECT_EQ(tile(0, 1, 3).dir, 0);
    editor_moveall(1);
    EXPECT_EQ(U(at(6, 13)[0]).className, C("wall")); // up from row 1 wraps to row 13
    expectinstep();
    // Each move-all is one undo step of its own.
    EXPECT_EQ(g_editorundo.undobuffer_editor.size(), 4u);
    doundo_editor();
    doundo_editor();
    EXPECT_EQ(grid(), before);
    EXPECT_EQ(tiles(), tilesbefore);
    expectinstep();
}

TEST_F(EditorTools, MassdirTurnsUnitsAndTheTurnUndoes) {
    placetile(C("rock"), 3, 3, 0, 0);
    placetile(C("rock"), 4, 4, 1, 0);
    updateundo_editor();
    editor_massdir();
    EXPECT_EQ(U(at(3, 3)[0]).values[DIR], 1);
    EXPECT_EQ(tile(0, 3, 3).dir, 1);
    EXPECT_EQ(U(at(4, 4)[0]).values[DIR], 0); // another layer
    EXPECT_EQ(openkinds(), std::vector<std::string>{"changedir"});
    updateundo_editor();
    doundo_editor();
    EXPECT_EQ(U(at(3, 3)[0]).values[DIR], 0);
    EXPECT_EQ(tile(0, 3, 3).dir, 0);
}

TEST_F(EditorTools, EditordeleteWritesNothing) {
    const ObjectId id = placetile(C("rock"), 3, 3, 0);
    updateundo_editor();
    editordelete(id);
    EXPECT_EQ(getobject(id), nullptr);
    EXPECT_TRUE(opengroup().empty());
    EXPECT_FALSE(tile(0, 3, 3).empty());
}

} // namespace
} // namespace rg
