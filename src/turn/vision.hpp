// The 3D view: switching it on and off with its undo lines, the camera candidates (the units
// that are 3D) and the choice of the camera unit among them. Drawing the view is the host's.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <unordered_set>
#include <vector>

namespace rg {

struct VisionState {
    std::vector<ObjectId> visiontargets; // the 3D units, in rule order: camera candidates
    std::vector<ObjectId> funnywalls;    // upright copies of wall-like units
    // Border edges whose drawn cell the projection has started from where they stand (edges
    // are no registered units, so nothing else sets it).
    std::unordered_set<ObjectId> drawnedges;
};
extern VisionState g_vision;

// Where a free camera stands when the view is switched on.
struct VisionCamera {
    int x = 0, y = 0, dir = 0;
};

// Switches the 3D view on (1) or off (0). target: the camera unit's object id, 0 to take the
// first 3D unit, 0.5 for a free camera standing where `camera` says. With noundo no
// "startvision"/"stopvision" line is written. Switching to the state the view is in only
// stores the state.
void visionmode(int state, double target = 0, bool noundo = false,
                const std::optional<VisionCamera>& camera = {});
// Hands the camera to the next 3D unit, after the last to the first. `skip` is a unit that
// must not take it (the camera unit being removed): then a free camera stays where it was.
void changevisiontarget(ObjectId skip = 0);
// Rebuilds the camera candidates from the units that are 3D now; the camera stays on its unit
// while that one is still 3D and not DEAD, else goes to the first candidate, and the view
// ends when there is none (unless the camera is a free one).
void updatevisiontargets();
// Makes the upright wall copy of a unit for the 3D view.
void setupvision_wall(ObjectId id);

} // namespace rg
