// Ambient level particles: a level may name a kind (bubbles, snow, rain, ...) whose
// particles the host spreads over the screen when it builds the level.
#pragma once

#include <string>

namespace rg {

// Host entry when a level is built: makes the kind's "Level_particle" objects at random
// points of the screen. A kind that does not exist is reported to the host's log.
void levelparticles(const std::string& name);

} // namespace rg
