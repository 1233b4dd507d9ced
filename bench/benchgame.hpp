// A started game for the benchmarks: no call record, no log on standard error, and a room
// large enough for 2000 units.
#pragma once

#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "level/load.hpp"

namespace rg::bench {

inline void startgame() {
    EngineOptions o;
    o.log_to_stderr = false;
    o.record_calls = false;
    o.room_width = 52;
    o.room_height = 42;
    o.user_root = "/tmp/rulegrid_bench";
    engine_reset(o);
    engine_boot();
    worldinit();
}

} // namespace rg::bench
