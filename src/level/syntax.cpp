/*
 * Turns host keys and the automatic-turn timer into movecommand calls. With no automatic turns in
 * force a movement key is played at once; otherwise it waits in g_syntax.auto_dir, one slot per
 * player, until command_auto plays it and empties the slots. The key is put in last_key before the
 * move, because newundo copies it into the undo record.
 */
#include "level/syntax.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "level/values.hpp"
#include "rules/features.hpp"
#include "turn/convert.hpp"
#include "turn/movement.hpp"
#include "turn/vision.hpp"

namespace rg {

SyntaxState g_syntax;

namespace {

bool visionon() { return g_load.spritedata && g_load.spritedata->values[VISION] == 1; }

int autoon() {
    // Without generaldata5 the count is 0, so keys are played at once.
    return g_load.generaldata5 ? static_cast<int>(g_load.generaldata5->values[AUTO_ON]) : 0;
}

// In the 3D view "down" first hands the camera to the next 3D unit; the move then leaves the
// camera unit alone.
void move(int dir, int player, int dir2) {
    // The direction indexes ndirs unchecked: command passes ids 0 to 4 only, and command_auto
    // passes those or 4.
    const Vec2 off = ndirs[static_cast<size_t>(dir)];
    if (visionon() && dir == 3) {
        if (!g_units.units.empty()) changevisiontarget();
        movecommand(off.x, off.y, 3, player, dir2, true);
    } else {
        movecommand(off.x, off.y, dir, player, dir2);
    }
}

} // namespace

void command(const std::string& key, int player) {
    auto it = keys.find(key);
    if (it == keys.end()) {
        host_print("no such key");
        return;
    }
    const int id = it->second;
    // The hook's list is only built when a mod could hear it.
    if (g_mods.lua) do_mod_hook("command_given", {key, static_cast<double>(player)});
    if (id >= 0 && id <= 4) {
        if (autoon() == 0) {
            g_syntax.last_key = id;
            g_syntax.auto_dir[player] = id;
            move(id, player, 4);
            host_update();
        } else {
            g_syntax.auto_dir[player] = id;
            // Without YOU2 either player's key drives YOU.
            if (!g_syntax.auto_dir.count(1) && !g_features.featureindex.count("you2"))
                g_syntax.auto_dir[1] = id;
        }
    } else if (id == 5) {
        host_restart(false);
    } else if (id == 8) {
        host_restart(true);
    }
    // Reached by every key found in the table, even one whose id has no branch above.
    dolog(key);
}

void command_auto() {
    auto waiting = [](int player) {
        auto it = g_syntax.auto_dir.find(player);
        return it == g_syntax.auto_dir.end() ? 4 : it->second;
    };
    const int d1 = waiting(1), d2 = waiting(2);
    do_mod_hook("turn_auto", {static_cast<double>(d1), static_cast<double>(d2), true});
    // Read once, after the hook: rules changed by these turns do not alter how many are played,
    // and each turn repeats the same two directions.
    const int turns = autoon();
    if (turns > 0) {
        for (int i = 0; i < turns; ++i) {
            // Player 1's key wins: 4 and 2 record 2, while 1 and 2 record 1.
            g_syntax.last_key = d1 != 4 ? d1 : d2 != 4 ? d2 : 4;
            move(d1, 3, d2);
        }
        host_update();
    }
    // Also runs when the count is 0, so keys stored by immediate moves do not linger.
    g_syntax.auto_dir.clear();
}

// uncalled: a host entry; the turn decides on undo itself.
void setundo(std::optional<int> value) {
    if (!value) {
        host_print("undo is nil!");
        g_undo.updateundo = true;
    } else if (*value == 1) {
        g_undo.updateundo = true;
    } else if (*value == 0) {
        // newundo then discards the open record; values other than 0 and 1 leave the flag alone.
        g_undo.updateundo = false;
    }
}

void victory() { host_win(); }

void cleanup() { g_convert.emptydata.clear(); }

void dolog(const std::string& key, const std::string& etype, const std::string& details) {
    if (g_load.generaldata && g_load.generaldata->flags[LOGGING]) host_log(etype, key, details);
}

} // namespace rg
