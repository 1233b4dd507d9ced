#include "rules/postrules.hpp"

#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace rg {

namespace {

// Views, so that a word is compared with a literal in place: the walk over the rules asks
// this of every rule.
bool startswith(std::string_view s, std::string_view prefix) {
    return s.starts_with(prefix);
}

bool sameword(std::string_view word, std::string_view literal) {
    return word == literal;
}

// What one run has seen of the text so far.
struct ActiveText {
    explicit ActiveText(IdSet& kept) : taken(kept) { taken.clear(); }
    std::vector<ObjectId> ids; // the next ruleids, sorted
    IdSet& taken;              // the same ids: whether one is in them, without a search
    // The ids of ruleids as the rebuild found it, sorted, when the rule effects play: every
    // word of every rule asks it, and it stays as it is until the walk is over.
    std::vector<ObjectId> before;
    bool sound = false;
    bool wasinrule(ObjectId id) const {
        return std::binary_search(before.begin(), before.end(), id);
    }
    bool has(ObjectId id) const { return taken.count(id) != 0; }
    // Whether the id is seen for the first time (it is then taken in).
    bool take(ObjectId id) {
        if (!taken.insert(id)) return false;
        // The rules come mostly in the order of their text, so a new id mostly goes last.
        if (ids.empty() || ids.back() < id)
            ids.push_back(id);
        else
            ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
        return true;
    }
};

// Makes ruleids hold the sorted ids, each with 1. Most of the text stays in rules from one
// rebuild to the next, so the map is brought up to date in place.
void setruleids(const std::vector<ObjectId>& sorted) {
    std::map<ObjectId, int>& ids = g_rules.ruleids;
    auto at = ids.begin();
    for (ObjectId id : sorted) {
        while (at != ids.end() && at->first < id)
            at = ids.erase(at);
        if (at != ids.end() && at->first == id) {
            at->second = 1;
            ++at;
        } else {
            ids.emplace_hint(at, id, 1);
        }
    }
    ids.erase(at, ids.end());
}

// Text sparkles only when it newly joins a rule after the level's first turn was closed, and
// never on the nested WORD rebuild or where the level turns the rule effect off.
bool ruleeffects(bool alreadyrun) {
    const ObjectRecord* g5 = g_load.generaldata5;
    return g_undo.undobuffer.size() > 1 && !alreadyrun &&
           (!g5 || g5->values[LEVEL_DISABLERULEEFFECT] == 0);
}

// `effects`: whether the rule effects play on this run (see ruleeffects).
void marktext(const Rule& rule, bool effects, ActiveText& seen) {
    for (const IdSpan<const ObjectId> list : rule.ids)
        for (ObjectId id : list) {
            // Without the effects, a word taken in already has nothing left to do.
            if (!effects && seen.has(id)) continue;
            ObjectRecord* unit = id != 0 ? getobject(id) : nullptr;
            if (!unit) continue;
            // A word in several rules is lit once, and sparkles once: nothing between the
            // rules changes its colour.
            const bool first = seen.take(id);
            if (first && sameword(unit->strings[UNITTYPE], "text")) {
                unit->unit.active = true;
                setcolour(*unit, true);
            }
            if (!effects || seen.wasinrule(id)) continue;
            if (first) {
                const PaletteColour c = getcolour(id, "active");
                host_particles_for_unit("bling", static_cast<int>(unit->values[XPOS]),
                                        static_cast<int>(unit->values[YPOS]), 5, c.col, c.row, 1,
                                        true, id);
            }
            if (!sameword(rule.triple[1], "play")) seen.sound = true;
        }
}

// The rules filed under a word that pass the test, each once (base rules are filed under
// every word of their triple). Taken before anything is added, so that rules made while
// blocking are not walked.
template <typename Pred> std::vector<RulePtr> filed(const std::string& word, Pred pred) {
    std::vector<RulePtr> out;
    auto it = g_features.featureindex.find(word);
    if (it == g_features.featureindex.end()) return out;
    for (const RulePtr& r : it->second)
        if (pred(*r) && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    return out;
}

// X verb NOT Y: its positive twins hold only while its conditions fail. A FEELING Y condition
// on it is a paradox that leaves the twin working and adds X IS CRASH in its place.
void applynot(const Rule& notrule) {
    const std::string& subject = notrule.triple[0];
    const std::string& verb = notrule.triple[1];
    const std::string effect = notrule.triple[2].substr(4);
    const InvertedConds inverted = invertconds(notrule.conds, nullptr, notrule.triple[2]);

    std::vector<RulePtr> twins = filed(subject, [&](const Rule& r) {
        return comparerules(r.triple, {subject, verb, effect});
    });
    if (verb == "is" && effect == "text") {
        for (const RulePtr& r : filed("write", [&](const Rule& r) {
                 return r.triple[0] == subject && r.triple[1] == "write";
             }))
            twins.push_back(r);
    }
    for (const RulePtr& twin : twins) {
        twin->conds.insert(twin->conds.end(), inverted.conds.begin(), inverted.conds.end());
        if (inverted.crash)
            addoption({subject, "is", "crash"}, twin->conds, notrule.ids, false, std::nullopt,
                      notrule.tags);
    }
}

// The negation of an X IS X rule's conditions as one OR group; "never" when it has none.
CondList protection(const CondList& conds) {
    if (conds.empty()) return {Condition{"never", {}}};
    CondList out;
    for (const Condition& c : conds) {
        std::string word = c.word;
        if (startswith(word, "(")) word.erase(0, 1);
        if (!word.empty() && word.back() == ')') word.pop_back();
        word = startswith(word, "not ") ? word.substr(4) : "not " + word;
        out.push_back(Condition{word, c.params});
    }
    out.front().word = "(" + out.front().word;
    out.back().word += ")";
    return out;
}

// X IS X keeps X from turning into anything else: X IS <object>, X IS REVERT, X WRITE Y.
void applyselfprotection(const Rule& self) {
    const std::string& x = self.triple[0];
    const CondList guard = protection(self.conds);
    const auto turnsaway = [&](const Rule& r) {
        const std::string& verb = r.triple[1];
        const std::string& effect = r.triple[2];
        if (r.triple[0] != x || startswith(effect, "group")) return false;
        if (verb == "is") return effect != x && (!getmat(effect).empty() || effect == "revert");
        return verb == "write" && !startswith(effect, "not ");
    };
    for (const RulePtr& r : filed(x, turnsaway))
        r->conds.insert(r->conds.end(), guard.begin(), guard.end());
}

bool isblocked(const Rule& rule) {
    return std::any_of(rule.conds.begin(), rule.conds.end(),
                       [](const Condition& c) { return c.word == "never"; });
}

void layoverlay(ObjectId textid, const ObjectRecord& text) {
    const ObjectId id = host_specialcreate("Ingame_blocked");
    ObjectRecord* o = getobject(id);
    if (!o) return;
    o->x = text.x;
    o->y = text.y;
    o->values[XPOS] = text.values[XPOS];
    o->values[YPOS] = text.values[YPOS];
    o->layer = 1;
    o->values[ZLAYER] = 20;
    o->values[TYPE] = textid;
    const double tilemult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
    const double zoom = g_load.generaldata2 ? g_load.generaldata2->values[ZOOM] : 1;
    o->scaleX = o->scaleY = tilemult * zoom;
    o->visible = text.visible;
    const PaletteColour c = getuicolour("blocked");
    host_setcolour(id, c.col, c.row);
}

} // namespace

bool postrules(bool alreadyrun) {
    for (ObjectRecord* unit : g_units.units)
        unit->unit.active = false;
    ActiveText seen(g_rules.tables.lit);
    seen.ids.reserve(g_rules.ruleids.size() + 16);
    const bool effects = ruleeffects(alreadyrun);
    if (effects) {
        seen.before.reserve(g_rules.ruleids.size());
        for (const auto& [id, one] : g_rules.ruleids)
            seen.before.push_back(id);
    }
    std::vector<RulePtr> selfrules;
    // CRASH rules made while blocking are not walked.
    const size_t count = g_features.features.size();
    for (size_t i = 0; i < count; ++i) {
        const RulePtr rule = g_features.features[i];
        const Triple& t = rule->triple;
        if (sameword(t[1], "is") && t[0] == t[2]) selfrules.push_back(rule);
        marktext(*rule, effects, seen);
        if (startswith(t[2], "not ")) applynot(*rule);
    }
    // After the walk, so that NOT rules against X IS X itself take part.
    for (const RulePtr& self : selfrules)
        applyselfprotection(*self);
    setruleids(seen.ids);
    if (!g_load.spritedata || g_load.spritedata->values[VISION] == 0) ruleblockeffect();
    return seen.sound;
}

void ruleblockeffect() {
    // Without a blocked rule no text is overlaid, nor is an overlay taken away.
    if (std::none_of(g_features.features.begin(), g_features.features.end(),
                     [](const RulePtr& r) { return isblocked(*r); }))
        return;
    enum class Mark { Working, Overlaid };
    // Only looked up, never walked: kept sorted by id in one block, a few hundred at most.
    std::vector<std::pair<ObjectId, Mark>> marks;
    marks.reserve(g_features.features.size() * 3);
    for (const RulePtr& rule : g_features.features) {
        const bool blocked = isblocked(*rule);
        for (const IdSpan<const ObjectId> list : rule->ids)
            for (ObjectId id : list) {
                const ObjectRecord* text = id != 0 ? getobject(id) : nullptr;
                if (!text) continue;
                auto mark = std::lower_bound(
                    marks.begin(), marks.end(), id,
                    [](const std::pair<ObjectId, Mark>& m, ObjectId v) { return m.first < v; });
                if (mark == marks.end() || mark->first != id) {
                    marks.insert(mark, {id, blocked ? Mark::Overlaid : Mark::Working});
                    if (blocked) layoverlay(id, *text);
                } else if (!blocked && mark->second == Mark::Overlaid) {
                    host_removeblockeffect(id);
                    mark->second = Mark::Working;
                }
            }
    }
}

// uncalled: a stand-alone operation; the rule build expands its variants itself.
std::vector<std::string> getsentencevariant(const std::vector<std::vector<std::string>>& steps,
                                            const std::vector<int>& choices) {
    std::vector<std::string> out;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int c = i < choices.size() ? choices[i] : 0;
        out.push_back(c >= 1 && static_cast<size_t>(c) <= steps[i].size()
                          ? steps[i][static_cast<size_t>(c) - 1]
                          : "");
    }
    return out;
}

} // namespace rg
