/*
 * Exercises the queue of pending unit changes from filling to applying. Tests fill
 * g_update.updatelist through addaction or addupdate, read it back with findupdate or
 * queuedactions, and let doupdate apply and empty it. Effects are then read from unit records,
 * undo lines, printed messages and the rule rebuild request. The last two tests compare the
 * per-subject index with a plain walk through the queue. Queue, undo buffer and rule state are
 * globals, so a test that reads undo lines calls newundo first, and cases that share a test clear
 * what an earlier case left behind.
 */
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rg {
namespace {

// Gives each test an initialised world without units. The static helpers only build or read
// records; nothing reaches the queue until a test passes the result to addaction or addupdate.
class UpdateTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits();
    }
    ObjectId make(const std::string& name, int x, int y, int dir = 0) {
        return create(name, x, y, dir).first;
    }
    // Leaving out dir gives a step with no facing at all, which is different from facing 0:
    // applying it must leave the unit's own facing alone.
    static Action move(int x, int y, std::optional<int> dir = {}) {
        Action a;
        a.kind = "update";
        a.x = x;
        a.y = y;
        a.dir = dir;
        return a;
    }
    // The x of each queued action of the subject, as a walk through the queue finds them and
    // as queuedactions gives them (into `found`).
    static std::vector<int> walkedxs(int subject) {
        std::vector<int> xs;
        // Reads x without checking it, so each queued action of the subject must carry one. This
        // walk is the plain reference the index is measured against.
        for (const Action& a : g_update.updatelist)
            if (a.subject == subject) xs.push_back(*a.x);
        return xs;
    }
    // The caller passes the same vector again and again, so a look-up that left entries of the
    // previous subject in it would show up as extra x values.
    static std::vector<int> queuedxs(std::vector<Action*>& found, int subject) {
        queuedactions(found, subject);
        std::vector<int> xs;
        for (const Action* a : found)
            xs.push_back(*a->x);
        return xs;
    }
    // Game id, object id and name are copied from the record at the time of the call, so the unit
    // must exist before its change is built.
    static Action floatchange(ObjectRecord& unit, double before, double after) {
        Action a;
        a.kind = "dofloat";
        a.floatbefore = before;
        a.floatafter = after;
        a.gameid = static_cast<int>(unit.values[ID]);
        a.objectid = unit.fixed;
        a.name = unit.strings[UNITNAME];
        return a;
    }
    // Takes the front entry of the undo buffer, so there must be one: tests call newundo before
    // they queue what they want recorded.
    static const UndoLines& lines() { return g_undo.undobuffer.front().lines; }
};

// The rock goes from (2,2) to (3,2) and then to (3,3) facing 1. Each move writes its own line and
// the newest comes first, so lines()[0] is the step from y 2 to y 3.
TEST_F(UpdateTest, ActionsApplyInQueueOrderAndEachMoveWritesItsLine) {
    ObjectId rock = make("rock", 2, 2);
    newundo();
    addaction(rock, move(3, 2));
    addaction(rock, move(3, 3, 1));
    doupdate();
    ObjectRecord* r = getobject(rock);
    EXPECT_EQ(r->values[XPOS], 3);
    EXPECT_EQ(r->values[YPOS], 3);
    EXPECT_EQ(r->values[DIR], 1);
    ASSERT_EQ(lines().size(), 2u);
    const auto& newest = std::get<UndoUpdate>(lines()[0]);
    EXPECT_EQ(newest.oldy, 2);
    EXPECT_EQ(newest.newy, 3);
    EXPECT_TRUE(g_update.updatelist.empty());
}

// The rock starts with facing 3 and not 0, so a missing facing that was applied as zero would be
// noticed.
TEST_F(UpdateTest, AMoveWithoutAFacingKeepsTheFacing) {
    ObjectId rock = make("rock", 2, 2, 3);
    addaction(rock, move(2, 3));
    ASSERT_EQ(g_update.updatelist.size(), 1u);
    EXPECT_FALSE(g_update.updatelist[0].dir);
    doupdate();
    EXPECT_EQ(getobject(rock)->values[YPOS], 3);
    EXPECT_EQ(getobject(rock)->values[DIR], 3);
}

// A turn carries only dir. Its absent x and y do not cost it the facing, unlike an "update", where
// an absent x drops what follows.
TEST_F(UpdateTest, ATurnInPlaceTurnsTheUnit) {
    ObjectId rock = make("rock", 2, 2, 0);
    Action a;
    a.kind = "updatedir";
    a.dir = 2;
    addaction(rock, a);
    doupdate();
    EXPECT_EQ(getobject(rock)->values[DIR], 2);
}

TEST_F(UpdateTest, AFloatChangeSetsTheLayerAndWritesOneFloatLine) {
    ObjectId rock = make("rock", 2, 2);
    newundo();
    // The record pointer is taken before doupdate and read after it, so applying a float change
    // has to work on the record in place.
    ObjectRecord* r = getobject(rock);
    addaction(rock, floatchange(*r, 0, 1));
    doupdate();
    EXPECT_EQ(r->values[FLOAT], 1);
    ASSERT_EQ(lines().size(), 1u);
    const auto& line = std::get<UndoFloat>(lines()[0]);
    EXPECT_EQ(line.name, "rock");
    EXPECT_EQ(line.gameid, static_cast<int>(r->values[ID]));
    EXPECT_EQ(line.before, 0);
    EXPECT_EQ(line.after, 1);
}

// A step's record is made in the queue's kept room without being zeroed first: every member
// must still start empty, whatever the records before it held there.
TEST_F(UpdateTest, AQueuedStepHoldsNothingOfTheRecordsTheQueueHeldBefore) {
    ObjectId rock = make("rock", 2, 2);
    ObjectRecord* r = getobject(rock);
    // The second round repeats the check on a queue that has already held steps, cleared once more
    // in between.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Eight records alternate float change and conversion. After the clear, the first step
        // takes the place of a float change and the second that of a conversion with dir 2, so
        // values left over from either kind would be seen below.
        for (int i = 0; i < 4; ++i) {
            addaction(rock, floatchange(*r, 2, 3));
            Action convert;
            convert.kind = "convert";
            convert.conversions.emplace(1, ActionConversion{"key", 7, 8});
            convert.dir = 2;
            addaction(rock, convert);
        }
        clearupdates();
        // The two overloads are covered together: by id without a facing, then by record with
        // facing 1.
        addupdate(rock, 3, 2);
        addupdate(*r, 2, 3, 1);
        ASSERT_EQ(g_update.updatelist.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const Action& a = g_update.updatelist[k];
            EXPECT_EQ(a.subject, rock);
            EXPECT_EQ(a.kind, "update");
            EXPECT_EQ(a.x, k == 0 ? 3 : 2);
            EXPECT_EQ(a.y, k == 0 ? 2 : 3);
            EXPECT_EQ(a.dir, k == 0 ? std::nullopt : std::optional<int>(1));
            EXPECT_FALSE(a.conversions);
            EXPECT_FALSE(a.floatbefore);
            EXPECT_FALSE(a.floatafter);
            EXPECT_EQ(a.gameid, 0);
            EXPECT_EQ(a.objectid, 0);
            EXPECT_EQ(a.name, "");
        }
        clearupdates();
    }
}

TEST_F(UpdateTest, ActionsOfAnUnregisteredUnitAreSkipped) {
    ObjectId rock = make("rock", 2, 2);
    addaction(rock, move(3, 2));
    delunit(rock);
    // delunit leaves the queued record in its place and changes its kind, so doupdate still meets
    // it but moves nothing.
    ASSERT_EQ(g_update.updatelist[0].kind, "DELETED");
    doupdate();
    EXPECT_EQ(getobject(rock)->values[XPOS], 2);
    EXPECT_TRUE(g_update.updatelist.empty());
}

TEST_F(UpdateTest, ActionsOfADeadUnitAreNeverQueued) {
    ObjectId rock = make("rock", 2, 2);
    getobject(rock)->flags[DEAD] = true;
    addaction(rock, move(3, 2));
    EXPECT_TRUE(g_update.updatelist.empty());
    // The level and empty cells have no record and are always taken.
    addaction(1, move(1, 1));
    Action convert;
    convert.kind = "emptyconvert";
    // An empty list counts as given: conversions is present here, though it holds no conversion.
    convert.conversions.emplace();
    addaction(2, convert);
    ASSERT_EQ(g_update.updatelist.size(), 2u);
    EXPECT_EQ(g_update.updatelist[0].subject, 1);
    EXPECT_EQ(g_update.updatelist[1].subject, 2);
}

// For an "update" the arguments are read in the order x, y, dir. With x absent, the given y 4 and
// dir 1 are dropped too, so no half-filled step is queued.
TEST_F(UpdateTest, ArgumentsAreKeptUpToTheFirstAbsentOne) {
    Action a;
    a.kind = "update";
    a.y = 4;
    a.dir = 1;
    addaction(1, a);
    const Action& q = g_update.updatelist[0];
    EXPECT_FALSE(q.x);
    EXPECT_FALSE(q.y);
    EXPECT_FALSE(q.dir);
}

TEST_F(UpdateTest, AnActionWithoutItsArgumentsIsReportedAndTheRestApplied) {
    ObjectId rock = make("rock", 2, 2);
    struct Case {
        Action action;
        std::string kind;
    };
    Action nomove;
    nomove.kind = "update";
    // Has x but no y, so one argument alone does not make a move.
    nomove.x = 3;
    Action noturn;
    noturn.kind = "updatedir";
    Action nofloat;
    nofloat.kind = "dofloat";
    Action noconv;
    noconv.kind = "convert";
    for (const Case& c : {Case{nomove, "update"}, Case{noturn, "updatedir"},
                          Case{nofloat, "dofloat"}, Case{noconv, "convert"}}) {
        addaction(rock, c.action);
        // A good move follows each incomplete action, which shows that the report does not end the
        // pass over the queue.
        addaction(rock, move(2, 3));
        doupdate();
        EXPECT_EQ(engine().calls.of("host_print").back().text(0),
                  "No meaningful update data for object " + std::to_string(rock) + ", " + c.kind);
        EXPECT_EQ(getobject(rock)->values[YPOS], 3) << c.kind;
        // Puts the rock back on row 2. Otherwise the next case would find YPOS 3 already there and
        // pass without its move being applied.
        update(rock, 2, 2);
    }
}

TEST_F(UpdateTest, ActionsOnWordUnitsAskForARuleRebuild) {
    ObjectId rock = make("rock", 2, 2);
    ObjectId moon = make("moon", 3, 3);
    struct Case {
        const char* what;
        std::vector<WordUnit> wordunits, related;
        int subject;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a WORD unit, even when its action does nothing", {{rock, {}}}, {}, rock, 1},
        {"a unit named in a WORD condition", {}, {{moon, {}}}, moon, 1},
        {"an empty cell named in a WORD condition", {}, {{2, {}}}, 2, 1},
        {"any other unit", {{rock, {}}}, {{2, {}}}, moon, 0},
    };
    for (const Case& c : cases) {
        // Both lists are replaced and the code is zeroed for each case, so a request raised by one
        // case cannot satisfy the next.
        g_rules.wordunits = c.wordunits;
        g_rules.wordrelatedunits = c.related;
        g_rules.updatecode = 0;
        Action deleted;
        // This kind changes nothing when applied, so a rebuild request can only come from who the
        // subject is.
        deleted.kind = "DELETED";
        addaction(c.subject, deleted);
        doupdate();
        EXPECT_EQ(g_rules.updatecode, c.expected) << c.what;
    }
}

TEST_F(UpdateTest, FindupdateReturnsTheQueuedActionsOfOneSubjectAndKind) {
    ObjectId rock = make("rock", 2, 2);
    ObjectId moon = make("moon", 3, 3);
    ObjectRecord* r = getobject(rock);
    addaction(rock, move(3, 2));
    addaction(rock, floatchange(*r, 0, 1));
    addaction(moon, move(4, 3));
    addaction(rock, move(4, 2));
    // The moon's move and the rock's float change lie between the two rock moves; neither may
    // appear, and x 3 must still come before x 4.
    auto found = findupdate(rock, "update");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(*found[0].x, 3);
    EXPECT_EQ(*found[1].x, 4);
    EXPECT_EQ(findupdate(rock, "dofloat").size(), 1u);
    EXPECT_TRUE(findupdate(moon, "dofloat").empty());
    doupdate();
    EXPECT_TRUE(findupdate(rock, "update").empty());
}

// The index behind queuedactions is caught up as the queue grows, also with subjects smaller
// than those before them, and emptied with the queue: after every addition each subject gets
// exactly what a walk through the queue finds, in queue order.
TEST_F(UpdateTest, QueuedActionsOfASubjectAreWhatAWalkOfTheQueueFinds) {
    const std::vector<std::vector<int>> orders = {
        {5, 3, 5, 1, 3, 5},      // a smaller subject after larger ones
        {1, 2, 3, 4, 2, 1},      // in order, then back
        {9, 9, 9, 2, 2, 9, 1},   // runs of one subject
        {7, 6, 5, 4, 3, 2, 1, 7} // falling all the way
    };
    for (const std::vector<int>& order : orders) {
        clearupdates();
        std::vector<Action*> found;
        for (size_t n = 0; n < order.size(); ++n) {
            // x is the position in the queue, so the lists compared below show order as well as
            // membership. In the first order, subject 5 must end with 0, 2, 5.
            addaction(order[n] + 1000, move(static_cast<int>(n), 0));
            // Subjects not queued yet are asked for as well and must give an empty list.
            for (int subject : {1, 2, 3, 4, 5, 6, 7, 9}) {
                const std::vector<int> walked = walkedxs(subject + 1000);
                EXPECT_EQ(queuedxs(found, subject + 1000), walked)
                    << "subject " << subject << " after " << n + 1;
                EXPECT_EQ(queuedactions(subject + 1000).size(), walked.size());
            }
        }
    }
    // Clearing must empty the index too: a pair left from the last order would still claim a
    // position for 1005, and the next addition would find two.
    clearupdates();
    EXPECT_TRUE(queuedactions(1005).empty());
    addaction(1005, move(1, 1));
    ASSERT_EQ(queuedactions(1005).size(), 1u);
    EXPECT_EQ(*queuedactions(1005)[0]->x, 1);
}

// The queue grows by whole batches between look-ups, as a conversion queues each kind's units
// in list order: the ascending runs of a batch (few or many, meeting the pairs already sorted
// anywhere) give each subject exactly what a walk through the queue finds, whichever subject
// was looked up before.
TEST_F(UpdateTest, QueuedActionsAfterBatchesOfRunsAreWhatAWalkOfTheQueueFinds) {
    struct Case {
        std::vector<std::vector<int>> batches;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{{1, 3, 5, 7, 9, 11}, {2, 4, 6, 8, 10, 12}}, "two interleaved runs, the second later"},
        {{{4, 8, 12, 2, 6, 10, 1, 5, 9}}, "three runs in one batch"},
        {{{10, 20, 30}, {5, 25, 35, 1, 2, 3, 40}}, "runs starting below and inside the sorted"},
        {{{3, 3, 3}, {3, 1, 3, 2, 3}}, "one subject again after smaller ones"},
        {{{50, 60}, {60, 61, 62}}, "a batch going on from the last"},
        {{{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7}, {6, 30, 5, 29, 4, 28, 3, 27}},
         "more runs than are merged one at a time"},
        {{{0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
           32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62},
          {1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31,
           33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61}},
         "long runs"},
    };
    for (const Case& c : cases) {
        clearupdates();
        std::vector<Action*> found;
        // Counts on across the batches of a case, so x stays equal to the queue position. In the
        // fourth case subject 3 must give 0, 1, 2, 3, 5, 7.
        int n = 0;
        for (const std::vector<int>& batch : c.batches) {
            for (int subject : batch)
                addaction(subject + 1000, move(n++, 0));
            // Up, down again, then in long strides both ways: each look-up starts from where
            // the last one ended, near or far from the subject.
            std::vector<int> subjects;
            for (int k = 0; k <= 62; ++k)
                subjects.push_back(k);
            for (int k = 62; k >= 0; --k)
                subjects.push_back(k);
            // 29 and 63 have no common factor, so this visits each of the 63 subjects once, in
            // jumps: 0, 29, 58, 24, 53 and so on.
            for (int k = 0; k < 63; ++k)
                subjects.push_back(k * 29 % 63);
            for (int subject : subjects)
                EXPECT_EQ(queuedxs(found, subject + 1000), walkedxs(subject + 1000))
                    << c.what << ", subject " << subject;
        }
        // Checked after the look-ups, since these are what bring the index up to date with the
        // queue.
        EXPECT_TRUE(std::is_sorted(g_update.bysubject.begin(), g_update.bysubject.end())) << c.what;
    }
    clearupdates();
}

} // namespace
} // namespace rg
