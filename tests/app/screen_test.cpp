// The terminal's picture: what a player sees for a level, on small and large terminals.
#include "app/screen.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/units.hpp"
#include "rules/tools.hpp"

#include <set>

namespace rg {
namespace {

class ScreenTest : public SketchTest {
  protected:
    Screen show(int cols, int lines) { return composescreen(view, cols, lines); }
    static std::string all(const Screen& s) {
        std::string out;
        for (const std::string& l : s.text)
            out += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
        return out;
    }
    static bool shows(const Screen& s, const std::string& text) {
        return all(s).find(text) != std::string::npos;
    }
    // The row holding the text, or -1.
    static int rowof(const Screen& s, const std::string& text) {
        for (size_t y = 0; y < s.text.size(); ++y)
            if (s.text[y].find(text) != std::string::npos) return static_cast<int>(y);
        return -1;
    }
    TerminalView view;
};

// Words that share their first letters: wall and water, push and pull, flag and float.
const char* const ALIKE = R"(sketch
[general]
name=Alike
[legend]
V = vazu
W = wall
A = water
v = text_vazu
i = text_is
y = text_you
l = text_wall
a = text_water
p = text_push
u = text_pull
f = text_flag
o = text_float
[grid]
viy.......
lip.aiu...
fio.......
.V.W.A....
)";

// The terminal writes printable ASCII only: marked Latin letters (the German menus) are
// spelled with plain letters, anything else is one '?', and nothing is ever cut mid-character.
TEST(TerminalText, SpellsMarkedLettersAndReplacesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text", "plain text"},
        {"zur\xC3\xBC"
         "ck",
         "zurueck"},
        {"gro\xC3\x9F", "gross"},
        {"\xC3\x84rger \xC3\xA9t\xC3\xA9", "Aerger ete"},
        {"\xE2\x99\xA5 love", "? love"}, // a mark with no plain spelling
        {"\xF0\x9F\x98\x80!", "?!"},     // four bytes, one character
        {"tab\there", "tab?here"},       // control characters
        {"cut \xC3", "cut ?"},           // a cut-off sequence
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(terminaltext(in), out) << in;
}

TEST_F(ScreenTest, NoTwoWordsOrObjectsLookAlike) {
    play(ALIKE);
    const Screen s = show(100, 30);
    std::map<std::string, std::set<std::string>> byname; // what each name's cells show
    for (const ObjectRecord* u : g_units.units) {
        const int x = static_cast<int>(u->values[XPOS]), y = static_cast<int>(u->values[YPOS]);
        const std::string cell =
            s.text[static_cast<size_t>(y)].substr(static_cast<size_t>(2 * x), 2);
        // An object shows one letter and its facing; the letter is what names it.
        byname[u->strings[UNITNAME]].insert(u->strings[UNITTYPE] == "text" ? cell
                                                                           : cell.substr(0, 1));
    }
    std::map<std::string, std::string> owner;
    for (const auto& [name, shown] : byname) {
        ASSERT_EQ(shown.size(), 1u) << name << " is shown in more than one way";
        const std::string symbol = *shown.begin();
        EXPECT_FALSE(owner.count(symbol))
            << name << " looks like " << owner[symbol] << ": " << symbol;
        owner[symbol] = name;
        // The legend explains every symbol shown.
        const ObjectRecord* u = nullptr;
        for (const ObjectRecord* o : g_units.units)
            if (o->strings[UNITNAME] == name) u = o;
        std::string word = u->strings[NAME];
        if (u->strings[UNITTYPE] == "text")
            for (char& c : word)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(shows(s, symbol + " " + word)) << name << "\n" << all(s);
    }
    EXPECT_EQ(owner.size(), 12u);
}

// The base rules every level has are not the level's own and are not listed.
TEST_F(ScreenTest, ListsTheLevelsRulesWithoutTheBaseRules) {
    play(ALIKE);
    const Screen s = show(100, 30);
    for (const char* rule : {"VAZU IS YOU", "WALL IS PUSH", "WATER IS PULL", "FLAG IS FLOAT"})
        EXPECT_TRUE(shows(s, "  " + std::string(rule) + "\n")) << rule << "\n" << all(s);
    for (const char* base : {"TEXT IS PUSH", "LEVEL IS STOP", "CURSOR IS SELECT"})
        EXPECT_FALSE(shows(s, base)) << base;
}

// On every size the room keeps its columns: the level's name and the rules stand to its
// right, clipped, and the status lines below it; nothing wraps.
TEST_F(ScreenTest, TextIsClippedBesideTheRoom) {
    play(R"(sketch
[general]
name=A name much longer than any small terminal could show on one line beside the room
[legend]
V = vazu
v = text_vazu
i = text_is
y = text_you
[grid]
viy.....
.V......
)");
    const std::string name = "A name much longer than any small terminal could show on one line "
                             "beside the room";
    for (auto [cols, lines] : {std::pair{40, 10}, {52, 12}, {80, 24}, {200, 60}}) {
        const Screen s = show(cols, lines);
        ASSERT_EQ(s.text.size(), static_cast<size_t>(lines));
        const std::string& top = s.text[0];
        const size_t ring = top.find_first_not_of('#');
        // The room is 10 cells wide; on the smallest terminal its view is narrower.
        ASSERT_TRUE(ring >= 16 && ring <= 20) << cols << "x" << lines << ": " << ring;
        EXPECT_EQ(top.substr(ring, 1), " ");
        const std::string beside = top.substr(ring + 1);
        EXPECT_EQ(beside.substr(0, beside.find_last_not_of(' ') + 1),
                  name.substr(0, static_cast<size_t>(cols) - ring - 1))
            << cols << "x" << lines;
        for (int y = 1; y < 4; ++y) // the room's rows start with its ring, whatever is beside
            EXPECT_EQ(s.text[static_cast<size_t>(y)].substr(0, 2), "##") << y;
        EXPECT_GT(rowof(s, "arrows/WASD move"), 3);
    }
    const Screen tiny = show(30, 8);
    EXPECT_TRUE(shows(tiny, "Terminal too small.")) << all(tiny);
    EXPECT_TRUE(shows(tiny, "rulegrid needs 40x10,"));
}

// The win message stands below the rules and leaves every rule in view.
TEST_F(ScreenTest, WinMessageLeavesTheRulesInView) {
    play(ALIKE);
    view.prompt = "Solved! Any key goes on to the next level, z undoes.";
    for (auto [cols, lines] : {std::pair{60, 16}, {100, 30}}) {
        const Screen s = show(cols, lines);
        const int prompt = rowof(s, "Solved!");
        ASSERT_GE(prompt, 0) << all(s);
        for (const char* rule : {"VAZU IS YOU", "WALL IS PUSH", "WATER IS PULL", "FLAG IS FLOAT"}) {
            const int row = rowof(s, rule);
            EXPECT_GE(row, 0) << rule << "\n" << all(s);
            EXPECT_LT(row, prompt) << rule;
        }
        EXPECT_LT(rowof(s, "Legend:"), prompt);
    }
}

// Pushing YOU out of its sentence leaves nothing to play; undo brings it back.
TEST_F(ScreenTest, SaysWhenNothingIsYou) {
    play("sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\ny = text_you\n"
         "[grid]\n....\nviy.\n..V.\n");
    const std::string line = "Nothing is YOU: z undoes, r restarts.";
    EXPECT_FALSE(shows(show(80, 24), line));
    playkey({"up", 1});
    EXPECT_TRUE(shows(show(80, 24), line)) << all(show(80, 24));
    playkey({"undo", 1});
    EXPECT_FALSE(shows(show(80, 24), line)) << all(show(80, 24));
}

// On a map the cursor is the player's: no "Nothing is YOU" while it is SELECT.
TEST_F(ScreenTest, AMapCursorCountsAsThePlayer) {
    play("sketch\n[legend]\nC = cursor\nc = text_cursor\ni = text_is\ns = text_select\n"
         "[grid]\n....\ncis.\n..C.\n");
    EXPECT_FALSE(shows(show(80, 24), "Nothing is YOU")) << all(show(80, 24));
}

// A level entrance shows which level it is (number, letter, dots), and one still hidden on
// its map is not shown at all.
TEST_F(ScreenTest, LevelEntrancesShowTheirSymbolUnlessHidden) {
    play("sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\ny = text_you\nT = tile\n"
         "[grid]\nviy.....\n.V.T.T.T\n...T....\n");
    struct Entrance {
        int state, style, number;
        std::string cell; // what the terminal shows in the entrance's cell
    };
    const std::vector<Entrance> table = {
        {2, 0, 7, "7 "}, {1, 1, 2, "c "}, {3, 2, 3, "*3"}, {0, 0, 4, ". "}};
    std::vector<ObjectRecord*> tiles;
    for (ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "tile") tiles.push_back(u);
    ASSERT_EQ(tiles.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        tiles[i]->strings[U_LEVELFILE] = std::to_string(i + 1) + "level";
        tiles[i]->values[COMPLETED] = table[i].state;
        tiles[i]->values[VISUALSTYLE] = table[i].style;
        tiles[i]->values[VISUALLEVEL] = table[i].number;
    }
    const Screen s = show(80, 24);
    for (size_t i = 0; i < table.size(); ++i) {
        const int x = static_cast<int>(tiles[i]->values[XPOS]);
        const int y = static_cast<int>(tiles[i]->values[YPOS]);
        EXPECT_EQ(s.text[static_cast<size_t>(y)].substr(static_cast<size_t>(2 * x), 2),
                  table[i].cell)
            << "entrance " << i << "\n"
            << all(s);
    }
}

// A wipe is explained until the player undoes or restarts.
TEST_F(ScreenTest, SaysWhenAndWhyTheLevelWasWiped) {
    struct Case {
        std::string style, reason;
    };
    const Case cases[] = {
        {"infinity", "The level was wiped: its rules or moves never settled."},
        {"toocomplex",
         "The level was wiped: it grew too complex (too many units, rules or moves)."},
    };
    for (const Case& c : cases) {
        play("sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\ny = text_you\n"
             "[grid]\nviy\n.V.\n");
        const size_t mark = engine().events.size();
        destroylevel(c.style);
        destroylevel_do();
        noteturn(
            view, "right",
            {engine().events.begin() + static_cast<std::ptrdiff_t>(mark), engine().events.end()});
        EXPECT_TRUE(shows(show(100, 30), c.reason)) << all(show(100, 30));
        noteturn(view, "idle", {});
        EXPECT_TRUE(shows(show(100, 30), c.reason)) << "a key that changes nothing keeps it";
        noteturn(view, "undo", {});
        EXPECT_FALSE(shows(show(100, 30), "wiped"));
    }
}

// A room larger than the terminal scrolls to keep the player in view.
TEST_F(ScreenTest, LargeRoomScrollsWithThePlayer) {
    std::string sketch = "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\ny = text_you\n"
                         "[grid]\nviy\n.V\n";
    for (int row = 0; row < 30; ++row)
        sketch += std::string(40, '.') + "\n";
    play(sketch);
    const ObjectRecord* vazu = nullptr;
    for (const ObjectRecord* u : g_units.units)
        if (u->strings[UNITNAME] == "vazu") vazu = u;
    ASSERT_TRUE(vazu);
    for (auto [cols, lines] : {std::pair{40, 10}, {60, 16}}) {
        view = {};
        playkey({"restart", 1});
        for (auto [key, facing] : {std::pair{"", "v>"}, {"right", "v>"}, {"down", "vv"}}) {
            for (int i = 0; key[0] && i < 25; ++i)
                playkey({key, 1});
            for (const ObjectRecord* u : g_units.units)
                if (u->strings[UNITNAME] == "vazu") vazu = u;
            const Screen s = show(cols, lines);
            const int x = static_cast<int>(vazu->values[XPOS]) - view.ox;
            const int y = static_cast<int>(vazu->values[YPOS]) - view.oy;
            ASSERT_GE(x, 0) << key;
            ASSERT_GE(y, 0) << key;
            EXPECT_EQ(s.text[static_cast<size_t>(y)].substr(static_cast<size_t>(2 * x), 2), facing)
                << cols << "x" << lines << " after " << key << "\n"
                << all(s);
            EXPECT_TRUE(shows(s, "room 42x34 scrolls"));
        }
        EXPECT_GT(view.ox, 0);
        EXPECT_GT(view.oy, 0);
    }
}

} // namespace
} // namespace rg
