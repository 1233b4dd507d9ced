#include "turn/levelconversions.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/convert.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"

namespace rg {

LevelConversionState g_levelconversion;

namespace {

// More targets than this at once make the level too complex to turn into.
constexpr size_t MAX_LEVEL_TARGETS = 49;

std::string world() {
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

std::string currentlevel() {
    return g_load.generaldata ? g_load.generaldata->strings[CURRLEVEL] : "";
}

// The map the level returns to: the second-last entry of the tree, or the level itself when
// the tree is shorter.
std::string parentmap() {
    const auto& tree = g_map.leveltree;
    return tree.size() >= 2 ? tree[tree.size() - 2] : currentlevel();
}

// A count of records read from the save, -1 when it is damaged: below 0, above the most a
// save can hold, or past the records the section really has. A damaged count is said once
// in the log and its records are left as they are.
int readcount(const std::string& section, const std::string& key) {
    const std::string text = host_read("save", section, key);
    if (text.empty()) return 0;
    const int n = readint("save", section, key, -1);
    const bool holds = n == 0 || (n > 0 && n <= MAX_CONVERSION_RECORDS &&
                                  !host_read("save", section, std::to_string(n - 1)).empty());
    if (holds) return n;
    host_alert("Save: \"" + key + "=" + text + "\" of [" + section +
               "] counts records the slot does not hold; they are left as they are");
    return -1;
}

// The key of the level's record among keys 0..n-1, the last one that holds it; -1 for none.
int findrecord(const std::string& section, int n, const std::string& level) {
    int found = -1;
    for (int i = 0; i < n; ++i)
        if (recordoflevel(host_read("save", section, std::to_string(i)), level)) found = i;
    return found;
}

// Moves the entries after key `from` one key down, over it.
void closegap(const std::string& section, int from, int n) {
    for (int i = from + 1; i < n; ++i)
        host_store("save", section, std::to_string(i - 1),
                   host_read("save", section, std::to_string(i)));
}

void recordconversion(const std::string& level, const std::vector<std::string>& targets) {
    const std::string section = convertsection(world(), parentmap());
    const int n = readcount(section, "converts");
    if (n < 0) return;
    if (n == 0) {
        const std::string list = convertlistsection(world());
        const int m = readcount(list, "total");
        if (m < 0) return;
        host_store("save", list, std::to_string(m), section);
        host_store("save", list, "total", std::to_string(m + 1));
    }
    const int own = findrecord(section, n, level);
    const int key = own >= 0 ? own : n;
    host_store("save", section, std::to_string(key), levelconversionrecord(level, targets));
    if (key == n) host_store("save", section, "converts", std::to_string(n + 1));
}

void removeconversion(const std::string& level) {
    const std::string section = convertsection(world(), parentmap());
    const int n = readcount(section, "converts");
    if (n < 0) return;
    const int own = findrecord(section, n, level);
    if (own < 0) return;
    closegap(section, own, n);
    if (n - 1 > 0) {
        host_store("save", section, "converts", std::to_string(n - 1));
        return;
    }
    host_deletesave_group(section, "converts");
    const std::string list = convertlistsection(world());
    const int m = readcount(list, "total");
    if (m <= 0) return;
    int entry = -1;
    for (int i = 0; i < m && entry < 0; ++i)
        if (host_read("save", list, std::to_string(i)) == section) entry = i;
    if (entry < 0) return;
    closegap(list, entry, m);
    if (m - 1 > 0)
        host_store("save", list, "total", std::to_string(m - 1));
    else
        host_deletesave_group(list);
}

bool ineditor() {
    return g_load.editor && g_load.editor->values[INEDITOR] != 0;
}

} // namespace

int levelconversion_count(const std::string& section) {
    return readcount(section, "converts");
}

std::string convertsection(const std::string& world, const std::string& map) {
    return world + "_" + map + "_convert";
}

std::string convertlistsection(const std::string& world) {
    return world + "_converts";
}

std::string levelconversionrecord(const std::string& level,
                                  const std::vector<std::string>& targets) {
    std::string out = level + RECORD_SEPARATOR;
    for (const std::string& t : targets)
        out += t + RECORD_SEPARATOR;
    return out;
}

bool recordoflevel(const std::string& record, const std::string& level) {
    return !level.empty() && record.size() > level.size() &&
           record.compare(0, level.size(), level) == 0 && record[level.size()] == RECORD_SEPARATOR;
}

std::optional<PendingLevelConversion> parselevelconversionrecord(const std::string& record) {
    const size_t comma = record.find(RECORD_SEPARATOR);
    if (comma == std::string::npos || comma == 0) return std::nullopt;
    PendingLevelConversion out{record.substr(0, comma), {}};
    size_t pos = comma + 1;
    while (pos < record.size()) {
        size_t end = record.find(RECORD_SEPARATOR, pos);
        if (end == std::string::npos) end = record.size();
        if (end > pos) out.targets.push_back(record.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

void dolevelconversions() {
    // WINTIMER is above 0 while a win sequence runs (a fresh data record holds -1 there).
    if (g_features.features.empty()) return;
    if (g_load.generaldata && g_load.generaldata->values[WINTIMER] > 0) return;
    if (g_rules.destroylevel_check) return;

    std::vector<std::string> result;
    bool revert = false;
    for (const ConversionEntry& e : g_convert.levelconversions) {
        const std::string target = e.op == "write" ? "text_" + e.target : e.target;
        if (target == "error") {
            if (testcond(e.conds, 1)) destroylevel();
            continue;
        }
        const bool found = target == "revert" || definedtarget(target);
        if (!found || !testcond(e.conds, 1)) continue;
        if (target == "revert") {
            result = {"revert"};
            revert = true;
            break;
        }
        result.push_back(target);
        host_print("Converting level into " + target);
    }

    if (result.size() > MAX_LEVEL_TARGETS) {
        g_rules.HACK_INFINITY = 200;
        destroylevel("toocomplex");
    } else if (!result.empty()) {
        const std::string level = currentlevel();
        auto& pending = g_levelconversion.level_to_convert;
        if (ineditor()) {
            // Nothing is recorded from the editor and the tree stays: the host is only told.
            pending.reset();
        } else if (g_map.leveltree.size() < 2) {
            // A level played on its own has no map to be left for: nothing is recorded, the
            // level stays, and the host is told once, not on every turn the rule holds.
            const bool told = pending && pending->level == level && pending->targets == result;
            pending = PendingLevelConversion{level, result};
            if (told) {
                g_convert.levelconversions.clear();
                return;
            }
        } else if (revert) {
            g_levelconversion.level_to_convert = PendingLevelConversion{level, {"revert"}};
            removeconversion(level);
            uplevel();
        } else {
            g_levelconversion.level_to_convert = PendingLevelConversion{level, result};
            recordconversion(level, result);
            uplevel();
        }
        host_levelconversion();
    }
    g_convert.levelconversions.clear();
}

void handleconvertedlevels(const std::string& level, const std::vector<std::string>& mats) {
    if (mats.empty()) return;
    g_levelconversion.level_to_convert = PendingLevelConversion{level, mats};
    convertlevel();
}

void convertlevel() {
    if (!g_levelconversion.level_to_convert) return;
    const PendingLevelConversion pending = *g_levelconversion.level_to_convert;
    const bool undoing = g_undo.doundo;
    g_undo.doundo = false;
    // The unit list as it stands before the first conversion: products join it as they are
    // made and are not converted again here.
    const std::vector<ObjectRecord*> units = g_units.units;
    for (ObjectRecord* unit : units) {
        if (unit->flags[DEAD] || unit->flags[CONVERTED] ||
            unit->strings[U_LEVELFILE] != pending.level)
            continue;
        std::vector<ActionConversion> list;
        for (size_t p = 0; p < pending.targets.size(); ++p) {
            const int gameid = p == 0 ? static_cast<int>(unit->values[ID]) : newid();
            list.push_back({pending.targets[p], gameid, 0});
        }
        Action action;
        action.subject = unit->fixed;
        action.kind = "convert";
        action.conversions = std::move(list);
        doconvert(action);
    }
    g_undo.doundo = undoing;
}

} // namespace rg
