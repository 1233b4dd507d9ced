/*
 * Checks what the level resets throw away and what they keep. The matrix test fills a long list of
 * global tables, runs one reset and compares each table's emptiness with the flag expected for
 * that reset. The tests after it cover what such a flag cannot express: scalar values, the number
 * of undo records and their lines, and a list filled past two thousand units. All of this state is
 * global, so each check has to dirty it first, run the reset and only then look. The matrix also
 * boots the engine again between resets, so that leftovers of one are not taken for results of the
 * next.
 */
#include "fixture.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/groups.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"
#include "worldmap/map.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace rg {
namespace {

// The three flags are the answers expected from empty after each reset, so false is a claim too:
// the data must survive. What empty asks is up to the row. The unitreference row, for instance,
// looks only for its own key "zzz", so other entries in that table do not matter.
struct Table {
    const char* name;
    // A std::function and not a plain function pointer, because the rows that store a rule capture
    // it.
    std::function<void()> fill;
    std::function<bool()> empty;
    bool byclear, byclearunits, bysmallclear;
};

// One row per level-state table: whether clear, clearunits and smallclear empty it.
std::vector<Table> tables() {
    // Static so that the units row can use it without a capture. The assignment stands apart from
    // the declaration because an initialiser would run on the first call only, and later calls
    // would hand out a record made before the engine was booted again.
    static ObjectRecord* unit = nullptr;
    unit = getobject(host_create("object000"));
    // One rule serves all the rows that need one. They capture the shared pointer by value, so the
    // rule lives as long as the rows do, after this function has returned.
    RulePtr rule = std::make_shared<Rule>();
    return {
        {"units", [] { g_units.units.push_back(unit); }, [] { return g_units.units.empty(); },
         false, true, false},
        {"tiledunits", [] { g_units.tiledunits.push_back(5); },
         [] { return g_units.tiledunits.empty(); }, false, true, false},
        {"animunits", [] { g_units.animunits.push_back(5); },
         [] { return g_units.animunits.empty(); }, false, true, false},
        {"codeunits", [] { g_units.codeunits.push_back(5); },
         [] { return g_units.codeunits.empty(); }, false, true, false},
        {"letterunits", [] { g_units.letterunits.push_back(5); },
         [] { return g_units.letterunits.empty(); }, false, true, false},
        {"unitlists", [] { g_units.unitlists["rock"] = {5}; },
         [] { return g_units.unitlists.empty(); }, false, true, false},
        {"objectlist", [] { g_units.objectlist["rock"] = 1; },
         [] { return g_units.objectlist.empty(); }, false, true, false},
        {"unitmap", [] { g_unitmap.unitmap[21] = {5}; }, [] { return g_unitmap.unitmap.empty(); },
         false, true, false},
        {"unittypeshere", [] { g_unitmap.unittypeshere[21]["rock"] = 1; },
         [] { return g_unitmap.unittypeshere.empty(); }, false, true, false},
        {"edgetiles", [] { g_unitmap.edgetiles.push_back(5); },
         [] { return g_unitmap.edgetiles.empty(); }, false, false, false},
        {"updatelist", [] { g_update.updatelist.push_back({}); },
         [] { return g_update.updatelist.empty(); }, true, true, true},
        {"deleted", [] { g_units.deleted.insert(5); }, [] { return g_units.deleted.empty(); }, true,
         true, true},
        {"objectcolours", [] { g_colours.objectcolours["object000"] = {}; },
         [] { return g_colours.objectcolours.empty(); }, false, true, false},
        {"leveldata",
         [] {
             // This row has two parts and counts as empty only when both are back: a reset that
             // dropped the list but left currcolour at 1 would fail the columns marked true.
             g_effects.leveldata.colours.push_back({1, 2});
             g_effects.leveldata.currcolour = 1;
         },
         [] { return g_effects.leveldata.colours.empty() && g_effects.leveldata.currcolour == 0; },
         true, true, false},
        {"specialtiling", [] { g_tiling.specialtiling["exists"] = true; },
         [] { return g_tiling.specialtiling.empty(); }, false, true, false},
        {"effecthistory", [] { g_destroy.effecthistory["win"] = 2; },
         [] { return g_destroy.effecthistory.empty(); }, true, true, false},
        {"objectpalette", [] { g_load.objectpalette["rock"] = "object000"; },
         [] { return g_load.objectpalette.empty(); }, false, true, false},
        {"customobjects", [] { g_load.customobjects["object000"] = {"a"}; },
         [] { return g_load.customobjects.empty(); }, false, true, false},
        {"cobjects",
         [] {
             // The set and its flag belong together in the same way, and empty wants the set
             // cleared and the flag down.
             g_load.cobjects.insert("a");
             g_load.cobjects_set = true;
         },
         [] { return g_load.cobjects.empty() && !g_load.cobjects_set; }, false, true, false},
        {"features", [rule] { g_features.features.push_back(rule); },
         [] { return g_features.features.empty(); }, true, false, false},
        {"featureindex", [rule] { g_features.featureindex["rock"] = {rule}; },
         [] { return g_features.featureindex.empty(); }, true, false, false},
        {"condfeatureindex", [rule] { g_features.condfeatureindex["on"] = {rule}; },
         [] { return g_features.condfeatureindex.empty(); }, true, false, false},
        {"visualfeatures", [rule] { g_features.visualfeatures.push_back(rule); },
         [] { return g_features.visualfeatures.empty(); }, true, false, false},
        {"notfeatures", [rule] { g_features.notfeatures["push"][1] = {rule}; },
         [] { return g_features.notfeatures.empty(); }, true, true, false},
        {"groupfeatures", [rule] { g_features.groupfeatures.push_back(rule); },
         [] { return g_features.groupfeatures.empty(); }, true, true, false},
        {"groupmembers",
         [] {
             g_groups.groupmembers.push_back({"rock", {}, "group", false});
         },
         [] { return g_groups.groupmembers.empty(); }, true, true, false},
        {"wordunits",
         [] {
             g_rules.wordunits.push_back({5, {}});
         },
         [] { return g_rules.wordunits.empty(); }, true, true, false},
        {"wordrelatedunits",
         [] {
             g_rules.wordrelatedunits.push_back({5, {}});
         },
         [] { return g_rules.wordrelatedunits.empty(); }, true, true, false},
        {"letterunits_map", [] { g_letterunits.letterunits_map[21] = {LetterWord{}}; },
         [] { return g_letterunits.letterunits_map.empty(); }, true, true, false},
        {"ruleids", [] { g_rules.ruleids[5] = 1; }, [] { return g_rules.ruleids.empty(); }, true,
         true, false},
        {"condstatus", [] { g_conditions.condstatus[nullptr]["x"] = 1; },
         [] { return g_conditions.condstatus.empty(); }, true, true, false},
        {"poweredstatus", [] { g_conditions.poweredstatus["power"] = true; },
         [] { return g_conditions.poweredstatus.empty(); }, true, true, true},
        {"objectdata", [] { g_movement.objectdata[5]["x"] = 1; },
         [] { return g_movement.objectdata.empty(); }, true, false, true},
        {"movelist", [] { g_movement.movelist.push_back({}); },
         [] { return g_movement.movelist.empty(); }, true, true, true},
        {"pushedunits", [] { g_movement.pushedunits[5] = 1; },
         [] { return g_movement.pushedunits.empty(); }, true, true, true},
        {"movemap", [] { g_movement.movemap[memokey(21, "rock", 0)] = 1; },
         [] { return g_movement.movemap.empty(); }, true, true, true},
        {"levelconversions",
         [] {
             g_convert.levelconversions.push_back({"rock", {}, ""});
         },
         [] { return g_convert.levelconversions.empty(); }, true, true, true},
        {"emptydata", [] { g_convert.emptydata[21].conv = true; },
         [] { return g_convert.emptydata.empty(); }, true, true, false},
        {"visiontargets", [] { g_vision.visiontargets.push_back(5); },
         [] { return g_vision.visiontargets.empty(); }, true, true, false},
        {"funnywalls", [] { g_vision.funnywalls.push_back(5); },
         [] { return g_vision.funnywalls.empty(); }, false, false, false},
        {"paths", [] { g_map.paths.push_back(5); }, [] { return g_map.paths.empty(); }, false, true,
         false},
        {"auto_dir", [] { g_syntax.auto_dir[1] = 2; }, [] { return g_syntax.auto_dir.empty(); },
         true, true, false},
        {"unitreference", [] { g_load.unitreference["zzz"] = "object000"; },
         [] { return g_load.unitreference.count("zzz") == 0; }, false, false, false},
        {"hiddenmap", [] { g_map.hiddenmap.emplace().ids = {2}; },
         [] { return !g_map.hiddenmap.has_value(); }, true, true, false},
    };
}

using ClearsTest = GameTest;

// All tables are filled at once before each reset. A new level-state table needs only a row in
// tables() to be tested against all three resets.
TEST_F(ClearsTest, ResetMatrix) {
    struct Reset {
        const char* name;
        std::function<void()> run;
        // A pointer to the flag of Table that holds this reset's expectations, so one loop serves
        // all three columns.
        bool Table::*column;
    };
    // clearunits is called here without its argument, so its column describes the form that also
    // restores the defaults. The form with false is tested separately below.
    const Reset resets[] = {{"clear", [] { clear(); }, &Table::byclear},
                            {"clearunits", [] { clearunits(); }, &Table::byclearunits},
                            {"smallclear", [] { smallclear(); }, &Table::bysmallclear}};
    for (const Reset& r : resets) {
        // Built anew in each round, since the unit record the rows store must belong to the game
        // that is running now.
        auto rows = tables();
        for (auto& t : rows)
            t.fill();
        // Without this check a fill that did nothing would let each true column pass without
        // proving anything. It asserts, because the comparison after the reset is worthless once a
        // table was empty beforehand.
        for (auto& t : rows)
            ASSERT_FALSE(t.empty()) << t.name;
        r.run();
        // For clear, the units row has byclear false, so t.empty() must be false as well, while
        // movelist has true and must be empty. These are expectations and not assertions, so one
        // run reports every table that differs.
        for (auto& t : rows)
            EXPECT_EQ(t.empty(), t.*r.column) << r.name << " and " << t.name;
        engine_boot(); // start the next reset from a clean game
    }
}

TEST_F(ClearsTest, ScalarsOfEachReset) {
    // Each value differs from the one a reset would write, for example mapdir 1 against 3 and
    // updatecode 0 against 1, so a kept value and a reset one can be told apart. It runs again
    // before each reset because the previous one has changed part of the set.
    auto dirty = [] {
        g_load.generaldata->values[CURRID] = 40;
        g_rules.updatecode = 0;
        g_undo.updateundo = true;
        g_syntax.last_key = 2;
        g_movement.maprotation = 90;
        g_movement.mapdir = 1;
        g_rules.destroylevel_check = true;
        g_rules.destroylevel_style = "infinity";
        g_movement.HACK_MOVES = 77;
        g_rules.HACK_INFINITY = 150;
    };
    dirty();
    clear();
    EXPECT_EQ(g_load.generaldata->values[CURRID], 40); // units are kept, so their ids go on
    EXPECT_EQ(g_rules.updatecode, 1);
    EXPECT_FALSE(g_undo.updateundo);
    EXPECT_EQ(g_syntax.last_key, 0);
    EXPECT_EQ(g_movement.maprotation, 0);
    // The reset value of mapdir is 3, unlike the other numbers around it that go back to zero.
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "");
    EXPECT_EQ(g_movement.HACK_MOVES, 0);
    EXPECT_EQ(g_rules.HACK_INFINITY, 0);

    dirty();
    // With false the stored changes are left alone, but the scalars below are still reset.
    clearunits(false);
    // The units are dropped here, so the id counter starts over at 1 instead of going on from 40.
    EXPECT_EQ(g_load.generaldata->values[CURRID], 1);
    // Still the 0 that dirty wrote: clear raises updatecode to 1, while clearunits leaves it, and
    // updateundo below, as they were.
    EXPECT_EQ(g_rules.updatecode, 0);
    EXPECT_TRUE(g_undo.updateundo);
    EXPECT_EQ(g_syntax.last_key, 0);
    EXPECT_EQ(g_movement.maprotation, 90); // the level's view turns back only on clear
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.HACK_INFINITY, 0);

    dirty();
    smallclear();
    EXPECT_EQ(g_movement.HACK_MOVES, 0);
    EXPECT_EQ(g_rules.HACK_INFINITY, 150); // reset at the end of the turn, not here
    // The lightest reset also keeps last_key, which both of the others set to 0.
    EXPECT_EQ(g_syntax.last_key, 2);
}

// Goes through the argument of clearunits in the order false, default, true. The steps build on
// each other, since the record left by the second call is what the third one has to replace.
TEST_F(ClearsTest, ClearunitsOpensOneRecordAndRestoresDefaultsUnlessTold) {
    // Stands for the changes made to object defaults: it must survive the call with false and be
    // gone after the default one.
    g_changes.changes["object000"].name = "boulder";
    // Two records, so that neither result below, none or exactly one, can come from leaving the
    // buffer untouched.
    newundo();
    newundo();
    clearunits(false);
    // After false there is no open record at all, so one has to be opened with newundo before
    // lines are added.
    EXPECT_TRUE(g_undo.undobuffer.empty());
    EXPECT_EQ(g_changes.changes.size(), 1u);

    clearunits();
    // Asserted because front() on an empty buffer would be undefined.
    ASSERT_EQ(g_undo.undobuffer.size(), 1u);
    EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());
    EXPECT_TRUE(g_changes.changes.empty());
    EXPECT_EQ(engine().calls.of("host_print").back().text(0), "clearunits");
    // The count stays at 1 and does not grow to 2, which shows that the old records are dropped
    // before the new one is opened.
    clearunits(true);
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
}

// The counterpart of the test above: clear empties the rules but touches neither the units, the
// map nor the undo records.
TEST_F(ClearsTest, ClearKeepsUnitsMapAndJournal) {
    ObjectRecord* u = getobject(host_create("object000"));
    g_units.units.push_back(u);
    g_unitmap.unitmap[21] = {u->fixed};
    // The record must be opened first, as the line added next goes into it.
    newundo();
    addundo(UndoBonus{});
    // Something clear does remove, so the test cannot pass just because clear did nothing.
    g_features.features.push_back(std::make_shared<Rule>());
    clear();
    EXPECT_EQ(g_units.units.size(), 1u);
    EXPECT_EQ(g_unitmap.unitmap.size(), 1u);
    ASSERT_EQ(g_undo.undobuffer.size(), 1u);
    // The line is still there, so this is the same record and not a fresh empty one such as
    // clearunits leaves.
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), 1u);
    EXPECT_TRUE(g_features.features.empty());
    EXPECT_EQ(g_rules.updatecode, 1);
}

// The unit limit is the level pass's to check, in the turn that reached it; the per-turn
// resets leave a full room alone.
TEST_F(ClearsTest, SmallclearLeavesTheUnitLimitToTheLevelPass) {
    ObjectRecord* u = getobject(host_create("object000"));
    // The same record 2001 times, since only the length of the list matters here.
    g_units.units.assign(2001, u);
    // Set to false beforehand, so that a true afterwards could only come from smallclear.
    g_undo.updateundo = false;
    smallclear();
    EXPECT_FALSE(g_rules.destroylevel_check);
    EXPECT_FALSE(g_undo.updateundo);
    // smallclear keeps the units, so the oversized list has to be emptied by hand.
    g_units.units.clear();
}

} // namespace
} // namespace rg
