// What a front end needs to draw the level that the object store alone does not say: the
// room's size and place in pixels and the background colour.
#pragma once

#include "host/input.hpp"
#include "host/object.hpp"

#include <optional>
#include <utility>

namespace rg {

struct DisplayView {
    int roomw = 0, roomh = 0;        // cells, border ring included
    double tilesize = 24;            // pixels of one cell in display positions
    double xoffset = 0, yoffset = 0; // pixel position of the room's top-left corner
    PaletteColour background{0, 4};
    bool dim = false; // the background is shown dimmed
};

DisplayView engine_displayview();

// Where the host draws an object, in the room's pixels: a unit on the room's grid stands at
// the centre of the cell it was last written to (the game moves units by their cell only);
// any other object where its display position says. Nothing for a unit that has left play
// (a DONE unit flown away).
std::optional<std::pair<double, double>> engine_drawposition(const ObjectRecord& r, bool unit);

// The front end reports the pointer here; host_pointer reads it back.
void engine_setpointer(const PointerState& pointer);

} // namespace rg
