#include "rules/features.hpp"

namespace rg {

FeatureState g_features;

void addbaserule(const std::string& target, const std::string& verb, const std::string& effect,
                 const CondList& conds) {
    auto rule = std::make_shared<Rule>();
    rule->triple = {target, verb, effect};
    rule->conds = conds;
    rule->tags = {"base"};
    g_features.features.push_back(rule);
    // All three words, so a word that occurs twice lists the rule twice.
    for (const std::string& w : rule->triple)
        g_features.featureindex[w].push_back(rule);
}

} // namespace rg
