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
};
extern EffectsState g_effects;

} // namespace rg
