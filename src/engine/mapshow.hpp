// What a map says beside its units while the player looks around it: the number and name of
// the level under the cursor, the text of a sign the player stands at, and how much a locked
// gate next to the cursor still asks for.
#pragma once

#include "host/object.hpp"

#include <string>
#include <unordered_map>

namespace rg {

// One frame on a map, after the cursors have followed their stops.
void mapshow_frame();

// A map was built: nothing of the last one is shown any more.
void mapshow_reset();
// The sign text shown now ("" for none), its parts joined by "=".
const std::string& mapshow_sign();

// How the front ends draw a map's own pieces, whatever objects stand for them: a stretch of
// path with the sides it joins (1 right, 2 up, 4 left, 8 down: a path, an entrance or a gate
// beside it), a level entrance with a number, letter or dots as a level's icon, and a cursor
// as a frame around its cell. Off a map and in the editor there are none.
struct MapPiece {
    enum class Kind { Path, Level, Cursor } kind = Kind::Path;
    int joins = 0;
};
std::unordered_map<ObjectId, MapPiece> mapshow_pieces();

} // namespace rg
