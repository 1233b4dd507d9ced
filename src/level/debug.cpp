/*
 * Writes snapshots of the level, rule, map, menu and editor state to the host's alert log, and
 * offers a few entries that rebuild or repair that state. The listing entries read the modules'
 * global tables in place and change none of them, using small helpers that format a rule, add up
 * table sizes or probe a grid. The repair entries do change play state: one refills the unit
 * registry and reruns the rules, one rebuilds the letter map, one edits the sprite overrides and
 * applies them again. Nothing is kept here between calls, so no entry depends on another having
 * run first.
 */
#include "level/debug.hpp"

#include "Editor/editor.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/changes.hpp"
#include "level/clears.hpp"
#include "level/colours.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/metadata.hpp"
#include "level/tools.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "menus/menu.hpp"
#include "rules/features.hpp"
#include "rules/groups.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"
#include "worldmap/map.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace rg {

namespace {

// Each word is followed by a space, so the line ends in one: a triple of "a", "b", "c" with
// condition "d" and parameter "e" gives "a b c d e ". Nothing marks where the parameters of one
// condition end and the next condition begins.
std::string ruleline(const Rule& rule) {
    std::string line;
    for (const std::string& word : rule.triple)
        line += word + " ";
    for (const Condition& cond : rule.conds) {
        line += cond.word + " ";
        for (const std::string& param : cond.params)
            line += param + " ";
    }
    return line;
}

// The sizes of a module's tables added up.
template <typename... T> std::size_t entries(const T&... tables) {
    // The trailing 0 starts the sum. Only outermost entries count: a unit map cell listing three
    // units adds 1, not 3.
    return (tables.size() + ... + 0);
}

// The module state tables of the game by name. The game has no scripting globals of its own:
// its global state is these tables, so they are what the listing counts.
std::vector<std::pair<std::string, std::size_t>> moduletables() {
    const UnitsState& u = g_units;
    const FeatureState& f = g_features;
    const RulesState& r = g_rules;
    const ObjListData& o = g_editor.objlistdata;
    return {
        {"g_units", entries(u.units, u.tiledunits, u.animunits, u.codeunits, u.letterunits,
                            u.unitlists, u.objectlist, u.deleted)},
        {"g_unitmap", entries(g_unitmap.unitmap, g_unitmap.unittypeshere, g_unitmap.edgetiles)},
        {"g_features", entries(f.features, f.featureindex, f.condfeatureindex, f.visualfeatures,
                               f.notfeatures, f.groupfeatures)},
        {"g_rules", entries(r.ruleids, r.logrulelist.old, r.logrulelist.new_, r.wordunits,
                            r.wordrelatedunits)},
        {"g_groups", entries(g_groups.groupmembers)},
        {"g_letterunits", entries(g_letterunits.letterunits_map)},
        {"g_undo", entries(g_undo.undobuffer)},
        {"g_update", entries(g_update.updatelist)},
        {"g_changes", entries(g_changes.changes, g_changes.levelnum_icons)},
        {"g_colours", entries(g_colours.objectcolours)},
        {"g_tiling", entries(g_tiling.specialtiling)},
        {"g_destroy", entries(g_destroy.effecthistory)},
        {"g_metadata", entries(g_metadata.tileslist)},
        {"g_map", entries(g_map.leveltree, g_map.leveltree_id, g_map.paths)},
        {"g_menu", entries(g_menu.menu)},
        {"g_editor",
         entries(g_editor.editor_objlist, g_editor.editor_objlist_order,
                 g_editor.editor_objlist_reference, o.alltags, o.tags, o.objectreference,
                 o.tilereference, o.gridreference_overlap, o.gridreference_full)},
    };
}

// Looks up with find and count because indexing a map would insert the missing column and alter
// the grid being inspected.
bool holds(const ObjGrid& grid, int x, int y) {
    auto column = grid.find(x);
    return column != grid.end() && column->second.count(y) > 0;
}

} // namespace

void listrules() {
    // The rule figure is the store's size, null entries included, while the loop below skips
    // those.
    host_alert("Units: " + std::to_string(g_units.units.size()) +
               "; Rules: " + std::to_string(g_features.features.size()) + "; Code: " +
               std::to_string(g_units.codeunits.size()) + "; Map: " + std::to_string(mapcells()));
    host_alert("Listing the rules:");
    for (const RulePtr& rule : g_features.features)
        if (rule) host_alert(ruleline(*rule));
    for (std::size_t i = 0; i < g_map.leveltree.size(); ++i) {
        // The two level tree lists are matched by index; a level beyond the end of the id list is
        // shown with an empty id.
        const std::string id = i < g_map.leveltree_id.size() ? g_map.leveltree_id[i] : "";
        host_alert(g_map.leveltree[i] + ", " + id);
    }
    menudebug();
}

void menudebug() {
    host_alert("menu: ");
    for (const std::string& menu : g_menu.menu)
        host_alert(menu);
}

void editordebug() {
    std::size_t total = 0;
    const auto tables = moduletables();
    for (const auto& [name, count] : tables) {
        host_alert(name + " " + std::to_string(count));
        // Tables with counts 12 and 30 add 42 to the total, which the last line calls subtables.
        total += count;
    }
    host_alert(std::to_string(tables.size()) + " tables with " + std::to_string(total) +
               " subtables in total");
}

void restore() {
    clearunits();
    for (ObjectId id : host_getunits())
        addunit(id);
    // Set once the registry is refilled and just before code(), so that the rules are rebuilt from
    // the units added above.
    g_rules.updatecode = 1;
    code();
}

void debugfunction() {
    formlettermap();
}

void objlist_debug(int x, int y) {
    const ObjListData& o = g_editor.objlistdata;
    const std::string a = holds(o.gridreference_overlap, x, y) ? "!!!" : "nil";
    const std::string b = holds(o.gridreference_full, x, y) ? "!!!" : "nil";
    host_alert(std::to_string(x) + ", " + std::to_string(y) + ": " + a + ", " + b);
}

void debugpoint(int x, int y) {
    // A cell out of bounds, or one without an entry in the unit map, prints nothing.
    if (!inbounds(x, y)) return;
    auto cell = g_unitmap.unitmap.find(tileid(x, y));
    if (cell == g_unitmap.unitmap.end()) return;
    for (ObjectId id : cell->second)
        host_alert(std::to_string(id) + ", number");
}

void fixspriteroot() {
    for (auto& [cls, change] : g_changes.changes) {
        // Only an override with an image and a root flag explicitly set to false goes on; an unset
        // flag differs from false here.
        if (!change.image || !change.root || *change.root) continue;
        const std::string file = *change.image + "_0_1.png";
        // The sprite name comes from the level file: it may only name a file in the folder.
        if (!is_safe_name(file)) {
            host_alert("Sprite name " + *change.image + " of " + cls + " is not a file name");
            continue;
        }
        // Resetting leaves the flag unset rather than true. For image "x" the file sought is
        // "x_0_1.png".
        if (!host_findsprite(file, false)) change.root.reset();
    }
    // The names are copied first, so the loop that applies the changes does not rely on the table
    // staying unaltered during dochanges_full. Every overridden class is applied again, not just
    // those whose flag was dropped.
    std::vector<std::string> classes;
    for (const auto& entry : g_changes.changes)
        classes.push_back(entry.first);
    for (const std::string& cls : classes)
        dochanges_full(cls);
}

} // namespace rg
