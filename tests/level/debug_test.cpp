/*
 * Checks the debugging helpers by the alerts they send to the host and, where they repair or
 * rebuild something, by the global state they leave. The helpers read globals such as the rules,
 * the menu and the level tree, so each test first plays a small sketch level or fills those
 * globals by hand. alertsof then runs one helper and returns only the alerts written since it
 * started.
 */
#include "level/debug.hpp"

#include "Editor/editor.hpp"
#include "engine/level.hpp"
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"
#include "worldmap/map.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rg {
namespace {

class DebugTest : public SketchTest {
  protected:
    // The alerts written by one call.
    template <typename F> std::vector<std::string> alertsof(F&& f) {
        const size_t mark = engine().calls.mark();
        f();
        std::vector<std::string> out;
        // Other host calls are dropped, so a test compares the wording and order of the alerts
        // alone.
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
};

// Three units on two cells, one of them text.
const char* const SMALL = R"(sketch
[legend]
R = rock
X = flag, text_is
[grid]
R.X
)";

TEST_F(DebugTest, ListingWithoutRulesStillWritesEverySection) {
    play(SMALL);
    // Played levels have rules, so they are removed here to get the count of 0. The units stay,
    // which is why the first line still reports three and one code unit.
    g_features = {};
    g_map.leveltree = {"map", "1level"};
    // The two lists are read side by side: entry 1 of each gives the line "1level, 1".
    g_map.leveltree_id = {"0", "1"};
    g_menu.menu = {"pause", "main"};
    EXPECT_EQ(alertsof(listrules), (std::vector<std::string>{
                                       "Units: 3; Rules: 0; Code: 1; Map: 2",
                                       "Listing the rules:",
                                       "map, 0",
                                       "1level, 1",
                                       "menu: ",
                                       "pause",
                                       "main",
                                   }));
}

TEST_F(DebugTest, ListingWritesEachRuleWordByWord) {
    g_features = {};
    g_map.leveltree.clear();
    g_menu.menu.clear();
    auto rule = std::make_shared<Rule>();
    rule->triple = {"rock", "is", "push"};
    // One condition with parameters and one without. Each word is followed by a space, so the
    // finished line ends with one.
    rule->conds = {{"near", {"flag", "vazu"}}, {"lonely", {}}};
    g_features.features.push_back(rule);
    const std::vector<std::string> lines = alertsof(listrules);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Listing the rules:");
    EXPECT_EQ(lines[2], "rock is push near flag vazu lonely ");
    EXPECT_EQ(lines[3], "menu: ");
}

TEST_F(DebugTest, MenuListingIsTheStackTopFirst) {
    g_menu.menu = {"editor", "main"};
    EXPECT_EQ(alertsof(menudebug), (std::vector<std::string>{"menu: ", "editor", "main"}));
}

TEST_F(DebugTest, ModuleTableListingEndsWithItsTotals) {
    play(SMALL);
    const std::vector<std::string> lines = alertsof(editordebug);
    ASSERT_GE(lines.size(), 2u);
    size_t total = 0;
    // Each line except the last ends in a number after its final space, and these add up to the
    // total in the last line. Writing i + 1 on the left keeps the unsigned size from wrapping when
    // there are no lines.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        total += std::stoul(lines[i].substr(lines[i].rfind(' ') + 1));
    EXPECT_EQ(lines.front().rfind("g_units ", 0), 0u);
    EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " tables with " +
                                std::to_string(total) + " subtables in total");
}

TEST_F(DebugTest, RestoreRegistersExactlyTheHostUnitsWithOneFreshUndoRecord) {
    play(SMALL);
    // A registry that has drifted from the host's objects: one unit forgotten.
    delunit(g_units.unitlists.at("rock").front());
    // Three records beforehand, so that the single empty one afterwards shows they were replaced.
    g_undo.undobuffer.resize(3);
    g_features = {};

    restore();

    std::vector<ObjectId> registered;
    for (const ObjectRecord* u : g_units.units)
        registered.push_back(u->fixed);
    // Compares the order as well, so the registry must follow the host's own sequence.
    EXPECT_EQ(registered, host_getunits());
    // The forgotten rock is back exactly once.
    EXPECT_EQ(g_units.unitlists.at("rock").size(), 1u);
    ASSERT_EQ(g_undo.undobuffer.size(), 1u);
    EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());
    EXPECT_EQ(g_rules.updatecode, 0);
    // The level's one text unit forms no rule, so only the base rules remain after the rebuild.
    EXPECT_EQ(g_features.features.size(), g_load.baserulelist.size());
}

TEST_F(DebugTest, LetterMapRebuildStartsEmpty) {
    // A stale entry with no letter units behind it, so a rebuild that only added to the map would
    // keep it.
    g_letterunits.letterunits_map[5].push_back(LetterWord{});
    debugfunction();
    EXPECT_TRUE(g_letterunits.letterunits_map.empty());
}

TEST_F(DebugTest, CatalogueGridProbe) {
    ObjListData& o = g_editor.objlistdata;
    o.gridreference_overlap = {{2, {{3, {"5"}}}}};
    // The first answer is for the overlap table and the second for the full one, so 4, 1 gives nil
    // and then !!!. For 2, 1 the column exists but the row does not, which must also read as nil.
    o.gridreference_full = {{2, {{3, {"5"}}}}, {4, {{1, {"9"}}}}};
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {2, 3, "2, 3: !!!, !!!"}, {4, 1, "4, 1: nil, !!!"}, {2, 1, "2, 1: nil, nil"}};
    for (const auto& [x, y, want] : cases)
        EXPECT_EQ(alertsof([&] { objlist_debug(x, y); }), std::vector<std::string>{want});
}

TEST_F(DebugTest, PointListsTheIdsOnTheCell) {
    play(SMALL);
    const std::vector<ObjectId>& cell = g_unitmap.unitmap.at(tileid(3, 1));
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_EQ(alertsof([] { debugpoint(3, 1); }),
              (std::vector<std::string>{std::to_string(cell[0]) + ", number",
                                        std::to_string(cell[1]) + ", number"}));
    // An empty cell and a position outside the grid both write nothing.
    EXPECT_TRUE(alertsof([] { debugpoint(2, 1); }).empty());
    EXPECT_TRUE(alertsof([] { debugpoint(-1, 1); }).empty());
}

TEST_F(DebugTest, SpriteRootFlagFollowsThePackSpriteFolder) {
    play(SMALL);
    // Must match the folder of the sprite written next, as the helper looks in the current world's
    // own sprites.
    g_load.generaldata->strings[WORLD] = "p";
    writeuserfile("Worlds/p/Sprites/stone_0_1.png", "png");
    struct Case {
        std::string cls, image;
        bool root;
        // An empty value means that the flag is removed, which is different from a flag that stays
        // false.
        std::optional<bool> want;
    };
    const std::vector<Case> cases = {
        {"object004", "stone", false, false},   // the pack has the sprite: kept
        {"object008", "pebble", false, {}},     // it has not: the flag goes
        {"object000", "pebble", true, true},    // only a false flag is looked at
        {"object001", "../stone", false, false} // no file name: refused, left alone
    };
    g_changes.changes.clear();
    for (const Case& c : cases) {
        g_changes.changes[c.cls].image = c.image;
        g_changes.changes[c.cls].root = c.root;
    }
    const std::vector<std::string> lines = alertsof(fixspriteroot);
    for (const Case& c : cases)
        EXPECT_EQ(g_changes.changes.at(c.cls).root, c.want) << c.cls;
    // The refused name is reported once, while its entry keeps the flag it had.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("../stone") != std::string::npos; }),
        1);
}

} // namespace
} // namespace rg
