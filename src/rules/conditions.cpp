#include "rules/conditions.hpp"

namespace rg {

ConditionState g_conditions;

} // namespace rg
