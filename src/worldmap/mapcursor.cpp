#include "worldmap/mapcursor.hpp"

#include "host/host.hpp"
#include "host/object.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/queries.hpp"

#include <algorithm>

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

void mapcursor_enter(ObjectId varsid) {
    ObjectRecord* vars = getobject(varsid);
    if (!vars || !g_load.generaldata || g_load.generaldata->values[IGNORE] != 0) return;
    const std::vector<ObjectRecord*> cursors = getunitswitheffect("select");
    std::vector<ObjectId> choices;
    for (const ObjectRecord* c : cursors)
        for (ObjectId id :
             findallhere(static_cast<int>(c->values[XPOS]), static_cast<int>(c->values[YPOS]))) {
            const ObjectRecord* u = getobject(id);
            if (!u || std::find(cursors.begin(), cursors.end(), u) != cursors.end()) continue;
            if (!u->strings[U_LEVELFILE].empty() && u->values[COMPLETED] > 1) choices.push_back(id);
        }
    if (choices.size() != 1) return;
    g_load.generaldata2->values[UNLOCK] = 0;
    g_load.generaldata2->values[UNLOCKTIMER] = 0;
    vars->values[1] = static_cast<double>(choices.front());
    host_loop("enterlevel", 1);
}

} // namespace rg
