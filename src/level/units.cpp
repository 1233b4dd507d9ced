#include "level/units.hpp"

namespace rg {

UnitsState g_units;

} // namespace rg
