/*
 * Keeps the menu entries and list builders in g_menu.data and fills them from registered
 * installers. The lookups and setters here reach the tables through menudata(), which runs the
 * installers on the first call while g_menu.installed is false. An installer added after that
 * point runs at once, so late registration and early registration end in the same tables. Lookups
 * return pointers into the maps, which go stale when the tables are made again.
 */
#include "menus/menudata.hpp"

#include "host/host.hpp"
#include "menus/menu.hpp"

#include <algorithm>
#include <cstdlib>

namespace rg {

namespace {

// Installers are code, not game state: they stay for the whole run, while the tables they
// fill are made again after every init.
std::vector<MenuInstaller>& installers() {
    // A function-local static is built on the first call, so start-up code in another source file
    // can register before this file's own globals exist.
    static std::vector<MenuInstaller> list;
    return list;
}

} // namespace

double MenuExtra::number(double fallback) const {
    if (const double* v = std::get_if<double>(&value)) return *v;
    if (const std::string* t = std::get_if<std::string>(&value)) {
        char* end = nullptr;
        // The whole text must be a number: "12" gives 12, while "12px" stops at the p and gives
        // the fallback. An empty text would also end where it starts, hence the empty test.
        const double v = std::strtod(t->c_str(), &end);
        if (!t->empty() && end == t->c_str() + t->size()) return v;
    }
    return fallback;
}

std::string MenuExtra::text() const {
    if (const std::string* t = std::get_if<std::string>(&value)) return *t;
    if (const double* v = std::get_if<double>(&value)) {
        // Whole numbers lose their decimals: 3.0 becomes "3", while 2.5 becomes "2.500000".
        if (*v == static_cast<double>(static_cast<long long>(*v)))
            return std::to_string(static_cast<long long>(*v));
        return std::to_string(*v);
    }
    return "";
}

const std::vector<std::string>* MenuExtra::list() const {
    return std::get_if<std::vector<std::string>>(&value);
}

MenuData& menudata() {
    if (!g_menu.installed) {
        // Set before the loop, so an installer that itself calls menudata() gets the tables back
        // instead of starting the installers again.
        g_menu.installed = true;
        for (MenuInstaller install : installers())
            install(g_menu.data);
    }
    return g_menu.data;
}

MenuEntry* menufuncs_find(const std::string& name) {
    auto& funcs = menudata().menufuncs;
    auto it = funcs.find(name);
    return it == funcs.end() ? nullptr : &it->second;
}

// uncalled: the tests install a menu of their own.
void menufuncs_set(const std::string& name, MenuEntry entry) {
    menudata().menufuncs[name] = std::move(entry);
}

// uncalled: the tests install a list builder of their own.
void menudata_setbuilder(const std::string& name, ListBuilder builder) {
    menudata().menudata_customscript[name] = std::move(builder);
}

bool menudata_runbuilder(const std::string& builder, const std::string& parent,
                         const std::string& name, const std::string& buttonid,
                         const MenuExtra& extra) {
    auto& builders = menudata().menudata_customscript;
    auto it = builders.find(builder);
    // An entry can exist with an empty function; calling that would throw, so it counts as no
    // builder.
    if (it == builders.end() || !it->second) {
        host_alert("No list builder " + builder + " for menu " + name);
        return false;
    }
    // A copy: the builder may replace its own entry while it runs.
    const ListBuilder run = it->second;
    run(parent, name, buttonid, extra);
    return true;
}

void menudata_addinstaller(MenuInstaller install) {
    auto& list = installers();
    if (!install || std::find(list.begin(), list.end(), install) != list.end()) return;
    list.push_back(install);
    if (g_menu.installed) install(g_menu.data);
}

const CursorGrid* menudata_grid(const std::string& menu, const std::string& build) {
    const MenuEntry* entry = menufuncs_find(menu);
    if (!entry || !entry->structure) return nullptr;
    const auto& grids = entry->structure->grids;
    if (!build.empty())
        if (auto it = grids.find(build); it != grids.end()) return &it->second;
    auto it = grids.find(DEFAULT_GRID);
    return it == grids.end() ? nullptr : &it->second;
}

} // namespace rg
