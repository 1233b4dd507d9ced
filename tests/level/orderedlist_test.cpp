// The order-keeping list behind the unit lists and the cells of the unit map: whatever is
// added and removed, it reads exactly as a plain list treated the same way.
#include "level/orderedlist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

namespace rg {
namespace {

// The plain list it stands for: removal takes the first occurrence.
void erasefirst(std::vector<int>& list, int v) {
    auto it = std::find(list.begin(), list.end(), v);
    if (it != list.end()) list.erase(it);
}

TEST(OrderedList, ReadsLikeAPlainListThroughRandomAddsAndRemovals) {
    // Few values for many elements, so that repeats, long runs of removals and both the
    // searched and the indexed form are all met.
    for (int range : {4, 40, 4000}) {
        SCOPED_TRACE(range);
        std::mt19937 gen(static_cast<unsigned>(range));
        OrderedList<int> list;
        std::vector<int> plain;
        for (int step = 0; step < 20000; ++step) {
            const int v = 1 + static_cast<int>(gen() % static_cast<unsigned>(range));
            const unsigned op = gen() % 10;
            if (op < 5 || plain.empty()) {
                list.push_back(v);
                plain.push_back(v);
            } else if (op < 9) {
                const int victim = gen() % 2 ? v : plain[gen() % plain.size()];
                const bool had = std::find(plain.begin(), plain.end(), victim) != plain.end();
                EXPECT_EQ(list.erase(victim), had);
                erasefirst(plain, victim);
            } else {
                list.eraseall(v);
                plain.erase(std::remove(plain.begin(), plain.end(), v), plain.end());
            }
            ASSERT_EQ(list.size(), plain.size()) << "step " << step;
            EXPECT_EQ(list.contains(v), std::find(plain.begin(), plain.end(), v) != plain.end());
            if (step % 97 == 0) {
                ASSERT_EQ(static_cast<std::vector<int>>(list), plain) << "step " << step;
                if (!plain.empty()) {
                    EXPECT_EQ(list.front(), plain.front());
                    EXPECT_EQ(list.back(), plain.back());
                    const size_t i = gen() % plain.size();
                    EXPECT_EQ(list[i], plain[i]);
                }
            }
        }
        EXPECT_EQ(static_cast<std::vector<int>>(list), plain);
    }
}

TEST(OrderedList, ClearedOrAssignedItStartsAfresh) {
    OrderedList<int> list;
    for (int i = 0; i < 100; ++i)
        list.push_back(i % 7);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.begin() == list.end());
    EXPECT_FALSE(list.contains(3));
    list = {5, 6, 5};
    EXPECT_EQ(list, (std::vector<int>{5, 6, 5}));
    list.erase(5);
    EXPECT_EQ(list, (std::vector<int>{6, 5}));
    list.assign(3, 9);
    EXPECT_EQ(list, (std::vector<int>{9, 9, 9}));
}

// The index of a long list answers as a plain map would through long churn: keys coming and
// going by the thousand (the erased marks fill the table and are swept out again), positions
// moved, the table emptied and filled again, for ids and for addresses.
template <typename T> void churn(const std::vector<T>& keys, unsigned seed) {
    std::mt19937 gen(seed);
    FlatIndex<T> index;
    std::unordered_map<T, size_t> plain;
    for (int step = 0; step < 60000; ++step) {
        const T key = keys[gen() % keys.size()];
        const size_t pos = gen() % 100000;
        switch (gen() % 8) {
        case 0:
        case 1:
        case 2:
            EXPECT_EQ(index.insert(key, pos), plain.emplace(key, pos).second);
            break;
        case 3:
        case 4:
        case 5:
            index.erase(key);
            plain.erase(key);
            break;
        case 6:
            if (plain.count(key)) {
                index.move(key, pos);
                plain[key] = pos;
            }
            break;
        default:
            if (step % 20000 == 7) {
                index.clear();
                plain.clear();
            }
        }
        const auto it = plain.find(key);
        ASSERT_EQ(index.find(key), it == plain.end() ? FlatIndex<T>::NONE : it->second)
            << "step " << step;
        ASSERT_EQ(index.size(), plain.size()) << "step " << step;
    }
    for (const T& key : keys) {
        const auto it = plain.find(key);
        EXPECT_EQ(index.find(key), it == plain.end() ? FlatIndex<T>::NONE : it->second);
    }
}

TEST(FlatIndex, AnswersAsAPlainMapThroughChurn) {
    std::vector<int> ids;
    for (int i = 0; i < 3000; ++i)
        ids.push_back(1000000 + 3 * i);
    churn(ids, 1);
    std::vector<double> cells(3000);
    std::vector<const double*> addresses;
    for (const double& c : cells)
        addresses.push_back(&c);
    churn(addresses, 2);
}

} // namespace
} // namespace rg
