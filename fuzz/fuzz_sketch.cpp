// The sketch reader takes any bytes; an accepted sketch keeps its objects inside its room.
#include "engine/sketch.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rg::ParseError e;
    auto sk = rg::parsesketch(text, e);
    if (!sk) return 0;
    for (const auto& o : sk->objects)
        if (o.x < 1 || o.y < 1 || o.x > sk->width - 2 || o.y > sk->height - 2) std::abort();
    return 0;
}
