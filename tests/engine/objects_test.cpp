/*
 * Tests the object store beneath the host calls, then the other parts of the engine that hold
 * state: the call list, class sprites, tile map, steps and random numbers. A record is made by a
 * host call, looked up by id with getobject, and removed in two stages. Removal hides the id at
 * once but leaves the record readable, and collect later frees its room for new records. Each test
 * begins with engine_reset, so none sees the objects of another.
 */
#include "engine/engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <malloc.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions o;
        // Messages still go to engine().log, where tests look for them, but stay off the test
        // output.
        o.log_to_stderr = false;
        engine_reset(o);
    }
};

TEST_F(EngineTest, NewRecordsHaveNoGameIdAndNoFlags) {
    ObjectId id = host_create("object000");
    ObjectRecord* r = getobject(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->values[21], -1);
    // Slots are numbered from 1 up to and including FLAG_SLOTS, and the loops over values and
    // strings below follow the same rule.
    for (int f = 1; f <= FLAG_SLOTS; ++f)
        EXPECT_FALSE(r->flags[f]);
    EXPECT_EQ(r->fixed, id);
    EXPECT_EQ(r->className, "object000");
}

TEST_F(EngineTest, IdsAvoidTheReservedRange) {
    // 0, 1, 2, -1 and 200 + tile id name other things; ids must never fall there.
    for (int i = 0; i < 500; ++i) {
        ObjectId id = i % 2 ? host_create("object001") : host_specialcreate("Level_particle");
        EXPECT_FALSE(id >= -1 && id <= 2);
        EXPECT_FALSE(id >= 200 && id < 200 + 512 * 512) << "collides with an empty-cell key";
    }
}

TEST_F(EngineTest, SameRecordForLifeAndNoneAfterRemoval) {
    ObjectId a = host_emptycreate("object002", 3, 4);
    ObjectRecord* r = getobject(a);
    r->unit.originalname = "rock";
    host_create("object003");
    // Making another object must not move this record, because code holds on to the pointer while
    // it creates more.
    EXPECT_EQ(getobject(a), r);
    EXPECT_EQ(getobject(a)->unit.originalname, "rock");
    // Cells are 24 wide and x is the middle of the cell: 3 * 24 + 12 = 84.
    EXPECT_DOUBLE_EQ(r->x, 3 * 24 + 12);
    host_remove(a);
    EXPECT_EQ(getobject(a), nullptr);
    EXPECT_EQ(getobject(0), nullptr);
    EXPECT_EQ(getobject(-1), nullptr);
    host_cleanremove(a); // removing twice is harmless
    EXPECT_EQ(host_getunits().size(), 1u);
}

// A removed record stays readable until the store is collected, and only then goes.
TEST_F(EngineTest, RemovedRecordsAreKeptUntilCollected) {
    const ObjectId a = host_create("object002"), b = host_create("object003");
    ObjectRecord* r = getobject(a);
    r->unit.originalname = "rock";
    host_remove(a);
    EXPECT_EQ(getobject(a), nullptr);
    // Uses the pointer taken before the removal, which is the only way left to reach the record.
    // It is valid until the collect below.
    EXPECT_EQ(r->unit.originalname, "rock") << "still readable within the event";
    EXPECT_EQ(engine().objects.held(), 1u);
    engine().objects.collect();
    EXPECT_EQ(engine().objects.held(), 0u);
    EXPECT_NE(getobject(b), nullptr);
    EXPECT_NE(host_create("object002"), a) << "an id is never given twice";
}

// Records are made anew after a collect: nothing of an object taken away reaches the next.
TEST_F(EngineTest, ARecordMadeAfterACollectIsAsNew) {
    std::vector<ObjectId> gone;
    for (int i = 0; i < 5; ++i) {
        const ObjectId id = host_emptycreate("object002", 3, 4);
        ObjectRecord* r = getobject(id);
        // Fills every slot with something other than its starting value, so anything carried over
        // into a later record will show.
        for (int v = 1; v <= VALUE_SLOTS; ++v)
            r->values[v] = 7 + v;
        for (int s = 1; s <= STRING_SLOTS; ++s)
            r->strings[s] =
                "a text long enough to leave the string's own room " + std::to_string(s);
        for (int f = 1; f <= FLAG_SLOTS; ++f)
            r->flags[f] = true;
        r->unit.originalname = "rock";
        r->unit.colours.push_back({1, 2});
        r->unit.colour = PaletteColour{3, 4};
        r->display.sprite = "rock_0";
        r->visible = false;
        r->scaleX = 3;
        gone.push_back(id);
    }
    for (ObjectId id : gone)
        host_remove(id);
    engine().objects.collect();
    // A record built without the store supplies the starting values. Slot 21 is checked against -1
    // instead, the value that host_create leaves there.
    const ObjectRecord fresh(0, "object003");
    // Makes as many records as were collected, so the old rooms are there to be taken again.
    for (int i = 0; i < 5; ++i) {
        const ObjectId id = host_create("object003");
        EXPECT_EQ(std::count(gone.begin(), gone.end(), id), 0) << "an id is never given twice";
        const ObjectRecord* r = getobject(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->fixed, id);
        EXPECT_EQ(r->className, "object003");
        for (int v = 1; v <= VALUE_SLOTS; ++v)
            EXPECT_EQ(r->values[v], v == 21 ? -1 : fresh.values[v]) << "value " << v;
        for (int s = 1; s <= STRING_SLOTS; ++s)
            EXPECT_EQ(r->strings[s], "") << "string " << s;
        for (int f = 1; f <= FLAG_SLOTS; ++f)
            EXPECT_FALSE(r->flags[f]) << "flag " << f;
        EXPECT_EQ(r->unit.originalname, "");
        EXPECT_TRUE(r->unit.colours.empty());
        EXPECT_FALSE(r->unit.colour.has_value());
        EXPECT_EQ(r->display.sprite, "");
        EXPECT_TRUE(r->visible);
        EXPECT_EQ(r->scaleX, 1);
        EXPECT_EQ(r->x, fresh.x);
    }
}

// Records made by the hundred share blocks of room: each stands on its own aligned room, a
// removed one stays whole while new ones are made (past several blocks), and only once it is
// collected does its room serve the next records.
TEST_F(EngineTest, RemovedRecordsKeepTheirRoomUntilCollectedAndThenServeTheNext) {
    std::vector<ObjectId> ids;
    for (int i = 0; i < 150; ++i)
        ids.push_back(host_emptycreate("object002", 3, 4));
    std::map<ObjectRecord*, std::string> held; // removed, with the text each was given
    // Takes every third of the 150, so 50 removed records lie scattered among 100 live ones.
    for (size_t i = 0; i < ids.size(); i += 3) {
        ObjectRecord* r = getobject(ids[i]);
        held[r] = "a text long enough to leave the string's own room " + std::to_string(i);
        r->strings[1] = held[r];
        host_remove(ids[i]);
    }
    std::vector<ObjectRecord*> live;
    for (ObjectId id : ids)
        if (ObjectRecord* r = getobject(id)) live.push_back(r);
    // 300 more records on top of the 100 are enough to need new blocks while the 50 are still
    // held.
    for (int i = 0; i < 300; ++i)
        live.push_back(getobject(host_create("object003")));
    std::vector<ObjectRecord*> sorted = live;
    // Once sorted by address, each record needs comparing only with the one before it: a gap of at
    // least one record's size everywhere means that no two overlap.
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(sorted[i]) % alignof(ObjectRecord), 0u);
        ASSERT_EQ(held.count(sorted[i]), 0u) << "a held record's room was given again";
        if (i > 0) {
            ASSERT_GE(reinterpret_cast<char*>(sorted[i]) - reinterpret_cast<char*>(sorted[i - 1]),
                      static_cast<std::ptrdiff_t>(sizeof(ObjectRecord)));
        }
    }
    for (const auto& [r, text] : held)
        EXPECT_EQ(r->strings[1], text) << "a held record stays whole until collected";

    engine().objects.collect();
    std::vector<ObjectId> next;
    // Makes exactly as many records as there are freed rooms, so each of them must land in one.
    for (size_t i = 0; i < held.size(); ++i)
        next.push_back(host_create("object004"));
    for (ObjectId id : next) {
        ObjectRecord* r = getobject(id);
        EXPECT_EQ(held.count(r), 1u) << "a collected record's room serves the next records";
        EXPECT_EQ(r->fixed, id);
        EXPECT_EQ(r->className, "object004");
        EXPECT_EQ(r->strings[1], "");
    }
    for (ObjectRecord* r : live)
        EXPECT_NE(r->className, "object004") << "a live record is left alone";
}

// Every id finds its own record, or none once removed, however the removals fall: oldest
// first (the slots at the front go), newest first, or at random, with collects between.
TEST_F(EngineTest, EveryIdFindsItsRecordThroughChurn) {
    // The seed is fixed, so each run goes through the same sequence and a failure can be repeated.
    std::mt19937 random(35);
    // Ids that exist before the test starts are kept aside, since the full list of ids contains
    // them too.
    const std::vector<ObjectId> before = engine().objects.ids();
    std::map<ObjectId, ObjectRecord*> live;
    std::vector<ObjectId> made;
    auto check = [&] {
        // Goes through every id ever made, so removed ones are checked to give null as well.
        for (ObjectId id : made) {
            auto it = live.find(id);
            ASSERT_EQ(getobject(id), it == live.end() ? nullptr : it->second) << "id " << id;
        }
        // An id just past the newest has not been given out yet and must not find a record either.
        ASSERT_EQ(getobject(made.back() + 1), nullptr);
        std::vector<ObjectId> expected = before;
        // The map runs in order of id, so the comparison also demands that ids() lists them in
        // ascending order.
        for (const auto& [id, r] : live)
            expected.push_back(id);
        ASSERT_EQ(engine().objects.ids(), expected);
    };
    for (int round = 0; round < 40; ++round) {
        const int adds = static_cast<int>(random() % 200);
        for (int i = 0; i < adds; ++i) {
            const ObjectId id = host_create("object00" + std::to_string(i % 5));
            made.push_back(id);
            live[id] = getobject(id);
        }
        // Round by round: the oldest go, the newest go, or any at random.
        const int removes = live.empty() ? 0 : static_cast<int>(random() % (live.size() + 1));
        for (int i = 0; i < removes && !live.empty(); ++i) {
            auto it = live.begin();
            if (round % 3 == 1) it = std::prev(live.end());
            if (round % 3 == 2) std::advance(it, static_cast<long>(random() % live.size()));
            // The removal reads the id through the iterator, so it must come before the erase that
            // ends the iterator.
            host_remove(it->first);
            live.erase(it);
        }
        // Collecting only every fourth round lets removed records pile up in between, so lookups
        // are tried with and without them.
        if (round % 4 == 0) engine().objects.collect();
        // The check reads the last id made, and there is none if the first rounds added nothing.
        if (made.empty()) continue;
        check();
        // A failed assertion inside the lambda leaves only the lambda, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(engine().objects.size(), before.size() + live.size());
}

// The bytes malloc has handed out and not had back, the blocks it maps whole included.
size_t heapinuse() {
    const struct mallinfo2 m = mallinfo2();
    // Both figures are needed: glibc may map a large block on its own or take it from the heap,
    // and its threshold can change as such blocks are freed.
    return m.uordblks + m.hblkhd;
}

// A collected record keeps what it holds on the heap until its room is taken by a new record,
// or until the store goes: then all of it is given back.
TEST_F(EngineTest, CollectedRecordsGiveBackTheirHeapWhenTheirRoomIsTakenOrTheStoreGoes) {
    const std::string big(size_t{1} << 20, 'x');
    // Each record is removed before the next is made, but none is collected until the end, so n
    // separate rooms are used, each with a text of 1 MiB.
    auto removebig = [&big](int n) {
        for (int i = 0; i < n; ++i) {
            const ObjectId id = host_create("object002");
            getobject(id)->strings[1] = big;
            host_remove(id);
        }
        engine().objects.collect();
    };
    const size_t start = heapinuse();
    removebig(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(getobject(host_create("object003"))->strings[1], "");
    // Four texts of 1 MiB were left in the collected rooms. The margin is a single one, so even
    // one text not given back would break it.
    EXPECT_LT(heapinuse(), start + big.size()) << "a taken room's old record was destroyed";
    // Repeats the load, but takes none of the rooms this time, so only the reset can release the
    // texts.
    removebig(4);
    engine_reset(engine().options);
    EXPECT_LT(heapinuse(), start + big.size()) << "the store destroys the records it collected";
}

// Rooms collected at different times all serve new records before any new room is made.
TEST_F(EngineTest, EveryCollectedRoomServesANewRecordBeforeFreshRoom) {
    // The second round may use rooms from the first again. A set counts each address once, so its
    // size is the number of distinct rooms.
    std::set<ObjectRecord*> collected;
    for (int round = 0; round < 2; ++round) {
        std::vector<ObjectId> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(host_create("object002"));
        for (ObjectId id : ids) {
            collected.insert(getobject(id));
            host_remove(id);
        }
        engine().objects.collect();
    }
    std::set<ObjectRecord*> taken;
    for (size_t i = 0; i < collected.size(); ++i) {
        ObjectRecord* r = getobject(host_create("object003"));
        EXPECT_EQ(r->className, "object003");
        taken.insert(r);
    }
    EXPECT_EQ(taken, collected);
    // With all collected rooms taken, one more record has to stand somewhere new.
    EXPECT_EQ(collected.count(getobject(host_create("object003"))), 0u);
}

TEST_F(EngineTest, EveryCallIsRecordedWithItsArguments) {
    ObjectId id = host_create("object004");
    host_setcolour(id, 2, 3);
    host_particles("bling", 5, 6, 10, 1, 2, 1, true);
    host_playsound("push3");
    const CallLog& log = engine().calls;
    ASSERT_EQ(log.count("host_setcolour"), 1u);
    HostCall c = log.of("host_setcolour")[0];
    // Arguments are numbered from 0 in the order of the call, so the object id is first here.
    EXPECT_EQ(c.num(0), id);
    EXPECT_EQ(c.num(1), 2);
    EXPECT_EQ(c.num(2), 3);
    // The call is not merely recorded: it also changes the object.
    EXPECT_EQ(getobject(id)->display.colour, (PaletteColour{2, 3}));
    EXPECT_EQ(log.of("host_particles")[0].text(0), "bling");
    EXPECT_EQ(log.of("host_particles")[0].args.size(), 8u);
    EXPECT_EQ(log.of("host_playsound")[0].text(0), "push3");
    // Calls before the mark are left out, so only the alert is counted. The alert also adds its
    // text to the engine's log.
    size_t mark = log.mark();
    host_alert("careful");
    ASSERT_EQ(log.since(mark).size(), 1u);
    EXPECT_EQ(engine().log.back(), "careful");
}

TEST_F(EngineTest, ClassSpriteOutlivesTheObjectThatSetIt) {
    ObjectId tmp = host_create("object005");
    // The true stores the sprite for the class as well, outside the record, so removing the object
    // does not lose it.
    host_changesprite(tmp, "rock", true);
    host_cleanremove(tmp);
    auto it = engine().class_sprites.find("object005");
    ASSERT_NE(it, engine().class_sprites.end());
    EXPECT_EQ(it->second.first, "rock");
    EXPECT_TRUE(it->second.second);
}

TEST_F(EngineTest, TileMapLayersAndBounds) {
    TileMap* m = host_gettilemap(engine().tilemap_id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(host_gettilemap(engine().tilemap_id + 1), nullptr);
    EXPECT_TRUE(m->get(0, 1, 1).empty());
    // Layers run from 0 to 2. Writing to layer 2 must leave the same cell in layer 1 empty, as
    // checked below.
    m->set(2, 1, 1, 4, 7);
    m->setdir(2, 1, 1, 3);
    EXPECT_EQ(m->get(2, 1, 1).col, 4);
    EXPECT_EQ(m->get(2, 1, 1).row, 7);
    EXPECT_EQ(m->get(2, 1, 1).dir, 3);
    EXPECT_TRUE(m->get(1, 1, 1).empty());
    // A write outside the layers or the room is dropped and a read there gives an empty cell, so
    // callers need no bounds check of their own.
    m->set(3, 1, 1, 1, 1);  // no such layer
    m->set(0, -1, 0, 1, 1); // outside
    EXPECT_TRUE(m->get(3, 1, 1).empty());
    EXPECT_TRUE(m->get(0, 999, 0).empty());
    m->clearcell(2, 1, 1);
    EXPECT_TRUE(m->get(2, 1, 1).empty());
}

TEST_F(EngineTest, StepsRunTheirCountAndUnknownStepsAlert) {
    int runs = 0;
    engine_registerstep("clear", [&] { ++runs; });
    host_loop("clear", 3);
    EXPECT_EQ(runs, 3);
    // An unknown name leaves a message in the log and the call returns as usual.
    host_loop("nosuchstep", 1);
    EXPECT_EQ(engine().log.back(), "No host step named nosuchstep");
}

TEST_F(EngineTest, HostRandomIsSeededAndInRange) {
    std::vector<int> first;
    for (int i = 0; i < 50; ++i)
        first.push_back(host_random(1, 6));
    // The options carry over, so the generator starts again from the same point and must repeat
    // the first 50 numbers. Both ends of the range can be drawn.
    engine_reset(engine().options);
    for (int i = 0; i < 50; ++i) {
        int v = host_random(1, 6);
        EXPECT_EQ(v, first[static_cast<size_t>(i)]);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
    }
    EXPECT_EQ(host_random(5, 5), 5);
    // Bounds given in the wrong order still mean the range from 3 to 9.
    int swapped = host_random(9, 3);
    EXPECT_GE(swapped, 3);
    EXPECT_LE(swapped, 9);
}

} // namespace
} // namespace rg
