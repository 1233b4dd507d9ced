// Per-property visual effects and the level's own colours.
#pragma once

#include "host/object.hpp"

#include <map>
#include <vector>

namespace rg {

struct LevelData {
    std::vector<PaletteColour> colours;
    int currcolour = 0;
};

struct EffectsState {
    LevelData leveldata;
    std::map<int, int> funnywalls;
    std::vector<ObjectId> decors; // "Level_decor" objects attached to units
};
extern EffectsState g_effects;

// Removes every decoration object of the level; the decoration pass makes them again.
void effects_decors();

} // namespace rg
