/*
 * Exercises the level helpers in two groups. The fixture tests run against live game state: they
 * fill object records or the world name, then ask for names, bounds and paths. The plain test
 * needs no game state and feeds lists, texts, conditions and a table built on the spot. Much of it
 * is about ownership: which results are independent copies and which still share what their
 * elements point to.
 */
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/tools.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace rg {
namespace {

// The room is 8 by 6 cells, so its border ring is x 0 and 7, y 0 and 5. The bounds cases below
// depend on these sizes.
class ToolsTest : public GameTest {
  protected:
    void configure(EngineOptions& o) override {
        o.room_width = 8;
        o.room_height = 6;
    }
};

TEST_F(ToolsTest, GetnameSeesTextAsText) {
    ObjectRecord* t = getobject(host_create("object001"));
    t->strings[UNITTYPE] = "text";
    t->strings[UNITNAME] = "text_rock";
    ObjectRecord* r = getobject(host_create("object000"));
    r->strings[UNITTYPE] = "object";
    r->strings[UNITNAME] = "rock";
    EXPECT_EQ(getname(*t), "text");
    // The second argument asks for the unit's own name; without it a text unit answers with its
    // type.
    EXPECT_EQ(getname(*t, true), "text_rock");
    EXPECT_EQ(getname(*r), "rock");
    EXPECT_EQ(getname(*r, true), "rock");
}

TEST_F(ToolsTest, InboundsWithAndWithoutTheBorderRing) {
    struct Case {
        int x, y;
        bool inner, room;
    };
    // A margin of 1 admits x 1 to 6 and y 1 to 4, no margin x 0 to 7 and y 0 to 5. So 7,3 is in
    // the room but not inside the ring, and 8,3 is in neither.
    const Case cases[] = {{1, 1, true, true},   {6, 4, true, true},    {0, 3, false, true},
                          {7, 3, false, true},  {3, 5, false, true},   {3, 0, false, true},
                          {8, 3, false, false}, {-1, 2, false, false}, {2, 6, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(inbounds(c.x, c.y, 1), c.inner) << c.x << "," << c.y;
        EXPECT_EQ(inbounds(c.x, c.y), c.room) << c.x << "," << c.y;
    }
}

TEST_F(ToolsTest, PathOfTheGameAndOfThePack) {
    g_load.generaldata->strings[WORLD] = "mypack";
    EXPECT_EQ(getpath(1), "Data/");
    EXPECT_EQ(getpath(0), "Data/Worlds/mypack/");
}

TEST(Tools, ListsAndTexts) {
    EXPECT_EQ(gettablestring(std::vector<int>{1, 2, 3}), "1,2,3");
    EXPECT_EQ(gettablestring(std::vector<std::string>{"only"}), "only");
    EXPECT_EQ(gettablestring(std::vector<std::string>{}), "");
    EXPECT_EQ(flipnot("not on"), "on");
    EXPECT_EQ(flipnot("on"), "not on");
    EXPECT_EQ(flipnot(flipnot("near")), "near");
    // The prefix is "not" with its space, so a word that merely starts with those letters is
    // negated, not cut.
    EXPECT_EQ(flipnot("nothing"), "not nothing");

    CondList conds = {{"on", {"rock"}}, {"lonely", {}}};
    CondList copy;
    copyconds(copy, conds);
    copy[0].params[0] = "wall";
    EXPECT_EQ(conds[0].params[0], "rock"); // the copy owns its parameters
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_TRUE(copy[1].params.empty());

    std::vector<std::vector<int>> nested = {{1, 2}};
    auto joined = concatenate(nested, {{3}});
    joined[0][0] = 9;
    EXPECT_EQ(nested[0][0], 1);
    EXPECT_EQ(joined.size(), 2u);

    // append keeps both lists in order and shares what the elements point to.
    using Inner = std::shared_ptr<std::vector<int>>;
    const std::vector<Inner> first = {std::make_shared<std::vector<int>>(std::vector<int>{1})};
    const std::vector<Inner> second = {std::make_shared<std::vector<int>>(std::vector<int>{2}),
                                       std::make_shared<std::vector<int>>(std::vector<int>{3})};
    std::vector<Inner> both = append(first, second);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[0], first[0]);
    EXPECT_EQ(both[2], second[1]);
    (*both[1])[0] = 9;
    EXPECT_EQ((*second[0])[0], 9);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(append(std::vector<int>{}, std::vector<int>{4, 5}), (std::vector<int>{4, 5}));
    EXPECT_EQ(append(std::vector<int>{6}, std::vector<int>{}), std::vector<int>{6});

    std::map<std::string, int> table = {{"a", 1}};
    EXPECT_EQ(pickoption(table, std::string("a")), 1);
    // A missing key gives the value type's zero.
    EXPECT_EQ(pickoption(table, std::string("b")), 0);
}

} // namespace
} // namespace rg
