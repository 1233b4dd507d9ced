// Motion by rules once the keypress movement is over: FOLLOW, BACK, TELE and SHIFT after
// every move, and the gravity of FALL, FALLRIGHT, FALLUP and FALLLEFT at the end of a turn.
#pragma once

namespace rg {

// The after-move pass. At level start only the FOLLOW facing runs, without undo lines.
void moveblock(bool levelstart = false);

// The gravity pass: fallers move cell by cell until nothing can fall further. At most 6000
// steps in one call; a level that needs more is wiped as an infinite loop.
void fallblock();

// The step budget of one gravity pass.
inline constexpr int FALL_LIMIT = 6000;

} // namespace rg
