// Long random play: keys, undo and restart mixed on the demo levels and on levels dense with
// rules. Nothing may crash, and undoing every kept turn gives back the level as it started.
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/random.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "nameids.hpp"
#include "rules/rules.hpp"

#include <map>
#include <random>
#include <sstream>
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

// Every way a unit gets its name (made by a level, converted, made from an empty cell, by ALL,
// written, reverted, undone, restarted) keeps the record's name id on the name.
TEST_F(RandomPlay, EveryObjectsNameIdIsItsNamesWordThroughPlayUndoAndConversion) {
    for (const auto& [level, seed] : {std::pair{DENSE_CONVERSION, 5u}, {DENSE, 6u}}) {
        play(level);
        ASSERT_EQ(wrongnameids(), "") << "after the level was built";
        std::mt19937 gen(seed);
        static const char* moves[] = {"right", "up", "left", "down", "idle"};
        int converted = 0;
        for (int i = 0; i < 600; ++i) {
            const unsigned r = gen() % 100;
            if (r < 65)
                playkey({moves[gen() % 5], 1});
            else if (r < 97)
                playkey({"undo", 1});
            else
                playkey({gen() % 2 ? "restart" : "restart_instant", 1});
            for (const ObjectRecord* u : g_units.units)
                if (u->strings[UNITNAME] != u->unit.originalname) {
                    ++converted;
                    break;
                }
            ASSERT_EQ(wrongnameids(), "") << "key " << i;
        }
        if (level == DENSE_CONVERSION) {
            EXPECT_GT(converted, 100) << "few keys left a converted unit";
        }
    }
}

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

// Every slot of every registered unit, by game id.
struct Slotted {
    std::string cls;
    std::vector<double> values;
    std::vector<std::string> strings;
    std::vector<bool> flags;
    bool operator==(const Slotted&) const = default;
};

std::map<int, Slotted> allslots() {
    std::map<int, Slotted> out;
    for (const ObjectRecord* u : g_units.units) {
        Slotted s{u->className, {}, {}, {}};
        for (int i = 1; i <= VALUE_SLOTS; ++i)
            s.values.push_back(u->values[i]);
        for (int i = 1; i <= STRING_SLOTS; ++i)
            s.strings.push_back(u->strings[i]);
        // Flag 9 tells the host that its object was made during play, and undo brings a
        // removed unit back in a new object.
        for (int i = 1; i <= FLAG_SLOTS; ++i)
            s.flags.push_back(i == UNIT_MADE_IN_PLAY ? false : u->flags[i]);
        out[static_cast<int>(u->values[ID])] = std::move(s);
    }
    return out;
}

// What differs between two snapshots, one line per unit and slot.
std::string slotdiff(const std::map<int, Slotted>& before, const std::map<int, Slotted>& after) {
    std::ostringstream out;
    for (const auto& [id, b] : before) {
        auto it = after.find(id);
        if (it == after.end()) {
            out << "unit " << id << " " << b.strings[UNITNAME - 1] << " is gone\n";
            continue;
        }
        const Slotted& a = it->second;
        for (size_t i = 0; i < b.values.size(); ++i)
            if (b.values[i] != a.values[i])
                out << "unit " << id << " " << b.strings[UNITNAME - 1] << " value " << i + 1 << ": "
                    << b.values[i] << " -> " << a.values[i] << "\n";
        for (size_t i = 0; i < b.strings.size(); ++i)
            if (b.strings[i] != a.strings[i])
                out << "unit " << id << " string " << i + 1 << ": " << b.strings[i] << " -> "
                    << a.strings[i] << "\n";
        for (size_t i = 0; i < b.flags.size(); ++i)
            if (b.flags[i] != a.flags[i])
                out << "unit " << id << " " << b.strings[UNITNAME - 1] << " flag " << i + 1 << ": "
                    << b.flags[i] << " -> " << a.flags[i] << "\n";
    }
    for (const auto& [id, a] : after)
        if (!before.count(id))
            out << "unit " << id << " " << a.strings[UNITNAME - 1] << " is new\n";
    return out.str();
}

// A small random level: a few objects, YOU and a handful of rules about removal and floating
// (SINK, DONE, FLOAT, SELDOM), written as text the player can push around.
std::string randomlevel(std::mt19937& gen) {
    static const char* objects[] = {"vazu", "rock", "water", "flag", "key", "box"};
    static const char* pool[] = {
        "rock is sink",         "water is sink",        "key is sink",
        "flag is done",         "box is done",          "rock is float",
        "water is float",       "key is float",         "vazu is float",
        "flag is float",        "seldom rock is float", "seldom vazu is float",
        "seldom water is sink", "seldom key is done",   "seldom box is float",
        "rock is push",         "box is push",          "key is push",
        "often water is float", "seldom flag is done",  "box is float",
        "seldom water is float"};
    const int width = 8, height = 4;
    std::vector<std::string> rows(height, std::string(width, '.'));
    std::map<std::string, char> legend;
    auto letter = [&legend](const std::string& names) {
        auto it = legend.find(names);
        if (it != legend.end()) return it->second;
        const char c = static_cast<char>('A' + legend.size());
        legend[names] = c;
        return c;
    };
    for (auto& row : rows)
        for (char& cell : row) {
            const unsigned r = gen() % 100;
            if (r < 30) {
                cell = letter(objects[gen() % 6]);
            } else if (r < 38) {
                cell = letter(std::string(objects[gen() % 6]) + ", " + objects[gen() % 6]);
            }
        }
    rows[gen() % height][gen() % width] = letter("vazu");
    std::vector<std::string> rules = {"vazu is you"};
    const int extra = 2 + static_cast<int>(gen() % 4);
    for (int i = 0; i < extra; ++i)
        rules.push_back(pool[gen() % (sizeof(pool) / sizeof(pool[0]))]);
    std::map<std::string, char> words;
    for (const std::string& rule : rules) {
        rows.push_back(std::string(width, '.'));
        std::string row(static_cast<size_t>(gen() % 3), '.');
        std::istringstream in(rule);
        std::string word;
        while (in >> word) {
            if (!words.count(word)) words[word] = static_cast<char>('a' + words.size());
            row += words[word];
        }
        row.resize(width, '.');
        rows.push_back(row);
    }
    std::string out = "sketch\n[legend]\n";
    for (const auto& [names, c] : legend)
        out += std::string(1, c) + " = " + names + "\n";
    for (const auto& [word, c] : words)
        out += std::string(1, c) + " = text_" + word + "\n";
    out += "[grid]\n";
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// K keys and then K undos give back every slot of every unit, whatever the turns removed,
// floated or rolled, and the seed the first turn started from.
TEST_F(RandomPlay, KeysThenAsManyUndosGiveBackEverySlot) {
    std::mt19937 gen(2024);
    static const char* moves[] = {"right", "up", "left", "down", "idle"};
    for (int level = 0; level < 600; ++level) {
        const std::string sketch = randomlevel(gen);
        play(sketch);
        const std::map<int, Slotted> start = allslots();
        const int seed = g_random.Fixedseed;
        std::vector<const char*> keys(1 + gen() % 12);
        std::string played;
        for (const char*& key : keys) {
            key = moves[gen() % 5];
            played += std::string(key) + " ";
        }
        const std::string what = "level " + std::to_string(level) + ", keys " + played + "\n";
        for (const char* key : keys)
            playkey({key, 1});
        // A turn that changed nothing is not kept, and its draws stay drawn.
        const bool allkept = g_undo.undobuffer.size() == keys.size() + 1;
        for (size_t i = 0; i < keys.size(); ++i)
            playkey({"undo", 1});
        const std::map<int, Slotted> back = allslots();
        ASSERT_TRUE(back == start) << what << slotdiff(start, back) << sketch;
        if (allkept) {
            ASSERT_EQ(g_random.Fixedseed, seed) << what << sketch;
        }
    }
}

} // namespace
} // namespace rg
