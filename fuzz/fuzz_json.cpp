// The JSON reader of catalogues, palettes and the level server takes any bytes: it refuses
// a text nested past its depth, and what it reads survives a copy, a write and a second read.
#include "level/jsonread.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json j = rg::parsejson(text);
    if (j.is_discarded()) return 0;
    if (rg::jsondepth(text) > rg::JSON_MAX_DEPTH) std::abort();
    const nlohmann::json copy = j;
    const std::string once = copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (rg::parsejson(once) != j) std::abort();
    return 0;
}
