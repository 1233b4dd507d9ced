// The 3D view's state.
#pragma once

#include "host/object.hpp"

#include <vector>

namespace rg {

struct VisionState {
    std::vector<ObjectId> visiontargets; // units the 3D camera may follow
};
extern VisionState g_vision;

} // namespace rg
