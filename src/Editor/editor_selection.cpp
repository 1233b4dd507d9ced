/*
 * Lifts units of the current layer off the grid into a buffer held in g_editor.selectionrect,
 * turns or mirrors that buffer, and stamps copies of it back. Cutting files each piece under a key
 * made from its column and row, and keeps the unit's record, hidden, with buffer coordinates in
 * XPOS and YPOS. Turning and mirroring both go through rebuild, which moves pieces and records
 * together. Stamping does not change the buffer, so it can be repeated until a new cut or a reset
 * replaces the contents.
 */
#include "Editor/editor_selection.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

namespace rg {

namespace {

// Keys are col + row * stride(), so a column must stay below the stride or it reads back as part
// of the next row; with 50, column 2 of row 1 is key 52. A quarter turn makes rows into columns,
// so the height is bound by the same limit.
int stride() {
    return g_load.selection_vwidth > 0 ? g_load.selection_vwidth : 50;
}

void writesize(int w, int h) {
    if (!g_load.editor4) return;
    g_load.editor4->values[SELECTIONWIDTH] = w;
    g_load.editor4->values[SELECTIONHEIGHT] = h;
}

// The piece's object follows its new cell and facing in the buffer.
void movepiece(SelectionPiece& p, int col, int row, int dir) {
    p.dir = dir;
    if (ObjectRecord* r = getobject(p.id)) {
        r->values[XPOS] = col;
        r->values[YPOS] = row;
        setfacing(*r, dir);
    }
}

// Rebuilds the buffer with each cell moved by `to` (column, row -> new column, row) and each
// piece's facing changed by `face`.
template <class To, class Face> void rebuild(int w, int h, To to, Face face) {
    SelectionRect& sel = g_editor.selectionrect;
    SelectionRect out{sel.x, sel.y, w, h, {}};
    const int s = stride();
    // The moved cells go into a separate rectangle, since adding to sel.cells while walking it
    // could move a piece twice.
    for (auto& [key, pieces] : sel.cells) {
        const auto [col, row] = to(key % s, key / s);
        for (SelectionPiece p : pieces) {
            movepiece(p, col, row, face(p.dir));
            out.cells[col + row * s].push_back(p);
        }
    }
    sel = std::move(out);
    writesize(w, h);
}

} // namespace

void editor_resetselectionrect() {
    g_editor.selectionrect = {};
}

void editor_setselectionrect(int x, int y, int w, int h, const std::vector<ObjectRecord*>* unitlist,
                             bool doundo) {
    SelectionRect& sel = g_editor.selectionrect;
    sel = SelectionRect{x, y, w, h, {}};
    std::vector<ObjectRecord*> cut;
    if (unitlist) {
        cut = *unitlist;
    } else {
        const int layer = editor_layer();
        for (ObjectRecord* u : g_units.units) {
            const int ux = static_cast<int>(u->values[XPOS]),
                      uy = static_cast<int>(u->values[YPOS]);
            if (u->values[LAYER] == layer && ux >= x && ux < x + w && uy >= y && uy < y + h &&
                u->className != "level")
                cut.push_back(u);
        }
    }
    for (ObjectRecord* u : cut) {
        // The grid cell is read before XPOS and YPOS are overwritten, because removetile below
        // still needs it. A unit at (6, 3) in a rectangle starting at (4, 2) gets column 2, row 1.
        const int ux = static_cast<int>(u->values[XPOS]), uy = static_cast<int>(u->values[YPOS]);
        const int col = ux - x, row = uy - y;
        sel.cells[col + row * stride()].push_back({u->className, static_cast<int>(u->values[LAYER]),
                                                   static_cast<int>(u->values[DIR]), u->fixed});
        u->values[ONLINE] = 2;
        u->values[XPOS] = col;
        u->values[YPOS] = row;
        // Held in the buffer, off the grid: nothing of it is drawn where it was.
        u->visible = false;
        removetile(u->fixed, ux, uy, RemoveFlags{.nodelete = true});
    }
    if (doundo) updateundo_editor();
}

void editor_rotateselection(int dir, ObjectId) {
    const SelectionRect& sel = g_editor.selectionrect;
    const int w = sel.w, h = sel.h;
    rebuild(
        h, w,
        [&](int col, int row) -> std::pair<int, int> {
            // In a 3 x 2 buffer the top-right cell (2, 0) lands on (2 - 1 - 0, 2) = (1, 2), the
            // bottom-right of the new 2 x 3 one.
            if (dir == 1) return {h - 1 - row, col};
            if (dir == -1) return {row, w - 1 - col};
            return {col, row};
        },
        [&](int facing) { return ((facing - dir) % 4 + 4) % 4; });
}

void editor_flipselection(int dir) {
    const SelectionRect& sel = g_editor.selectionrect;
    const int w = sel.w, h = sel.h;
    rebuild(
        w, h,
        [&](int col, int row) -> std::pair<int, int> {
            if (dir == 1) return {w - 1 - col, row};
            if (dir == 2) return {col, h - 1 - row};
            return {col, row};
        },
        [&](int facing) {
            // Only a facing along the mirrored axis changes: a left-right mirror leaves up and
            // down (1 and 3) as they are.
            if ((dir == 1 && (facing == 0 || facing == 2)) ||
                (dir == 2 && (facing == 1 || facing == 3)))
                return rotate(facing);
            return facing;
        });
}

void editor_selectionrect_place(int x, int y, bool ignore_empty) {
    const SelectionRect sel = g_editor.selectionrect; // the stamp only reads it
    const int layer = editor_layer();
    for (int i = 0; i < sel.w; ++i)
        for (int j = 0; j < sel.h; ++j) {
            // With a width of 3 and x = 10, the columns land on 8, 9 and 10.
            const int gx = x + i - (sel.w - 1), gy = y + j - (sel.h - 1);
            if (!inbounds(gx, gy, 1)) continue;
            const ObjectId target = lastonlayer(gx, gy, layer);
            auto cell = sel.cells.find(i + j * stride());
            if (cell != sel.cells.end() && !cell->second.empty()) {
                // Only the first piece of a cell is stamped, even where the cut stacked several.
                const SelectionPiece& p = cell->second.front();
                if (target)
                    changetile(p.cls, gx, gy, layer, p.dir, target);
                else
                    placetile(p.cls, gx, gy, layer, p.dir);
            } else if (target && !ignore_empty) {
                removetile(target, gx, gy);
            }
        }
    updateundo_editor();
}

} // namespace rg
