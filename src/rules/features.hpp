// The rule store: every rule of the level as one shared record, and the indexes over them.
#pragma once

#include "host/object.hpp"
#include "level/orderedlist.hpp"
#include "rules/recordpool.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rg {

// A word or name as a number: the same text gives the same number for the life of the
// program, 0 being the empty word. The words are the catalogue's and the levels', a bounded
// set, so a text read back stays valid for good. Tables the turn asks in its inner loop are
// kept by these numbers rather than by text.
using WordId = std::uint32_t;
WordId wordid(std::string_view word);
const std::string& wordtext(WordId id);

// A word the turn asks about by the same text every time: its text made once, beside its id,
// so that a question neither builds the text again nor hashes it to learn whether any rule
// uses the word (see filed in rules/queries.hpp).
struct KnownWord {
    explicit KnownWord(std::string_view word) : text(word), id(wordid(word)) {}
    std::string text;
    WordId id;
};

// A condition word ("lonely", "not on", "never"; OR groups carry "(" and ")") and its
// parameters.
struct Condition {
    std::string word;
    std::vector<std::string> params;
};
using CondList = std::vector<Condition>;

using Triple = std::array<std::string, 3>; // target, verb, effect

// One word's ids in a rule's IdLists: a view into the lists' block, good until the lists
// change.
template <typename T> class IdSpan {
  public:
    using value_type = std::remove_const_t<T>;
    using iterator = T*;
    using const_iterator = T*;
    IdSpan(T* data, size_t size) : data_(data), size_(size) {}
    T* begin() const { return data_; }
    T* end() const { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& front() const { return data_[0]; }
    T& operator[](size_t i) const { return data_[i]; }
    operator std::span<const ObjectId>() const { return {data_, size_}; }
    template <typename U> bool operator==(const IdSpan<U>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator==(const std::vector<ObjectId>& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

  private:
    T* data_;
    size_t size_;
};

// The ids of the text that spelled a rule, one list per word, in one block of ids and one of
// list ends: a rule is made and copied many times a rebuild, and a kept record reuses both.
// A sentence of a few words keeps both blocks within the record, so a new record costs no
// allocation for them.
class IdLists {
  public:
    class const_iterator {
      public:
        using value_type = IdSpan<const ObjectId>;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const IdLists* lists, size_t at) : lists_(lists), at_(at) {}
        IdSpan<const ObjectId> operator*() const { return (*lists_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

      private:
        const IdLists* lists_ = nullptr;
        size_t at_ = 0;
    };
    using iterator = const_iterator;
    using value_type = IdSpan<const ObjectId>;

    IdLists() = default;
    IdLists(std::initializer_list<std::initializer_list<ObjectId>> lists) {
        for (const auto& list : lists)
            push_back(std::span<const ObjectId>(list.begin(), list.size()));
    }
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.size() == 0; }
    IdSpan<const ObjectId> operator[](size_t i) const { return {ids_.data() + from(i), length(i)}; }
    IdSpan<ObjectId> operator[](size_t i) { return {ids_.data() + from(i), length(i)}; }
    IdSpan<const ObjectId> front() const { return (*this)[0]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    void push_back(std::span<const ObjectId> list) {
        addids(list.data(), list.size());
        ends_.push_back(static_cast<std::uint32_t>(ids_.size()));
    }
    void append(const IdLists& other) {
        const auto base = static_cast<std::uint32_t>(ids_.size());
        addids(other.ids_.data(), other.ids_.size());
        for (size_t i = 0; i < other.ends_.size(); ++i)
            ends_.push_back(base + other.ends_[i]);
    }
    void clear() {
        ids_.clear();
        ends_.clear();
    }
    bool operator==(const IdLists& other) const {
        return std::equal(ids_.data(), ids_.data() + ids_.size(), other.ids_.data(),
                          other.ids_.data() + other.ids_.size()) &&
               std::equal(ends_.data(), ends_.data() + ends_.size(), other.ends_.data(),
                          other.ends_.data() + other.ends_.size());
    }

  private:
    // Most rules are spelled by fewer words than this, each of one unit.
    static constexpr size_t KEPT = 8;
    size_t from(size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    size_t length(size_t i) const { return ends_[i] - from(i); }
    void addids(const ObjectId* ids, size_t n) {
        if (ids_.size() + n > ids_.capacity())
            ids_.reserve(std::max(ids_.size() + n, 2 * ids_.capacity()));
        for (size_t i = 0; i < n; ++i)
            ids_.push_back(ids[i]);
    }
    InlineVector<ObjectId, KEPT> ids_;
    InlineVector<std::uint32_t, KEPT> ends_;
};

struct Rule {
    Triple triple;
    CondList conds;
    IdLists ids;                   // one id list per word that spelled the rule
    std::vector<std::string> tags; // "base", "mimic"
};
// Every table holds the same record objects: a change to one is seen through all of them.
using RulePtr = std::shared_ptr<Rule>;

// The number of property words a row of fixed answers holds (see PropertyAsker).
inline constexpr size_t FIXED_ROW_WORDS = 16;

struct FeatureState {
    std::vector<RulePtr> features;
    std::unordered_map<std::string, std::vector<RulePtr>> featureindex;
    std::unordered_map<std::string, std::vector<RulePtr>> condfeatureindex;
    std::vector<RulePtr> visualfeatures; // separate copies, conditions as spelled
    // The records and index entries of the rebuilds before, taken again in order by the next
    // one (see resetfeatures): a record is taken only while nothing else holds it, and its
    // lists keep their room, so a rebuild of the same text allocates nothing for its rules.
    RecordPool<Rule> rulerecords, shownrecords;
    std::vector<std::unordered_map<std::string, std::vector<RulePtr>>::node_type> spareentries;
    // Effect word -> position (0-based) of a NOT-subject rule in featureindex[effect] -> the
    // rules spread from it.
    std::map<std::string, std::map<int, std::vector<RulePtr>>> notfeatures;
    std::vector<RulePtr> groupfeatures;
    // Answers of X IS Y that hold whatever the unit's state, by the words' ids (X << 32 | Y),
    // filled as they are asked (see hasfeature). Only a settled store is asked: a rebuild in
    // progress edits rule records in place, so the table is kept only between rebuilds.
    std::unordered_map<std::uint64_t, unsigned char> fixedis;
    // The same answers for the property words the movement asks about, one row per subject
    // name, at the name's id (see PropertyAsker); a row not yet made is marked. Kept and
    // dropped with `fixedis`, its room kept.
    struct FixedRow {
        bool made = false;
        std::array<unsigned char, FIXED_ROW_WORDS> answers{};
    };
    std::vector<FixedRow> fixedrows;
    // The names asked for last by nameid and their ids, taken in turn; an id stands for good,
    // so the entries never go stale.
    std::array<std::pair<std::string, WordId>, 8> recentnames{};
    unsigned nextrecentname = 0, lastrecentname = 0; // the entry to fill next, the last found
    // The level's nouns while a LevelNounsMemo lives (see levelnouns), made at the first ask;
    // the list keeps its room from rebuild to rebuild.
    struct NounsMemo {
        bool active = false, made = false;
        std::vector<std::string> nouns;
    } nounsmemo;
    bool settled = false;
    // Counts the changes of the store: a table made from it is good while this stays the same.
    unsigned generation = 0;
};
extern FeatureState g_features;

// Where addoption files a rule spread from a NOT-subject rule: the source's effect word and
// its position (0-based) in featureindex under that word.
struct NotRule {
    std::string effect;
    int position = 0;
};

// The one way a parsed or generated rule enters the store: indexed, copied for the rule list
// when visible, its ALL parameters spread over the level's names, and a NOT subject spread
// into one plain rule per other name. A triple with an empty word stores nothing.
void addoption(const Triple& option, const CondList& conds, const IdLists& ids = {},
               bool visible = true, const std::optional<NotRule>& notrule = std::nullopt,
               const std::vector<std::string>& tags = {});

// Stores an always-on rule: tagged "base", indexed under its target, verb and effect.
void addbaserule(const std::string& target, const std::string& verb, const std::string& effect,
                 const CondList& conds = {});

// The level's object names that are not special nouns, in the object list's order: what ALL
// and a NOT subject spread over.
std::vector<std::string> levelnouns();

// While one lives, the level's names and the noun lists are taken to stay as they are, so the
// nouns are found once for every spread: a rebuild's parse and its ALL and group spreads
// change neither. Nested memos share the outermost.
class LevelNounsMemo {
  public:
    LevelNounsMemo();
    ~LevelNounsMemo();
    LevelNounsMemo(const LevelNounsMemo&) = delete;
    LevelNounsMemo& operator=(const LevelNounsMemo&) = delete;

  private:
    bool owner_ = false;
};

// Empties the store for a rebuild, keeping its records and index entries to be filled again.
void resetfeatures();

// The store changed outside a rebuild (or a rebuild ended): the table of fixed answers goes.
void featureschanged(bool settled);

// A deep copy of a rule record (a new record).
RulePtr copyrule(const Rule& rule);

// Whether two triples have the same words at the same places.
bool comparerules(const Triple& a, const Triple& b);

struct InvertedConds {
    CondList conds;
    bool crash = false; // FEELING X on a NOT X rule: a paradox
    bool never = false; // the input was empty
};
// The negation of a condition list as one OR group. db, when given, comes first in the
// result. target: the effect word of the NOT rule whose conditions are negated.
InvertedConds invertconds(const CondList& conds, const CondList* db = nullptr,
                          const std::string& target = "");

} // namespace rg
