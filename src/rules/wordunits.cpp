#include "rules/wordunits.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/surrounds.hpp"
#include "level/tools.hpp"
#include "level/units.hpp"
#include "rules/conditions.hpp"
#include "rules/queries.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace rg {

namespace {

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

std::string withoutnot(const std::string& word) {
    return startswith(word, "not ") ? word.substr(4) : word;
}

// A WORD rule whose subject may be holding itself up, and its position under "word".
struct Candidate {
    std::string subject;
    int position = 0;
};

// Step a: the units of a subject, under the first rule that names it. Broken ones are not.
std::string takeunits(const Rule& rule, WordUnitsResult& result) {
    const std::string& subject = rule.triple[0];
    const bool anybroken = g_features.featureindex.count("broken") != 0;
    std::string part;
    for (ObjectId id : findall(subject, {})) {
        const ObjectRecord* unit = getobject(id);
        if (!unit) continue;
        if (anybroken &&
            hasfeature(getname(*unit), "is", "broken", id, static_cast<int>(unit->values[XPOS]),
                       static_cast<int>(unit->values[YPOS])))
            continue;
        result.units.push_back({id, rule.conds});
        part += subject;
    }
    return part;
}

// Step b: the conditions spelled into the part, and the units they name.
void addconditions(const Rule& rule, std::string& part, WordUnitsResult& result) {
    for (const Condition& cond : rule.conds) {
        part += cond.word;
        for (const std::string& param : cond.params) {
            part += param;
            findunits(param, result.related, rule.conds);
        }
    }
}

// Step d: a rule whose first word is a single unit that is not the subject's own text.
bool maybeselfheld(const Rule& rule) {
    const std::string& subject = rule.triple[0];
    if (rule.ids.empty()) {
        host_alert("WORD rule without ids: " + subject + " " + rule.triple[1] + " " +
                   rule.triple[2]);
        return false;
    }
    if (rule.ids.front().size() != 1) return false;
    const ObjectRecord* first = getobject(rule.ids.front().front());
    if (!first) return false;
    const std::string& name = first->strings[UNITNAME];
    return name != "text_" + subject && name != "text_" + withoutnot(subject);
}

// Whether some other reading of the subject's WORD rule stands on its own feet.
bool supported(const std::vector<RulePtr>& wordrules, const Candidate& c) {
    const std::string base = withoutnot(c.subject);
    for (const RulePtr& rule : wordrules) {
        const std::string& s = rule->triple[0];
        if (s != base && s != "all" && !(startswith(s, "not") && s != base)) continue;
        if (std::find(rule->tags.begin(), rule->tags.end(), "mimic") != rule->tags.end())
            return true;
        // What is asked of the unit does not depend on the unit, except its name.
        const bool anyunit =
            s == "all" || startswith(s, "group") || (startswith(s, "not") && s != c.subject);
        for (const auto& list : rule->ids)
            for (ObjectId id : list) {
                const ObjectRecord* unit = getobject(id);
                if (unit && (anyunit || unit->strings[UNITNAME] == "text_" + s)) return true;
            }
    }
    return false;
}

// Step 5: the subject's WORD rules, and those spread from it when it is a NOT subject, never
// hold until the next rebuild.
void disable(const std::vector<RulePtr>& wordrules, const Candidate& c) {
    const std::string base = withoutnot(c.subject);
    const CondList never{Condition{"never", {}}};
    for (const RulePtr& rule : wordrules)
        if (rule->triple[0] == base || rule->triple[0] == "not " + base) rule->conds = never;
    if (!startswith(c.subject, "not ")) return;
    auto byeffect = g_features.notfeatures.find("word");
    if (byeffect == g_features.notfeatures.end()) return;
    auto spread = byeffect->second.find(c.position);
    if (spread == byeffect->second.end()) return;
    for (const RulePtr& rule : spread->second)
        rule->conds = never;
}

} // namespace

WordUnitsResult findwordunits() {
    WordUnitsResult result;
    auto it = g_features.featureindex.find("word");
    if (it == g_features.featureindex.end() || it->second.empty()) return result;
    // The walk asks rule queries, which never add rules; the copy keeps it safe regardless.
    const std::vector<RulePtr> wordrules = it->second;

    std::set<std::string> taken;
    std::vector<std::string> parts;
    std::vector<Candidate> candidates;
    for (size_t pos = 0; pos < wordrules.size(); ++pos) {
        const Rule& rule = *wordrules[pos];
        if (rule.triple[1] != "is") continue;
        const std::string& subject = rule.triple[0];
        std::string part;
        if (g_units.objectlist.count(subject) && subject != "text" && taken.insert(subject).second)
            part = takeunits(rule, result);
        if (!part.empty()) addconditions(rule, part, result);
        parts.push_back(std::move(part));
        if (maybeselfheld(rule)) candidates.push_back({subject, static_cast<int>(pos)});
    }

    std::sort(parts.begin(), parts.end());
    for (const std::string& part : parts)
        result.identifier += part;

    for (const Candidate& c : candidates) {
        if (supported(wordrules, c)) continue;
        result.identifier = WORD_UNSTABLE;
        g_rules.wordunits.clear();
        disable(wordrules, c);
    }
    return result;
}

std::map<ObjectId, int> wordunitresults(const std::vector<WordUnit>& units) {
    std::map<ObjectId, int> results;
    for (const WordUnit& w : units)
        results[w.id] = testcond(w.conds, w.id) ? 1 : 0;
    return results;
}

} // namespace rg
