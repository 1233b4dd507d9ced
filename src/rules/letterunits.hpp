// Words spelled by runs of letter tiles.
#pragma once

#include "host/object.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rg {

struct LetterWord {
    std::shared_ptr<std::vector<ObjectId>> ids; // the letters, shared by both filings
    int width = 0;
    std::string word;
    int type = 0;
    int dir = 0;
    int x = 0, y = 0;
};

struct LetterUnitsState {
    std::map<int, std::vector<LetterWord>> letterunits_map; // tile id -> words filed there
};
extern LetterUnitsState g_letterunits;

// Rebuilds the letter map from the letter units of the level.
void formlettermap();

} // namespace rg
