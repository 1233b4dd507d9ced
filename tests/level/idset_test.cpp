// The set of what a turn removed: whatever is added and cleared, it answers as std::set does.
#include "level/idset.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

namespace rg {
namespace {

// Keys as the game makes them (object ids from a million up, 200 + tile id for empty cells)
// and the ends of the range, which a hash or a free-slot mark could get wrong.
int keyof(std::mt19937& gen) {
    switch (gen() % 6) {
    case 0:
        return 1000000 + static_cast<int>(gen() % 5000);
    case 1:
        return 200 + static_cast<int>(gen() % 300);
    case 2:
        return -static_cast<int>(gen() % 50);
    case 3: {
        constexpr int ends[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, 2};
        return ends[gen() % 6];
    }
    default:
        // Multiples of a power of two land on few home slots: long probe runs.
        return static_cast<int>(gen() % 64) << 20;
    }
}

TEST(IdSet, AnswersAsAStdSetThroughRandomChurnAndClears) {
    std::mt19937 gen(11);
    IdSet set;
    std::set<int> plain;
    for (int step = 0; step < 60000; ++step) {
        const int key = keyof(gen);
        const unsigned pick = gen() % 1000;
        if (pick < 600) {
            ASSERT_EQ(set.insert(key), plain.insert(key).second) << "step " << step;
        } else if (pick < 998) {
            ASSERT_EQ(set.count(key), plain.count(key)) << "step " << step << " key " << key;
        } else {
            // Clears come both while the set is small and once it has grown past its room.
            set.clear();
            plain.clear();
        }
        ASSERT_EQ(set.size(), plain.size());
        ASSERT_EQ(set.empty(), plain.empty());
    }
}

TEST(IdSet, AWipeSizedFillIsFoundWholeAndLeavesNothingOnceCleared) {
    IdSet set;
    for (int round = 0; round < 3; ++round) {
        for (int id = 1000000; id < 1004000; ++id)
            ASSERT_TRUE(set.insert(id));
        EXPECT_EQ(set.size(), 4000u);
        for (int id = 1000000; id < 1004000; ++id)
            ASSERT_EQ(set.count(id), 1u) << id;
        EXPECT_EQ(set.count(1004000), 0u);
        EXPECT_FALSE(set.insert(1002000));
        set.clear();
        EXPECT_TRUE(set.empty());
        for (int id = 1000000; id < 1004000; id += 97)
            ASSERT_EQ(set.count(id), 0u) << "round " << round << " id " << id;
    }
}

} // namespace
} // namespace rg
