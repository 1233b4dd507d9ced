// The store reader takes any bytes; what it reads must survive a write and a second read.
#include "engine/storefile.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rg::StoreDocument doc = rg::StoreDocument::parse(text);
    const std::string once = doc.serialize();
    if (rg::StoreDocument::parse(once).serialize() != once) std::abort();
    return 0;
}
