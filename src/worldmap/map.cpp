#include "worldmap/map.hpp"

namespace rg {

MapState g_map;

} // namespace rg
