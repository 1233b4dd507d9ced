#include "rules/subrules.hpp"

#include "host/host.hpp"
#include "level/random.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace rg {

namespace {

constexpr int MIMIC_LIMIT = 250;

bool startswith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool hastag(const Rule& rule, const std::string& tag) {
    return std::find(rule.tags.begin(), rule.tags.end(), tag) != rule.tags.end();
}

// How many rules are filed under the word now; the list may grow while it is walked, so it is
// read by position and its length asked again on every step.
size_t filedcount(const std::string& word) {
    auto it = g_features.featureindex.find(word);
    return it == g_features.featureindex.end() ? 0 : it->second.size();
}

RulePtr filedat(const std::string& word, size_t i) {
    return g_features.featureindex[word][i];
}

void append(CondList& to, const CondList& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The inverted conditions of every S V NOT ALL rule: what keeps S V ALL off.
CondList notallguard(const std::string& subject, const std::string& verb) {
    CondList out;
    for (size_t i = 0; i < filedcount("not all"); ++i) {
        const RulePtr r = filedat("not all", i);
        if (comparerules(r->triple, {subject, verb, "not all"}))
            append(out, invertconds(r->conds).conds);
    }
    return out;
}

void spreadall(const Rule& source, const std::vector<std::string>& nouns, bool asSubject,
               const CondList& extra) {
    for (const std::string& noun : nouns) {
        const Triple t = asSubject ? Triple{noun, source.triple[1], source.triple[2]}
                                   : Triple{source.triple[0], source.triple[1], noun};
        CondList conds = source.conds;
        append(conds, extra);
        addoption(t, std::move(conds), source.ids, false, std::nullopt, source.tags);
    }
}

// X verb ALL and ALL verb Y become one rule per noun. The rules made here that still name ALL
// are filed under "all" and so are reached later in the same walk.
void expandall(const std::vector<std::string>& nouns) {
    for (size_t i = 0; i < filedcount("all"); ++i) {
        const RulePtr rule = filedat("all", i);
        const auto& [subject, verb, effect] = rule->triple;
        if (effect == "all" && verb != "is")
            spreadall(*rule, nouns, false, notallguard(subject, verb));
        if (subject == "all" && !startswith(effect, "not "))
            spreadall(*rule, nouns, true, effect == "all" ? notallguard("all", verb) : CondList{});
        if (subject == "all" && startswith(effect, "not ")) spreadall(*rule, nouns, true, {});
    }
}

// One X MIMIC NOT T rule: the target it guards X against, and under which conditions.
struct MimicProtect {
    std::string target;
    CondList conds;
};
using MimicProtects = std::map<std::string, std::vector<MimicProtect>>;

MimicProtects mimicprotects() {
    MimicProtects out;
    for (size_t i = 0; i < filedcount("mimic"); ++i) {
        const RulePtr r = filedat("mimic", i);
        if (r->triple[1] == "mimic" && startswith(r->triple[2], "not "))
            out[r->triple[0]].push_back({r->triple[2].substr(4), r->conds});
    }
    return out;
}

// Copies T's own rules to X for X MIMIC T. Returns false once the copies of this run went past
// the limit and the level is being wiped.
bool mimiccopies(const Rule& mimic, const MimicProtects& protects, int& copies) {
    const auto& [x, verb, target] = mimic.triple;
    CondList extra;
    if (auto p = protects.find(x); p != protects.end())
        for (const MimicProtect& guard : p->second) {
            if (guard.target != target) continue;
            if (guard.conds.empty()) return true;
            append(extra, invertconds(guard.conds).conds);
        }
    if (getmat(x).empty() || getmat(target).empty()) return true;
    for (size_t i = 0; i < filedcount(target); ++i) {
        const RulePtr r = filedat(target, i);
        if (hastag(*r, "mimic") || r->triple[0] != target || r->triple[1] == "mimic") continue;
        CondList conds = r->conds;
        append(conds, mimic.conds);
        append(conds, extra);
        std::vector<std::string> tags = r->tags;
        tags.insert(tags.end(), mimic.tags.begin(), mimic.tags.end());
        tags.push_back("mimic");
        addoption({x, r->triple[1], r->triple[2]}, std::move(conds), r->ids, true, std::nullopt,
                  std::move(tags));
        if (++copies > MIMIC_LIMIT) {
            host_alert("Level destroyed - mimic happened too many times!");
            destroylevel("toocomplex");
            return false;
        }
    }
    return true;
}

} // namespace

void subrules() {
    expandall(levelnouns());
    const MimicProtects protects = mimicprotects();
    int copies = 0;
    for (size_t i = 0; i < filedcount("mimic"); ++i) {
        const RulePtr mimic = filedat("mimic", i);
        if (mimic->triple[1] != "mimic" || startswith(mimic->triple[2], "not ")) continue;
        if (!mimiccopies(*mimic, protects, copies)) return;
    }
}

} // namespace rg
