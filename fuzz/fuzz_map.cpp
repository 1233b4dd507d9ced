// The map reader takes any bytes; a map it accepts must write and read back the same.
#include "engine/mapfile.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rg::ParseError e;
    auto map = rg::parsemap(text, e);
    if (!map) return 0;
    auto back = rg::parsemap(rg::writemap(*map), e);
    if (!back || back->objects.size() != map->objects.size()) std::abort();
    return 0;
}
