// What a map says beside its units while the player looks around it: the number and name of
// the level under the cursor, the text of a sign the player stands at, and how much a locked
// gate next to the cursor still asks for.
#pragma once

#include <string>

namespace rg {

// One frame on a map, after the cursors have followed their stops.
void mapshow_frame();

// A map was built: nothing of the last one is shown any more.
void mapshow_reset();
// The sign text shown now ("" for none), its parts joined by "=".
const std::string& mapshow_sign();

} // namespace rg
