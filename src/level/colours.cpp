#include "level/colours.hpp"

namespace rg {

ColoursState g_colours;

} // namespace rg
