// Start-up as the host does it: make the data records, wrap them with init, bind the editor
// records with setupmenu.
#pragma once

#include "host/object.hpp"

#include <utility>

namespace rg {

struct BootIds {
    ObjectId generaldata[5] = {};
    ObjectId spritedata = 0, vardata = 0;
    ObjectId editor[4] = {};
    ObjectId selector = 0, placer = 0;
};

// The screen the game lies on, in pixels: the menus are laid out on it and the room stands in
// its middle. It is at least SCREEN_W x SCREEN_H, larger where the first room is.
inline constexpr int SCREEN_W = 1280, SCREEN_H = 720;
std::pair<int, int> engine_screensize(int roomw, int roomh, int tilesize);

// Runs init and setupmenu on fresh data records for the engine's room size; returns their ids.
BootIds engine_boot();

// Puts the room (its size in cells at the current tile size and zoom) in the middle of the
// screen: the screen position of its cell (0, 0), whole pixels.
void engine_centreroom();

} // namespace rg
