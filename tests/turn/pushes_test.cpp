// Single steps and what they meet: push chains, pull, swap, OPEN and SHUT, EAT and WEAK, and
// the words a push moves. Each case plays keys on a sketch, checks where the units stand and
// which are gone, then undoes every kept turn and expects the level as it was.
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "turn/movement.hpp"

#include <tuple>

namespace rg {
namespace {

// Lower case and digits are words, upper case and signs are objects.
const char* const LEGEND = R"(v = text_vazu
r = text_rock
w = text_wall
k = text_key
d = text_door
i = text_is
y = text_you
p = text_push
q = text_pull
z = text_stop
x = text_swap
t = text_still
o = text_open
u = text_shut
j = text_weak
s = text_safe
h = text_phantom
2 = text_eat
V = vazu
R = rock
W = wall
K = key
D = door
1 = text_key
n = text_near
& = rock, wall
)";

std::string sketch(const std::vector<std::string>& rows) {
    std::string s = std::string("sketch\n[legend]\n") + LEGEND + "[grid]\n";
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

// Where the n-th unit of a name (in registration order) is expected, in grid columns and
// rows (the tile less the border ring).
struct Spot {
    std::string name;
    int col = 0, row = 0;
    size_t nth = 0;
};

struct Case {
    const char* title;
    std::vector<std::string> rows;
    std::vector<Spot> spots;         // after one "right"
    std::vector<std::string> gone{}; // names without units after it
};

using Snapshot = std::vector<std::tuple<std::string, int, int, int>>;

class PushesTest : public SketchTest {
  protected:
    // A level of its own: the tiles of an earlier level of another size must not stay behind
    // as walls.
    void fresh(const std::vector<std::string>& rows) {
        engine().tilemap.resize(0, 0);
        play(sketch(rows));
    }
    static Snapshot snapshot() {
        Snapshot s;
        for (const ObjectRecord* u : g_units.units)
            s.emplace_back(u->strings[UNITNAME], static_cast<int>(u->values[XPOS]),
                           static_cast<int>(u->values[YPOS]), static_cast<int>(u->values[DIR]));
        std::sort(s.begin(), s.end());
        return s;
    }
    static const ObjectRecord* unit(const std::string& name, size_t nth = 0) {
        auto it = g_units.unitlists.find(name);
        if (it == g_units.unitlists.end() || nth >= it->second.size()) return nullptr;
        return getobject(it->second[nth]);
    }
    static size_t count(const std::string& name) {
        auto it = g_units.unitlists.find(name);
        return it == g_units.unitlists.end() ? 0 : it->second.size();
    }
    void run(const Case& c) {
        SCOPED_TRACE(c.title);
        fresh(c.rows);
        const Snapshot before = snapshot();
        const size_t records = g_undo.undobuffer.size();
        command("right");
        for (const Spot& s : c.spots) {
            const ObjectRecord* u = unit(s.name, s.nth);
            ASSERT_NE(u, nullptr) << s.name << " #" << s.nth;
            EXPECT_EQ(u->values[XPOS], s.col + 1) << s.name << " #" << s.nth;
            EXPECT_EQ(u->values[YPOS], s.row + 1) << s.name << " #" << s.nth;
        }
        for (const std::string& name : c.gone)
            EXPECT_EQ(count(name), 0u) << name;
        for (size_t n = g_undo.undobuffer.size(); n > records; --n)
            engine_undo();
        EXPECT_EQ(snapshot(), before);
    }
};

TEST_F(PushesTest, StepsMeetWhatIsAhead) {
    const std::vector<Case> cases = {
        {"a push chain",
         {"viy", "rip", "VRR.."},
         {{"vazu", 1, 2}, {"rock", 2, 2, 0}, {"rock", 3, 2, 1}}},
        {"a chain stopped by STOP",
         {"viy", "rip", "wiz", "VRRW"},
         {{"vazu", 0, 3}, {"rock", 1, 3, 0}, {"rock", 2, 3, 1}}},
        {"a chain stopped by the border",
         {"viy", "rip", "VRR"},
         {{"vazu", 0, 2}, {"rock", 1, 2, 0}, {"rock", 2, 2, 1}}},
        {"text is pushed by default", {"viy", "V1."}, {{"vazu", 1, 1}, {"text_key", 2, 1}}},
        {"PULL behind follows", {"viy", "kiq", "KV.."}, {{"key", 1, 2}, {"vazu", 2, 2}}},
        {"PULL ahead holds", {"viy", "kiq", "VK.."}, {{"vazu", 0, 2}, {"key", 1, 2}}},
        {"a PULL chain follows",
         {"viy", "kiq", "KKV."},
         {{"key", 1, 2, 0}, {"key", 2, 2, 1}, {"vazu", 3, 2}}},
        {"a SWAP mover passes what it pushes",
         {"viy", "vix", "rip", "VR.."},
         {{"vazu", 1, 3}, {"rock", 0, 3}}},
        {"stepping onto a SWAP unit sends it back",
         {"viy", "rix", "VR.."},
         {{"vazu", 1, 2}, {"rock", 0, 2}}},
        {"a STILL SWAP unit stays",
         {"viy", "rix", "rit", "VR.."},
         {{"vazu", 1, 3}, {"rock", 1, 3}}},
        {"OPEN pushed into SHUT: both go",
         {"viy", "kip", "kio", "diu", "diz", "VKD."},
         {{"vazu", 1, 5}},
         {"key", "door"}},
        {"a SAFE SHUT thing stays",
         {"viy", "kip", "kio", "diu", "diz", "dis", "VKD."},
         {{"vazu", 1, 6}, {"door", 2, 6}},
         {"key"}},
        {"EAT takes the STOP thing and steps on",
         {"viy", "v2r", "riz", "VR.."},
         {{"vazu", 1, 3}},
         {"rock"}},
        {"WEAK pushed into a wall breaks",
         {"viy", "rip", "rij", "wiz", "VRW"},
         {{"vazu", 1, 4}, {"wall", 2, 4}},
         {"rock"}},
        {"WEAK pushed into the border breaks",
         {"viy", "rip", "rij", ".VR"},
         {{"vazu", 2, 3}},
         {"rock"}},
        {"a WEAK mover that gives up breaks", {"viy", "vij", "wiz", "VW."}, {}, {"vazu"}},
        {"PHANTOM passes STOP", {"viy", "vih", "wiz", "VW."}, {{"vazu", 1, 3}, {"wall", 1, 3}}},
    };
    for (const Case& c : cases)
        run(c);
}

// A chain step reads all it met after following the chain of each thing: here the second rock
// stands on a wall, which stops the chain after the rock ahead of it could move. Each step of
// the chain has its look of its own, whether the take keeps its looks (no rule with
// conditions) or not (KEY NEAR KEY IS PUSH holds for nothing but has a condition).
TEST_F(PushesTest, AChainStepReadsEveryThingItMetAfterTheChainAhead) {
    const std::vector<Spot> stopped = {
        {"vazu", 0, 3}, {"rock", 1, 3, 0}, {"rock", 2, 3, 1}, {"rock", 3, 3, 2}, {"wall", 2, 3}};
    const std::vector<Case> cases = {
        {"looks kept", {"viy", "rip", "wiz", "VR&R."}, stopped},
        {"looks not kept", {"viy", "rip", "wiz", "VR&R.", "knkip"}, stopped},
        {"looks not kept, no wall",
         {"viy", "rip", "wiz", "VRRR.", "knkip"},
         {{"vazu", 1, 3}, {"rock", 2, 3, 0}, {"rock", 3, 3, 1}, {"rock", 4, 3, 2}}},
    };
    for (const Case& c : cases)
        run(c);
}

TEST_F(PushesTest, PushedWordsChangeTheRules) {
    fresh({"viy", "....", "rip.", "..V."});
    auto has = [this](const std::string& r) {
        const auto all = rules();
        return std::find(all.begin(), all.end(), r) != all.end();
    };
    ASSERT_TRUE(has("rock is push"));
    command("up");
    EXPECT_FALSE(has("rock is push"));
    EXPECT_TRUE(has("vazu is you"));
    engine_undo();
    EXPECT_TRUE(has("rock is push"));
}

// What check reports for one step, asked directly.
TEST_F(PushesTest, CheckNamesWhatTheStepMeets) {
    fresh({"viy", "rip", "wiz", "kiq", "VRWK.", "....."});
    const ObjectId vazu = unit("vazu")->fixed, rock = unit("rock")->fixed;
    const ObjectId key = unit("key")->fixed;
    struct Look {
        const char* title;
        int x, y, dir;
        bool pulling;
        std::vector<int> obs, ids;
    };
    const ObjectRecord* w = unit("wall");
    const int wx = static_cast<int>(w->values[XPOS]), wy = static_cast<int>(w->values[YPOS]);
    const std::vector<Look> looks = {
        {"a free cell", 1, 6, 0, false, {0}, {2}},
        {"the border", 1, 6, 2, false, {-1}, {-1}},
        {"a PUSH unit", 1, 5, 0, false, {rock}, {rock}},
        {"a STOP unit", wx - 1, wy, 0, false, {1}, {w->fixed}},
        {"PULL ahead blocks", wx, wy, 0, false, {1}, {key}},
        {"PULL behind is pulled", 5, 5, 0, true, {key}, {key}},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.title);
        const CheckResult met = check(vazu, l.x, l.y, l.dir, l.pulling, "you");
        EXPECT_EQ(met.obs, l.obs);
        EXPECT_EQ(met.ids, l.ids);
    }
}

} // namespace
} // namespace rg
