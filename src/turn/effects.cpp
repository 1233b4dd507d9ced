#include "turn/effects.hpp"

namespace rg {

EffectsState g_effects;

} // namespace rg
