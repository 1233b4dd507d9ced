#include "rules/rules.hpp"

#include "level/load.hpp"

namespace rg {

RulesState g_rules;

void code() {
    if (g_rules.updatecode != 1) return;
    g_rules.updatecode = 0;
    g_features = FeatureState{};
    for (const RuleTriple& t : g_load.baserulelist)
        addbaserule(t[0], t[1], t[2]);
}

} // namespace rg
