#include "rules/grammar.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/unitmap.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>
#include <unordered_set>
#include <variant>

namespace rg {

namespace {

// More start records than this in one rebuild end the level.
constexpr int START_LIMIT = 5000;

constexpr int STOPPED = -1;

// Keys are packed into short strings (a byte per variant choice in the common case): the
// parsed set and the final key set are looked up for every start and every final.
void packint(std::string& key, unsigned v) {
    while (v >= 0x80) {
        key.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    key.push_back(static_cast<char>(v));
}

// The tile comes first in four bytes, high byte first: the keys then sort in tile order, in
// which the starts are mostly read, so the sorted key lists mostly grow at their end.
std::string ruleskey(int tile, int dir, const std::vector<int>& id, size_t from, size_t to) {
    std::string key;
    const auto t = static_cast<std::uint32_t>(tile + 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        key.push_back(static_cast<char>((t >> shift) & 0xff));
    packint(key, static_cast<unsigned>(dir));
    for (size_t i = from; i < to; ++i)
        packint(key, static_cast<unsigned>(id[i]));
    return key;
}

int tileof(ObjectId id) {
    const ObjectRecord* r = getobject(id);
    if (!r) return -1;
    return tileid(static_cast<int>(r->values[XPOS]), static_cast<int>(r->values[YPOS]));
}

// What a verb or condition admits as its arguments.
struct WordArgs {
    bool found = false;
    unsigned types = 0; // bit per word type
    std::vector<std::string> extra;
};

struct Arg {
    std::string_view name;
    bool negated = false; // after a NOT: the word is "not " and the name
    std::span<const ObjectId> ids;
    std::string word() const {
        std::string w;
        spell(w);
        return w;
    }
    // The word into a string that keeps its room.
    void spell(std::string& out) const {
        out.assign(negated ? "not " : "");
        out.append(name);
    }
};
// A verb or a condition word; its arguments are those of Gathered::args that name it.
struct Head {
    Arg word;
    bool verb = false;
};

// What one final gathers for its rules.
struct Gathered {
    std::vector<Arg> subjects;
    std::vector<Head> heads;                  // verbs and conditions in reading order
    std::vector<std::pair<size_t, Arg>> args; // the head each argument belongs to
    std::vector<std::span<const ObjectId>> credited, held;
    // The group new arguments join: the subjects, the last verb or the last condition.
    enum class Group { Subjects, Verb, Cond } group = Group::Subjects;
    size_t lastverb = 0, lastcond = 0;
    void clear() {
        subjects.clear();
        heads.clear();
        args.clear();
        credited.clear();
        held.clear();
        group = Group::Subjects;
    }
    void add(const Arg& a) {
        if (group == Group::Subjects)
            subjects.push_back(a);
        else
            args.emplace_back(group == Group::Verb ? lastverb : lastcond, a);
    }
};

// Where the key stands or would stand in a sorted list. The keys come mostly in tile order,
// so a key past the last one is placed without a search.
std::vector<std::string>::iterator placeof(std::vector<std::string>& keys, const std::string& key) {
    if (keys.empty() || keys.back() < key) return keys.end();
    return std::lower_bound(keys.begin(), keys.end(), key);
}

bool isat(const std::vector<std::string>& keys, std::vector<std::string>::iterator at,
          const std::string& key) {
    return at != keys.end() && *at == key;
}

// Enters the key into a sorted list; false when it was there.
bool enter(std::vector<std::string>& keys, std::string&& key) {
    const auto at = placeof(keys, key);
    if (isat(keys, at, key)) return false;
    keys.insert(at, std::move(key));
    return true;
}

bool holds(const std::vector<std::string>& keys, const std::string& key) {
    return std::binary_search(keys.begin(), keys.end(), key);
}

struct Docode {
    std::vector<StartRecord>& starts;
    std::vector<std::string>& parsed;    // position key and direction, sorted
    std::vector<std::string>& finalkeys; // finals already made, sorted
    SentenceReadings& readings;          // of the start being parsed
    const WordUnitResult* wordunitresult = nullptr;
    // The verbs and conditions met, with what each admits: a level uses a handful of them, so
    // a walk that compares lengths first finds one sooner than a hash does.
    std::deque<std::pair<std::string, WordArgs>> args{};
    Gathered gathered{};      // one final's at a time, its lists kept from final to final
    IdLists condids{}, ids{}; // one rule's ids at a time, copied into its record
    Triple triple{};          // one rule's words at a time, copied into its record
};

const WordArgs& argsof(Docode& run, std::string_view word) {
    for (const auto& [name, found] : run.args)
        if (name == word) return found;
    WordArgs a;
    auto cls = g_load.unitreference.find("text_" + std::string(word));
    if (cls != g_load.unitreference.end()) {
        a.found = true;
        std::vector<int> types{WORD_NOUN};
        FieldValue argtype = getactualdata(cls->second, "argtype");
        if (auto* t = std::get_if<std::vector<int>>(&argtype)) types = *t;
        for (int t : types)
            if (t >= 0 && t < 32) a.types |= 1u << t;
        FieldValue extra = getactualdata(cls->second, "argextra");
        if (auto* e = std::get_if<std::vector<std::string>>(&extra)) a.extra = *e;
    }
    // A deque: the entries handed out stay where they are as others come.
    return run.args.emplace_back(word, std::move(a)).second;
}

// ---- Parsing one reading ---------------------------------------------------------------------

struct Parse {
    int state = 0;
    int prevstate = 0; // the state the current one was entered from (NOT leaves it)
    int prev = WORD_NOUN;
    bool verb = false;       // a verb was read
    bool verbortail = false; // a verb, or a condition after the first noun run
    bool argument = false;   // a word was read where an argument was expected
    bool incond = false;
    int notpos = 0;                // the remembered NOT, 0 when none
    int lastpos = 0, lasttype = 0; // the last word before a run of NOTs
    bool realstart = false;
};

bool isargword(int type) {
    return type == WORD_NOUN || type == WORD_PROPERTY || type == WORD_CUSTOM;
}

// The grammar's transition for one word; sets the flags the table names.
int transition(Parse& p, int type, bool last) {
    switch (p.state) {
    case 0:
        if (type == WORD_NOUN) return 2;
        if (type == WORD_PREFIX) return 1;
        if (type == WORD_NOT) return 0;
        return STOPPED;
    case 1:
        if (type == WORD_NOUN) return 2;
        if (type == WORD_AND) return 6;
        if (type == WORD_NOT) return 1;
        return STOPPED;
    case 2:
        if (last) return STOPPED;
        if (type == WORD_VERB && p.prev != WORD_NOT &&
            (p.prevstate != 4 || p.incond || !p.argument)) {
            p.verb = p.verbortail = true;
            p.incond = false;
            return 3;
        }
        if (type == WORD_INFIX && !p.verbortail && (!p.incond || p.prevstate != 4)) {
            p.incond = true;
            return 3;
        }
        if (type == WORD_AND && p.prev != WORD_NOT) return 4;
        if (type == WORD_NOT) return 2;
        return STOPPED;
    case 3:
        p.argument = true;
        if (isargword(type)) return 5;
        if (type == WORD_NOT) return 3;
        return STOPPED;
    case 4:
        if (type == WORD_NOUN) return 2;
        if ((type == WORD_PROPERTY || type == WORD_CUSTOM) && p.argument) return 2;
        if (type == WORD_VERB && p.argument && !p.incond && p.prev != WORD_NOT) {
            p.verb = p.verbortail = true;
            return 3;
        }
        if (type == WORD_INFIX && !p.verb && (p.prev != WORD_AND || p.incond)) {
            p.incond = p.verbortail = true;
            return 3;
        }
        if (type == WORD_NOT) return 4;
        return STOPPED;
    case 5:
        if (last) return STOPPED;
        if (type == WORD_VERB && p.incond && p.prev != WORD_NOT) {
            p.verb = p.verbortail = true;
            p.incond = false;
            return 3;
        }
        if (type == WORD_AND && p.prev != WORD_NOT) return 4;
        if (type == WORD_NOT) return 5;
        return STOPPED;
    case 6:
        if (type == WORD_PREFIX) return 1;
        if (type == WORD_NOT) return 6;
        return STOPPED;
    default:
        return STOPPED;
    }
}

void reparse(Docode& run, const VariantPtr& v, int position, int dir) {
    const SentenceWord& w = *v->words[static_cast<size_t>(position - 1)];
    StartRecord s;
    s.ids.assign(w.ids.begin(), w.ids.end());
    s.dir = dir;
    s.width = w.width;
    s.name = w.name;
    s.type = w.type;
    s.sentence = v;
    s.position = position;
    s.variantid.assign(v->id.begin() + (position - 1), v->id.end());
    run.starts.push_back(std::move(s));
}

// Where a broken sentence is read again (cases A to F).
void queuereparse(Docode& run, const VariantPtr& v, const Parse& p, int from, int stop, int dir) {
    const int type = v->words[static_cast<size_t>(stop - 1)]->type;
    if (stop == from) {
        reparse(run, v, stop + 1, dir);
        return;
    }
    const bool afternoun = p.prev == WORD_NOUN;
    if (p.notpos > 0 && p.realstart && p.notpos != 1 && (type != WORD_INFIX || afternoun) &&
        (type != WORD_VERB || afternoun)) {
        reparse(run, v, p.notpos, dir);
        const size_t next = static_cast<size_t>(stop);
        if (next < v->words.size() && type != WORD_PREFIX) {
            const int t = v->words[next]->type;
            if (t == WORD_NOUN || t == WORD_PREFIX || t == WORD_NOT) reparse(run, v, stop, dir);
        }
        return;
    }
    if (afternoun && (type == WORD_VERB || type == WORD_INFIX)) {
        reparse(run, v, stop - 1, dir);
        return;
    }
    if (p.lasttype == WORD_NOUN && p.lastpos > 0 && p.prev == WORD_NOT && type != WORD_VERB &&
        type != WORD_PROPERTY) {
        reparse(run, v, p.lastpos, dir);
        return;
    }
    reparse(run, v, stop, dir);
}

// Enters the final's key; a final made before under the same key is dropped.
void keyfinal(Docode& run, Final& final, const Variant& v, int tile, int dir, int from, int to) {
    if (final.size() < 3) return;
    if (!enter(run.finalkeys,
               ruleskey(tile, dir, v.id, static_cast<size_t>(from - 1), static_cast<size_t>(to))))
        final.clear();
}

void parsevariant(Docode& run, const VariantPtr& vp, int from, int tile, int dir, Final& final) {
    const Variant& v = *vp;
    const int n = static_cast<int>(v.words.size());
    final.reserve(static_cast<size_t>(std::max(0, n - from + 1)));
    Parse p;
    for (int pos = from; pos <= n; ++pos) {
        const SentenceWord& w = *v.words[static_cast<size_t>(pos - 1)];
        const bool last = pos == n;
        if (w.type == WORD_LETTER) { // a lone letter changes nothing
            final.push_back({&w, pos});
            if (last) keyfinal(run, final, v, tile, dir, from, pos);
            continue;
        }
        const int next = transition(p, w.type, last);
        if (next != STOPPED && w.type != WORD_NOT) p.prevstate = p.state;
        bool stopped = next == STOPPED;
        if (!stopped) {
            p.state = next;
            if (p.state > 0) p.realstart = true;
            if (w.type == WORD_NOT) {
                if (p.notpos == 0 || p.prev == WORD_NOUN) p.notpos = pos;
            } else if (w.type != WORD_NOUN) {
                p.notpos = 0;
            }
            if (pos > from && p.prev != WORD_NOT) {
                p.lastpos = pos - 1;
                p.lasttype = p.prev;
            }
            if (w.type == WORD_AND && p.prev == WORD_NOT) stopped = true;
        }
        if (!stopped) {
            final.push_back({&w, pos});
            if (last) keyfinal(run, final, v, tile, dir, from, pos);
            p.prev = w.type;
            continue;
        }
        if (w.type == WORD_NOUN && p.prev == WORD_NOUN) p.notpos = 0;
        keyfinal(run, final, v, tile, dir, from, pos - 1);
        if (!last) queuereparse(run, vp, p, from, pos, dir);
        return;
    }
}

// ---- Rule making -------------------------------------------------------------------------------

bool sameids(const Final& a, const Final& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!std::ranges::equal(a[i].word->ids, b[i].word->ids)) return false;
    return true;
}

// Walks the final's words into subjects, verbs with their arguments and conditions with
// their parameters; returns the number of words walked.
size_t gather(Docode& run, const Final& final, const VariantPtr& v, int dir, Gathered& g) {
    unsigned admitted = 1u << WORD_NOUN;
    const std::vector<std::string>* extra = nullptr;
    bool negated = false;
    for (size_t i = 0; i < final.size(); ++i) {
        const SentenceWord& e = *final[i].word;
        const Arg word{e.name, negated, e.ids};
        const bool head = e.type == WORD_VERB || e.type == WORD_PREFIX || e.type == WORD_INFIX;
        if (head && i + 1 < final.size()) {
            const WordArgs& a = argsof(run, e.name);
            if (!a.found) {
                host_alert("No object found for " + std::string(e.name) + "!");
                return i + 1;
            }
            const bool verb = e.type == WORD_VERB;
            (verb ? g.lastverb : g.lastcond) = g.heads.size();
            g.heads.push_back({word, verb});
            if (verb) {
                admitted = a.types;
                extra = nullptr;
                g.group = Gathered::Group::Verb;
            } else if (e.type == WORD_PREFIX) {
                admitted = 1u << WORD_NOUN;
                extra = nullptr;
            } else {
                admitted = a.types;
                extra = &a.extra;
                g.group = Gathered::Group::Cond;
            }
        } else if (e.type == WORD_NOT || e.type == WORD_AND) {
            g.held.push_back(e.ids);
        } else if (isargword(e.type)) {
            const bool ok =
                (admitted & (1u << e.type)) ||
                (extra && std::find(extra->begin(), extra->end(), e.name) != extra->end());
            if (!ok) {
                reparse(run, v, final[i].position, dir);
                run.starts.back().ids.resize(1);
                return i + 1;
            }
            g.add(word);
        }
        if (e.type == WORD_NOT) {
            negated = !negated;
        } else {
            negated = false;
            // An AND waits, like a NOT, for a later word to confirm it: a dangling one joins
            // no rule.
            if (e.type != WORD_AND) {
                g.credited.insert(g.credited.end(), g.held.begin(), g.held.end());
                g.held.clear();
            }
        }
    }
    return final.size();
}

void makerules(Docode& run, const Final& final, const VariantPtr& v, int dir) {
    Gathered& g = run.gathered;
    g.clear();
    const size_t walked = gather(run, final, v, dir, g);
    if (g_load.generaldata && g_load.generaldata->flags[LOGGING]) {
        std::string text;
        for (size_t i = 0; i < walked; ++i) {
            text += final[i].word->name;
            text += ' ';
        }
        rulelog(final, text);
    }
    const auto isverb = [](const Head& h) { return h.verb; };
    if (g.subjects.empty() || std::none_of(g.heads.begin(), g.heads.end(), isverb)) return;

    CondList condlist;
    IdLists& condids = run.condids;
    condids.clear();
    for (size_t c = 0; c < g.heads.size(); ++c) {
        const Head& head = g.heads[c];
        if (head.verb) continue;
        Condition rec{head.word.word(), {}};
        condids.push_back(head.word.ids);
        for (const auto& [owner, p] : g.args)
            if (owner == c) {
                rec.params.push_back(p.word());
                condids.push_back(p.ids);
            }
        condlist.push_back(std::move(rec));
    }
    IdLists& ids = run.ids;
    Triple& triple = run.triple;
    for (const Arg& s : g.subjects) {
        s.spell(triple[0]);
        for (size_t h = 0; h < g.heads.size(); ++h) {
            const Head& vb = g.heads[h];
            if (!vb.verb) continue;
            vb.word.spell(triple[1]);
            for (const auto& [owner, a] : g.args) {
                if (owner != h) continue;
                a.spell(triple[2]);
                ids.clear();
                ids.push_back(s.ids);
                ids.push_back(vb.word.ids);
                ids.push_back(a.ids);
                for (const auto& c : g.credited)
                    ids.push_back(c);
                ids.append(condids);
                addoption(triple, condlist, ids);
            }
        }
    }
}

// ---- The start loop ----------------------------------------------------------------------------

// False when the level is being wiped and the parse must stop.
bool parsestart(Docode& run, size_t index) {
    // The list grows below: what is needed of the record is taken first.
    const StartRecord& rec = run.starts[index];
    if (rec.ids.empty()) return true;
    const ObjectId first = rec.ids.front();
    const int dir = rec.dir, from = rec.sentence ? rec.position : 1;
    const VariantPtr sentence = rec.sentence;
    const int tile = tileof(first);
    std::string here = ruleskey(tile, 0, rec.variantid, 0, rec.variantid.size());
    here.push_back(static_cast<char>(dir));
    const auto at = placeof(run.parsed, here);
    if (isat(run.parsed, at, here)) return true;
    if (index + 1 >= static_cast<size_t>(START_LIMIT)) {
        std::string other = here;
        other.back() = static_cast<char>(dir == READ_RIGHT ? READ_DOWN : READ_RIGHT);
        if (holds(run.parsed, other)) return true;
    }
    run.parsed.insert(at, std::move(here));

    SentenceReadings& r = run.readings;
    std::vector<VariantPtr>& variants = r.variants;
    std::vector<Final>& finals = r.finals;
    int length = 3;
    if (!sentence) {
        calculatesentences(first, dir, run.wordunitresult, r);
        if (r.destroyed) return false;
        for (StartRecord& s : r.newstarts)
            run.starts.push_back(std::move(s));
        length = r.length;
    } else {
        variants.assign(1, sentence);
        finals.resize(1);
        finals.front().clear();
    }
    if (length > 2)
        for (size_t i = 0; i < variants.size(); ++i)
            parsevariant(run, variants[i], from, tile, dir, finals[i]);

    for (size_t i = 0; i < finals.size(); ++i) {
        if (finals[i].size() < 3) continue;
        bool later = false;
        for (size_t j = i + 1; j < finals.size() && !later; ++j)
            later = sameids(finals[j], finals[i]);
        if (!later) makerules(run, finals[i], variants[i], dir);
    }
    return true;
}

} // namespace

void docode(std::vector<StartRecord>& firstwords, const WordUnitResult* wordunitresult) {
    RebuildTables& tables = g_rules.tables;
    tables.parsed.clear();
    tables.finalkeys.clear();
    // Readings the last rebuild left let go of their cells, so that both are taken again.
    tables.variants.eachfree([](Variant& v) { v.cells.reset(); });
    Docode run{firstwords, tables.parsed, tables.finalkeys, tables.readings, wordunitresult};
    for (size_t i = 0; i < firstwords.size(); ++i) {
        if (static_cast<int>(i) + 1 > START_LIMIT) {
            host_alert("Level destroyed - firstwords run too many times");
            destroylevel("toocomplex");
            return;
        }
        if (!parsestart(run, i)) return;
    }
}

} // namespace rg
