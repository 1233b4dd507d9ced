// The pointer as the front end last saw it, for game logic that reacts to the mouse. The
// front end writes it once per frame; without a window it stays at "nowhere, no button".
#pragma once

namespace rg {

struct PointerState {
    double x = -1, y = -1;      // in the room's pixels (the units' display positions)
    int cellx = -1, celly = -1; // the room cell under it, -1 when outside the room
    bool left = false, right = false, middle = false;
};

const PointerState& host_pointer();

} // namespace rg
