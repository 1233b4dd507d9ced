#include "engine/engine.hpp"
#include "level/constants.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

class RecordLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineOptions o;
        o.log_to_stderr = false;
        engine_reset(o);
    }
};

// Every value slot has a place of its own: a slot order that put two slots in one place
// would pass a write to one into the other.
TEST_F(RecordLayoutTest, EveryValueSlotKeepsItsOwnValue) {
    ObjectRecord* r = getobject(host_create("object000"));
    ASSERT_NE(r, nullptr);
    for (int v = 1; v <= VALUE_SLOTS; ++v)
        r->values[v] = 100 + v;
    std::set<const double*> places;
    for (int v = 1; v <= VALUE_SLOTS; ++v) {
        EXPECT_EQ(r->values[v], 100 + v) << "value " << v;
        places.insert(&r->values[v]);
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(VALUE_SLOTS));
    r->values[MOVED] = 0;
    r->values[FLOAT] = 2;
    EXPECT_EQ(r->values[XPOS], 100 + XPOS);
    EXPECT_EQ(r->values[ID], 100 + ID);
}

size_t line(const void* record, const void* field) {
    return (reinterpret_cast<uintptr_t>(field) - reinterpret_cast<uintptr_t>(record)) / 64;
}

// What each pass over every unit reads lies in as few cache lines of the record as the
// layout promises, for a record made new and one made again in a collected record's place.
TEST_F(RecordLayoutTest, ThePassesOverEveryUnitReadFewLinesOfARecord) {
    const ObjectId first = host_create("object000");
    host_remove(first);
    engine().objects.collect();
    for (const ObjectId id : {host_create("object001"), host_create("object002")}) {
        const ObjectRecord* r = getobject(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 64, 0u) << "a record starts on a line";
        struct Pass {
            const char* name;
            std::vector<const void*> reads;
            size_t lines;
        };
        const std::vector<Pass> passes{
            {"the CONVERTED and MOVED reset", {&r->flags[CONVERTED], &r->values[MOVED]}, 1},
            {"the status pass without rules",
             {&r->values[FLOAT], &r->unit.broken, &r->unit.back_init},
             1},
            {"out of bounds", {&r->values[XPOS], &r->values[YPOS]}, 1},
            {"a step of a unit",
             {&r->values[XPOS], &r->values[YPOS], &r->values[DIR], &r->values[TILING],
              &r->values[VISUALDIR], &r->values[POSITIONING]},
             1},
            {"a search by cell and facing",
             {&r->values[XPOS], &r->values[YPOS], &r->values[DIR], &r->values[ID],
              &r->values[TILING], &r->flags[DEAD]},
             2},
            {"the colour pass",
             {&r->unit.isnew, &r->visible, &r->className, &r->flags[PHANTOM], &r->unit.colours,
              &r->values[A]},
             3},
            {"the colour pass over a unit no rule colours",
             {&r->unit.isnew, &r->visible, &r->flags[PHANTOM], &r->unit.colours, &r->values[A]},
             2},
        };
        for (const Pass& p : passes) {
            std::set<size_t> lines;
            for (const void* f : p.reads)
                lines.insert(line(r, f));
            EXPECT_LE(lines.size(), p.lines) << p.name;
        }
    }
}

} // namespace
} // namespace rg
