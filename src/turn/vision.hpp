// The 3D view's state.
#pragma once

#include "host/object.hpp"

#include <vector>

namespace rg {

struct VisionState {
    std::vector<ObjectId> visiontargets; // units the 3D camera may follow
};
extern VisionState g_vision;

// Moves the 3D camera to the next 3D unit. The 3D view is not built yet, so no unit is ever a
// camera target and there is nothing to move.
void changevisiontarget(ObjectId skip = 0);

} // namespace rg
