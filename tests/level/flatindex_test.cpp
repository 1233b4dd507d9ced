#include "level/flatindex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

using namespace rg;

namespace {

// Seven keys fill a table of sixteen slots nearly to its half: their runs meet, and some run
// over the table's end. Every order of taking them out again is played, and after each key
// goes every other key is looked for: a key left behind a gap, or moved to a slot its own
// probe does not reach, is lost.
void eraseineveryorder(const std::array<int, 7>& keys) {
    std::array<size_t, 7> order{0, 1, 2, 3, 4, 5, 6};
    do {
        FlatIndex<int> index;
        for (size_t k = 0; k < keys.size(); ++k)
            ASSERT_TRUE(index.insert(keys[k], k * 10));
        std::vector<bool> gone(keys.size(), false);
        for (size_t step = 0; step < order.size(); ++step) {
            const size_t k = order[step];
            ASSERT_EQ(index.erase(keys[k]), k * 10);
            gone[k] = true;
            ASSERT_EQ(index.size(), keys.size() - step - 1);
            for (size_t other = 0; other < keys.size(); ++other)
                ASSERT_EQ(index.find(keys[other]), gone[other] ? FlatIndex<int>::NONE : other * 10)
                    << "key " << keys[other] << " after erasing " << step + 1;
        }
        // The emptied table takes the keys again, each once.
        for (size_t k = 0; k < keys.size(); ++k)
            ASSERT_TRUE(index.insert(keys[k], k));
        for (size_t k = 0; k < keys.size(); ++k)
            ASSERT_FALSE(index.insert(keys[k], 99));
    } while (std::next_permutation(order.begin(), order.end()));
}

} // namespace

TEST(FlatIndex, KeysSharingRunsAreFoundWhateverOrderTheOthersLeaveIn) {
    // Neighbouring ids, ids a steady stride apart (as object ids and addresses are) and ids
    // far apart.
    const std::array<std::array<int, 7>, 4> sets{{
        {1000000, 1000001, 1000002, 1000003, 1000004, 1000005, 1000006},
        {1000000, 1000003, 1000006, 1000009, 1000012, 1000015, 1000018},
        {64, 128, 192, 256, 320, 384, 448},
        {-5, 7, 1 << 20, 31337, -1 << 30, 42, 999999},
    }};
    for (const auto& keys : sets) {
        SCOPED_TRACE(keys[1]);
        eraseineveryorder(keys);
    }
}

// A table kept at a steady size while keys keep coming and going, as the unit registry is
// through conversions turn after turn, answers every look-up: the newest keys, the oldest
// still filed, and the ones gone.
TEST(FlatIndex, ATableOfSteadySizeKeepsAnsweringThroughLongChurn) {
    FlatIndex<int> index;
    constexpr int LIVE = 300, TURNS = 200;
    for (int k = 0; k < LIVE; ++k)
        ASSERT_TRUE(index.insert(k, static_cast<size_t>(k)));
    for (int next = LIVE; next < LIVE * TURNS; ++next) {
        const int oldest = next - LIVE;
        ASSERT_EQ(index.erase(oldest), static_cast<size_t>(oldest));
        ASSERT_TRUE(index.insert(next, static_cast<size_t>(next)));
        if (next % 997 != 0) continue;
        for (int k = oldest - 5; k <= next; ++k) {
            const size_t want = k > oldest ? static_cast<size_t>(k) : FlatIndex<int>::NONE;
            ASSERT_EQ(index.find(k), want) << k;
        }
    }
    EXPECT_EQ(index.size(), static_cast<size_t>(LIVE));
}
