// Start-up as the host does it: make the data records, wrap them with init, bind the editor
// records with setupmenu.
#pragma once

#include "host/object.hpp"

namespace rg {

struct BootIds {
    ObjectId generaldata[5] = {};
    ObjectId spritedata = 0, vardata = 0;
    ObjectId editor[4] = {};
    ObjectId selector = 0, placer = 0;
};

// Runs init and setupmenu on fresh data records for the engine's room size; returns their ids.
BootIds engine_boot();

} // namespace rg
