// The editor's drawing tools: the brush over a list of cells, flood fill, the steps of a
// line, shifting the whole level, turning units cell by cell and deleting one object.
#pragma once

#include "host/object.hpp"

#include <string>
#include <utility>
#include <vector>

namespace rg {

using Cell = std::pair<int, int>;

// Applies the brush (an object class, "" to erase) to each playfield cell of the list.
void placetile_table(const std::string& name, const std::vector<Cell>& cells, int z, int dir);
// Fills the region of cells connected (not diagonally) to (x, y) that match it on layer z:
// units of the start cell's class, or empty cells. With test only marks the targets.
void flood_fill(const std::string& name, int x, int y, int z, int dir, bool test = false);

struct LineStep {
    bool at_end = false;   // the line is done (or left the room)
    bool new_tile = false; // (cx, cy) is a new cell of the line
    int cx = 0, cy = 0;
};
// One step of a line: the cell the point (currx, curry) has reached.
LineStep editor_drawline(double currx, double curry, int endx, int endy, int oldx, int oldy);

// Shifts every unit one cell in a direction, wrapping inside the playfield, and rebuilds the
// tile map. Unless undoing, it is one undo step of its own.
void editor_moveall(int dir, bool undoing = false);
// Has the host turn the units of every occupied playfield cell on the current layer.
void editor_massdir();
// Deletes one object outright: no undo entry, the tile map untouched.
void editordelete(ObjectId id);

} // namespace rg
