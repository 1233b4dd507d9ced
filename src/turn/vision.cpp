#include "turn/vision.hpp"

namespace rg {

VisionState g_vision;

void changevisiontarget(ObjectId) {}

} // namespace rg
