// The interaction pass: what units do to each other once a turn's movement is over.
#pragma once

#include "host/object.hpp"

// The status pass lives in turn/status.hpp; callers that reached it through here still do.
#include "turn/status.hpp"

#include <vector>

namespace rg {

// The interaction pass at the end of a turn: DONE, MORE, PLAY, HOLD, SINK, BOOM, WEAK, MELT
// and HOT, DEFEAT, SHUT and OPEN, EAT, MAKE, BONUS, END and WIN, the out-of-bounds removal and
// CRASH, in that order, then the removal sound. `small` leaves out DONE, MORE, MAKE, BONUS,
// END and CRASH. Wins and ends are reported to the host and the pass goes on: later player
// units may report again.
void block(bool small = false);

// Removes every listed unit not yet removed this turn (each once, however often listed) and
// empties the list. Returns the sound flag: true when the list held anything, or when
// `soundflag` already was. `simultaneous` releases the HAS contents of all of them before any
// is removed, so that units destroyed together all leave what they hold.
bool handledels(std::vector<ObjectId>& dels, bool soundflag, bool simultaneous = false);

// The unit leaves play but its object stays: the host flies it away (DONE), undo brings it
// back.
void flyaway(ObjectRecord& unit);

} // namespace rg
