// The selection rectangle: the units of a rectangle of the current layer cut into a buffer,
// turned or mirrored there, and stamped back as often as wanted.
#pragma once

#include "host/object.hpp"

#include <vector>

namespace rg {

void editor_resetselectionrect();
// Cuts the units of the current layer in the w x h rectangle at (x, y) (entrances stay), or
// the units given. Closes the undo group unless told not to.
void editor_setselectionrect(int x, int y, int w, int h,
                             const std::vector<ObjectRecord*>* unitlist = nullptr,
                             bool doundo = true);
// A quarter turn of the buffer: 1 clockwise, -1 counter-clockwise.
void editor_rotateselection(int dir, ObjectId placerid = 0);
// Mirrors the buffer: 1 left-right, 2 top-bottom.
void editor_flipselection(int dir);
// Stamps the buffer with its bottom-right cell on (x, y); with ignore_empty the buffer's
// empty cells leave the grid alone. One undo step.
void editor_selectionrect_place(int x, int y, bool ignore_empty = false);

} // namespace rg
