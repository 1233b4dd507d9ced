#include "rules/conditions.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/surrounds.hpp"
#include "level/syntax.hpp"
#include "level/tools.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/groupmembers.hpp"
#include "rules/queries.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>

namespace rg {

ConditionState g_conditions;

void clearcondstatus() {
    g_conditions.condstatus.clear();
}
// uncalled: the tests clear the powered cache; a rule build rebuilds it.
void clearpoweredstatus() {
    g_conditions.poweredstatus.clear();
}

namespace {

using Params = std::vector<std::string>;

bool startswith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}
bool endswith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// What one condition's handler knows about its subject and its place in the list.
struct CondData {
    std::string name;
    int x = 0;
    int y = 0;
    ObjectId unitid = 0;
    int dir = 4;
    std::vector<std::string> extras;
    int limit = 0;
    const CondList* conds = nullptr;
    std::string subtype;
    int i = 0;
    ParsedSurrounds surrounds;
    bool notcond = false;
    std::string debugname;
};

struct HandlerResult {
    bool result = false;
    bool clear = false; // a holding condition drops the marks nested evaluations made
};

// A handler may add marks to the evaluation's set (or replace it) before it returns.
using Handler = HandlerResult (*)(const Params& params, CheckedConds& checkedconds,
                                  const CheckedConds* checkedconds_, const CondData& cdata);

// ---- Cells and units ---------------------------------------------------------------------

const CellUnits* unitsat(int x, int y) {
    auto it = g_unitmap.unitmap.find(tileid(x, y));
    return it == g_unitmap.unitmap.end() ? nullptr : &it->second;
}
bool hasunits(int x, int y) {
    const CellUnits* list = unitsat(x, y);
    return list && !list->empty();
}
// A tile on layer 0, or outside the room: either closes the cell like a wall.
bool solidcell(int x, int y) {
    if (!inbounds(x, y)) return true;
    return g_load.map && !g_load.map->get(0, x, y).empty();
}
std::string unitname(ObjectId id) {
    const ObjectRecord* unit = getobject(id);
    return unit ? getname(*unit) : std::string();
}

// What a single name parameter asks of one unit: its name, or for "not X" any name other
// than X that is not text.
bool matchname(const std::string& param, const std::string& name) {
    if (startswith(param, "not ")) {
        const std::string other = param.substr(4);
        return name != other && name != "text";
    }
    return name == param;
}

bool hasgroupparam(const Params& params) {
    return std::any_of(params.begin(), params.end(),
                       [](const std::string& p) { return startswith(p, "group"); });
}

// A unit or cell that satisfied one parameter cannot satisfy another of the same condition.
struct Claims {
    bool level = false;
    std::set<ObjectId> units;
    std::set<int> cells;
};

bool cellisempty(int x, int y, const Claims& claims) {
    return !hasunits(x, y) && !solidcell(x, y) && claims.cells.count(tileid(x, y)) == 0;
}

// The first unit on the cells, in order, that the name or negated name takes; the subject and
// claimed units are passed over.
bool takeunit(const std::string& param, const std::vector<Vec2>& cells, ObjectId subject,
              Claims& claims) {
    for (const Vec2& cell : cells) {
        const CellUnits* list = unitsat(cell.x, cell.y);
        if (!list) continue;
        for (ObjectId id : *list) {
            if (id == subject || claims.units.count(id)) continue;
            if (!matchname(param, unitname(id))) continue;
            claims.units.insert(id);
            return true;
        }
    }
    return false;
}

// The cells a word looks at around a unit or empty cell, in the order they are tried.
std::vector<Vec2> examinedcells(const std::string& word, int x, int y) {
    std::vector<Vec2> cells;
    const int w = g_load.roomsizex, h = g_load.roomsizey;
    if (word == "on") {
        cells.push_back({x, y});
    } else if (word == "near") {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                cells.push_back({x + dx, y + dy});
    } else if (word == "nextto") {
        cells = {{x - 1, y}, {x, y - 1}, {x, y + 1}, {x + 1, y}};
    } else if (word == "above") {
        for (int cy = y + 1; cy <= h - 2; ++cy)
            cells.push_back({x, cy});
    } else if (word == "below") {
        for (int cy = y - 1; cy >= 1; --cy)
            cells.push_back({x, cy});
    } else if (word == "besideright") {
        for (int cx = x - 1; cx >= 1; --cx)
            cells.push_back({cx, y});
    } else if (word == "besideleft") {
        for (int cx = x + 1; cx <= w - 2; ++cx)
            cells.push_back({cx, y});
    }
    return cells;
}

// ---- The level as subject ----------------------------------------------------------------

const char* const facinglabels[4] = {"r", "u", "l", "d"};

// The surroundings entries a word reads for the level.
std::vector<std::string> surroundlabels(const std::string& word) {
    if (word == "on") return {"o"};
    if (word == "near") return {"r", "u", "l", "d", "dr", "ur", "ul", "dl", "o"};
    if (word == "nextto") return {"r", "u", "l", "d"};
    if (word == "above") return {"d"};
    if (word == "below") return {"u"};
    if (word == "besideright") return {"l"};
    if (word == "besideleft") return {"r"};
    return {};
}

// Whether a name recorded around the entrance satisfies the parameter. A bare cell ("-") and
// text count as names that differ; "empty" names nothing recorded, and NOT EMPTY needs a unit.
bool surroundsmatch(const ParsedSurrounds& surrounds, const std::vector<std::string>& labels,
                    const std::string& param) {
    if (param == "empty") return false;
    for (const std::string& label : labels) {
        const auto* list = surrounds.list(label);
        if (!list || !*list) continue;
        for (const std::string& name : **list) {
            if (param == "not empty") {
                if (name != "-") return true;
            } else if (startswith(param, "not ")) {
                if (name != param.substr(4)) return true;
            } else if (name == param) {
                return true;
            }
        }
    }
    return false;
}

// The level's own content: whatever it contains, wherever it stands.
bool levelcontent(const std::string& word, const std::string& param, Claims& claims) {
    if (param == "empty") {
        for (int tid : findempty()) {
            if (claims.cells.count(tid)) continue;
            claims.cells.insert(tid);
            return true;
        }
        return false;
    }
    if (param == "level") {
        // Only ON finds the level in a level entrance it contains.
        if (word != "on") return false;
        for (const ObjectRecord* unit : g_units.units) {
            if (unit->className != "level" || claims.units.count(unit->fixed)) continue;
            claims.units.insert(unit->fixed);
            return true;
        }
        return false;
    }
    const bool negated = startswith(param, "not ");
    const std::string name = negated ? param.substr(4) : param;
    for (const auto& [listname, ids] : g_units.unitlists) {
        if (negated ? listname == name : listname != name) continue;
        for (ObjectId id : ids) {
            if (claims.units.count(id)) continue;
            claims.units.insert(id);
            return true;
        }
    }
    return false;
}

bool levelparam(const std::string& word, const std::string& param, const CondData& c,
                Claims& claims) {
    if (levelcontent(word, param, claims)) return true;
    // The level counts as containing text in any case.
    if (param == "text") return true;
    return surroundsmatch(c.surrounds, surroundlabels(word), param);
}

// ---- Unit or empty cell as subject -------------------------------------------------------

bool emptyparam(const std::string& word, const std::string& param, const std::vector<Vec2>& cells,
                const CondData& c, Claims& claims) {
    const bool wantempty = param == "empty";
    for (const Vec2& cell : cells) {
        bool empty = false;
        const bool own = word == "near" && cell.x == c.x && cell.y == c.y;
        if (own && c.unitid == SUBJECT_EMPTY && wantempty) {
            continue; // an empty cell is not near an empty cell by being one
        } else if (own && c.unitid != SUBJECT_EMPTY && !wantempty) {
            const CellUnits* list = unitsat(cell.x, cell.y);
            empty = !list || list->size() <= 1;
        } else {
            empty = cellisempty(cell.x, cell.y, claims);
        }
        if (empty != wantempty) continue;
        claims.cells.insert(tileid(cell.x, cell.y));
        return true;
    }
    return false;
}

bool unitparam(const std::string& word, const std::string& param, const std::vector<Vec2>& cells,
               const CondData& c, Claims& claims) {
    if (param == "level" && !claims.level) {
        claims.level = true; // everything stands in the level
        return true;
    }
    if (param == "empty" || param == "not empty") return emptyparam(word, param, cells, c, claims);
    return takeunit(param, cells, c.unitid, claims);
}

// NEAR, NEXTTO, ABOVE, BELOW, BESIDERIGHT and BESIDELEFT differ only in the cells they look at.
HandlerResult cellhandler(const std::string& word, const Params& params, const CondData& c) {
    if (params.empty()) {
        host_print("no parameters given!");
        return {};
    }
    if (hasgroupparam(params)) return {};
    Claims claims;
    if (c.unitid == SUBJECT_LEVEL) {
        for (const std::string& p : params)
            if (!levelparam(word, p, c, claims)) return {};
        return {true};
    }
    const std::vector<Vec2> cells = examinedcells(word, c.x, c.y);
    for (const std::string& p : params)
        if (!unitparam(word, p, cells, c, claims)) return {};
    return {true};
}

HandlerResult cond_near(const Params& params, CheckedConds&, const CheckedConds*,
                        const CondData& c) {
    return cellhandler("near", params, c);
}
HandlerResult cond_nextto(const Params& params, CheckedConds&, const CheckedConds*,
                          const CondData& c) {
    return cellhandler("nextto", params, c);
}
HandlerResult cond_above(const Params& params, CheckedConds&, const CheckedConds*,
                         const CondData& c) {
    return cellhandler("above", params, c);
}
HandlerResult cond_below(const Params& params, CheckedConds&, const CheckedConds*,
                         const CondData& c) {
    return cellhandler("below", params, c);
}
HandlerResult cond_besideright(const Params& params, CheckedConds&, const CheckedConds*,
                               const CondData& c) {
    return cellhandler("besideright", params, c);
}
HandlerResult cond_besideleft(const Params& params, CheckedConds&, const CheckedConds*,
                              const CondData& c) {
    return cellhandler("besideleft", params, c);
}

HandlerResult cond_on(const Params& params, CheckedConds&, const CheckedConds*, const CondData& c) {
    if (c.unitid == SUBJECT_EMPTY) {
        // An empty cell holds nothing; it is only in the level.
        for (const std::string& p : params)
            if (p != "level") return {};
        return {true};
    }
    if (params.empty()) {
        host_print("no parameters given!");
        return {};
    }
    if (hasgroupparam(params)) return {};
    if (c.unitid == SUBJECT_LEVEL) return cellhandler("on", params, c);

    Claims claims;
    const CellUnits* here = unitsat(c.x, c.y);
    const std::vector<Vec2> cells{{c.x, c.y}};
    for (const std::string& p : params) {
        if (p == "level" && !claims.level) {
            claims.level = true;
            continue;
        }
        if (p == "empty") return {}; // a unit's own cell is never empty
        if (p == "not empty") {
            // Any other unit on the cell, text included; tiles do not count.
            if (!here) return {};
            auto it = std::find_if(here->begin(), here->end(), [&](ObjectId id) {
                return id != c.unitid && claims.units.count(id) == 0;
            });
            if (it == here->end()) return {};
            claims.units.insert(*it);
            continue;
        }
        if (!here) {
            host_print("unitmap is nil at " + std::to_string(c.x) + ", " + std::to_string(c.y));
            return {};
        }
        if (!takeunit(p, cells, c.unitid, claims)) return {};
    }
    return {true};
}

// ---- FACING and SEEING -------------------------------------------------------------------

// The subject's facing; an empty cell's is asked of its rules, unless the caller is already
// evaluating this very list (asking would start it again).
int subjectfacing(const CondData& c, CheckedConds& checkedconds,
                  const CheckedConds* checkedconds_) {
    if (c.unitid != SUBJECT_EMPTY) return c.dir;
    if (checkedconds_ && checkedconds_->hasplain(c.conds)) return 4;
    return emptydir(c.x, c.y, &checkedconds);
}

// 0..3 for the four direction words, -1 for any other.
int directionword(const std::string& word) {
    static const std::map<std::string, int> words{
        {"right", 0}, {"up", 1}, {"left", 2}, {"down", 3}};
    auto it = words.find(word);
    return it == words.end() ? -1 : it->second;
}

// A direction parameter ("up", "not left") among the condition's extra words: whether it
// matches the facing. Extra words that name no direction are never satisfied.
bool directionparam(const std::string& param, int dir, bool& isdirection, const CondData& c) {
    const bool negated = startswith(param, "not ");
    const std::string base = negated ? param.substr(4) : param;
    isdirection = contains(c.extras, base);
    if (!isdirection) return false;
    const int wanted = directionword(base);
    if (wanted < 0) return false;
    return negated ? dir != wanted : dir == wanted;
}

HandlerResult cond_facing(const Params& params, CheckedConds& checkedconds,
                          const CheckedConds* checkedconds_, const CondData& c) {
    const int dir = subjectfacing(c, checkedconds, checkedconds_);
    if (params.empty() || dir < 0 || dir > 3) return {};
    if (hasgroupparam(params)) return {};
    const std::vector<std::string> label{facinglabels[dir]};
    Claims claims;
    const Vec2 faced{c.x + ndirs[static_cast<size_t>(dir)].x,
                     c.y + ndirs[static_cast<size_t>(dir)].y};
    for (const std::string& p : params) {
        bool isdirection = false;
        const bool dirmatch = directionparam(p, dir, isdirection, c);
        if (c.unitid == SUBJECT_LEVEL) {
            if (isdirection ? !dirmatch : !surroundsmatch(c.surrounds, label, p)) return {};
            continue;
        }
        if (p == "level" && !claims.level) {
            claims.level = true;
            continue;
        }
        if (isdirection) {
            if (!dirmatch) return {};
            continue;
        }
        // The one faced cell serves every EMPTY or NOT EMPTY parameter.
        const bool occupied = hasunits(faced.x, faced.y) || solidcell(faced.x, faced.y);
        if (p == "empty" || p == "not empty") {
            if (occupied != (p == "not empty")) return {};
            continue;
        }
        if (!takeunit(p, {faced}, c.unitid, claims)) return {};
    }
    return {true};
}

// A thing seen along a line of sight: a unit, or an empty cell (id 0).
struct SeenTarget {
    ObjectId id = 0;
    std::string name;
};

// From the subject's cell forward to the border ring; a cell that blocks sight is still seen.
std::vector<SeenTarget> lineofsight(const CondData& c, int dir, CheckedConds& checkedconds) {
    std::vector<SeenTarget> targets;
    const Vec2 step = ndirs[static_cast<size_t>(dir)];
    for (int x = c.x + step.x, y = c.y + step.y; inbounds(x, y, 1); x += step.x, y += step.y) {
        bool seenunit = false;
        if (const CellUnits* list = unitsat(x, y)) {
            const std::vector<ObjectId> ids = *list; // the queries below may not touch it
            for (ObjectId id : ids) {
                const std::string name = unitname(id);
                if (hasfeature(name, "is", "hide", id, x, y, &checkedconds)) continue;
                targets.push_back({id, name});
                seenunit = true;
            }
        }
        if (!seenunit) targets.push_back({0, "empty"});
        if (simplecheck(x, y, true, &checkedconds) != 0) break;
    }
    return targets;
}

HandlerResult cond_seeing(const Params& params, CheckedConds& checkedconds,
                          const CheckedConds* checkedconds_, const CondData& c) {
    const int dir = subjectfacing(c, checkedconds, checkedconds_);
    // The list's own evaluation asked, through HIDE, for the same list: stop here.
    if (checkedconds_ && checkedconds_->hasseeing(c.conds)) return {false, true};
    if (params.empty()) {
        host_print("no parameters given!");
        return {false, true};
    }
    if (dir < 0 || dir > 3 || hasgroupparam(params)) return {false, true};

    if (c.unitid == SUBJECT_LEVEL) {
        const std::vector<std::string> label{facinglabels[dir]};
        for (const std::string& p : params)
            if (!surroundsmatch(c.surrounds, label, p)) return {false, true};
        return {true, true};
    }

    const std::vector<SeenTarget> targets = lineofsight(c, dir, checkedconds);
    Claims claims;
    for (const std::string& p : params) {
        if (p == "level" && !claims.level) {
            claims.level = true;
            continue;
        }
        bool found = false;
        if (p == "empty" || p == "not empty") {
            const bool wantunit = p == "not empty";
            found = std::any_of(targets.begin(), targets.end(),
                                [&](const SeenTarget& t) { return (t.id != 0) == wantunit; });
        } else {
            for (const SeenTarget& t : targets) {
                if (t.id == 0 || t.id == c.unitid || claims.units.count(t.id)) continue;
                if (!matchname(p, t.name)) continue;
                claims.units.insert(t.id);
                found = true;
                break;
            }
        }
        if (!found) return {false, true};
    }
    return {true, true};
}

// ---- WITHOUT -----------------------------------------------------------------------------

size_t unitcount(const std::string& name) {
    auto it = g_units.unitlists.find(name);
    return it == g_units.unitlists.end() ? 0 : it->second.size();
}

// Counts units of other names than the negated one (text never counts), up to the limit.
int countothers(const std::string& name, int limit, const CondData& c, Claims& claims) {
    int counted = 0;
    for (const auto& [listname, ids] : g_units.unitlists) {
        if (listname == name || listname == "text" || startswith(listname, "text_")) continue;
        for (ObjectId id : ids) {
            if (counted >= limit) return counted;
            if (id == c.unitid || claims.units.count(id)) continue;
            claims.units.insert(id);
            ++counted;
        }
    }
    return counted;
}

HandlerResult cond_without(const Params& params, CheckedConds&, const CheckedConds*,
                           const CondData& c) {
    if (params.empty()) {
        host_print("no parameters given!");
        return {};
    }
    // WITHOUT ROCK AND ROCK asks for fewer than two rocks: each text counts as often as it
    // occurs. The first "level" is the level itself, which always exists.
    std::map<std::string, int> counts;
    for (const std::string& p : params)
        ++counts[p];
    if (counts.count("level")) --counts["level"];

    Claims claims;
    int tally = 0;
    for (const std::string& p : params) {
        if (startswith(p, "group")) return {};
        const int count = counts[p];
        bool satisfied = false;
        if (p == "level" && count == 0) {
            tally = -99;
            break;
        } else if (p == "empty") {
            const int own = c.unitid == SUBJECT_EMPTY ? 1 : 0;
            satisfied = static_cast<int>(findempty().size()) < count + own;
        } else if (startswith(p, "not ")) {
            satisfied = countothers(p.substr(4), count, c, claims) < count;
        } else {
            const int own = p == c.name ? 1 : 0; // the subject does not count against itself
            satisfied = static_cast<int>(unitcount(p)) < count + own;
        }
        if (satisfied) ++tally;
    }
    // Negated, WITHOUT tells whether any parameter is absent, so that NOT WITHOUT A AND B
    // holds only while all of them are present.
    if (c.notcond) return {tally > 0};
    return {tally == static_cast<int>(params.size())};
}

// ---- Conditions that do not look at positions --------------------------------------------

HandlerResult cond_never(const Params&, CheckedConds&, const CheckedConds*, const CondData&) {
    return {};
}

bool ispropertyword(const std::string& word) {
    auto it = g_load.unitreference.find("text_" + word);
    if (it == g_load.unitreference.end()) return false;
    return getactualdata_objlist(it->second, "type") == "2";
}

// Whether a rule of the subject (name IS the property) holds for it. Every record tried is
// marked, so a later parameter cannot use it again and mutually referring rules end.
bool feelingparam(const std::string& param, CheckedConds& checkedconds, const CondData& c) {
    auto list = g_features.featureindex.find(c.name);
    if (list == g_features.featureindex.end()) return false;
    const bool negated = startswith(param, "not ");
    const std::string property = negated ? param.substr(4) : param;
    const std::vector<RulePtr>& rules = list->second;
    for (size_t k = 0; k < rules.size(); ++k) {
        const RulePtr rule = rules[k];
        if (checkedconds.hasplain(&rule->conds)) continue;
        const Triple& t = rule->triple;
        if (t[0] != c.name || t[1] != "is") continue;
        if (negated) {
            if (startswith(t[2], "not ") || t[2] == property || !ispropertyword(t[2])) continue;
        } else if (t[2] != property) {
            continue;
        }
        checkedconds.plain.insert(&rule->conds);
        if (testcond(rule->conds, c.unitid, c.x, c.y, {}, c.limit, &checkedconds)) return true;
    }
    return false;
}

HandlerResult cond_feeling(const Params& params, CheckedConds& checkedconds, const CheckedConds*,
                           const CondData& c) {
    if (params.empty()) return {false, true};
    for (const std::string& p : params)
        if (!feelingparam(p, checkedconds, c)) return {false, true};
    return {true, true};
}

HandlerResult cond_lonely(const Params&, CheckedConds&, const CheckedConds*, const CondData& c) {
    if (c.unitid == SUBJECT_LEVEL) return {};
    const CellUnits* here = unitsat(c.x, c.y);
    if (!here) return {true};
    const bool alone =
        std::all_of(here->begin(), here->end(), [&](ObjectId id) { return id == c.unitid; });
    return {alone};
}

// Whether anything of a kind that IS the power holds it, anywhere in the level.
bool findpower(const std::string& power, CheckedConds& checkedconds, const CondData& c) {
    auto list = g_features.featureindex.find(power);
    if (list == g_features.featureindex.end()) return false;
    const std::vector<RulePtr>& rules = list->second;
    for (size_t k = 0; k < rules.size(); ++k) {
        const RulePtr rule = rules[k];
        const Triple& t = rule->triple;
        if (checkedconds.hasplain(&rule->conds)) continue;
        if (startswith(t[0], "not ") || t[1] != "is" || t[2] != power) continue;
        if (t[0] == "empty") {
            if (!findempty(rule->conds, true).empty()) return true;
        } else if (t[0] == "level") {
            if (testcond(rule->conds, SUBJECT_LEVEL, c.x, c.y, {}, c.limit, &checkedconds))
                return true;
        } else {
            auto units = g_units.unitlists.find(t[0]);
            if (units == g_units.unitlists.end()) continue;
            checkedconds.plain.insert(&rule->conds);
            const std::vector<ObjectId> ids = units->second;
            for (ObjectId id : ids)
                if (testcond(rule->conds, id, c.x, c.y, {}, c.limit, &checkedconds)) return true;
        }
    }
    return false;
}

HandlerResult cond_powered(const Params&, CheckedConds& checkedconds,
                           const CheckedConds* checkedconds_, const CondData& c) {
    const std::string power = "power" + c.subtype;
    auto cached = g_conditions.poweredstatus.find(power);
    const bool known = cached != g_conditions.poweredstatus.end();
    const bool result = known ? cached->second : findpower(power, checkedconds, c);
    if (checkedconds_) {
        checkedconds = *checkedconds_;
    } else {
        checkedconds = CheckedConds{};
        checkedconds.plain.insert(c.conds);
        // Only a top-level answer is kept: a nested one depends on its caller's marks.
        if (!known) g_conditions.poweredstatus[power] = result;
    }
    return {result, true};
}

HandlerResult cond_idle(const Params&, CheckedConds&, const CheckedConds*, const CondData&) {
    return {g_syntax.last_key == 4};
}

// One roll per condition, position and subject, kept until condstatus is emptied; every
// evaluation still draws, so the random chain advances the same way whatever is stored.
int storedroll(const std::string& word, int high, const CondData& c) {
    std::map<std::string, int>& rolls = g_conditions.condstatus[c.conds];
    const int draw = fixedrandom(1, high);
    std::string key = word + " " + std::to_string(c.i) + " ";
    if (c.unitid == SUBJECT_EMPTY)
        key += "c:" + std::to_string(c.x) + "," + std::to_string(c.y);
    else
        key += "u:" + std::to_string(c.unitid);
    auto [it, inserted] = rolls.emplace(key, draw);
    return it->second;
}

HandlerResult cond_often(const Params&, CheckedConds&, const CheckedConds*, const CondData& c) {
    return {storedroll("often", 4, c) > 1};
}
HandlerResult cond_seldom(const Params&, CheckedConds&, const CheckedConds*, const CondData& c) {
    return {storedroll("seldom", 6, c) == 1};
}

const std::map<std::string, Handler>& condlist() {
    static const std::map<std::string, Handler> handlers{
        {"never", cond_never},
        {"on", cond_on},
        {"near", cond_near},
        {"nextto", cond_nextto},
        {"facing", cond_facing},
        {"seeing", cond_seeing},
        {"without", cond_without},
        {"above", cond_above},
        {"below", cond_below},
        {"besideright", cond_besideright},
        {"besideleft", cond_besideleft},
        {"feeling", cond_feeling},
        {"lonely", cond_lonely},
        {"powered", cond_powered},
        {"idle", cond_idle},
        {"often", cond_often},
        {"seldom", cond_seldom},
    };
    return handlers;
}

// ---- The evaluation ----------------------------------------------------------------------

struct Subject {
    CondData data;
    int broken = 0;
};

void levelorcellbroken(Subject& s, const std::string& name, const CondList& conds,
                       CheckedConds& checkedconds, bool ignorebroken) {
    if (ignorebroken || !g_features.featureindex.count("broken")) return;
    if (checkedconds.hasplain(&conds)) return;
    checkedconds.plain.insert(&conds);
    s.broken = isitbroken(name, s.data.unitid, s.data.x, s.data.y, &checkedconds);
}

Subject readsubject(const CondList& conds, ObjectId id, int x, int y, CheckedConds& checkedconds,
                    bool ignorebroken) {
    Subject s;
    s.data.unitid = id;
    s.data.conds = &conds;
    if (id == SUBJECT_EMPTY) {
        s.data.name = "empty";
        s.data.x = x;
        s.data.y = y;
        levelorcellbroken(s, "empty", conds, checkedconds, ignorebroken);
    } else if (id == SUBJECT_LEVEL) {
        s.data.name = "level";
        levelorcellbroken(s, "level", conds, checkedconds, ignorebroken);
    } else if (const ObjectRecord* unit = id != 0 ? getobject(id) : nullptr) {
        s.data.name = getname(*unit);
        s.data.x = static_cast<int>(unit->values[XPOS]);
        s.data.y = static_cast<int>(unit->values[YPOS]);
        s.data.dir = static_cast<int>(unit->values[DIR]);
        s.broken = unit->unit.broken;
    } else {
        host_print("WARNING!! Unitid is " + std::to_string(id));
    }
    return s;
}

std::vector<std::string> extrawords(const std::string& word) {
    auto cls = g_load.unitreference.find("text_" + word);
    if (cls == g_load.unitreference.end()) return {};
    auto data = g_load.conditions.find(cls->second);
    if (data == g_load.conditions.end() || !data->second.argextra) return {};
    return *data->second.argextra;
}

// Names before negated names, so that a unit serves a name before it can serve a negation.
Params orderparams(const Params& params) {
    std::deque<std::string> ordered;
    for (const std::string& p : params) {
        if (startswith(p, "not "))
            ordered.push_back(p);
        else
            ordered.push_front(p);
    }
    return {ordered.begin(), ordered.end()};
}

// The names outside the given members, as a NOT GROUP parameter stands for them.
std::vector<std::string> complementnames(const std::vector<std::string>& members) {
    std::vector<std::string> out;
    for (const auto& [name, count] : g_units.objectlist)
        if (!contains(members, name) && !findnoun(name, NounList::Short)) out.push_back(name);
    return out;
}

// Group parameters become their members, each required; an empty group leaves "_NONE_",
// which no object is named.
Params expandgroups(const Params& params, int depth, CheckedConds& checkedconds,
                    const std::vector<std::string>* subgroup) {
    std::deque<std::string> front;
    std::vector<std::string> back;
    std::vector<std::pair<std::string, bool>> middle; // parameter, walked group parameter
    for (const std::string& p : params)
        middle.emplace_back(p, false);
    for (auto& [p, walked] : middle) {
        const bool group = startswith(p, "group");
        const bool notgroup = startswith(p, "not group");
        if (!group && !notgroup) continue;
        walked = true;
        std::vector<std::string> members;
        if (group) {
            members = subgroup ? *subgroup : findgroup(p, false, depth, &checkedconds);
            for (const std::string& m : members)
                front.push_front(m);
        } else {
            members = subgroup ? complementnames(*subgroup)
                               : findgroup(p.substr(4), true, depth, &checkedconds);
            back.insert(back.end(), members.begin(), members.end());
        }
        if (members.empty()) {
            back.push_back("_NONE_");
            break;
        }
    }
    Params out(front.begin(), front.end());
    for (const auto& [p, walked] : middle)
        if (!walked) out.push_back(p);
    out.insert(out.end(), back.begin(), back.end());
    return out;
}

CheckedConds freshset(const CheckedConds* checkedconds_, const CondList& conds) {
    CheckedConds set = checkedconds_ ? *checkedconds_ : CheckedConds{};
    set.plain.insert(&conds);
    set.seeing.insert(&conds);
    return set;
}

} // namespace

bool testcond(const CondList& conds, ObjectId id, int x, int y,
              const std::vector<std::string>& autofail, int limit,
              const CheckedConds* checkedconds_, bool ignorebroken,
              const std::vector<std::string>* subgroup) {
    const int depth = limit + 1;
    if (depth > CONDITION_DEPTH_LIMIT) {
        g_rules.HACK_INFINITY = 200;
        destroylevel("infinity");
        return false;
    }
    if (g_features.features.empty()) return false;
    // A unit asked about an empty list only fails when it is broken: no set to copy, no
    // subject to read.
    if (conds.empty() && id != SUBJECT_EMPTY && id != SUBJECT_LEVEL && id != 0)
        if (const ObjectRecord* unit = getobject(id)) return ignorebroken || unit->unit.broken == 0;
    CheckedConds checkedconds = checkedconds_ ? *checkedconds_ : CheckedConds{};

    Subject subject = readsubject(conds, id, x, y, checkedconds, ignorebroken);
    if (!ignorebroken && subject.broken != 0) return false;
    // No handler runs for an empty list, so nothing would read its marks.
    if (conds.empty()) return true;
    checkedconds.plain.insert(&conds);
    checkedconds.seeing.insert(&conds);

    CondData& c = subject.data;
    if (id == SUBJECT_LEVEL) {
        c.surrounds = parsesurrounds();
        c.dir = c.surrounds.dir.value_or(4);
    }
    c.limit = depth;
    bool holds = true;
    bool ingroup = false;
    bool groupsatisfied = false;
    for (size_t n = 0; n < conds.size(); ++n) {
        const Condition& cond = conds[n];
        std::string word = cond.word;
        if (startswith(word, "(")) {
            word.erase(0, 1);
            ingroup = true;
            groupsatisfied = false;
        }
        if (endswith(word, ")")) word.pop_back();
        const std::string written = word; // parentheses removed, "not " kept
        c.notcond = startswith(word, "not ");
        if (c.notcond) word.erase(0, 4);
        c.extras = word == "never" ? std::vector<std::string>{} : extrawords(word);
        if (contains(autofail, written)) {
            holds = false;
            break;
        }

        Params params = orderparams(cond.params);
        const bool hasgroup = std::any_of(params.begin(), params.end(), [](const std::string& p) {
            return startswith(p, "group") || startswith(p, "not group");
        });
        if (hasgroup) params = expandgroups(params, depth, checkedconds, subgroup);

        std::string key = word;
        c.subtype.clear();
        if (startswith(word, "powered")) {
            key = "powered";
            c.subtype = word.substr(7);
        }
        auto handler = condlist().find(key);
        if (handler == condlist().end()) {
            host_alert("condtype " + written + " doesn't exist?");
            if (n == 0) {
                // Nothing was handled: the list is taken to hold, and said to be invalid.
                host_alert("invalid condition!");
                for (const Condition& each : conds)
                    host_alert(each.word);
                return true;
            }
            holds = false;
            break;
        }
        c.i = static_cast<int>(n) + 1;
        c.debugname = cond.word;
        const HandlerResult r = handler->second(params, checkedconds, checkedconds_, c);
        const bool result = c.notcond ? !r.result : r.result;
        if (result && r.clear) checkedconds = freshset(checkedconds_, conds);

        if (ingroup) {
            if (result) groupsatisfied = true;
        } else if (!result) {
            holds = false;
            break;
        }
        if (endswith(cond.word, ")")) {
            if (!ingroup || !groupsatisfied) {
                holds = false;
                break;
            }
            ingroup = false;
        }
    }
    return holds;
}

} // namespace rg
