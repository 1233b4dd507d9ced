/*
 * Keeps three things in step for the 3D view: the camera slots in g_load.spritedata, the candidate
 * list in g_vision and the host's projection. visionmode starts or stops the view,
 * changevisiontarget steps along the candidate list as it stands, and updatevisiontargets rebuilds
 * that list from the rules first; the last two can end the view through visionmode. CAMTARGET
 * holds a game id while the candidate list holds object ids, so host_getfixed and gameidof
 * translate between them.
 */
#include "turn/vision.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/postrules.hpp"
#include "rules/queries.hpp"

#include <algorithm>
#include <cmath>

namespace rg {

VisionState g_vision;

namespace {

// Dereferences spritedata unchecked, so visionmode, changevisiontarget and updatevisiontargets
// return early when it is null.
double& sprite(int slot) {
    return g_load.spritedata->values[slot];
}

int gameidof(const ObjectRecord& unit) {
    return static_cast<int>(unit.values[ID]);
}

// A camera target that names a unit: a whole game id above 0 (0 is none, 0.5 a free camera).
bool isunittarget(double target) {
    return target > 0 && target == std::floor(target);
}

// The 3D units, once per holding rule, in rule order.
std::vector<ObjectId> threedunits() {
    return findallfeature("", "is", "3d", true).ids;
}

void writeline(const UndoLine& line) {
    addundo(line);
    g_undo.updateundo = true;
}

// The camera's last unit leaves the view: drawn out of sight at its plain size.
void park(ObjectRecord& unit) {
    unit.x = -24;
    unit.y = -24;
    unit.scaleX = 1;
    unit.scaleY = 1;
}

// The previous camera unit, when a registered unit still carries its game id.
void parkprevious(double current) {
    // 0 and 0.5 name no unit; without this test the cast below would cut 0.5 down to id 0.
    if (!isunittarget(current)) return;
    for (ObjectRecord* unit : g_units.units)
        if (gameidof(*unit) == static_cast<int>(current)) {
            park(*unit);
            return;
        }
}

void pointcamera(const ObjectRecord& unit) {
    host_updatevision(unit.values[DIR]);
    host_updatevisionpos(unit.values[XPOS], unit.values[YPOS]);
}

VisionCamera currentcamera() {
    return {static_cast<int>(std::lround(sprite(XCAMERA))),
            static_cast<int>(std::lround(sprite(YCAMERA))),
            static_cast<int>(std::lround(sprite(CAMDIR)))};
}

void startvision(double target, bool noundo, const std::optional<VisionCamera>& camera) {
    g_vision.visiontargets.clear();
    if (target == 0) {
        g_vision.visiontargets = threedunits();
        if (!g_vision.visiontargets.empty()) target = g_vision.visiontargets.front();
    }
    if (target != 0) {
        g_vision.funnywalls.clear();
        double lineid = 0.5;
        if (target != 0.5) {
            const ObjectRecord* unit = getobject(static_cast<ObjectId>(target));
            // The undo line takes the unit's game id, not the object id passed as target. A target
            // with no object gives 0 and leaves the camera slots as they were.
            lineid = unit ? gameidof(*unit) : 0;
            if (unit) {
                sprite(CAMTARGET) = lineid;
                sprite(XCAMERA) = unit->values[XPOS];
                sprite(YCAMERA) = unit->values[YPOS];
                sprite(CAMDIR) = unit->values[DIR];
                host_setupvision(unit->fixed);
            }
        } else if (camera) {
            sprite(CAMTARGET) = 0.5;
            sprite(XCAMERA) = camera->x;
            sprite(YCAMERA) = camera->y;
            sprite(CAMDIR) = camera->dir;
            host_setupvision(0.5);
        }
        host_removeblockeffect(0);
        updateanimations(std::nullopt, true);
        if (!noundo) writeline(UndoStartVision{lineid});
    }
    sprite(VISION) = 1;
}

void stopvision(bool noundo) {
    host_loop("clearedges", 1);
    host_loop("roomsize", 1);
    host_resetobjectpos();
    g_vision.visiontargets.clear();
    // Has to come before CAMTARGET is zeroed below, because the line stores the camera's unit,
    // place and direction.
    if (!noundo)
        writeline(
            UndoStopVision{sprite(CAMTARGET), sprite(XCAMERA), sprite(YCAMERA), sprite(CAMDIR)});
    g_vision.funnywalls.clear();
    host_closevision();
    dynamictiling();
    ruleblockeffect();
    sprite(CAMTARGET) = 0;
    // Colouring every unit again from its own colour drops the fog of depth.
    for (ObjectRecord* unit : g_units.units) {
        const PaletteColour c = unit->unit.colour.value_or(PaletteColour{0, 3});
        host_setcolour(unit->fixed, c.col, c.row);
    }
    sprite(VISION) = 0;
}

// The candidate after the current camera unit, the first after the last. Without a current
// unit the first one; 0 when the current unit is no candidate (it is no longer 3D).
ObjectId nextcandidate(double current) {
    const std::vector<ObjectId>& targets = g_vision.visiontargets;
    // With candidates 7, 9, 12 and the camera on object 9 the result is 12, and from 12 it wraps
    // to 7. A free camera (0.5) or none (0) gives 7. The list must not be empty, as front() is
    // read unchecked.
    const ObjectId now = isunittarget(current) ? host_getfixed(static_cast<int>(current)) : 0;
    if (!now) return targets.front();
    auto it = std::find(targets.begin(), targets.end(), now);
    if (it == targets.end()) return 0;
    ++it;
    return it == targets.end() ? targets.front() : *it;
}

} // namespace

// Only a real change between off and on runs the setup or teardown, so a repeated call writes no
// second undo line.
void visionmode(int state, double target, bool noundo, const std::optional<VisionCamera>& camera) {
    if (!g_load.spritedata) return;
    const bool on = sprite(VISION) == 1;
    if (state == 1 && !on)
        startvision(target, noundo, camera);
    else if (state == 0 && on)
        stopvision(noundo);
    else
        sprite(VISION) = state;
}

void changevisiontarget(ObjectId skip) {
    if (!g_load.spritedata) return;
    const double current = sprite(CAMTARGET);
    double after = 0;
    if (g_vision.visiontargets.empty()) {
        sprite(CAMTARGET) = 0;
    } else if (const ObjectId next = nextcandidate(current); next == 0) {
        // The view ends before CAMTARGET is reset, so its undo line still records the old camera.
        // `after` stays 0, which sends the old unit to parkprevious below.
        visionmode(0, 0, false, currentcamera());
        sprite(CAMTARGET) = 0;
    } else if (next == skip) {
        // The unit being removed would come next: no other 3D unit is left, so the camera
        // stays where it is, belonging to no unit.
        after = 0.5;
        sprite(CAMTARGET) = 0.5;
    } else {
        if (const ObjectRecord* unit = getobject(next)) {
            after = gameidof(*unit);
            pointcamera(*unit);
        }
        sprite(CAMTARGET) = after;
    }
    // A lone candidate wraps round to itself; `after` then equals `current`, and the unit is not
    // parked because it still holds the camera.
    if (after != current) parkprevious(current);
    writeline(UndoVisionTarget{current, after});
}

void updatevisiontargets() {
    if (!g_load.spritedata) return;
    g_vision.visiontargets = threedunits();
    // Read before visionmode can zero CAMTARGET, since the parking at the end needs the old id.
    const double current = sprite(CAMTARGET);
    const ObjectRecord* camera = nullptr;
    for (ObjectId id : g_vision.visiontargets) {
        const ObjectRecord* unit = getobject(id);
        // A free camera's 0.5 equals no whole game id, so the search finds nothing and the first
        // candidate is tried instead.
        if (unit && !unit->flags[DEAD] && gameidof(*unit) == current) {
            camera = unit;
            break;
        }
    }
    if (!camera && !g_vision.visiontargets.empty())
        camera = getobject(g_vision.visiontargets.front());
    // The fallback candidate was picked without looking at DEAD, so it is tested here.
    if (camera && !camera->flags[DEAD]) {
        sprite(CAMTARGET) = gameidof(*camera);
        pointcamera(*camera);
    } else if (sprite(VISION) == 1 && sprite(CAMTARGET) != 0.5) {
        visionmode(0, 0, false, currentcamera());
    }
    const double after = camera ? gameidof(*camera) : 0;
    if (after != current && current != 0 && isunittarget(current))
        if (ObjectRecord* previous = getobject(host_getfixed(static_cast<int>(current))))
            park(*previous);
}

void setupvision_wall(ObjectId id) {
    const ObjectRecord* unit = getobject(id);
    if (!unit || unit->flags[DEAD]) return;
    const ObjectId wall = host_specialcreate(unit->className);
    ObjectRecord* copy = getobject(wall);
    if (!copy) return;
    copy->values[ONLINE] = 4;
    // Holds the source unit's object id, which ties the copy back to the unit it stands for.
    copy->values[VISUALSTYLE] = id;
    copy->scaleX = unit->scaleX;
    copy->scaleY = unit->scaleY;
    copy->values[XPOS] = unit->values[XPOS];
    copy->values[YPOS] = unit->values[YPOS];
    copy->values[TILING] = unit->values[TILING];
    copy->strings[COLOUR] = unit->strings[COLOUR];
    copy->strings[CLEARCOLOUR] = unit->strings[CLEARCOLOUR];
    for (int s = 1; s <= 3; ++s)
        copy->setstring(s, unit->strings[s]);
    // startvision empties this list whenever it has a target, so a copy stays listed only if it is
    // made after the view was started.
    g_vision.funnywalls.push_back(wall);
}

} // namespace rg
