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
#include <charconv>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace rg {

LetterUnitsState g_letterunits;

namespace {

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// "text_rock" -> "rock"; "text_" itself and other names stay.
std::string withouttextprefix(const std::string& name) {
    if (name.size() > 5 && startswith(name, "text_")) return name.substr(5);
    return name;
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

// The words of a sorted set that begin with prefix, handed to f one by one.
template <typename F>
void eachwithprefix(const std::set<std::string>& words, const std::string& prefix, F f) {
    for (auto it = words.lower_bound(prefix); it != words.end() && startswith(*it, prefix); ++it)
        f(*it);
}

// Compares a text with one kind of word (step 2 or 3 of the match).
void matchwords(const std::set<std::string>& words, const std::string& text, bool branching,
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

// Reads the run's cells under every combination of stacked letters, the first cell's letter
// turning fastest.
class RunReader {
  public:
    RunReader(int x, int y, int dir, const std::vector<const std::vector<LetterHere>*>& cells,
              const LetterDictionary& dict, std::vector<LetterWord>& database)
        : x_(x), y_(y), dir_(dir), step_(dirs[static_cast<size_t>(dir - 1)]), cells_(cells),
          dict_(dict), database_(database) {}

    // What a combination reads up to a cell depends only on its letters up to that cell, and
    // a combination whose letters up to a cell are those of an earlier one records nothing
    // new there. So each combination is read from the first cell where it differs from every
    // earlier one, on from the reading it shares with them up to that cell.
    void readall(long long combinations) {
        const size_t n = cells_.size();
        divisors_.assign(n, 1);
        std::vector<long long> upto(n); // combinations of the letters up to each cell
        for (size_t p = 0; p < n; ++p) {
            if (p > 0) divisors_[p] = upto[p - 1];
            upto[p] = divisors_[p] * static_cast<long long>(cells_[p]->size());
        }
        std::vector<std::vector<RunState>> shared(n > 0 ? n - 1 : 0);
        for (size_t p = 0; p + 1 < n; ++p)
            shared[p].resize(static_cast<size_t>(upto[p]));
        for (long long k = 0; k < combinations; ++k) {
            size_t first = 0;
            while (upto[first] <= k)
                ++first;
            RunState state;
            if (first > 0) state = shared[first - 1][static_cast<size_t>(k % upto[first - 1])];
            for (size_t p = first; p < n; ++p) {
                readcell(state, p, k);
                if (p + 1 < n) shared[p][static_cast<size_t>(k)] = state;
            }
        }
    }

  private:
    // A combination's reading after a cell. The letters of a word are those of the
    // combination from its start cell on; the main word's text is kept, as a fresh start
    // keeps only the last character of the text before.
    struct RunState {
        std::string maintext;
        int mainstart = 0;
        std::vector<int> branches; // start cells of the branch words
    };

    const LetterHere& letterof(size_t p, long long combination) const {
        const std::vector<LetterHere>& cell = *cells_[p];
        const long long count = static_cast<long long>(cell.size());
        return cell[static_cast<size_t>((combination / divisors_[p]) % count)];
    }

    void readcell(RunState& state, size_t p, long long combination) {
        const LetterHere& here = letterof(p, combination);
        const LetterHere* previous = p > 0 ? &letterof(p - 1, combination) : nullptr;
        const int pos = static_cast<int>(p);
        state.maintext += here.letter;
        pair_.clear();
        if (previous) {
            pair_ += previous->letter;
            pair_ += here.letter;
        }
        const LetterMatch& match = matchof(state.maintext, pos, pair_, true);
        if (!match.branch.empty()) state.branches.push_back(pos - 1);
        extendbranches(state.branches, pos, combination);
        if (!match.found) {
            state.maintext.erase(0, state.maintext.size() - 1);
            state.mainstart = pos;
        } else {
            for (const SpelledWord& w : match.words)
                record(w, state.mainstart, pos, combination);
        }
    }

    // Branches that stop matching are dropped: a dead branch records nothing more.
    void extendbranches(std::vector<int>& branches, int pos, long long combination) {
        size_t alive = 0;
        for (int start : branches) {
            text_.clear();
            for (int q = start; q <= pos; ++q)
                text_ += letterof(static_cast<size_t>(q), combination).letter;
            const LetterMatch& match = matchof(text_, pos, "", false);
            if (!match.found) continue;
            for (const SpelledWord& w : match.words)
                record(w, start, pos, combination);
            branches[alive++] = start;
        }
        branches.resize(alive);
    }

    // The combinations spell the same few texts again and again: each is matched once per
    // run. The match depends on the position only through whether it may branch.
    const LetterMatch& matchof(const std::string& text, int pos, const std::string& pair,
                               bool mainbranch) {
        const bool branching = pos > 0 && text.size() >= 2 && mainbranch;
        auto& table = branching ? branching_ : plain_;
        const std::string* key = &text;
        if (branching) {
            key_ = text;
            key_ += '\0';
            key_ += pair;
            key = &key_;
        }
        auto it = table.find(*key);
        if (it == table.end())
            it = table.emplace(*key, findletterwords(text, pos, pair, mainbranch, &dict_)).first;
        return it->second;
    }

    // The first combination that spells a word at a position supplies its letters.
    void record(const SpelledWord& w, int q, int last, long long combination) {
        if (!recorded_.insert({w.word, q}).second) return;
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
            ids->push_back(letterof(static_cast<size_t>(c), combination).id);
        lw.ids = std::move(ids);
        database_.push_back(std::move(lw));
    }

    int x_, y_, dir_;
    Vec2 step_;
    const std::vector<const std::vector<LetterHere>*>& cells_;
    const LetterDictionary& dict_;
    std::vector<LetterWord>& database_;
    std::vector<long long> divisors_; // combinations of the cells before each cell
    // Matches by text, and by text and pair where the text may branch.
    std::unordered_map<std::string, LetterMatch> plain_, branching_;
    std::string key_, pair_, text_;                  // reused for every cell
    std::set<std::pair<std::string, int>> recorded_; // (word, position) for the whole run
};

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
    LetterDictionary dict;
    for (const auto& [name, cls] : g_load.unitreference)
        dict.known.insert(withouttextprefix(name));
    for (const std::string& word : g_load.cobjects)
        dict.custom.insert(withouttextprefix(word));
    return dict;
}

void formlettermap() {
    g_letterunits.letterunits_map.clear();
    if (g_units.letterunits.empty()) return;
    const LetterMap lettermap = buildlettermap();
    const LetterDictionary dict = letterdictionary();
    std::vector<LetterWord> database;
    const int roomsizex = g_load.roomsizex > 0 ? g_load.roomsizex : 1;
    for (const auto& [tile, letters] : lettermap) {
        const int x = tile % roomsizex;
        const int y = tile / roomsizex;
        bool customhere = false;
        if (g_load.cobjects_set)
            for (const LetterHere& l : letters)
                customhere = customhere || dict.custom.count(l.letter) != 0;
        for (int dir = 1; dir <= 2; ++dir)
            if (runstarts(lettermap, x, y, dir, customhere))
                formletterunits(x, y, lettermap, dir, database, &dict);
    }
    if (g_load.unitreference.count("text_play")) database = cullnotes(database);
    for (const LetterWord& w : database)
        fileword(w);
}

std::vector<LetterWord>& formletterunits(int x, int y, const LetterMap& lettermap, int dir,
                                         std::vector<LetterWord>& database_,
                                         const LetterDictionary* dictionary) {
    if (dir != 1 && dir != 2) return database_;
    LetterDictionary own;
    if (!dictionary) {
        own = letterdictionary();
        dictionary = &own;
    }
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
            return database_;
        }
    }
    if (cells.empty()) return database_;
    RunReader reader(x, y, dir, cells, *dictionary, database_);
    reader.readall(combinations);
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
