#include "level/destroy.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/values.hpp"

namespace rg {

DestroyState g_destroy;

std::string setsoundname(const std::string& kind, int id, const std::string& suffix) {
    std::string name;
    auto it = soundnames.find(id);
    if (id > 0 && it != soundnames.end()) {
        name = it->second.name;
        // Sound variants do not affect play, so the plain generator chooses them.
        if (it->second.count) name += std::to_string(plainrandom(1, *it->second.count));
    }
    name += suffix;
    if (g_load.generaldata2) {
        if (kind == "removal") g_load.generaldata2->strings[REMOVALSOUND] = name;
        if (kind == "turn") g_load.generaldata2->strings[TURNSOUND] = name;
    }
    return name;
}

} // namespace rg
