/*
 * Checks what registering, making, moving, turning, finding and removing units leave behind in the
 * shared tables: the unit lists, the cell map, the open undo record, the queue of actions and the
 * flag that asks for a rule rebuild. Most tests start from an empty level with the base rules
 * built, put units on it through create or through a host object and addunit, act once and read
 * the tables back. Because those tables are global and keep what set-up wrote, a test that counts
 * lines, actions or rebuild requests empties them just before the step it judges. A seeded random
 * play then compares the cell map with the units after each step, and a timed play runs a crowded
 * cell through the engine.
 */
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/random.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "turn/vision.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <utility>

namespace rg {
namespace {

// The fixture's helpers are static because they work on the engine's global tables, not on fixture
// members. Set-up order matters: the world is made first, clearunits then opens the undo record
// that lines() reads, and code() comes last, since a store with no rule at all makes even an empty
// condition list fail.
class UnitsTest : public GameTest {
  protected:
    // With 10 by 8 cells the border is column 0 and 9 and row 0 and 7, so x from 1 to 8 and y from
    // 1 to 6 are inner cells. Tests that want a unit off the border, the random play among them,
    // stay in those ranges.
    void configure(EngineOptions& o) override {
        o.room_width = 10;
        o.room_height = 8;
    }
    void SetUp() override {
        GameTest::SetUp();
        worldinit();
        clearunits(); // opens the level's first undo record
        code();       // the base rules: conditions are judged against a built store
    }

    // Goes through create, so it also writes an undo line to the open record and maps the unit
    // even on the border. A test that counts lines has to clear them after its units are made.
    static ObjectId make(const std::string& name, int x, int y, int dir = 0) {
        return create(name, x, y, dir).first;
    }
    // A host object of the name's class, registered as the level build does.
    static ObjectId placed(const std::string& name, int x, int y, int dir = 0) {
        // The place and facing are written before addunit because registration files the unit
        // under the cell its record names. No undo line is written on this path, and the last
        // argument marks the unit as part of the level build: it is logged as init_object instead
        // of new_object, and a unit on the border gets no map cell.
        ObjectId id = host_create(g_load.unitreference.at(name));
        ObjectRecord* r = getobject(id);
        r->values[ONLINE] = 1;
        r->values[XPOS] = x;
        r->values[YPOS] = y;
        r->values[DIR] = dir;
        addunit(id, false, true);
        return id;
    }
    // Files a rule under each of its words once, as the rule store does.
    static RulePtr rule(const std::string& t, const std::string& v, const std::string& e,
                        CondList conds = {}) {
        auto r = std::make_shared<Rule>();
        r->triple = {t, v, e};
        r->conds = std::move(conds);
        g_features.features.push_back(r);
        // The set folds repeated words. For the rule text has text it holds just has and text, so
        // the rule enters the list of text once; filed twice, it would be met twice by a lookup
        // under that word and could spawn its object twice.
        for (const std::string& w : std::set<std::string>{t, v, e})
            g_features.featureindex[w].push_back(r);
        return r;
    }
    // Refers to the lines of whichever record is open at the call, without copying them, so it
    // follows later writes. Index 0 is the line written last.
    static const UndoLines& lines() { return g_undo.undobuffer.front().lines; }
    template <typename T> static std::vector<T> linesof() {
        std::vector<T> out;
        for (const UndoLine& l : lines())
            if (const T* t = std::get_if<T>(&l)) out.push_back(*t);
        return out;
    }
    // Answers a copy, which lets a caller remove units while it loops over the result. A cell
    // without a list and a cell with an empty list look the same here; tests that must tell them
    // apart ask the map's count directly.
    static std::vector<ObjectId> cell(int x, int y) {
        auto it = g_unitmap.unitmap.find(tileid(x, y));
        return it == g_unitmap.unitmap.end() ? std::vector<ObjectId>{} : it->second;
    }
    // Keeps the order of the cell's list. Each id in the cell must still have its host record,
    // since the name is read without a null check.
    static std::vector<ObjectId> named(const std::string& name, int x, int y) {
        std::vector<ObjectId> out;
        for (ObjectId id : cell(x, y))
            if (getobject(id)->strings[UNITNAME] == name) out.push_back(id);
        return out;
    }
    // Counts log entries equal to the whole text. The log runs on through a test, so expected
    // counts add up: a second refusal of the same kind is expected as 2, not as 1.
    static size_t alerts(const std::string& text) {
        const auto& log = engine().log;
        return static_cast<size_t>(std::count(log.begin(), log.end(), text));
    }
    static bool contains(const std::vector<ObjectId>& list, ObjectId id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    }
    // Looks in the list of registered units by host id. This is a different question from
    // getobject, because delunit takes a unit off the list and leaves its host object alive.
    static bool registered(ObjectId id) {
        return std::any_of(g_units.units.begin(), g_units.units.end(),
                           [id](const ObjectRecord* r) { return r->fixed == id; });
    }
    // Reads the id from the record's slot, so the host object must still exist. A test that needs
    // the id after delete_ has to fetch it beforehand.
    static int gameid(ObjectId id) { return static_cast<int>(getobject(id)->values[ID]); }
};

// ---- Game ids and registration ---------------------------------------------------------------

TEST_F(UnitsTest, GameIdsCountFromOneInRegistrationOrderAndRestartPerLevel) {
    ObjectId a = placed("rock", 2, 2);
    ObjectId b = make("vazu", 3, 3);
    ObjectId c = placed("text_rock", 4, 4);
    EXPECT_EQ(gameid(a), 1);
    EXPECT_EQ(gameid(b), 2);
    EXPECT_EQ(gameid(c), 3);
    EXPECT_EQ(getunitid(2), b);

    // A game id written before registration (as undo does) is kept, and not handed out again.
    ObjectId d = host_create(g_load.unitreference.at("rock"));
    getobject(d)->values[ID] = 2;
    addunit(d);
    EXPECT_EQ(gameid(d), 2);
    EXPECT_EQ(getunitid(2), b) << "the first registered unit with the id wins";

    delete_(b);
    // Ids 1, 2 and 3 were handed out and d brought its own 2, so the counter still stands at 3.
    // Removing b does not lower it, and the next unit gets 4 and not the freed 2.
    EXPECT_EQ(gameid(make("rock", 5, 5)), 4) << "ids are never reused within a level";

    clearunits();
    EXPECT_EQ(gameid(make("rock", 2, 2)), 1);
    // After the clear one unit exists, with id 1. A lookup that finds nothing answers 0 and leaves
    // a log entry, so callers have to treat 0 as no unit.
    EXPECT_EQ(getunitid(9), 0);
    EXPECT_EQ(alerts("No valid unitid found for this ID: 9"), 1u);
}

TEST_F(UnitsTest, RegistrationFillsTheListsByKind) {
    struct Case {
        const char* name;
        std::vector<std::string> lists; // unitlists entries holding the unit
        const char* noun;               // name entered in objectlist, "" none
        bool code, letter, tiled, anim;
    };
    // The noun column is filled for plain objects and for texts that name one: rock and text_rock
    // both enter rock. The operator text and the letter name no object and leave objectlist empty.
    const Case cases[] = {
        {"rock", {"rock"}, "rock", false, false, false, false},
        {"wall", {"wall"}, "wall", false, false, true, false},
        {"vazu", {"vazu"}, "vazu", false, false, false, true},
        {"text_rock", {"text", "text_rock"}, "rock", true, false, false, false},
        {"text_is", {"text", "text_is"}, "", true, false, false, false},
        {"text_a", {"text", "text_a"}, "", true, true, false, false},
    };
    for (const Case& c : cases) {
        clearunits();
        // Set to zero after the clear, so that a 1 found later comes from registering this unit.
        // Just the text units are expected to ask for the rebuild.
        g_rules.updatecode = 0;
        ObjectId id = placed(c.name, 3, 3);
        SCOPED_TRACE(c.name);
        for (const auto& l : c.lists)
            EXPECT_EQ(g_units.unitlists[l], std::vector<ObjectId>{id}) << l;
        // The extra one is the empty list a noun text opens for its word: text_rock gives text,
        // text_rock and rock, three in all, while text_is gives two. The plain rock has a noun too
        // but is no text, so its single list is the whole count.
        EXPECT_EQ(g_units.unitlists.size(), c.lists.size() + (c.code && c.noun[0] ? 1 : 0));
        if (c.noun[0]) {
            EXPECT_EQ(g_units.objectlist, (std::map<std::string, int>{{c.noun, 1}}));
        } else {
            EXPECT_TRUE(g_units.objectlist.empty());
        }
        EXPECT_EQ(contains(g_units.codeunits, id), c.code);
        EXPECT_EQ(g_rules.updatecode, c.code ? 1 : 0);
        EXPECT_EQ(contains(g_units.letterunits, id), c.letter);
        EXPECT_EQ(contains(g_units.tiledunits, id), c.tiled);
        EXPECT_EQ(contains(g_units.animunits, id), c.anim);
        const ObjectRecord* r = getobject(id);
        EXPECT_EQ(r->unit.originalname, c.name);
        EXPECT_EQ(r->unit.followed, -1);
        EXPECT_TRUE(r->unit.isnew);
        EXPECT_EQ(cell(3, 3), std::vector<ObjectId>{id});
    }
    // A noun text makes sure the list of the word it names exists, empty.
    EXPECT_TRUE(g_units.unitlists.count("a") == 0);
    clearunits();
    placed("text_rock", 3, 3);
    // Has to come before the index below, because indexing a map with a missing key creates an
    // empty entry. Without this check the next line would pass even if registration had made no
    // list.
    ASSERT_TRUE(g_units.unitlists.count("rock"));
    EXPECT_TRUE(g_units.unitlists["rock"].empty());
}

// While a memo of the classes lives, registration remembers the names it filed as present;
// the names filed must be the same as without it, past the few it remembers, and a memo must
// not trust what an earlier one remembered once the level was cleared.
TEST_F(UnitsTest, NamesPresentAreFiledAlikeWithAndWithoutAMemo) {
    const std::vector<std::vector<std::string>> runs = {
        {"rock", "rock", "rock"},
        {"rock", "flag", "rock", "flag"},
        {"rock", "flag", "key", "wall", "water", "lava", "rock", "skull", "flag", "text_rock"},
        {"text_is", "vazu", "text_vazu", "vazu", "tovi", "box", "star", "moon", "vazu"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.front() + " and " + std::to_string(run.size() - 1) + " more");
        std::map<std::string, int> plain, memo;
        for (const bool withmemo : {false, true}) {
            clearunits();
            // Built after the clear and destroyed at the end of the round, so its life covers
            // exactly the units made below. Without it the same names are filed the plain way,
            // which gives the reference to compare with.
            std::optional<MetadataMemo> classes;
            if (withmemo) classes.emplace();
            // Units go along row 1 from x = 1 to 8 and then on to row 2, so the ninth name (i = 8)
            // lands on (1, 2). That keeps the longest run, ten names, on inner cells.
            for (size_t i = 0; i < run.size(); ++i)
                make(run[i], 1 + static_cast<int>(i % 8), 1 + static_cast<int>(i / 8));
            (withmemo ? memo : plain) = g_units.objectlist;
        }
        EXPECT_EQ(memo, plain);
    }
    // Each pass has its own memo, dropped at the end of the pass, and files one name. After the
    // clear below the same two names come again in the other order under new memos; one that still
    // took a name for present would skip filing it, and its entry would be missing from
    // objectlist.
    for (const char* name : {"rock", "flag"}) {
        const MetadataMemo classes;
        make(name, 2, 2);
    }
    clearunits();
    for (const char* name : {"flag", "rock"}) {
        SCOPED_TRACE(name);
        const MetadataMemo classes;
        make(name, 2, 2);
        EXPECT_EQ(g_units.objectlist.count(name), 1u);
        EXPECT_EQ(g_units.objectlist[name], 1);
    }
    // A level cleared while a memo lives leaves it nothing of the names filed before.
    const MetadataMemo classes;
    make("rock", 2, 2);
    clearunits();
    make("rock", 3, 3);
    make("flag", 4, 3);
    EXPECT_EQ(g_units.objectlist, (std::map<std::string, int>{{"flag", 1}, {"rock", 1}}));
}

TEST_F(UnitsTest, TheBorderRowIsMappedOnlyForCreatedUnits) {
    // Row 0 is border. The level-build path still registers the unit and adds it to its name's
    // list, but the cell stays without it, so a finder that goes by cells does not meet it. The
    // unit made through create on column 0 is mapped.
    ObjectId p = placed("rock", 3, 0);
    EXPECT_TRUE(registered(p));
    EXPECT_TRUE(contains(g_units.unitlists["rock"], p));
    EXPECT_TRUE(cell(3, 0).empty());
    ObjectId c = make("rock", 0, 3);
    EXPECT_EQ(cell(0, 3), std::vector<ObjectId>{c});
}

TEST_F(UnitsTest, RegistrationLogsWhenLoggingIsOn) {
    g_load.generaldata->flags[LOGGING] = true;
    placed("rock", 2, 3);
    make("vazu", 4, 5);
    // Put back the way undo does it, with the second argument true. Such a unit is registered
    // without an event, which is why just two events are expected for three units.
    ObjectId back = host_create(g_load.unitreference.at("rock"));
    addunit(back, true);
    std::vector<std::string> events;
    for (const std::string& e : engine().playlog)
        if (e.rfind("event,", 0) == 0) events.push_back(e);
    EXPECT_EQ(events, (std::vector<std::string>{"event,init_object,rock:2:3",
                                                "event,new_object,vazu:4:5"}));
}

// ---- Unregistration --------------------------------------------------------------------------

TEST_F(UnitsTest, DelunitCleansListsAndMapAndMarksQueuedActions) {
    ObjectId text = make("text_a", 2, 2);
    ObjectId rock = make("rock", 2, 2);
    ObjectId other = make("rock", 3, 2);
    g_rules.wordunits.push_back({rock, {}});
    // One action of each kind for the unit about to go, then an update for another unit behind
    // them. The mix shows which kinds are marked and that the mark goes by unit and not by kind
    // alone.
    for (const char* kind : {"update", "convert", "dofloat"}) {
        Action a;
        a.kind = kind;
        addaction(rock, a);
    }
    Action a;
    a.kind = "update";
    addaction(other, a);
    g_rules.updatecode = 0;

    delunit(rock);
    EXPECT_FALSE(registered(rock));
    EXPECT_EQ(g_units.unitlists["rock"], std::vector<ObjectId>{other});
    EXPECT_EQ(cell(2, 2), std::vector<ObjectId>{text});
    EXPECT_EQ(g_unitmap.unittypeshere[tileid(2, 2)].count("rock"), 0u);
    EXPECT_TRUE(g_rules.wordunits.empty());
    // Undo notes the unit by its game id. The host id would be no use later, since a unit that
    // undo brings back is a new host object carrying the old game id.
    EXPECT_EQ(g_undo.undobuffer.front().wordunits, std::vector<int>{gameid(rock)});
    EXPECT_EQ(g_rules.updatecode, 1);
    std::vector<std::string> kinds;
    for (const Action& q : g_update.updatelist)
        kinds.push_back(q.kind);
    // The queue keeps its length and order: the removed unit's update and dofloat turn into
    // DELETED in place, its convert stays as it was, and the other unit's update is untouched.
    // Code that walks the queue by index is therefore not thrown off by a removal.
    EXPECT_EQ(kinds, (std::vector<std::string>{"DELETED", "convert", "DELETED", "update"}));
    EXPECT_NE(getobject(rock), nullptr) << "the host object is the caller's";
    EXPECT_TRUE(g_units.objectlist.count("rock"));

    delunit(text);
    EXPECT_TRUE(g_units.codeunits.empty());
    EXPECT_TRUE(g_units.letterunits.empty());
    EXPECT_FALSE(g_unitmap.unitmap.count(tileid(2, 2))) << "an emptied list is dropped";

    // With the host object gone first, delunit has no record to read a name or place from. It logs
    // that and still takes the unit off the registered list and marks its queued action.
    host_remove(other);
    delunit(other);
    EXPECT_EQ(alerts("delunit(): no object found with id " + std::to_string(other)), 1u);
    EXPECT_FALSE(registered(other));
    EXPECT_EQ(g_update.updatelist.back().kind, "DELETED");
}

// A removed unit leaves whichever of the WORD lists and the 3D view's targets holds it, also
// when that list is the only one not empty; a WORD list's leaving is noted for undo and asks
// for a rule rebuild.
TEST_F(UnitsTest, DelunitLeavesEachWordAndVisionListEvenWhenTheOthersAreEmpty) {
    struct Case {
        const char* list;
        bool words, related, vision;
    };
    const Case cases[] = {{"wordunits", true, false, false},
                          {"wordrelatedunits", false, true, false},
                          {"visiontargets", false, false, true},
                          {"all three", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const ObjectId rock = make("rock", 2, 2), other = make("rock", 3, 2);
        g_rules.wordunits.clear();
        g_rules.wordrelatedunits.clear();
        g_vision.visiontargets.clear();
        UndoRecord& open = g_undo.undobuffer.front();
        // No new record is opened between the cases, so the notes an earlier case left would still
        // stand here. They are emptied along with the three lists to let each case see its own
        // removal alone.
        open.wordunits.clear();
        open.wordrelatedunits.clear();
        if (c.words) g_rules.wordunits = {{rock, {}}, {other, {}}};
        // Here the unit to be removed stands last, while in the other two lists it stands first,
        // so both ends of a list are tried.
        if (c.related) g_rules.wordrelatedunits = {{other, {}}, {rock, {}}};
        if (c.vision) g_vision.visiontargets = {rock, other};
        g_rules.updatecode = 0;
        const int id = gameid(rock);
        delunit(rock);
        EXPECT_EQ(g_rules.wordunits.size(), c.words ? 1u : 0u);
        EXPECT_EQ(g_rules.wordrelatedunits.size(), c.related ? 1u : 0u);
        for (const auto* list : {&g_rules.wordunits, &g_rules.wordrelatedunits})
            for (const WordUnit& w : *list)
                EXPECT_EQ(w.id, other);
        EXPECT_EQ(g_vision.visiontargets,
                  c.vision ? std::vector<ObjectId>{other} : std::vector<ObjectId>{});
        EXPECT_EQ(open.wordunits, c.words ? std::vector<int>{id} : std::vector<int>{});
        EXPECT_EQ(open.wordrelatedunits, c.related ? std::vector<int>{id} : std::vector<int>{});
        // Leaving a WORD list can change which rules hold, so it asks for a rebuild. The case with
        // the vision targets alone expects 0: that list takes no part in the rules.
        EXPECT_EQ(g_rules.updatecode, c.words || c.related ? 1 : 0);
        delunit(other);
    }
}

// ---- Creation and removal --------------------------------------------------------------------

TEST_F(UnitsTest, CreateWritesACreateLineAndSlidesFromTheOldCell) {
    // The arguments after the facing are the old cell, (3, 3), and the float layer, 2. Old and new
    // x differ, 3 against 4, so the number checked in the host call below tells which cell the
    // object was made on.
    auto [id, gid] = create("rock", 4, 3, 2, 3, 3, 2);
    ObjectRecord* r = getobject(id);
    EXPECT_EQ(r->className, g_load.unitreference.at("rock"));
    EXPECT_EQ(r->values[XPOS], 4);
    EXPECT_EQ(r->values[DIR], 2);
    EXPECT_EQ(r->values[FLOAT], 2) << "a DONE layer is kept";
    EXPECT_TRUE(r->flags[CONVERTED]);
    EXPECT_TRUE(r->flags[UNIT_MADE_IN_PLAY]);
    const auto made = engine().calls.of("host_emptycreate");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back().num(1), 3) << "made on the old cell";
    ASSERT_EQ(lines().size(), 1u);
    const auto& l = std::get<UndoCreate>(lines()[0]);
    EXPECT_EQ(l.name, "rock");
    EXPECT_EQ(l.gameid, gid);
    EXPECT_EQ(l.basegameid, -1);
    EXPECT_EQ(l.source, "create");
    EXPECT_EQ(std::tie(l.x, l.y, l.dir), std::make_tuple(4, 3, 2));
    EXPECT_EQ(cell(4, 3), std::vector<ObjectId>{id});

    create("rock", 5, 5, 0, {}, {}, 0, true);
    EXPECT_EQ(lines().size(), 1u) << "skipundo writes no line";
    EXPECT_FALSE(g_undo.updateundo) << "create leaves marking the turn to its caller";

    // An unknown name does not stop create. It logs the name and registers a unit of the class
    // error, so the caller still gets an id with a record behind it.
    auto [bad, badgid] = create("nosuchthing", 2, 2, 0);
    EXPECT_EQ(alerts("Couldn't find object for nosuchthing!"), 1u);
    EXPECT_EQ(getobject(bad)->className, "error");
    EXPECT_TRUE(registered(bad));
}

TEST_F(UnitsTest, LevelEntrancesGetStateAndColoursFromTheirData) {
    struct Case {
        std::string file, colour, clear;
        double completed;
        double expectcompleted;
        std::string expectcolour, expectclear;
    };
    // A completed value of 0 is worked out from the level file: 1 without one, 2 with one. A value
    // already set, as the 3 in the third case, is kept. The colours count only as a pair: the
    // third case gives a colour without a clear colour and gets both defaults, the fourth gives
    // both and keeps them.
    const Case cases[] = {
        {"", "", "", 0, 1, "1,2", "1,3"},
        {"5level", "", "", 0, 2, "1,2", "1,3"},
        {"5level", "4,1", "", 3, 3, "1,2", "1,3"},
        {"5level", "4,1", "2,2", 0, 2, "4,1", "2,2"},
    };
    for (const Case& c : cases) {
        LevelIconData d;
        d.levelfile = c.file;
        d.colour = c.colour;
        d.clearcolour = c.clear;
        d.completed = c.completed;
        ObjectId id = create("level", 3, 3, 0, {}, {}, 0, false, d).first;
        const ObjectRecord* r = getobject(id);
        SCOPED_TRACE(c.file + "/" + c.colour);
        EXPECT_EQ(r->className, "level");
        EXPECT_EQ(r->strings[UNITNAME], "level");
        EXPECT_EQ(r->values[COMPLETED], c.expectcompleted);
        EXPECT_EQ(r->strings[COLOUR], c.expectcolour);
        EXPECT_EQ(r->strings[CLEARCOLOUR], c.expectclear);
    }
}

TEST_F(UnitsTest, DeleteWritesARemoveLineThatCanRecreateTheUnit) {
    LevelIconData d{"7level", "Seven", true, 7, 2, 3, "4,1", "2,2"};
    // The true before the level data is skipundo. With no create line in the record, the single
    // line expected after delete_ must be the removal's.
    ObjectId lv = create("level", 3, 4, 1, {}, {}, 0, true, d).first;
    ObjectRecord* r = getobject(lv);
    // These fields are not part of the level data given to create, so they are written by hand.
    // Values unlike the defaults show that the line carries them over and does not fill them in
    // afresh.
    r->unit.followed = 12;
    r->unit.back_init = 3;
    r->unit.originalname = "rock";
    r->strings[UNITSIGNTEXT] = "hello";
    // Fetched now because delete_ also removes the host object; the record that holds the id is
    // gone afterwards.
    const int gid = gameid(lv);

    delete_(lv);
    EXPECT_EQ(getobject(lv), nullptr);
    EXPECT_FALSE(registered(lv));
    EXPECT_TRUE(cell(3, 4).empty());
    EXPECT_TRUE(g_units.deleted.count(lv));
    ASSERT_EQ(lines().size(), 1u);
    // undoline answers null when the line is of another kind, so the result is checked before its
    // fields are read.
    const auto* removed = undoline<UndoRemove>(lines()[0]);
    ASSERT_NE(removed, nullptr);
    const auto& l = *removed;
    EXPECT_EQ(l.name, "level");
    EXPECT_EQ(std::tie(l.x, l.y, l.dir), std::make_tuple(3, 4, 1));
    EXPECT_EQ(l.gameid, gid);
    EXPECT_EQ(l.gameid2, gid);
    EXPECT_EQ(l.levelfile, "7level");
    EXPECT_EQ(l.levelname, "Seven");
    EXPECT_TRUE(l.maplevel);
    EXPECT_EQ(l.visuallevel, 7);
    EXPECT_EQ(l.visualstyle, 2);
    EXPECT_EQ(l.completed, 3);
    EXPECT_EQ(l.colour, "4,1");
    EXPECT_EQ(l.clearcolour, "2,2");
    EXPECT_EQ(l.followed, 12);
    EXPECT_EQ(l.back_init, 3);
    EXPECT_EQ(l.originalname, "rock");
    EXPECT_EQ(l.signtext, "hello");
    EXPECT_FALSE(g_undo.updateundo);
}

TEST_F(UnitsTest, AThingIsRemovedAtMostOncePerTurn) {
    // The rule makes a repeated removal visible twice over: if the second delete_ went through, it
    // would write another remove line and leave another text on the cell.
    rule("rock", "has", "text");
    ObjectId a = make("rock", 3, 3);
    ObjectId b = make("rock", 4, 3);
    g_undo.undobuffer.front().lines.clear();

    delete_(a);
    const size_t after = lines().size();
    delete_(a);
    EXPECT_EQ(alerts("already deleted"), 1u);
    EXPECT_EQ(lines().size(), after) << "no second line and no second HAS";

    // Id 2 stands for an empty cell, and the cell comes from the coordinates. Since all empty
    // cells share that id, the removal is remembered under 200 plus the cell's tile id; remembered
    // as plain 2, one removed empty cell would block all the others for the turn.
    delete_(2, 5, 5);
    delete_(2, 5, 5);
    EXPECT_EQ(alerts("already deleted"), 2u);
    EXPECT_TRUE(g_units.deleted.count(200 + tileid(5, 5)));

    smallclear();
    delete_(b);
    EXPECT_EQ(alerts("already deleted"), 2u);
    EXPECT_EQ(getobject(b), nullptr);
}

TEST_F(UnitsTest, HasSpawnsOnTheRemovedThingsCell) {
    struct Case {
        const char* holder; // "" for an empty cell
        std::vector<std::array<const char*, 3>> rules;
        std::vector<const char*> present; // other units of the level, far away
        bool total;
        std::vector<std::string> spawned;
    };
    // HAS TEXT makes the text of the holder's kind: rock leaves text_rock, a text leaves
    // text_text, an empty cell leaves text_empty. An ordinary object such as key is made just when
    // the level already holds one, which is the one difference between the two cases with the
    // single key rule. A total removal spawns nothing even where the rule holds.
    const Case cases[] = {
        {"rock", {{"rock", "has", "text"}}, {}, false, {"text_rock"}},
        {"text_rock", {{"text", "has", "text"}}, {}, false, {"text_text"}},
        {"", {{"empty", "has", "text"}}, {}, false, {"text_empty"}},
        {"rock", {{"rock", "has", "empty"}}, {}, false, {}},
        {"rock", {{"rock", "has", "key"}}, {}, false, {}},
        {"rock", {{"rock", "has", "key"}}, {"key"}, false, {"key"}},
        {"rock",
         {{"rock", "has", "key"}, {"rock", "has", "text"}},
         {"key"},
         false,
         {"key", "text_rock"}},
        {"rock", {{"rock", "has", "text"}}, {}, true, {}},
        {"rock", {{"vazu", "has", "text"}}, {}, false, {}},
        {"rock", {{"rock", "has", "all"}}, {"key"}, false, {}},
        // HAS ALL makes its objects through the HAS rules it expands into; the rule itself
        // makes nothing more.
        {"rock", {{"rock", "has", "all"}}, {"key", "text_all"}, false, {}},
    };
    for (const Case& c : cases) {
        clearunits();
        // Rules are dropped by hand so that those of the case before cannot add spawns of their
        // own. This also takes away the base rules, which leaves the case's rules as the whole
        // store.
        g_features = {};
        for (const auto& r : c.rules)
            rule(r[0], r[1], r[2]);
        for (const char* p : c.present)
            make(p, 8, 6);
        const bool empty = c.holder[0] == 0;
        ObjectId holder = empty ? 2 : make(c.holder, 3, 3);
        // Cleared after the holder and the far units are made, since each of them wrote a create
        // line. What is counted below comes from delete_ alone.
        g_undo.undobuffer.front().lines.clear();
        SCOPED_TRACE(std::string(c.holder) + " " + c.rules[0][2]);
        delete_(holder, 3, 3, c.total);
        std::vector<std::string> names;
        for (ObjectId id : cell(3, 3))
            names.push_back(getobject(id)->strings[UNITNAME]);
        EXPECT_EQ(names, c.spawned);
        // The spawned units' lines come before their holder's remove line.
        const auto& ls = lines();
        // One create line for each spawn, and one remove line when a unit was removed. An empty
        // cell has no unit to bring back, so it adds no remove line: the empty holder with one
        // spawn gives 1, the rock with two spawns gives 3.
        ASSERT_EQ(ls.size(), c.spawned.size() + (empty ? 0 : 1));
        if (!empty) {
            EXPECT_NE(undoline<UndoRemove>(ls.front()), nullptr);
        }
        // The lines read newest first, so the remove line, written last, is at index 0 and the
        // spawns begin at 1. For an empty cell they begin at 0.
        for (size_t i = empty ? 0 : 1; i < ls.size(); ++i)
            EXPECT_TRUE(std::holds_alternative<UndoCreate>(ls[i]));
    }
}

TEST_F(UnitsTest, HasSkipsTheBorderAndConditionalRulesThatDoNotHold) {
    rule("rock", "has", "text");
    ObjectId edge = make("rock", 0, 3);
    delete_(edge);
    EXPECT_TRUE(cell(0, 3).empty());

    g_features = {};
    rule("rock", "has", "text", {{"never", {}}});
    delete_(make("rock", 3, 3));
    EXPECT_TRUE(cell(3, 3).empty());

    // noinside removes without spawning; handleinside spawns without removing.
    g_features = {};
    rule("rock", "has", "text");
    ObjectId r = make("rock", 4, 4);
    handleinside(r);
    EXPECT_EQ(named("text_rock", 4, 4).size(), 1u);
    // The last argument is noinside. The cell then holds just the text that handleinside made; had
    // the removal spawned as well, there would be two.
    delete_(r, 0, 0, false, true);
    EXPECT_EQ(cell(4, 4).size(), 1u);
}

TEST_F(UnitsTest, AFacinglessHolderGivesEverySpawnOneReplayableFacing) {
    rule("empty", "has", "text");
    rule("empty", "has", "rock");
    make("rock", 8, 6);
    setseedingtype(1);
    auto run = [&](int seed) {
        g_random.Fixedseed = seed;
        // The empty cell's removal from the run before is still remembered. Without this clear the
        // second run would be refused as already deleted and would spawn nothing.
        g_units.deleted.clear();
        // Takes away the spawns of the run before with total set, so that they leave nothing
        // themselves. The loop walks the copy that cell returns, because delete_ changes the
        // cell's own list.
        for (ObjectId id : cell(4, 4))
            delete_(id, 0, 0, true);
        delete_(2, 4, 4);
        std::vector<int> dirs;
        for (ObjectId id : cell(4, 4))
            dirs.push_back(static_cast<int>(getobject(id)->values[DIR]));
        return dirs;
    };
    const std::vector<int> first = run(12345);
    ASSERT_EQ(first.size(), 2u);
    // Both things take one drawn facing, not one each. The draw depends on the fixed seed, so the
    // same seed gives the same pair again in the next run.
    EXPECT_EQ(first[0], first[1]);
    EXPECT_EQ(run(12345), first);
}

TEST_F(UnitsTest, AnEmptyCellGivesWhatItHasItsOwnFacing) {
    struct Case {
        const char* facing; // EMPTY IS <facing>
        bool removed;       // delete_, else handleinside
        int dir;
    };
    // Facings are numbered right 0, up 1, left 2, down 3. Two cases go through delete_ and two
    // through handleinside, since either path has to read the empty cell's facing from the rules
    // instead of drawing one.
    const Case cases[] = {
        {"left", true, 2},
        {"up", true, 1},
        {"down", false, 3},
        {"right", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.facing) + (c.removed ? " removed" : " inside"));
        clearunits();
        g_features = {};
        rule("empty", "is", c.facing);
        rule("empty", "has", "rock");
        make("rock", 8, 6);
        if (c.removed)
            delete_(2, 4, 4);
        else
            handleinside(2, 4, 4);
        const auto rocks = named("rock", 4, 4);
        ASSERT_EQ(rocks.size(), 1u);
        EXPECT_EQ(getobject(rocks[0])->values[DIR], c.dir);
    }
}

TEST_F(UnitsTest, ALevelEntranceLeavesItsLevelDataBehind) {
    rule("level", "has", "rock");
    rule("level", "has", "level");
    make("rock", 8, 6);
    LevelIconData d{"3level", "Three", true, 3, 1, 0, "4,1", "2,2"};
    ObjectId lv = create("level", 3, 3, 1, {}, {}, 0, false, d).first;
    // Create had turned the completed value 0 into 2, because the entrance has a level file. Set
    // back to 0 here, it shows that the 2 expected on the new entrance is worked out again at its
    // creation and not copied from the one removed.
    getobject(lv)->values[COMPLETED] = 0;
    delete_(lv);
    const auto rocks = named("rock", 3, 3);
    const auto levels = named("level", 3, 3);
    ASSERT_EQ(rocks.size(), 1u);
    ASSERT_EQ(levels.size(), 1u);
    for (ObjectId id : {rocks[0], levels[0]}) {
        const ObjectRecord* r = getobject(id);
        EXPECT_EQ(r->strings[U_LEVELFILE], "3level");
        EXPECT_EQ(r->strings[U_LEVELNAME], "Three");
        EXPECT_TRUE(r->flags[MAPLEVEL]);
        EXPECT_EQ(r->values[VISUALSTYLE], 1);
        EXPECT_EQ(r->strings[COLOUR], "4,1");
        EXPECT_EQ(r->values[DIR], 1);
    }
    EXPECT_EQ(getobject(levels[0])->values[COMPLETED], 2);
}

TEST_F(UnitsTest, CopyKeepsNameFacingFloatAndLevelData) {
    ObjectId r = make("vazu", 3, 3, 2);
    getobject(r)->values[FLOAT] = 2;
    getobject(r)->strings[U_LEVELFILE] = "4level";
    ObjectId c = copy(r, 4, 3);
    ASSERT_NE(c, 0);
    const ObjectRecord* cr = getobject(c);
    EXPECT_EQ(cr->strings[UNITNAME], "vazu");
    EXPECT_EQ(cr->values[DIR], 2);
    EXPECT_EQ(cr->values[FLOAT], 2);
    EXPECT_EQ(cr->strings[U_LEVELFILE], "4level");
    EXPECT_EQ(cell(4, 3), std::vector<ObjectId>{c});
    // The copy is made on its source's cell, x = 3, although it belongs to x = 4, just as create
    // does when it is given an old cell.
    EXPECT_EQ(engine().calls.of("host_emptycreate").back().num(1), 3);

    // This object exists in the host but was never registered as a unit. copy makes nothing of it
    // and answers 0.
    ObjectId loose = host_create(g_load.unitreference.at("rock"));
    EXPECT_EQ(copy(loose, 5, 5), 0);
}

TEST_F(UnitsTest, RegistrationSetsTheFloatLayerFromTheRules) {
    g_update.updatelist.clear();
    // Made with float layer 1 while no rule says it floats. Registration puts it on layer 0 and
    // queues a dofloat action holding both layers, 1 before and 0 after. A layer of 2, by
    // contrast, is left as it is, as the create test shows.
    ObjectId sinks = create("rock", 3, 3, 0, {}, {}, 1).first;
    EXPECT_EQ(getobject(sinks)->values[FLOAT], 0);
    ASSERT_EQ(g_update.updatelist.size(), 1u);
    const Action& a = g_update.updatelist[0];
    EXPECT_EQ(a.kind, "dofloat");
    EXPECT_EQ(a.subject, sinks);
    EXPECT_EQ(a.floatbefore, 1);
    EXPECT_EQ(a.floatafter, 0);
    EXPECT_EQ(a.gameid, gameid(sinks));
    EXPECT_EQ(a.name, "rock");

    rule("vazu", "is", "float");
    g_update.updatelist.clear();
    ObjectId floats = make("vazu", 4, 4);
    EXPECT_EQ(getobject(floats)->values[FLOAT], 1);
    ASSERT_EQ(g_update.updatelist.size(), 1u);
    EXPECT_EQ(g_update.updatelist[0].floatafter, 1);

    // Undo puts units back silently.
    g_update.updatelist.clear();
    ObjectId back = host_create(g_load.unitreference.at("vazu"));
    addunit(back, true);
    EXPECT_EQ(getobject(back)->values[FLOAT], 1);
    EXPECT_TRUE(g_update.updatelist.empty());
}

// ---- Moving and turning ----------------------------------------------------------------------

TEST_F(UnitsTest, UpdateWritesItsLineAndMarksTheTurn) {
    ObjectId r = make("rock", 3, 3, 0);
    g_undo.undobuffer.front().lines.clear();
    g_undo.updateundo = false;
    const double x0 = getobject(r)->x;

    // Neither call changes place or facing, the first because it gives no facing and keeps the old
    // one, the second because it gives the same one. Such an update must write no line and not
    // mark the turn, or undo would have an empty step to take back.
    update(r, 3, 3);
    update(r, 3, 3, 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(g_undo.updateundo);

    update(r, 4, 3, 1);
    EXPECT_TRUE(g_undo.updateundo);
    const auto& l = std::get<UndoUpdate>(lines()[0]);
    EXPECT_EQ(l.name, "rock");
    EXPECT_EQ(std::tie(l.oldx, l.oldy, l.olddir), std::make_tuple(3, 3, 0));
    EXPECT_EQ(std::tie(l.newx, l.newy, l.newdir), std::make_tuple(4, 3, 1));
    EXPECT_EQ(l.gameid, gameid(r));
    const ObjectRecord* u = getobject(r);
    EXPECT_EQ(u->values[MOVED], 1);
    // The drawn position moves only a quarter of a cell towards the new place, although the cell
    // value is already 4. The second step below leaves it where it is, so the drawn position must
    // not be read as the unit's cell.
    EXPECT_EQ(u->x, x0 + g_load.tilesize * 0.25) << "a quarter-cell head start";
    EXPECT_EQ(cell(4, 3), std::vector<ObjectId>{r});
    EXPECT_TRUE(cell(3, 3).empty());
    // An update leaves the emptied list in the map, while delunit drops a list it empties. Code
    // that looks for an empty cell has to accept both a missing list and one of length zero.
    EXPECT_TRUE(g_unitmap.unitmap.count(tileid(3, 3))) << "the cell left keeps its list";

    update(r, 5, 3);
    EXPECT_EQ(u->x, x0 + g_load.tilesize * 0.25) << "only the first step is nudged";
    EXPECT_EQ(std::get<UndoUpdate>(lines()[0]).newdir, 1) << "the facing is kept";

    update(0, 1, 1);
    EXPECT_EQ(alerts("Tried to update a nil unit"), 1u);
}

TEST_F(UnitsTest, UpdatedirTurnsInPlace) {
    ObjectId t = make("text_rock", 3, 3, 0);
    g_undo.undobuffer.front().lines.clear();
    g_undo.updateundo = false;
    g_rules.updatecode = 0;

    updatedir(t, 0);
    EXPECT_TRUE(lines().empty());
    // The third argument turns the unit without an undo line and without marking the turn. The
    // facing still changes, and since the unit is a text, a rule rebuild is still asked for.
    updatedir(t, 2, true);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(g_undo.updateundo);
    EXPECT_EQ(getobject(t)->values[DIR], 2);
    EXPECT_EQ(g_rules.updatecode, 1);

    // The line written now starts from facing 2, the one the silent turn left, and not from the 0
    // of the last recorded state.
    updatedir(t, 3);
    EXPECT_TRUE(g_undo.updateundo);
    const auto& l = std::get<UndoUpdate>(lines()[0]);
    EXPECT_EQ(std::tie(l.oldx, l.oldy, l.olddir), std::make_tuple(3, 3, 2));
    EXPECT_EQ(std::tie(l.newx, l.newy, l.newdir), std::make_tuple(3, 3, 3));

    updatedir(0, 1);
    EXPECT_EQ(alerts("Tried to updatedir a nil unit"), 1u);
}

// ---- Finders ---------------------------------------------------------------------------------

TEST_F(UnitsTest, FindallAndFindtypeByName) {
    ObjectId t1 = make("text_rock", 3, 3);
    ObjectId t2 = make("text_is", 3, 3);
    ObjectId rk = make("rock", 3, 3);
    ObjectId t3 = make("text_rock", 5, 5);
    ObjectId r2 = make("rock", 5, 5);

    EXPECT_EQ(findall("text", {}), (std::vector<ObjectId>{t1, t2, t3}));
    EXPECT_EQ(findall("text_rock", {}), (std::vector<ObjectId>{t1, t3}));
    EXPECT_EQ(findall("rock", {}), (std::vector<ObjectId>{rk, r2}));
    // The fourth argument ends the search at the first match, so the rock on (3, 3), registered
    // first, is the whole answer.
    EXPECT_EQ(findall("rock", {}, false, true), std::vector<ObjectId>{rk});
    EXPECT_TRUE(findall("key", {}).empty());
    EXPECT_TRUE(findall("rock", {{"never", {}}}).empty());

    // A broken unit is passed over unless the third argument asks for it. The mark must still be 1
    // after that search, so a caller can look through broken units without repairing them.
    getobject(rk)->unit.broken = 1;
    EXPECT_EQ(findall("rock", {}), std::vector<ObjectId>{r2});
    EXPECT_EQ(findall("rock", {}, true), (std::vector<ObjectId>{rk, r2}));
    EXPECT_EQ(getobject(rk)->unit.broken, 1);
    getobject(rk)->unit.broken = 0;
    // With no rule at all in the store an empty condition list holds for nothing.
    const std::vector<RulePtr> rules = std::exchange(g_features.features, {});
    EXPECT_TRUE(findall("rock", {}).empty());
    EXPECT_TRUE(findall("rock", {}, true).empty());
    // Put back so that the searches that follow are judged against a built store again; without it
    // they would all come back empty.
    g_features.features = rules;
    EXPECT_EQ(findall("rock", {}), (std::vector<ObjectId>{rk, r2}));

    EXPECT_EQ(findtype("text", {}, 3, 3), (std::vector<ObjectId>{t1, t2}));
    // The fifth argument names a unit to leave out, as when a thing looks for others on its own
    // cell. Passing 0 leaves nothing out.
    EXPECT_EQ(findtype("text", {}, 3, 3, t1), std::vector<ObjectId>{t2});
    EXPECT_EQ(findtype("rock", {}, 3, 3), std::vector<ObjectId>{rk});
    EXPECT_EQ(findtype("text_rock", {}, 3, 3, 0, true), std::vector<ObjectId>{t1});
    EXPECT_TRUE(findtype("rock", {}, 4, 4).empty());

    EXPECT_EQ(findallhere(3, 3, t2), (std::vector<ObjectId>{t1, rk}));
    EXPECT_EQ(findallhere(3, 3, 0, true), (std::vector<ObjectId>{t1, t2, rk}));
    EXPECT_EQ(findtext(3, 3), (std::vector<ObjectId>{t1, t2}));
}

TEST_F(UnitsTest, FindobstacleSeesTilesAndLiveUnits) {
    levelborder();
    ObjectId onborder = make("rock", 0, 3);
    ObjectId inner = make("rock", 4, 4);
    ObjectId dead = make("vazu", 4, 4);
    // The flag alone does not take a unit out of the cell map. findobstacle meets it there, skips
    // it and logs it, which is why the cell answers just the other unit.
    getobject(dead)->flags[DEAD] = true;

    EXPECT_EQ(findobstacle(-1, 3), std::vector<int>{-1});
    EXPECT_EQ(findobstacle(10, 3), std::vector<int>{-1});
    // A border tile is reported as -1 and comes before the units of the cell. A place outside the
    // room gives the same -1, so the number alone does not tell an edge from the outside.
    EXPECT_EQ(findobstacle(0, 3), (std::vector<int>{-1, onborder}));
    EXPECT_EQ(findobstacle(0, 4), std::vector<int>{-1});
    EXPECT_TRUE(findobstacle(5, 5).empty());
    EXPECT_EQ(findobstacle(4, 4), std::vector<int>{inner});
    EXPECT_EQ(alerts("Unitmap: found removed unit vazu"), 1u);
}

// The records handed back stand beside the ids, whatever the list held before; the movement
// reads the things it meets from them.
TEST_F(UnitsTest, FindobstacleHandsEachThingsRecordBesideItsId) {
    levelborder();
    const ObjectId onborder = make("rock", 0, 3);
    const ObjectId inner = make("rock", 4, 4);
    const ObjectId other = make("vazu", 4, 4);
    const ObjectId dead = make("wall", 4, 4);
    getobject(dead)->flags[DEAD] = true;
    struct Case {
        int x, y;
        std::vector<int> ids;
    };
    const std::vector<Case> cases{
        {-1, 3, {-1}}, {0, 3, {-1, onborder}}, {0, 4, {-1}}, {5, 5, {}}, {4, 4, {inner, other}}};
    // Filled with three records before the first call. If findobstacle only appended, the sizes
    // would already differ on the first case, where one id is expected beside four records.
    SmallList<const ObjectRecord*, 8> records;
    for (ObjectId stale : {inner, other, onborder})
        records.push_back(getobject(stale));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        bool removed = false;
        const SmallList<int, 8> ids = findobstacle(c.x, c.y, &removed, &records);
        EXPECT_EQ(ids, c.ids);
        ASSERT_EQ(records.size(), ids.size());
        // The two lists run in step: index k of one belongs to index k of the other, with a null
        // record beside the -1 of a tile. Whoever reads a record has to check for that first.
        for (size_t k = 0; k < ids.size(); ++k)
            EXPECT_EQ(records[k], ids[k] == -1 ? nullptr : getobject(ids[k])) << "thing " << k;
        EXPECT_EQ(removed, c.x == 4 && c.y == 4);
    }
}

class UnitsSmallRoomTest : public UnitsTest {
  protected:
    // With 5 by 4 cells the border leaves 3 by 2 inner cells, few enough to write out the whole
    // expected order.
    void configure(EngineOptions& o) override {
        o.room_width = 5;
        o.room_height = 4;
    }
};

TEST_F(UnitsSmallRoomTest, FindemptyVisitsColumnByColumn) {
    levelborder();
    auto ids = [](std::vector<std::pair<int, int>> cells) {
        std::vector<int> out;
        for (auto [x, y] : cells)
            out.push_back(tileid(x, y));
        return out;
    };
    EXPECT_EQ(findempty(), ids({{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    make("rock", 2, 1);
    ObjectId floating = make("vazu", 1, 2);
    getobject(floating)->values[FLOAT] = 1;
    ObjectId dead = make("key", 3, 2);
    getobject(dead)->flags[DEAD] = true;
    // Of the six inner cells three are taken: (2, 1) by the rock, (1, 2) by a floating unit and
    // (3, 2) by a dead one. Neither a float layer nor the DEAD flag makes a cell count as empty.
    EXPECT_EQ(findempty(), ids({{1, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(findempty({}, true), ids({{1, 1}}));
    EXPECT_TRUE(findempty({{"never", {}}}).empty());
}

TEST_F(UnitsTest, RuleListHelpersAndRotate) {
    auto r = [](const char* t, const char* v, const char* e) {
        auto p = std::make_shared<Rule>();
        p->triple = {t, v, e};
        return p;
    };
    const std::vector<RulePtr> rules = {r("rock", "is", "push"), r("rock", "has", "key"),
                                        r("vazu", "is", "you"), r("rock", "is", "stop")};
    // isthis looks for the last word of an IS rule, whoever the rule is about. key is refused
    // although it ends a rule, because that rule's verb is has.
    EXPECT_TRUE(isthis(rules, "push"));
    EXPECT_TRUE(isthis(rules, "you"));
    EXPECT_FALSE(isthis(rules, "key"));
    EXPECT_EQ(xthis(rules, "rock", "is"), (std::vector<std::string>{"push", "stop"}));
    EXPECT_EQ(xthis(rules, "rock", "has"), std::vector<std::string>{"key"});
    EXPECT_TRUE(xthis(rules, "key", "is").empty());

    // Facings pair up as 0 with 2 and 1 with 3. The value 4 is none of the four directions and
    // comes back unchanged.
    const int opposite[] = {2, 3, 0, 1, 4};
    for (int d = 0; d <= 4; ++d)
        EXPECT_EQ(rotate(d), opposite[d]) << d;
}

// ---- The unit map invariant -------------------------------------------------------------------

// Per cell and name, the count equals the units of that name in the cell's list; every
// mapped unit is registered and stands on the cell it is listed under.
void expectmapconsistent() {
    for (const auto& [tid, list] : g_unitmap.unitmap) {
        std::map<std::string, int> counted;
        for (ObjectId id : list) {
            const ObjectRecord* r = getobject(id);
            ASSERT_NE(r, nullptr);
            ++counted[r->strings[UNITNAME]];
            EXPECT_EQ(tileid(static_cast<int>(r->values[XPOS]), static_cast<int>(r->values[YPOS])),
                      tid);
        }
        auto it = g_unitmap.unittypeshere.find(tid);
        // A cell missing from the counts is taken as having none. The comparison is exact, so a
        // name whose count fell to zero must be erased; an entry kept at 0 would differ from the
        // counted names.
        const std::map<std::string, int> stored =
            it == g_unitmap.unittypeshere.end() ? std::map<std::string, int>{} : it->second;
        EXPECT_EQ(stored, counted) << "cell " << tid;
    }
    // The other direction: the loop above starts from the cell lists and would miss counts left
    // behind on a cell that has no list any more.
    for (const auto& [tid, counts] : g_unitmap.unittypeshere)
        if (!counts.empty()) {
            EXPECT_TRUE(g_unitmap.unitmap.count(tid)) << "cell " << tid;
        }
    // Equal totals show that no registered unit is missing from the map, which the loops above
    // cannot see. It holds only while no unit was placed on the border by a level build, since
    // those are registered without a cell.
    size_t mapped = 0;
    for (const auto& [tid, list] : g_unitmap.unitmap)
        mapped += list.size();
    EXPECT_EQ(mapped, g_units.units.size());
}

TEST_F(UnitsTest, TheUnitMapStaysInStepThroughARandomPlay) {
    // The seed is fixed, so a step number reported by a failure comes back on the next run of the
    // same build.
    std::mt19937 gen(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    const char* names[] = {"rock", "vazu", "wall", "text_rock", "text_is", "key"};
    for (int step = 0; step < 400; ++step) {
        // With no unit left the step must create one. The other operations pick an index from 0 to
        // size - 1, and for an empty list that range would run from 0 to -1, which the
        // distribution does not allow.
        const int op = g_units.units.empty() ? 0 : pick(0, 3);
        if (op == 0) {
            make(names[pick(0, 5)], pick(1, 8), pick(1, 6), pick(0, 3));
        } else {
            ObjectId id =
                g_units
                    .units[static_cast<size_t>(pick(0, static_cast<int>(g_units.units.size()) - 1))]
                    ->fixed;
            if (op == 1)
                update(id, pick(1, 8), pick(1, 6), pick(0, 3));
            else if (op == 2)
                updatedir(id, pick(0, 4));
            else
                delete_(id);
        }
        // Checked after each step, so that a failure names the step that broke the map. A fatal
        // check inside the function returns only from there, so the loop has to ask for a failure
        // itself before it goes on.
        expectmapconsistent();
        if (::testing::Test::HasFailure()) FAIL() << "after step " << step;
    }
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// Very many units on one cell: registering, finding and removing each one costs the same
// however many share the cell, so a level six times as crowded takes about six times as long.
class CrowdedCellTest : public SketchTest {
  protected:
    // Builds a level with `count` rocks on one cell, plays two keys (the first asks for the
    // wipe of a level that holds too many units, the second wipes it, one removal per unit)
    // and undoes the wipe (one line per unit, each finding its unit by game id). Returns
    // the seconds it took.
    double crowdedplay(int count) {
        std::string error;
        auto level = readlevelsource("crowd.sketch", R"(sketch
[legend]
V = vazu
v = text_vazu
i = text_is
y = text_you
[grid]
viy..
V....
)",
                                     std::nullopt, error);
        EXPECT_TRUE(level) << error;
        // A fatal assertion cannot be used in a function that returns a value, so the failed read
        // is reported above and the function leaves here before the missing level is used.
        if (!level) return 0;
        const auto& rock = g_metadata.tileslist.at(g_load.unitreference.at("rock"));
        // The rocks are added to the level's object list directly, all on (4, 2), because a grid
        // character stands for one cell. The facing runs through 0 to 3 with i % 4.
        for (int i = 0; i < count; ++i)
            level->map.objects.push_back({4, 2, 0, i % 4, rock.tile.x, rock.tile.y, "rock"});
        // The 4 are the things drawn in the grid: the three texts of the top row and the vazu
        // below them.
        const size_t all = static_cast<size_t>(count) + 4;
        // Starts after the source is read and the rocks are added, so the time covers loading the
        // level, the two keys and the undo, along with the few checks between them.
        const auto begin = std::chrono::steady_clock::now();
        engine_playlevel(*level);
        const int tid = tileid(4, 2);
        EXPECT_EQ(g_units.units.size(), all);
        EXPECT_EQ(g_unitmap.unitmap[tid].size(), static_cast<size_t>(count));
        playkey({"right", 1});
        playkey({"right", 1});
        EXPECT_TRUE(g_units.units.empty());
        playkey({"undo", 1});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(g_units.units.size(), all);
        EXPECT_EQ(g_unitmap.unitmap[tid].size(), static_cast<size_t>(count));
        // The cell lists its units in the order they were registered (undo brought them
        // back newest first).
        std::vector<ObjectId> registered;
        for (const ObjectRecord* u : g_units.units)
            if (tileid(static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS])) == tid)
                registered.push_back(u->fixed);
        EXPECT_TRUE(g_unitmap.unitmap[tid] == registered);
        return seconds;
    }
};

TEST_F(CrowdedCellTest, ACrowdedCellCostsTheSameForEachOfItsUnits) {
    // 120000 is six times 20000, so a fixed cost per unit puts the ratio near 6. The limit of 12
    // below leaves a factor of two for uneven timing and still catches a cost that grows with the
    // crowd.
    const double small = crowdedplay(20000);
    const double large = crowdedplay(120000);
    // A cost that grows with the crowd per unit would take about twenty times as long.
    EXPECT_LT(large, 12 * small) << small << " s for 20000 units, " << large << " s for 120000";
    // The ratio alone would also pass if both plays were slow in the same proportion; this bound
    // limits the large one by itself.
    EXPECT_LT(large, 60.0);
}

// A removal line names the cell a unit stands on by rounding its place down, below zero
// as above it: a unit half off the room's left or top edge stands on cell -1.
TEST_F(UnitsTest, ARemovalLineTakesTheCellAPlaceRoundsDownTo) {
    struct Case {
        double place;
        int cell;
    };
    // The values tell rounding down from its neighbours. Cutting off the fraction would turn -0.5
    // into 0 and -1.5 into -1, where -1 and -2 are expected; rounding to the nearest would turn
    // 0.75 into 1, where 0 is expected.
    const Case cases[] = {{3.0, 3},   {2.5, 2},   {0.75, 0},  {0.0, 0},
                          {-0.5, -1}, {-1.0, -1}, {-1.5, -2}, {-3.0, -3}};
    ObjectRecord* rock = getobject(host_create(g_load.unitreference.at("rock")));
    ASSERT_NE(rock, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        rock->values[XPOS] = c.place;
        // One more than x, so that swapped coordinates would show. It also puts the two on
        // different sides of zero: a place of -0.5 gives x cell -1 and y 0.5, which rounds down to
        // cell 0.
        rock->values[YPOS] = c.place + 1;
        const UndoRemove line = removeundoline(*rock);
        EXPECT_EQ(line.x, c.cell);
        EXPECT_EQ(line.y, c.cell + 1);
        EXPECT_EQ(boxedremoveline(*rock)->x, c.cell);
    }
}

} // namespace
} // namespace rg
