#include "rules/letterunits.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace rg {

LetterUnitsState g_letterunits;

namespace {

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Sorted names without their "text_" prefix ("text_" itself and other names stay), sorted and
// without repeats. Taking the prefix off keeps the names that had it in their order, and the
// others are in order too: the two runs are merged, not sorted again.
template <typename Names> std::vector<std::string> withoutprefixes(const Names& sortednames) {
    std::vector<std::string_view> plain, stripped;
    const auto count = static_cast<size_t>(std::ranges::distance(sortednames));
    plain.reserve(count);
    stripped.reserve(count);
    for (const std::string& name : sortednames)
        if (name.size() > 5 && startswith(name, "text_"))
            stripped.push_back(std::string_view(name).substr(5));
        else
            plain.push_back(name);
    std::vector<std::string> words;
    words.reserve(count);
    auto a = plain.begin(), b = stripped.begin();
    while (a != plain.end() || b != stripped.end()) {
        const bool fromstripped = a == plain.end() || (b != stripped.end() && *b < *a);
        const std::string_view next = fromstripped ? *b++ : *a++;
        if (words.empty() || words.back() != next) words.emplace_back(next);
    }
    return words;
}

bool mainpack() {
    const ObjectRecord* gd = g_load.generaldata;
    return gd && gd->strings[WORLD] == gd->strings[BASEWORLD];
}

// Objects that exist in the current pack: every defined one in the main pack, the level's
// palette elsewhere. "" when the name is not there.
std::string packclass(const std::string& name) {
    const auto& table = mainpack() ? g_load.unitreference : g_load.objectpalette;
    auto it = table.find(name);
    return it == table.end() ? "" : it->second;
}

int parseint(const std::string& text, int fallback) {
    int value = fallback;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return fallback;
    return value;
}

const std::vector<LetterHere>* lettersat(const LetterMap& lettermap, int x, int y) {
    if (x < 0 || y < 0 || x >= g_load.roomsizex || y >= g_load.roomsizey) return nullptr;
    auto it = lettermap.find(tileid(x, y));
    return it == lettermap.end() ? nullptr : &it->second;
}

// The words of a sorted list that begin with prefix, handed to f one by one.
template <typename F>
void eachwithprefix(const std::vector<std::string>& words, const std::string& prefix, F f) {
    for (auto it = std::lower_bound(words.begin(), words.end(), prefix);
         it != words.end() && startswith(*it, prefix); ++it)
        f(*it);
}

// Compares a text with one kind of word (step 2 or 3 of the match).
void matchwords(const std::vector<std::string>& words, const std::string& text, bool branching,
                const std::string& pair, bool& found, std::vector<std::string>& full,
                std::vector<std::string>& branch) {
    eachwithprefix(words, text, [&](const std::string& w) {
        found = true;
        if (w.size() == text.size()) full.push_back(w);
    });
    if (branching) eachwithprefix(words, pair, [&](const std::string& w) { branch.push_back(w); });
}

// A known word spelled in full counts only through a text object of the current pack. A word
// tile of a custom word (a note) reads as that custom word when the level has it: the same
// reading twice would make every rule through it twice.
void confirmknown(const std::string& word, const std::vector<std::string>& fullcustom,
                  std::vector<SpelledWord>& out) {
    const std::string cls = packclass("text_" + word);
    if (cls.empty()) return;
    const std::string name = getactualdata_objlist(cls, "name");
    if (name != word && name != "text_" + word) return;
    const int type = parseint(getactualdata_objlist(cls, "type"), 0);
    if (type == LETTER_WORDTYPE) return;
    if (type == CUSTOM_WORDTYPE &&
        std::find(fullcustom.begin(), fullcustom.end(), word) != fullcustom.end())
        return;
    out.push_back({name, type, 0});
    // A noun spelled by letters is present in the level, as its text tile would make it.
    if (!packclass(word).empty() || word == "all" || word == "empty") g_units.objectlist[word] = 1;
}

// The texts the runs of a rebuild read and their matches against the words: the runs spell
// the same few texts again and again, so each text is a node reached from the empty text
// letter by letter, and each is matched once.
class TextMemo {
  public:
    static constexpr int EMPTY = 0; // the node of the empty text

    explicit TextMemo(const LetterDictionary& dict) : dict_(dict) { nodes_.emplace_back(); }

    // Letters are numbered by their strings, so that reading one on is an index.
    int letternumber(const std::string& letter) {
        return numbers_.emplace(letter, static_cast<int>(numbers_.size())).first->second;
    }
    // The node of a node's text with one more letter (its number and string).
    int readon(int node, int letter, const std::string& text) {
        std::vector<int>& next = nodes_[static_cast<size_t>(node)].next;
        if (next.size() <= static_cast<size_t>(letter)) next.resize(numbers_.size(), -1);
        if (next[static_cast<size_t>(letter)] < 0) {
            const int made = newnode(nodes_[static_cast<size_t>(node)].text + text);
            nodes_[static_cast<size_t>(node)].next[static_cast<size_t>(letter)] = made;
        }
        return nodes_[static_cast<size_t>(node)].next[static_cast<size_t>(letter)];
    }
    // The one-character text of a fresh start.
    int single(char c) {
        int& node = singles_[static_cast<unsigned char>(c)];
        if (node < 0) node = newnode(std::string(1, c));
        return node;
    }
    const std::string& text(int node) const { return nodes_[static_cast<size_t>(node)].text; }

    // The match of a node's text read at a position. It depends on the position only
    // through whether it may branch; a main word that may branch is matched with its pair
    // (the node of its last two letters), else pair is -1.
    size_t matchof(int node, int pos, int pair) {
        const bool branching = pair >= 0 && pos > 0 && text(node).size() >= 2;
        if (!branching) {
            if (nodes_[static_cast<size_t>(node)].plain < 0) {
                nodes_[static_cast<size_t>(node)].plain = static_cast<int>(matches_.size());
                addmatch(findletterwords(text(node), pos, "", false, &dict_));
            }
            return static_cast<size_t>(nodes_[static_cast<size_t>(node)].plain);
        }
        // The pair is almost always the text's own last two letters: the node keeps the last.
        if (nodes_[static_cast<size_t>(node)].pair == pair)
            return static_cast<size_t>(nodes_[static_cast<size_t>(node)].branching);
        const uint64_t key = static_cast<uint64_t>(node) << 32 | static_cast<uint32_t>(pair);
        auto it = branching_.find(key);
        if (it == branching_.end()) {
            it = branching_.emplace(key, matches_.size()).first;
            addmatch(findletterwords(text(node), pos, text(pair), true, &dict_));
        }
        nodes_[static_cast<size_t>(node)].pair = pair;
        nodes_[static_cast<size_t>(node)].branching = static_cast<int>(it->second);
        return it->second;
    }
    const LetterMatch& match(size_t m) const { return matches_[m]; }
    // The numbers of a match's words: one number for each word matched in the rebuild.
    const std::vector<int>& wordnumbers(size_t m) const { return wordnumbers_[m]; }

  private:
    struct Node {
        std::string text;
        std::vector<int> next; // the node one more letter reads to, by letter number; -1 not yet
        int plain = -1;        // its match where it may not branch, -1 not yet
        // Its match as a main word that may branch, with the pair it was last asked with.
        int pair = -1, branching = -1;
    };

    int newnode(std::string text) {
        nodes_.push_back({std::move(text), std::vector<int>(numbers_.size(), -1)});
        return static_cast<int>(nodes_.size()) - 1;
    }
    void addmatch(LetterMatch match) {
        std::vector<int>& numbers = wordnumbers_.emplace_back();
        for (const SpelledWord& w : match.words)
            numbers.push_back(
                wordnumber_.emplace(w.word, static_cast<int>(wordnumber_.size())).first->second);
        matches_.push_back(std::move(match));
    }

    const LetterDictionary& dict_;
    std::unordered_map<std::string, int> numbers_; // letter -> number
    std::vector<Node> nodes_;
    std::array<int, 256> singles_ = filled(-1);
    std::vector<LetterMatch> matches_;
    std::vector<std::vector<int>> wordnumbers_;       // the numbers of each match's words
    std::unordered_map<std::string, int> wordnumber_; // word -> number
    std::unordered_map<uint64_t, size_t> branching_;  // (node, pair) -> match

    static std::array<int, 256> filled(int v) {
        std::array<int, 256> a;
        a.fill(v);
        return a;
    }
};

// A branch word: its start cell and the node of the text it has read.
struct Branch {
    int start = 0;
    int node = TextMemo::EMPTY;
};
// A combination's reading after a cell: the main word's text and start, and its branches.
struct Saved {
    int main = TextMemo::EMPTY;
    int mainstart = 0;
    size_t from = 0, count = 0; // its branches in the cell's list
    // The reading of an earlier combination at this cell: what follows it reads as it did
    // there, so it records nothing new.
    bool repeated = false;
};
// A reading as numbers (main text, start, then each branch's start and text), to find the
// same reading again.
struct ReadingHash {
    size_t operator()(const std::vector<int>& v) const {
        size_t h = v.size();
        for (int x : v)
            h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(x));
        return h;
    }
};
// The readings after each cell of a run but the last, by the combination of the letters up
// to it, their branches side by side in one list per cell; the lists serve run after run.
struct SharedReadings {
    std::vector<std::vector<Saved>> saved;
    std::vector<std::vector<Branch>> branches;
    std::vector<std::unordered_set<std::vector<int>, ReadingHash>> seen; // the readings by cell
};

// Reads the run's cells under every combination of stacked letters, the first cell's letter
// turning fastest.
class RunReader {
  public:
    RunReader(int x, int y, int dir, const std::vector<const std::vector<LetterHere>*>& cells,
              TextMemo& memo, SharedReadings& shared, std::vector<LetterWord>& database)
        : x_(x), y_(y), dir_(dir), step_(dirs[static_cast<size_t>(dir - 1)]), cells_(cells),
          memo_(memo), shared_(shared), database_(database) {}

    // What a combination reads up to a cell depends only on its letters up to that cell, and
    // a combination whose letters up to a cell are those of an earlier one records nothing
    // new there. So each combination is read from the first cell where it differs from every
    // earlier one, on from the reading it shares with them up to that cell.
    void readall(long long combinations) {
        const size_t n = cells_.size();
        letternumbers_.clear();
        for (const auto* cell : cells_) {
            std::vector<int>& own = letternumbers_.emplace_back();
            for (const LetterHere& l : *cell)
                own.push_back(memo_.letternumber(l.letter));
        }
        std::vector<long long> upto(n); // combinations of the letters up to each cell
        for (size_t p = 0; p < n; ++p)
            upto[p] = (p > 0 ? upto[p - 1] : 1) * static_cast<long long>(cells_[p]->size());
        // Every reading saved is written before it is read: only the sizes matter.
        std::vector<std::vector<Saved>>& shared = shared_.saved;
        std::vector<std::vector<Branch>>& sharedbranches = shared_.branches;
        if (shared.size() + 1 < n) {
            shared.resize(n - 1);
            sharedbranches.resize(n - 1);
            shared_.seen.resize(n - 1);
        }
        for (size_t p = 0; p + 1 < n; ++p) {
            shared[p].resize(static_cast<size_t>(upto[p]));
            sharedbranches[p].clear();
            shared_.seen[p].clear();
        }
        // A combination that reaches the reading of an earlier one at a cell reads no further,
        // nor do those that share its letters up to there.
        const auto repeatfrom = [&](long long k, size_t p) {
            for (; p + 1 < n; ++p)
                shared[p][static_cast<size_t>(k)].repeated = true;
        };
        size_t first = 0; // grows with k: the cell of its last letter that is not the first
        digits_.assign(n, 0);
        for (long long k = 0; k < combinations; ++k) {
            while (upto[first] <= k)
                ++first;
            // The combination's letter on each cell counts up like the digits of k.
            for (size_t p = 0; k > 0 && p < n; ++p) {
                if (++digits_[p] < cells_[p]->size()) break;
                digits_[p] = 0;
            }
            main_ = TextMemo::EMPTY;
            mainstart_ = 0;
            branches_.clear();
            if (first > 0) {
                const Saved& s = shared[first - 1][static_cast<size_t>(k % upto[first - 1])];
                if (s.repeated) {
                    repeatfrom(k, first);
                    continue;
                }
                main_ = s.main;
                mainstart_ = s.mainstart;
                const auto from = sharedbranches[first - 1].begin() + static_cast<long>(s.from);
                branches_.assign(from, from + static_cast<long>(s.count));
            }
            for (size_t p = first; p < n; ++p) {
                readcell(p);
                if (p + 1 == n) continue;
                reading_.assign({main_, mainstart_});
                for (const Branch& b : branches_)
                    reading_.insert(reading_.end(), {b.start, b.node});
                if (!shared_.seen[p].insert(reading_).second) {
                    repeatfrom(k, p);
                    break;
                }
                std::vector<Branch>& keep = sharedbranches[p];
                shared[p][static_cast<size_t>(k)] = {main_, mainstart_, keep.size(),
                                                     branches_.size(), false};
                keep.insert(keep.end(), branches_.begin(), branches_.end());
            }
        }
    }

  private:
    // The node of a text read on by the combination's letter on cell p.
    int readon(int node, size_t p) {
        const size_t i = digits_[p];
        return memo_.readon(node, letternumbers_[p][i], (*cells_[p])[i].letter);
    }

    void readcell(size_t p) {
        const int pos = static_cast<int>(p);
        main_ = readon(main_, p);
        // The last two letters, read from the empty text.
        int pair = -1, previous = -1;
        if (p > 0) {
            previous = readon(TextMemo::EMPTY, p - 1);
            pair = readon(previous, p);
        }
        const size_t m = memo_.matchof(main_, pos, pair);
        if (!memo_.match(m).branch.empty()) branches_.push_back({pos - 1, previous});
        extendbranches(p);
        if (!memo_.match(m).found) {
            main_ = memo_.single(memo_.text(main_).back());
            mainstart_ = pos;
        } else {
            recordall(m, mainstart_, pos);
        }
    }

    // Branches that stop matching are dropped: a dead branch records nothing more.
    void extendbranches(size_t p) {
        const int pos = static_cast<int>(p);
        size_t alive = 0;
        for (Branch b : branches_) {
            b.node = readon(b.node, p);
            const size_t m = memo_.matchof(b.node, pos, -1);
            if (!memo_.match(m).found) continue;
            recordall(m, b.start, pos);
            branches_[alive++] = b;
        }
        branches_.resize(alive);
    }

    // Records the words a match spells from cell q to cell last.
    void recordall(size_t m, int q, int last) {
        const std::vector<SpelledWord>& words = memo_.match(m).words;
        for (size_t i = 0; i < words.size(); ++i)
            record(words[i], memo_.wordnumbers(m)[i], q, last);
    }

    // The first combination that spells a word at a position supplies its letters.
    void record(const SpelledWord& w, int number, int q, int last) {
        if (recorded_.size() <= static_cast<size_t>(number))
            recorded_.resize(static_cast<size_t>(number) + 1);
        std::vector<bool>& at = recorded_[static_cast<size_t>(number)];
        if (at.empty()) at.resize(cells_.size());
        if (at[static_cast<size_t>(q)]) return;
        at[static_cast<size_t>(q)] = true;
        LetterWord lw;
        lw.word = w.word;
        lw.type = w.type;
        lw.x = x_ + step_.x * q;
        lw.y = y_ + step_.y * q;
        lw.dir = dir_;
        lw.width = last - q + 1;
        auto ids = std::make_shared<std::vector<ObjectId>>();
        ids->reserve(static_cast<size_t>(lw.width));
        for (int c = q; c <= last; ++c)
            ids->push_back((*cells_[static_cast<size_t>(c)])[digits_[static_cast<size_t>(c)]].id);
        lw.ids = std::move(ids);
        database_.push_back(std::move(lw));
    }

    int x_, y_, dir_;
    Vec2 step_;
    const std::vector<const std::vector<LetterHere>*>& cells_;
    TextMemo& memo_;
    SharedReadings& shared_;
    std::vector<LetterWord>& database_;
    std::vector<size_t> digits_;                  // the combination's letter on each cell
    std::vector<std::vector<int>> letternumbers_; // each cell's letters by number
    // The reading of the combination at hand.
    int main_ = TextMemo::EMPTY, mainstart_ = 0;
    std::vector<Branch> branches_;
    std::vector<int> reading_;                // its numbers, to find it again
    std::vector<std::vector<bool>> recorded_; // by word number and start cell
};

// Reads the run that starts at (x, y) in direction dir into the database (formletterunits).
void readrun(int x, int y, const LetterMap& lettermap, int dir, std::vector<LetterWord>& database,
             TextMemo& memo, SharedReadings& shared) {
    const Vec2 step = dirs[static_cast<size_t>(dir - 1)];
    std::vector<const std::vector<LetterHere>*> cells;
    for (int cx = x, cy = y; const auto *here = lettersat(lettermap, cx, cy);
         cx += step.x, cy += step.y)
        if (!here->empty())
            cells.push_back(here);
        else
            break;

    // Every way of taking one letter per cell is read, so stacks multiply.
    long long combinations = 1;
    for (const auto* cell : cells) {
        combinations *= static_cast<long long>(cell->size());
        if (combinations > LETTER_COMBINATION_LIMIT) {
            host_alert("Level destroyed - too many letter combinations");
            destroylevel("toocomplex");
            return;
        }
    }
    if (cells.empty()) return;
    RunReader reader(x, y, dir, cells, memo, shared, database);
    reader.readall(combinations);
}

// Where a run reading in dir may start: no letter before the cell, and a letter after it or a
// letter on it that is a custom word by itself.
bool runstarts(const LetterMap& lettermap, int x, int y, int dir, bool customhere) {
    const Vec2 step = dirs[static_cast<size_t>(dir - 1)];
    if (lettersat(lettermap, x - step.x, y - step.y)) return false;
    return customhere || lettersat(lettermap, x + step.x, y + step.y);
}

void fileword(const LetterWord& w) {
    const Vec2 step = dirs[static_cast<size_t>(w.dir - 1)];
    g_letterunits.letterunits_map[tileid(w.x, w.y)].push_back(w);
    if (w.width > 1) {
        const int ex = w.x + step.x * (w.width - 1);
        const int ey = w.y + step.y * (w.width - 1);
        g_letterunits.letterunits_map[tileid(ex, ey)].push_back(w);
    }
}

} // namespace

LetterMap buildlettermap() {
    LetterMap lettermap;
    for (ObjectId id : g_units.letterunits) {
        const ObjectRecord* unit = getobject(id);
        if (!unit || unit->values[TYPE] != LETTER_WORDTYPE || unit->flags[DEAD]) continue;
        const std::string& name = unit->strings[UNITNAME];
        if (name.size() <= 5) continue; // shows no letter
        const int x = static_cast<int>(unit->values[XPOS]);
        const int y = static_cast<int>(unit->values[YPOS]);
        lettermap[tileid(x, y)].push_back({name.substr(5), id});
    }
    return lettermap;
}

LetterDictionary letterdictionary() {
    // Sorted lists rather than sets: they are only searched, and made anew on every rebuild.
    return {withoutprefixes(std::views::keys(g_load.unitreference)),
            withoutprefixes(g_load.cobjects)};
}

void formlettermap() {
    g_letterunits.letterunits_map.clear();
    if (g_units.letterunits.empty()) return;
    const LetterMap lettermap = buildlettermap();
    const LetterDictionary dict = letterdictionary();
    // The runs of the level read the same texts: they are matched once for all of them.
    TextMemo memo(dict);
    SharedReadings shared;
    std::vector<LetterWord> database;
    const int roomsizex = g_load.roomsizex > 0 ? g_load.roomsizex : 1;
    for (const auto& [tile, letters] : lettermap) {
        const int x = tile % roomsizex;
        const int y = tile / roomsizex;
        bool customhere = false;
        if (g_load.cobjects_set)
            for (const LetterHere& l : letters)
                customhere = customhere ||
                             std::binary_search(dict.custom.begin(), dict.custom.end(), l.letter);
        for (int dir = 1; dir <= 2; ++dir)
            if (runstarts(lettermap, x, y, dir, customhere))
                readrun(x, y, lettermap, dir, database, memo, shared);
    }
    if (g_load.unitreference.count("text_play")) database = cullnotes(database);
    for (const LetterWord& w : database)
        fileword(w);
}

// uncalled: reads one run on its own; the rebuild reads runs in place, and the tests compare the two
std::vector<LetterWord>& formletterunits(int x, int y, const LetterMap& lettermap, int dir,
                                         std::vector<LetterWord>& database_,
                                         const LetterDictionary* dictionary) {
    if (dir != 1 && dir != 2) return database_;
    LetterDictionary own;
    if (!dictionary) {
        own = letterdictionary();
        dictionary = &own;
    }
    TextMemo memo(*dictionary);
    SharedReadings shared;
    readrun(x, y, lettermap, dir, database_, memo, shared);
    return database_;
}

LetterMatch findletterwords(const std::string& word_, int wordpos_, const std::string& subword_,
                            bool mainbranch_, const LetterDictionary* dictionary) {
    LetterDictionary own;
    if (!dictionary) {
        own = letterdictionary();
        dictionary = &own;
    }
    LetterMatch result;
    std::vector<std::string> fullknown, fullcustom;
    const bool branching = wordpos_ > 0 && word_.size() >= 2 && mainbranch_;
    // A known word needs two letters; a custom word can be a single one.
    if (word_.size() > 1)
        matchwords(dictionary->known, word_, branching, subword_, result.found, fullknown,
                   result.branch);
    if (!word_.empty())
        matchwords(dictionary->custom, word_, branching, subword_, result.found, fullcustom,
                   result.branch);
    if (word_.size() <= 1) result.found = true;

    for (const std::string& w : fullknown)
        confirmknown(w, fullcustom, result.words);
    for (const std::string& w : fullcustom)
        result.words.push_back({w, CUSTOM_WORDTYPE, 0});
    return result;
}

bool isnotename(const std::string& word) {
    if (play_data.freqs.count(word)) return true;
    const std::string head = (word + "_").substr(0, 6);
    return head == "bsharp" || head == "esharp" || head == "cflat_" || head == "fflat_";
}

std::vector<LetterWord> cullnotes(const std::vector<LetterWord>& database_) {
    using Key = std::tuple<int, int, int>; // start cell and direction
    std::map<Key, size_t> longest;
    for (const LetterWord& w : database_)
        if (isnotename(w.word)) {
            size_t& len = longest[{w.x, w.y, w.dir}];
            len = std::max(len, w.word.size());
        }
    std::vector<LetterWord> out;
    for (const LetterWord& w : database_) {
        if (isnotename(w.word) && w.word.size() < longest[{w.x, w.y, w.dir}]) continue;
        out.push_back(w);
    }
    return out;
}

} // namespace rg
