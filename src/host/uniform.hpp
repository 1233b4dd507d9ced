// A uniform whole number in [low, high] (bounds taken either way round) from a 32-bit
// Mersenne Twister. Written out rather than std::uniform_int_distribution so that a seed
// gives the same draws with every standard library.
#pragma once

#include <cstdint>
#include <random>
#include <utility>

namespace rg {

inline int uniform_draw(std::mt19937& gen, int low, int high) {
    if (low > high) std::swap(low, high);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    // Rejecting the top remainder keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = gen();
    } while (r >= limit);
    return static_cast<int>(low + static_cast<int64_t>(r % span));
}

} // namespace rg
