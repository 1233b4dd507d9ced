// Conversion: X IS Y and its kin turn units and empty cells into other objects, keeping game
// ids and facings, advancing one step a turn, and undo gives back exactly what was there.
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

namespace rg {
namespace {

// Every sketch below shares this legend: objects in upper case, words in lower case.
const char* const LEGEND = R"(sketch
[legend]
V = vazu
R = rock
L = rock:left
D = rock:down
F = flag
K = key
A = water
G = rock, key
H = rock, water
v = text_vazu
r = text_rock
f = text_flag
k = text_key
a = text_water
i = text_is
y = text_you
w = text_win
n = text_not
x = text_revert
b = text_become
c = text_write
e = text_empty
t = text_text
l = text_all
h = text_has
m = text_make
s = text_sink
p = text_push
o = text_stop
q = text_level
[grid]
)";

std::string level(const std::string& grid) {
    return LEGEND + grid;
}

// Each unit as "name x,y #id dir", objects only (words are the rules), sorted by cell.
std::vector<std::string> objects() {
    std::vector<std::pair<std::tuple<int, int, std::string, int>, std::string>> rows;
    for (const ObjectRecord* u : g_units.units) {
        if (u->flags[DEAD] || u->strings[UNITTYPE] == "text") continue;
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        const int id = static_cast<int>(u->values[ID]);
        std::ostringstream s;
        s << u->strings[UNITNAME] << ' ' << x << ',' << y << " #" << id << ' '
          << static_cast<int>(u->values[DIR]);
        rows.push_back({{y, x, u->strings[UNITNAME], id}, s.str()});
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> out;
    for (auto& r : rows)
        out.push_back(r.second);
    return out;
}

int maxid() {
    int m = 0;
    for (const ObjectRecord* u : g_units.units)
        m = std::max(m, static_cast<int>(u->values[ID]));
    return m;
}

// Everything undo must give back: every unit with its id, name, cell, facing and the name it
// reverts to, and the level's own facing and offsets. Ids above `fresh` are shown as "new":
// the id counter goes on after an undo, so a replay makes the same units with other new ids.
std::vector<std::string> everything(int fresh = 1 << 30) {
    std::vector<std::string> out;
    for (const ObjectRecord* u : g_units.units) {
        if (u->flags[DEAD]) continue;
        const int id = static_cast<int>(u->values[ID]);
        std::ostringstream s;
        s << (id > fresh ? std::string("new") : std::to_string(id)) << ' ' << u->strings[UNITNAME]
          << ' ' << u->values[XPOS] << ',' << u->values[YPOS] << ' ' << u->values[DIR] << ' '
          << u->unit.originalname << ' ' << u->values[FLOAT];
        out.push_back(s.str());
    }
    std::sort(out.begin(), out.end());
    std::ostringstream lvl;
    lvl << "level " << g_load.Xoffset << ',' << g_load.Yoffset << ' ' << g_movement.mapdir << ' '
        << g_movement.maprotation;
    out.push_back(lvl.str());
    return out;
}

class ConvertTest : public SketchTest {
  protected:
    // Plays the key, then undoes it and plays it again: undo gives back the state before the
    // key, and the replay gives the same state (the same ids and the same draws) as the first.
    // Returns the objects as the first play left them.
    std::vector<std::string> step(const std::string& key = "idle") {
        const std::vector<std::string> before = everything();
        const int fresh = maxid();
        const size_t records = g_undo.undobuffer.size();
        playkey({key, 1});
        const std::vector<std::string> after = everything(fresh);
        const std::vector<std::string> first = objects();
        // A turn that changed nothing is not kept: there is nothing to undo.
        if (everything() != before) {
            EXPECT_GT(g_undo.undobuffer.size(), records) << "a change undo cannot take back";
        }
        if (g_undo.undobuffer.size() == records) return first;
        engine_undo();
        EXPECT_EQ(everything(), before) << "undo of " << key;
        playkey({key, 1});
        EXPECT_EQ(everything(fresh), after) << "replay of " << key;
        return first;
    }
    // The first registered unit of the name, or nullptr.
    static ObjectRecord* named(const std::string& name) {
        for (ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
    static size_t alerts(const std::string& text) {
        const auto& log = engine().log;
        return static_cast<size_t>(std::count(log.begin(), log.end(), text));
    }
};

struct Case {
    const char* name;
    const char* grid;
    std::vector<const char*> keys;
    std::vector<std::vector<std::string>> after; // objects after each key
};

TEST_F(ConvertTest, RulesTurnUnitsIntoOtherObjects) {
    const Case cases[] = {
        {"x is y keeps ids and facings",
         "viy..\n.....\nrif..\n.....\n.L.D.\n",
         {"idle"},
         {{"flag 2,5 #7 2", "flag 4,5 #8 3"}}},
        {"a rule formed by a push converts in the same move",
         "viy..\n..V..\n..i..\n.r.f.\n.....\n...R.\n",
         {"down"},
         {{"vazu 3,3 #4 3", "flag 4,6 #8 0"}}},
        {"a chain advances one step a turn",
         "viy..\n.....\nrif..\n.....\nfik..\n.....\n..R..\n",
         {"idle", "idle", "idle"},
         {{"flag 3,7 #10 0"}, {"key 3,7 #10 0"}, {"key 3,7 #10 0"}}},
        {"two targets: the first keeps the id, the second is new",
         "viy..\n.....\nrif..\n.....\nrik..\n.....\n..R..\n",
         {"idle"},
         {{"flag 3,7 #10 0", "key 3,7 #11 0"}}},
        {"x is not x destroys and makes nothing",
         "viy..\n.....\nrinr.\n.....\n..R.F\n",
         {"idle"},
         {{"flag 5,5 #9 0"}}},
        {"revert goes back and forth with the rule that converts",
         "viy..\n.....\nrif..\n.....\nfix..\n.....\n..R.F\n",
         {"idle", "idle", "idle"},
         {{"flag 3,7 #10 0", "flag 5,7 #11 0"},
          {"rock 3,7 #10 0", "flag 5,7 #11 0"},
          {"flag 3,7 #10 0", "flag 5,7 #11 0"}}},
        {"x is text makes the word of the subject",
         "viy..\n.....\nrit..\n.....\n..R..\n",
         {"idle"},
         {{}}},
        {"write makes the written word", "viy..\n.....\nrcf..\n.....\n..R..\n", {"idle"}, {{}}},
        {"become replaces a unit by a fresh one of its own kind",
         "viy..\n.....\nrbr..\n.....\n..D..\n",
         {"idle"},
         {{"rock 3,5 #7 3"}}},
        {"has is not released by a conversion",
         "viy..\n.....\nrif..\n.....\nrhk..\n.....\n..R.K\n",
         {"idle"},
         {{"flag 3,7 #10 0", "key 5,7 #11 0"}}},
        {"has is released by a destruction",
         "viy..\n.....\nais..\n.....\nrhk..\n.....\n..H.K\n",
         {"idle"},
         {{"key 3,7 #13 0", "key 5,7 #12 0"}}},
        {"make makes once a turn",
         "viy..\n.....\nrmf..\n.....\n..R..\n",
         {"idle", "idle"},
         // The second turn's flag has the id of the replay of the first (see step).
         {{"flag 3,5 #8 0", "rock 3,5 #7 0"}, {"flag 3,5 #9 0", "rock 3,5 #7 0"}}},
        {"x is all makes the kinds not there yet and the unit stays",
         "viy..\n.....\nril..\n.....\nfik..\n.....\n..G..\n",
         {"idle"},
         {{"flag 3,7 #12 0", "key 3,7 #11 0", "rock 3,7 #10 0", "vazu 3,7 #13 0"}}},
        {"make all makes each kind not there yet",
         "rml.f\n.....\n..R..\n",
         {"idle"},
         {{"flag 3,3 #6 0", "rock 3,3 #5 0"}}},
        {"has all leaves one of every kind, never a second set",
         "viy..\n.....\nais..\n.....\nrhl..\n.....\n..H..\n",
         {"idle"},
         {{"rock 3,7 #12 0", "vazu 3,7 #13 0", "water 3,7 #14 0"}}},
        {"a turn's conversion lists hold only that turn's targets",
         "viy..\n.....\nrif..\n.....\nrik..\n.....\nfik..\n.....\n..R..\n",
         {"idle", "idle"},
         // The rock's two targets, then the flag's one: nothing left of the rock's list. The
         // second turn's key has the id of the replay of the first (see step).
         {{"flag 3,9 #13 0", "key 3,9 #14 0"}, {"key 3,9 #13 0", "key 3,9 #15 0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(level(c.grid));
        for (size_t k = 0; k < c.keys.size(); ++k) {
            EXPECT_EQ(step(c.keys[k]), c.after[k]) << "after key " << k + 1;
        }
    }
}

// The words that conversion makes are units of their own: the rules see them at once.
TEST_F(ConvertTest, WordsMadeByConversionAreText) {
    play(level("viy..\n.....\nrit..\n.....\n..R..\n.....\n..F..\n.....\nrcf..\n"));
    playkey({"idle", 1});
    std::vector<std::string> made;
    for (const ObjectRecord* u : g_units.units)
        if (u->values[YPOS] == 5 || u->values[YPOS] == 7)
            made.push_back(u->strings[UNITNAME] + " " + std::to_string(int(u->values[ID])));
    std::sort(made.begin(), made.end());
    // The rock is the word "rock" (both rules on it: the first keeps the id) and "flag".
    EXPECT_EQ(made, (std::vector<std::string>{"flag 8", "text_flag 12", "text_rock 7"}));
}

TEST_F(ConvertTest, TextIsXTurnsEveryWordIntoTheObject) {
    play(level("tif..\n.....\nviy..\n.....\n..V..\n"));
    step();
    size_t flags = 0, texts = 0;
    for (const ObjectRecord* u : g_units.units) {
        if (u->strings[UNITTYPE] == "text") ++texts;
        if (u->strings[UNITNAME] == "flag") ++flags;
    }
    EXPECT_EQ(texts, 0u);
    EXPECT_EQ(flags, 6u);
}

TEST_F(ConvertTest, EmptyIsXFillsOnlyFreeCellsOfThePlayfield) {
    play(level("viy..\n.....\neir..\n.....\n...V.\n"));
    // A wall tile of the tile map is no empty cell.
    g_load.map->set(0, 5, 5, 1, 0);
    step();
    std::vector<std::string> rocks;
    int seen = 0;
    for (const ObjectRecord* u : g_units.units) {
        if (u->strings[UNITNAME] != "rock") continue;
        ++seen;
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        EXPECT_TRUE(x >= 1 && x <= 5 && y >= 1 && y <= 5);
        EXPECT_FALSE(x == 5 && y == 5);
        EXPECT_EQ(u->unit.originalname, "empty");
    }
    // 25 playfield cells, 7 with units, 1 wall tile.
    EXPECT_EQ(seen, 17);
    // ROCK IS REVERT would turn them back into empty cells; EMPTY IS ROCK is still there, so
    // the rocks stay rocks: nothing converts a unit made this turn again.
}

TEST_F(ConvertTest, XIsEmptyLeavesItsCellEmptyForTheTurn) {
    // The rock goes; EMPTY IS FLAG of the same move fills every other empty cell, not its.
    play(level("viy..\n.....\nrie..\n.....\neif..\n.....\n..R..\n"));
    step();
    size_t flags = 0;
    for (const ObjectRecord* u : g_units.units) {
        EXPECT_NE(u->strings[UNITNAME], "rock");
        if (u->strings[UNITNAME] != "flag") continue;
        ++flags;
        EXPECT_FALSE(u->values[XPOS] == 3 && u->values[YPOS] == 7);
    }
    // 35 playfield cells, 9 words, and the rock's cell.
    EXPECT_EQ(flags, 25u);
}

TEST_F(ConvertTest, EmptyProductsRevertToEmptyCells) {
    // EMPTY IS ROCK fills the room, then the push breaks the rule and ROCK IS REVERT empties
    // the cells again.
    play(level("eir..\n.....\nrix..\n.....\n.....\nV....\n"));
    auto rocks = [] {
        size_t n = 0;
        for (const ObjectRecord* u : g_units.units)
            n += u->strings[UNITNAME] == "rock";
        return n;
    };
    // 30 playfield cells, 7 of them with units.
    step();
    EXPECT_EQ(rocks(), 23u);
    step();
    EXPECT_EQ(rocks(), 0u);
    step();
    EXPECT_EQ(rocks(), 23u);
}

// Rules that name no change leave the room and the undo record alone: the turn is not kept.
TEST_F(ConvertTest, ConversionsThatChangeNothingKeepNoTurn) {
    for (const char* grid :
         {"eie..\n.....\n..R..\n", "eix..\n.....\n..R..\n", "eine.\n.....\n..R..\n",
          "rir..\n.....\n..R..\n", "rix..\n.....\n..R..\n"}) {
        SCOPED_TRACE(grid);
        play(level(grid));
        const std::vector<std::string> before = everything();
        const size_t records = g_undo.undobuffer.size();
        playkey({"idle", 1});
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(g_undo.undobuffer.size(), records);
    }
}

// A unit turned into a level entrance shows a state and colours of its own; LEVEL IS REVERT
// turns the entrance back into what it was.
TEST_F(ConvertTest, UnitsBecomeLevelEntrancesAndRevert) {
    play(level("riq..\n.....\nqix..\n.....\n..R..\n"));
    step();
    const ObjectRecord* entrance = nullptr;
    for (const ObjectRecord* u : g_units.units)
        if (u->className == "level") entrance = u;
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->strings[UNITNAME], "level");
    EXPECT_EQ(entrance->values[ID], 7);
    EXPECT_GE(entrance->values[COMPLETED], 1);
    EXPECT_EQ(entrance->strings[COLOUR], "1,2");
    EXPECT_EQ(entrance->strings[CLEARCOLOUR], "1,3");
    EXPECT_TRUE(entrance->flags[LEVEL_JUSTCONVERTED]);
    EXPECT_EQ(entrance->unit.originalname, "rock");
    EXPECT_EQ(step(), (std::vector<std::string>{"rock 3,5 #7 0"}));
}

// A unit's texts pass to its product, and undo gives them all back to the unit: the texts a
// unit carries, set or empty, in every combination the removal line keeps.
TEST_F(ConvertTest, AUnitsTextsPassToItsProductAndComeBackWithUndo) {
    using Texts = std::vector<std::pair<int, std::string>>;
    const std::pair<const char*, Texts> cases[] = {
        {"none", {}},
        {"an entrance's",
         {{U_LEVELFILE, "bonus1"}, {U_LEVELNAME, "Bonus"}, {COLOUR, "2,4"}, {CLEARCOLOUR, "3,3"}}},
        {"a sign", {{UNITSIGNTEXT, "see you"}}},
        {"a colour alone", {{CLEARCOLOUR, "5,1"}}},
        {"a long file name", {{U_LEVELFILE, std::string(40, 'f')}, {UNITSIGNTEXT, "x"}}},
    };
    const int passed[] = {COLOUR, CLEARCOLOUR, U_LEVELFILE, U_LEVELNAME};
    for (const auto& [what, texts] : cases) {
        SCOPED_TRACE(what);
        play(level("viy..\n.....\nrif..\n.....\n..R..\n"));
        ObjectRecord* rock = named("rock");
        ASSERT_NE(rock, nullptr);
        for (const auto& [slot, text] : texts)
            rock->strings[slot] = text;
        const ObjectRecord before = *rock;
        playkey({"idle", 1});
        const ObjectRecord* flag = named("flag");
        ASSERT_NE(flag, nullptr);
        ASSERT_EQ(named("rock"), nullptr);
        for (int slot : passed)
            EXPECT_EQ(flag->strings[slot], before.strings[slot]) << "slot " << slot;
        EXPECT_EQ(flag->unit.originalname, "rock");
        engine_undo();
        rock = named("rock");
        ASSERT_NE(rock, nullptr);
        for (int slot : {COLOUR, CLEARCOLOUR, U_LEVELFILE, U_LEVELNAME, UNITSIGNTEXT})
            EXPECT_EQ(rock->strings[slot], before.strings[slot]) << "slot " << slot;
        EXPECT_EQ(rock->unit.originalname, "rock");
        EXPECT_EQ(rock->values[ID], before.values[ID]);
    }
}

// A product reverts to what its source reverts to, not to the source's own name, however long
// the chain; it is listed under its own name all the same.
TEST_F(ConvertTest, AProductRevertsToWhatItsSourceRevertsTo) {
    play(level("viy..\n.....\nrif..\n.....\nfik..\n.....\n..R..\n"));
    playkey({"idle", 1});
    const ObjectRecord* flag = named("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->unit.originalname, "rock");
    playkey({"idle", 1});
    const ObjectRecord* key = named("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->unit.originalname, "rock");
    EXPECT_EQ(g_units.unitlists["key"], std::vector<ObjectId>{key->fixed});
    EXPECT_TRUE(g_units.unitlists["flag"].empty());
    EXPECT_TRUE(g_units.unitlists["rock"].empty());
}

// The removal line made in its box is the line made on its own, field by field.
TEST_F(ConvertTest, TheBoxedRemovalLineIsTheRemovalLine) {
    play(level("viy..\n.....\n..R..\n"));
    ObjectRecord* rock = named("rock");
    ASSERT_NE(rock, nullptr);
    auto same = [](const UndoRemove& a, const UndoRemove& b) {
        return std::tie(a.name, a.x, a.y, a.dir, a.gameid, a.gameid2, a.levelfile, a.levelname,
                        a.visuallevel, a.completed, a.visualstyle, a.maplevel, a.colour,
                        a.clearcolour, a.followed, a.back_init, a.originalname, a.signtext,
                        a.floatlayer, a.visualdir) ==
               std::tie(b.name, b.x, b.y, b.dir, b.gameid, b.gameid2, b.levelfile, b.levelname,
                        b.visuallevel, b.completed, b.visualstyle, b.maplevel, b.colour,
                        b.clearcolour, b.followed, b.back_init, b.originalname, b.signtext,
                        b.floatlayer, b.visualdir);
    };
    const UndoRemove plain = removeundoline(*rock);
    EXPECT_TRUE(same(*boxedremoveline(*rock), plain));
    EXPECT_EQ(plain.name, "rock");
    EXPECT_EQ(plain.originalname, "rock");
    rock->strings[U_LEVELFILE] = "a";
    rock->strings[U_LEVELNAME] = "b";
    rock->strings[COLOUR] = "1,1";
    rock->strings[CLEARCOLOUR] = "2,2";
    rock->strings[UNITSIGNTEXT] = "c";
    rock->unit.originalname = "flag";
    rock->unit.followed = 3;
    rock->unit.back_init = 2;
    rock->values[VISUALLEVEL] = 4;
    rock->values[COMPLETED] = 2;
    rock->values[VISUALSTYLE] = 1;
    rock->values[FLOAT] = 1;
    rock->values[VISUALDIR] = 9;
    rock->flags[MAPLEVEL] = true;
    const UndoRemove full = removeundoline(*rock);
    EXPECT_TRUE(same(*boxedremoveline(*rock), full));
    EXPECT_EQ(full.signtext, "c");
    EXPECT_EQ(full.clearcolour, "2,2");
    EXPECT_FALSE(same(full, plain));
}

// A removal line's box left by a dropped record is filled again whole: the next unit's line
// carries none of the last one's texts, and a box another record still shares is not taken.
TEST_F(ConvertTest, ABoxFilledAgainIsTheNextUnitsRemovalLine) {
    play(level("viy..\n.....\n..R..\n"));
    ObjectRecord* rock = named("rock");
    ASSERT_NE(rock, nullptr);
    auto fields = [](const UndoRemove& a) {
        return std::tuple(std::string(a.name), a.x, a.y, a.dir, a.gameid, a.gameid2, a.levelfile,
                          a.levelname, a.visuallevel, a.completed, a.visualstyle, a.maplevel,
                          a.colour, a.clearcolour, a.followed, a.back_init, a.originalname,
                          a.signtext, a.floatlayer, a.visualdir);
    };
    auto fill = [rock](bool full) {
        for (const int slot : {U_LEVELFILE, U_LEVELNAME, COLOUR, CLEARCOLOUR, UNITSIGNTEXT})
            rock->strings[slot] = full ? "text " + std::to_string(slot) : "";
        rock->unit.originalname = full ? "flag" : "rock";
        rock->values[VISUALLEVEL] = full ? 4 : 0;
        rock->values[COMPLETED] = full ? 2 : 0;
        rock->flags[MAPLEVEL] = full;
        rock->unit.followed = full ? 3 : -1;
        rock->values[VISUALDIR] = full ? 9 : 0;
    };
    // The box of the open record's line, once the record is dropped, serves the next line.
    auto dropped = [&](bool full, bool sharedcopy) {
        fill(full);
        newundo();
        addundo(boxedremoveline(*rock));
        const UndoRemove* box = undoline<UndoRemove>(g_undo.undobuffer.front().lines.front());
        const auto written = fields(*box);
        std::optional<UndoRecord> copy;
        if (sharedcopy) copy = g_undo.undobuffer.front();
        g_undo.undobuffer.pop_front();
        return std::tuple(box, written, std::move(copy));
    };
    for (const bool fullfirst : {true, false}) {
        auto [box, written, copy] = dropped(fullfirst, false);
        fill(!fullfirst);
        const UndoBoxed<UndoRemove> again = boxedremoveline(*rock);
        EXPECT_EQ(&*again, box) << "the dropped record's box is filled again";
        EXPECT_EQ(fields(*again), fields(removeundoline(*rock))) << "first full: " << fullfirst;
        EXPECT_NE(fields(*again), written);
    }
    auto [box, written, copy] = dropped(true, true);
    fill(false);
    const UndoBoxed<UndoRemove> fresh = boxedremoveline(*rock);
    EXPECT_NE(&*fresh, box) << "a copy of the record still holds the box";
    ASSERT_TRUE(copy);
    EXPECT_EQ(fields(*undoline<UndoRemove>(copy->lines.front())), written);
    EXPECT_EQ(fields(*fresh), fields(removeundoline(*rock)));
}

TEST_F(ConvertTest, ATargetThatNamesNoObjectMakesNothingAndAlertsOnce) {
    play(level("viy..\n.....\n..R..\n"));
    ObjectRecord* rock = nullptr;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rock = u;
    ASSERT_NE(rock, nullptr);
    const size_t lines = g_undo.undobuffer.front().lines.size();
    Action a;
    a.kind = "convert";
    a.conversions = std::vector<ActionConversion>{{"nosuchthing", 7, 7}};
    addaction(rock->fixed, a);
    Action e;
    e.kind = "emptyconvert";
    e.conversions = std::vector<ActionConversion>{{"nosuchthing", 1, 1}};
    addaction(2, e);
    doupdate();
    EXPECT_EQ(alerts("no className found for nosuchthing!"), 2u);
    EXPECT_EQ(g_undo.undobuffer.front().lines.size(), lines);
    // The rock stays a rock, and the empty cell stays empty.
    EXPECT_EQ(objects(), (std::vector<std::string>{"rock 3,3 #4 0"}));
}

// Deciding queues one "convert" record per converting unit, in the unit list's order, with
// every target's product id and the source's; a unit flagged DEAD still uses up the ids its
// products would have had, but queues nothing.
TEST_F(ConvertTest, EachConvertingUnitQueuesItsTargetsAndADeadOneOnlyItsIds) {
    play(level("viy..\n.....\nrif..\n.....\nrik..\n.....\nR.R.R\n"));
    std::vector<ObjectRecord*> rocks;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rocks.push_back(u);
    ASSERT_EQ(rocks.size(), 3u);
    rocks[1]->flags[DEAD] = true;
    clearupdates();
    const int next = static_cast<int>(g_load.generaldata->values[CURRID]);
    conversion();
    struct Want {
        ObjectRecord* rock;
        int keyid; // the second product's id: the dead rock's draw comes between
    };
    const Want wants[] = {{rocks[0], next}, {rocks[2], next + 2}};
    ASSERT_EQ(g_update.updatelist.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Action& a = g_update.updatelist[i];
        const int gameid = static_cast<int>(wants[i].rock->values[ID]);
        EXPECT_EQ(a.subject, wants[i].rock->fixed) << i;
        EXPECT_EQ(a.kind, "convert") << i;
        ASSERT_TRUE(a.conversions) << i;
        ASSERT_EQ(a.conversions->size(), 2u) << i;
        EXPECT_EQ((*a.conversions)[0].target, "flag") << i;
        EXPECT_EQ((*a.conversions)[0].a, gameid) << i;
        EXPECT_EQ((*a.conversions)[1].target, "key") << i;
        EXPECT_EQ((*a.conversions)[1].a, wants[i].keyid) << i;
        for (const ActionConversion& c : *a.conversions)
            EXPECT_EQ(c.b, gameid) << i;
        EXPECT_TRUE(wants[i].rock->flags[CONVERTED]) << i;
        EXPECT_FALSE(a.x || a.y || a.dir || a.floatbefore || a.floatafter) << i;
    }
    EXPECT_TRUE(rocks[1]->flags[CONVERTED]);
    EXPECT_EQ(g_load.generaldata->values[CURRID], next + 3);
    EXPECT_TRUE(queuedactions(rocks[1]->fixed).empty());
}

// A target without conditions holds for every unit of the subject but a broken one, as
// testcond answers for an empty list, and for none while the rule store is empty; a target
// with conditions is still asked of testcond.
TEST_F(ConvertTest, AnUnconditionedTargetHoldsForEveryUnitButABrokenOne) {
    play(level("viy..\n.....\nrif..\n.....\nR.R.R\n"));
    std::vector<ObjectRecord*> rocks;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rocks.push_back(u);
    ASSERT_EQ(rocks.size(), 3u);
    struct Case {
        const char* what;
        std::vector<int> broken; // which rocks are broken
        bool emptystore;
        CondList conds;
        std::vector<size_t> queued; // which rocks queue a conversion
    };
    const CondList never = {{"never", {}}};
    const std::vector<Case> cases = {
        {"none broken", {0, 0, 0}, false, {}, {0, 1, 2}},
        {"the middle one broken", {0, 1, 0}, false, {}, {0, 2}},
        {"all broken", {1, 1, 1}, false, {}, {}},
        {"an empty rule store", {0, 0, 0}, true, {}, {}},
        {"a condition that never holds", {0, 0, 0}, false, never, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearupdates();
        for (size_t i = 0; i < rocks.size(); ++i) {
            rocks[i]->unit.broken = c.broken[i];
            rocks[i]->flags[CONVERTED] = false;
        }
        const std::vector<RulePtr> store = g_features.features;
        if (c.emptystore) g_features.features.clear();
        convert("rock", {{"flag", c.conds, "is"}});
        g_features.features = store;
        std::vector<ObjectId> want, got;
        for (size_t i : c.queued)
            want.push_back(rocks[i]->fixed);
        for (const Action& a : g_update.updatelist)
            got.push_back(a.subject);
        EXPECT_EQ(got, want);
        for (size_t i = 0; i < rocks.size(); ++i)
            EXPECT_EQ(static_cast<bool>(rocks[i]->flags[CONVERTED]),
                      std::find(c.queued.begin(), c.queued.end(), i) != c.queued.end())
                << i;
    }
    clearupdates();
    for (ObjectRecord* r : rocks) {
        r->unit.broken = 0;
        r->flags[CONVERTED] = false;
    }
}

// Applying the queue hands each conversion record's list over whole, a unit's or an empty
// cell's, and takes the list back once it is applied; a record without a list is reported,
// and a unit's record for an empty cell only alerts.
TEST_F(ConvertTest, AppliedConversionListsAreReadWholeAndTakenBack) {
    play(level("viy..\n.....\n..R..\n"));
    ObjectRecord* rock = named("rock");
    ASSERT_NE(rock, nullptr);
    const int rockid = static_cast<int>(rock->values[ID]);
    clearupdates();
    g_convert.sparelists.clear();
    auto queue = [](int subject, const char* kind, std::optional<std::vector<ActionConversion>> list) {
        Action a;
        a.kind = kind;
        a.conversions = std::move(list);
        addaction(subject, std::move(a));
    };
    queue(rock->fixed, "convert",
          std::vector<ActionConversion>{{"flag", rockid, rockid}, {"key", 40, rockid}});
    queue(2, "emptyconvert", std::vector<ActionConversion>{{"key", 5, 3}});
    queue(2, "convert", std::vector<ActionConversion>{{"flag", 41, 41}});
    queue(rock->fixed, "convert", std::nullopt);
    const int cellid = static_cast<int>(g_load.generaldata->values[CURRID]);
    doupdate();
    const std::vector<std::string> made = objects();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0], "flag 3,3 #" + std::to_string(rockid) + " 0");
    EXPECT_EQ(made[1], "key 3,3 #40 0");
    // An empty cell's product faces a drawn way.
    EXPECT_EQ(made[2].rfind("key 5,3 #" + std::to_string(cellid) + " ", 0), 0u) << made[2];
    EXPECT_EQ(alerts("Trying to revert empty"), 1u);
    EXPECT_EQ(engine().calls.of("host_print").back().text(0),
              "No meaningful update data for object " + std::to_string(rock->fixed) +
                  ", convert");
    // The three lists, the empty cell's and the alerted one's included, serve the next turn.
    EXPECT_EQ(g_convert.sparelists.size(), 3u);
    EXPECT_TRUE(g_update.updatelist.empty());
}

// A removal line names the unit by the name it has now, even one written straight into the
// record past its name id, as tests and the editor's tools do.
TEST_F(ConvertTest, ARemovalLineNamesTheUnitByItsNameNow) {
    play(level("viy..\n.....\n..R..\n"));
    ObjectRecord* rock = named("rock");
    ASSERT_NE(rock, nullptr);
    for (const char* name : {"rock", "flag", "", "rock"}) {
        rock->strings[UNITNAME] = name;
        EXPECT_EQ(std::string(boxedremoveline(*rock)->name), name);
        EXPECT_EQ(std::string(removeundoline(*rock).name), name);
    }
}

// A product that some WORD rule names asks for a rule rebuild as it is made; one no WORD rule
// names leaves the rules be. Each product is asked by its own name, whatever its source.
TEST_F(ConvertTest, AProductNamedByAWordRuleAsksForARebuild) {
    struct Case {
        const char* grid;
        int updatecode;
    };
    const Case cases[] = {
        {"viy..\n.....\nrif..\n.....\nfid..\n.....\n..R..\n", 1},
        {"viy..\n.....\nrik..\n.....\nfid..\n.....\n..R..\n", 0},
        {"viy..\n.....\nrif..\nrik..\nkid..\n.....\n..R..\n", 1},
        {"viy..\n.....\nkir..\nrik..\nrid..\n.....\n..K..\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        std::string sketch = level(c.grid);
        sketch.insert(sketch.find("[grid]"), "d = text_word\n");
        play(sketch);
        clearupdates();
        conversion();
        ASSERT_FALSE(g_update.updatelist.empty());
        g_rules.updatecode = 0;
        doupdate();
        EXPECT_EQ(g_rules.updatecode, c.updatecode);
    }
}

} // namespace
} // namespace rg
