/*
 * Plays small sketches through the whole engine and checks what is left in the shared level state:
 * units, undo records, flags, logs and the list of host calls. A test starts a level with play,
 * which fills the globals, then sends keys and looks at the same globals again. Sounds and music
 * are judged by the calls made after a mark. The last tests cover the entrances around play: the
 * JSON report, errors in level files, and the parsing of keys and questions.
 */
#include "engine/level.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "menus/menu.hpp"

#include <cctype>

#include <gtest/gtest.h>

namespace rg {
namespace {

class LevelTest : public SketchTest {
  protected:
    // Searches by the level's own number, which starts at 1 in each level, and not by the object
    // id that getobject takes. Gives null when no unit has the number.
    ObjectRecord* unitwithid(int gameid) {
        for (ObjectRecord* u : g_units.units)
            if (u->values[ID] == gameid) return u;
        return nullptr;
    }
};

// The grid is 4 by 2, but the room is 6 by 4 because a border ring is added. Grid positions
// therefore shift by one: V in the second column of the first row stands at 2,1.
const char* const FIRST = R"(sketch
[general]
name=First steps
[legend]
V = vazu:down
t = text_vazu, text_is
F = flag
[grid]
.V..
t..F
)";

TEST_F(LevelTest, BuildsUnitsInRegistrationOrderWithIdsFromOne) {
    play(FIRST);
    EXPECT_EQ(g_load.roomsizex, 6);
    EXPECT_EQ(g_load.roomsizey, 4);
    ASSERT_EQ(g_units.units.size(), 4u);
    // Each entry is id, name, x, y and facing. Ids follow the grid row by row, and within a cell
    // the order of the legend entry, so text_vazu comes before text_is.
    const std::vector<std::tuple<int, std::string, int, int, int>> want = {
        {1, "vazu", 2, 1, 3},
        {2, "text_vazu", 1, 2, 0},
        {3, "text_is", 1, 2, 0},
        {4, "flag", 4, 2, 0}};
    for (const auto& [gid, name, x, y, dir] : want) {
        ObjectRecord* u = unitwithid(gid);
        ASSERT_NE(u, nullptr) << gid;
        EXPECT_EQ(u->strings[UNITNAME], name);
        EXPECT_EQ(u->values[XPOS], x);
        EXPECT_EQ(u->values[YPOS], y);
        EXPECT_EQ(u->values[DIR], dir);
    }
    // Cells are numbered x + y * room width, so the cell 1,2 is number 13.
    EXPECT_EQ(g_unitmap.unitmap[1 + 2 * 6].size(), 2u); // the two texts share a cell
    EXPECT_EQ(g_load.generaldata->strings[LEVELNAME], "First steps");
    EXPECT_EQ(host_read("level", "general", "name"), "First steps");
    ASSERT_EQ(g_undo.undobuffer.size(), 1u); // the level's open record
    // The border ring is marked in layer 0 of the tile map.
    EXPECT_FALSE(g_load.map->get(0, 0, 0).empty());
    EXPECT_TRUE(g_load.map->get(0, 1, 1).empty());
}

TEST_F(LevelTest, IdsRestartPerLevelAndTurnsThatChangeNothingAreDropped) {
    play(FIRST);
    command("idle");
    command("idle");
    // The count is still that of a level just started, so neither idle turn left a record behind.
    EXPECT_EQ(g_undo.undobuffer.size(), 1u);
    play(FIRST);
    EXPECT_EQ(g_units.units.front()->values[ID], 1);
    EXPECT_EQ(g_units.units.size(), 4u); // the old level's units are gone
    // The edge tiles are objects of kind Unit too, although they are not in g_units.units, so they
    // have to be added to the four.
    EXPECT_EQ(engine().objects.ids(ObjectKind::Unit).size(), 4u + g_unitmap.edgetiles.size());
}

TEST_F(LevelTest, RestartRebuildsTheLevel) {
    play(FIRST);
    // Keeps the id and not the record, since the restart takes the record away.
    ObjectId before = g_units.units.front()->fixed;
    command("restart");
    EXPECT_EQ(engine().events, std::vector<std::string>{"restart"});
    EXPECT_NE(g_units.units.front()->fixed, before); // fresh objects
    EXPECT_EQ(g_units.units.front()->values[ID], 1);
    EXPECT_EQ(g_units.units.size(), 4u);
}

TEST_F(LevelTest, RestartLogsNoLevelStartAgainUntilTheNextLevel) {
    // Must be set before play, because the lines counted here are written while the level is being
    // built.
    g_load.generaldata->flags[LOGGING] = true;
    // A search that may only match at position 0 is a test for the prefix.
    auto starts = [] {
        const auto& log = engine().playlog;
        return std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("event,init_object,", 0) == 0;
        });
    };
    play(FIRST);
    EXPECT_EQ(starts(), 4);
    EXPECT_FALSE(g_load.generaldata->flags[RESTARTED]);
    for (const char* key : {"restart", "restart_instant"}) {
        command(key);
        EXPECT_TRUE(g_load.generaldata->flags[RESTARTED]) << key;
        EXPECT_EQ(starts(), 4) << key;
        // The key itself is the last line, so the rebuild after it added nothing to the play log.
        EXPECT_EQ(engine().playlog.back(), std::string("input,") + key + ",");
    }
    play(FIRST); // a level switch is no restart
    EXPECT_FALSE(g_load.generaldata->flags[RESTARTED]);
    // Four lines from the first start and four from this one.
    EXPECT_EQ(starts(), 8);
}

const char* const DEFEAT = R"(sketch
[legend]
V = vazu
K = skull
v = text_vazu
k = text_skull
i = text_is
y = text_you
d = text_defeat
[grid]
viy...
kid...
......
.VK...
)";

// The rules make vazu the player and the skull deadly. vazu starts at 2,4 with the skull at 3,4,
// so one step to the right loses the only player.
TEST_F(LevelTest, UndoingADefeatBringsThePlayerBack) {
    play(DEFEAT);
    ASSERT_EQ(g_load.generaldata2->values[NOPLAYER], 0);
    command("right"); // onto the skull
    ASSERT_EQ(g_load.generaldata2->values[NOPLAYER], 1);
    // Marks the call list so that only the calls made by the undo are looked at.
    const size_t mark = engine().calls.mark();
    playkey({"undo", 1});
    EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 0);
    EXPECT_EQ(engine().calls.since(mark).back().fn, "host_musicstate");
    EXPECT_EQ(engine().calls.since(mark).back().num(0), 0);
    ASSERT_EQ(g_undo.undobuffer.size(), 1u) << "the check writes no undo line";
    EXPECT_TRUE(g_undo.undobuffer.front().lines.empty());
    command("right");
    // Repeating the move shows that the undo restored the whole position and did not merely clear
    // the flag.
    EXPECT_EQ(g_load.generaldata2->values[NOPLAYER], 1) << "and the same turn defeats again";
}

// Rock is flag and flag is rock, so both objects are converted on each turn even when nobody
// moves. That makes it a steady source of removed records.
const char* const SWAPPING = R"(sketch
[legend]
V = vazu
R = rock
F = flag
v = text_vazu
r = text_rock
f = text_flag
i = text_is
y = text_you
[grid]
viy...
rif...
fir...
.V.RF.
)";

// A turn and an undo each hand their removed records back when they end, so a level that
// converts every turn keeps no more records than it shows.
TEST_F(LevelTest, RemovedRecordsGoWhenTheTurnOrTheUndoEnds) {
    play(SWAPPING);
    const size_t units = g_units.units.size();
    const size_t objects = engine().objects.size();
    // Gives the name only when exactly one unit stands in the cell and an empty string otherwise.
    // The cell 4,4 holds the rock at the start.
    auto nameat = [](int x, int y) {
        const std::vector<ObjectId> here = findallhere(x, y);
        return here.size() == 1 ? getobject(here.front())->strings[UNITNAME] : std::string();
    };
    for (int turn = 0; turn < 20; ++turn) {
        const std::string before = nameat(4, 4);
        command("idle");
        ASSERT_EQ(g_units.units.size(), units);
        EXPECT_NE(nameat(4, 4), before) << "the rock and flag swap";
        EXPECT_EQ(engine().objects.held(), 0u) << "after turn " << turn;
        EXPECT_EQ(engine().objects.size(), objects);
        // Undoes after turns 2, 5, 8 and so on, so undo also runs on positions reached after
        // earlier undos. The name is read afresh each round, so a swap taken back does not upset
        // the comparison.
        if (turn % 3 == 2) {
            playkey({"undo", 1});
            EXPECT_EQ(engine().objects.held(), 0u) << "after the undo of turn " << turn;
            EXPECT_EQ(engine().objects.size(), objects);
        }
    }
}

const char* const SOUNDS = R"(sketch
[legend]
V = vazu
R = rock
K = skull
v = text_vazu
r = text_rock
k = text_skull
i = text_is
y = text_you
p = text_push
d = text_defeat
[grid]
viy...
rip...
kid...
.VR...
......
.K....
)";

// vazu starts at 2,4 with the rock to its right and the skull two cells below. Right pushes the
// rock, left walks back, and two steps down reach the skull. The undo brings vazu back to 2,5,
// from where it can go up again.
TEST_F(LevelTest, EachTurnPlaysItsOwnSounds) {
    play(SOUNDS);
    EXPECT_EQ(g_load.editor->strings[MENU], "ingame");
    EXPECT_EQ(g_menu.menu, std::vector<std::string>{"ingame"});
    struct Turn {
        std::string key;
        std::vector<std::string> sounds; // played at the end of the turn, variant numbers cut
    };
    const Turn turns[] = {
        {"right", {"push"}}, {"left", {"move"}},
        {"idle", {}},                                       // nothing changed
        {"down", {"move"}},  {"down", {"move", "destroy"}}, // onto the skull
        {"undo", {}},        {"up", {"move"}},
    };
    for (const Turn& t : turns) {
        const size_t mark = engine().calls.mark();
        playkey({t.key, 1});
        std::vector<std::string> played;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_playsound") {
                std::string name = c.text(0);
                // Sound names may end in a number, as in "push3", which is cut to "push". The cast
                // is needed because isdigit is undefined for negative char values.
                while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
                    name.pop_back();
                played.push_back(name);
            }
        EXPECT_EQ(played, t.sounds) << t.key;
        // Both pending sounds must be empty after the turn, or the next turn would find them still
        // set.
        EXPECT_EQ(g_load.generaldata2->strings[TURNSOUND], "") << t.key;
        EXPECT_EQ(g_load.generaldata2->strings[REMOVALSOUND], "") << t.key;
    }
}

TEST_F(LevelTest, StateAsJson) {
    play(FIRST);
    auto j = statejson(0, {{"vazu", "is", "you"}, {"level", "is", "stop"}});
    EXPECT_EQ(j["level"], "First steps");
    EXPECT_EQ(j["width"], 6);
    ASSERT_EQ(j["units"].size(), 4u);
    EXPECT_EQ(j["units"][0]["name"], "vazu"); // sorted by y, then x, then id
    // Units 2 and 3 share a cell, so only the id decides their order.
    EXPECT_EQ(j["units"][1]["id"], 2);
    EXPECT_EQ(j["units"][2]["id"], 3);
    EXPECT_EQ(j["undo_records"], 1);
    ASSERT_EQ(j["answers"].size(), 2u);
    EXPECT_EQ(j["answers"][0]["ask"], "vazu,is,you");
    EXPECT_EQ(j["answers"][1]["holds"], nlohmann::json::array({1})); // LEVEL IS STOP is a base rule
}

TEST_F(LevelTest, BadLevelsNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::optional<std::string> map;
        std::string error;
    };
    // A map left out means that no map file exists, which differs from one with bad content.
    // Errors in the map name bad.l, although only bad.ld is passed in.
    const Case cases[] = {
        {"sketch\n[legend]\nV = nosuchthing\n[grid]\nV\n",
         {},
         "bad.ld:3: unknown object \"nosuchthing\""},
        {"sketch\n[legend]\nV = vazu\n[grid]\nVQ\n", {}, "bad.ld:5: 'Q' is not in the legend"},
        {"[general]\nname=x\n", {}, "bad.ld: the map file beside it is missing"},
        {"[general]\nname=x\n", "rulegrid map 1\nsize 5\n",
         "bad.l:2: expected \"size WIDTH HEIGHT\""},
        {"[general]\nname=x\n", "rulegrid map 1\nsize 5 5\n1 1 0 right 1,0\n2 1 0 right 250,250\n",
         "bad.l:4: no object has tile 250,250"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readlevelsource("bad.ld", c.text, c.map, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(LevelTest, LevelFileWithItsMap) {
    std::string error;
    auto L = readlevel(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level.ld", error);
    ASSERT_TRUE(L) << error;
    engine_playlevel(*L);
    // Only a lower bound, so the demo level can change without breaking the test.
    EXPECT_GT(g_units.units.size(), 5u);
    EXPECT_EQ(statejson(0, {})["level"], "First steps");
}

TEST(RunKeys, ParsesKeysAndRejectsTheRest) {
    std::string error;
    auto k = parsekeys("right,p2:left,undo,restart_instant,idle", error);
    ASSERT_TRUE(k);
    ASSERT_EQ(k->size(), 5u);
    EXPECT_EQ((*k)[1].key, "left");
    EXPECT_EQ((*k)[1].player, 2);
    // In turn: an unknown key, an empty entry, a player prefix on a key that takes none, a player
    // number that does not exist, and capitals.
    for (const char* bad : {"jump", "right,,left", "p2:undo", "p3:left", "RIGHT"})
        EXPECT_FALSE(parsekeys(bad, error)) << bad;
    // A question needs three parts, and none of them may be empty.
    EXPECT_TRUE(parseask("vazu,is,you"));
    EXPECT_FALSE(parseask("vazu,is"));
    EXPECT_FALSE(parseask("vazu,,you"));
}

} // namespace
} // namespace rg
