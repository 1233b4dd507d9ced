// The editor's undo: grouping, the undo button, and replay restoring the grid, the tile map
// and the direction sub-layer.
#include "editor_fixture.hpp"

#include "Editor/editor_selection.hpp"
#include "Editor/editor_tools.hpp"

namespace rg {
namespace {

using EditorUndo = EditorTest;

bool buttondisabled() {
    return g_editorhost.undodisabled;
}

TEST_F(EditorUndo, GroupsAndTheButton) {
    EXPECT_TRUE(buttondisabled());
    EXPECT_FALSE(undoavailable());
    // Closing an empty group gives a step that changes nothing, and enables the button.
    updateundo_editor();
    EXPECT_TRUE(undoavailable());
    EXPECT_FALSE(buttondisabled());
    const auto before = grid();
    doundo_editor();
    EXPECT_EQ(grid(), before);
    EXPECT_FALSE(undoavailable());
    EXPECT_TRUE(buttondisabled());
    // setundo_editor leaves the button as it was; resetundo_editor disables it at once.
    placetile(C("rock"), 2, 2, 0);
    updateundo_editor();
    setundo_editor();
    EXPECT_FALSE(undoavailable());
    EXPECT_FALSE(buttondisabled());
    resetundo_editor();
    EXPECT_TRUE(buttondisabled());
    ASSERT_EQ(g_editorundo.undobuffer_editor.size(), 1u);
    EXPECT_TRUE(opengroup().empty());
}

TEST_F(EditorUndo, NothingToUndoReplaysNothing) {
    placetile(C("rock"), 2, 2, 0); // written, never closed
    const auto before = grid();
    doundo_editor();
    EXPECT_EQ(grid(), before);
    EXPECT_TRUE(buttondisabled());
    EXPECT_EQ(opengroup().size(), 1u);
}

TEST_F(EditorUndo, EachStrokeUndoesAloneAndOpenEntriesAreDropped) {
    placetile(C("rock"), 2, 2, 0);
    updateundo_editor();
    const auto afterfirst = grid();
    placetile(C("wall"), 3, 2, 0);
    placetile(C("wall"), 4, 2, 0);
    updateundo_editor();
    placetile(C("flag"), 5, 2, 0); // after the last close
    doundo_editor();
    // The walls go; the flag of the open group stays, and its entry is gone.
    auto want = afterfirst;
    want.insert({C("flag"), 5, 2, 0, 3});
    EXPECT_EQ(grid(), want);
    EXPECT_TRUE(opengroup().empty());
    EXPECT_TRUE(undoavailable());
    doundo_editor();
    EXPECT_EQ(grid(), (std::multiset<Placed>{{C("flag"), 5, 2, 0, 3}}));
    EXPECT_TRUE(buttondisabled());
}

TEST_F(EditorUndo, PaintOverIsUndoneToTheOldUnitWithItsFacing) {
    g_load.editor->values[LAYER] = 1;
    const ObjectId old = placetile(C("rock"), 6, 6, 1, 2);
    updateundo_editor();
    const auto before = grid();
    const auto tilesbefore = tiles();
    changetile(C("wall"), 6, 6, 1, 0, old);
    updateundo_editor();
    doundo_editor();
    EXPECT_EQ(grid(), before);
    EXPECT_EQ(tiles(), tilesbefore);
    EXPECT_EQ(tile(1, 6, 6).dir, 2);
    expectinstep();
}

TEST_F(EditorUndo, UndoRestoresTheGridAsAMultiset) {
    // Stacked units, several layers, an entrance, a fill, a line, a drag and a stamp: every
    // stroke undone restores the same multiset of units and the same tile map.
    placetile(C("rock"), 3, 3, 0, 1);
    placetile(C("rock"), 3, 3, 0, 2);
    g_load.editor->values[LAYER] = 1;
    placetile(C("wall"), 3, 3, 1, 0);
    g_load.editor->values[LAYER] = 0;
    updateundo_editor();
    const auto start = grid();
    const auto starttiles = tiles();
    std::vector<std::multiset<Placed>> steps;
    auto stroke = [&](auto&& f) {
        steps.push_back(grid());
        f();
        updateundo_editor();
    };
    stroke([&] { placetile_table(C("flag"), {{4, 3}, {5, 3}, {6, 3}}, 0, 0); });
    stroke([&] { flood_fill(C("water"), 10, 10, 1, 3); });
    stroke([&] { placetile("level", 8, 8, 0); });
    stroke([&] { removetile(at(5, 3).front(), 5, 3); });
    stroke([&] {
        g_editorhost.cursorx = 4;
        g_editorhost.cursory = 3;
        editor_action("drag");
        g_editorhost.cursorx = 6;
        g_editorhost.cursory = 6;
        editor_action("drag");
        g_editorundo.undobuffer_editor.pop_front(); // drag closed its own group
    });
    for (size_t i = steps.size(); i-- > 0;) {
        doundo_editor();
        EXPECT_EQ(grid(), steps[i]) << "after undoing stroke " << i;
        expectinstep();
    }
    EXPECT_EQ(grid(), start);
    EXPECT_EQ(tiles(), starttiles);
}

TEST_F(EditorUndo, UndoneEntranceLeadsNowhere) {
    const ObjectId lv = placetile("level", 5, 5, 0);
    updateundo_editor();
    removetile(lv, 5, 5);
    updateundo_editor();
    doundo_editor();
    ASSERT_EQ(at(5, 5).size(), 1u);
    const ObjectRecord& back = U(at(5, 5)[0]);
    EXPECT_EQ(back.strings[U_LEVELFILE], "nothing");
    EXPECT_EQ(back.display.colour, (PaletteColour{3, 2}));
}

TEST_F(EditorUndo, RemovalsOnTheBorderDoNotComeBack) {
    const ObjectId ring = placetile(C("rock"), 0, 5, 0);
    updateundo_editor();
    removetile(ring, 0, 5);
    updateundo_editor();
    doundo_editor();
    EXPECT_TRUE(g_units.units.empty());
}

TEST_F(EditorUndo, DragOutOfTheRoomIsReportedAndChangesNothing) {
    placetile(C("rock"), 5, 5, 0);
    updateundo_editor();
    addundo_editor(EdDragUnit{C("rock"), 30, 5, 0, 5, 5, 0});
    updateundo_editor();
    const auto before = grid();
    doundo_editor();
    EXPECT_EQ(grid(), before);
    // The message is shown on screen.
    bool shown = false;
    for (ObjectId id : engine().objects.ids(ObjectKind::Special))
        shown = shown || U(id).strings[1] == "Undo was out of bounds. Report this! 30, 5";
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace rg
