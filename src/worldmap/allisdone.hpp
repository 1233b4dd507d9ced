// The ALL IS DONE ending of the main pack: a frame script of three phases on the end-data
// record (its phase in ALLISDONE), called once per frame while ALLISDONE is not 0. The camera
// rises over the island, smoke and a growing blob follow, and the credits menu opens.
#pragma once

#include "host/object.hpp"

#include <string>
#include <vector>

namespace rg {

// A sprite the closing parade of the credits needs, loaded ahead into a holder's slot.
struct PreloadSprite {
    std::string sprite;
    int flag = 0;
};
// In slot order.
extern const std::vector<PreloadSprite> g_allisdone_preload;

// The menu the ending opens.
inline constexpr const char* ENDCREDITS_MENU = "endcredits";

// One frame of the ALL IS DONE ending.
void allisdone(ObjectId enddataid);

// The game's side of starting it: phase 1, the counter at 0.
void allisdone_start(ObjectId enddataid);

} // namespace rg
