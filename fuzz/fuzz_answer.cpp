// The reader of the level server's answers takes any bytes, in pieces of any size: it reads
// the same answer however the bytes are cut, and never holds more than its limits allow.
#include "engine/httpanswer.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte cuts the rest into pieces.
    const size_t piece = data[0] % 64 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    rg::HttpAnswerLimits limits;
    limits.headbytes = 2048;
    limits.headlines = 16;
    limits.bodybytes = 16384;
    rg::HttpAnswerReader whole(limits), cut(limits);
    whole.feed(bytes);
    whole.finish();
    for (size_t at = 0; at < bytes.size(); at += piece)
        cut.feed(bytes.substr(at, piece));
    cut.finish();
    if (whole.state() != cut.state() || whole.status() != cut.status() ||
        whole.body() != cut.body() || whole.error() != cut.error())
        std::abort();
    if (whole.body().size() > limits.bodybytes) std::abort();
    if (whole.state() == rg::HttpAnswerReader::State::Done &&
        (whole.status() < 200 || whole.status() > 999))
        std::abort();
    return 0;
}
