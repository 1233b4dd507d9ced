// Rule queries: which rules hold for a unit, an empty cell or the level. Every question the
// game asks about the rules in force goes through these; none of them changes any state.
//
// Words are passed as text, "" meaning absent. Subjects are object ids, 1 for the level and 2
// for an empty cell (its x and y beside it). A rule whose condition list begins with "never"
// is blocked: every query passes over it without evaluating it. `checkedconds` is the set of
// condition lists already under evaluation on the caller's chain (nullptr from outside); each
// query hands it unchanged to every evaluation it starts.
#pragma once

#include "host/object.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rg {

// A rule's subject word and its condition list. The list is the rule's own (shared with the
// record), so its identity keys the marks of an evaluation as the record's would.
struct FeaturePair {
    std::string name;
    std::shared_ptr<const CondList> conds;
};

// Parallel lists: ids of the units holding the rule, with an empty cell set each; the marker
// 2 for an EMPTY rule, with the tile ids of the empty cells for which it holds.
struct FeatureHolders {
    std::vector<ObjectId> ids;
    std::vector<std::set<int>> cells;
};

// One (effect, conditions) of a subject under a verb, with the units (or, for "empty", the
// tile ids of the empty cells) for which it holds.
struct VerbEntry {
    std::string effect;
    std::vector<ObjectRecord*> members; // subjects other than "empty"
    std::vector<int> cells;             // "empty": tile ids
    std::string subject;
};

// For one unit (object id) or empty cell (tile id): the effects of a verb that hold for it.
struct VerbTarget {
    int id = 0;
    std::vector<std::string> effects;
};
struct VerbTargets {
    std::string subject;
    std::vector<VerbTarget> targets;
};

// Whether the index files any rule under the word: every query finds its rules through the
// lists of the words it is asked, so a question whose every word is filed nowhere has no
// answer (findfeature, findallfeature and getunitswitheffect with that effect and no
// subject, getunitswithverb with that verb). An existing but empty list counts as filed.
// Answered by the word's id without a look-up by text while the store stays as it is.
bool filed(WordId word);
inline bool filed(const KnownWord& word) {
    return filed(word.id);
}

// The rules of the words, conditions not evaluated, as (subject, conditions) in index order.
// A subject and a verb without an effect, or no verb, give nothing.
std::vector<FeaturePair> findfeature(const std::string& rule1, const std::string& rule2,
                                     const std::string& rule3);
// The same into a caller's list, emptied first, so that a pass asking every turn keeps its room.
void findfeature(std::vector<FeaturePair>& out, const std::string& rule1, const std::string& rule2,
                 const std::string& rule3);
// The units on the cell for which a rule of the words holds, once per holding rule. A unit
// that IS one of the blockers is left out.
std::vector<ObjectId> findfeatureat(const std::string& rule1, const std::string& rule2,
                                    const std::string& rule3, int x, int y,
                                    const std::vector<std::string>& blockers = {},
                                    const CheckedConds* checkedconds = nullptr);
// Whether a rule (target, verb, effect) holds for the subject. Text units asked by their own
// name also obey the rules on "text", and a rule on "text" as effect answers for a "text_"
// effect. An empty effect asks whether the target has any rule with the verb.
bool hasfeature(const std::string& target, const std::string& verb, const std::string& effect,
                ObjectId id, int x = 0, int y = 0, const CheckedConds* checkedconds = nullptr,
                bool ignorebroken = false);
// Every unit, and the empty cells, for which a rule of the words holds. An EMPTY rule gives
// its marker 2 even when no cell qualifies.
FeatureHolders findallfeature(const std::string& rule1, const std::string& rule2,
                              const std::string& rule3, bool ignore_empty = false,
                              const CheckedConds* checkedconds = nullptr);
// The same into `out`, emptied first: a caller asking every turn keeps its lists.
void findallfeature(FeatureHolders& out, const std::string& rule1, const std::string& rule2,
                    const std::string& rule3, bool ignore_empty = false,
                    const CheckedConds* checkedconds = nullptr);
// The live units for which X IS <rule3> holds, once per holding rule.
std::vector<ObjectRecord*> getunitswitheffect(const std::string& rule3, bool nolevels = false,
                                              const std::vector<int>& ignorethese = {},
                                              const CheckedConds* checkedconds = nullptr);
// The same, added to `out`.
void getunitswitheffect(std::vector<ObjectRecord*>& out, const std::string& rule3,
                        bool nolevels = false, const std::vector<int>& ignorethese = {},
                        const CheckedConds* checkedconds = nullptr);
// Per subject and effect of the verb, the units (or empty cells) for which it holds.
std::vector<VerbEntry> getunitswithverb(const std::string& rule2,
                                        const std::vector<int>& ignorethese = {},
                                        const CheckedConds* checkedconds = nullptr);
// Per subject, each unit (or empty cell) with the effects of the verb that hold for it.
std::vector<VerbTargets> getunitverbtargets(const std::string& rule2,
                                            const CheckedConds* checkedconds = nullptr);
// How many rules exactly (target, verb, effect) hold for the subject; rules on "text" do not
// count for a text unit's own name.
int hasfeature_count(const std::string& rule1, const std::string& rule2, const std::string& rule3,
                     ObjectId id, int x = 0, int y = 0, const CheckedConds* checkedconds = nullptr);

// The property words the movement asks about the things it meets and moves.
enum class Property : unsigned char {
    Stop,
    Push,
    Pull,
    Swap,
    Weak,
    Open,
    Shut,
    Phantom,
    Still,
    LockedRight, // LockedRight + dir for a facing 0..3
    LockedUp,
    LockedLeft,
    LockedDown,
    Sleep,
    Safe,
    Float,
};
inline constexpr size_t PROPERTY_COUNT = 16;
static_assert(PROPERTY_COUNT == FIXED_ROW_WORDS);
// The word of a property ("stop", ...).
const char* propertyword(Property p);

// nameid once the name is not the one found last.
WordId findnameid(const std::string& name);

// wordid(name), quicker for the few names asked for last: the things one step meets are
// mostly of one or two names. The name found last is answered here, without a call.
inline WordId nameid(const std::string& name) {
    const auto& last = g_features.recentnames[g_features.lastrecentname];
    if (last.first == name) return last.second;
    return findnameid(name);
}

// Asks several TARGET IS <property> questions about one subject name. The answers that hold
// whatever the unit's state are looked up for the name once, when the asker is made; any
// other answer comes from hasfeature. Each answer is hasfeature's, so an asker lives only
// while the rules stay as they are (within one step of the movement, say).
class PropertyAsker {
  public:
    explicit PropertyAsker(const std::string& target);
    explicit PropertyAsker(WordId target);
    // hasfeature(target, "is", propertyword(p), id, x, y). The fixed answers are read here,
    // without a call: the movement asks several for every thing it meets.
    bool is(Property p, ObjectId id, int x = 0, int y = 0) const {
        const unsigned char f = fixed_[static_cast<size_t>(p)];
        return f != FIXED_NONE && asked(p, id, x, y);
    }
    // The same for a unit whose record is at hand.
    bool is(Property p, const ObjectRecord& unit, int x, int y) const {
        const unsigned char f = fixed_[static_cast<size_t>(p)];
        if (f == FIXED_NONE) return false;
        if (f == FIXED_ALWAYS) return unit.unit.broken == 0;
        return asked(p, unit.fixed, x, y);
    }
    WordId target() const { return target_; }

    // A row's answers: no rule, rules without conditions, or some rule with conditions.
    static constexpr unsigned char FIXED_NONE = 0, FIXED_ALWAYS = 1, FIXED_IFHOLDS = 2;

  private:
    // is() once the row has no answer of "no rule".
    bool asked(Property p, ObjectId id, int x, int y) const;

    WordId target_ = 0;
    std::array<unsigned char, PROPERTY_COUNT> fixed_{}; // all conditional while unsettled
};

} // namespace rg
