#include "level/update.hpp"

namespace rg {

UpdateState g_update;

} // namespace rg
