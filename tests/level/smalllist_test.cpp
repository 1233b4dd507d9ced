// The in-place list the movement's steps use: it reads exactly as a plain list, within its
// own room and past it, after a clear, and when copied or moved.
#include "level/smalllist.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rg {
namespace {

TEST(SmallList, ReadsLikeAPlainListWithinAndPastItsRoom) {
    // Sizes up to the room, at it, one past it and far past it.
    for (int count : {0, 1, 3, 4, 5, 40}) {
        SCOPED_TRACE(count);
        SmallList<int, 4> list;
        std::vector<int> plain;
        for (int i = 0; i < count; ++i) {
            list.push_back(i * 7 - 3);
            plain.push_back(i * 7 - 3);
        }
        EXPECT_EQ(list, plain);
        EXPECT_EQ(list.size(), plain.size());
        EXPECT_EQ(list.empty(), plain.empty());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(list[i], plain[i]);

        // A copy reads the same and does not share the values.
        SmallList<int, 4> copy = list;
        copy.push_back(99);
        EXPECT_EQ(list, plain);
        plain.push_back(99);
        EXPECT_EQ(copy, plain);

        // Moved, the values go along and the list left behind reads empty.
        SmallList<int, 4> moved = std::move(copy);
        EXPECT_EQ(moved, plain);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): the state it is left in
        EXPECT_EQ(copy, std::vector<int>{});
        copy = std::move(moved);
        EXPECT_EQ(copy, plain);
        EXPECT_TRUE(moved.empty()); // NOLINT(bugprone-use-after-move)

        // Cleared, the list fills again from nothing, in place first.
        list.clear();
        EXPECT_TRUE(list.empty());
        list.push_back(5);
        EXPECT_EQ(list, std::vector<int>{5});
    }
    const SmallList<int, 4> given{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(given, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace rg
