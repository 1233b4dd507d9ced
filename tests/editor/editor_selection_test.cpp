// The selection rectangle: cutting, turning, mirroring and stamping, clipped at the border.
#include "editor_fixture.hpp"

#include "Editor/editor_selection.hpp"

#include <map>

namespace rg {
namespace {

using EditorSelection = EditorTest;

// The buffer as (column, row) -> (class, facing) of each piece.
std::map<std::pair<int, int>, std::vector<std::pair<std::string, int>>> buffer() {
    std::map<std::pair<int, int>, std::vector<std::pair<std::string, int>>> out;
    const SelectionRect& s = g_editor.selectionrect;
    for (const auto& [key, pieces] : s.cells)
        for (const SelectionPiece& p : pieces) {
            out[{key % 50, key / 50}].push_back({p.cls, p.dir});
            // The piece's object follows its place in the buffer.
            const ObjectRecord* r = getobject(p.id);
            EXPECT_TRUE(r);
            if (!r) continue;
            EXPECT_EQ(r->values[XPOS], key % 50);
            EXPECT_EQ(r->values[YPOS], key / 50);
            EXPECT_EQ(r->values[DIR], p.dir);
        }
    return out;
}

// A 3 x 2 buffer of four pieces facing every way, cut from (8, 8).
void cutfixture() {
    placetile(classof("rock"), 8, 8, 0, 0);
    placetile(classof("wall"), 9, 8, 0, 1);
    placetile(classof("flag"), 10, 8, 0, 2);
    placetile(classof("vazu"), 8, 9, 0, 3);
    updateundo_editor();
    editor_setselectionrect(8, 8, 3, 2);
}

TEST_F(EditorSelection, CutTakesTheLayersUnitsButNoEntrance) {
    const ObjectId lv = placetile("level", 9, 9, 0);
    const ObjectId path = placetile("path", 10, 9, 0);
    const ObjectId other = placetile(C("rock"), 9, 8, 1); // another layer
    const ObjectId outside = placetile(C("rock"), 14, 8, 0);
    const ObjectId inside = placetile(C("rock"), 13, 11, 0);
    updateundo_editor();
    editor_setselectionrect(8, 8, 6, 4);
    const SelectionRect& s = g_editor.selectionrect;
    EXPECT_EQ(std::tie(s.x, s.y, s.w, s.h), std::make_tuple(8, 8, 6, 4));
    auto b = buffer();
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(b[std::make_pair(2, 1)], (std::vector<std::pair<std::string, int>>{{"path", 0}}));
    EXPECT_EQ(b[std::make_pair(5, 3)], (std::vector<std::pair<std::string, int>>{{C("rock"), 3}}));
    EXPECT_EQ(U(inside).values[ONLINE], 2);
    EXPECT_EQ(at(9, 9), std::vector<ObjectId>{lv});
    EXPECT_EQ(at(9, 8), std::vector<ObjectId>{other});
    EXPECT_EQ(at(14, 8), std::vector<ObjectId>{outside});
    EXPECT_TRUE(at(13, 11).empty());
    EXPECT_TRUE(tile(0, 13, 11).empty());
    EXPECT_NE(getobject(path), nullptr); // kept alive in the buffer
    // The cut is one undo step; undoing it brings the units back while the buffer holds them.
    EXPECT_TRUE(opengroup().empty());
    doundo_editor();
    EXPECT_EQ(at(13, 11).size(), 1u);
    EXPECT_EQ(at(10, 9).size(), 1u);
    EXPECT_EQ(buffer().size(), 2u);
    expectinstep();
}

TEST_F(EditorSelection, StampClipsAtTheBorder) {
    for (int x = 8; x <= 13; ++x)
        for (int y = 8; y <= 11; ++y)
            placetile(C("rock"), x, y, 0);
    updateundo_editor();
    editor_setselectionrect(8, 8, 6, 4);
    editor_selectionrect_place(19, 12);
    // Columns 14..19 and rows 9..12 are reached; column 19 is the border ring.
    int stamped = 0;
    for (const ObjectRecord* u : g_units.units) {
        ++stamped;
        EXPECT_GE(u->values[XPOS], 14);
        EXPECT_LE(u->values[XPOS], 18);
        EXPECT_GE(u->values[YPOS], 9);
        EXPECT_LE(u->values[YPOS], 12);
    }
    EXPECT_EQ(stamped, 5 * 4);
    expectinstep();
    // The buffer stays: the same pieces stamp again.
    editor_selectionrect_place(7, 6);
    EXPECT_EQ(g_units.units.size(), 20u + 24u);
}

TEST_F(EditorSelection, StampWithAndWithoutEmptyCells) {
    placetile(C("rock"), 2, 2, 0, 0); // a 2 x 1 buffer: a rock and an empty cell
    updateundo_editor();
    editor_setselectionrect(2, 2, 2, 1);
    const ObjectId a = placetile(C("wall"), 10, 5, 0);
    const ObjectId b = placetile(C("wall"), 11, 5, 0);
    updateundo_editor();
    editor_selectionrect_place(11, 5, true);
    EXPECT_EQ(getobject(a), nullptr); // painted over by the rock
    EXPECT_EQ(at(11, 5), std::vector<ObjectId>{b});
    // A stamp over occupied cells writes removetile and placetile for each, and one press
    // undoes it all.
    const auto before = grid();
    editor_selectionrect_place(11, 6);
    placetile(C("wall"), 10, 7, 0);
    placetile(C("wall"), 11, 7, 0);
    updateundo_editor();
    const auto withwalls = grid();
    editor_selectionrect_place(11, 7);
    EXPECT_EQ(openkinds(), std::vector<std::string>{});
    const auto& last = g_editorundo.undobuffer_editor[1];
    std::vector<std::string> kinds;
    for (const auto& e : last)
        kinds.push_back(undokind(e));
    EXPECT_EQ(kinds, (std::vector<std::string>{"removetile", "placetile", "removetile"}));
    EXPECT_TRUE(at(11, 7).empty()); // the empty buffer cell removed the wall
    doundo_editor();
    EXPECT_EQ(grid(), withwalls);
    doundo_editor();
    doundo_editor();
    EXPECT_EQ(grid(), before);
}

TEST_F(EditorSelection, FourQuarterTurnsRestoreTheBuffer) {
    cutfixture();
    const auto start = buffer();
    for (int dir : {1, -1}) {
        editor_rotateselection(dir);
        EXPECT_EQ(g_editor.selectionrect.w, 2);
        EXPECT_EQ(g_editor.selectionrect.h, 3);
        EXPECT_EQ(g_load.editor4->values[SELECTIONWIDTH], 2);
        EXPECT_EQ(g_load.editor4->values[SELECTIONHEIGHT], 3);
        for (int i = 0; i < 3; ++i)
            editor_rotateselection(dir);
        EXPECT_EQ(buffer(), start);
        EXPECT_EQ(g_editor.selectionrect.w, 3);
    }
}

TEST_F(EditorSelection, AClockwiseTurnTakesRightToDown) {
    cutfixture();
    editor_rotateselection(1);
    auto b = buffer();
    // The rock at (0,0) facing right goes to (h-1-0, 0) = (1, 0), facing down.
    EXPECT_EQ(b[std::make_pair(1, 0)], (std::vector<std::pair<std::string, int>>{{C("rock"), 3}}));
    // The vazu at (0,1) facing down goes to (0, 0), facing left.
    EXPECT_EQ(b[std::make_pair(0, 0)], (std::vector<std::pair<std::string, int>>{{C("vazu"), 2}}));
}

TEST_F(EditorSelection, TwoTurnsEqualBothMirrors) {
    cutfixture();
    editor_rotateselection(1);
    editor_rotateselection(1);
    const auto turned = buffer();
    editor_rotateselection(1);
    editor_rotateselection(1); // back to the start
    editor_flipselection(1);
    editor_flipselection(2);
    EXPECT_EQ(buffer(), turned);
    EXPECT_EQ(g_load.editor4->values[SELECTIONWIDTH], 3);
}

TEST_F(EditorSelection, AMirrorTurnsOnlyTheFacingsAcrossIt) {
    cutfixture();
    editor_flipselection(1);
    auto b = buffer();
    EXPECT_EQ(b[std::make_pair(2, 0)], (std::vector<std::pair<std::string, int>>{{C("rock"), 2}}));
    EXPECT_EQ(b[std::make_pair(1, 0)], (std::vector<std::pair<std::string, int>>{{C("wall"), 1}}));
    EXPECT_EQ(b[std::make_pair(2, 1)], (std::vector<std::pair<std::string, int>>{{C("vazu"), 3}}));
    editor_flipselection(7); // no such mirror: nothing moves
    EXPECT_EQ(buffer(), b);
}

TEST_F(EditorSelection, ResetEmptiesTheBufferAndKeepsThePieces) {
    cutfixture();
    const ObjectId piece = g_editor.selectionrect.cells.begin()->second.front().id;
    editor_resetselectionrect();
    EXPECT_EQ(g_editor.selectionrect.w, 0);
    EXPECT_TRUE(g_editor.selectionrect.cells.empty());
    EXPECT_NE(getobject(piece), nullptr);
}

} // namespace
} // namespace rg
