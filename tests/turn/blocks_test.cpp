// The interaction pass: what units do to each other at the end of a turn, how their removal
// releases what they hold, how wins, ends and bonuses reach the host, and that undo brings
// every turn back.
#include "fixture.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "level/values.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "turn/blocks.hpp"
#include "turn/status.hpp"

#include <algorithm>
#include <map>
#include <sstream>

namespace rg {
namespace {

// Builds a sketch from a grid of objects (legend letters in upper case) and rules written
// as words, one rule to a row below the grid with a blank row between rules, so that no
// column reads as a sentence.
std::string sketch(const std::map<char, std::string>& legend, const std::vector<std::string>& grid,
                   const std::vector<std::string>& rules) {
    std::map<std::string, char> words;
    const std::string pool = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<std::string> rows = grid;
    rows.push_back("");
    for (const std::string& rule : rules) {
        std::istringstream in(rule);
        std::string word, row;
        while (in >> word) {
            if (!words.count(word)) words[word] = pool[words.size()];
            row += words[word];
        }
        rows.push_back(row);
        rows.push_back("");
    }
    std::string out = "sketch\n[legend]\n";
    for (const auto& [c, names] : legend)
        out += std::string(1, c) + " = " + names + "\n";
    for (const auto& [word, c] : words)
        out += std::string(1, c) + " = text_" + word + "\n";
    out += "[grid]\n";
    size_t width = 1;
    for (const std::string& r : rows)
        width = std::max(width, r.size());
    for (const std::string& r : rows)
        out += r + std::string(width - r.size(), '.') + "\n";
    return out;
}

const std::map<char, std::string> LEGEND = {
    {'V', "vazu"},       {'R', "rock"},        {'F', "flag"},        {'W', "water"},
    {'S', "skull"},      {'K', "key"},         {'D', "door"},        {'L', "lava"},
    {'B', "box"},        {'T', "star"},        {'A', "vazu, water"}, {'C', "vazu, skull"},
    {'E', "vazu, lava"}, {'G', "key, door"},   {'H', "vazu, rock"},  {'J', "rock, flag"},
    {'M', "vazu, star"}, {'N', "vazu, flag"},  {'P', "rock, skull"}, {'Q', "rock, rock"},
    {'O', "vazu, key"},  {'X', "rock, water"}, {'Z', "rock, box"},
};

class BlocksTest : public SketchTest {
  protected:
    // The level as the level-start pass leaves it: floats settled, nothing `new`, and a
    // clean first record, so that undo goes back exactly to this.
    void start(const std::vector<std::string>& grid, const std::vector<std::string>& rules) {
        gridrows = static_cast<int>(grid.size());
        play(sketch(LEGEND, grid, rules));
        statusblock();
        doupdate();
        for (ObjectRecord* u : g_units.units)
            u->unit.isnew = false;
        g_load.generaldata2->strings[REMOVALSOUND] = "";
        g_load.generaldata2->strings[TURNSOUND] = "";
        g_load.generaldata->values[SHAKE] = 0;
        g_undo.updateundo = false;
        newundo();
        engine().events.clear();
        mark = engine().calls.mark();
    }
    // The resets the host runs after the passes of a turn, ending with newundo.
    void closeturn() {
        if (g_rules.destroylevel_check) destroylevel_do();
        smallclear();
        cleanup();
        update_cleanup();
        updateeffecthistory();
        for (ObjectRecord* u : g_units.units) {
            u->flags[CONVERTED] = false;
            u->values[MOVED] = 0;
        }
        newundo();
    }
    void turn(bool small = false) {
        block(small);
        closeturn();
    }
    // The units of the grid (the rules' rows left out) as "name x,y", sorted.
    std::vector<std::string> grid() const {
        std::vector<std::string> out;
        for (const ObjectRecord* u : g_units.units) {
            const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
            if (y > gridrows) continue;
            out.push_back(u->strings[UNITNAME] + " " + std::to_string(x) + "," + std::to_string(y));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    ObjectRecord* first(const std::string& name) const {
        for (ObjectRecord* u : g_units.units)
            if (u->strings[UNITNAME] == name) return u;
        return nullptr;
    }
    std::vector<std::string> calls(const std::string& fn) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == fn) out.push_back(c.fn);
        return out;
    }
    // The flow calls made since the level started, in order.
    std::vector<std::string> flow() const {
        static const std::vector<std::string> names = {"host_end", "host_end_single", "host_win",
                                                       "host_credits", "host_bonus"};
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (std::find(names.begin(), names.end(), c.fn) != names.end())
                out.push_back(c.fn == "host_credits" || c.fn == "host_bonus"
                                  ? c.fn + " " + std::to_string(static_cast<int>(c.num(0)))
                                  : c.fn);
        return out;
    }
    static std::string removalsound() { return g_load.generaldata2->strings[REMOVALSOUND]; }
    static double shake() { return g_load.generaldata->values[SHAKE]; }

    int gridrows = 0;
    size_t mark = 0;
};

using Units = std::vector<std::string>;

struct PassCase {
    std::string what;
    std::vector<std::string> grid;
    std::vector<std::string> rules;
    Units after;            // the grid's units after the pass
    std::string sound = ""; // start of the removal sound, "" for none
    double shake = 0;       // the turn's screen shake
};

// Each case: one pass, the units that remain, the removal sound and shake it asked for, and
// undo restoring the grid exactly.
TEST_F(BlocksTest, DestructionStepsAndUndo) {
    const std::vector<PassCase> cases = {
        {"sink takes both", {"A.R"}, {"water is sink"}, {"rock 3,1"}, "sink", 3},
        {"sink spares safe", {"A"}, {"water is sink", "vazu is safe"}, {"vazu 1,1"}, "sink", 3},
        {"sink all safe",
         {"A"},
         {"water is sink", "vazu is safe", "water is safe"},
         {"vazu 1,1", "water 1,1"}},
        {"sink other layer", {"A"}, {"water is sink", "vazu is float"}, {"vazu 1,1", "water 1,1"}},
        {"safe sink stays", {"A"}, {"water is sink", "water is safe"}, {"water 1,1"}, "sink", 3},
        {"defeat", {"C"}, {"vazu is you", "skull is defeat"}, {"skull 1,1"}, "destroy", 5},
        {"defeat safe player",
         {"C"},
         {"vazu is you", "skull is defeat", "vazu is safe"},
         {"skull 1,1", "vazu 1,1"}},
        {"defeat spared by float",
         {"C"},
         {"vazu is you", "skull is defeat", "vazu is float"},
         {"skull 1,1", "vazu 1,1"}},
        {"you and defeat itself", {"V"}, {"vazu is you", "vazu is defeat"}, {}, "destroy", 5},
        {"weak defeat breaks first",
         {"C"},
         {"vazu is you", "skull is defeat", "skull is weak"},
         {"vazu 1,1"},
         "destroy",
         4},
        {"weak safe defeat defeats",
         {"C"},
         {"vazu is you", "skull is defeat", "skull is weak", "skull is safe"},
         {"skull 1,1"},
         "destroy",
         5},
        {"melt on hot", {"E"}, {"vazu is melt", "lava is hot"}, {"lava 1,1"}, "melt", 5},
        {"melt and hot itself", {"R"}, {"rock is melt", "rock is hot"}, {}, "melt", 5},
        {"melt other layer",
         {"E"},
         {"vazu is melt", "lava is hot", "lava is float"},
         {"lava 1,1", "vazu 1,1"}},
        {"safe melt",
         {"E"},
         {"vazu is melt", "lava is hot", "vazu is safe"},
         {"lava 1,1", "vazu 1,1"}},
        {"open and shut", {"G"}, {"key is open", "door is shut"}, {}, "destroy", 8},
        {"open with safe shut",
         {"G"},
         {"key is open", "door is shut", "door is safe"},
         {"door 1,1"},
         "destroy",
         0},
        {"shut and open itself", {"D"}, {"door is open", "door is shut"}, {}, "destroy", 8},
        {"eat", {"H.R"}, {"vazu eat rock"}, {"rock 3,1", "vazu 1,1"}, "destroy", 4},
        {"eat safe", {"H"}, {"vazu eat rock", "rock is safe"}, {"rock 1,1", "vazu 1,1"}},
        {"weak shares a cell", {"J.R"}, {"rock is weak"}, {"flag 1,1", "rock 3,1"}, "destroy", 4},
        {"weak other layer", {"J"}, {"rock is weak", "flag is float"}, {"flag 1,1", "rock 1,1"}},
        {"two weak together", {"Q"}, {"rock is weak"}, {}, "destroy", 4},
        {"boom own cell",
         {"RFR", "FZF", "RFR"},
         {"box is boom"},
         {"flag 1,2", "flag 2,1", "flag 2,3", "flag 3,2", "rock 1,1", "rock 1,3", "rock 3,1",
          "rock 3,3"},
         "destroy",
         6},
        {"safe boom", {"Z"}, {"box is boom", "box is safe"}, {"box 1,1"}, "destroy", 6},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.grid, c.rules);
        const Units before = grid();
        turn();
        EXPECT_EQ(grid(), c.after);
        if (c.sound.empty()) {
            EXPECT_EQ(removalsound(), "");
        } else {
            EXPECT_EQ(removalsound().substr(0, c.sound.size()), c.sound);
        }
        EXPECT_EQ(shake(), c.shake);
        engine_undo();
        EXPECT_EQ(grid(), before);
    }
}

TEST_F(BlocksTest, BoomRadiusGrowsWithItsRules) {
    const std::vector<std::string> square = {".....", ".RRR.", ".RBR.", ".RRR.", "R...R"};
    // One rule: its own cell; two rules: the 3 x 3 square; the corners lie beyond both.
    start(square, {"box is boom"});
    turn();
    EXPECT_EQ(grid().size(), 10u);
    start(square, {"box is boom", "box is boom"});
    ASSERT_EQ(rules().size(), 2u);
    turn();
    EXPECT_EQ(grid(), (Units{"rock 1,5", "rock 5,5"}));
    engine_undo();
    EXPECT_EQ(grid().size(), 11u);
}

// A WEAK thing that the WEAK step spares (it is new) breaks on the player instead of
// defeating it.
TEST_F(BlocksTest, NewWeakDefeatNeitherBreaksNorDefeats) {
    start({"C"}, {"vazu is you", "skull is defeat", "skull is weak"});
    first("skull")->unit.isnew = true;
    turn();
    EXPECT_EQ(grid(), (Units{"skull 1,1", "vazu 1,1"}));
}

// In the museum a HOLD thing carries what stands on it; elsewhere HOLD does nothing.
TEST_F(BlocksTest, HoldCarriesOnlyInTheMuseum) {
    for (const std::string world : {"museum", "demo"}) {
        SCOPED_TRACE(world);
        start({"Z.."}, {"box is hold"});
        g_load.generaldata->strings[WORLD] = world;
        ObjectRecord* rock = first("rock");
        ObjectRecord* box = first("box");
        turn();
        update(box->fixed, 3, 1);
        turn();
        const bool museum = world == "museum";
        EXPECT_EQ(rock->unit.holder, museum ? box->values[ID] : 0);
        EXPECT_EQ(rock->values[XPOS], museum ? 3 : 1);
        engine_undo();
        EXPECT_EQ(grid(), (Units{"box 1,1", "rock 1,1"}));
    }
    // A holder that stops holding lets go.
    start({"Z"}, {"box is hold"});
    g_load.generaldata->strings[WORLD] = "museum";
    turn();
    g_features = FeatureState{};
    turn();
    EXPECT_EQ(first("rock")->unit.holder, 0);
    engine_undo();
    EXPECT_EQ(first("rock")->unit.holder, first("box")->values[ID]);
    engine_undo();
    EXPECT_EQ(first("rock")->unit.holder, 0);
}

TEST_F(BlocksTest, SafeBoomSetsTheRemovalSoundAlone) {
    start({"B"}, {"box is boom", "box is safe"});
    turn();
    EXPECT_EQ(grid(), Units{"box 1,1"});
    EXPECT_EQ(removalsound().substr(0, 7), "destroy");
}

// Whatever destroys a unit, it leaves what it HAS on its cell; undo takes that away again.
TEST_F(BlocksTest, HasContentsComeOutOnEveryKindOfDestruction) {
    struct Case {
        std::string what;
        std::vector<std::string> grid;
        std::vector<std::string> rules;
    };
    const std::vector<Case> cases = {
        {"sink", {"X"}, {"water is sink"}},
        {"boom", {"R"}, {"rock is boom"}},
        {"weak", {"J"}, {"rock is weak", "flag is safe"}},
        {"melt", {"R"}, {"rock is melt", "rock is hot"}},
        {"defeat", {"P"}, {"rock is you", "skull is defeat"}},
        {"open", {"R"}, {"rock is open", "rock is shut"}},
        {"eat", {"H"}, {"vazu eat rock"}},
        {"bonus", {"H"}, {"vazu is you", "rock is bonus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rules = c.rules;
        rules.push_back("rock has key");
        start(c.grid, rules);
        const Units before = grid();
        turn();
        const Units after = grid();
        EXPECT_EQ(std::count(after.begin(), after.end(), "key 1,1"), 1);
        EXPECT_EQ(std::count(after.begin(), after.end(), "rock 1,1"), 0);
        engine_undo();
        EXPECT_EQ(grid(), before);
    }
}

// Units destroyed together are judged on the cell as it was: each releases its contents
// while the other still stands there.
TEST_F(BlocksTest, SimultaneousDestructionReleasesEveryHolderBeforeAnyGoes) {
    start({"P"},
          {"rock is weak", "skull is weak", "rock on skull has key", "skull on rock has flag"});
    turn();
    EXPECT_EQ(grid(), (Units{"flag 1,1", "key 1,1"}));
}

TEST_F(BlocksTest, OutOfBoundsUnitsGoWithoutContentsPhantomOrNot) {
    for (bool phantom : {false, true}) {
        SCOPED_TRACE(phantom ? "phantom" : "plain");
        start({"R.R"}, phantom ? std::vector<std::string>{"rock has key", "rock is phantom"}
                               : std::vector<std::string>{"rock has key"});
        ObjectRecord* rock = first("rock");
        update(rock->fixed, 0, 1);
        turn();
        EXPECT_EQ(grid(), Units{"rock 3,1"});
        engine_undo();
        EXPECT_EQ(grid(), (Units{"rock 1,1", "rock 3,1"}));
    }
}

// Out of bounds takes the border ring and everything beyond it, on each side: a unit goes
// exactly where inbounds(x, y, 1) says it is out, and undo brings every one of them back to
// where it stood.
TEST_F(BlocksTest, OutOfBoundsTakesTheRingAndBeyondOnEverySide) {
    start({"RRRRRRRRRRR", "RRRRRRRRRRR"}, {});
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    ASSERT_GE(h, 4) << "the room needs an inner row and column to step off from";
    struct Place {
        int x, y;
    };
    const std::vector<Place> places{
        {-3, 1},    {-1, 1}, {0, 1},         {1, 1},      {2, 1},    {w - 3, 1}, {w - 2, 1},
        {w - 1, 1}, {w, 1},  {w + 5, 1},     {1, -2},     {1, 0},    {1, h - 2}, {1, h - 1},
        {1, h},     {0, 0},  {w - 1, h - 1}, {-1, h + 1}, {1000, 1}, {1, -1000}, {w - 2, h - 2},
    };
    std::vector<ObjectRecord*> rocks;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") rocks.push_back(u);
    ASSERT_GE(rocks.size(), places.size());
    // The steps there belong to the turn: undo takes them back with the removals.
    const Units before = grid();
    std::vector<ObjectId> ids;
    for (size_t i = 0; i < places.size(); ++i) {
        ids.push_back(rocks[i]->fixed);
        update(ids[i], places[i].x, places[i].y);
    }
    turn();
    size_t gone = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        const bool left = getobject(ids[i]) == nullptr;
        EXPECT_EQ(left, !inbounds(places[i].x, places[i].y, 1))
            << places[i].x << "," << places[i].y;
        gone += left ? 1 : 0;
    }
    EXPECT_EQ(gone, 15u) << "of the " << places.size() << " places, 6 are inside the ring";
    engine_undo();
    EXPECT_EQ(grid(), before);
}

TEST_F(BlocksTest, HandledelsRemovesEachListedUnitOnceAndReportsTheList) {
    start({"RR"}, {});
    const ObjectId a = g_units.units[0]->fixed, b = g_units.units[1]->fixed;
    std::vector<ObjectId> dels = {a, b, a};
    EXPECT_TRUE(handledels(dels, false));
    EXPECT_TRUE(dels.empty());
    EXPECT_TRUE(grid().empty());
    EXPECT_EQ(calls("host_alert").size(), 0u); // nothing was removed twice
    // An entry removed earlier in the turn still counts for the sound, and is not removed again.
    dels = {a};
    EXPECT_TRUE(handledels(dels, false, true));
    dels = {};
    EXPECT_FALSE(handledels(dels, false));
    EXPECT_TRUE(handledels(dels, true));
}

TEST_F(BlocksTest, MakeMakesOncePerTurnAndUndoTakesItBack) {
    start({"R.Q"}, {"rock make flag"});
    turn();
    EXPECT_EQ(grid(),
              (Units{"flag 1,1", "flag 3,1", "flag 3,1", "rock 1,1", "rock 3,1", "rock 3,1"}));
    // What stood there before this turn stops a second one.
    turn();
    EXPECT_EQ(grid().size(), 6u);
    engine_undo();
    EXPECT_EQ(grid(), (Units{"rock 1,1", "rock 3,1", "rock 3,1"}));
}

TEST_F(BlocksTest, MakeTextAndTheEmptyMaker) {
    start({"R"}, {"rock make text"});
    turn();
    EXPECT_EQ(grid(), (Units{"rock 1,1", "text_rock 1,1"}));
    // Every empty cell of the grid row makes one; the level's other empty cells too, so only
    // the grid's cells are counted.
    start({"R.."}, {"empty make flag"});
    turn();
    EXPECT_EQ(grid(), (Units{"flag 2,1", "flag 3,1", "rock 1,1"}));
    start({"R"}, {"rock make group", "rock make empty"});
    turn();
    EXPECT_EQ(grid(), Units{"rock 1,1"});
}

TEST_F(BlocksTest, MoreSpreadsOneCellAPassIntoFreeCells) {
    start({"...", "R.W", "..."}, {"rock is more", "water is stop"});
    turn();
    EXPECT_EQ(grid(), (Units{"rock 1,1", "rock 1,2", "rock 1,3", "rock 2,2", "water 3,2"}));
    turn();
    EXPECT_EQ(grid().size(), 7u); // never into the water, never onto the border
    engine_undo();
    engine_undo();
    EXPECT_EQ(grid(), (Units{"rock 1,2", "water 3,2"}));
}

TEST_F(BlocksTest, BonusIsCountedAndTakenBackOnUndo) {
    start({"M"}, {"vazu is you", "star is bonus"});
    turn();
    EXPECT_EQ(grid(), Units{"vazu 1,1"});
    EXPECT_EQ(flow(), Units{"host_bonus 1"});
    EXPECT_EQ(engine().events, Units{"bonus"});
    EXPECT_EQ(removalsound().substr(0, 6), "vanish");
    engine_undo();
    EXPECT_EQ(grid(), (Units{"star 1,1", "vazu 1,1"}));
    EXPECT_EQ(flow(), (Units{"host_bonus 1", "host_bonus 0"}));
    EXPECT_EQ(engine().events, Units{"bonus"});
}

TEST_F(BlocksTest, SafeBonusIsCollectedAndStays) {
    start({"M"}, {"vazu is you", "star is bonus", "star is safe"});
    turn();
    EXPECT_EQ(grid(), (Units{"star 1,1", "vazu 1,1"}));
    EXPECT_EQ(flow(), Units{"host_bonus 1"});
}

TEST_F(BlocksTest, WinOnlyOnTheSameFloatLayer) {
    struct Case {
        std::string what;
        std::vector<std::string> rules;
        size_t wins;
    };
    const std::vector<Case> cases = {
        {"ground", {"vazu is you", "flag is win"}, 1},
        {"player floats", {"vazu is you", "flag is win", "vazu is float"}, 0},
        {"both float", {"vazu is you", "flag is win", "vazu is float", "flag is float"}, 1},
        {"you and win", {"vazu is you", "vazu is win"}, 1},
        {"win that ends", {"vazu is you", "flag is win", "flag is end"}, 0},
        {"two players", {"vazu is you", "flag is win", "vazu is you2"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({"N"}, c.rules);
        g_load.generaldata->strings[WORLD] = "elsewhere";
        g_load.editor->values[INEDITOR] = 1;
        turn();
        EXPECT_EQ(calls("host_win").size(), c.wins + calls("host_end_single").size());
        EXPECT_EQ(std::count(engine().events.begin(), engine().events.end(), "win"),
                  static_cast<long>(calls("host_win").size()));
    }
}

TEST_F(BlocksTest, EndGoesWhereThePlayedLevelBelongs) {
    writeuserfile("Lua/ending.lua",
                  "table.insert(mod_hook_functions.levelpack_end, function() print('ours') end)\n");
    struct Case {
        std::string what;
        std::string world; // "" the main pack
        int ineditor;
        bool mod;
        Units flow, events;
    };
    const std::vector<Case> cases = {
        {"main pack", "", 0, false, {"host_end"}, {"end"}},
        {"main pack from the editor", "", 1, false, {"host_end"}, {"end"}},
        {"editor", "mine", 1, false, {"host_end_single", "host_win"}, {"end_single", "win"}},
        {"level browser",
         "levels",
         3,
         false,
         {"host_end_single", "host_win"},
         {"end_single", "win"}},
        {"pack",
         "mine",
         0,
         false,
         {"host_end_single", "host_win", "host_credits 1"},
         {"end_single", "win", "credits:1"}},
        {"pack with its mod", "mine", 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mods = {};
        if (c.mod) setupmods_global();
        start({"N"}, {"vazu is you", "flag is end"});
        if (!c.world.empty()) g_load.generaldata->strings[WORLD] = c.world;
        g_load.editor->values[INEDITOR] = c.ineditor;
        turn();
        EXPECT_EQ(flow(), c.flow);
        EXPECT_EQ(engine().events, c.events);
        EXPECT_EQ(grid(), (Units{"flag 1,1", "vazu 1,1"})); // nothing is removed by END
    }
}

TEST_F(BlocksTest, EndOnlyWhilePlaying) {
    start({"N"}, {"vazu is you", "flag is end"});
    g_load.generaldata->values[MODE] = 3;
    turn();
    EXPECT_TRUE(flow().empty());
}

TEST_F(BlocksTest, DoneFliesAwayAndComesBackOnUndo) {
    start({"V.R"}, {"vazu is done"});
    ObjectRecord* vazu = first("vazu");
    const ObjectId id = vazu->fixed;
    turn();
    EXPECT_EQ(grid(), Units{"rock 3,1"});
    ASSERT_EQ(getobject(id), vazu); // the object stays while it flies away
    EXPECT_EQ(vazu->values[FLOAT], 2);
    EXPECT_EQ(vazu->values[POSITIONING], 7);
    EXPECT_TRUE(vazu->flags[DEAD]);
    EXPECT_GE(vazu->values[EFFECTCOUNT], -10);
    EXPECT_LE(vazu->values[EFFECTCOUNT], 10);
    EXPECT_EQ(g_load.generaldata2->strings[TURNSOUND].substr(0, 4), "done");
    engine_undo();
    EXPECT_EQ(grid(), (Units{"rock 3,1", "vazu 1,1"}));
    EXPECT_EQ(first("vazu"), vazu);
    EXPECT_EQ(vazu->values[FLOAT], 0);
    EXPECT_FALSE(vazu->flags[DEAD]);
}

TEST_F(BlocksTest, CrashWipesTheLevelAndUndoBringsItBack) {
    start({"X.F"}, {"water is sink"});
    addoption({"flag", "is", "crash"}, {});
    block();
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "infinity");
    EXPECT_EQ(g_rules.HACK_INFINITY, 200);
    // The pass ends before naming its own removal sound: the wipe's stands.
    EXPECT_EQ(removalsound().substr(0, 6), "vanish");
    closeturn();
    EXPECT_TRUE(g_units.units.empty());
    engine_undo();
    EXPECT_EQ(grid(), (Units{"flag 3,1", "rock 1,1", "water 1,1"}));
}

// The reduced pass leaves out DONE, MORE, MAKE, BONUS, END and CRASH, and keeps the rest.
TEST_F(BlocksTest, SmallPassLeavesOutTheTurnsOwnSteps) {
    start({"V.R.A.N.M.O"}, {"vazu is done", "rock is more", "rock make key", "water is sink",
                            "star is bonus", "key is end", "flag is win", "vazu is you"});
    addoption({"rock", "is", "crash"}, {});
    turn(true);
    EXPECT_EQ(grid(), (Units{"flag 7,1", "key 11,1", "rock 3,1", "star 9,1", "vazu 1,1",
                             "vazu 11,1", "vazu 7,1", "vazu 9,1"}));
    EXPECT_EQ(flow(), Units{"host_win"});
    EXPECT_FALSE(g_rules.destroylevel_check);
}

TEST_F(BlocksTest, PlaySoundsOneNotePerGroup) {
    start({"R.R.B.F"}, {});
    addoption({"rock", "play", "c"}, {});
    addoption({"box", "play", "nonote"}, {});
    addoption({"flag", "play", "a"}, {});
    addoption({"key", "play", "a"}, {}); // no key in the level: no sound
    block();
    std::vector<std::string> notes;
    size_t music = 0;
    for (const HostCall& c : engine().calls.since(mark)) {
        if (c.fn == "host_playsound_freq")
            notes.push_back(c.text(0) + " " + std::to_string(static_cast<int>(c.num(1))));
        if (c.fn == "host_particles" && c.text(0) == "music") ++music;
    }
    std::sort(notes.begin(), notes.end());
    const Units expected = {"beep " + std::to_string(play_data.freqs.at("a")), "drum_kick 24000",
                            "drum_snare " + std::to_string(play_data.freqs.at("c"))};
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(music, 4u); // one on every playing unit
    EXPECT_EQ(g_load.generaldata2->strings[TURNSOUND], "silent");
}

// Note words on the grid make PLAY rules, which sound the subject's tune at the note.
TEST_F(BlocksTest, APlaySentenceSoundsItsNote) {
    for (const char* note : {"csharp", "bflat4", "esharp6", "gsharp5"}) {
        SCOPED_TRACE(note);
        start({"V.R"}, {std::string("vazu play ") + note, std::string("rock play ") + note});
        const auto parsed = rules();
        EXPECT_NE(std::find(parsed.begin(), parsed.end(), std::string("vazu play ") + note),
                  parsed.end());
        block();
        std::vector<std::string> notes;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_playsound_freq")
                notes.push_back(c.text(0) + " " + std::to_string(static_cast<int>(c.num(1))));
        std::sort(notes.begin(), notes.end());
        const std::string freq = std::to_string(play_data.freqs.at(note));
        EXPECT_EQ(notes, (Units{"drum_snare " + freq, "tune_blop " + freq}));
    }
}

} // namespace
} // namespace rg
