#include "worldmap/mapcursor.hpp"

#include "host/object.hpp"
#include "level/constants.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

namespace rg {

void mapcursor_set(int x, int y, int dir, int gameid) {
    ObjectRecord* cursor = getobject(getunitid(gameid));
    if (!cursor) return;
    // Written straight into the slots: putting a cursor back is no move, so it writes no
    // undo line and nudges nothing.
    const int oldx = static_cast<int>(cursor->values[XPOS]);
    const int oldy = static_cast<int>(cursor->values[YPOS]);
    cursor->values[XPOS] = x;
    cursor->values[YPOS] = y;
    cursor->values[DIR] = dir;
    cursor->values[POSITIONING] = 0;
    cursor->values[CURSOR_ONLEVEL] = -1;
    updateunitmap(cursor->fixed, oldx, oldy, x, y, cursor->strings[UNITNAME]);
}

void mapcursor_move(int, int, int) {}

} // namespace rg
