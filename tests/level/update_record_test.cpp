#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/units.hpp"
#include "level/update.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>

namespace rg {
namespace {

// Every kind reads back as the text it was given and equals only records given the same text:
// the queue's own kinds by their code, any other text by its word.
TEST(ActionKindTest, AKindReadsBackAndComparesAsItsText) {
    const std::vector<std::string> texts = {
        "",        "update",   "updatedir", "convert", "emptyconvert", "dofloat",
        "DELETED", "teleport", "swap",      "Update",  "updatedirs",   "convert "};
    for (const std::string& text : texts) {
        SCOPED_TRACE("'" + text + "'");
        const ActionKind kind(text);
        EXPECT_EQ(kind.str(), text);
        EXPECT_EQ(static_cast<const std::string&>(kind), text);
        std::ostringstream shown;
        shown << kind;
        EXPECT_EQ(shown.str(), text);
        EXPECT_TRUE(kind == text.c_str());
        for (const std::string& other : texts) {
            EXPECT_EQ(kind == ActionKind(other), text == other) << "against '" << other << "'";
            EXPECT_EQ(kind == other, text == other) << "against '" << other << "'";
        }
    }
    EXPECT_EQ(ActionKind("update").code(), ActionKind::Update);
    EXPECT_EQ(ActionKind("emptyconvert").code(), ActionKind::EmptyConvert);
    EXPECT_EQ(ActionKind("teleport").code(), ActionKind::Other);
    EXPECT_EQ(ActionKind("swap").code(), ActionKind::Other);
    EXPECT_TRUE(ActionKind() == "");
}

// An argument is absent only when never given or reset: every value an argument takes,
// including zero, negative cells and a NaN worked out by arithmetic, is kept and read back.
TEST(ActionArgTest, EveryGivenValueIsKeptAndOnlyAnUnsetArgumentIsAbsent) {
    for (int value : {0, -1, 7, INT_MAX, INT_MIN + 1}) {
        SCOPED_TRACE(value);
        ActionArg<int> arg = value;
        ASSERT_TRUE(arg);
        EXPECT_EQ(*arg, value);
        EXPECT_EQ(std::optional<int>(arg), std::optional<int>(value));
        EXPECT_EQ(arg.value_or(3), value);
        EXPECT_TRUE(arg == value);
        EXPECT_FALSE(arg == (value == INT_MAX ? value - 1 : value + 1));
        EXPECT_FALSE(arg == std::optional<int>());
        arg.reset();
        EXPECT_FALSE(arg);
        EXPECT_EQ(arg.value_or(3), 3);
        EXPECT_EQ(std::optional<int>(arg), std::nullopt);
    }
    EXPECT_FALSE(ActionArg<int>());
    EXPECT_FALSE(ActionArg<int>(std::nullopt));
    EXPECT_FALSE(ActionArg<int>(std::optional<int>()));
    EXPECT_TRUE(ActionArg<int>() == std::optional<int>());
    EXPECT_FALSE(ActionArg<int>() == 0);

    for (double value : {0.0, -0.0, 1.0, 2.5, -1e300, std::nan(""), 0.0 / std::sin(0.0)}) {
        SCOPED_TRACE(value);
        ActionArg<double> arg = value;
        ASSERT_TRUE(arg);
        EXPECT_EQ(std::isnan(*arg), std::isnan(value));
        if (!std::isnan(value)) {
            EXPECT_EQ(*arg, value);
        }
        arg.reset();
        EXPECT_FALSE(arg);
    }
    EXPECT_FALSE(ActionArg<double>());
}

class UpdateRecordTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits();
    }
};

// A kind the queue does not apply is still told from other such kinds when looking the
// queue up, and a step queued where a float change stood holds none of its arguments.
TEST_F(UpdateRecordTest, QueuedRecordsOfOtherKindsAreFoundByTheirOwnText) {
    const ObjectId rock = create("rock", 2, 2, 0).first;
    for (const char* kind : {"teleport", "swap", "teleport"}) {
        Action a;
        a.kind = kind;
        a.x = 5;
        addaction(rock, a);
    }
    Action fl;
    fl.kind = "dofloat";
    fl.floatbefore = 0;
    fl.floatafter = 1;
    fl.objectid = rock;
    fl.gameid = static_cast<int>(getobject(rock)->values[ID]);
    fl.name = "rock";
    addaction(rock, fl);
    addupdate(rock, 3, 2);
    EXPECT_EQ(findupdate(rock, "teleport").size(), 2u);
    EXPECT_EQ(findupdate(rock, "swap").size(), 1u);
    EXPECT_TRUE(findupdate(rock, "hop").empty());
    EXPECT_EQ(findupdate(rock, "dofloat").size(), 1u);
    const std::vector<Action> steps = findupdate(rock, "update");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].x, 3);
    EXPECT_EQ(steps[0].y, 2);
    EXPECT_FALSE(steps[0].dir);
    EXPECT_EQ(g_update.updatelist[0].kind, "teleport");
    EXPECT_EQ(g_update.updatelist[1].kind, "swap");
    // Applying them moves nothing and reports nothing missing.
    const size_t printed = engine().calls.count("host_print");
    doupdate();
    EXPECT_EQ(getobject(rock)->values[XPOS], 3);
    EXPECT_EQ(getobject(rock)->values[FLOAT], 1);
    EXPECT_EQ(engine().calls.count("host_print"), printed);
}

// The index keeps a subject and a queue position in one key: subjects at the ends of their
// range, and a subject beside its neighbours, keep only their own actions, in queue order.
TEST_F(UpdateRecordTest, QueuedActionsOfSubjectsAtTheEndsOfTheirRangeStayApart) {
    const std::vector<int> subjects = {INT_MAX, -1, 0,  INT_MIN + 1, 1, 2, INT_MAX - 1, -2, 2,
                                       INT_MAX, 0,  -1, INT_MIN + 1};
    for (size_t n = 0; n < subjects.size(); ++n) {
        Action a;
        a.kind = "update";
        a.x = static_cast<int>(n);
        a.y = 0;
        addaction(subjects[n], a);
    }
    for (int subject : subjects) {
        std::vector<int> walked, found;
        for (const Action& a : g_update.updatelist)
            if (a.subject == subject) walked.push_back(*a.x);
        for (const Action* a : queuedactions(subject))
            found.push_back(*a->x);
        EXPECT_EQ(found, walked) << "subject " << subject;
    }
    EXPECT_TRUE(queuedactions(3).empty());
    EXPECT_TRUE(queuedactions(INT_MIN).empty());
    clearupdates();
}

} // namespace
} // namespace rg
