// The unit map's tables by tile id and the name counts of a cell: whatever is added, erased
// and cleared, they read exactly as the maps they stand for.
#include "level/celltable.hpp"
#include "level/orderedlist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace rg {
namespace {

using Cells = CellTable<OrderedList<int>>;

// The table as a map: present ids in the order a walk meets them, with their lists.
std::map<int, std::vector<int>> walked(const Cells& t) {
    std::map<int, std::vector<int>> out;
    int last = 0;
    bool first = true;
    for (const auto& [tid, list] : t) {
        EXPECT_TRUE(first || tid > last) << "a walk goes by ascending tile id";
        first = false;
        last = tid;
        out[tid] = list;
    }
    return out;
}

TEST(CellTable, ReadsAsAMapThroughRandomChurn) {
    std::mt19937 gen(3);
    Cells table;
    std::map<int, std::vector<int>> plain;
    // Tile ids off the room's top-left edge are negative; far cells make blocks of their own.
    auto tileof = [&gen] {
        const int pick = static_cast<int>(gen() % 100);
        if (pick < 10) return -1 - static_cast<int>(gen() % 150);
        if (pick < 15) return 5000 + static_cast<int>(gen() % 70);
        return static_cast<int>(gen() % 300);
    };
    for (int step = 0; step < 20000; ++step) {
        const int tid = tileof(), v = static_cast<int>(gen() % 20);
        switch (gen() % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            table[tid].push_back(v);
            plain[tid].push_back(v);
            break;
        case 4:
        case 5:
            if (auto it = table.find(tid); it != table.end()) {
                auto& list = plain.at(tid);
                auto p = std::find(list.begin(), list.end(), v);
                EXPECT_EQ(it->second.erase(v), p != list.end());
                if (p != list.end()) list.erase(p);
            }
            break;
        case 6: {
            auto it = table.find(tid);
            ASSERT_EQ(it != table.end(), plain.count(tid) == 1);
            if (it != table.end()) {
                EXPECT_EQ(it->first, tid);
                table.erase(it);
                plain.erase(tid);
            }
            break;
        }
        case 7:
            EXPECT_EQ(table.erase(tid), plain.erase(tid));
            break;
        case 8:
            // A cell made present stays empty until something is added.
            EXPECT_EQ(table[tid] == plain[tid], true);
            break;
        default:
            if (step % 5000 == 9) {
                table.clear();
                plain.clear();
            }
        }
        ASSERT_EQ(table.size(), plain.size()) << "step " << step;
        ASSERT_EQ(table.count(tid), plain.count(tid)) << "step " << step;
        if (plain.count(tid)) {
            EXPECT_TRUE(table.at(tid) == plain.at(tid)) << "step " << step;
        }
        if (step % 499 == 0) {
            ASSERT_EQ(walked(table), plain) << "step " << step;
        }
    }
    EXPECT_EQ(walked(table), plain);
    EXPECT_THROW(table.at(-100000), std::out_of_range);
}

TEST(CellTable, AValueStaysWhereItIsWhileCellsAreAdded) {
    Cells table;
    OrderedList<int>& first = table[3];
    first.push_back(7);
    const OrderedList<int>* before = &first;
    for (int tid = -500; tid < 20000; tid += 7)
        table[tid].push_back(tid);
    EXPECT_EQ(&table[3], before);
    EXPECT_EQ(static_cast<std::vector<int>>(*before), std::vector<int>{7});
    // Erased and made present again, the cell starts empty.
    table.erase(3);
    EXPECT_TRUE(table[3].empty());
}

TEST(NameCounts, ReadsAsAMapOfNamesThroughRandomChurn) {
    std::mt19937 gen(5);
    // Long names do not fit a string's own room: their entries are reused as well.
    const std::vector<std::string> names = {"rock", "vazu", "text_rock", "wall",
                                            "a_rather_long_object_name", "key"};
    NameCounts counts;
    std::map<std::string, int> plain;
    for (int step = 0; step < 5000; ++step) {
        const std::string& name = names[gen() % names.size()];
        switch (gen() % 6) {
        case 0:
        case 1:
            ++counts[name];
            ++plain[name];
            break;
        case 2:
            if (auto it = counts.find(name); it != counts.end() && --it->second <= 0) {
                counts.erase(it);
                if (--plain[name] <= 0) plain.erase(name);
            } else if (it != counts.end()) {
                --plain[name];
            }
            break;
        case 3:
            EXPECT_EQ(counts.erase(name), plain.erase(name));
            break;
        case 4:
            counts[name] += 2;
            plain[name] += 2;
            break;
        default:
            if (step % 1000 == 5) {
                counts.clear();
                plain.clear();
            }
        }
        ASSERT_EQ(counts.size(), plain.size()) << "step " << step;
        ASSERT_EQ(counts.count(name), plain.count(name)) << "step " << step;
        using Plain = std::map<std::string, int>;
        ASSERT_EQ(static_cast<Plain>(counts), plain) << "step " << step;
    }
}

// The names of a cell that holds one or two of them, as most cells do, are kept in the cell's
// own entry: counting a unit in or out of such a cell allocates nothing.
TEST(NameCounts, OneOrTwoNamesStayWithinTheCellThroughChurn) {
    std::mt19937 gen(3);
    const std::vector<std::string> names = {"rock", "vazu", "wall"};
    NameCounts counts;
    const auto* from = reinterpret_cast<const char*>(&counts);
    for (int step = 0; step < 2000; ++step) {
        const std::string& name = names[gen() % names.size()];
        if (counts.count(name))
            counts.erase(name);
        else if (counts.size() < 2)
            ++counts[name];
        for (const auto& entry : counts) {
            const auto* at = reinterpret_cast<const char*>(&entry);
            ASSERT_TRUE(at >= from && at < from + sizeof counts) << "step " << step;
        }
    }
}

} // namespace
} // namespace rg
