#include "turn/convert.hpp"

namespace rg {

ConvertState g_convert;

} // namespace rg
