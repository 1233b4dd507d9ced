#include "host/object.hpp"
#include "level/constants.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

constexpr std::ptrdiff_t LINE = 64;

// Where a field lies in its record: first byte and size.
struct Field {
    const char* what;
    std::ptrdiff_t at;
    std::ptrdiff_t size;
};

template <typename T> Field field(const char* what, const ObjectRecord& r, const T& member) {
    return {what, reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&r),
            static_cast<std::ptrdiff_t>(sizeof(T))};
}

std::set<std::ptrdiff_t> linesof(const std::vector<Field>& fields) {
    std::set<std::ptrdiff_t> lines;
    for (const Field& f : fields)
        for (std::ptrdiff_t l = f.at / LINE; l <= (f.at + f.size - 1) / LINE; ++l)
            lines.insert(l);
    return lines;
}

// Every slot of a record keeps its own value, whatever order the slots are stored in: two
// slots sharing a place would lose one of the writes.
TEST(RecordLayout, EverySlotKeepsItsOwnValue) {
    ObjectRecord r(1000000, "object000");
    for (int s = 1; s <= STRING_SLOTS; ++s)
        r.strings[s] = "a text longer than the string's own room, slot " + std::to_string(s);
    for (int s = 1; s <= VALUE_SLOTS; ++s)
        r.values[s] = s * 1.5;
    for (int s = 1; s <= FLAG_SLOTS; ++s)
        r.flags[s] = s % 3 == 0;
    for (int s = 1; s <= STRING_SLOTS; ++s)
        EXPECT_EQ(r.strings[s],
                  "a text longer than the string's own room, slot " + std::to_string(s));
    for (int s = 1; s <= VALUE_SLOTS; ++s)
        EXPECT_EQ(r.values[s], s * 1.5) << "value slot " << s;
    for (int s = 1; s <= FLAG_SLOTS; ++s)
        EXPECT_EQ(r.flags[s], s % 3 == 0) << "flag slot " << s;
}

// The fields a moving unit's step reads and writes (its cell, facing, tiling and marks, the
// flags, its holder, word id, drawn place, name and type) lie in four lines of the record, and
// the walks' fields (cell, facing, id, tiling) in one.
TEST(RecordLayout, AStepTouchesFewLines) {
    const ObjectRecord r(1000000, "object000");
    std::vector<Field> walk;
    for (int s : {XPOS, YPOS, DIR, ID, TILING})
        walk.push_back(field("value", r, r.values[s]));
    EXPECT_EQ(linesof(walk).size(), 1u);

    std::vector<Field> step = walk;
    for (int s : {MOVED, FLOAT, POSITIONING, VISUALDIR})
        step.push_back(field("value", r, r.values[s]));
    step.push_back(field("DEAD", r, r.flags[DEAD]));
    step.push_back(field("holder", r, r.unit.holder));
    step.push_back(field("nameid", r, r.nameid));
    step.push_back(field("x", r, r.x));
    step.push_back(field("y", r, r.y));
    step.push_back(field("name", r, r.strings[UNITNAME]));
    step.push_back(field("type", r, r.strings[UNITTYPE]));
    EXPECT_LE(linesof(step).size(), 4u);
    for (const Field& f : step)
        EXPECT_EQ(f.at / LINE, (f.at + f.size - 1) / LINE) << f.what << " spans two lines";
}

} // namespace
} // namespace rg
