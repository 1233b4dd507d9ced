#include "turn/effects.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"

namespace rg {

EffectsState g_effects;

void effects_decors() {
    for (ObjectId id : g_effects.decors)
        host_cleanremove(id);
    g_effects.decors.clear();
    for (ObjectRecord* unit : g_units.units)
        unit->strings[DECOR] = "";
}

} // namespace rg
