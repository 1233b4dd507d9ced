// Conversion: X IS Y and the level turning into objects.
#pragma once

#include <map>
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

} // namespace rg
