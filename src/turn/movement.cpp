#include "turn/movement.hpp"

#include "rules/rules.hpp"

namespace rg {

MovementState g_movement;

void movecommand(int, int, int, int, int, bool) {
    code();
}

} // namespace rg
