/*
 * Drives the undo buffer through whole turns and checks what each reverted turn leaves behind. A
 * test typically builds units, drops the set-up lines, changes the level through the unit
 * functions or with hand-written lines, closes the turn and calls undo. The front of
 * g_undo.undobuffer is the open record that addundo writes to, so the turn to revert sits right
 * behind it, and its lines are taken newest first. Later tests cover the seed, key and unit lists
 * kept on records, how lines store their data, and the change events written to the play log.
 */
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rg {
namespace {

// A test body begins with one open record in the buffer, and the buffer sizes expected below count
// from there. Engine state is reached through globals, so the helpers read it directly instead of
// caching anything.
class UndoTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits(); // opens the level's first record
    }

    // create returns the object id and the game id; this keeps the first. Tests that need the game
    // id after the unit is gone bind both or call gameid beforehand.
    ObjectId make(const std::string& name, int x, int y, int dir = 0) {
        return create(name, x, y, dir).first;
    }
    // The level's units as built, before the first turn: their lines are not kept.
    void levelstart() {
        // With the flag off, newundo drops the open turn's lines and the buffer does not grow, so
        // a later undo cannot take away the units a test has just built.
        g_undo.updateundo = false;
        newundo();
    }
    // Ends a turn that changed something worth keeping.
    void keepturn() {
        // Setting the flag by hand keeps even a turn without lines. It does not override
        // undostate(false), under which no turn is kept.
        g_undo.updateundo = true;
        newundo();
    }
    static UndoRemove removed(const std::string& name, int x, int y, int dir, int gid) {
        UndoRemove l;
        l.name = name;
        l.x = x;
        l.y = y;
        l.dir = dir;
        // Both ids get the same value; fields not set here keep the defaults of UndoRemove, and a
        // test that needs more sets them on the returned line.
        l.gameid = l.gameid2 = gid;
        return l;
    }
    static int gameid(ObjectId id) { return static_cast<int>(getobject(id)->values[ID]); }
    static std::vector<ObjectId> cell(int x, int y) {
        // find is used because indexing the map would add an entry for a cell that is merely
        // looked at. A cell without an entry reads as an empty list.
        auto it = g_unitmap.unitmap.find(tileid(x, y));
        return it == g_unitmap.unitmap.end() ? std::vector<ObjectId>{} : it->second;
    }
    static bool oncell(ObjectId id, int x, int y) {
        auto c = cell(x, y);
        return std::find(c.begin(), c.end(), id) != c.end();
    }
    static std::vector<std::string> changes() {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start, so this is a prefix test and other
        // play log events are skipped.
        for (const std::string& e : engine().playlog)
            if (e.rfind("change,", 0) == 0) out.push_back(e);
        return out;
    }
};

// Three lines of one turn unwind newest first: from 4,3 to 4,2, then 3,2, then 2,2, while the
// direction goes from 3 to 1 to 0. In the opposite order the rock would end on 4,2.
TEST_F(UndoTest, UpdateLinesPutAUnitBackWhereItStoodBeforeTheTurn) {
    ObjectId rock = make("rock", 2, 2);
    levelstart();
    update(rock, 3, 2);
    update(rock, 4, 2, 1);
    update(rock, 4, 3, 3);
    keepturn();
    ASSERT_TRUE(oncell(rock, 4, 3));

    EXPECT_EQ(undo(), 1);
    ObjectRecord* r = getobject(rock);
    EXPECT_EQ(r->values[XPOS], 2);
    EXPECT_EQ(r->values[YPOS], 2);
    EXPECT_EQ(r->values[DIR], 0);
    EXPECT_EQ(r->values[POSITIONING], 0);
    EXPECT_TRUE(oncell(rock, 2, 2));
    EXPECT_FALSE(oncell(rock, 4, 3));
    // The reverted turn's record is gone and one open record is left for the next turn.
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
}

TEST_F(UndoTest, AWalkerSteppingBackOneCellStepsBackOneFrame) {
    ObjectId tovi = make("tovi", 2, 2); // walks: tiling style 2
    levelstart();
    update(tovi, 3, 2);
    ObjectRecord* r = getobject(tovi);
    // Pretend the step advanced the walk to frame 1; taking the step back must bring it to 0.
    r->values[VISUALDIR] = 1;
    keepturn();
    undo();
    EXPECT_EQ(r->values[VISUALDIR], 0);
    // The shown direction is built as facing * 8 + frame, and both are 0 here.
    EXPECT_EQ(r->direction, 0 * 8 + 0);

    // A turn in place is no step: the frame stays.
    updatedir(tovi, 1);
    r->values[VISUALDIR] = 2;
    keepturn();
    undo();
    EXPECT_EQ(r->values[DIR], 0);
    EXPECT_EQ(r->values[VISUALDIR], 2);
}

TEST_F(UndoTest, UndoingAMoveOfTheCameraUnitTurnsTheCamera) {
    ObjectId rock = make("rock", 2, 2, 3);
    levelstart();
    // The camera target is held as a game id, not as an object id.
    g_load.spritedata->values[CAMTARGET] = gameid(rock);
    update(rock, 2, 3, 0);
    keepturn();
    // Only host calls after this mark are searched, so a camera call made by the update above
    // cannot satisfy the check.
    size_t mark = engine().calls.mark();
    undo();
    auto calls = engine().calls.since(mark);
    auto it = std::find_if(calls.begin(), calls.end(),
                           [](const HostCall& c) { return c.fn == "host_updatevision"; });
    ASSERT_NE(it, calls.end());
    // 3 is the facing the rock had before the turn changed it to 0.
    EXPECT_EQ(it->num(0), 3);
}

TEST_F(UndoTest, ARemovedUnitComesBackWithItsGameIdAndFields) {
    ObjectId rock = make("rock", 3, 4, 2);
    ObjectRecord* r = getobject(rock);
    levelstart();
    const int gid = gameid(rock);
    // These fields are set before delete_ because the remove line has to take them from the unit
    // while it still exists; undo has nothing else to rebuild it from.
    r->strings[U_LEVELFILE] = "5level";
    r->strings[U_LEVELNAME] = "far shore";
    r->values[VISUALLEVEL] = 7;
    r->values[VISUALSTYLE] = 1;
    r->values[COMPLETED] = 2;
    r->flags[MAPLEVEL] = true;
    r->strings[COLOUR] = "3,2";
    r->strings[CLEARCOLOUR] = "4,1";
    r->strings[UNITSIGNTEXT] = "hello";
    r->unit.followed = 12;
    r->unit.back_init = 3;
    r->unit.originalname = "box";
    delete_(rock);
    keepturn();
    // A result of 0 means that no unit carries the game id.
    ASSERT_EQ(getunitid(gid), 0);

    undo();
    ObjectId back = getunitid(gid);
    ASSERT_NE(back, 0);
    // The unit returns as a new object under its old game id. Code that held the old object id, or
    // a record pointer such as r, has to look the unit up again through the game id.
    EXPECT_NE(back, rock);
    ObjectRecord* b = getobject(back);
    EXPECT_EQ(b->className, g_load.unitreference.at("rock"));
    EXPECT_EQ(b->values[XPOS], 3);
    EXPECT_EQ(b->values[YPOS], 4);
    EXPECT_EQ(b->values[DIR], 2);
    EXPECT_EQ(b->values[ONLINE], 1);
    EXPECT_TRUE(b->flags[UNIT_MADE_IN_PLAY]);
    EXPECT_EQ(b->strings[U_LEVELFILE], "5level");
    EXPECT_EQ(b->strings[U_LEVELNAME], "far shore");
    EXPECT_EQ(b->values[VISUALLEVEL], 7);
    EXPECT_EQ(b->values[VISUALSTYLE], 1);
    EXPECT_EQ(b->values[COMPLETED], 2);
    EXPECT_TRUE(b->flags[MAPLEVEL]);
    EXPECT_EQ(b->strings[COLOUR], "3,2");
    EXPECT_EQ(b->strings[CLEARCOLOUR], "4,1");
    EXPECT_EQ(b->strings[UNITSIGNTEXT], "hello");
    EXPECT_EQ(b->unit.followed, 12);
    EXPECT_EQ(b->unit.back_init, 3);
    EXPECT_EQ(b->unit.originalname, "box");
    EXPECT_TRUE(oncell(back, 3, 4));
}

TEST_F(UndoTest, ALevelEntranceComesBackColouredAndALostLevelMappingIsRepaired) {
    g_load.unitreference["level"] = "object004";
    newundo();
    // The line alone is enough to build a unit: game id 40 belonged to no unit before the undo.
    UndoRemove line = removed("level", 2, 2, 0, 40);
    line.colour = "5,3";
    addundo(line);
    keepturn();
    undo();
    // The mapping was pointed at object004 above. Undo sets it back to the name itself and raises
    // the alert, and the unit is then made with the class "level".
    EXPECT_EQ(g_load.unitreference["level"], "level");
    EXPECT_EQ(engine().calls.of("host_alert").back().text(0),
              "ALERT! Unitreference for level was wrong!");
    ObjectId back = getunitid(40);
    ASSERT_NE(back, 0);
    EXPECT_EQ(getobject(back)->className, "level");
    auto colour = engine().calls.of("host_setcolourfromstring");
    ASSERT_FALSE(colour.empty());
    EXPECT_EQ(colour.back().text(1), "5,3");
}

TEST_F(UndoTest, UnitsBroughtBackInTheThreeDViewWaitOffScreen) {
    g_load.spritedata->values[VISION] = 1;
    newundo();
    addundo(removed("rock", 2, 2, 0, 41));
    keepturn();
    undo();
    ObjectRecord* b = getobject(getunitid(41));
    ASSERT_NE(b, nullptr);
    // While the 3D view is on, the unit gets this parked screen position instead of one worked out
    // from its cell 2,2.
    EXPECT_EQ(b->x, -24);
    EXPECT_EQ(b->y, -24);
}

TEST_F(UndoTest, ACreatedUnitIsTakenAway) {
    levelstart();
    const size_t before = g_units.units.size();
    // Both ids are kept, since after the undo the object id must find no record and the game id no
    // unit.
    auto [rock, gid] = create("rock", 5, 5, 0);
    keepturn();
    undo();
    EXPECT_EQ(g_units.units.size(), before);
    EXPECT_EQ(getobject(rock), nullptr);
    EXPECT_EQ(getunitid(gid), 0);
    EXPECT_TRUE(cell(5, 5).empty());
}

// Reverting newest first matters here: the remove line brings the unit back under its game id,
// then the create line finds it by that id and takes it away. The other way round, the create line
// would find nothing and the rock would stay.
TEST_F(UndoTest, AUnitCreatedAndDestroyedInOneTurnLeavesNothing) {
    levelstart();
    const size_t before = g_units.units.size();
    auto [rock, gid] = create("rock", 5, 5, 0);
    delete_(rock);
    keepturn();
    undo();
    EXPECT_EQ(g_units.units.size(), before);
    EXPECT_EQ(getunitid(gid), 0);
    EXPECT_TRUE(cell(5, 5).empty());
}

TEST_F(UndoTest, ADoneUnitIsTakenBackUnderItsOwnObject) {
    ObjectId star = make("star", 4, 4);
    levelstart();
    ObjectRecord* r = getobject(star);
    const int gid = gameid(star);
    // What the interaction pass does to a unit that is DONE: the object stays, flying.
    addundo(UndoDone{"star", 4, 4, 0, gid, star, 0, "moon"});
    // This takes the unit out of the game id lookup but leaves its object, so r stays usable below
    // while getunitid gives 0.
    delunit(star);
    r->flags[DEAD] = true;
    r->values[FLOAT] = 2;
    r->angle = 30;
    r->values[POSITIONING] = 5;
    keepturn();
    ASSERT_EQ(getunitid(gid), 0);

    undo();
    // Unlike a removed unit, this one keeps its object id; no new object is made.
    EXPECT_EQ(getunitid(gid), star);
    EXPECT_FALSE(r->flags[DEAD]);
    EXPECT_EQ(r->values[FLOAT], 0); // off the DONE layer; the rules then decide
    EXPECT_EQ(r->angle, 0);
    EXPECT_EQ(r->values[POSITIONING], 0);
    EXPECT_EQ(r->unit.originalname, "moon");
    EXPECT_TRUE(oncell(star, 4, 4));
}

// Lines that put one field of a unit back.
TEST_F(UndoTest, FieldLinesPutTheFieldBack) {
    // The line is built by a function because the rock, and so its game id, does not exist until
    // the loop makes it. Each case then applies the turn's change, undoes it and compares the
    // field with its value before the turn.
    struct Case {
        const char* kind;
        std::function<UndoLine(int gid)> line;
        std::function<void(ObjectRecord&)> after; // what the turn did
        std::function<double(const ObjectRecord&)> field;
        double before;
    };
    // Most of these lines carry the earlier value: followed holds 9 before and 3 after, so undo
    // gives 9. The broken line holds just the new state, 1, and undo turns it into 0.
    const std::vector<Case> cases = {
        {"float",
         [](int g) {
             return UndoFloat{"rock", g, 1, 0};
         },
         [](ObjectRecord& r) { r.values[FLOAT] = 0; },
         [](const ObjectRecord& r) { return r.values[FLOAT]; }, 1},
        {"broken",
         [](int g) {
             return UndoBroken{1, g, "rock"};
         },
         [](ObjectRecord& r) { r.unit.broken = 1; },
         [](const ObjectRecord& r) { return double(r.unit.broken); }, 0},
        {"followed",
         [](int g) {
             return UndoFollowed{g, 9, 3, "rock"};
         },
         [](ObjectRecord& r) { r.unit.followed = 3; },
         [](const ObjectRecord& r) { return double(r.unit.followed); }, 9},
        {"holder",
         [](int g) {
             return UndoHolder{g, 6, 0};
         },
         [](ObjectRecord& r) { r.unit.holder = 0; },
         [](const ObjectRecord& r) { return double(r.unit.holder); }, 6},
        {"backset",
         [](int g) {
             return UndoBackset{"rock", g, 4};
         },
         [](ObjectRecord& r) { r.unit.back_init = 0; },
         [](const ObjectRecord& r) { return double(r.unit.back_init); }, 4},
    };
    for (const Case& c : cases) {
        ObjectId rock = make("rock", 2, 2);
        levelstart();
        ObjectRecord& r = *getobject(rock);
        c.after(r);
        addundo(c.line(gameid(rock)));
        keepturn();
        EXPECT_EQ(undo(), 1) << c.kind;
        EXPECT_EQ(c.field(r), c.before) << c.kind;
        // The rock is removed so the next case starts without it, and that case's levelstart drops
        // any lines the removal wrote.
        delete_(rock, 0, 0, true);
        smallclear();
    }
}

TEST_F(UndoTest, LinesOfAUnitNoLongerThereArePassedOver) {
    newundo();
    // Game id 999 belongs to no unit. Both lines are skipped, yet the turn counts as undone: undo
    // returns 1 and the record is used up.
    addundo(UndoFloat{"rock", 999, 1, 0});
    addundo(UndoUpdate{"rock", 1, 1, 0, 2, 1, 0, 999});
    keepturn();
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
}

TEST_F(UndoTest, LevelLinesPutTheLevelBack) {
    newundo();
    // The direction and rotation are set to what the turn would have left, because writing a line
    // by hand does not change the level itself.
    g_movement.mapdir = 1;
    g_movement.maprotation = 90;
    // The offset before the turn comes first, 10,20, then the one after it, 34,20. The 3 is the
    // map direction to return to.
    addundo(UndoLevelUpdate{10, 20, 34, 20, 3, 0});
    addundo(UndoMapRotation{0, 90, 0});
    addundo(UndoMapDir{3, 0});
    addundo(UndoBonus{});
    keepturn();
    size_t mark = engine().calls.mark();
    undo();
    // Newest first: bonus, mapdir, maprotation, then the levelupdate's mapdir.
    EXPECT_EQ(g_movement.mapdir, 3);
    EXPECT_EQ(g_movement.maprotation, 0);
    std::vector<std::string> order;
    // Host calls are reduced to three functions, each with its first argument, so the list shows
    // the order in which the lines were reverted. The level update was written first and therefore
    // comes last.
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn == "host_bonus" || c.fn == "host_levelrotation" || c.fn == "host_setroomoffset")
            order.push_back(c.fn + ":" + std::to_string(int(c.num(0))));
    EXPECT_EQ(order, (std::vector<std::string>{"host_bonus:0", "host_levelrotation:0",
                                               "host_setroomoffset:10"}));
    EXPECT_EQ(g_load.Xoffset, 10);
    EXPECT_EQ(g_load.Yoffset, 20);
}

TEST_F(UndoTest, AMapCursorIsPutBackAndLooksItsLevelUpAgain) {
    ObjectId cursor = make("rock", 2, 2);
    levelstart();
    // Map cursor movement writes only its own line.
    ObjectRecord* r = getobject(cursor);
    r->values[XPOS] = 3;
    // The position was written straight into the record, so the unit map has to be moved along by
    // hand. Otherwise the cursor would still be listed on 2,2 and the cell checks below would
    // prove nothing.
    updateunitmap(cursor, 2, 2, 3, 2, "rock");
    r->values[CURSOR_ONLEVEL] = 7;
    r->values[POSITIONING] = 4;
    addundo(UndoMapCursor{0, 2, 2, 1, 7, 3, 2, 0, gameid(cursor)});
    keepturn();
    undo();
    EXPECT_EQ(r->values[XPOS], 2);
    EXPECT_EQ(r->values[YPOS], 2);
    // The cursor was built with direction 0, so this 1 can come only from the line.
    EXPECT_EQ(r->values[DIR], 1);
    EXPECT_EQ(r->values[POSITIONING], 0);
    // The field is not put back to an earlier value but set to -1, which leaves the level to be
    // looked up anew.
    EXPECT_EQ(r->values[CURSOR_ONLEVEL], -1);
    EXPECT_TRUE(oncell(cursor, 2, 2));
    EXPECT_FALSE(oncell(cursor, 3, 2));
}

TEST_F(UndoTest, TheThreeDViewIsSwitchedBackWithoutNewLines) {
    ObjectId rock = make("rock", 6, 3, 2);
    levelstart();
    // Camera targets are doubles so that 0.5 can stand for the free camera; game ids are whole
    // numbers and cannot collide with it.
    const double gid = gameid(rock);
    ObjectRecord* sd = g_load.spritedata;

    // The turn switched the view on: undo switches it off.
    sd->values[VISION] = 1;
    addundo(UndoStartVision{gid});
    keepturn();
    undo();
    EXPECT_EQ(sd->values[VISION], 0);
    // Switching the view back must not record lines of its own, or the next undo would switch it
    // over again.
    EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());

    // The turn switched it off: undo switches it on again, on the unit or the free camera.
    struct Case {
        double camtarget;
    };
    for (const Case c : {Case{gid}, Case{0.5}}) {
        sd->values[VISION] = 0;
        // The values 4, 5 and 1 are the camera's cell and direction. They count for the free
        // camera; with a unit as target the unit's own place wins.
        addundo(UndoStopVision{c.camtarget, 4, 5, 1});
        keepturn();
        undo();
        EXPECT_EQ(sd->values[VISION], 1) << c.camtarget;
        EXPECT_EQ(sd->values[CAMTARGET], c.camtarget);
        // A free camera stands where the line says; a unit camera takes its unit's cell and
        // facing (the rock at 6,3 facing left).
        const bool free = c.camtarget == 0.5;
        EXPECT_EQ(sd->values[XCAMERA], free ? 4 : 6);
        EXPECT_EQ(sd->values[YCAMERA], free ? 5 : 3);
        EXPECT_EQ(sd->values[CAMDIR], free ? 1 : 2);
        EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());
    }
}

TEST_F(UndoTest, AVisionTargetLineTurnsTheCameraBackToTheUnit) {
    ObjectId rock = make("rock", 6, 3, 2);
    levelstart();
    g_load.spritedata->values[VISION] = 1;
    g_load.spritedata->values[CAMTARGET] = 0.5;
    // The first value is the target before the turn, here the rock, and the second the free camera
    // it changed to.
    addundo(UndoVisionTarget{double(gameid(rock)), 0.5});
    keepturn();
    size_t mark = engine().calls.mark();
    undo();
    EXPECT_EQ(g_load.spritedata->values[CAMTARGET], gameid(rock));
    std::vector<std::string> calls;
    // The prefix match catches both host_updatevision and host_updatevisionpos. The first is
    // expected with the rock's facing 2, the second with its column 6.
    for (const HostCall& c : engine().calls.since(mark))
        if (c.fn.rfind("host_updatevision", 0) == 0)
            calls.push_back(c.fn + ":" + std::to_string(int(c.num(0))));
    EXPECT_EQ(calls, (std::vector<std::string>{"host_updatevision:2", "host_updatevisionpos:6"}));
}

TEST_F(UndoTest, RevertedTextOrWordUnitsAskForARuleRebuild) {
    struct Case {
        const char* name;
        bool inwordunits;
        int expected;
    };
    // A text unit asks for the rebuild by being text. A plain rock does so only when the reverted
    // turn's record lists its game id among the word units.
    for (const Case& c :
         {Case{"text_rock", false, 1}, Case{"rock", false, 0}, Case{"rock", true, 1}}) {
        ObjectId u = make(c.name, 2, 2);
        levelstart();
        // This has to come after levelstart and before keepturn, so that the id lands in the
        // record undo will revert.
        if (c.inwordunits) g_undo.undobuffer.front().wordunits.push_back(gameid(u));
        update(u, 3, 2);
        keepturn();
        // Building and moving the unit may have raised the flag already; clearing it here leaves
        // only undo's own effect to read.
        g_rules.updatecode = 0;
        undo();
        EXPECT_EQ(g_rules.updatecode, c.expected) << c.name << " " << c.inwordunits;
        delete_(u, 0, 0, true);
        smallclear();
    }
}

TEST_F(UndoTest, ATurnNeverMarkedWorthKeepingIsDroppedWithItsLines) {
    ObjectId rock = make("rock", 2, 2);
    levelstart();
    update(rock, 3, 2); // turn 1, kept
    keepturn();
    update(rock, 4, 2); // turn 2: lines, but the turn is dropped
    g_undo.updateundo = false;
    newundo();
    EXPECT_EQ(g_undo.undobuffer.size(), 2u);
    EXPECT_EQ(getobject(rock)->values[XPOS], 4); // its change stays in the level

    undo(); // reverts turn 1
    // An update line holds the old cell itself, not a step. The rock therefore goes from 4
    // straight to 2, although turn 1 moved it a single cell and would give 3 if it were
    // subtracted.
    EXPECT_EQ(getobject(rock)->values[XPOS], 2);
}

TEST_F(UndoTest, TurnsAreUndoneOneByOneBackToTheLevelStart) {
    ObjectId rock = make("rock", 2, 2);
    // The level's start seed, stamped into its first record after the units exist.
    g_random.Fixedseed = 500;
    overrideundoseeding();
    levelstart();
    // Dropping the set-up turn must not lose the start seed, since the last undo has to return to
    // it.
    ASSERT_EQ(g_undo.undobuffer.front().fixedseed, 500);

    struct Turn {
        int key, x, seedafter;
    };
    const std::vector<Turn> turns = {{2, 3, 601}, {1, 4, 702}, {3, 5, 803}};
    for (const Turn& t : turns) {
        g_syntax.last_key = t.key;
        update(rock, t.x, 2);
        // The seed must change before newundo, which stamps the record it opens with the current
        // seed: 601 for turn 2, 702 for turn 3, 803 for the open one.
        g_random.Fixedseed = t.seedafter; // the turn's draws advanced the chain
        newundo();
    }
    ASSERT_EQ(g_undo.undobuffer.size(), 4u);

    struct Expect {
        int x, key, seed;
    };
    // After three turns the rock is at 5 with key 3 and seed 803. The first undo gives 4, key 1
    // and seed 702, the state in which turn 3 began; the last one gives 2, key 0 and the start
    // seed 500.
    const std::vector<Expect> expects = {{4, 1, 702}, {3, 2, 601}, {2, 0, 500}};
    for (const Expect& e : expects) {
        EXPECT_EQ(undo(), 1);
        EXPECT_EQ(getobject(rock)->values[XPOS], e.x);
        EXPECT_EQ(g_syntax.last_key, e.key);
        EXPECT_EQ(g_random.Fixedseed, e.seed);
        EXPECT_EQ(g_undo.undobuffer.front().fixedseed, e.seed);
    }
    // With just the open record left there is no turn to revert, so undo returns 0 and the rock
    // stays put.
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(getobject(rock)->values[XPOS], 2);
}

TEST_F(UndoTest, ARecordWithoutStampsRestoresTheDefaultSeedAndKey) {
    g_undo.undobuffer.clear();
    // Two blank records are the least undo can work on: the open one in front and the turn to
    // revert behind it. Their defaults, key 0 and seed 100, replace the current values.
    g_undo.undobuffer.push_front(UndoRecord{});
    g_undo.undobuffer.push_front(UndoRecord{});
    g_syntax.last_key = 3;
    g_random.Fixedseed = 7;
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(g_syntax.last_key, 0);
    EXPECT_EQ(g_random.Fixedseed, 100);
}

// With a single record undo returns 0 early enough to leave the key, the seed and the buffer
// alone, but the counter is cleared and event logging is on afterwards.
TEST_F(UndoTest, NothingToUndoChangesOnlyTheCounterAndTheLoggingFlag) {
    g_rules.HACK_INFINITY = 12;
    g_syntax.last_key = 2;
    g_random.Fixedseed = 77;
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(g_rules.HACK_INFINITY, 0);
    EXPECT_TRUE(g_undo.logevents);
    EXPECT_EQ(g_syntax.last_key, 2);
    EXPECT_EQ(g_random.Fixedseed, 77);
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
}

TEST_F(UndoTest, TheSnapshotsOfTheRevertedTurnAreHandedOn) {
    ObjectId rock = make("rock", 2, 2);
    ObjectId moon = make("moon", 3, 3);
    levelstart();
    UndoRecord& kept = g_undo.undobuffer.front();
    kept.wordunits = {gameid(rock)};
    kept.wordrelatedunits = {gameid(moon)};
    // Records list game ids, while the live list in g_vision holds object ids. Undo translates one
    // into the other, keeping the order; 999 stays in the record but finds no unit.
    kept.visiontargets = {gameid(moon), 999, gameid(rock)};
    keepturn();
    // The open record gets other values, 55 and 56, which undo must replace with those of the
    // reverted turn.
    g_undo.undobuffer.front().wordunits = {55};
    g_undo.undobuffer.front().visiontargets = {56};
    g_vision.visiontargets = {1234};

    undo();
    const UndoRecord& open = g_undo.undobuffer.front();
    EXPECT_EQ(open.wordunits, std::vector<int>{gameid(rock)});
    EXPECT_EQ(open.wordrelatedunits, std::vector<int>{gameid(moon)});
    EXPECT_EQ(open.visiontargets, (std::vector<int>{gameid(moon), 999, gameid(rock)}));
    // A game id that no live unit carries is left out of the live list.
    EXPECT_EQ(g_vision.visiontargets, (std::vector<ObjectId>{moon, rock}));

    // A turn without 3D units leaves the live list alone.
    keepturn();
    g_vision.visiontargets = {1234};
    // Index 1 is the turn about to be reverted. Its empty list is handed on to the open record but
    // does not clear the live one.
    g_undo.undobuffer[1].visiontargets.clear();
    undo();
    EXPECT_EQ(g_vision.visiontargets, std::vector<ObjectId>{1234});
    EXPECT_TRUE(g_undo.undobuffer.front().visiontargets.empty());
}

// Lines keep names as pooled ids and the large kinds out of line: what they give back must be
// what was written, whatever its length, and a copied record keeps its out-of-line lines whole.
TEST_F(UndoTest, LinesGiveBackTheNamesAndPayloadsTheyWereWrittenWith) {
    // At 38 characters the text exceeds the inline buffer of the common std::string
    // implementations, so its characters live on the heap.
    const std::string longname = "a_name_well_past_the_short_string_size";
    for (const std::string& name : {std::string(), std::string("rock"), longname}) {
        const UndoUpdate line{name, 1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(line.name.str(), name);
        EXPECT_TRUE(line.name == name);
        // Two names made separately from equal text must compare equal, which pooled ids give only
        // if equal texts share one id.
        EXPECT_TRUE(line.name == UndoName(std::string(name)));
    }
    EXPECT_FALSE(UndoName("rock") == UndoName("text_rock"));
    UndoRemove line = removed(longname, 2, 3, 1, 4);
    line.signtext = std::string(100, 's');
    UndoRecord rec;
    rec.lines.push_front(line);
    const UndoRecord copy = rec;
    // Clearing the source shows that the copy owns its large line; had the two shared one payload
    // without ownership, the reads below would touch freed memory.
    rec.lines.clear();
    const UndoRemove* kept = undoline<UndoRemove>(copy.lines.front());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->name, longname);
    EXPECT_EQ(kept->signtext, std::string(100, 's'));
    // Asking a line for a kind it does not hold gives null, so callers must test the pointer
    // before using it.
    EXPECT_EQ(undoline<UndoCreate>(copy.lines.front()), nullptr);
    // The common kinds set the size of a line; the large, rare ones do not.
    EXPECT_LE(sizeof(UndoLine), sizeof(UndoUpdate) + 8);
}

TEST_F(UndoTest, LinesAreLoggedAsChangeEventsWhileLoggingIsOn) {
    g_load.generaldata->flags[LOGGING] = true;
    // Which values are logged differs by kind. An update gives the new cell and direction, 5:7:0,
    // a float both values, 0:1, but a followed line gives the value before the turn, -1. Kinds
    // without details end after the comma.
    const std::vector<std::pair<UndoLine, std::string>> cases = {
        {UndoUpdate{"tovi", 4, 7, 1, 5, 7, 0, 3}, "change,update,tovi:5:7:0"},
        {removed("rock", 2, 3, 1, 4), "change,remove,rock:2:3:1"},
        {UndoCreate{"rock", 5, -1, "create", 6, 7, 3}, "change,create,rock:6:7:3"},
        {UndoFloat{"bird", 8, 0, 1}, "change,float,bird:0:1"},
        {UndoLevelUpdate{0, 0, 24, -12.5, 3, 0}, "change,levelupdate,24:-12.5"},
        {UndoMapRotation{0, 90, 0}, "change,maprotation,90:0"},
        {UndoMapCursor{0, 1, 1, 0, 2, 2, 1, 3, 9}, "change,mapcursor,1:3:9"},
        {UndoBroken{1, 4, "cog"}, "change,broken,cog:1"},
        {UndoFollowed{4, -1, 7, "bat"}, "change,followed,bat:-1"},
        {UndoBonus{}, "change,bonus,"},
        {UndoStartVision{0.5}, "change,startvision,"},
    };
    for (const auto& [line, expected] : cases) {
        // The log is emptied for each line, so exactly one event is expected.
        engine().playlog.clear();
        addundo(line);
        EXPECT_EQ(changes(), std::vector<std::string>{expected}) << expected;
    }
}

// A line made for the call moves into the record: it is recorded whole, logged while logging
// is on, and neither while recording is off.
TEST_F(UndoTest, ALineMadeForTheCallIsRecordedAndLoggedAsACopiedOneIs) {
    struct Case {
        const char* name;
        bool logging, recording;
    };
    for (const Case& c : {Case{"plain", false, true}, Case{"logged", true, true},
                          Case{"recording off", true, false}}) {
        SCOPED_TRACE(c.name);
        g_load.generaldata->flags[LOGGING] = c.logging;
        undostate(c.recording);
        engine().playlog.clear();
        // The record is not reset between cases, so the lines already there are counted and the
        // check looks at the growth: 2 with recording on, 0 with it off.
        const size_t lines = g_undo.undobuffer.front().lines.size();
        addundo(removed("rock", 2, 3, 1, 4));
        addundo(UndoUpdate{"tovi", 4, 7, 1, 5, 7, 0, 3});
        const UndoLines& now = g_undo.undobuffer.front().lines;
        ASSERT_EQ(now.size(), lines + (c.recording ? 2 : 0));
        if (c.recording) {
            // Lines are added at the front, so the update written last comes first and the remove
            // line is at index 1. The play log keeps the order of writing instead.
            const auto* update = undoline<UndoUpdate>(now.front());
            ASSERT_NE(update, nullptr);
            EXPECT_EQ(update->name, "tovi");
            EXPECT_EQ(update->newx, 5);
            const auto* remove = undoline<UndoRemove>(now[1]);
            ASSERT_NE(remove, nullptr);
            EXPECT_EQ(remove->name, "rock");
            EXPECT_EQ(remove->gameid, 4);
        }
        const std::vector<std::string> logged = {"change,remove,rock:2:3:1",
                                                 "change,update,tovi:5:7:0"};
        EXPECT_EQ(changes(), c.logging && c.recording ? logged : std::vector<std::string>{});
    }
    // The last case leaves recording switched off in the global state.
    undostate(true);
}

TEST_F(UndoTest, MovingAUnitLogsItsChange) {
    ObjectId tovi = make("tovi", 4, 7, 1);
    g_load.generaldata->flags[LOGGING] = true;
    // Emptied after the rock-free set-up, so the event found can come only from update, which
    // shows that moving a unit records its line through the logging path.
    engine().playlog.clear();
    update(tovi, 5, 7, 0);
    EXPECT_EQ(changes(), std::vector<std::string>{"change,update,tovi:5:7:0"});
}

TEST_F(UndoTest, NoChangeEventsWhileLoggingIsOffOrUndoRuns) {
    addundo(UndoBonus{});
    EXPECT_TRUE(changes().empty());
    g_load.generaldata->flags[LOGGING] = true;
    g_undo.logevents = false;
    addundo(UndoBonus{});
    EXPECT_TRUE(changes().empty());
    // One line was added with the flag up and one with it down. logevents silences the log but not
    // the recording.
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), 2u); // recorded all the same
}

TEST_F(UndoTest, WithRecordingOffNothingIsRecordedAndNoTurnIsKept) {
    undostate(false);
    g_load.generaldata->flags[LOGGING] = true;
    addundo(UndoBonus{});
    EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());
    EXPECT_TRUE(changes().empty());
    // The turn is marked worth keeping, yet the buffer stays at one record: switched-off recording
    // outranks the mark.
    keepturn();
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
    // Called without an argument, undostate leaves recording off here; passing true turns it on
    // again.
    undostate();
    EXPECT_FALSE(g_undo.doundo);
    undostate(true);
    keepturn();
    EXPECT_EQ(g_undo.undobuffer.size(), 2u);
}

// A dropped turn leaves the timer at 40 and a kept one sets it to 0, so the reset hangs on keeping
// a turn, not on every call of newundo.
TEST_F(UndoTest, AKeptTurnResetsTheUndoTooltipTimer) {
    g_load.generaldata2->values[UNDOTOOLTIPTIMER] = 40;
    levelstart();
    EXPECT_EQ(g_load.generaldata2->values[UNDOTOOLTIPTIMER], 40);
    keepturn();
    EXPECT_EQ(g_load.generaldata2->values[UNDOTOOLTIPTIMER], 0);
}

} // namespace
} // namespace rg
