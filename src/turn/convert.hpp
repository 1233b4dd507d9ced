// Conversion: X IS Y and the level turning into objects.
#pragma once

#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/features.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct EmptyData {
    bool conv = false; // converted by conversion this turn
};

struct ConvertState {
    std::vector<std::string> levelconversions;
    std::map<int, EmptyData> emptydata; // tile id -> record
};
extern ConvertState g_convert;

// Makes one unit of every noun of the level on the cell (x, y). name "all" is the HAS ALL
// of the removed holder `id`: the holder itself does not count as already there. The units
// face `dir`, else the holder's facing.
void createall(const std::string& name, const CondList& conds, int x, int y, ObjectId id,
               bool dolevels, const std::optional<LevelIconData>& leveldata,
               std::optional<int> dir = {});

// Turns units and empty cells into what the rules make them (X IS Y); with dolevels the level's
// own conversions are gathered too. Until conversion proper exists it changes nothing.
void conversion(bool dolevels = false);

// Carries out a queued "convert" (the subject unit becomes each listed target, keeping the
// listed game ids) or "emptyconvert" (each listed empty cell gets its target).
void doconvert(const Action& action);

} // namespace rg
