#include "turn/vision.hpp"

#include "rules/postrules.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/queries.hpp"

#include <algorithm>

namespace rg {

VisionState g_vision;

namespace {

double gameidof(ObjectId id) {
    const ObjectRecord* r = getobject(id);
    return r ? r->values[ID] : 0;
}

} // namespace

// The 3D view hides the blocked-rule overlays while it is on.
void visionmode(int state, double target, bool noundo, const std::optional<VisionCamera>& camera) {
    ObjectRecord* sd = g_load.spritedata;
    if (!sd || (sd->values[VISION] == 1) == (state == 1)) return;
    if (state == 1) {
        ObjectId first = g_vision.visiontargets.empty() ? 0 : g_vision.visiontargets.front();
        const double cam =
            target == 0.5 ? 0.5 : gameidof(target == 0 ? first : static_cast<ObjectId>(target));
        host_removeblockeffect(0);
        sd->values[VISION] = 1;
        sd->values[CAMTARGET] = cam;
        if (camera) {
            sd->values[XCAMERA] = camera->x;
            sd->values[YCAMERA] = camera->y;
            sd->values[CAMDIR] = camera->dir;
        }
        if (!noundo) addundo(UndoStartVision{cam});
        return;
    }
    const UndoStopVision before{sd->values[CAMTARGET], sd->values[XCAMERA], sd->values[YCAMERA],
                                sd->values[CAMDIR]};
    host_loop("clearedges", 1);
    host_loop("roomsize", 1);
    g_vision.visiontargets.clear();
    for (ObjectRecord* unit : g_units.units)
        if (unit->unit.colour)
            host_setcolour(unit->fixed, unit->unit.colour->col, unit->unit.colour->row);
    sd->values[VISION] = 0;
    if (camera) {
        sd->values[XCAMERA] = camera->x;
        sd->values[YCAMERA] = camera->y;
        sd->values[CAMDIR] = camera->dir;
    }
    if (!noundo) addundo(before);
    ruleblockeffect();
}

void changevisiontarget(ObjectId skip) {
    ObjectRecord* sd = g_load.spritedata;
    if (!sd) return;
    const auto& targets = g_vision.visiontargets;
    if (targets.empty()) {
        visionmode(0, 0);
        return;
    }
    const double current = sd->values[CAMTARGET];
    auto it = std::find_if(targets.begin(), targets.end(),
                           [current](ObjectId id) { return gameidof(id) == current; });
    const size_t next =
        it == targets.end() ? 0 : (static_cast<size_t>(it - targets.begin()) + 1) % targets.size();
    const double after = targets[next] == skip ? 0.5 : gameidof(targets[next]);
    sd->values[CAMTARGET] = after;
    addundo(UndoVisionTarget{current, after});
    g_undo.updateundo = true;
}

void updatevisiontargets() {
    std::vector<ObjectId> targets;
    for (ObjectRecord* unit : g_units.units) {
        const int x = static_cast<int>(unit->values[XPOS]),
                  y = static_cast<int>(unit->values[YPOS]);
        if (hasfeature(getname(*unit), "is", "3d", unit->fixed, x, y))
            targets.push_back(unit->fixed);
    }
    g_vision.visiontargets = targets;
    ObjectRecord* sd = g_load.spritedata;
    if (!sd || sd->values[VISION] != 1) return;
    if (targets.empty()) {
        visionmode(0, 0);
        return;
    }
    const double current = sd->values[CAMTARGET];
    for (ObjectId id : targets) {
        const ObjectRecord* unit = getobject(id);
        if (unit && !unit->flags[DEAD] && unit->values[ID] == current) return;
    }
    sd->values[CAMTARGET] = gameidof(targets.front());
}

void setupvision_wall(ObjectId id) {
    const ObjectRecord* unit = getobject(id);
    if (!unit || unit->flags[DEAD]) return;
    const ObjectId wall = host_specialcreate(unit->className);
    ObjectRecord* copy = getobject(wall);
    if (!copy) return;
    copy->values[ONLINE] = 4;
    copy->values[VISUALSTYLE] = id;
    copy->scaleX = unit->scaleX;
    copy->scaleY = unit->scaleY;
    copy->values[XPOS] = unit->values[XPOS];
    copy->values[YPOS] = unit->values[YPOS];
    copy->values[TILING] = unit->values[TILING];
    copy->strings[COLOUR] = unit->strings[COLOUR];
    copy->strings[CLEARCOLOUR] = unit->strings[CLEARCOLOUR];
    for (int s = 1; s <= 3; ++s)
        copy->strings[s] = unit->strings[s];
    g_vision.wallcopies.push_back(wall);
}

} // namespace rg
