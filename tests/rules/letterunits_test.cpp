/*
 * Lays out small grids of letter tiles, has the letter words rebuilt, and checks which words come
 * out, where they start, which way they read and which units supply the letters. sketch() turns a
 * grid into level text, play() loads it into global state, and formlettermap() fills
 * g_letterunits.letterunits_map, which spelled() flattens into sorted lines. Tests that alter the
 * globals do so between play() and formlettermap(), so that the rebuild sees the change.
 * readeach() is a slow second reading of a run to hold the run reader against, and further tests
 * call the dictionary, matching and note functions directly.
 */
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rg {
namespace {

// Lowercase letters are letter tiles; a few capitals stand for stacks of two letters.
std::string sketch(const std::string& grid, const std::string& general = "") {
    // [grid] is written last, so a test that needs more legend entries can insert them just before
    // that header and they still land in the legend.
    std::string text = "sketch\n";
    if (!general.empty()) text += "[general]\n" + general + "\n";
    text += "[legend]\n";
    for (char c = 'a'; c <= 'z'; ++c)
        text += std::string(1, c) + " = text_" + std::string(1, c) + "\n";
    text += "R = text_r, text_r\n"; // the same letter twice
    text += "Q = text_r, text_s\n"; // two different letters
    // In "xWll" only the first letter of W completes "all", so that case passes only if both
    // letters of a stack are tried.
    text += "W = text_a, text_b\n";
    text += "[grid]\n" + grid + "\n";
    return text;
}

// Sketches are played in the main pack, where every defined text can be spelled.
class LetterWordsTest : public SketchTest {
  protected:
    // The letter words of the map, each once (from its start cell), as
    // "word type x,y dir width", sorted: the order within a cell is not fixed.
    static std::vector<std::string> spelled() {
        std::vector<std::string> out;
        for (const auto& [tile, words] : g_letterunits.letterunits_map)
            for (const LetterWord& w : words) {
                // A word wider than one cell is filed under its first and its last tile. Only the
                // filing whose key matches the word's own start counts: "vazu" at 1,1 sits under
                // tileid(1,1) and tileid(4,1), and the second is skipped here.
                if (tileid(w.x, w.y) != tile) continue;
                out.push_back(w.word + " " + std::to_string(w.type) + " " + std::to_string(w.x) +
                              "," + std::to_string(w.y) + (w.dir == 1 ? " right " : " down ") +
                              std::to_string(w.width));
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Letter units of a cell (grid column and row), in registration order.
    static std::vector<ObjectId> lettersat(int col, int row) {
        std::vector<ObjectId> out;
        for (ObjectId id : g_units.letterunits) {
            const ObjectRecord* u = getobject(id);
            // Unit positions lie one higher than grid columns and rows, so grid cell 0,0 is looked
            // up at 1,1. Ids that no longer resolve to a record are passed over.
            if (u && u->values[XPOS] == col + 1 && u->values[YPOS] == row + 1) out.push_back(id);
        }
        return out;
    }
};

// The words must be written in the order std::sort gives the whole lines, since they are compared
// with spelled() as they stand. That is why "text_is 1 1,1 down 2" comes before "text_is 1 1,1
// right 2".
struct SpellCase {
    const char* name;
    const char* grid;
    std::vector<std::string> words;
};

TEST_F(LetterWordsTest, RunsSpellTheKnownWords) {
    const SpellCase cases[] = {
        {"four letters right", "vazu", {"text_vazu 0 1,1 right 4"}},
        {"four letters down", "v\na\nz\nu", {"text_vazu 0 1,1 down 4"}},
        {"single letters apart", "v.a\n...\nz.u", {}},
        // No known word begins with all five: the main word restarts at S.
        {"word then a dead end", "rocks", {"text_rock 0 1,1 right 4"}},
        {"restart spells a second word",
         "rockis",
         {"text_is 1 5,1 right 2", "text_rock 0 1,1 right 4"}},
        // Both the restarted main word and the branch opened at I spell IS: recorded once.
        {"word after a restart", "xis", {"text_is 1 2,1 right 2"}},
        {"both directions from one cell",
         "is\ns.",
         {"text_is 1 1,1 down 2", "text_is 1 1,1 right 2"}},
        {"crossing runs",
         ".r..\ndoor\n.c..\n.k..",
         {"text_door 0 1,2 right 4", "text_rock 0 2,1 down 4"}},
        {"stack of the same letter", "Rock", {"text_rock 0 1,1 right 4"}},
        {"stack, the second letter spells", "Qink", {"text_sink 2 1,1 right 4"}},
        {"stack inside a run", "xWll", {"text_all 0 2,1 right 3"}},
    };
    for (const SpellCase& c : cases) {
        SCOPED_TRACE(c.name);
        play(sketch(c.grid));
        formlettermap();
        EXPECT_EQ(spelled(), c.words);
    }
}

TEST_F(LetterWordsTest, WideWordIsFiledAtBothEndsSharingItsLetters) {
    play(sketch("vazu."));
    formlettermap();
    const auto& map = g_letterunits.letterunits_map;
    // Two keys for four cells: the word is filed under its ends only, and the cells of A and Z get
    // no entry.
    ASSERT_EQ(map.size(), 2u);
    const auto first = map.find(tileid(1, 1));
    const auto last = map.find(tileid(4, 1));
    ASSERT_NE(first, map.end());
    ASSERT_NE(last, map.end());
    ASSERT_EQ(first->second.size(), 1u);
    ASSERT_EQ(last->second.size(), 1u);
    const LetterWord& a = first->second.front();
    const LetterWord& b = last->second.front();
    // This compares the handles, not the lists behind them, so both filings must refer to one and
    // the same list of letters. Two equal copies would fail here.
    EXPECT_EQ(a.ids, b.ids);
    EXPECT_EQ(b.x, 1); // both filings name the first cell
    const std::vector<ObjectId> letters = {lettersat(0, 0)[0], lettersat(1, 0)[0],
                                           lettersat(2, 0)[0], lettersat(3, 0)[0]};
    EXPECT_EQ(*a.ids, letters);
}

TEST_F(LetterWordsTest, OneLetterWordIsFiledOnce) {
    // The customwords setting makes the single letter "c" a word. Its first and last cell are the
    // same tile, so filing at both ends without a check for width 1 would put each reading there
    // twice.
    play(sketch("c", "customwords=OBJ-object004,c"));
    formlettermap();
    ASSERT_EQ(g_letterunits.letterunits_map.size(), 1u);
    // Read right and read down: two words on the cell, each filed once.
    EXPECT_EQ(g_letterunits.letterunits_map.begin()->second.size(), 2u);
}

TEST_F(LetterWordsTest, FirstCombinationSuppliesTheLetters) {
    play(sketch("Rock"));
    formlettermap();
    const auto cell = g_letterunits.letterunits_map.find(tileid(1, 1));
    ASSERT_NE(cell, g_letterunits.letterunits_map.end());
    ASSERT_EQ(cell->second.size(), 1u);
    // Both units of the R stack spell "rock" from the same start, so two combinations give one
    // word. The recorded ids must begin with the unit registered first, which shows that the first
    // combination is kept and the later one is dropped.
    const std::vector<ObjectId> stack = lettersat(0, 0);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(cell->second.front().ids->front(), stack[0]);
}

TEST_F(LetterWordsTest, DeadLettersSpellNothing) {
    play(sketch("vazu"));
    // The flag is set on the Z after loading and before the rebuild. Without that letter the run
    // falls into "va", which only begins known words, and a lone "u".
    getobject(lettersat(2, 0)[0])->flags[DEAD] = true;
    formlettermap();
    EXPECT_TRUE(spelled().empty());
}

TEST_F(LetterWordsTest, MapIsReplacedAndEmptyWithoutLetters) {
    play(sketch("vazu"));
    formlettermap();
    ASSERT_FALSE(g_letterunits.letterunits_map.empty());
    // Here V is the vazu object itself and not a letter, so the level holds no letter tiles.
    play("sketch\n[legend]\nV = vazu\n[grid]\nV.\n");
    // A stale entry is planted so that the check below also catches a rebuild that returns early
    // for want of letters without clearing the old map.
    g_letterunits.letterunits_map[0] = {LetterWord{}};
    formlettermap();
    EXPECT_TRUE(g_letterunits.letterunits_map.empty());
}

TEST_F(LetterWordsTest, SpelledNounsArePresentInTheLevel) {
    play(sketch("all.\n....\nvazu"));
    // Loading may already have listed these nouns. Erasing them first means that their presence
    // afterwards can come only from the formlettermap() call below.
    g_units.objectlist.erase("all");
    g_units.objectlist.erase("vazu");
    formlettermap();
    EXPECT_EQ(g_units.objectlist.count("all"), 1u);
    EXPECT_EQ(g_units.objectlist.count("vazu"), 1u);
    // A property is no object: spelling it adds nothing.
    play(sketch("sink"));
    formlettermap();
    EXPECT_EQ(g_units.objectlist.count("sink"), 0u);
}

TEST_F(LetterWordsTest, OutsideTheMainPackOnlyThePaletteCanBeSpelled) {
    play(sketch("rock"));
    // Changing the current pack's name after loading is what puts the level outside the main pack;
    // the next line makes sure that the two names really differ.
    g_load.generaldata->strings[WORLD] = "otherpack";
    ASSERT_NE(g_load.generaldata->strings[BASEWORLD], "otherpack");
    // The palette is cut down to one entry that the letters cannot spell, so "rock" is still a
    // defined text but no longer available here.
    g_load.objectpalette = {{"level", "level"}};
    formlettermap();
    EXPECT_TRUE(spelled().empty());
    // With text_rock added to the palette, the same four letters spell the word, so the palette
    // alone decided the earlier result.
    g_load.objectpalette["text_rock"] = g_load.unitreference.at("text_rock");
    formlettermap();
    EXPECT_EQ(spelled(), std::vector<std::string>{"text_rock 0 1,1 right 4"});
}

TEST_F(LetterWordsTest, CustomWords) {
    // Custom words of the rock object; PLAY exists, so the shorter note at a start goes.
    const SpellCase cases[] = {
        {"longest note kept, other direction apart",
         "csharp",
         {"c 8 1,1 down 1", "csharp 8 1,1 right 6"}},
        {"custom word inside a run", "xcsharp", {"c 8 2,1 down 1", "csharp 8 2,1 right 6"}},
        {"lone custom letter starts runs", "..\n.c", {"c 8 2,2 down 1", "c 8 2,2 right 1"}},
        {"custom and known words together",
         "cis",
         {"c 8 1,1 down 1", "c 8 1,1 right 1", "text_is 1 2,1 right 2"}},
    };
    for (const SpellCase& c : cases) {
        SCOPED_TRACE(c.name);
        play(sketch(c.grid, "customwords=OBJ-object004,c,csharp"));
        // If the setting had not registered the custom words, the comparison below would fail for
        // a reason that has nothing to do with spelling, so the test stops here instead.
        ASSERT_TRUE(g_load.cobjects.count("csharp"));
        formlettermap();
        EXPECT_EQ(spelled(), c.words);
    }
}

TEST_F(LetterWordsTest, TooManyCombinationsWipeTheLevel) {
    // 2^13 ways to read thirteen stacked cells.
    play(sketch("WWWWWWWWWWWWW"));
    // Cleared after loading, because play() may have raised it already; the check below must see
    // it set by this formlettermap() call.
    g_rules.destroylevel_check = false;
    formlettermap();
    EXPECT_TRUE(spelled().empty());
    EXPECT_TRUE(g_rules.destroylevel_check);
    EXPECT_EQ(g_rules.destroylevel_style, "toocomplex");
}

TEST_F(LetterWordsTest, LetterWordsTakePartInSentences) {
    struct Case {
        const char* name;
        // These cases never call formlettermap() themselves: play() has to spell the words and
        // build the rules from them by the time it returns.
        const char* grid;
        std::vector<std::string> rules;
    };
    // In the grid, "I" is the text IS and "Y" the text YOU; lowercase letters are letters.
    const Case cases[] = {
        {"spelled subject", "vazuIY", {"vazu is you"}},
        {"spelled down", "v.\na.\nz.\nu.\nI.\nY.", {"vazu is you"}},
        {"a whole sentence of letters", "vazuisyou", {"vazu is you"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = sketch(c.grid);
        text.insert(text.find("[grid]"), "I = text_is\nY = text_you\n");
        play(text);
        EXPECT_EQ(rules(), c.rules);
    }
}

// The words of a run read combination by combination, each from its first cell on its own,
// as "word type x,y dir width ids...": what the run reader must find sharing the readings.
std::vector<std::string> readeach(int x, int y, int dir, const LetterMap& map) {
    std::vector<const std::vector<LetterHere>*> cells;
    // The run ends at the first cell without letters. The comparisons add 1 or 0, so dir 1 steps
    // along the row and dir 2 down the column. The stored pointers lead into the caller's map,
    // which must outlive them.
    for (int cx = x, cy = y; map.count(tileid(cx, cy)); cx += dir == 1, cy += dir == 2)
        cells.push_back(&map.at(tileid(cx, cy)));
    long long combinations = 1;
    for (const auto* c : cells)
        combinations *= static_cast<long long>(c->size());
    std::vector<std::string> out;
    // Shared by all combinations and keyed by word and start index: the first combination to spell
    // a word at a start supplies its ids, and later ones add nothing.
    std::set<std::pair<std::string, int>> seen;
    for (long long k = 0; k < combinations; ++k) {
        // The combination's letter on each cell, the first cell's turning fastest.
        std::vector<const LetterHere*> letters;
        // k is read as a number with one digit per cell, each digit's base being that cell's stack
        // size. With stacks of 3 and 2, k = 4 gives 4 % 3 = 1, then 4 / 3 = 1 and 1 % 2 = 1: the
        // second letter of both cells.
        for (long long rest = k; const auto* c : cells) {
            letters.push_back(&(*c)[static_cast<size_t>(rest % static_cast<long long>(c->size()))]);
            rest /= static_cast<long long>(c->size());
        }
        // q and last are indices into the run, both inclusive. A word from index 4 to 5 in a row
        // starting at x = 1 is written at x = 5 with width 2.
        const auto record = [&](const SpelledWord& w, int q, int last) {
            if (!seen.insert({w.word, q}).second) return;
            std::string line = w.word + " " + std::to_string(w.type) + " " +
                               std::to_string(x + (dir == 1) * q) + "," +
                               std::to_string(y + (dir == 2) * q) + " " + std::to_string(dir) +
                               " " + std::to_string(last - q + 1);
            for (int c = q; c <= last; ++c)
                line += " " + std::to_string(letters[static_cast<size_t>(c)]->id);
            out.push_back(line);
        };
        // Two kinds of reading advance together: one main word, which restarts when it fails, and
        // the branches, start indices of further words that overlap it and are dropped when they
        // fail.
        std::string main;
        int mainstart = 0;
        std::vector<int> branches;
        for (int p = 0; p < static_cast<int>(cells.size()); ++p) {
            const std::string& here = letters[static_cast<size_t>(p)]->letter;
            main += here;
            const std::string pair =
                p > 0 ? letters[static_cast<size_t>(p - 1)]->letter + here : "";
            const LetterMatch m = findletterwords(main, p, pair, true);
            // A branch begins at the previous letter, the first of the pair. It is added before
            // the loop below, so a two-letter word such as "is" is found on this very step.
            if (!m.branch.empty()) branches.push_back(p - 1);
            std::vector<int> alive;
            // Branches are recorded before the main word. The test compares the lists without
            // sorting, so this order is part of what the run reader has to match.
            for (int start : branches) {
                std::string text;
                for (int q = start; q <= p; ++q)
                    text += letters[static_cast<size_t>(q)]->letter;
                // With false as the last argument and no pair, a branch never opens branches of
                // its own; only the main word does.
                const LetterMatch b = findletterwords(text, p, "", false);
                if (!b.found) continue;
                for (const SpelledWord& w : b.words)
                    record(w, start, p);
                alive.push_back(start);
            }
            branches = alive;
            if (!m.found) {
                // The restart keeps just the letter that failed to fit, and that letter is not
                // looked up again by itself in this step. In "xis" the text "xi" fails at index 1,
                // so the main word becomes "i" with start 1.
                main = main.substr(main.size() - 1);
                mainstart = p;
            } else {
                for (const SpelledWord& w : m.words)
                    record(w, mainstart, p);
            }
        }
    }
    return out;
}

TEST_F(LetterWordsTest, ARunReadsAsEachOfItsCombinationsReadOnItsOwn) {
    // Rows of stacked letters whose combinations spell words, restart, branch and share their
    // starts; beside the sketch's stacks, digits stand for stacks laid here.
    const std::map<char, std::vector<const char*>> stacks = {
        {'1', {"s", "i", "r"}}, {'2', {"u", "o"}}, {'3', {"i", "k", "c"}}};
    // The stacks multiply the readings: "1o31k1s2" has cells of 3, 1, 3, 3, 1, 3, 1 and 2 letters,
    // which is 162 combinations, while "roc3is" has 3, of which only the one with K spells "rock".
    const char* const grids[] = {"roc3is", "vaz21sall", "1o31k1s2",
                                 "QWll1s", "x31s3nk",   "xWllQisQ"};
    for (const char* grid : grids) {
        SCOPED_TRACE(grid);
        std::string row = grid;
        // The digits have no legend entry, so they are laid as bare cells and filled with create()
        // after loading. grid keeps the digits and tells the next loop which cells to fill.
        for (char& c : row)
            if (stacks.count(c)) c = '.';
        play(sketch(row));
        for (size_t i = 0; i < row.size(); ++i)
            if (auto it = stacks.find(grid[i]); it != stacks.end())
                for (const char* letter : it->second)
                    create(std::string("text_") + letter, static_cast<int>(i) + 1, 1, 0);
        // Built only after the stacks are laid, since letters created later would not be in this
        // copy.
        const LetterMap map = buildlettermap();
        std::vector<LetterWord> database;
        formletterunits(1, 1, map, 1, database);
        std::vector<std::string> read;
        for (const LetterWord& w : database) {
            std::string line = w.word + " " + std::to_string(w.type) + " " + std::to_string(w.x) +
                               "," + std::to_string(w.y) + " " + std::to_string(w.dir) + " " +
                               std::to_string(w.width);
            for (ObjectId id : *w.ids)
                line += " " + std::to_string(id);
            read.push_back(line);
        }
        const std::vector<std::string> each = readeach(1, 1, 1, map);
        // Keeps the comparison from passing on two empty lists, or on a row too plain to test the
        // sharing.
        EXPECT_GT(each.size(), 1u);
        // Both lists are unsorted and carry the unit ids, so the order of the words and the choice
        // of letters must agree as well as the words themselves.
        EXPECT_EQ(read, each);
    }
}

// findletterwords against the shipped words.
struct MatchCase {
    const char* text;
    // The index of the text's last letter, for example 3 for "vazu"; 0 is also used for the empty
    // text.
    int pos;
    const char* pair;
    bool main;
    // True while the text can still grow into a word, not just when it is one: "va" is found but
    // yields no words.
    bool found;
    std::vector<SpelledWord> words;
    bool branches;
};

// The dictionary holds each name once, without its "text_" prefix, in sorted order, whatever
// the names sort between: a name beside its text, "text_" and "text" themselves, names that
// sort among the prefixed ones, and a custom word that is also a known one.
TEST_F(LetterWordsTest, TheDictionaryListsEveryNameOnceInOrderWithoutItsPrefix) {
    struct DictCase {
        const char* name;
        std::vector<std::string> names, custom;
    };
    const std::vector<DictCase> cases = {
        {"nothing", {}, {}},
        {"a name and its text",
         {"rock", "text_rock", "text_is", "vazu", "text_vazu"},
         {"text_rock", "zork"}},
        {"names around the prefix",
         {"text", "text_", "text_a", "texta", "tex", "text_text", "text_text_x", "text_zz", "a",
          "z", "text_0", "text_Z", "textz", "text_~", "Text_q"},
         {"text_", "text_text", "q", "text_q", "b"}},
        {"only prefixed", {"text_c", "text_b", "text_a"}, {"text_b"}},
        {"long names",
         {"text_averyveryverylongname", "averyveryverylongname", "text_averyveryverylongnamf"},
         {}},
    };
    const auto reference = [](const auto& names) {
        std::vector<std::string> out;
        // The prefix is taken off once, and only if something follows it: "text_text_x" becomes
        // "text_x", while "text_" alone stays as it is. "Text_q" differs in case and also stays
        // whole.
        for (const std::string& n : names)
            out.push_back(n.size() > 5 && n.starts_with("text_") ? n.substr(5) : n);
        std::sort(out.begin(), out.end());
        // unique() removes neighbours only, so it needs the sort before it. In the second case
        // "rock" and "text_rock" both become "rock" and merge here.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    for (const DictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The shipped names are removed so that the dictionary holds just the names of this case.
        g_load.unitreference.clear();
        for (const std::string& n : c.names)
            g_load.unitreference[n] = "object001";
        g_load.cobjects = std::set<std::string>(c.custom.begin(), c.custom.end());
        const LetterDictionary dict = letterdictionary();
        EXPECT_EQ(dict.known, reference(c.names));
        EXPECT_EQ(dict.custom, reference(c.custom));
    }
}

TEST_F(LetterWordsTest, MatchingASpelledText) {
    // One custom word is given bare and one with its prefix; "text_zork" must come back as plain
    // "zork", unlike the known words, which come back as "text_vazu" and the like.
    play(sketch(".", "customwords=OBJ-object004,q,text_zork"));
    const MatchCase cases[] = {
        {"", 0, "", true, true, {}, false},
        {"v", 0, "", true, true, {}, false},     // one letter: no known word yet
        {"va", 1, "va", true, true, {}, true},   // vase, vazu begin with it
        {"va", 1, "va", false, true, {}, false}, // only the main word asks for branches
        {"vazu", 3, "zu", true, true, {{"text_vazu", 0, 0}}, false},
        {"vazus", 4, "us", true, false, {}, false},
        {"xi", 1, "xi", true, false, {}, false},
        {"is", 1, "is", true, true, {{"text_is", 1, 0}}, true},
        {"q", 0, "", true, true, {{"q", CUSTOM_WORDTYPE, 0}}, false},
        {"zork", 3, "rk", true, true, {{"zork", CUSTOM_WORDTYPE, 0}}, false},
        {"xzo", 2, "zo", true, false, {}, true}, // "zork" begins with the pair
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.main ? " main" : " branch"));
        // The last case has a failed main word that still reports a branch: nothing begins with
        // "xzo", but "zo" begins "zork". Callers therefore have to look at the branches even when
        // found is false.
        const LetterMatch m = findletterwords(c.text, c.pos, c.pair, c.main);
        EXPECT_EQ(m.found, c.found);
        EXPECT_EQ(m.words, c.words);
        EXPECT_EQ(!m.branch.empty(), c.branches);
    }
}

TEST(LetterNotes, NoteNames) {
    struct Case {
        const char* word;
        bool note;
    };
    // Prefix rules hold without the note table.
    const Case cases[] = {{"bsharp", true},  {"esharp7", true}, {"cflat", true},
                          {"cflat_x", true}, {"fflat", true},   {"cflatx", false},
                          {"rock", false},   {"text_c", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isnotename(c.word), c.note) << c.word;
}

TEST_F(LetterWordsTest, CullNotesKeepsTheLongestNotePerStartAndDirection) {
    auto word = [](const std::string& w, int x, int dir) {
        LetterWord lw;
        lw.word = w;
        lw.x = x;
        lw.y = 1;
        lw.dir = dir;
        lw.width = static_cast<int>(w.size());
        return lw;
    };
    // From x = 1 reading right, "csharp" and "dsharp" tie at six letters and both stay, while "c"
    // goes. "text_is" and "rock" are not notes and are left alone, and "d" gives way to "d4" at x
    // = 3. The survivors keep their input order.
    const std::vector<LetterWord> in = {
        word("c", 1, 1),      word("csharp", 1, 1), word("c", 1, 2),  word("text_is", 1, 1),
        word("dsharp", 1, 1), word("d", 3, 1),      word("d4", 3, 1), word("rock", 3, 1),
    };
    std::vector<std::string> kept;
    for (const LetterWord& w : cullnotes(in))
        kept.push_back(w.word + "@" + std::to_string(w.x) + "/" + std::to_string(w.dir));
    const std::vector<std::string> expected = {"csharp@1/1", "c@1/2",  "text_is@1/1",
                                               "dsharp@1/1", "d4@3/1", "rock@3/1"};
    EXPECT_EQ(kept, expected);
}

} // namespace
} // namespace rg
