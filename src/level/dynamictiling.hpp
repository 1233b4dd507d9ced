// Tiling by neighbours and animation frames.
#pragma once

#include "host/object.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace rg {

struct TilingState {
    std::map<std::string, bool> specialtiling; // object class -> has special frames; "exists"
};
extern TilingState g_tiling;

// The frame (0..31) a unit of the name would show on the cell, and whether it is a frame of
// the second special-tiling set. Changes nothing.
std::pair<int, bool> dynamictile(ObjectId id, int x, int y, const std::string& name);
// Re-tiles a unit of tiling style 1 and the units of its name around it.
void dynamic(ObjectId id);
// Re-tiles every style 1 unit around a cell (the cell itself is left alone).
void dynamicat(int x, int y);
// Re-tiles every tiled unit of the level.
void dynamictiling();
void setspecialtiling(const std::string& cls, bool flag);
// The special frame 16..46 for the neighbours (in `dirs_diagonals_` order) and the
// orthogonal mask, or the mask when no pattern applies.
int handlespecialtiling(const std::array<bool, 8>& neighbours, int mask);
// One step of the host's animation timer for the animated units.
void animate();
// Turns the facing images to the camera while the 3D view is on (or when forced).
void updateanimations(std::optional<double> camdir = {}, bool force = false);

} // namespace rg
