// Map cursors: the units that walk a map's paths and stand on level entrances.
#pragma once

#include "host/object.hpp"

namespace rg {

// Puts the cursor unit that carries the game id back on the cell with the facing, as undo
// needs it. The level under it is looked up again on the next frame (CURSOR_ONLEVEL -1).
// Cursor movement itself, and finding the level under a cursor, belong to the full map pass.
void mapcursor_set(int x, int y, int dir, int gameid);

// Moves the map cursors after a move with the key's offsets and direction. Until the map pass
// exists it changes nothing.
void mapcursor_move(int ox, int oy, int dir);

// Enters the one open level under the map cursors: its entrance id goes to value slot 1 of
// the vars record and the host's "enterlevel" step runs.
void mapcursor_enter(ObjectId varsid);

} // namespace rg
