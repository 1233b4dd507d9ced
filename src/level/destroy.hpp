// Level destruction, turn sounds and the effect history.
#pragma once

#include <map>
#include <string>

namespace rg {

struct DestroyState {
    std::map<std::string, double> effecthistory; // effect id -> counter
};
extern DestroyState g_destroy;

// Builds a sound name from a sound id (with a random variant number when the sound has
// several) and the suffix; stores it as this turn's removal sound for "removal" and turn
// sound for "turn". Returns the name.
std::string setsoundname(const std::string& kind, int id, const std::string& suffix = "");

} // namespace rg
