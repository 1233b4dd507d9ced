/*
 * Turns the rules that mention group words into member records and into plain rules between object
 * names. grouprules sorts each rule into a list of one GroupRun, and the later steps read and
 * extend those lists. Chains and complements first complete the "is group" and "is not group"
 * entries; members then makes the records and memberships from them, which the remaining steps
 * look up. The order of the steps therefore matters. Plain rules gather in run.combined and reach
 * addoption only once every step is done.
 */
#include "rules/groups.hpp"

#include "level/random.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// findgroup holds pointers into groupmembers while it resolves a group, so grouprules must not run
// during that evaluation.
GroupsState g_groups;

namespace {

// The first search counts as iteration 1, so the found sets are computed at most ten times.
constexpr int COMPLEMENT_LIMIT = 10;

bool startswith(const std::string& s, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool isgroupword(const std::string& w) {
    // A prefix test, so numbered words such as "group2" are group words too, each a group of its
    // own.
    return startswith(w, "group");
}
bool isnotgroupword(const std::string& w) {
    return startswith(w, "not group");
}
std::string withoutnot(const std::string& w) {
    return startswith(w, "not ") ? w.substr(4) : w;
}

void append(CondList& to, const CondList& from) {
    // Conditions in one list must hold together, so appending a list narrows when the result
    // applies.
    to.insert(to.end(), from.begin(), from.end());
}
template <typename T> void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// A group rule, or a membership derived from one, with whether its conditions name a group.
struct Entry {
    // Copies of an entry share this rule, and the accessors return references into it, valid while
    // some copy keeps the rule alive.
    RulePtr rule;
    bool recursive = false;
    const std::string& subject() const { return rule->triple[0]; }
    const std::string& verb() const { return rule->triple[1]; }
    const std::string& effect() const { return rule->triple[2]; }
    const CondList& conds() const { return rule->conds; }
};

bool namesgroup(const CondList& conds) {
    // Only the parameters are searched; the word of the condition itself does not count.
    for (const Condition& c : conds)
        for (const std::string& p : c.params)
            if (isgroupword(p) || isnotgroupword(p)) return true;
    return false;
}

// A new membership record that shares nothing with the rules it came from.
Entry derive(const Triple& triple, CondList conds, const Rule& from, bool recursive) {
    auto rule = std::make_shared<Rule>();
    rule->triple = triple;
    rule->conds = std::move(conds);
    // The ids and tags come from this one rule. For a chain that is the chain's rule, not the rule
    // that made the member.
    rule->ids = from.ids;
    rule->tags = from.tags;
    return Entry{rule, recursive};
}

// A name and when it counts: the membership conditions in GroupRun's memberships, the inverted
// ones in what nonmembers returns.
struct MemberPair {
    std::string name;
    CondList conds;
};

// A plain rule waiting for addoption, with the conditions, ids and tags gathered so far.
struct Combined {
    Triple triple;
    CondList conds;
    IdLists ids;
    std::vector<std::string> tags;
};

// The working lists of one run.
struct GroupRun {
    // Filled by classify, extended by chains and complements, and read by members.
    std::vector<Entry> isgroup;
    std::map<std::string, std::vector<Entry>> isnotgroup; // by subject
    std::vector<Entry> xgroup;
    std::map<std::string, std::vector<Entry>> xnotgroup; // by subject
    std::vector<Entry> groupx, notgroupx, groupxgroup, groupxgroup_diffname, groupisnotgroup,
        notgroupisgroup, notgroupisgroup_diffname;
    // Names only, without their conditions, and without what chains derives; it seeds the first
    // search of findcomplements.
    std::map<std::string, std::set<std::string>> directmembers; // group -> names of X IS G
    std::map<std::string, std::vector<MemberPair>> memberships; // group -> member pairs
    // (name, group) -> positions of the member records in groupmembers.
    std::map<std::pair<std::string, std::string>, std::vector<size_t>> groupmembers_quick;
    // Kept aside until the last step, when grouprules hands them over in this order.
    std::vector<Combined> combined;
    std::vector<std::string> nouns;
};

// Step 1: where each group rule goes.
void classify(GroupRun& run, const Entry& e) {
    const std::string& s = e.subject();
    const std::string& v = e.verb();
    const std::string& t = e.effect();
    // A subject such as "not rock" counts as plain here; entrynames later spreads it over the
    // other nouns.
    const bool sgroup = isgroupword(s), snot = isnotgroupword(s), plain = !sgroup && !snot;
    if (isgroupword(t)) {
        if (v != "is")
            (plain ? run.xgroup : run.groupxgroup).push_back(e);
        else if (plain) {
            // Only "is" makes a member. Any other verb toward a group goes to xgroup and is
            // spelled out per member in towardgroups.
            run.isgroup.push_back(e);
            run.directmembers[t].insert(s);
        } else if (sgroup)
            (s == t ? run.groupxgroup : run.groupxgroup_diffname).push_back(e);
        else
            (s.substr(4) == t ? run.notgroupisgroup : run.notgroupisgroup_diffname).push_back(e);
    } else if (isnotgroupword(t)) {
        if (v != "is")
            run.xnotgroup[s].push_back(e);
        else if (plain) {
            // members looks these up by name to cancel or restrict a membership.
            run.isnotgroup[s].push_back(e);
            run.xnotgroup[s].push_back(e);
        } else if (sgroup)
            (s == t.substr(4) ? run.groupisnotgroup : run.groupxgroup_diffname).push_back(e);
        else
            (s == t ? run.groupxgroup : run.notgroupisgroup_diffname).push_back(e);
    } else if (sgroup) {
        run.groupx.push_back(e);
    } else if (snot) {
        run.notgroupx.push_back(e);
    }
    // A plain rule that names a group only in a condition stays as it is.
}

// Step 2: G1 IS G2 and G1 IS NOT G2 pass the members of G1 on. Each chain derives in one pass
// only, so cycles end.
void chains(GroupRun& run) {
    // A chain marked here is skipped in later passes. Each productive pass marks at least one more
    // chain, so the number of passes is bounded even when G1 IS G2 and G2 IS G1 form a loop.
    std::vector<bool> used(run.groupxgroup_diffname.size(), false);
    for (bool derived = true; derived;) {
        derived = false;
        // Chains may stand in any order. With G2 IS G3 before G1 IS G2 and X IS G1, the first pass
        // yields only X IS G2, and the second yields X IS G3.
        for (size_t c = 0; c < run.groupxgroup_diffname.size(); ++c) {
            if (used[c]) continue;
            const Entry chain = run.groupxgroup_diffname[c];
            const std::string& from = chain.subject();
            const std::string& to = chain.effect();
            for (size_t m = 0; m < run.isgroup.size(); ++m) {
                // A copy, because the push_back below can reallocate isgroup. Entries added during
                // this loop name another group than from, so they do not feed the same chain
                // again.
                const Entry member = run.isgroup[m];
                if (member.effect() != from) continue;
                // The derived membership needs the conditions of the chain and those of the
                // member's own rule.
                CondList conds = chain.conds();
                append(conds, member.conds());
                const std::string& x = member.subject();
                Entry e = derive({x, "is", to}, std::move(conds), *chain.rule,
                                 member.recursive || chain.recursive);
                // A negated target derives an exclusion, which members weighs against the
                // memberships of the same name.
                if (startswith(to, "not "))
                    run.isnotgroup[x].push_back(e);
                else
                    run.isgroup.push_back(e);
                used[c] = true;
                derived = true;
            }
        }
    }
}

// Who each complement chain finds: per group G2, the nouns outside the exclusion of G1 and the
// chain that found each.
using Found = std::map<std::string, std::vector<std::pair<std::string, const Entry*>>>;

Found findcomplements(const GroupRun& run, const Found* previous) {
    Found found;
    for (const Entry& rule : run.notgroupisgroup_diffname) {
        const std::string from = rule.subject().substr(4);
        std::set<std::string> exclusion;
        // From the second search on, the names found for G1 by the last search replace its direct
        // members. An empty result counts as well, and then excludes nobody.
        if (previous && previous->count(from)) {
            for (const auto& [name, by] : previous->at(from))
                exclusion.insert(name);
        } else if (auto d = run.directmembers.find(from); d != run.directmembers.end()) {
            exclusion = d->second;
        }
        // Creates the entry even if no noun is added, so the next search sees that this group was
        // computed. The stored rule pointers stay valid because the list of complement chains no
        // longer changes after classify.
        auto& list = found[withoutnot(rule.effect())];
        for (const std::string& noun : run.nouns)
            if (!exclusion.count(noun)) list.emplace_back(noun, &rule);
    }
    return found;
}

bool samefound(const Found& a, const Found& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [group, list] : a) {
        auto other = b.find(group);
        if (other == b.end()) return false;
        // Sets, because two chains can find the same noun for one group; which chain found it and
        // in what order makes no difference.
        std::set<std::string> x, y;
        for (const auto& [name, by] : list)
            x.insert(name);
        for (const auto& [name, by] : other->second)
            y.insert(name);
        if (x != y) return false;
    }
    return true;
}

// Step 3: NOT G1 IS G2 and NOT G1 IS NOT G2, iterated until the found sets settle. Returns
// false when they do not settle in time and the level is being wiped.
bool complements(GroupRun& run) {
    if (run.notgroupisgroup_diffname.empty()) return true;
    Found previous = findcomplements(run, nullptr);
    // With nouns A, B and C and only A IS G1, NOT G1 IS G2 finds B and C twice and settles at
    // iteration 2. NOT G1 IS G2 with NOT G2 IS G1 and no direct members finds all nouns, then
    // none, then all again, and runs out of iterations.
    for (int iteration = 2; iteration <= COMPLEMENT_LIMIT; ++iteration) {
        Found found = findcomplements(run, &previous);
        if (samefound(found, previous)) {
            // Entries are made only from the settled result, so no intermediate guess becomes a
            // membership.
            for (const auto& [group, list] : found)
                for (const auto& [name, by] : list) {
                    Entry e =
                        derive({name, "is", by->effect()}, by->conds(), *by->rule, by->recursive);
                    if (startswith(by->effect(), "not "))
                        run.isnotgroup[name].push_back(e);
                    else
                        run.isgroup.push_back(e);
                }
            return true;
        }
        previous = std::move(found);
    }
    g_rules.HACK_INFINITY = 200;
    destroylevel("infinity");
    return false;
}

std::vector<std::string> entrynames(const GroupRun& run, const std::string& subject) {
    // A negated subject stands for each noun of the level but the one it names.
    if (!startswith(subject, "not ")) return {subject};
    // NOT ALL IS GROUP was spread to EMPTY and TEXT when it was stored.
    if (subject == "not all") return {};
    std::vector<std::string> out;
    for (const std::string& noun : run.nouns)
        if (noun != subject.substr(4)) out.push_back(noun);
    return out;
}

// Step 4: member records, and the rules of G verb Y for each member.
void members(GroupRun& run) {
    for (const Entry& entry : run.isgroup) {
        const std::string& group = entry.effect();
        for (const std::string& name : entrynames(run, entry.subject())) {
            // Inverted conditions of the exclusions. If A IS G and A IS NOT G under condition c,
            // then A is a member while c does not hold.
            CondList prevents;
            bool recursive = entry.recursive;
            bool keptout = false;
            for (const Entry& ex : run.isnotgroup[name]) {
                if (ex.effect() != "not " + group) continue;
                // An unconditional exclusion beats every membership of this name in the group, so
                // neither a record nor a rule is made.
                if (ex.conds().empty()) {
                    keptout = true;
                    break;
                }
                append(prevents, invertconds(ex.conds()).conds);
                // The inverted conditions become part of the record, so a group named in them also
                // makes it one that findgroup must iterate.
                recursive = recursive || ex.recursive;
            }
            if (keptout) continue;
            CondList conds = entry.conds();
            append(conds, prevents);
            // The size before the push is the position of the new record, so this line must come
            // first. Positions stay valid while the vector grows, where pointers would not.
            run.groupmembers_quick[{name, group}].push_back(g_groups.groupmembers.size());
            g_groups.groupmembers.push_back(GroupMember{name, conds, group, recursive});
            run.memberships[group].push_back(MemberPair{name, conds});
            for (const Entry& gx : run.groupx) {
                if (gx.subject() != group) continue;
                // X IS G under c1 and G IS Y under c2 give X IS Y under c1, c2 and the inverted
                // exclusions, with the ids and tags of both rules.
                Combined c{{name, gx.verb(), gx.effect()},
                           entry.conds(),
                           entry.rule->ids,
                           entry.rule->tags};
                append(c.conds, gx.conds());
                append(c.conds, prevents);
                c.ids.append(gx.rule->ids);
                append(c.tags, gx.rule->tags);
                run.combined.push_back(std::move(c));
            }
        }
    }
}

const std::vector<MemberPair>& pairsof(const GroupRun& run, const std::string& group) {
    // A shared empty list for groups without members, so that a reference can be returned and the
    // const run needs no new entry.
    static const std::vector<MemberPair> none;
    auto it = run.memberships.find(group);
    return it == run.memberships.end() ? none : it->second;
}

// The names outside a group: a conditional member while none of its memberships holds, then
// every noun without any membership.
std::vector<MemberPair> nonmembers(const GroupRun& run, const std::string& group) {
    std::vector<MemberPair> out;
    // byname is sorted by name; this list keeps the order in which the memberships were made.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const MemberPair*>> byname;
    for (const MemberPair& p : pairsof(run, group)) {
        if (!byname.count(p.name)) order.push_back(p.name);
        byname[p.name].push_back(&p);
    }
    for (const std::string& name : order) {
        MemberPair outside{name, {}};
        bool always = false;
        for (const MemberPair* p : byname[name]) {
            // One unconditional membership means the name is never outside, whatever its other
            // memberships say.
            if (p->conds.empty()) always = true;
            append(outside.conds, invertconds(p->conds).conds);
        }
        if (!always) out.push_back(std::move(outside));
    }
    for (const std::string& noun : run.nouns)
        if (!byname.count(noun)) out.push_back(MemberPair{noun, {}});
    return out;
}

Combined fromrule(const Entry& rule, const Triple& triple) {
    // Starts from the group rule alone; callers add the conditions of the members, whose own ids
    // and tags are not carried over.
    return Combined{triple, rule.conds(), rule.rule->ids, rule.rule->tags};
}

// Step 5: G1 verb G2 between every member of the first and every member of the second.
void grouptogroup(GroupRun& run) {
    for (const Entry& e : run.groupxgroup) {
        const std::string& subject = e.subject();
        CondList prevents;
        bool prevented = false;
        if (auto x = run.xnotgroup.find(withoutnot(subject)); x != run.xnotgroup.end())
            for (const Entry& n : x->second) {
                // Only a rule with the same verb and the negated effect bars this one: G EAT NOT
                // G2 bars G EAT G2.
                if (!comparerules(n.rule->triple, {subject, e.verb(), "not " + e.effect()}))
                    continue;
                // Without conditions the bar drops the whole rule; with conditions their inversion
                // is added to each pair.
                if (n.conds().empty()) prevented = true;
                append(prevents, invertconds(n.conds()).conds);
            }
        if (prevented) continue;
        const std::vector<MemberPair> first = startswith(subject, "not ")
                                                  ? nonmembers(run, subject.substr(4))
                                                  : pairsof(run, subject);
        // With A and B in G and C in G2, G EAT G2 gives A EAT C and B EAT C. If either side is
        // empty, nothing is added.
        for (const MemberPair& a : first)
            for (const MemberPair& b : pairsof(run, e.effect())) {
                Combined c = fromrule(e, {a.name, e.verb(), b.name});
                append(c.conds, a.conds);
                append(c.conds, b.conds);
                append(c.conds, prevents);
                run.combined.push_back(std::move(c));
            }
    }
}

// Step 6: NOT G verb Y for every noun while none of its memberships in G holds.
void notgrouprules(GroupRun& run) {
    for (const std::string& noun : run.nouns)
        for (const Entry& e : run.notgroupx) {
            const std::string group = e.subject().substr(4);
            CondList conds = e.conds();
            bool member = false;
            // A noun without a record in the group skips this and keeps just the conditions of the
            // rule.
            if (auto q = run.groupmembers_quick.find({noun, group});
                q != run.groupmembers_quick.end())
                for (size_t i : q->second) {
                    const GroupMember& m = g_groups.groupmembers[i];
                    // An unconditional member is never outside the group, so the rule is not made
                    // for it.
                    if (m.conds.empty()) member = true;
                    append(conds, invertconds(m.conds).conds);
                }
            if (member) continue;
            Combined c = fromrule(e, {noun, e.verb(), e.effect()});
            // conds already begins with the rule's own conditions, so it replaces the copy from
            // fromrule instead of being appended.
            c.conds = std::move(conds);
            run.combined.push_back(std::move(c));
        }
}

// Steps 7 to 10: a group on the effect side, and the two paradoxes.
void towardgroups(GroupRun& run) {
    // Makes one rule per pair, holding while the pair's conditions do: normally the pair's name
    // becomes the effect, but with crash it becomes the subject of "is crash".
    const auto each = [&](const Entry& e, const std::vector<MemberPair>& pairs,
                          const std::string& prefix, bool crash) {
        for (const MemberPair& p : pairs) {
            Combined c = fromrule(e, crash ? Triple{p.name, "is", "crash"}
                                           : Triple{e.subject(), e.verb(), prefix + p.name});
            append(c.conds, p.conds);
            run.combined.push_back(std::move(c));
        }
    };
    // X EAT G with members A and B becomes X EAT A and X EAT B.
    for (const Entry& e : run.xgroup)
        each(e, pairsof(run, e.effect()), "", false);
    for (const auto& [subject, rules] : run.xnotgroup) {
        // A rule such as G EAT NOT G2 yields nothing here; grouptogroup has already used it as a
        // bar.
        if (isgroupword(subject) || isnotgroupword(subject)) continue;
        for (const Entry& e : rules)
            if (e.verb() != "is") each(e, pairsof(run, e.effect().substr(4)), "not ", false);
    }
    // G IS NOT G crashes each member while its membership holds.
    for (const Entry& e : run.groupisnotgroup)
        each(e, pairsof(run, e.subject()), "", true);
    // NOT G IS G crashes each name while it is outside the group.
    for (const Entry& e : run.notgroupisgroup)
        each(e, nonmembers(run, e.effect()), "", true);
}

} // namespace

void grouprules() {
    // Cleared before anything can fail: the early return below comes before members writes
    // records, so an abandoned run leaves the list empty.
    g_groups.groupmembers.clear();
    GroupRun run;
    // Taken once, so every step that spreads a NOT works on the same nouns.
    run.nouns = levelnouns();
    for (const RulePtr& rule : g_features.groupfeatures)
        classify(run, Entry{rule, namesgroup(rule->conds)});
    // Must precede members, which reads the derived entries and exclusions.
    chains(run);
    if (!complements(run)) return;
    // Fills memberships and groupmembers_quick, so the three steps after it would find no members
    // if they ran earlier.
    members(run);
    grouptogroup(run);
    notgrouprules(run);
    towardgroups(run);
    for (Combined& c : run.combined)
        addoption(c.triple, std::move(c.conds), std::move(c.ids), false, std::nullopt,
                  std::move(c.tags));
}

} // namespace rg
