// X IS WORD: the units that read as text, a summary of that state, the units whose moves can
// change it, and the disabling of WORD rules that hold only themselves up.
#pragma once

#include "host/object.hpp"
#include "rules/rules.hpp"

#include <map>
#include <string>
#include <vector>

namespace rg {

// The identifier of a WORD state that holds itself up.
inline constexpr const char* WORD_UNSTABLE = "null";

struct WordUnitsResult {
    std::vector<WordUnit> units;   // the WORD units, each with its rule's conditions
    std::string identifier;        // "" with no WORD rule, WORD_UNSTABLE when unstable
    std::vector<WordUnit> related; // units named in the conditions of WORD rules
};

// Reads the WORD rules of the rule store as it stands. When a WORD rule is spelled only by
// units of its own subject acting as text, the state is unstable: the identifier is "null",
// g_rules.wordunits is emptied and the rules of that subject (and those generated from it)
// get the single condition "never".
WordUnitsResult findwordunits();

// Object id -> 1 when the unit's WORD conditions hold in the rule store as it stands, else 0.
// Taken before the store is wiped, so that reading sentences never judges a WORD unit against
// half-built rules.
std::map<ObjectId, int> wordunitresults(const std::vector<WordUnit>& units);

} // namespace rg
