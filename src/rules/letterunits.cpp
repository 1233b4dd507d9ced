#include "rules/letterunits.hpp"

namespace rg {

LetterUnitsState g_letterunits;

} // namespace rg
