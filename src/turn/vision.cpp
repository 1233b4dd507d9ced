#include "turn/vision.hpp"

namespace rg {

VisionState g_vision;

} // namespace rg
