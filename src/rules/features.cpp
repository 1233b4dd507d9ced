#include "rules/features.hpp"

#include "level/random.hpp"
#include "level/units.hpp"

#include <algorithm>
#include <deque>
#include <string_view>

namespace rg {

FeatureState g_features;

namespace {

struct WordHash {
    using is_transparent = void;
    size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};

// A deque, so that the texts handed out by reference stay where they are as the pool grows.
struct WordPool {
    std::deque<std::string> words{""};
    std::unordered_map<std::string, WordId, WordHash, std::equal_to<>> ids{{"", 0}};
};

WordPool& wordpool() {
    static WordPool pool;
    return pool;
}

} // namespace

WordId wordid(std::string_view word) {
    WordPool& pool = wordpool();
    if (auto it = pool.ids.find(word); it != pool.ids.end()) return it->second;
    const auto id = static_cast<WordId>(pool.words.size());
    pool.words.emplace_back(word);
    pool.ids.emplace(pool.words.back(), id);
    return id;
}

const std::string& wordtext(WordId id) {
    return wordpool().words[id];
}

namespace {

// The tables of fixed answers go whenever a rule record may have changed.
void forgetfixed() {
    // Counted across stores: a store made afresh never repeats an earlier one's number.
    static unsigned changes = 0;
    g_features.generation = ++changes;
    g_features.fixedis.clear();
    g_features.fixedrows.clear();
}

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string_view withoutnot(std::string_view w) {
    if (startswith(w, "not ")) w.remove_prefix(4);
    return w;
}

bool isgroupword(std::string_view w) {
    return startswith(w, "group") || startswith(w, "not group");
}

// Step 8 of addoption: ALL and NOT ALL become names; tells whether a parameter is a group.
bool replaceparams(Condition& cond) {
    bool group = false;
    const auto isall = [](const std::string& p) { return p == "all" || p == "not all"; };
    if (std::none_of(cond.params.begin(), cond.params.end(), isall)) {
        for (const std::string& p : cond.params)
            group = group || isgroupword(p);
        return group;
    }
    std::vector<std::string> params;
    params.reserve(cond.params.size());
    for (std::string& p : cond.params) {
        if (p == "all") {
            for (const auto& [name, present] : g_units.objectlist)
                if (!findnoun(name, NounList::Short)) params.push_back(name);
        } else if (p == "not all") {
            params.emplace_back("empty");
            params.emplace_back("text");
        } else {
            if (isgroupword(p)) group = true;
            params.push_back(std::move(p));
        }
    }
    cond.params = std::move(params);
    return group;
}

using Index = std::unordered_map<std::string, std::vector<RulePtr>>;

// The word's list in an index, made from a kept entry when the word is new.
std::vector<RulePtr>& filed(Index& index, const std::string& word) {
    if (auto it = index.find(word); it != index.end()) return it->second;
    auto& spare = g_features.spareentries;
    if (spare.empty()) return index[word];
    // The word's own entry of the last rebuild when it had one: its list has the room.
    auto at = std::lower_bound(
        spare.begin(), spare.end(), word,
        [](const Index::node_type& e, const std::string& w) { return e.key() < w; });
    if (at == spare.end() || at->key() != word) at = spare.end() - 1;
    Index::node_type entry = std::move(*at);
    spare.erase(at);
    entry.key() = word;
    return index.insert(std::move(entry)).position->second;
}

// The lists of the store that the rules spread from one source share, found for the first of
// them: those rules differ from each other only in their target, so their effect, verb, NOT
// source and condition words are filed in the same lists. Pointers to the lists stay good,
// since an index keeps each entry where it is while others come.
struct SharedLists {
    std::vector<RulePtr>* effect = nullptr;
    std::vector<RulePtr>* verb = nullptr;
    std::vector<RulePtr>* notrules = nullptr;
    bool condsfound = false;
    InlineVector<std::vector<RulePtr>*, 4> conds; // per condition; nullptr for a repeated word
};

// The condition index's list for the rule's i-th condition word without its NOT; nullptr when
// an earlier condition of the rule has the same word, as the rule is filed once per word.
std::vector<RulePtr>* condlist(const CondList& own, size_t i) {
    const std::string_view key = withoutnot(own[i].word);
    for (size_t j = 0; j < i; ++j)
        if (withoutnot(own[j].word) == key) return nullptr;
    return &filed(g_features.condfeatureindex, std::string(key));
}

void spreadnotsubject(const Rule& source, int position);

void findlevelnouns(std::vector<std::string>& out) {
    size_t n = 0;
    for (const auto& [name, present] : g_units.objectlist) {
        if (findnoun(name, NounList::Full)) continue;
        if (n == out.size())
            out.push_back(name);
        else
            out[n] = name; // a kept string keeps its room
        ++n;
    }
    out.resize(n);
}

// The memo's nouns, nullptr while no memo lives.
const std::vector<std::string>* memonouns() {
    FeatureState::NounsMemo& m = g_features.nounsmemo;
    if (!m.active) return nullptr;
    if (!m.made) findlevelnouns(m.nouns);
    m.made = true;
    return &m.nouns;
}

// A kept record mostly holds the same words as at the rebuild before: a word is copied only
// where it differs.
void setword(std::string& to, const std::string& from) {
    if (to != from) to = from;
}

// The same as `to = from` for a kept record.
void refill(Rule& to, const Rule& from) {
    // Every field of a rule is copied here.
    static_assert(sizeof(Rule) == sizeof(Triple) + sizeof(CondList) + sizeof(IdLists) +
                                      sizeof(std::vector<std::string>));
    for (size_t i = 0; i < to.triple.size(); ++i)
        setword(to.triple[i], from.triple[i]);
    to.conds = from.conds;
    to.ids = from.ids;
    to.tags = from.tags;
}

// Steps 2 to 10 of addoption for words that are all there. `shared`: the lists kept across
// the rules spread from one source, nullptr for a rule of its own.
void store(const std::string& target, const std::string& verb, const std::string& effect,
           const CondList& conds, const IdLists& ids, bool visible,
           const std::optional<NotRule>& notrule, const std::vector<std::string>& tags,
           SharedLists* shared) {
    forgetfixed();
    FeatureState& f = g_features;
    RulePtr rule = f.rulerecords.take();
    setword(rule->triple[0], target);
    setword(rule->triple[1], verb);
    setword(rule->triple[2], effect);
    rule->conds = conds;
    rule->ids = ids;
    rule->tags = tags;
    f.features.push_back(rule);

    SharedLists own;
    SharedLists& lists = shared ? *shared : own;
    if (!lists.effect) lists.effect = &filed(f.featureindex, effect);
    const int position = static_cast<int>(lists.effect->size());
    lists.effect->push_back(rule);
    if (!lists.verb) lists.verb = &filed(f.featureindex, verb);
    lists.verb->push_back(rule);
    if (target != effect) filed(f.featureindex, target).push_back(rule);

    if (visible) {
        RulePtr twin = f.shownrecords.take();
        refill(*twin, *rule);
        f.visualfeatures.push_back(std::move(twin));
    }
    bool group = isgroupword(target) || isgroupword(effect);
    if (notrule) {
        if (!lists.notrules) lists.notrules = &f.notfeatures[notrule->effect][notrule->position];
        lists.notrules->push_back(rule);
    }

    CondList& cs = rule->conds;
    const bool first = !lists.condsfound;
    lists.condsfound = true;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (first) lists.conds.push_back(condlist(cs, i));
        if (lists.conds[i]) lists.conds[i]->push_back(rule);
        if (replaceparams(cs[i])) group = true;
    }
    if (group) f.groupfeatures.push_back(rule);
    spreadnotsubject(*rule, position);
}

// Step 10 of addoption: NOT X spreads over every other name, NOT ALL IS GROUP over empty and
// text. The spread rules share the source's conditions as they now stand.
void spreadnotsubject(const Rule& source, int position) {
    const std::string& target = source.triple[0];
    const std::string& effect = source.triple[2];
    if (!startswith(target, "not ")) return;
    const std::string name = target.substr(4);
    const bool groupeffect = isgroupword(effect);
    const std::optional<NotRule> from = NotRule{effect, position};
    SharedLists shared;
    const auto spread = [&](const std::string& n) {
        // The source's verb and effect are there: it was stored.
        if (n.empty()) return;
        store(n, source.triple[1], effect, source.conds, source.ids, false, from, source.tags,
              &shared);
    };
    if (name == "all" && groupeffect) {
        spread("empty");
        spread("text");
    } else if (!groupeffect && !startswith(name, "group") && g_units.objectlist.count(name)) {
        if (name == "all") {
            spread("empty");
            spread("text");
        } else {
            // The spread rules name no NOT subject, so nothing here adds to the list walked.
            if (const std::vector<std::string>* nouns = memonouns()) {
                for (const std::string& other : *nouns)
                    if (other != name) spread(other);
            } else {
                for (const auto& [other, present] : g_units.objectlist)
                    if (other != name && !findnoun(other, NounList::Full)) spread(other);
            }
        }
    }
}

} // namespace

std::vector<std::string> levelnouns() {
    if (const std::vector<std::string>* nouns = memonouns()) return *nouns;
    std::vector<std::string> out;
    findlevelnouns(out);
    return out;
}

LevelNounsMemo::LevelNounsMemo() {
    FeatureState::NounsMemo& m = g_features.nounsmemo;
    if (m.active) return;
    m.active = true;
    m.made = false;
    owner_ = true;
}

LevelNounsMemo::~LevelNounsMemo() {
    if (owner_) g_features.nounsmemo.active = g_features.nounsmemo.made = false;
}

void resetfeatures() {
    FeatureState& f = g_features;
    auto entries = std::move(f.spareentries);
    for (Index* index : {&f.featureindex, &f.condfeatureindex})
        while (!index->empty()) {
            Index::node_type entry = index->extract(index->begin());
            entry.mapped().clear();
            entries.push_back(std::move(entry));
        }
    std::sort(
        entries.begin(), entries.end(),
        [](const Index::node_type& a, const Index::node_type& b) { return a.key() < b.key(); });
    // The lists and pools go through the fresh state with their room; every other table lets
    // go of the records there, so the pools may hand them out again.
    std::vector<RulePtr> features = std::move(f.features), shown = std::move(f.visualfeatures);
    features.clear();
    shown.clear();
    Index featureindex = std::move(f.featureindex),
          condfeatureindex = std::move(f.condfeatureindex);
    RecordPool<Rule> rules = std::move(f.rulerecords), twins = std::move(f.shownrecords);
    auto fixedis = std::move(f.fixedis);
    std::vector<FeatureState::FixedRow> rows = std::move(f.fixedrows);
    FeatureState::NounsMemo nouns = std::move(f.nounsmemo);
    fixedis.clear();
    rows.clear();
    f = FeatureState{};
    f.features = std::move(features);
    f.visualfeatures = std::move(shown);
    f.featureindex = std::move(featureindex);
    f.condfeatureindex = std::move(condfeatureindex);
    f.spareentries = std::move(entries);
    f.rulerecords = std::move(rules);
    f.shownrecords = std::move(twins);
    f.rulerecords.rewind();
    f.shownrecords.rewind();
    f.fixedis = std::move(fixedis);
    f.fixedrows = std::move(rows);
    f.nounsmemo = std::move(nouns);
}

void featureschanged(bool settled) {
    forgetfixed();
    g_features.settled = settled;
}

void addoption(const Triple& option, const CondList& conds, const IdLists& ids, bool visible,
               const std::optional<NotRule>& notrule, const std::vector<std::string>& tags) {
    for (const std::string& w : option)
        if (w.empty()) return;
    store(option[0], option[1], option[2], conds, ids, visible, notrule, tags, nullptr);
}

void addbaserule(const std::string& target, const std::string& verb, const std::string& effect,
                 const CondList& conds) {
    forgetfixed();
    FeatureState& f = g_features;
    RulePtr rule = f.rulerecords.take();
    rule->triple = {target, verb, effect};
    rule->conds = conds;
    rule->ids.clear();
    rule->tags.assign(1, "base");
    f.features.push_back(rule);
    // All three words, so a word that occurs twice lists the rule twice.
    for (const std::string& w : rule->triple)
        filed(f.featureindex, w).push_back(rule);
}

// uncalled: the store copies a shown rule into a record it keeps; a new copy is for callers.
RulePtr copyrule(const Rule& rule) {
    return std::make_shared<Rule>(rule);
}

bool comparerules(const Triple& a, const Triple& b) {
    return a == b;
}

InvertedConds invertconds(const CondList& conds, const CondList* db, const std::string& target) {
    InvertedConds out;
    if (db) out.conds = *db;
    const size_t first = out.conds.size();
    for (const Condition& cond : conds) {
        std::string_view word = cond.word;
        if (startswith(word, "(")) word.remove_prefix(1);
        if (!word.empty() && word.back() == ')') word.remove_suffix(1);
        const bool negated = startswith(word, "not ");
        const std::string bare(negated ? word.substr(4) : word);
        Condition inverted;
        inverted.word = negated ? bare : "not " + bare;
        for (const std::string& p : cond.params) {
            if (bare == "feeling" && !target.empty() && target == "not " + p) {
                if (cond.word == "feeling") out.crash = true;
                continue;
            }
            inverted.params.push_back(p);
        }
        if (!cond.params.empty() && inverted.params.empty()) continue;
        out.conds.push_back(std::move(inverted));
    }
    if (conds.empty()) {
        out.conds.push_back(Condition{"never", {}});
        out.never = true;
    } else if (out.conds.size() > first) {
        out.conds[first].word = "(" + out.conds[first].word;
        out.conds.back().word += ")";
    }
    return out;
}

} // namespace rg
