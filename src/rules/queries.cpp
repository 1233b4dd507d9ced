#include "rules/queries.hpp"

#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"

namespace rg {

namespace {

const std::vector<RulePtr>* indexed(const std::string& word) {
    auto it = g_features.featureindex.find(word);
    return it == g_features.featureindex.end() ? nullptr : &it->second;
}

bool startswithtext(const std::string& word) {
    return word.compare(0, 5, "text_") == 0;
}

// A rule whose conditions begin with "never" is blocked and passed over unevaluated.
bool blocked(const Rule& r) {
    return !r.conds.empty() && r.conds.front().word == "never";
}

bool anyholds(const std::vector<RulePtr>* list, const std::string& target, const std::string& verb,
              const std::string& effect, ObjectId id, int x, int y) {
    if (!list) return false;
    for (const RulePtr& r : *list) {
        if (r->triple[0] != target || r->triple[1] != verb || r->triple[2] != effect) continue;
        if (!blocked(*r) && testcond(r->conds, id, x, y)) return true;
    }
    return false;
}

} // namespace

// The rule queries proper (findfeature, hasfeature_count, ...) come with the rule engine;
// this is the one question registration and the status pass need.
bool hasfeature(const std::string& target, const std::string& verb, const std::string& effect,
                ObjectId id, int x, int y) {
    if (!effect.empty()) {
        const auto* text = indexed("text");
        return anyholds(indexed(target), target, verb, effect, id, x, y) ||
               (startswithtext(target) && anyholds(text, "text", verb, effect, id, x, y)) ||
               anyholds(indexed(effect), target, verb, effect, id, x, y) ||
               (startswithtext(effect) && anyholds(text, target, verb, "text", id, x, y));
    }
    // No effect: does the target have any rule with the verb at all.
    const auto* list = indexed(target);
    if (!list || !indexed(verb) || !g_units.objectlist.count(target)) return false;
    for (const RulePtr& r : *list)
        if (r->triple[0] == target && r->triple[1] == verb && !blocked(*r) &&
            testcond(r->conds, id, x, y))
            return true;
    return false;
}

} // namespace rg
