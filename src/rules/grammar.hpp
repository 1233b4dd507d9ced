// The sentence grammar: start records of the rebuild become rules.
#pragma once

#include "rules/rules.hpp"

#include <vector>

namespace rg {

// Parses the start records, working through those appended on the way, and stores the rules.
// WORD units are read by wordunitresult when given (see calculatesentences).
void docode(std::vector<StartRecord>& firstwords, const WordUnitResult* wordunitresult = nullptr);

} // namespace rg
