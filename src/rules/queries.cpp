#include "rules/queries.hpp"

#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <utility>

namespace rg {

namespace {

// The index list of a word; nullptr when no rule uses it. An existing but empty list (the
// ending sequence empties the one under "text") still counts as a list.
const std::vector<RulePtr>* indexed(const std::string& word) {
    if (word.empty()) return nullptr;
    auto it = g_features.featureindex.find(word);
    return it == g_features.featureindex.end() ? nullptr : &it->second;
}

// Whether each word asked for by id is filed, each answer good while its stamp is the table's: the
// table takes a new stamp whenever the store is not the one the entries were read from. A settled
// store changes its generation with every change of a rule record, and a word filed from
// outside the store's own calls changes the number of words filed.
struct FiledWords {
    struct Entry {
        bool present = false;
        unsigned stamp = 0;
    };
    std::vector<Entry> entries;
    unsigned stamp = 0;
    unsigned generation = 0;
    size_t words = 0;
};

FiledWords& filedwords() {
    static FiledWords kept;
    return kept;
}

bool startswith(const std::string& word, const std::string& prefix) {
    return word.compare(0, prefix.size(), prefix) == 0;
}

// A rule whose conditions begin with "never" is blocked and passed over unevaluated.
bool blocked(const Rule& r) {
    return !r.conds.empty() && r.conds.front().word == "never";
}

bool istriple(const Rule& r, const std::string& target, const std::string& verb,
              const std::string& effect) {
    return r.triple[0] == target && r.triple[1] == verb && r.triple[2] == effect;
}

bool holds(const CondList& conds, ObjectId id, int x, int y, const CheckedConds* cc,
           bool ignorebroken = false) {
    return testcond(conds, id, x, y, {}, 0, cc, ignorebroken);
}

FeaturePair pairof(const RulePtr& r) {
    // Shares the record's ownership so the list keeps its identity while the pair lives.
    return {r->triple[0], std::shared_ptr<const CondList>(r, &r->conds)};
}

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isdead(const ObjectRecord& unit) {
    return unit.flags[DEAD];
}

// The units of the cell, copied so that an evaluation may change the map meanwhile.
std::vector<ObjectId> unitsat(int x, int y) {
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    return it == g_unitmap.unitmap.end() ? std::vector<ObjectId>{} : it->second;
}

bool noneat(int tid) {
    auto it = g_unitmap.unitmap.find(tid);
    return it == g_unitmap.unitmap.end() || it->second.empty();
}

std::vector<ObjectId> unitsof(const std::string& name) {
    auto it = g_units.unitlists.find(name);
    return it == g_units.unitlists.end() ? std::vector<ObjectId>{} : it->second;
}

// The rules of a verb grouped by subject in index order, as getunitswithverb and
// getunitverbtargets walk them: no group or ALL subjects, no "not " effects.
struct SubjectRules {
    std::string subject;
    std::vector<std::pair<std::string, RulePtr>> rules; // effect, rule
};

std::vector<SubjectRules> verbrules(const std::string& verb) {
    std::vector<SubjectRules> out;
    const auto* list = indexed(verb);
    if (!list) return out;
    for (const RulePtr& r : *list) {
        if (blocked(*r) || r->triple[1] != verb) continue;
        const std::string& subject = r->triple[0];
        if (findnoun(subject, NounList::Brief) || startswith(r->triple[2], "not ")) continue;
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const SubjectRules& s) { return s.subject == subject; });
        if (it == out.end()) it = out.insert(out.end(), SubjectRules{subject, {}});
        it->rules.emplace_back(r->triple[2], r);
    }
    return out;
}

bool anyholds(const std::vector<RulePtr>* list, const std::string& target, const std::string& verb,
              const std::string& effect, ObjectId id, int x, int y, const CheckedConds* cc,
              bool ignorebroken) {
    if (!list) return false;
    // By index: an evaluation may not add rules, but a copy would cost on every question.
    for (size_t i = 0; i < list->size(); ++i) {
        const RulePtr r = (*list)[i];
        if (!blocked(*r) && istriple(*r, target, verb, effect) &&
            holds(r->conds, id, x, y, cc, ignorebroken))
            return true;
    }
    return false;
}

enum Fixed : unsigned char { FIXED_NO, FIXED_YES, FIXED_CONDITIONAL };
static_assert(FIXED_NO == PropertyAsker::FIXED_NONE && FIXED_YES == PropertyAsker::FIXED_ALWAYS &&
              FIXED_CONDITIONAL == PropertyAsker::FIXED_IFHOLDS);

// Whether target IS effect has an answer that needs no condition evaluated: no rule (no), or
// only rules without conditions (yes, for a unit that is not broken). The lists walked are
// those hasfeature walks.
Fixed classify(const std::string& target, const std::string& effect) {
    bool found = false, conditional = false;
    auto scan = [&](const std::vector<RulePtr>* list, const std::string& t, const std::string& e) {
        if (!list) return;
        for (const RulePtr& r : *list)
            if (!blocked(*r) && istriple(*r, t, "is", e)) {
                found = true;
                conditional = conditional || !r->conds.empty();
            }
    };
    scan(indexed(target), target, effect);
    if (startswith(target, "text_")) scan(indexed("text"), "text", effect);
    scan(indexed(effect), target, effect);
    if (startswith(effect, "text_")) scan(indexed("text"), target, "text");
    return conditional ? FIXED_CONDITIONAL : found ? FIXED_YES : FIXED_NO;
}

// The table's answer; FIXED_CONDITIONAL while the store is being rebuilt.
Fixed fixedanswer(WordId target, WordId effect) {
    if (!g_features.settled) return FIXED_CONDITIONAL;
    const std::uint64_t key = (static_cast<std::uint64_t>(target) << 32) | effect;
    auto it = g_features.fixedis.find(key);
    if (it == g_features.fixedis.end())
        it = g_features.fixedis.emplace(key, classify(wordtext(target), wordtext(effect))).first;
    return static_cast<Fixed>(it->second);
}

// The words of the properties as strings, made once: the movement asks by them in its inner
// loop.
struct PropertyWords {
    std::array<std::string, PROPERTY_COUNT> text{
        "stop",  "push",        "pull",     "swap",       "weak",       "open",
        "shut",  "phantom",     "still",    "lockedright", "lockedup",  "lockedleft",
        "lockeddown", "sleep",  "safe",     "float"};
};

const PropertyWords& propertywords() {
    static const PropertyWords words;
    return words;
}

// classify(target, p) for every property word p at once: the lists of the target (and of
// "text" for a text_ target) are walked once for all the words instead of once for each. No
// property word begins with "text_", so classify's walk for such an effect has no part here.
std::array<unsigned char, PROPERTY_COUNT> classifyrow(const std::string& target) {
    const auto& words = propertywords().text;
    std::array<bool, PROPERTY_COUNT> found{}, conditional{};
    auto note = [&](size_t i, const Rule& r) {
        found[i] = true;
        conditional[i] = conditional[i] || !r.conds.empty();
    };
    // The rules (t, "is", any property word), each noted under its word.
    auto subjectrules = [&](const std::vector<RulePtr>* list, const std::string& t) {
        if (!list) return;
        for (const RulePtr& r : *list) {
            if (blocked(*r) || r->triple[0] != t || r->triple[1] != "is") continue;
            const auto w = std::find(words.begin(), words.end(), r->triple[2]);
            if (w != words.end()) note(static_cast<size_t>(w - words.begin()), *r);
        }
    };
    subjectrules(indexed(target), target);
    if (startswith(target, "text_")) subjectrules(indexed("text"), "text");
    for (size_t i = 0; i < PROPERTY_COUNT; ++i)
        if (const auto* list = indexed(words[i]))
            for (const RulePtr& r : *list)
                if (!blocked(*r) && istriple(*r, target, "is", words[i])) note(i, *r);
    std::array<unsigned char, PROPERTY_COUNT> row{};
    for (size_t i = 0; i < PROPERTY_COUNT; ++i)
        row[i] = conditional[i] ? FIXED_CONDITIONAL : found[i] ? FIXED_YES : FIXED_NO;
    return row;
}

// Whether a rule (target, verb, effect), effect not empty, holds for the subject, every rule
// walked: hasfeature's answer once its table has none.
bool effectholds(const std::string& target, const std::string& verb, const std::string& effect,
                 ObjectId id, int x, int y, const CheckedConds* checkedconds, bool ignorebroken) {
    auto any = [&](const std::vector<RulePtr>* list, const std::string& t, const std::string& e) {
        return anyholds(list, t, verb, e, id, x, y, checkedconds, ignorebroken);
    };
    return any(indexed(target), target, effect) ||
           (startswith(target, "text_") && any(indexed("text"), "text", effect)) ||
           any(indexed(effect), target, effect) ||
           (startswith(effect, "text_") && any(indexed("text"), target, "text"));
}

} // namespace

bool filed(WordId word) {
    const FeatureState& f = g_features;
    // A rebuild in progress files words and empties lists as it goes: asked afresh.
    if (!f.settled) return indexed(wordtext(word)) != nullptr;
    FiledWords& k = filedwords();
    if (k.stamp == 0 || k.generation != f.generation || k.words != f.featureindex.size()) {
        ++k.stamp;
        k.generation = f.generation;
        k.words = f.featureindex.size();
    }
    if (k.entries.size() <= word) k.entries.resize(word + 1);
    FiledWords::Entry& e = k.entries[word];
    if (e.stamp != k.stamp) {
        e.present = indexed(wordtext(word)) != nullptr;
        e.stamp = k.stamp;
    }
    return e.present;
}

const char* propertyword(Property p) {
    return propertywords().text[static_cast<size_t>(p)].c_str();
}

WordId findnameid(const std::string& name) {
    FeatureState& f = g_features;
    // The length and first letter tell most names apart before their text is compared.
    auto same = [&name](const std::string& text) {
        return text.size() == name.size() && (name.empty() || text[0] == name[0]) && text == name;
    };
    for (unsigned i = 0; i < f.recentnames.size(); ++i)
        if (same(f.recentnames[i].first)) {
            f.lastrecentname = i;
            return f.recentnames[i].second;
        }
    f.lastrecentname = f.nextrecentname++ % f.recentnames.size();
    auto& entry = f.recentnames[f.lastrecentname];
    entry.first = name;
    entry.second = wordid(name);
    return entry.second;
}

PropertyAsker::PropertyAsker(const std::string& target) : PropertyAsker(nameid(target)) {}

PropertyAsker::PropertyAsker(WordId target) : target_(target) {
    fixed_.fill(FIXED_CONDITIONAL);
    FeatureState& f = g_features;
    if (!f.settled || target == 0) return;
    if (f.fixedrows.size() <= target) f.fixedrows.resize(target + 1);
    FeatureState::FixedRow& row = f.fixedrows[target];
    if (!row.made) {
        row.answers = classifyrow(wordtext(target));
        row.made = true;
    }
    fixed_ = row.answers;
}

bool PropertyAsker::asked(Property p, ObjectId id, int x, int y) const {
    // hasfeature's own table answer, without building its key.
    switch (static_cast<Fixed>(fixed_[static_cast<size_t>(p)])) {
    case FIXED_NO:
        return false;
    case FIXED_YES:
        if (id > SUBJECT_EMPTY)
            if (const ObjectRecord* unit = getobject(id)) return unit->unit.broken == 0;
        break;
    case FIXED_CONDITIONAL:
        break;
    }
    // An empty target names no rule.
    if (target_ == 0) return false;
    return effectholds(wordtext(target_), "is", propertywords().text[static_cast<size_t>(p)],
                       id, x, y, nullptr, false);
}

namespace {

// Calls fn with each rule of the words that findfeature lists, in its order. By index: the
// evaluations a caller runs meanwhile may not add rules.
template <typename Fn>
void forfeature(const std::string& rule1, const std::string& rule2, const std::string& rule3,
                Fn fn) {
    // A verb is needed, and a subject alone with its verb names no rule.
    if (rule2.empty() || (!rule1.empty() && rule3.empty())) return;
    const auto* subjects = indexed(rule1);
    const auto* effects = indexed(rule3);
    auto each = [&fn](const std::vector<RulePtr>& list, auto matches) {
        for (size_t i = 0; i < list.size(); ++i) {
            const RulePtr r = list[i];
            if (!blocked(*r) && matches(*r)) fn(r);
        }
    };
    if (subjects) {
        each(*subjects, [&](const Rule& r) { return istriple(r, rule1, rule2, rule3); });
    } else if (effects) {
        each(*effects, [&](const Rule& r) {
            return r.triple[1] == rule2 && r.triple[2] == rule3 &&
                   (rule1.empty() || r.triple[0] == rule1);
        });
    } else if (rule1.empty() && rule3.empty()) {
        if (const auto* verbs = indexed(rule2))
            each(*verbs, [&](const Rule& r) {
                return r.triple[1] == rule2 && g_units.objectlist.count(r.triple[2]) != 0;
            });
    }
}

} // namespace

std::vector<FeaturePair> findfeature(const std::string& rule1, const std::string& rule2,
                                     const std::string& rule3) {
    std::vector<FeaturePair> out;
    forfeature(rule1, rule2, rule3, [&out](const RulePtr& r) { out.push_back(pairof(r)); });
    return out;
}

void findfeature(std::vector<FeaturePair>& out, const std::string& rule1, const std::string& rule2,
                 const std::string& rule3) {
    out.clear();
    forfeature(rule1, rule2, rule3, [&out](const RulePtr& r) { out.push_back(pairof(r)); });
}

std::vector<ObjectId> findfeatureat(const std::string& rule1, const std::string& rule2,
                                    const std::string& rule3, int x, int y,
                                    const std::vector<std::string>& blockers,
                                    const CheckedConds* checkedconds) {
    std::vector<ObjectId> out;
    const std::vector<FeaturePair> pairs = findfeature(rule1, rule2, rule3);
    if (pairs.empty()) return out;
    for (ObjectId id : unitsat(x, y)) {
        const ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        const std::string name = getname(*unit);
        for (const FeaturePair& p : pairs) {
            if (p.name != name) continue;
            const bool stopped = std::any_of(blockers.begin(), blockers.end(), [&](auto& b) {
                return hasfeature(name, "is", b, id, x, y, checkedconds);
            });
            if (!stopped && holds(*p.conds, id, 0, 0, checkedconds)) out.push_back(id);
        }
    }
    return out;
}

bool hasfeature(const std::string& target, const std::string& verb, const std::string& effect,
                ObjectId id, int x, int y, const CheckedConds* checkedconds, bool ignorebroken) {
    if (target.empty() || verb.empty()) return false;
    if (!effect.empty() && verb == "is") {
        // The common question answered from the table: no rule, or rules without conditions
        // that hold for any unit that is not broken.
        switch (fixedanswer(nameid(target), wordid(effect))) {
        case FIXED_NO:
            return false;
        case FIXED_YES:
            if (id > SUBJECT_EMPTY)
                if (const ObjectRecord* unit = getobject(id))
                    return ignorebroken || unit->unit.broken == 0;
            break;
        case FIXED_CONDITIONAL:
            break;
        }
    }
    if (!effect.empty())
        return effectholds(target, verb, effect, id, x, y, checkedconds, ignorebroken);
    // No effect: does the target have any rule with the verb at all (does it eat anything).
    const auto* list = indexed(target);
    if (!list || !indexed(verb) || !g_units.objectlist.count(target)) return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const RulePtr r = (*list)[i];
        if (!blocked(*r) && r->triple[0] == target && r->triple[1] == verb &&
            holds(r->conds, id, x, y, checkedconds, ignorebroken))
            return true;
    }
    return false;
}

FeatureHolders findallfeature(const std::string& rule1, const std::string& rule2,
                              const std::string& rule3, bool ignore_empty,
                              const CheckedConds* checkedconds) {
    FeatureHolders out;
    findallfeature(out, rule1, rule2, rule3, ignore_empty, checkedconds);
    return out;
}

void findallfeature(FeatureHolders& out, const std::string& rule1, const std::string& rule2,
                    const std::string& rule3, bool ignore_empty, const CheckedConds* checkedconds) {
    out.ids.clear();
    out.cells.clear();
    forfeature(rule1, rule2, rule3, [&](const RulePtr& rule) {
        const std::string& name = rule->triple[0];
        const CondList& conds = rule->conds;
        if (name != "empty") {
            findall(out.ids, name, conds);
            out.cells.resize(out.ids.size());
            return;
        }
        if (ignore_empty) return;
        // The marker stands even when no cell qualifies: callers read it as "the rule exists".
        std::set<int> cells;
        const bool brokenrules = indexed("broken") != nullptr;
        for (int x = 1; x <= g_load.roomsizex - 2; ++x)
            for (int y = 1; y <= g_load.roomsizey - 2; ++y) {
                const int tid = tileid(x, y);
                if (!noneat(tid)) continue;
                if (brokenrules && isitbroken("empty", 2, x, y, checkedconds) == 1) continue;
                if (!conds.empty() && !holds(conds, 2, x, y, checkedconds)) continue;
                cells.insert(tid);
            }
        out.ids.push_back(2);
        out.cells.push_back(std::move(cells));
    });
}

std::vector<ObjectRecord*> getunitswitheffect(const std::string& rule3, bool nolevels,
                                              const std::vector<int>& ignorethese,
                                              const CheckedConds* checkedconds) {
    std::vector<ObjectRecord*> out;
    getunitswitheffect(out, rule3, nolevels, ignorethese, checkedconds);
    return out;
}

void getunitswitheffect(std::vector<ObjectRecord*>& out, const std::string& rule3, bool nolevels,
                        const std::vector<int>& ignorethese, const CheckedConds* checkedconds) {
    const auto* list = indexed(rule3);
    if (!list) return;
    // By index: the evaluations below may not add rules.
    for (size_t i = 0; i < list->size(); ++i) {
        const RulePtr r = (*list)[i];
        if (blocked(*r) || r->triple[1] != "is" || findnoun(r->triple[0], NounList::Brief))
            continue;
        const std::string& name = r->triple[0];
        if (name == "empty" || (nolevels && name == "level")) continue;
        auto each = [&](ObjectId id) {
            ObjectRecord* unit = getobject(id);
            if (!unit || !holds(r->conds, id, 0, 0, checkedconds)) return;
            if (!isdead(*unit) && !contains(ignorethese, id)) out.push_back(unit);
        };
        auto units = g_units.unitlists.find(name);
        if (units == g_units.unitlists.end()) continue;
        // Conditions may change the lists while they are evaluated; without any, the list
        // is walked as it stands, and a unit holds unless it is broken (testcond's answer for
        // an empty list; the level and empty-cell ids are asked as ever).
        if (r->conds.empty()) {
            if (g_features.features.empty()) continue; // nothing holds without a rule in force
            for (ObjectId id : units->second) {
                if (id == 0 || id == SUBJECT_LEVEL || id == SUBJECT_EMPTY) {
                    each(id);
                    continue;
                }
                ObjectRecord* unit = getobject(id);
                if (!unit || unit->unit.broken != 0) continue;
                if (!isdead(*unit) && !contains(ignorethese, id)) out.push_back(unit);
            }
        } else {
            for (ObjectId id : std::vector<ObjectId>(units->second))
                each(id);
        }
    }
}

std::vector<VerbEntry> getunitswithverb(const std::string& rule2,
                                        const std::vector<int>& ignorethese,
                                        const CheckedConds* checkedconds) {
    std::vector<VerbEntry> out;
    for (const SubjectRules& s : verbrules(rule2)) {
        if (startswith(s.subject, "not ")) continue;
        if (s.subject != "empty") {
            const std::vector<ObjectId> ids = unitsof(s.subject);
            if (ids.empty()) continue;
            for (const auto& [effect, rule] : s.rules) {
                VerbEntry e{effect, {}, {}, s.subject};
                for (ObjectId id : ids) {
                    ObjectRecord* unit = getobject(id);
                    if (!unit || !holds(rule->conds, id, 0, 0, checkedconds)) continue;
                    if (!isdead(*unit) && !contains(ignorethese, id)) e.members.push_back(unit);
                }
                out.push_back(std::move(e));
            }
            continue;
        }
        const std::vector<int> empties = findempty();
        if (empties.empty() || g_load.roomsizex <= 0) continue;
        for (const auto& [effect, rule] : s.rules) {
            VerbEntry e{effect, {}, {}, "empty"};
            for (int tid : empties) {
                const int x = tid % g_load.roomsizex, y = tid / g_load.roomsizex;
                if (holds(rule->conds, 2, x, y, checkedconds) && !contains(ignorethese, tid))
                    e.cells.push_back(tid);
            }
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::vector<VerbTargets> getunitverbtargets(const std::string& rule2,
                                            const CheckedConds* checkedconds) {
    std::vector<VerbTargets> out;
    for (const SubjectRules& s : verbrules(rule2)) {
        if (startswith(s.subject, "not ")) continue;
        VerbTargets entry{s.subject, {}};
        if (s.subject != "empty") {
            for (ObjectId id : unitsof(s.subject)) {
                const ObjectRecord* unit = getobject(id);
                VerbTarget t{id, {}};
                for (const auto& [effect, rule] : s.rules)
                    if (unit && holds(rule->conds, id, 0, 0, checkedconds) && !isdead(*unit))
                        t.effects.push_back(effect);
                entry.targets.push_back(std::move(t));
            }
            out.push_back(std::move(entry));
            continue;
        }
        const std::vector<int> empties = findempty();
        if (empties.empty() || g_load.roomsizex <= 0) continue;
        for (int tid : empties) {
            const int x = tid % g_load.roomsizex, y = tid / g_load.roomsizex;
            VerbTarget t{tid, {}};
            for (const auto& [effect, rule] : s.rules)
                if (holds(rule->conds, 2, x, y, checkedconds)) t.effects.push_back(effect);
            entry.targets.push_back(std::move(t));
        }
        out.push_back(std::move(entry));
    }
    return out;
}

int hasfeature_count(const std::string& rule1, const std::string& rule2, const std::string& rule3,
                     ObjectId id, int x, int y, const CheckedConds* checkedconds) {
    const auto* subjects = indexed(rule1);
    const auto* effects = indexed(rule3);
    if (!subjects || !effects || rule2.empty()) return 0;
    // The shorter list holds every candidate as well.
    const auto* list = subjects->size() < effects->size() ? subjects : effects;
    int count = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        const RulePtr r = (*list)[i];
        if (!blocked(*r) && istriple(*r, rule1, rule2, rule3) &&
            holds(r->conds, id, x, y, checkedconds))
            ++count;
    }
    return count;
}

} // namespace rg
