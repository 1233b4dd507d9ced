// Rule queries: which rules hold for a subject.
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

// Whether a rule (target, verb, effect) holds for the subject (a unit, 1 the level, 2 the empty
// cell x, y). Text units asked by their own name also obey the rules on "text". An empty
// effect asks whether the target has any rule with the verb.
bool hasfeature(const std::string& target, const std::string& verb, const std::string& effect,
                ObjectId id, int x = 0, int y = 0);

} // namespace rg
