/*
 * Drives the map cursor through whole fixture maps and checks the state it leaves in the units,
 * the undo buffer, the global value records and the recorded host calls. A typical test builds a
 * map from a character grid, turns units into entrances with a state, binds the cursor with
 * mapcursor_levelstart, then sends a command or calls a mapcursor function directly. What ties the
 * tests together is the reference in CURSOR_ONLEVEL: moving sets it, undo unsettles it, the next
 * frame resolves it, and entering a level reads it. Tests that loop over cases install the level
 * steps and build the map again for each case, so one case does not feed the next.
 */
#include "cursormap.hpp"
#include "engine/frames.hpp"
#include "level/editor_constants.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "menus/menu.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rg {
namespace {

// Adds readers for what the tests compare most: undo lines, the cursor's reference and its cell.
// The reference has three kinds of value: a unit's fixed id, 0 for nothing to refer to, and -1 for
// a look-up still to be done by the next frame.
class MapCursorTest : public CursorMapTest {
  protected:
    // The cursor lines of every undo record, newest first.
    static std::vector<UndoMapCursor> cursorlines() {
        // Copies the lines out, so the result stays usable after a later command or undo changes
        // the buffer.
        std::vector<UndoMapCursor> out;
        // Newest first holds across records because the buffer keeps the latest record at its
        // front; inside one record the lines keep their stored order. Lines of other kinds give
        // null from undoline and are skipped.
        for (const UndoRecord& record : g_undo.undobuffer)
            for (const UndoLine& line : record.lines)
                if (const UndoMapCursor* l = undoline<UndoMapCursor>(line)) out.push_back(*l);
        return out;
    }
    // The values array holds numbers, so the id needs a cast before it can be compared with a
    // unit's fixed id.
    static ObjectId ref(const ObjectRecord* cursor) {
        return static_cast<ObjectId>(cursor->values[CURSOR_ONLEVEL]);
    }
    // Cells count from 0, while positions handed to create and update, or kept in undo lines, are
    // tiles counted from 1. Cell (1, 1) is therefore tile (2, 2).
    static std::pair<int, int> cell(const ObjectRecord* r) { return {col(r), row(r)}; }
};

// Shows the order of preference: the save's "Previous" level, then the parent map, then, outside
// the main pack, the level left last. An entrance that is locked or DEAD is passed over, and with
// no candidate left the cursor stays where it stood.
TEST_F(MapCursorTest, TheMainCursorGoesToTheEntranceOfTheLevelThePlayerComesFrom) {
    // Entrances to the parent map, to the "Previous" level and to the level left last; the
    // cursor starts on its own cell (2, 2).
    struct Case {
        const char* name;
        // States of the three entrances: 1 is locked, 2 open, 3 cleared. With 2, 1, 2 the
        // "Previous" entrance is passed over and the parent at (0, 0) wins.
        double parent, previous, leftlast;
        bool previousdead, mainpack;
        std::pair<int, int> expected;
    };
    const std::vector<Case> cases = {
        {"Previous over the parent", 2, 3, 2, false, true, {2, 0}},
        {"the parent when Previous is locked", 2, 1, 2, false, true, {0, 0}},
        {"the parent when Previous is DEAD", 3, 2, 2, true, true, {0, 0}},
        {"the level left last outside the main pack", 1, 1, 2, false, false, {4, 0}},
        {"never the level left last in the main pack", 1, 1, 2, false, true, {2, 2}},
        {"Previous before the level left last", 1, 2, 2, false, false, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap("R.R.R\n.....\n..C..\n");
        ObjectRecord* parent = entrance(0, 0, "parentmap", c.parent);
        ObjectRecord* previous = entrance(2, 0, "prevlevel", c.previous);
        ObjectRecord* leftlast = entrance(4, 0, "leftlast", c.leftlast);
        previous->flags[DEAD] = c.previousdead;
        // The save file has to be bound to its name before "Previous" can be stored in it. That
        // key sits under the world's name, whereas the parent and the level left last come from
        // global strings.
        host_setfile("save", "Data/Saves/0qo.qo");
        host_store("save", gd().strings[WORLD], "Previous", "prevlevel");
        gd().strings[PARENT] = "parentmap";
        gd2().strings[PREVIOUSLEVEL] = "leftlast";
        // A pack counts as the main one when BASEWORLD equals WORLD, so the other branch only
        // needs a string that differs from the world's name.
        gd().strings[BASEWORLD] = c.mainpack ? gd().strings[WORLD] : "mainpack";
        ObjectRecord* cur = cursor();
        ASSERT_NE(cur, nullptr);

        mapcursor_load();
        EXPECT_EQ(cell(cur), c.expected);
        EXPECT_EQ(gd4().values[MAINCURSOR], cur->fixed);
        // 7 is also what mapcursor_hardset leaves; an ordinary step leaves 0 instead.
        EXPECT_EQ(cur->values[POSITIONING], 7);
        EXPECT_EQ(at(c.expected.first, c.expected.second, "cursor"), cur); // in the unit map
        // When the cursor is expected on its own cell (2, 2), no entrance matches and this loop
        // checks nothing; the cell and main cursor checks above carry that case.
        for (const ObjectRecord* e : {parent, previous, leftlast})
            if (cell(e) == c.expected) {
                EXPECT_EQ(ref(cur), e->fixed);
                EXPECT_EQ(cur->x, e->x);
            }
    }
}

TEST_F(MapCursorTest, TheSelectorCellGetsTheMainCursorMadeThereIfNoneStandsThere) {
    // Tile (4, 3) is grid cell (3, 2).
    playmap("C....\n.....\n.....\n", "selectorX=4\nselectorY=3\n");
    ObjectRecord* first = cursor();
    // Counted before loading, because the made cursor must add nothing to the newest record;
    // otherwise an undo could take the main cursor away.
    const size_t lines = g_undo.undobuffer.front().lines.size();
    mapcursor_load();
    ObjectRecord* made = at(3, 2, "cursor");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(gd4().values[MAINCURSOR], made->fixed);
    EXPECT_EQ(made->values[DIR], 0);
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines); // made without an undo line
    EXPECT_EQ(cell(first), (std::pair<int, int>{0, 0}));

    // A cursor already on the selector cell is the main one, though it comes later in the list.
    engine_installlevelsteps();
    playmap("C....\n.....\n...C.\n", "selectorX=4\nselectorY=3\n");
    mapcursor_load();
    EXPECT_EQ(gd4().values[MAINCURSOR], at(3, 2, "cursor")->fixed);
    // Two is the number drawn on the map, so no third cursor was made for the selector.
    EXPECT_EQ(mapcursors().size(), 2u);
}

// Tries one step right from an entrance at (1, 1) to a single target at (2, 1), varying one
// condition at a time. A refused step must leave no trace; an accepted one must leave exactly one
// undo line.
TEST_F(MapCursorTest, ACursorMovesOnlyOntoTheFirstOpenVisibleLivingThingOfTheCell) {
    struct Case {
        const char* name;
        // COMPLETED of the target: 0 is hidden, 1 locked, and from 2 up the thing is open to the
        // cursor.
        double state;
        bool entrance, visible, dead;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"hidden", 0, true, true, false, false},
        {"locked", 1, true, true, false, false},
        {"open but invisible", 2, true, false, false, false},
        {"open but DEAD", 3, true, true, true, false},
        {"open entrance", 2, true, true, false, true},
        {"cleared entrance", 3, true, true, false, true},
        {"open path", 3, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(".....\n.ER..\n.....\n");
        ObjectRecord* cur = cursor();
        entrance(1, 1, "1level", 3);
        // Gives the cursor its reference to the entrance it starts on, which the undo line must
        // later hold as onlevelbefore.
        mapcursor_levelstart();
        ObjectRecord* target = at(2, 1);
        target->values[COMPLETED] = c.state;
        // Without this call the target stays a plain path: the cursor may still stop on it but
        // does not refer to it.
        if (c.entrance) entrance(target, "2level", c.state);
        target->visible = c.visible;
        target->flags[DEAD] = c.dead;
        // Raised beforehand so that the move's clearing of it can be seen.
        g_load.editor->values[NAMEFLAG] = 1;
        const ObjectId before = ref(cur);

        command("right");
        const std::vector<UndoMapCursor> lines = cursorlines();
        if (!c.moves) {
            EXPECT_EQ(cell(cur), (std::pair<int, int>{1, 1}));
            EXPECT_EQ(ref(cur), before);
            EXPECT_TRUE(lines.empty());
            // The limiter flag is set by a step onto an entrance, so a refused step must leave it
            // down.
            EXPECT_FALSE(cur->flags[CURSOR_LIMITER]);
            continue;
        }
        EXPECT_EQ(cell(cur), (std::pair<int, int>{2, 1}));
        EXPECT_EQ(at(2, 1, "cursor"), cur);
        EXPECT_EQ(cur->values[DIR], 0);
        EXPECT_EQ(cur->values[POSITIONING], 0);
        EXPECT_EQ(g_load.editor->values[NAMEFLAG], 0);
        // Only an entrance is referred to after a move; the line keeps the stop either way.
        EXPECT_EQ(ref(cur), c.entrance ? target->fixed : 0);
        EXPECT_EQ(cur->flags[CURSOR_LIMITER], c.entrance);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].onlevelbefore, before);
        // Undo lines hold tiles: leaving cell (1, 1) is recorded as (2, 2), and reaching column 2
        // as newx 3.
        EXPECT_EQ(lines[0].oldx, 2);
        EXPECT_EQ(lines[0].oldy, 2);
        EXPECT_EQ(lines[0].onlevelafter, target->fixed);
        EXPECT_EQ(lines[0].newx, 3);
        EXPECT_EQ(lines[0].newdir, 0);
        EXPECT_EQ(lines[0].gameid, cur->values[ID]);
    }
}

// Walks right, right, left, then undoes all three steps. After an undo the reference is -1 until a
// frame has run, so each position is checked before and after engine_frame.
TEST_F(MapCursorTest, UndoPutsTheCursorBackAndTheNextFrameFindsTheEntranceItStandsOn) {
    // The middle cell holds an open line before an entrance: a move there refers to nothing,
    // but the look-up after undo prefers the entrance.
    playmap("......\n.EMR..\n......\n", "", "M = line, rock\n");
    ObjectRecord* cur = cursor();
    entrance(1, 1, "1level", 3);
    ObjectRecord* line = at(2, 1, "line");
    line->values[COMPLETED] = 3;
    ObjectRecord* middle = entrance(2, 1, "2level", 2);
    ObjectRecord* right = entrance(3, 1, "3level", 2);
    mapcursor_levelstart();

    command("right");
    EXPECT_EQ(ref(cur), 0);
    // The argument names the record that receives the chosen entrance's id. Here the reference is
    // 0, so nothing may be entered although an entrance shares the cell.
    mapcursor_enter(g_load.vardata->fixed);
    EXPECT_EQ(engine().calls.count("host_loop"), 2u); // the level's build only: nothing entered
    command("right");
    EXPECT_EQ(ref(cur), right->fixed);
    command("left"); // the line is the first stop again
    EXPECT_EQ(ref(cur), 0);
    engine_undo();
    EXPECT_EQ(cell(cur), (std::pair<int, int>{3, 1}));
    // Undo restores the cell but not the old reference; -1 asks the next frame to look at what
    // stands there.
    EXPECT_EQ(ref(cur), -1);
    engine_frame();
    EXPECT_EQ(ref(cur), right->fixed);
    engine_undo();
    EXPECT_EQ(cell(cur), (std::pair<int, int>{2, 1}));
    EXPECT_EQ(at(2, 1, "cursor"), cur);
    EXPECT_EQ(cur->values[POSITIONING], 0);
    EXPECT_EQ(ref(cur), -1);
    engine_frame();
    // Before the undo this same cell gave 0, because the move stopped at the line. The look-up
    // reaches past the line to the entrance, so the two ways of arriving differ.
    EXPECT_EQ(ref(cur), middle->fixed);
    engine_undo();
    EXPECT_EQ(cell(cur), (std::pair<int, int>{1, 1}));
    engine_frame();
    EXPECT_EQ(ref(cur), at(1, 1)->fixed);
}

TEST_F(MapCursorTest, PuttingBackACursorThatIsGoneChangesNothing) {
    playmap(".....\n..E..\n.....\n");
    ObjectRecord* cur = cursor();
    // An arbitrary mark: if mapcursor_set touched any cursor despite the unknown ID 999, the 5
    // would be likely to change.
    cur->values[CURSOR_ONLEVEL] = 5;
    mapcursor_set(4, 3, 2, 999);
    EXPECT_EQ(cell(cur), (std::pair<int, int>{2, 1}));
    EXPECT_EQ(ref(cur), 5);
    ASSERT_FALSE(engine().log.empty());
    EXPECT_EQ(engine().log.back(), "No valid unitid found for this ID: 999");
}

// Idling is direction 4 with no displacement. It still writes a cursor line, and that line is what
// makes the turn count as one worth keeping in the undo buffer.
TEST_F(MapCursorTest, AnIdleKeyOnAStopIsAMoveOntoTheSameCell) {
    struct Case {
        const char* name;
        bool entrance;
    };
    for (const Case& c : {Case{"on a path", false}, Case{"on an entrance", true}}) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(".....\n..E..\n.....\n");
        ObjectRecord* cur = cursor();
        ObjectRecord* stop = at(2, 1);
        stop->values[COMPLETED] = 3;
        if (c.entrance) entrance(stop, "1level", 3);
        mapcursor_levelstart();
        const size_t records = g_undo.undobuffer.size();
        command("idle");
        EXPECT_EQ(cell(cur), (std::pair<int, int>{2, 1}));
        EXPECT_EQ(cur->values[DIR], 4);
        EXPECT_EQ(ref(cur), c.entrance ? stop->fixed : 0);
        // Expecting exactly one in both cases also relies on the map's build leaving no cursor
        // lines from the case before.
        EXPECT_EQ(cursorlines().size(), 1u);
        EXPECT_EQ(g_undo.undobuffer.size(), records + 1); // the turn was kept
    }
}

// One "right" command reaches both cursors. REVERSE turns it into direction 2 for the rock, which
// goes from column 2 to 1; the map's cursor goes from 7 to 8, or stays at 7 under STILL and writes
// no undo line.
TEST_F(MapCursorTest, HeldAndReversedCursorsMoveByTheirOwnRules) {
    // The rock is a second cursor and REVERSE; in the first map the cursor is STILL too.
    const std::string legend = "r = text_rock\ni = text_is\ns = text_select\nv = text_reverse\n"
                               "c = text_cursor\nx = text_still\n";
    struct Case {
        const char* name;
        const char* rules;
        int cursorcol;
        size_t lines;
    };
    for (const Case& c : {Case{"the cursor is still", "ris.riv.cix", 7, 1},
                          Case{"the cursor moves", "ris.riv....", 8, 2}}) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(std::string(".LRL...LL..\n...........\n") + c.rules + "\n", "", legend);
        // Opens the lines on both sides of the rock, so its direction is decided by the rule and
        // not by a closed path.
        for (int col : {1, 3, 7, 8})
            at(col, 0, "line")->values[COMPLETED] = 3;
        // Created at tile (8, 1), which is cell (7, 0), on top of a line.
        ObjectRecord* cur = getobject(create("cursor", 8, 1, 0).first);
        ObjectRecord* rock = at(2, 0);
        ASSERT_EQ(mapcursors().size(), 2u);
        command("right");
        EXPECT_EQ(cell(rock), (std::pair<int, int>{1, 0}));
        EXPECT_EQ(rock->values[DIR], 2);
        EXPECT_EQ(cell(cur), (std::pair<int, int>{c.cursorcol, 0}));
        EXPECT_EQ(cursorlines().size(), c.lines);
    }
}

// Both lines are open, so a cursor handled once per rule would run on to column 2 and leave two
// undo lines.
TEST_F(MapCursorTest, ACursorNamedByTwoSelectRulesMovesOneCell) {
    playmap("CLL..\n.cis.\n", "", "c = text_cursor\ni = text_is\ns = text_select\n");
    for (int col : {1, 2})
        at(col, 0, "line")->values[COMPLETED] = 3;
    ObjectRecord* cur = cursor();
    ASSERT_EQ(mapcursors().size(), 1u);
    command("right");
    EXPECT_EQ(cell(cur), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(cursorlines().size(), 1u);
}

TEST_F(MapCursorTest, ATextCursorThatMovesHasTheRulesRebuilt) {
    // TEXT IS SELECT: the text of the rule has no stop beside it; the flag's text has one.
    playmap("tis..\n.fL..\n", "", "t = text_text\ni = text_is\ns = text_select\nf = text_flag\n");
    at(2, 1, "line")->values[COMPLETED] = 3;
    ObjectRecord* text = at(1, 1, "text_flag");
    ASSERT_NE(text, nullptr);
    // Cleared after the build, so that a 1 seen later can only come from the move.
    g_rules.updatecode = 0;
    mapcursor_move(0, 0, 4); // an idle key finds no stop under any of them
    EXPECT_EQ(g_rules.updatecode, 0);
    // All four texts try to step right, but only the flag's text has an open line beside it, at
    // (2, 1). That accounts for the single undo line.
    mapcursor_move(1, 0, 0);
    EXPECT_EQ(cell(text), (std::pair<int, int>{2, 1}));
    EXPECT_EQ(g_rules.updatecode, 1);
    EXPECT_EQ(cursorlines().size(), 1u);
}

// With AUTO_ON at 1 an idle turn sets the turn sound to "silent"; at 2 the sound stays as it was.
TEST_F(MapCursorTest, AnIdleCursorUnderOneAutoRuleMakesTheTurnSilent) {
    for (double autos : {1.0, 2.0}) {
        SCOPED_TRACE(autos);
        engine_installlevelsteps();
        playmap(".....\n..E..\n.....\n");
        entrance(2, 1, "1level", 3);
        g_load.generaldata5->values[AUTO_ON] = autos;
        gd2().strings[TURNSOUND] = "";
        mapcursor_move(0, 0, 4);
        EXPECT_EQ(gd2().strings[TURNSOUND], autos == 1 ? "silent" : "");
        gd2().strings[TURNSOUND] = "";
        mapcursor_move(0, 0); // the direction defaults to idle
        EXPECT_EQ(gd2().strings[TURNSOUND], autos == 1 ? "silent" : "");
    }
}

// One cursor on an open entrance starts the "enterlevel" loop at once. Two cursors open a menu
// instead and fill the list of choices, even when both refer to the same entrance.
TEST_F(MapCursorTest, EnteringTakesTheOneEntranceOrOffersTheChoiceOfSeveral) {
    playmap(".....\n..E..\n.....\n");
    ObjectRecord* level = entrance(2, 1, "1level", 2);
    mapcursor_levelstart();
    gd().flags[LOGGING] = true;
    // Leftover unlock values that entering must reset to 0.
    gd2().values[UNLOCK] = 2;
    gd2().values[UNLOCKTIMER] = 50;
    mapcursor_enter(g_load.vardata->fixed);
    const auto loops = engine().calls.of("host_loop");
    ASSERT_FALSE(loops.empty());
    EXPECT_EQ(loops.back().text(0), "enterlevel");
    EXPECT_EQ(loops.back().num(1), 1);
    EXPECT_EQ(g_load.vardata->values[1], level->fixed);
    EXPECT_EQ(gd2().values[UNLOCK], 0);
    EXPECT_EQ(gd2().values[UNLOCKTIMER], 0);
    EXPECT_EQ(engine().calls.count("host_menuselector_hack"), 0u);
    const auto logged = engine().calls.of("host_log");
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().text(0), "event");
    EXPECT_EQ(logged.back().text(1), "end");

    // Two cursors on one entrance offer it twice.
    engine_installlevelsteps();
    playmap(".....\n..D..\n.....\n", "", "D = rock, cursor, cursor\n");
    level = entrance(2, 1, "1level", 3);
    mapcursor_levelstart();
    ASSERT_EQ(mapcursors().size(), 2u);
    // The call log already holds loops from the build, so the check is that the count does not
    // grow.
    const size_t entered = engine().calls.of("host_loop").size();
    mapcursor_enter(g_load.vardata->fixed);
    EXPECT_EQ(engine().calls.of("host_loop").size(), entered);
    EXPECT_EQ(engine().calls.count("host_menuselector_hack"), 1u);
    ASSERT_FALSE(g_menu.menu.empty());
    EXPECT_EQ(g_menu.menu.front(), "enterlevel_multiple");
    ASSERT_EQ(g_map.levelchoices.size(), 2u);
    for (const EntranceChoice& choice : g_map.levelchoices) {
        EXPECT_EQ(choice.id, level->fixed);
        EXPECT_EQ(choice.file, "1level");
        EXPECT_EQ(choice.name, "1level name");
    }
}

// Breaks one condition per case and leaves the others met, so that a refusal can be put down to
// that condition alone.
TEST_F(MapCursorTest, NothingIsEnteredWhileInputIsRefusedOrNoOpenEntranceIsUnderACursor) {
    struct Case {
        const char* name;
        double state;
        int ignore;
        bool named, bound;
    };
    const std::vector<Case> cases = {
        {"input refused", 3, 1, true, true},
        {"locked", 1, 0, true, true},
        {"no level name", 3, 0, false, true},
        {"the cursor refers to nothing", 3, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_installlevelsteps();
        playmap(".....\n..E..\n.....\n");
        ObjectRecord* level = entrance(2, 1, "1level", c.state);
        if (!c.named) level->strings[U_LEVELNAME] = "";
        // Bound by hand because mapcursor_levelstart is not called here; this lets a locked
        // entrance be referred to as well.
        if (c.bound) cursor()->values[CURSOR_ONLEVEL] = level->fixed;
        gd().values[IGNORE] = c.ignore;
        const size_t mark = engine().calls.mark();
        mapcursor_enter(g_load.vardata->fixed);
        EXPECT_TRUE(engine().calls.since(mark).size() <= 2u); // at most the existence checks
        for (const HostCall& call : engine().calls.since(mark))
            EXPECT_EQ(call.fn, "host_findunit_fixed");
        EXPECT_EQ(g_menu.menu.front(), "ingame");
    }
}

// Covers the upkeep of a frame in turn: following a moved entrance, setting visibility, leaving it
// alone outside play, and dropping a reference whose unit is gone.
TEST_F(MapCursorTest, EachFrameACursorFollowsWhatItRefersToAndShowsOnlyWhenItShould) {
    playmap("......\n.E.R..\n......\n");
    ObjectRecord* cur = cursor();
    ObjectRecord* level = entrance(1, 1, "1level", 3);
    mapcursor_levelstart();
    // The entrance moves: the cursor goes with it.
    update(level->fixed, 4, 2);
    engine_frame();
    EXPECT_EQ(cell(cur), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(at(3, 1, "cursor"), cur);

    struct Case {
        double unlock, mapclear;
        bool matches;
        double wintimer;
        bool visible;
    };
    // Unlock 2 shows the cursor unless MAPCLEAR is set, and 3 shows it unless matches is filled;
    // 4, 6 and 7 hide it. A win timer above 0 hides it even at unlock 0.
    const std::vector<Case> cases = {
        {0, 0, false, 0, true},  {2, 0, false, 0, true},  {3, 0, false, 0, true},
        {2, 1, false, 0, false}, {3, 0, true, 0, false},  {4, 0, false, 0, false},
        {6, 0, false, 0, false}, {7, 0, false, 0, false}, {0, 0, false, 5, false},
        {0, 0, false, -1, true}, // the timer of a record that never ran a win
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("unlock " + std::to_string(c.unlock) + " wintimer " +
                     std::to_string(c.wintimer));
        gd2().values[UNLOCK] = c.unlock;
        gd2().values[MAPCLEAR] = c.mapclear;
        g_map.matches.reset();
        // An empty record is enough, since it is the presence of matches that counts.
        if (c.matches) g_map.matches = MapClearVisits{};
        gd().values[WINTIMER] = c.wintimer;
        mapcursor_idle();
        EXPECT_EQ(cur->visible, c.visible);
    }
    // Outside play (the editor) the visibility is left alone.
    cur->visible = false;
    gd().values[MODE] = 5;
    gd2().values[UNLOCK] = 0;
    gd().values[WINTIMER] = 0;
    mapcursor_idle();
    EXPECT_FALSE(cur->visible);
    gd().values[MODE] = 0;
    g_map.matches.reset();

    // The entrance goes: the reference and the name shown for it go too.
    gd4().values[DISPLAYLEVEL] = cur->fixed;
    g_load.editor->values[NAMEFLAG] = 1;
    delunit(level->fixed);
    host_cleanremove(level->fixed);
    mapcursor_idle();
    EXPECT_EQ(ref(cur), 0);
    EXPECT_EQ(gd4().values[DISPLAYLEVEL], 0);
    EXPECT_EQ(g_load.editor->values[NAMEFLAG], 0);
}

TEST_F(MapCursorTest, OutsideTheMainPackALostMainCursorIsReplacedByAnother) {
    for (bool mainpack : {true, false}) {
        SCOPED_TRACE(mainpack ? "main pack" : "other pack");
        engine_installlevelsteps();
        playmap("C.C..\n");
        gd().strings[BASEWORLD] = mainpack ? gd().strings[WORLD] : "mainpack";
        gd4().values[MAINCURSOR] = 12345; // a cursor that is gone
        mapcursor_idle();
        // The main pack keeps the stale id 12345; another pack takes the first cursor in the list.
        EXPECT_EQ(gd4().values[MAINCURSOR], mainpack ? 12345 : cursor(0)->fixed);
    }
}

// Uses two cursors, one on an entrance and one on an empty cell, to tell operations on the whole
// list from those on a single cursor.
TEST_F(MapCursorTest, TheSmallOperationsActOnEveryCursor) {
    playmap(".....\n.E.R.\n.C...\n");
    ObjectRecord* level = entrance(1, 1, "1level", 3);
    ObjectRecord* other = entrance(3, 1, "2level", 2);
    EXPECT_EQ(cursorcheck(), 1);
    EXPECT_FALSE(idleblockcheck());
    // The block depends on a reference: false before levelstart binds one, true afterwards, and
    // false again once the references are set to -1.
    mapcursor_levelstart();
    EXPECT_TRUE(idleblockcheck());

    // The name comes after the level's number as its icon shows it.
    level->values[VISUALLEVEL] = 5;
    mapcursor_displayname();
    EXPECT_EQ(g_load.editor->values[NAMEFLAG], 1);
    EXPECT_EQ(gd4().values[DISPLAYLEVEL], cursor(0)->fixed);
    const auto texts = engine().calls.of("host_drawtext");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text(0), "Level 5: 1level name");

    // Moves both cursors onto the entrance at (3, 1) and binds them without any step or open path
    // between.
    mapcursor_hardset(other->fixed);
    for (ObjectRecord* c : mapcursors()) {
        EXPECT_EQ(cell(c), (std::pair<int, int>{3, 1}));
        EXPECT_EQ(ref(c), other->fixed);
        EXPECT_EQ(c->values[POSITIONING], 7);
    }
    mapcursor_setonlevel(-1);
    for (ObjectRecord* c : mapcursors())
        EXPECT_EQ(ref(c), -1);
    EXPECT_FALSE(idleblockcheck());

    mapcursor_tofront();
    // One host call per cursor makes 2. With VISION at 1 the second call adds none, so the total
    // stays 2.
    EXPECT_EQ(engine().calls.count("host_bringtofront"), 2u);
    g_load.spritedata->values[VISION] = 1;
    mapcursor_tofront();
    EXPECT_EQ(engine().calls.count("host_bringtofront"), 2u);

    hidecursor();
    for (ObjectRecord* c : mapcursors())
        EXPECT_FALSE(c->visible);
    (void)level;
}

} // namespace
} // namespace rg
