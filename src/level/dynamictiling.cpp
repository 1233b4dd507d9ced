#include "level/dynamictiling.hpp"

namespace rg {

TilingState g_tiling;

} // namespace rg
