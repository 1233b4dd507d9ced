// The level as an object: LEVEL rules at the end of a turn scroll, turn, win, lose and take
// units; empty cells act as objects; the unit limit wipes the level in the turn that reaches
// it. Undo gives back the level's offsets, facing and rotation with its units.
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "turn/levelblock.hpp"
#include "turn/movement.hpp"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace rg {
namespace {

const char* const LEGEND = R"(sketch
[legend]
V = vazu
R = rock
F = flag
v = text_vazu
r = text_rock
f = text_flag
i = text_is
y = text_you
w = text_win
d = text_defeat
s = text_sink
l = text_level
o = text_done
t = text_turn
m = text_move
a = text_fall
g = text_safe
x = text_float
u = text_reverse
e = text_empty
n = text_all
k = text_eat
b = text_boom
h = text_has
z = text_more
H = rock, water
c = text_water
j = text_image
1 = text_one
p = text_stop
q = text_deturn
[grid]
)";

std::string level(const std::string& grid) {
    return LEGEND + grid;
}

struct Room {
    double x = 0, y = 0;
    int dir = 0, rotation = 0;
    size_t units = 0;
    bool operator==(const Room&) const = default;
};

Room room() {
    size_t n = 0;
    for (const ObjectRecord* u : g_units.units)
        n += !u->flags[DEAD];
    return {g_load.Xoffset, g_load.Yoffset, g_movement.mapdir, g_movement.maprotation, n};
}

std::ostream& operator<<(std::ostream& o, const Room& r) {
    return o << "offset " << r.x << ',' << r.y << " dir " << r.dir << " rot " << r.rotation
             << " units " << r.units;
}

class LevelBlockTest : public SketchTest {
  protected:
    std::vector<std::string> events;
    std::vector<std::string> calls;
    // Plays the key, notes its events and host calls, and checks that undo gives back the
    // room as it was (when the turn was kept) and that the same key then does the same again.
    Room step(const std::string& key = "idle") {
        const Room before = room();
        const size_t records = g_undo.undobuffer.size();
        engine().events.clear();
        const size_t mark = engine().calls.mark();
        playkey({key, 1});
        events = engine().events;
        calls.clear();
        for (const HostCall& c : engine().calls.since(mark))
            calls.push_back(c.fn);
        const Room after = room();
        if (!(after == before) && !has("destroy:")) {
            EXPECT_GT(g_undo.undobuffer.size(), records) << "a change undo cannot take back";
        }
        if (g_undo.undobuffer.size() == records || has("destroy:")) return after;
        engine_undo();
        EXPECT_EQ(room(), before) << "undo of " << key;
        playkey({key, 1});
        EXPECT_EQ(room(), after) << "replay of " << key;
        return after;
    }
    bool has(const std::string& prefix) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    bool called(const std::string& fn) const {
        return std::find(calls.begin(), calls.end(), fn) != calls.end();
    }
};

// The room is drawn with cells of tilesize pixels.
double ts() {
    return g_load.tilesize;
}

TEST_F(LevelBlockTest, LevelIsYouScrollsTheLevelAndUndoScrollsBack) {
    play(level("liy..\n.....\n..R..\n"));
    const Room start = room();
    const Room r = step("right");
    EXPECT_EQ(r.x, start.x + ts());
    EXPECT_EQ(r.y, start.y);
    EXPECT_EQ(r.dir, 0);
    EXPECT_TRUE(called("host_scrollroom"));
    engine_undo();
    EXPECT_EQ(room(), start);
}

TEST_F(LevelBlockTest, LevelPropertiesActOnTheLevelAsAWhole) {
    struct Case {
        const char* name;
        const char* grid;
        Room expect; // offsets relative to the start; units as they are after the turn
        const char* event;
    };
    // The level faces down (3) at the start, with no rotation.
    const Case cases[] = {
        {"move scrolls one cell in its facing", "lim..\n.....\n..R..\n", {0, 1, 3, 0, 4}, ""},
        {"move under reverse scrolls against it",
         "lim..\n.....\nliu..\n.....\n..R..\n",
         {0, -1, 3, 0, 7},
         ""},
        {"fall scrolls twenty cells down", "lia..\n.....\n..R..\n", {0, 20, 3, 0, 4}, ""},
        {"turn faces left with its rotation", "lit..\n.....\n..R..\n", {0, 0, 2, 270, 4}, ""},
        {"deturn faces right with its rotation", "liq..\n.....\n..R..\n", {0, 0, 0, 90, 4}, ""},
        {"done flies every unit away", "lio..\n.....\n..R..\n", {0, 0, 3, 0, 0}, ""},
        {"win with a player on its layer",
         "liw..\n.....\nviy..\n.....\n..V..\n",
         {0, 0, 3, 0, 7},
         "win"},
        {"win with the player on another layer does nothing",
         "liw..\n.....\nviy..\n.....\nvix..\n.....\n..V..\n",
         {0, 0, 3, 0, 10},
         ""},
        {"sink with a unit on its layer destroys it",
         "lis..\n.....\n..R..\n",
         {0, 0, 3, 0, 0},
         "destroy:"},
        // The words sink; the floating rock is on another layer and stays.
        {"sink under safe sinks the units instead",
         "lis..\n.....\nlig..\n.....\nrix..\n.....\n..R..\n",
         {0, 0, 3, 0, 1},
         ""},
        {"defeat removes the players on its layer",
         "lid..\n.....\nviy..\n.....\n..V..\n",
         {0, 0, 3, 0, 6},
         ""},
        {"you with a win on its layer wins",
         "liy..\n.....\nriw..\n.....\n..R..\n",
         {0, 0, 3, 0, 7},
         "win"},
        {"you with the win floating does not",
         "liy..\n.....\nriw..\n.....\nrix..\n.....\n..R..\n",
         {0, 0, 3, 0, 10},
         ""},
        {"you with defeat on its layer destroys it",
         "liy..\n.....\nrid..\n.....\n..R..\n",
         {0, 0, 3, 0, 0},
         "destroy:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(level(c.grid));
        const Room start = room();
        Room r = step();
        r.x -= start.x;
        r.y -= start.y;
        r.x /= ts();
        r.y /= ts();
        EXPECT_EQ(r, c.expect);
        if (*c.event)
            EXPECT_TRUE(has(c.event)) << c.event;
        else
            EXPECT_FALSE(has("win") || has("destroy:"));
    }
}

TEST_F(LevelBlockTest, LevelIsDoneComesBackWithItsNamesOnUndo) {
    play(level("lio..\n.....\nrif..\n.....\n..R..\n"));
    step();
    EXPECT_EQ(room().units, 0u);
    engine_undo();
    bool rock = false;
    for (const ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "rock") {
            rock = true;
            EXPECT_EQ(u->unit.originalname, "rock");
        }
    EXPECT_TRUE(rock);
}

TEST_F(LevelBlockTest, EmptyCellsActAsObjects) {
    struct Case {
        const char* name;
        const char* grid;
        const char* event; // "" for none
        size_t units;      // after the turn
    };
    const Case cases[] = {
        {"empty is you and empty is win", "eiy..\n.....\neiw..\n", "win", 6},
        {"empty is win and empty is you", "eiw..\n.....\neiy..\n", "win", 6},
        {"empty is you and defeat removes the cells", "eiy..\n.....\neid..\n", "", 6},
        {"empty is defeat with the level a player destroys it", "liy..\n.....\neid..\n",
         "destroy:", 0},
        {"empty is win with the level a player wins", "liy..\n.....\neiw..\n", "win", 6},
        {"one empty is boom removes the cells only", "eib..\n.....\n..R..\n", "", 4},
        {"two empty is boom blast the units around the cells",
         "eib..\n.....\neib..\n.....\n..R..\n", "", 0},
        {"empty eat level destroys the level", "ekl..\n.....\n..R..\n", "destroy:", 0},
        {"empty eat level spares a safe level", "ekl..\n.....\nlig..\n.....\n..R..\n", "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(level(c.grid));
        step();
        if (*c.event)
            EXPECT_TRUE(has(c.event));
        else
            EXPECT_FALSE(has("win") || has("destroy:"));
        EXPECT_EQ(room().units, c.units);
    }
}

TEST_F(LevelBlockTest, EmptyIsStopBlocksAStep) {
    play(level("viy..\n.....\neip..\n.....\n..V..\n"));
    const ObjectRecord* vazu = nullptr;
    for (const ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "vazu") vazu = u;
    ASSERT_NE(vazu, nullptr);
    step("right");
    EXPECT_EQ(vazu->values[XPOS], 3);
}

// A sketch of `rows` rows of 50 rocks and one more row of `extra` rocks.
std::string rocks(int rows, int extra) {
    std::string grid;
    for (int r = 0; r < rows; ++r)
        grid += std::string(50, 'R') + "\n";
    if (extra) grid += std::string(static_cast<size_t>(extra), 'R') + "\n";
    return level(grid);
}

TEST_F(LevelBlockTest, TheUnitLimitWipesTheLevelInTheTurnThatReachesIt) {
    play(rocks(39, 49));
    ASSERT_EQ(room().units, 1999u);
    step();
    EXPECT_FALSE(has("destroy:"));
    EXPECT_EQ(room().units, 1999u);

    play(rocks(40, 0));
    ASSERT_EQ(room().units, 2000u);
    step();
    EXPECT_TRUE(has("destroy:toocomplex"));
    EXPECT_EQ(room().units, 0u);
}

TEST_F(LevelBlockTest, ConversionPastTheLimitWipesTheSameTurn) {
    // EMPTY IS ROCK fills a big room in one move: the same turn ends with the wipe, and undo
    // gives back the room as it was.
    std::string grid = "eir\n";
    for (int r = 0; r < 45; ++r)
        grid += std::string(50, '.') + "\n";
    play(level(grid));
    const Room start = room();
    step();
    EXPECT_TRUE(has("destroy:toocomplex"));
    EXPECT_EQ(room().units, 0u);
    engine_undo();
    EXPECT_EQ(room(), start);
}

// ALL IS DONE is the level pass's: the main pack starts its ending, a pack ends with its
// credits once every unit that is no word is DONE.
TEST_F(LevelBlockTest, AllIsDoneEndsThePackOrStartsTheMainEnding) {
    struct Case {
        const char* name;
        bool mainpack;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a pack", false, {"done_single", "levelpack_done", "win", "credits:2"}},
        {"the main pack", true, {"done", "allisdone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(level("nio..\n.....\n..R..\n"));
        ObjectRecord* gd = g_load.generaldata;
        gd->strings[WORLD] = c.mainpack ? gd->strings[BASEWORLD] : "otherpack";
        engine().events.clear();
        // The pass on its own: in a turn the interaction pass flies the DONE units away first.
        levelblock();
        EXPECT_EQ(engine().events, c.events);
    }
}

TEST_F(LevelBlockTest, LevelIsXPlayedOnItsOwnConvertsNothingAndSaysSo) {
    play(level("lir..\n.....\n..R..\n"));
    const Room start = room();
    step();
    EXPECT_EQ(room().units, start.units);
    const auto& log = engine().log;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("LEVEL IS rock") != std::string::npos;
    }));
}

// A turn that makes a unit of every kind for each of many units, or spreads them by MORE,
// ends with the wipe and stays quick.
TEST_F(LevelBlockTest, MakingEverythingOnAFullRoomStaysBounded) {
    // Rocks on water sink and leave one of every kind (four of them) on each cell.
    std::string has = "rhn..\n.....\ncis..\n.....\nvf...\n.....\n";
    for (int r = 0; r < 30; ++r)
        has += std::string(30, 'H') + "\n";
    // Every other cell a rock that spreads to its free neighbours.
    std::string more = "riz..\n.....\n";
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 50; ++c)
            more += (r + c) % 2 ? "R" : ".", more += c == 49 ? "\n" : "";
    for (const std::string& grid : {has, more}) {
        play(level(grid));
        engine().events.clear();
        const auto t0 = std::chrono::steady_clock::now();
        playkey({"idle", 1});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(std::count(engine().events.begin(), engine().events.end(), "destroy:toocomplex"),
                  1);
        EXPECT_EQ(room().units, 0u);
    }
}

// One level of the main pack shows an art piece while IMAGE IS <number> stands, and takes it
// away when the rule goes; elsewhere the rule does nothing.
TEST_F(LevelBlockTest, TheImageRuleShowsItsArtInItsOwnLevelOnly) {
    struct Case {
        const char* level;
        const char* grid;
        std::vector<double> arts; // the host_setart calls of the turn
    };
    const Case cases[] = {
        {"305level", "ji1..\n.....\n..R..\n", {1}},
        {"305level", "j.1..\n.....\n..R..\n", {0}},
        {"other", "ji1..\n.....\n..R..\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.grid);
        play(level(c.grid));
        ObjectRecord* gd = g_load.generaldata;
        gd->strings[WORLD] = gd->strings[BASEWORLD];
        gd->strings[CURRLEVEL] = c.level;
        const size_t mark = engine().calls.mark();
        levelblock();
        std::vector<double> arts;
        for (const HostCall& call : engine().calls.since(mark))
            if (call.fn == "host_setart") arts.push_back(call.num(0));
        EXPECT_EQ(arts, c.arts);
    }
}

} // namespace
} // namespace rg
