#include "level/update.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/metadata.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/rules.hpp"
#include "turn/convert.hpp"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string_view>

namespace rg {

UpdateState g_update;

namespace {

using Kind = ActionKind::Code;

// A record keeps its arguments up to the first absent one, as a list would.
void truncate(Action& a) {
    const Kind kind = a.kind.code();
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
    } else if (kind == Kind::Convert || kind == Kind::EmptyConvert) {
        if (!a.conversions) return false;
        doconvert(a);
    } else if (kind == Kind::Float) {
        if (!a.floatbefore || !a.floatafter) return false;
        dofloat(a);
    }
    // "DELETED" and unknown kinds do nothing.
    return true;
}

// The subject's bits are flipped at the sign so that keys order as the subjects do.
constexpr std::uint32_t SIGN = 0x8000'0000u;
ActionKey keyof(int subject, size_t position) {
    return static_cast<ActionKey>(static_cast<std::uint32_t>(subject) ^ SIGN) << 32 |
           static_cast<std::uint32_t>(position);
}
int subjectof(ActionKey key) {
    return static_cast<int>(static_cast<std::uint32_t>(key >> 32) ^ SIGN);
}
size_t positionof(ActionKey key) {
    return static_cast<std::uint32_t>(key);
}

// Sorts the index whose first `sorted` keys are in order. Positions only grow, so the new
// keys come in ascending runs that break only where a subject is smaller than the one before
// (a conversion queues each kind's units in list order): a few runs are merged in one at a
// time, many sorted at once.
void sortnew(size_t sorted) {
    using Keys = std::vector<ActionKey>;
    Keys& index = g_update.bysubject;
    constexpr size_t MOST_MERGED = 8;
    size_t runs = 0;
    for (size_t i = std::max<size_t>(sorted, 1); i < index.size() && runs <= MOST_MERGED; ++i)
        if (index[i] < index[i - 1]) ++runs;
    if (runs == 0) return;
    if (runs > MOST_MERGED) {
        std::sort(index.begin(), index.end());
        return;
    }
    // The merged keys go through a buffer kept from turn to turn; it holds nothing between
    // calls.
    Keys& merged = g_update.mergebuffer;
    const auto at = [&index](size_t i) { return index.begin() + static_cast<std::ptrdiff_t>(i); };
    while (sorted < index.size()) {
        size_t end = sorted + 1;
        while (end < index.size() && index[end - 1] < index[end])
            ++end;
        if (sorted > 0 && index[sorted] < index[sorted - 1]) {
            // Only the sorted keys above the run's first are moved.
            const auto from = std::upper_bound(index.begin(), at(sorted), index[sorted]);
            merged.clear();
            std::merge(from, at(sorted), at(sorted), at(end), std::back_inserter(merged));
            std::copy(merged.begin(), merged.end(), from);
        }
        sorted = end;
    }
}

// The first key of the index not below the key. A conversion removes its units in queue
// order, so a search starts where the last one ended and strides forward from there; the
// place is only where to look first, the answer is the same from anywhere.
size_t firstkey(const std::vector<ActionKey>& index, ActionKey key) {
    const size_t n = index.size(), from = std::min(g_update.searchfrom, n);
    size_t lo = 0, hi = from; // every key before lo is below it, none from hi on
    if (from < n && index[from] < key) {
        lo = from + 1;
        size_t step = 1;
        while (lo + step - 1 < n && index[lo + step - 1] < key) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step - 1, n);
    } else if (from > 0 && index[from - 1] < key) {
        lo = from;
    }
    const auto at = [&index](size_t i) { return index.begin() + static_cast<std::ptrdiff_t>(i); };
    return static_cast<size_t>(std::lower_bound(at(lo), at(hi), key) - index.begin());
}

} // namespace

std::uint32_t ActionKind::otherword(std::string_view text) {
    return Other + UndoName(text).word();
}

const std::string& ActionKind::str() const {
    static const std::string texts[Other] = {
        "", "update", "updatedir", "convert", "emptyconvert", "dofloat", "DELETED"};
    return code_ < Other ? texts[code_] : UndoName::ofword(code_ - Other).str();
}

std::ostream& operator<<(std::ostream& out, ActionKind kind) {
    return out << kind.str();
}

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

namespace {

// Made where it is kept, with nothing to truncate: the movement queues one for every step.
void queueupdate(int subject, int x, int y, std::optional<int> dir) {
    Action& a = g_update.updatelist.emplace_back(subject, ActionKind::Update);
    a.x = x;
    a.y = y;
    a.dir = dir;
}

} // namespace

void addupdate(int subject, int x, int y, std::optional<int> dir) {
    if (!dropped(subject)) queueupdate(subject, x, y, dir);
}

void addupdate(const ObjectRecord& unit, int x, int y, std::optional<int> dir) {
    if (!unit.flags[DEAD]) queueupdate(unit.fixed, x, y, dir);
}

void doupdate() {
    // The queue's conversions make units of a few classes each, one after another.
    const MetadataMemo classes;
    // Applying an action may queue more (a unit made by conversion may float), and delunit
    // may rename later ones; so each record is read afresh by index as the queue grows. Only a
    // conversion queues more, so only it works on a copy: the queue may move meanwhile.
    for (size_t i = 0; i < g_update.updatelist.size(); ++i) {
        const Action& queued = g_update.updatelist[i];
        // A rebuild already asked for needs no second look at the word units.
        if (g_rules.updatecode != 1 && wordsubject(queued.subject)) g_rules.updatecode = 1;
        const Kind kind = queued.kind.code();
        if ((kind == Kind::Convert || kind == Kind::EmptyConvert) && queued.conversions) {
            // A record is applied once and its list read by nothing after: the list moves out
            // of the queue, which may grow and move while it is applied.
            const int subject = queued.subject;
            const bool cells = kind == Kind::EmptyConvert;
            std::vector<ActionConversion> list = std::move(*g_update.updatelist[i].conversions);
            doconvert(subject, cells, list);
            giveconversionlist(std::move(list));
            continue;
        }
        if (!apply(queued, kind))
            host_print("No meaningful update data for object " + std::to_string(queued.subject) +
                       ", " + queued.kind.str());
    }
    clearupdates();
}

std::vector<Action> findupdate(int subject, const std::string& kind) {
    std::vector<Action> out;
    const ActionKind wanted(kind);
    for (const Action* a : queuedactions(subject))
        if (a->kind == wanted) out.push_back(*a);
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
            index.push_back(keyof(list[g_update.indexed].subject, g_update.indexed));
        sortnew(before);
    }
    const size_t first = firstkey(index, keyof(subject, 0));
    auto it = index.begin() + static_cast<std::ptrdiff_t>(first);
    for (; it != index.end() && subjectof(*it) == subject; ++it)
        if (Action& a = list[positionof(*it)]; a.subject == subject) out.push_back(&a);
    g_update.searchfrom = static_cast<size_t>(it - index.begin());
}

void clearupdates() {
    g_update.updatelist.clear();
    g_update.bysubject.clear();
    g_update.indexed = 0;
}

} // namespace rg
