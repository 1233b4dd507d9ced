// Group membership: member records resolved against the units of the moment, recursive
// members iterated until the membership settles, and the runaway limit.
#include "fixture.hpp"

#include "level/random.hpp"
#include "rules/groupmembers.hpp"
#include "rules/groups.hpp"
#include "rules/rules.hpp"

#include <algorithm>

namespace rg {
namespace {

constexpr const char* LEGEND = R"(sketch
[legend]
R = rock
V = vazu
F = flag
T = tovi
g = text_group
[grid]
)";

using Names = std::vector<std::string>;

class GroupMembersTest : public SketchTest {
  protected:
    void sketch(const std::string& grid) {
        play(std::string(LEGEND) + grid);
        g_groups.groupmembers.clear();
        g_rules.destroylevel_check = false;
    }
    static void member(const std::string& name, const CondList& conds = {},
                       const std::string& group = "group") {
        bool recursive = false;
        for (const Condition& c : conds)
            for (const std::string& p : c.params)
                recursive = recursive || p.rfind("group", 0) == 0 || p.rfind("not group", 0) == 0;
        g_groups.groupmembers.push_back({name, conds, group, recursive});
    }
    static Names sorted(Names names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GroupMembersTest, UnconditionalMembersInRecordOrder) {
    sketch("RV.\n");
    member("vazu");
    member("rock");
    member("flag", {}, "group2");
    EXPECT_EQ(findgroup(), (Names{"vazu", "rock"}));
    EXPECT_EQ(findgroup("group2"), Names{"flag"}) << "a member needs no unit without conditions";
    member("vazu");
    EXPECT_EQ(findgroup(), (Names{"vazu", "rock", "vazu"}));
    EXPECT_EQ(findgroup("group3"), Names{});
}

TEST_F(GroupMembersTest, ConditionsAreAskedOfTheUnitsOfTheName) {
    struct Case {
        const char* grid;
        Names expected;
    };
    const Case cases[] = {
        {"V..F\n", {}},             // no vazu near a flag
        {"V..F\n..VF\n", {"vazu"}}, // the second vazu is
        {"R..F\n", {}},             // no vazu at all
    };
    for (const Case& c : cases) {
        sketch(c.grid);
        member("vazu", {{"near", {"flag"}}});
        EXPECT_EQ(findgroup(), c.expected) << c.grid;
    }
}

TEST_F(GroupMembersTest, InvertedGivesTheOtherNamesOfTheLevel) {
    sketch("RVFg\n");
    member("vazu");
    EXPECT_EQ(sorted(findgroup("group", true)), (Names{"flag", "rock"}));
}

// ROCK NEAR GROUP IS GROUP with VAZU IS GROUP: with two rocks beside the vazu, the rock is a
// member with the first-pass members and still once it is one itself.
TEST_F(GroupMembersTest, RecursiveMemberSettles) {
    sketch("VRR\n");
    member("vazu");
    member("rock", {{"near", {"group"}}});
    EXPECT_EQ(findgroup(), (Names{"vazu", "rock"}));
    EXPECT_FALSE(g_rules.destroylevel_check);
}

// With one rock the rule holds for {vazu} but not for {vazu, rock}: the membership flips
// until the tenth change destroys the level.
TEST_F(GroupMembersTest, FlippingMembershipIsARunaway) {
    sketch("VR.\n");
    member("vazu");
    member("rock", {{"near", {"group"}}});
    g_rules.HACK_INFINITY = 0;
    EXPECT_EQ(findgroup(), Names{});
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
    EXPECT_EQ(g_rules.HACK_INFINITY, 200);

    g_rules.destroylevel_check = false;
    EXPECT_EQ(findgroup("group", true), Names{}) << "an abandoned resolution has no outside";
}

TEST_F(GroupMembersTest, GroupcheckResolvesTheLevelsGroups) {
    sketch("VRg\n");
    groupcheck();
    EXPECT_FALSE(g_rules.destroylevel_check) << "no members";
    member("vazu");
    member("rock", {{"near", {"group"}}});
    groupcheck();
    EXPECT_TRUE(g_rules.destroylevel_check);
}

TEST_F(GroupMembersTest, Hasconds) {
    EXPECT_FALSE(hasconds({}));
    EXPECT_FALSE(hasconds({{"", {}}}));
    EXPECT_TRUE(hasconds({{"lonely", {}}}));
    EXPECT_TRUE(hasconds({{"", {}}, {"lonely", {}}}));
}

} // namespace
} // namespace rg
