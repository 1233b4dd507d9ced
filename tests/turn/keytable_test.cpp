// The table the movement keeps its memo and chain marks in: keys found again, values that stay
// where they are while the table grows, and a clear that forgets every key.
#include "turn/keytable.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace rg {
namespace {

struct Marks {
    int tried = 0;
    int pushed = 0;
};

// Keys that share low bits, high bits or none, as the memo's and the chain's keys do.
std::vector<std::uint64_t> keys(size_t n) {
    std::vector<std::uint64_t> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(i % 3 == 0   ? (static_cast<std::uint64_t>(i) << 32) | 1000000u
                      : i % 3 == 1 ? static_cast<std::uint64_t>(i) * 256
                                   : static_cast<std::uint64_t>(i));
    return out;
}

TEST(KeyTable, FindsEveryKeyAndKeepsValuesInPlaceWhileItGrows) {
    for (size_t n : {1u, 31u, 32u, 33u, 1000u}) {
        KeyTable<Marks> table;
        const std::vector<std::uint64_t> ks = keys(n);
        Marks& first = table[ks[0]];
        first.tried = 7;
        for (size_t i = 1; i < n; ++i)
            table[ks[i]].pushed = static_cast<int>(i);
        EXPECT_EQ(&first, &table[ks[0]]) << n << " keys";
        EXPECT_EQ(first.tried, 7);
        EXPECT_EQ(table.size(), n);
        for (size_t i = 1; i < n; ++i) {
            const Marks* m = table.find(ks[i]);
            ASSERT_NE(m, nullptr) << "key " << ks[i];
            EXPECT_EQ(m->pushed, static_cast<int>(i));
        }
        EXPECT_EQ(table.find(ks.back() + 1), nullptr);
        EXPECT_EQ(table.count(ks.back() + 1), 0u);
    }
}

TEST(KeyTable, AClearForgetsEveryKeyAndMakesTheirValuesAfresh) {
    KeyTable<Marks> table;
    for (std::uint64_t k : keys(100))
        table[k] = {3, 4};
    table.clear();
    EXPECT_TRUE(table.empty());
    for (std::uint64_t k : keys(100))
        EXPECT_EQ(table.count(k), 0u);
    const Marks& again = table[keys(100)[50]];
    EXPECT_EQ(again.tried, 0);
    EXPECT_EQ(again.pushed, 0);
    EXPECT_EQ(table.size(), 1u);
}

// Values are kept in blocks when the table is cleared: every value handed out again, in the
// first block or past it, is made afresh, and values already handed out stay where they are.
TEST(KeyTable, ValuesHandedOutAgainAfterAClearAreFreshInEveryBlock) {
    for (size_t n : {1u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE(testing::Message() << n << " keys");
        KeyTable<Marks> table;
        for (std::uint64_t k : keys(n))
            table[k] = {5, 6};
        table.clear();
        const std::vector<std::uint64_t> again = keys(n + 10);
        std::vector<const Marks*> places;
        for (size_t i = 0; i < again.size(); ++i) {
            Marks& m = table[again[again.size() - 1 - i]];
            EXPECT_EQ(m.tried, 0) << "value " << i;
            EXPECT_EQ(m.pushed, 0) << "value " << i;
            m.tried = static_cast<int>(i) + 1;
            places.push_back(&m);
        }
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_EQ(places[i], table.find(again[again.size() - 1 - i]));
            EXPECT_EQ(places[i]->tried, static_cast<int>(i) + 1);
        }
    }
}

} // namespace
} // namespace rg
