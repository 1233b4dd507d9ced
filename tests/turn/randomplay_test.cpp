// Long random play: keys, undo and restart mixed on the demo levels and on levels dense with
// rules. Nothing may crash, and undoing every kept turn gives back the level as it started.
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"

#include <random>
#include <tuple>

namespace rg {
namespace {

using UnitState = std::tuple<int, std::string, int, int, int, double>;

std::vector<UnitState> unitstates() {
    std::vector<UnitState> out;
    for (const ObjectRecord* u : g_units.units)
        if (!u->flags[DEAD])
            out.emplace_back(static_cast<int>(u->values[ID]), u->strings[UNITNAME],
                             static_cast<int>(u->values[XPOS]), static_cast<int>(u->values[YPOS]),
                             static_cast<int>(u->values[DIR]), u->values[FLOAT]);
    std::sort(out.begin(), out.end());
    return out;
}

void undoall() {
    while (g_undo.undobuffer.size() > 1)
        engine_undo();
}

const char* const DENSE = R"(sketch
[legend]
v = text_vazu
i = text_is
y = text_you
r = text_rock
p = text_push
w = text_wall
s = text_stop
k = text_skull
d = text_defeat
a = text_water
n = text_sink
m = text_move
b = text_bat
f = text_fall
e = text_key
o = text_open
D = door
c = text_door
h = text_shut
V = vazu
R = rock
W = wall
K = skull
A = water
B = bat
E = key
[grid]
viy.rip.wis.kid
ain.bim.bif....
eio.cih.R.R.R..
..V....R...W...
.E..A..B..K..W.
...R...D...R...
.B...R.....A..V
)";

// Conversion both ways, empty cells turning into objects and back, ALL, and a rule that a
// push can make or break: the room changes kind every turn.
const char* const DENSE_CONVERSION = R"(sketch
[legend]
v = text_vazu
i = text_is
y = text_you
r = text_rock
f = text_flag
e = text_empty
k = text_key
l = text_all
x = text_revert
t = text_text
w = text_write
p = text_push
V = vazu
R = rock
F = flag
K = key
[grid]
viy.rif.fir.kix
eik.rip.fil....
..R..t..R..V...
.F...K...F.....
..V.ri...R.K...
.R..F...kwr..F.
...........V...
)";

class RandomPlay : public SketchTest {
  protected:
    // Nothing here reads the call record; ten thousand turns of it only cost time.
    void configure(EngineOptions& o) override { o.record_calls = false; }
    // Plays keys at random; at each restart and at the end, undoing every kept turn must give
    // back the start. Returns how many segments were checked.
    int playrandom(const std::string& level, unsigned seed, int keys) {
        play(level);
        std::vector<UnitState> start = unitstates();
        std::mt19937 gen(seed);
        static const char* moves[] = {"right", "up", "left", "down", "idle"};
        int segments = 0;
        for (int i = 0; i < keys; ++i) {
            const unsigned r = gen() % 100;
            if (r < 70) {
                playkey({moves[gen() % 5], gen() % 8 == 0 ? 2 : 1});
            } else if (r < 97) {
                playkey({"undo", 1});
            } else {
                undoall();
                EXPECT_EQ(unitstates(), start) << "segment " << segments << " key " << i;
                ++segments;
                playkey({gen() % 2 ? "restart" : "restart_instant", 1});
                start = unitstates();
            }
            if (HasFailure()) return segments;
        }
        undoall();
        EXPECT_EQ(unitstates(), start) << "last segment";
        return segments + 1;
    }
};

TEST_F(RandomPlay, DenseRulesLevel) {
    EXPECT_GT(playrandom(DENSE, 1, 10000), 10);
}

TEST_F(RandomPlay, DenseConversionLevel) {
    EXPECT_GT(playrandom(DENSE_CONVERSION, 3, 10000), 10);
}

TEST_F(RandomPlay, DemoLevels) {
    for (const char* name : {"1level", "2level", "3level"}) {
        std::string error;
        const std::string path = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/" + name + ".ld";
        auto level = readlevel(path, error);
        ASSERT_TRUE(level) << error;
        engine_playlevel(*level);
        std::vector<UnitState> start = unitstates();
        std::mt19937 gen(7);
        static const char* moves[] = {"right", "up", "left", "down", "idle"};
        for (int i = 0; i < 10000; ++i) {
            const unsigned r = gen() % 100;
            if (r < 75) {
                playkey({moves[gen() % 5], 1});
            } else if (r < 98) {
                playkey({"undo", 1});
            } else {
                undoall();
                ASSERT_EQ(unitstates(), start) << name << " key " << i;
                playkey({"restart", 1});
                start = unitstates();
            }
        }
        undoall();
        EXPECT_EQ(unitstates(), start) << name;
    }
}

} // namespace
} // namespace rg
