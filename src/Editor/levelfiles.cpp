#include "Editor/levelfiles.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_objectlist_func.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <type_traits>

namespace rg {

namespace {

// Every path this module builds starts here; "" when the current pack's name is not a
// single safe path part, so nothing is listed or read outside the packs.
std::string packfolder() {
    if (!g_load.generaldata) return "";
    const std::string& pack = g_load.generaldata->strings[WORLD];
    if (!is_safe_name(pack)) return "";
    return "Data/Worlds/" + pack + "/";
}

// A counter of the level-pack file; missing or not a number counts as 0.
long long packcounter(const std::string& section, const std::string& key) {
    const std::string text = host_read("world", section, key);
    long long n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return n;
}

std::vector<std::string> themefiles() {
    const std::string folder = packfolder();
    if (folder.empty()) return {};
    return host_filelist(folder + "Themes/", "*.txt");
}

} // namespace

// ---- Free numbers ------------------------------------------------------------------------------

std::optional<long long> slotnumber(const std::string& name, const std::string& suffix) {
    if (name.size() <= suffix.size()) return std::nullopt;
    const std::string digits = name.substr(0, name.size() - suffix.size());
    long long n = 0;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

long long freeslot(const std::vector<std::string>& names, const std::string& suffix,
                   long long start, const std::string& alert) {
    std::vector<std::optional<long long>> held;
    held.reserve(names.size());
    for (const std::string& name : names)
        held.push_back(slotnumber(name, suffix));
    long long n = start;
    bool taken = true;
    while (taken) {
        taken = false;
        for (const auto& h : held) {
            if (h && *h == n) {
                host_print(alert + std::to_string(n) + " exists");
                ++n;
                taken = true;
                break;
            }
        }
    }
    return n;
}

long long findfreethemeslot() {
    const std::vector<std::string> names = themefiles();
    const long long start =
        std::max(static_cast<long long>(names.size()), packcounter("general", "themecount"));
    return freeslot(names, "theme.txt", start, "Theme with ID ");
}

long long findfreelevelslot() {
    const std::string folder = packfolder();
    const std::vector<std::string> names =
        folder.empty() ? std::vector<std::string>{} : host_filelist(folder, "*.ld");
    const long long start =
        std::max(static_cast<long long>(names.size()), packcounter("levels", "levelid"));
    return freeslot(names, "level.ld", start, "Level with ID ");
}

long long findfreeworldslot(long long tentative) {
    std::vector<std::string> names;
    for (const std::string& wrapped : host_dirlist("Data/Worlds/*"))
        names.push_back(wrapped.size() >= 2 ? wrapped.substr(1, wrapped.size() - 2) : "");
    const long long start = std::max(static_cast<long long>(names.size()), tentative);
    return freeslot(names, "world", start, "World with ID ");
}

// ---- Names -------------------------------------------------------------------------------------

std::pair<bool, std::string> checkthemename(const std::string& name) {
    const std::string folder = packfolder();
    for (const std::string& file : themefiles()) {
        host_setfile("level", folder + "Themes/" + file);
        if (host_read("level", "general", "name") == name) return {true, file};
    }
    return {false, ""};
}

std::string getlevelcopyname(const std::string& oldname) {
    const std::string fallback = oldname + " 2";
    size_t start = oldname.size();
    while (start > 0 && oldname[start - 1] >= '0' && oldname[start - 1] <= '9')
        --start;
    // No digits at the end, or nothing but digits: the default name.
    if (start == oldname.size() || start == 0) return fallback;
    // The run's value plus one, in decimal text without leading zeros; done on the text so a
    // run of any length counts on.
    std::string run = oldname.substr(start);
    size_t lead = run.find_first_not_of('0');
    run = lead == std::string::npos ? "0" : run.substr(lead);
    size_t i = run.size();
    while (i > 0 && run[i - 1] == '9')
        run[--i] = '0';
    if (i == 0)
        run.insert(run.begin(), '1');
    else
        ++run[i - 1];
    return oldname.substr(0, start) + run;
}

// ---- Difficulty --------------------------------------------------------------------------------

std::string difficultyrow(int filled) {
    static const std::string full = "\u2644";  // ♄
    static const std::string empty = "\u264F"; // ♏
    std::string row;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) row += " ";
        row += filled > i ? full : empty;
    }
    return row;
}

// uncalled: the host's subtitle from a difficulty number; no screen of ours sets a difficulty
void createdifftext() {
    if (!g_load.editor2 || !g_load.editor3) return;
    g_load.editor2->strings[SUBTITLE] = "";
    const double num = g_load.editor3->values[DIFFICULTYNUM];
    const int filled = num >= 10 ? 10 : num <= 0 ? 0 : static_cast<int>(std::ceil(num));
    g_load.editor2->strings[SUBTITLE] = difficultyrow(filled);
}

// ---- Change parameters -------------------------------------------------------------------------

namespace {

template <typename T> std::string joined(const std::vector<T>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ",";
        if constexpr (std::is_same_v<T, std::string>)
            out += list[i];
        else
            out += std::to_string(list[i]);
    }
    return out;
}

std::string numbertext(double n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

} // namespace

std::optional<std::string> convertparam(const ParamValue& data) {
    if (const auto* s = std::get_if<std::string>(&data)) return *s;
    if (const auto* n = std::get_if<int>(&data)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&data)) return numbertext(*d);
    // The object's root flag is a truth value; dropping it would lose the override.
    if (const auto* b = std::get_if<bool>(&data)) return std::string(*b ? "1" : "0");
    if (const auto* l = std::get_if<std::vector<int>>(&data)) return joined(*l);
    if (const auto* l = std::get_if<std::vector<std::string>>(&data)) return joined(*l);
    if (const auto* t = std::get_if<KeyedTable>(&data)) {
        std::string out;
        for (const auto& [key, value] : *t)
            out += value + ",";
        return out;
    }
    host_alert("Parameter isn't accepted type: nil");
    return std::nullopt;
}

// ---- Old-level conversion ----------------------------------------------------------------------

namespace {

struct Placement {
    std::string name;
    int x = 0, y = 0, layer = 0, dir = 0;
};

std::optional<int> numberof(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
    if (ec != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return n;
}

template <typename T> std::optional<std::string> param(const std::optional<T>& field) {
    if (!field) return std::nullopt;
    return convertparam(ParamValue(*field));
}

// The saved record as the twelve positional change parameters, through their texts.
ChangeFields parameterlist(const ChangeRecord& r) {
    ChangeFields f;
    f.name = param(r.name);
    f.image = param(r.image);
    f.colour = param(r.colour);
    f.tiling = numberof(param(r.tiling));
    f.type = numberof(param(r.type));
    f.unittype = param(r.unittype);
    f.activecolour = param(r.activecolour);
    if (auto root = numberof(param(r.root))) f.root = *root != 0;
    f.layer = numberof(param(r.layer));
    f.argtype = param(r.argtype);
    f.argextra = param(r.argextra);
    f.customobjects = param(r.customobjects);
    return f;
}

} // namespace

ConversionSteps defaultconversionsteps() {
    // The palette's own add: a noun brings its word, a word its object, a clashing name is
    // made unique and a companion word comes along, as for any other addition.
    return {[](const std::string& name) { return addobjtolist(name); }, clearcurrobjlist,
            [](const std::string& cls, int x, int y, int z, int dir) {
                placetile(cls, x, y, z, dir, PlaceFlags{.conversion = true});
            }};
}

// uncalled: the host's conversion of an old level opened in the editor; we ship no old levels to
// open
void convertoldlevel(const ConversionSteps& steps) {
    // 1. Collect the units with their names, cells, layers and facings.
    std::vector<Placement> placements;
    std::vector<std::string> names;              // noted names, first seen first
    std::map<std::string, std::string> oldclass; // name -> its last class
    for (ObjectRecord* unit : g_units.units) {
        const std::string& cls = unit->className;
        if (cls == "level" || cls == "path" || cls == "specialobject") continue;
        auto def = g_metadata.tileslist.find(cls);
        if (def == g_metadata.tileslist.end()) {
            host_alert("No definition for " + cls);
            continue;
        }
        const std::string name = def->second.name_or_default();
        if (!oldclass.count(name)) names.push_back(name);
        oldclass[name] = cls;
        placements.push_back(
            {name, static_cast<int>(unit->values[XPOS]), static_cast<int>(unit->values[YPOS]),
             static_cast<int>(unit->values[LAYER]), static_cast<int>(unit->values[DIR])});
    }

    // 2. Keep the overrides of the noted classes.
    std::vector<std::pair<std::string, ChangeRecord>> saved;
    for (const std::string& name : names) {
        auto rec = g_changes.changes.find(oldclass[name]);
        if (rec != g_changes.changes.end()) saved.emplace_back(rec->first, rec->second);
    }

    // 3. and 4. Clear everything.
    host_print("Preparing to clear everything...");
    restoredefaults();
    steps.clearcurrobjlist();
    host_print("Clearing level...");
    host_loop("editor_clearmap", 1);
    clearunits();
    host_loop("clear_editor", 1);
    g_changes.changes.clear();

    // 5. The palette.
    host_print("Adding objects to currobjlist... " +
               std::to_string(g_editor.editor_currobjlist.size()));
    std::map<std::string, std::string> newclass; // old class or name -> new class
    std::map<std::string, std::string> namenew;
    for (const std::string& name : names) {
        auto [index, cls] = steps.addobjtolist(name);
        host_print("New obj for " + name + ": " + cls + ", " + std::to_string(index));
        namenew[name] = cls;
        newclass[oldclass[name]] = cls;
    }

    // 6. The overrides, under the new classes. A class the catalogue lacks has nothing to
    // carry them: recording them under no class would only leave a stray record.
    host_print("Re-applying changes...");
    for (const auto& [old, record] : saved) {
        const std::string& cls = newclass[old];
        if (cls.empty()) continue;
        host_print("Re-applying changes to " + cls);
        savechange(cls, parameterlist(record), 0);
    }

    // 7. The units again, in their old order.
    host_print("Re-adding objects to level...");
    for (const Placement& p : placements)
        steps.placetile(namenew[p.name], p.x, p.y, p.layer, p.dir);
}

} // namespace rg
