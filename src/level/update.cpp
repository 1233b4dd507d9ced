#include "level/update.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"

#include <algorithm>
#include <string_view>

namespace rg {

UpdateState g_update;

namespace {

enum class Kind { Update, UpdateDir, Convert, Float, Other };

// The kind a record names, read once per record: by its length first, then one compare.
Kind kindof(std::string_view k) {
    using namespace std::string_view_literals;
    switch (k.size()) {
    case 6:
        return k == "update"sv ? Kind::Update : Kind::Other;
    case 7:
        return k == "convert"sv ? Kind::Convert : k == "dofloat"sv ? Kind::Float : Kind::Other;
    case 9:
        return k == "updatedir"sv ? Kind::UpdateDir : Kind::Other;
    case 12:
        return k == "emptyconvert"sv ? Kind::Convert : Kind::Other;
    default:
        return Kind::Other;
    }
}

// A record keeps its arguments up to the first absent one, as a list would.
void truncate(Action& a) {
    const Kind kind = kindof(a.kind);
    if (kind == Kind::Update) {
        if (!a.x) a.y.reset();
        if (!a.y) a.dir.reset();
    } else if (kind == Kind::Float) {
        if (!a.floatbefore) a.floatafter.reset();
    }
}

bool wordsubject(int subject) {
    auto has = [subject](const std::vector<WordUnit>& list) {
        return std::any_of(list.begin(), list.end(),
                           [subject](const WordUnit& w) { return w.id == subject; });
    };
    return has(g_rules.wordunits) || has(g_rules.wordrelatedunits);
}

void dofloat(const Action& a) {
    ObjectRecord* unit = getobject(a.objectid);
    if (!unit) return;
    unit->values[FLOAT] = *a.floatafter;
    addundo(UndoFloat{a.name, a.gameid, *a.floatbefore, *a.floatafter});
}

// False when the record lacks an argument its kind needs.
bool apply(const Action& a, Kind kind) {
    if (kind == Kind::Update) {
        if (!a.x || !a.y) return false;
        update(a.subject, *a.x, *a.y, a.dir);
    } else if (kind == Kind::UpdateDir) {
        if (!a.dir) return false;
        updatedir(a.subject, *a.dir);
    } else if (kind == Kind::Convert) {
        if (!a.conversions) return false;
        doconvert(a);
    } else if (kind == Kind::Float) {
        if (!a.floatbefore || !a.floatafter) return false;
        dofloat(a);
    }
    // "DELETED" and unknown kinds do nothing.
    return true;
}

} // namespace

void addaction(int subject, const Action& data) {
    addaction(subject, Action(data));
}

namespace {

// Actions for a unit already flagged DEAD are dropped.
bool dropped(int subject) {
    if (subject <= 0 || subject == 2) return false;
    const ObjectRecord* unit = getobject(subject);
    return unit && unit->flags[DEAD];
}

} // namespace

void addaction(int subject, Action&& data) {
    if (dropped(subject)) return;
    data.subject = subject;
    truncate(data);
    g_update.updatelist.push_back(std::move(data));
}

void addupdate(int subject, int x, int y, std::optional<int> dir) {
    if (dropped(subject)) return;
    // Made where it is kept, with nothing to truncate: the movement queues one for every step.
    static const std::string kind = "update";
    Action& a = g_update.updatelist.emplace_back();
    a.subject = subject;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.dir = dir;
}

void doupdate() {
    // Applying an action may queue more (a unit made by conversion may float), and delunit
    // may rename later ones; so each record is read afresh by index as the queue grows. Only a
    // conversion queues more, so only it works on a copy: the queue may move meanwhile.
    for (size_t i = 0; i < g_update.updatelist.size(); ++i) {
        const Action& queued = g_update.updatelist[i];
        // A rebuild already asked for needs no second look at the word units.
        if (g_rules.updatecode != 1 && wordsubject(queued.subject)) g_rules.updatecode = 1;
        const Kind kind = kindof(queued.kind);
        const bool converts = kind == Kind::Convert;
        std::optional<Action> copy;
        if (converts) {
            // A record is applied once and its list read by nothing after: the list moves to
            // the copy instead of being copied.
            Action& q = g_update.updatelist[i];
            copy.emplace();
            copy->subject = q.subject;
            copy->kind = q.kind;
            copy->conversions = std::move(q.conversions);
        }
        const Action& a = converts ? *copy : queued;
        if (!apply(a, kind))
            host_print("No meaningful update data for object " + std::to_string(a.subject) + ", " +
                       a.kind);
        if (copy && copy->conversions) giveconversionlist(std::move(*copy->conversions));
    }
    clearupdates();
}

std::vector<Action> findupdate(int subject, const std::string& kind) {
    std::vector<Action> out;
    for (const Action* a : queuedactions(subject))
        if (a->kind == kind) out.push_back(*a);
    return out;
}

std::vector<Action*> queuedactions(int subject) {
    std::vector<Action*> out;
    queuedactions(out, subject);
    return out;
}

void queuedactions(std::vector<Action*>& out, int subject) {
    out.clear();
    std::vector<Action>& list = g_update.updatelist;
    auto& index = g_update.bysubject;
    // The queue only grows between clears; a shorter one was emptied behind the index.
    if (g_update.indexed > list.size()) {
        index.clear();
        g_update.indexed = 0;
    }
    if (g_update.indexed < list.size()) {
        const size_t before = index.size();
        for (; g_update.indexed < list.size(); ++g_update.indexed)
            index.emplace_back(list[g_update.indexed].subject, g_update.indexed);
        // Positions only grow, so the pairs stay sorted unless a new one has a smaller subject.
        if (!std::is_sorted(index.begin() + static_cast<std::ptrdiff_t>(before ? before - 1 : 0),
                            index.end()))
            std::sort(index.begin(), index.end());
    }
    auto it = std::lower_bound(index.begin(), index.end(), std::pair<int, size_t>(subject, 0));
    for (; it != index.end() && it->first == subject; ++it)
        if (list[it->second].subject == subject) out.push_back(&list[it->second]);
}

void clearupdates() {
    g_update.updatelist.clear();
    g_update.bysubject.clear();
    g_update.indexed = 0;
}

} // namespace rg
