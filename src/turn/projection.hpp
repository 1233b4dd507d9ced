// The 3D view's projection: every frame while the view is on, the units and border edges
// near the camera and ahead of it are placed by depth and sideways offset, scaled, shaped
// and fogged; the rest is parked off screen. Also the floor grid of the view.
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

inline constexpr double VISION_SCALELIMIT = 13;
// Cells seen on either axis from the camera.
inline constexpr int VISION_RANGE = 8;
// Where an object out of view is drawn.
inline constexpr double VISION_PARK = -24;
// The perspective shape of an object drawn flat.
inline constexpr const char* FLAT_SHADER = "1.0,1.0,1.0,1.0,0.5,0.5,0.5,0.5";

// Host entry, every frame while the view is on.
void extrarender();
// Whether an offset (dx, dy) cells from the camera is in view for the facing cd (0..3,
// fractional while turning).
bool cullvision(double dx, double dy, double cd);

// The camera and the screen as one frame of the projection sees them.
struct ViewFrame {
    double cx = 0, cy = 0;   // the camera's cell less half the room size
    double cdir = 0;         // the camera's facing
    double mx = 0, my = 0;   // the screen's centre in pixels
    double mtx = 0, mty = 0; // half the room size
    double scalelimit = VISION_SCALELIMIT;
};
// The frame of the camera as the spritedata record holds it now.
ViewFrame viewframe();
// Places one object by its depth; true when it is in view.
bool extrarender_do(ObjectRecord& unit, const ViewFrame& view, bool setcolour = true);
// The scale of an object at depth z under a scale limit.
double visionscale(double z, double scalelimit = VISION_SCALELIMIT);
// The display frame of an auto-tiled floor object with the camera facing d.
void visiontiling(ObjectRecord& unit, int d);
// Host entry: lays out the lines of the floor grid.
void grid_3d();

} // namespace rg
