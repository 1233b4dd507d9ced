#include "rules/rules.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/random.hpp"
#include "level/syntax.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/grammar.hpp"
#include "rules/groups.hpp"
#include "rules/letterunits.hpp"
#include "rules/postrules.hpp"
#include "rules/subrules.hpp"
#include "rules/tools.hpp"
#include "rules/wordunits.hpp"
#include "turn/blocks.hpp"
#include "turn/effects.hpp"
#include "turn/vision.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace rg {

RulesState g_rules;

namespace {

struct Step {
    int x = 0, y = 0;
};

// Reading right steps along x, reading down along y; anything else does not move.
Step stepof(int dir) {
    if (dir == READ_RIGHT) return {1, 0};
    if (dir == READ_DOWN) return {0, 1};
    return {0, 0};
}

int cellx(const ObjectRecord& u) {
    return static_cast<int>(u.values[XPOS]);
}
int celly(const ObjectRecord& u) {
    return static_cast<int>(u.values[YPOS]);
}

// Asked of every unit on a cell read: the type is compared as four bytes, without a call.
bool istextunit(const ObjectRecord& u) {
    const std::string& type = u.strings[UNITTYPE];
    return type.size() == 4 && std::memcmp(type.data(), "text", 4) == 0;
}

// Whether a unit that is not text reads as a word now: by its WORD result when it has one,
// else by the conditions of its own WORD entries.
bool wordunitreads(ObjectId id, const WordUnitResult* wur) {
    if (wur) {
        auto it = wur->find(id);
        if (it != wur->end()) return it->second == 1;
    }
    for (const WordUnit& w : g_rules.wordunits)
        if (w.id == id && testcond(w.conds, id)) return true;
    return false;
}

// Whether a unit on the cell reads as a word; letter units and dead units only flag the cell.
bool unitreads(const ObjectRecord& r, const WordUnitResult* wur, bool& letters) {
    if (static_cast<int>(r.values[TYPE]) == WORD_LETTER || r.flags[DEAD]) {
        letters = true;
        return false;
    }
    if (istextunit(r)) return true;
    return !g_rules.wordunits.empty() && wordunitreads(r.fixed, wur);
}

// Whether a letter word filed at cell (x, y) is read there from unit u in direction d.
bool letterwordreads(const LetterWord& w, const ObjectRecord& u, int x, int y, int d,
                     bool ignore_end) {
    if (w.dir != d) return false;
    if (w.width <= 1) return true;
    if (ignore_end && (x != w.x || y != w.y)) return false;
    // Reading from inside the word, past its first letter, does not see it.
    const int along = d == READ_RIGHT ? cellx(u) : celly(u);
    const int first = d == READ_RIGHT ? w.x : w.y;
    return !(along > first && along < first + w.width);
}

std::string_view withouttextprefix(std::string_view word) {
    if (word.substr(0, 5) == "text_") word.remove_prefix(5);
    return word;
}

const std::vector<LetterWord>* letterwordsat(int tile) {
    if (g_letterunits.letterunits_map.empty()) return nullptr;
    auto it = g_letterunits.letterunits_map.find(tile);
    return it == g_letterunits.letterunits_map.end() ? nullptr : &it->second;
}

const CellUnits* unitsat(int tile) {
    auto it = g_unitmap.unitmap.find(tile);
    return it == g_unitmap.unitmap.end() ? nullptr : &it->second;
}

// Appends the words of the units on the tile that read as words, in the order of the unit
// map; returns whether the tile holds a letter unit or a dead unit.
bool readunits(int tile, const WordUnitResult* wur, std::vector<SentenceWord>& out) {
    bool letters = false;
    if (const auto* here = unitsat(tile)) {
        for (ObjectId id : *here) {
            const ObjectRecord* r = getobject(id);
            if (!r || !unitreads(*r, wur, letters)) continue;
            const std::string& name = istextunit(*r) ? r->strings[NAME] : r->strings[UNITNAME];
            out.push_back({name, static_cast<int>(r->values[TYPE]), {&r->fixed, 1}, 1});
        }
    }
    return letters;
}

// The start search only asks whether a cell has any readable word.
bool anyreadable(const ObjectRecord& u, int ox, int oy, int d, const WordUnitResult* wur) {
    const int x = cellx(u) + ox, y = celly(u) + oy;
    const int tile = tileid(x, y);
    bool letters = false;
    if (const auto* here = unitsat(tile))
        for (ObjectId id : *here)
            if (const ObjectRecord* r = getobject(id); r && unitreads(*r, wur, letters))
                return true;
    if (const auto* words = letterwordsat(tile))
        for (const LetterWord& w : *words)
            if (letterwordreads(w, u, x, y, d, false)) return true;
    return false;
}

bool earlyendpair(int before, int now) {
    return (before == WORD_NOUN && now == WORD_NOUN) || (before == WORD_VERB && now == WORD_VERB) ||
           (before == WORD_PROPERTY && now == WORD_PROPERTY) ||
           (before == WORD_PROPERTY && now == WORD_NOUN);
}

StartRecord startof(const SentenceWord& w, int dir) {
    StartRecord s;
    s.ids.assign(w.ids.begin(), w.ids.end());
    s.dir = dir;
    s.width = w.width;
    s.name = w.name;
    s.type = w.type;
    return s;
}

// Every reading of the taken cells into `out`: the odometer over the cells with several words,
// the one nearest the start turning fastest. An empty cell holds only letters and ends a
// reading.
void formvariants(const std::shared_ptr<const ReadCells>& cells, int count,
                  std::vector<VariantPtr>& out) {
    out.reserve(static_cast<size_t>(count));
    std::vector<size_t> choicepoints;
    std::vector<int> choice;
    if (count > 1) { // a single reading takes the first word of every cell
        for (size_t i = 0; i < cells->size(); ++i)
            if (cells->cell(i).size() > 1) choicepoints.push_back(i);
        choice.assign(cells->size(), 0);
    }
    for (int n = 0; n < count; ++n) {
        const std::shared_ptr<Variant> v = g_rules.tables.variants.take();
        v->cells = cells;
        v->words.clear();
        v->id.clear();
        for (size_t i = 0; i < cells->size();) {
            const std::span<const SentenceWord> words = cells->cell(i);
            if (words.empty()) break;
            const int chosen = choice.empty() ? 0 : choice[i];
            const SentenceWord& w = words[static_cast<size_t>(chosen)];
            v->words.push_back(&w);
            v->id.push_back(chosen);
            i += static_cast<size_t>(std::max(1, w.width));
        }
        out.push_back(v);
        for (size_t cp : choicepoints) {
            if (++choice[cp] < static_cast<int>(cells->cell(cp).size())) break;
            choice[cp] = 0;
        }
    }
}

// The readable words of the cell at offset (ox, oy) from u, units first, then letter words;
// returns whether the cell holds a letter unit or a dead unit.
bool readcell(const ObjectRecord& u, int ox, int oy, int d, bool ignore_end,
              const WordUnitResult* wur, std::vector<SentenceWord>& out) {
    const int x = cellx(u) + ox, y = celly(u) + oy;
    const int tile = tileid(x, y);
    const bool letters = readunits(tile, wur, out);
    if (const auto* words = letterwordsat(tile))
        for (const LetterWord& w : *words)
            if (w.ids && letterwordreads(w, u, x, y, d, ignore_end))
                out.push_back({withouttextprefix(w.word), w.type, *w.ids, w.width});
    return letters;
}

// ---- The rebuild -----------------------------------------------------------------------------

struct StartSearch {
    // The records from the first on are this search's; those after, the last rebuild's,
    // are filled again (their lists keep their room) and the rest cut off when it ends.
    std::vector<StartRecord>& starts;
    std::vector<std::pair<int, unsigned>>& used; // tile id -> bit per reading direction, sorted
    size_t found = 0;
};

auto usedentry(std::vector<std::pair<int, unsigned>>& used, int tile) {
    return std::lower_bound(used.begin(), used.end(), tile,
                            [](const std::pair<int, unsigned>& e, int t) { return e.first < t; });
}

// The reading directions already started from the tile, a bit each.
unsigned usedbits(StartSearch& search, int tile) {
    const auto it = usedentry(search.used, tile);
    return it != search.used.end() && it->first == tile ? it->second : 0;
}

// A start from the tile in direction dir: a record with nothing read yet.
StartRecord& addstart(StartSearch& search, int tile, int dir) {
    auto it = usedentry(search.used, tile);
    if (it == search.used.end() || it->first != tile) it = search.used.insert(it, {tile, 0});
    it->second |= 1u << dir;
    if (search.found == search.starts.size()) search.starts.emplace_back();
    StartRecord& s = search.starts[search.found++];
    s.ids.clear();
    s.dir = dir;
    s.width = 1;
    s.name.clear();
    s.type = 0;
    s.sentence.reset();
    s.position = 1;
    s.variantid.clear();
    return s;
}

// Text and WORD units: a start where nothing readable stands before and something after.
void findunitstarts(StartSearch& search, const std::vector<ObjectId>& checklist,
                    const WordUnitResult& wur) {
    for (ObjectId id : checklist) {
        ObjectRecord* u = getobject(id);
        if (!u) continue;
        setcolour(*u, false);
        const int tile = tileid(cellx(*u), celly(*u));
        if (usedbits(search, tile) != 0 || static_cast<int>(u->values[TYPE]) == WORD_LETTER ||
            u->flags[DEAD])
            continue;
        for (int dir : {READ_RIGHT, READ_DOWN}) {
            const Step s = stepof(dir);
            if (anyreadable(*u, -s.x, -s.y, dir, &wur) || !anyreadable(*u, s.x, s.y, dir, &wur))
                continue;
            StartRecord& start = addstart(search, tile, dir);
            start.ids.push_back(id);
            start.name = u->strings[UNITNAME];
            start.type = static_cast<int>(u->values[TYPE]);
        }
    }
}

// Letter words: the same test from the first letter, the cell after being past the last one.
void findletterstarts(StartSearch& search) {
    for (const auto& [tile, words] : g_letterunits.letterunits_map) {
        for (const LetterWord& w : words) {
            const int first = tileid(w.x, w.y);
            if (first != tile || !w.ids || w.ids->empty()) continue; // a wide word is taken once
            if (usedbits(search, first) & (1u << w.dir)) continue;
            const ObjectRecord* u = getobject(w.ids->front());
            if (!u) continue;
            const Step s = stepof(w.dir);
            if (anyreadable(*u, -s.x, -s.y, w.dir, nullptr) ||
                !anyreadable(*u, s.x * w.width, s.y * w.width, w.dir, nullptr))
                continue;
            StartRecord& start = addstart(search, first, w.dir);
            start.ids.assign(w.ids->begin(), w.ids->end());
            start.width = w.width;
            start.name = w.word;
            start.type = w.type;
        }
    }
}

void rebuildlimit() {
    host_alert("Level destroyed - code() run too many times");
    destroylevel("infinity");
}

bool logging() {
    return g_load.generaldata && g_load.generaldata->flags[LOGGING];
}

// What the rebuilds asked for by a rebuild started from, in order: a rebuild reads the store
// it replaces only through its WORD units and their results.
std::vector<std::string> g_chain;

std::string chainstate(const std::string& identifier, const std::vector<WordUnit>& units,
                       const std::vector<WordUnit>& related, const WordUnitResult& wur) {
    std::string key = identifier;
    for (const std::vector<WordUnit>* list : {&units, &related}) {
        key += '|';
        for (const WordUnit& w : *list) {
            key += std::to_string(w.id);
            for (const Condition& c : w.conds) {
                key += ' ' + c.word;
                for (const std::string& p : c.params)
                    key += ',' + p;
            }
            key += ';';
        }
    }
    key += '|';
    for (const auto& [id, result] : wur)
        key += std::to_string(id) + '=' + std::to_string(result) + ';';
    return key;
}

// A chain of rebuilds that comes back to a state it started from goes round for good, so the
// count is advanced by whole rounds: the limit is reached on the same step of the round as
// rebuild by rebuild, with the same rules in the store. Mods may watch every rebuild, so with
// mods each one runs.
void skiprounds(const std::string& state) {
    if (g_mods.lua) return;
    auto it = std::find(g_chain.begin(), g_chain.end(), state);
    if (it == g_chain.end()) {
        g_chain.push_back(state);
        return;
    }
    const int round = static_cast<int>(g_chain.end() - it);
    const int rounds = std::max(0, REBUILD_LIMIT - 1 - g_rules.HACK_INFINITY) / round;
    g_rules.HACK_INFINITY += rounds * round;
    g_chain.clear();
}

// Steps 2 to 17 of a rebuild; false when the rebuild limit refused it.
bool rebuild(bool alreadyrun, bool& sound) {
    featureschanged(false);
    ++g_rules.HACK_INFINITY;
    if (logging()) g_rules.logrulelist.new_.clear();
    host_removeblockeffect(0);
    g_rules.wordrelatedunits.clear();
    do_mod_hook("rule_update", {alreadyrun});
    if (g_rules.HACK_INFINITY >= REBUILD_LIMIT) {
        rebuildlimit();
        return false;
    }

    // WORD units are judged on the rules of the previous rebuild, before the store goes.
    WordUnitsResult words = findwordunits();
    g_rules.wordunits = std::move(words.units);
    g_rules.wordrelatedunits = std::move(words.related);
    const std::string identifier = words.identifier;
    const WordUnitResult wur = wordunitresults(g_rules.wordunits);
    std::vector<ObjectId> checklist;
    checklist.reserve(g_rules.wordunits.size() + g_units.codeunits.size());
    for (const WordUnit& w : g_rules.wordunits)
        if (auto it = wur.find(w.id); it != wur.end() && it->second == 1) checklist.push_back(w.id);
    // The first rebuild of a chain may differ from those it asks for, so it starts no round.
    if (!alreadyrun)
        g_chain.clear();
    else
        skiprounds(chainstate(identifier, g_rules.wordunits, g_rules.wordrelatedunits, wur));

    resetfeatures();
    do_mod_hook("rule_baserules");
    for (const RuleTriple& t : g_load.baserulelist)
        addbaserule(t[0], t[1], t[2]);

    formlettermap();
    checklist.insert(checklist.end(), g_units.codeunits.begin(), g_units.codeunits.end());
    if (checklist.empty() && g_units.letterunits.empty()) return true; // updatecode stays 1

    {
        // No mod hook runs from here to the end of postrules, so the class colours hold; nor
        // does anything add or remove a unit while the rules are read and spread, so the
        // level's nouns hold.
        const ColourMemo colours;
        RebuildTables& tables = g_rules.tables;
        tables.used.clear();
        StartSearch search{tables.starts, tables.used};
        findunitstarts(search, checklist, wur);
        findletterstarts(search);
        tables.starts.resize(search.found);
        {
            const LevelNounsMemo nouns;
            docode(tables.starts, &wur);
            // The starts let go of the readings they held, which the next rebuild takes again.
            for (StartRecord& s : tables.starts)
                s.sentence.reset();
            subrules();
            grouprules();
        }
        sound = postrules(alreadyrun);
    }
    g_rules.updatecode = 0;
    if (findwordunits().identifier != identifier) {
        g_rules.updatecode = 1;
        code(true);
    }
    return true;
}

void afterrebuild() {
    effects_decors();
    if (g_features.featureindex.count("broken")) brokenblock();
    if (g_features.featureindex.count("3d")) updatevisiontargets();
    if (logging()) updatelogrules();
}

void rulesound() {
    const bool disabled =
        g_load.generaldata5 && g_load.generaldata5->values[LEVEL_DISABLERULEEFFECT] != 0;
    if (disabled) return;
    const int n = plainrandom(1, 5);
    host_playsound("rule" + std::to_string(n) + checkeffecthistory("rule").suffix);
}

} // namespace

// uncalled: the tests read one cell's words; the rule build reads cells through its own pass.
CodeCheckResult codecheck(ObjectId unitid, int ox, int oy, int cdir, bool ignore_end,
                          const WordUnitResult* wordunitresult) {
    CodeCheckResult out;
    if (cdir == 0) host_alert("CODECHECK - CDIR == 0 - why??");
    const ObjectRecord* u = getobject(unitid);
    if (!u) return out;
    std::vector<SentenceWord> words;
    out.letters = readcell(*u, ox, oy, cdir, ignore_end, wordunitresult, words);
    out.words.reserve(words.size());
    for (const SentenceWord& w : words)
        out.words.push_back(
            {{w.ids.begin(), w.ids.end()}, w.width, std::string(w.name), w.type, cdir});
    return out;
}

SentenceReadings calculatesentences(ObjectId unitid, int, int, int dir,
                                    const WordUnitResult* wordunitresult) {
    SentenceReadings out;
    calculatesentences(unitid, dir, wordunitresult, out);
    return out;
}

void calculatesentences(ObjectId unitid, int dir, const WordUnitResult* wordunitresult,
                        SentenceReadings& out) {
    out.variants.clear();
    out.length = out.count = 0;
    out.newstarts.clear();
    out.destroyed = false;
    const ObjectRecord* u = getobject(unitid);
    if (!u) {
        out.finals.clear();
        return;
    }
    const Step s = stepof(dir);
    g_rules.tables.cells.rewind();
    g_rules.tables.variants.rewind();
    const std::shared_ptr<ReadCells> cells = g_rules.tables.cells.take();
    // The cells' words go into one list as they are read; a cell that is not taken is cut off.
    std::vector<SentenceWord>& read = cells->words;
    read.clear();
    cells->ends.clear();
    bool leading = true, verbseen = false, nounseen = false;
    int countdown = 0;
    bool haveprev = false, prevnarrow = false;
    int prevshared = -1; // the previous cell's common word type, -1 when its words differ
    long long count = 1;

    for (int k = 0; s.x != 0 || s.y != 0 || k == 0; ++k) {
        const size_t begin = read.size();
        const bool letters = readcell(*u, s.x * k, s.y * k, dir, true, wordunitresult, read);
        const std::span<SentenceWord> words(read.data() + begin, read.size() - begin);
        if (words.empty()) {
            if (!letters) break;
            if (!leading) cells->ends.push_back(begin); // letters only: a reading ends here
            continue;
        }
        int shared = words.front().type;
        int width = 1;
        for (const SentenceWord& w : words) {
            if (w.type != shared) shared = -1;
            width = std::max(width, w.width);
            verbseen = verbseen || w.type == WORD_VERB;
            nounseen = nounseen || w.type == WORD_NOUN;
            if (w.type == WORD_NOUN || w.type == WORD_PREFIX || w.type == WORD_NOT) leading = false;
        }
        if (width > 1) countdown = std::max(countdown, width + 1);
        if (haveprev && shared >= 0 && prevshared >= 0 && width == 1 && prevnarrow &&
            countdown == 0 && earlyendpair(prevshared, shared)) {
            out.newstarts.push_back(startof(words.front(), dir));
            read.resize(begin);
            break;
        }
        countdown = std::max(0, countdown - 1);
        haveprev = true;
        prevshared = shared;
        prevnarrow = width == 1;
        if (leading) {
            read.resize(begin);
            continue;
        }

        count *= static_cast<long long>(words.size());
        if (count >= VARIANT_LIMIT) {
            host_alert("Level destroyed - too many variants B");
            destroylevel("toocomplex");
            out.newstarts.clear();
            out.finals.clear();
            out.destroyed = true;
            return;
        }
        for (SentenceWord& w : words)
            if (w.name.starts_with("text_text_")) w.name.remove_prefix(5);
        cells->ends.push_back(read.size());
    }

    if (!verbseen || !nounseen || cells->size() < 2) {
        out.finals.clear();
        return;
    }
    out.count = static_cast<int>(count);
    out.length = static_cast<int>(cells->size()) + 1;
    formvariants(cells, out.count, out.variants);
    // One empty final per reading; the lists kept from an earlier start keep their room.
    out.finals.resize(out.variants.size());
    for (Final& f : out.finals)
        f.clear();
}

void code(bool alreadyrun) {
    g_conditions.poweredstatus.clear();
    bool sound = false;
    if (g_rules.updatecode == 1) {
        const bool built = rebuild(alreadyrun, sound);
        featureschanged(true);
        if (!built) return;
        if (!alreadyrun) afterrebuild();
        do_mod_hook("rule_update_after", {alreadyrun});
    }
    if (!alreadyrun && sound) rulesound();
}

void rulelog(const Final& sentence, const std::string& text) {
    LogRule entry;
    entry.text = text;
    if (!sentence.empty() && sentence.front().word && !sentence.front().word->ids.empty())
        if (const ObjectRecord* r = getobject(sentence.front().word->ids.front())) {
            entry.x = cellx(*r);
            entry.y = celly(*r);
        }
    g_rules.logrulelist.new_.push_back(std::move(entry));
}

void updatelogrules() {
    LogRuleList& log = g_rules.logrulelist;
    if (g_load.generaldata && g_load.generaldata->values[UPDATE] < 2) {
        auto absent = [](const LogRule& e, const std::vector<LogRule>& list) {
            return std::none_of(list.begin(), list.end(),
                                [&](const LogRule& o) { return o.text == e.text; });
        };
        auto report = [](const char* key, const LogRule& e) {
            dolog(key, "event", std::to_string(e.x) + ":" + std::to_string(e.y) + ":" + e.text);
        };
        for (const LogRule& e : log.old)
            if (absent(e, log.new_)) report("rule_remove", e);
        for (const LogRule& e : log.new_)
            if (absent(e, log.old)) report("rule_add", e);
    }
    log.old = log.new_;
    log.new_.clear();
}

} // namespace rg
