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

// Whether every element of the list lies within the list object itself.
template <typename T> bool heldwithin(const OrderedList<T>& list) {
    const auto* from = reinterpret_cast<const char*>(&list);
    return std::all_of(list.begin(), list.end(), [&](const T& v) {
        const auto* at = reinterpret_cast<const char*>(&v);
        return at >= from && at < from + sizeof list;
    });
}

// A cell of the unit map that a few units keep stepping on and off holds them in its own
// room: reading it touches no other memory and changing it allocates nothing.
TEST(OrderedList, AShortListKeepsItsElementsWithinItselfThroughChurn) {
    std::mt19937 gen(11);
    OrderedList<int> list;
    std::vector<int> plain;
    for (int step = 0; step < 3000; ++step) {
        const int v = 1 + static_cast<int>(gen() % 6);
        if (plain.size() < 4 && gen() % 2) {
            list.push_back(v);
            plain.push_back(v);
        } else if (!plain.empty()) {
            const int victim = plain[gen() % plain.size()];
            list.erase(victim);
            erasefirst(plain, victim);
        }
        ASSERT_EQ(static_cast<std::vector<int>>(list), plain) << "step " << step;
        ASSERT_TRUE(heldwithin(list)) << "step " << step;
    }
}

// A walk of the live elements straight from the list's room meets what its iterator meets,
// through removals at the front, in the middle and past the list's own room.
TEST(OrderedList, AWalkOfItsRoomMeetsWhatItsIteratorMeets) {
    std::mt19937 gen(23);
    for (int range : {3, 30, 3000}) {
        SCOPED_TRACE(range);
        OrderedList<int> list;
        std::vector<int> plain;
        for (int step = 0; step < 4000; ++step) {
            const int v = 1 + static_cast<int>(gen() % static_cast<unsigned>(range));
            if (gen() % 3 != 0 || plain.empty()) {
                list.push_back(v);
                plain.push_back(v);
            } else {
                const int victim = gen() % 2 ? plain.front() : plain[gen() % plain.size()];
                list.erase(victim);
                erasefirst(plain, victim);
            }
            std::vector<int> walked;
            list.eachof([&](int e) { walked.push_back(e); });
            ASSERT_EQ(walked, plain) << "step " << step;
        }
    }
}

// A long list used as a queue, as a unit list is while its units convert in turn: a turn
// takes units from the front and adds their products at the end, and its undo takes the
// products from the back and adds the units again. Now and then one goes from the middle or
// is listed twice. Its compactions keep the index without rebuilding it while the removed
// places lie at the ends, and rebuild it otherwise; either way every removal must find its
// place.
TEST(OrderedList, AListUsedAsAQueueReadsLikeAPlainListThroughItsCompactions) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        OrderedList<int> list;
        std::vector<int> plain;
        int next = 1;
        auto add = [&](int v) {
            list.push_back(v);
            plain.push_back(v);
        };
        auto take = [&](int v) {
            ASSERT_TRUE(list.erase(v));
            erasefirst(plain, v);
            ASSERT_EQ(list.size(), plain.size());
            EXPECT_EQ(list.contains(v), std::find(plain.begin(), plain.end(), v) != plain.end());
        };
        for (int i = 0; i < 200; ++i)
            add(next++);
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            const size_t k = 1 + gen() % plain.size();
            std::vector<int> taken;
            for (size_t i = 0; i < k; ++i) {
                taken.push_back(plain.front());
                take(plain.front());
                add(next++);
            }
            if (gen() % 2) {
                for (size_t i = 0; i < k; ++i)
                    take(plain.back());
                for (auto v = taken.rbegin(); v != taken.rend(); ++v)
                    add(*v);
            }
            switch (gen() % 8) {
            case 0:
                take(plain[gen() % plain.size()]);
                break;
            case 1:
                add(plain[gen() % plain.size()]); // listed twice: a removal takes the first
                break;
            default:
                break;
            }
            ASSERT_EQ(static_cast<std::vector<int>>(list), plain);
            EXPECT_EQ(list.front(), plain.front());
            EXPECT_EQ(list.back(), plain.back());
        }
        // What is left goes from the middle out, each one found where it stands.
        while (!plain.empty())
            take(plain[plain.size() / 2]);
        EXPECT_TRUE(list.empty());
        EXPECT_FALSE(list.erase(1));
    }
}

// Erasing a key hands back the position it was filed at, and NONE for a key not filed (never
// filed, or erased already), with other keys and erased marks around it.
TEST(FlatIndex, ErasingAKeyHandsBackItsPosition) {
    FlatIndex<int> index;
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE(index.insert(1000 + 7 * k, static_cast<size_t>(k) * 3));
    index.move(1000 + 7 * 5, 999);
    struct Case {
        int key;
        size_t want;
    };
    const Case cases[] = {
        {1000, 0},                            // the first filed
        {1000 + 7 * 39, 117},                 // the last filed
        {1000 + 7 * 5, 999},                  // a moved one, at its new position
        {1000 + 7 * 5, FlatIndex<int>::NONE}, // erased already
        {1001, FlatIndex<int>::NONE},         // never filed
        {1000 + 7 * 20, 60},                  // past the erased marks of the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(index.erase(c.key), c.want);
        EXPECT_EQ(index.find(c.key), FlatIndex<int>::NONE);
    }
    EXPECT_EQ(index.size(), 36u);
    EXPECT_EQ(index.find(1000 + 7 * 21), 63u);
}

// A copy reads as its source and is its own list afterwards; a moved-from list is empty and
// takes elements again. Short lists, full ones, lists past their own room and indexed lists,
// each with removed places, copied onto and moved onto lists of every other form.
TEST(OrderedList, CopiesAndMovesReadAsTheirSource) {
    auto made = [](int n) {
        OrderedList<int> l;
        for (int i = 0; i < n; ++i)
            l.push_back(100 + i % 13);
        if (n > 2) l.erase(100); // a removed place in front
        return l;
    };
    const std::vector<int> sizes{0, 3, 8, 9, 40};
    for (int from : sizes)
        for (int onto : sizes) {
            SCOPED_TRACE(testing::Message() << from << " onto " << onto);
            const OrderedList<int> source = made(from);
            const std::vector<int> want = source;

            OrderedList<int> copied(source);
            OrderedList<int> assigned = made(onto);
            assigned = source;
            for (OrderedList<int>* c : {&copied, &assigned}) {
                EXPECT_EQ(static_cast<std::vector<int>>(*c), want);
                EXPECT_EQ(c->size(), want.size());
                for (int v = 100; v < 113; ++v)
                    EXPECT_EQ(c->contains(v), std::count(want.begin(), want.end(), v) > 0) << v;
                c->push_back(7);
                if (!want.empty()) c->erase(want.back());
            }
            EXPECT_EQ(static_cast<std::vector<int>>(source), want) << "a copy shares nothing";

            OrderedList<int> moving = made(from);
            OrderedList<int> moved(std::move(moving));
            OrderedList<int> moveassigned = made(onto);
            OrderedList<int> moving2 = made(from);
            moveassigned = std::move(moving2);
            for (OrderedList<int>* m : {&moved, &moveassigned})
                EXPECT_EQ(static_cast<std::vector<int>>(*m), want);
            for (OrderedList<int>* left : {&moving, &moving2}) {
                EXPECT_TRUE(left->empty());
                EXPECT_FALSE(left->contains(101));
                left->push_back(5);
                EXPECT_EQ(static_cast<std::vector<int>>(*left), std::vector<int>{5});
            }
        }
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
