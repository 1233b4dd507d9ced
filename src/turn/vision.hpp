// The 3D view's state.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <vector>

namespace rg {

struct VisionState {
    std::vector<ObjectId> visiontargets; // units the 3D camera may follow
    std::vector<ObjectId> wallcopies;    // upright copies of wall-like units
};
extern VisionState g_vision;

// Where a free camera stands when the view is switched.
struct VisionCamera {
    int x = 0, y = 0, dir = 0;
};

// Switches the 3D view on (1) or off (0). target: an object id, 0 for the first 3D unit, 0.5
// for a free camera. With noundo no "startvision"/"stopvision" line is written.
void visionmode(int state, double target, bool noundo = false,
                const std::optional<VisionCamera>& camera = {});
// Moves the 3D camera to the next 3D unit.
void changevisiontarget(ObjectId skip = 0);
// Rebuilds the 3D camera's targets from the units that are 3D; the camera stays on its unit
// while that one is still a target, and the view closes when none is left.
void updatevisiontargets();
// Makes the upright wall copy of a unit for the 3D view.
void setupvision_wall(ObjectId id);

} // namespace rg
