// A cell's unit list and its name counts: whatever is added and removed, the list reads as
// the units in the order they came, and the counts answer the same by word id and by text.
#include "level/celltable.hpp"
#include "level/cellunits.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace rg {
namespace {

// The list read every way it can be read, against the plain vector it stands for.
void expectreads(const CellUnits& list, const std::vector<ObjectId>& plain, int step) {
    ASSERT_EQ(static_cast<std::vector<ObjectId>>(list), plain) << "step " << step;
    ASSERT_EQ(list.size(), plain.size()) << "step " << step;
    ASSERT_EQ(list.empty(), plain.empty()) << "step " << step;
    ASSERT_TRUE(list == plain) << "step " << step;
    std::vector<ObjectId> each;
    list.eachof([&each](ObjectId id) { each.push_back(id); });
    ASSERT_EQ(each, plain) << "step " << step;
}

// Lists that stay within the cell, lists that keep crossing the point where they move to the
// heap, and long ones that index their units there.
TEST(CellUnits, ReadsAsTheUnitsInOrderThroughRandomChurn) {
    struct Case {
        unsigned seed;
        int ids;  // units are drawn from 1..ids
        int most; // the list is kept at about this many
    };
    const Case cases[] = {{1, 4, 3}, {2, 9, 6}, {3, 12, 12}, {4, 40, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 gen(c.seed);
        CellUnits list;
        std::vector<ObjectId> plain;
        for (int step = 0; step < 4000; ++step) {
            const ObjectId id = 1 + static_cast<ObjectId>(gen() % static_cast<unsigned>(c.ids));
            const unsigned pick = gen() % 10;
            if (pick < 5 && static_cast<int>(plain.size()) < c.most) {
                // A unit is listed twice only by a caller that does not check: rare, but the
                // first of them is the one removed.
                if (!list.contains(id) || pick == 0) {
                    list.push_back(id);
                    plain.push_back(id);
                }
            } else if (pick < 9) {
                auto at = std::find(plain.begin(), plain.end(), id);
                ASSERT_EQ(list.erase(id), at != plain.end()) << "step " << step;
                if (at != plain.end()) plain.erase(at);
            } else if (step % 500 == 7) {
                list.clear();
                plain.clear();
            }
            ASSERT_EQ(list.contains(id), std::count(plain.begin(), plain.end(), id) > 0)
                << "step " << step;
            expectreads(list, plain, step);
        }
        // A copy reads the same and is its own: changing it leaves the first alone.
        CellUnits copy = list;
        expectreads(copy, plain, -1);
        copy.push_back(99);
        expectreads(list, plain, -1);
        CellUnits moved = std::move(copy);
        plain.push_back(99);
        expectreads(moved, plain, -1);
    }
}

// A cell that holds a few units, as nearly every cell does, keeps them in its own entry: a
// unit stepping on and off it allocates nothing.
TEST(CellUnits, AFewUnitsStayWithinTheCell) {
    CellUnits list;
    const auto* from = reinterpret_cast<const char*>(&list);
    std::mt19937 gen(8);
    for (int step = 0; step < 2000; ++step) {
        const ObjectId id = 1 + static_cast<ObjectId>(gen() % 8);
        if (!list.erase(id) && list.size() < CellUnits::HERE) list.push_back(id);
        for (const ObjectId& unit : list) {
            const auto* at = reinterpret_cast<const char*>(&unit);
            ASSERT_TRUE(at >= from && at < from + sizeof list) << "step " << step;
        }
    }
}

TEST(CellUnits, EraseallAndInitializerLists) {
    CellUnits list = {3, 5, 3, 7, 3, 9, 3};
    list.eraseall(3);
    EXPECT_EQ(static_cast<std::vector<ObjectId>>(list), (std::vector<ObjectId>{5, 7, 9}));
    list = {4};
    EXPECT_EQ(static_cast<std::vector<ObjectId>>(list), std::vector<ObjectId>{4});
}

// The counts of a cell are kept by word id; asked by text, or counted in by one form and out
// by the other, they answer the same, and a look-up by text adds no word.
TEST(NameCounts, WordIdsAndTextsAgree) {
    const WordId rock = wordid("rock"), vazu = wordid("vazu"), wall = wordid("wall");
    struct Step {
        bool byid;
        WordId word;
        int change; // +1 counts a unit in, -1 out
    };
    const Step steps[] = {{true, rock, 1},  {false, rock, 1},  {false, vazu, 1}, {true, wall, 1},
                          {true, rock, -1}, {false, wall, -1}, {false, rock, -1}};
    NameCounts counts;
    std::map<std::string, int> plain;
    for (const Step& s : steps) {
        const std::string& text = wordtext(s.word);
        if (s.change > 0) {
            ++(s.byid ? counts[s.word] : counts[text]);
            ++plain[text];
        } else {
            auto it = s.byid ? counts.find(s.word) : counts.find(text);
            ASSERT_NE(it, counts.end()) << text;
            if (--it->second <= 0) counts.erase(it);
            if (--plain[text] <= 0) plain.erase(text);
        }
        using Plain = std::map<std::string, int>;
        EXPECT_EQ(static_cast<Plain>(counts), plain);
        for (WordId w : {rock, vazu, wall}) {
            EXPECT_EQ(counts.count(w), plain.count(wordtext(w))) << wordtext(w);
            EXPECT_EQ(counts.count(wordtext(w)), plain.count(wordtext(w))) << wordtext(w);
        }
    }
    EXPECT_EQ(counts.erase(vazu), 1u);
    EXPECT_EQ(counts.erase("vazu"), 0u);
    EXPECT_TRUE(counts.empty());

    const std::string unseen = "a_name_no_unit_ever_had";
    EXPECT_EQ(counts.find(unseen), counts.end());
    EXPECT_EQ(counts.erase(unseen), 0u);
    const WordId next = wordid("a_second_name_never_seen_before");
    EXPECT_EQ(wordid(unseen), next + 1) << "the look-ups by text did not intern the name";
}

} // namespace
} // namespace rg
