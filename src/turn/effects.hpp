// Per-property visual effects, particle bursts and the level's own colours.
#pragma once

#include "host/object.hpp"

#include <map>
#include <string>
#include <vector>

namespace rg {

struct LevelData {
    std::vector<PaletteColour> colours;
    int currcolour = 0;
};

// The level's background as the passes last set it.
struct Background {
    PaletteColour colour{0, 4};
    bool dim = false;
};

struct EffectsState {
    LevelData leveldata;
    Background background;
    std::vector<ObjectId> decors; // "Level_decor" objects attached to units
};
extern EffectsState g_effects;

// Removes every decoration object of the level; the decoration pass makes them again.
void effects_decors();

// Sets the level's background to a palette cell, at full strength or dimmed.
void backcolour(PaletteColour colour, bool dim);

// Asks the host for a burst of `count` particles of a kind at a cell. With zoom_ 1 (x, y) is
// a room cell drawn under the room's zoom and rotation; with 0 it counts tiles from the
// room's screen offset, unzoomed.
void particles(const std::string& name, double x, double y, int count, PaletteColour colour,
               int layer_ = 1, int zoom_ = 1);
// Makes a burst's particle objects (class "effect_" + name) from the values of a burst
// request.
void doparticles(const std::string& name, double x, double y, int count, int c1, int c2,
                 int layer_ = 1, int zoom_ = 1);

} // namespace rg
