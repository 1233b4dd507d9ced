/*
 * Resets the shared level state by emptying the global tables that the unit, rule, movement, undo
 * and colour code keep between calls. One helper holds what clear and clearunits have in common,
 * and each then adds its own tables. clear leaves the registered units standing, while clearunits
 * drops them and, unless told otherwise, goes on to undo the level's object overrides. smallclear
 * has its own shorter list and does not go through the helper.
 */
#include "level/clears.hpp"

#include "host/host.hpp"
#include "level/changes.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/dynamictiling.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/conditions.hpp"
#include "rules/features.hpp"
#include "rules/groups.hpp"
#include "rules/letterunits.hpp"
#include "rules/rules.hpp"
#include "rules/tools.hpp"
#include "turn/convert.hpp"
#include "turn/effects.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"
#include "worldmap/map.hpp"

namespace rg {

namespace {

// Tables emptied by both clear and clearunits.
void clearlevelrules() {
    clearupdates();
    // Of the unit tables only this one belongs here: clear runs this helper too and must keep
    // g_units.units.
    g_units.deleted.clear();
    g_effects.leveldata = {};
    g_destroy.effecthistory.clear();
    g_features.notfeatures.clear();
    g_features.groupfeatures.clear();
    g_groups.groupmembers.clear();
    g_rules.wordunits.clear();
    g_rules.wordrelatedunits.clear();
    g_letterunits.letterunits_map.clear();
    g_rules.ruleids.clear();
    g_conditions.condstatus.clear();
    g_conditions.poweredstatus.clear();
    g_movement.movelist.clear();
    g_movement.pushedunits.clear();
    g_movement.movemap.clear();
    g_convert.levelconversions.clear();
    g_convert.emptydata.clear();
    g_vision.visiontargets.clear();
    g_syntax.auto_dir.clear();
    g_map.hiddenmap.reset();
    g_syntax.last_key = 0;
    g_rules.destroylevel_check = false;
    g_rules.destroylevel_style = "";
    g_movement.HACK_MOVES = 0;
    g_rules.HACK_INFINITY = 0;
}

} // namespace

void clear() {
    clearlevelrules();
    // Emptied here and not in the helper, so clearunits by itself leaves these four rule tables
    // filled.
    g_features.features.clear();
    g_features.featureindex.clear();
    g_features.condfeatureindex.clear();
    g_features.visualfeatures.clear();
    // Comes after the four tables are emptied, so anything it looks up in them is already gone.
    featureschanged(false);
    g_movement.objectdata.clear();
    // The same flag updatecolours raises before code() to have the rules rebuilt.
    g_rules.updatecode = 1;
    g_undo.updateundo = false;
    g_movement.maprotation = 0;
    g_movement.mapdir = 3;
}

void clearunits(bool restore) {
    clearlevelrules();
    g_units.units.clear();
    g_units.bygameid.clear();
    g_units.tiledunits.clear();
    g_units.animunits.clear();
    g_units.codeunits.clear();
    g_units.letterunits.clear();
    clearunitlists();
    g_units.objectlist.clear();
    g_metadata.nlisted = 0; // a live memo's remembered names pointed into objectlist
    g_unitmap.unitmap.clear();
    g_unitmap.unittypeshere.clear();
    g_undo.undobuffer.clear();
    // With no overrides left, applycolour colours a unit straight from the definition it is
    // handed.
    g_colours.objectcolours.clear();
    g_tiling.specialtiling.clear();
    g_load.objectpalette.clear();
    g_load.customobjects.clear();
    g_load.cobjects.clear();
    g_load.cobjects_set = false;
    g_map.paths.clear();

    if (g_load.generaldata) g_load.generaldata->values[CURRID] = 1;
    g_undo.updateundo = true;
    // With restore false the function ends here, with the undo buffer empty and restoredefaults
    // not run.
    if (!restore) return;
    newundo();
    host_print("clearunits");
    // Runs once the old level's units are out of the tables, so none of them is recoloured or
    // changed back.
    restoredefaults();
}

// Rule tables, group members and word units are left alone, so the rules in force carry over to
// the next turn.
void smallclear() {
    g_movement.objectdata.clear();
    g_units.deleted.clear();
    clearupdates();
    g_movement.movelist.clear();
    g_movement.pushedunits.clear();
    g_convert.levelconversions.clear();
    g_conditions.poweredstatus.clear();
    g_movement.movemap.clear();
    g_movement.HACK_MOVES = 0;
}

} // namespace rg
