// The unlock animations of a map, played frame by frame once the player comes back from a
// won level: the prize, the reveal of hidden chains, the neighbours opening, the map clear
// with its visits of the maps that show the cleared one, and the opening of pending gates.
//
// The state is generaldata2 UNLOCK with its frame counter UNLOCKTIMER and MAPCLEAR; the host
// calls, once per frame, the one step that owns the current state (2 and 3 unlockeffect, 4 to
// 6 mapunlock, 7 gateunlock) with the id of generaldata2. Every step adds 1 to the counter
// before it reads it, so the timelines count frames. The reveal lives in g_map.hiddenmap and
// the map clear's visits in g_map.matches.
#pragma once

#include "host/object.hpp"

#include <vector>

namespace rg {

// The unlock after a win (UNLOCK 2) and the waves of a hidden reveal (UNLOCK 3).
void unlockeffect(ObjectId dataid);
// The map clear: reading the maps to visit (4), visiting them (5), coming back (6).
void mapunlock(ObjectId dataid);
// Once a map clear's screen transition covers the screen: goes on to the next map to visit,
// or back to the cleared map. The cursors are hidden while the visits run.
void mapunlock_transition(ObjectId dataid, const std::vector<ObjectId>& cursors);
// The opening of the pending gates of g_map.gatelist (UNLOCK 7).
void gateunlock(ObjectId dataid);
// A prize reached its end: a glow on its cell and the rule sound.
void prizeget(ObjectId id);

} // namespace rg
