#include "level/syntax.hpp"

namespace rg {

SyntaxState g_syntax;

} // namespace rg
