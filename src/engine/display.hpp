// What a front end needs to draw the level that the object store alone does not say: the
// room's size and place in pixels, the background colour, the room's rotation, and while the
// 3D view is on where and how each object is drawn in it.
#pragma once

#include "host/input.hpp"
#include "host/object.hpp"

#include <optional>
#include <string>
#include <utility>

namespace rg {

struct DisplayView {
    int roomw = 0, roomh = 0;        // cells, border ring included
    double tilesize = 24;            // pixels of one cell in display positions
    double xoffset = 0, yoffset = 0; // pixel position of the room's top-left corner
    PaletteColour background{0, 4};
    bool dim = false;                // the background is shown dimmed
    double screenw = 0, screenh = 0; // the screen the room lies on, in display pixels
    double rotation = 0;             // degrees the room is turned, counter-clockwise
    bool vision = false;             // the 3D view is on
    std::string palette;             // the palette file the level chose ("" for the game's)
};

DisplayView engine_displayview();

// Where the host draws an object, in the room's pixels: a unit on the room's grid stands at
// the centre of the cell it was last written to (the game moves units by their cell only);
// any other object where its display position says. Nothing for a unit that has left play
// (a DONE unit flown away).
// Objects of the room turn with it.
std::optional<std::pair<double, double>> engine_drawposition(const ObjectRecord& r, bool unit);
// Whether the level on screen is being edited (not played, nor tried from the editor).
bool engine_editing();

// Whether the front ends draw a visible unit: a level entrance still hidden on its map waits until
// the map reveals it, except in the editor, which shows every entrance.
bool engine_unitshown(const ObjectRecord& r);

// What a level entrance shows on its tile: its number, its letter (0 is "a"), or as many
// dots as its number; nothing for no symbol, a custom icon or a unit that is no entrance.
struct EntranceSymbol {
    std::string text; // the number or the letter
    int dots = 0;
    bool empty() const { return text.empty() && dots <= 0; }
};
EntranceSymbol engine_entrancesymbol(const ObjectRecord& r);

// The centre of a room cell in the room's pixels, turned and zoomed as the room is.
std::pair<double, double> engine_cellcentre(double x, double y);

// The perspective shape of an object in the 3D view, as fractions of its square: the widths
// of its top and bottom edges, the heights of its left and right edges, and where the top and
// bottom edges are centred across it. The flat shape is the whole square.
struct ViewShape {
    double topw = 1, bottomw = 1, lefth = 1, righth = 1, topc = 0.5, bottomc = 0.5;
    bool operator==(const ViewShape&) const = default;
};

enum class ViewRole {
    Flat,      // drawn as in the flat view, over the 3D picture (texts, wipes, the interface)
    Projected, // placed by the projection: screen position, scale, depth, shape and fog
    Hidden,    // not part of this frame's picture
    GridLine,  // a line of the floor grid
};

struct ViewPlace {
    ViewRole role = ViewRole::Flat;
    double depth = 0; // the projection's depth: the deeper, the earlier drawn
    ViewShape shape;
    std::optional<PaletteColour> colour; // the colour the projection gave, if any
    int fog = 0;                         // 0 clear to 255 gone in the distance
};

// How an object takes part in the 3D view's picture (only asked while the view is on). The
// camera's own unit is not drawn: the view is its eyes.
ViewPlace engine_viewplace(const ObjectRecord& r, bool unit);
// The shape written in an object's shader values; the flat shape when they do not read as
// eight numbers.
ViewShape parseviewshape(const std::string& text);

// The front end reports the pointer here; host_pointer reads it back.
void engine_setpointer(const PointerState& pointer);

} // namespace rg
