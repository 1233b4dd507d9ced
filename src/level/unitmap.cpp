#include "level/unitmap.hpp"

namespace rg {

UnitMapState g_unitmap;

} // namespace rg
