#include "host/object.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rg {
namespace {

// The name check answers the word id of the text the record holds: the id kept with the name
// (setname) while it is right, and the text's own id once the text was written straight into
// the slot, for words early in the pool and far along it, and after the check met the kept
// id before.
TEST(UnitNameIdTest, AnswersTheIdOfTheTextInTheNameSlot) {
    // Words enough that some ids lie far along the pool.
    std::vector<WordId> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(wordid("nameidword" + std::to_string(i)));
    struct Case {
        const char* what;
        std::string given;                  // through setname
        std::optional<std::string> written; // then straight into the slot
    };
    const std::vector<Case> cases{
        {"a kept id", "rock", std::nullopt},
        {"a kept id far along the pool", "nameidword2999", std::nullopt},
        {"a text written over a kept id", "rock", "crab"},
        {"a text far along the pool written over an early id", "rock", "nameidword2500"},
        {"an early text written over an id far along", "nameidword2998", "vazu"},
        {"the empty name written over a kept id", "rock", ""},
        {"a name written over the empty name", "", "rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRecord r(1, "object");
        r.setname(c.given);
        EXPECT_EQ(unitnameid(r), wordid(c.given));
        if (c.written) r.strings[UNITNAME] = *c.written;
        const std::string& now = r.strings[UNITNAME];
        EXPECT_EQ(unitnameid(r), wordid(now));
        EXPECT_EQ(wordtext(unitnameid(r)), now);
    }
    // Every id met answers for its own text only.
    for (size_t i = 0; i < many.size(); i += 97) {
        ObjectRecord r(2, "object");
        r.setname(wordtext(many[i]));
        EXPECT_EQ(unitnameid(r), many[i]);
        r.strings[UNITNAME] = wordtext(many[(i + 1) % many.size()]);
        EXPECT_EQ(unitnameid(r), many[(i + 1) % many.size()]);
    }
}

} // namespace
} // namespace rg
