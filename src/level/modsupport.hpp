// Mod scripts and their hooks, and the one-line on-screen warning.
//
// Mods are Lua files in "Data/Lua/" (global) and "Data/Worlds/<pack>/Lua/" (per pack). They
// register callbacks in the script table `mod_hook_functions` (hook name -> list) and
// `buttonclick_list` (button name -> callback); the game fires them through do_mod_hook and
// buttonclicked. Every file and callback runs sandboxed with an instruction budget; a failure
// is reported with host_alert and the game goes on. docs/mods.md lists what a mod can call.
#pragma once

#include "host/object.hpp"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace rg {

class LuaSandbox;

struct ModState {
    bool modsinuse = false;
    // The scripting environment every mod shares; made when the first mod file runs, so
    // without mods no hook costs more than a null check.
    std::shared_ptr<LuaSandbox> lua;
    // Hooks whose lists were reported as longer than MOD_HOOK_CALLBACKS.
    std::set<std::string> overfull;
    // Bytes the game keeps of what mods handed it, in the catalogue, its order and the base
    // rules (a mod that removes game entries may drive a part below zero). They count
    // against the mods' memory cap.
    long long catalogue = 0;
    long long order = 0;
    long long baserules = 0;
    // Timed messages, oldest first, with the time of the frame that first showed them (below
    // zero while they wait for their first frame).
    struct Message {
        ObjectId id;
        double shownat;
    };
    std::vector<Message> messages;
};
extern ModState g_mods;

using ModArg = std::variant<double, std::string, bool>;

// The hooks of `mod_hook_functions`; each list starts empty.
inline constexpr std::array<const char*, 19> mod_hook_names = {
    "level_start",  "level_end",      "level_win",         "level_win_after", "level_restart",
    "rule_update",  "rule_baserules", "rule_update_after", "command_given",   "turn_auto",
    "turn_end",     "always",         "effect_once",       "effect_always",   "undoed",
    "undoed_after", "levelpack_end",  "levelpack_done",    "text_input_ok"};

// Instructions a mod file may run while it loads, all callbacks of one firing of a hook
// together, and a button's callback.
inline constexpr long MOD_FILE_BUDGET = 10'000'000;
inline constexpr long MOD_CALLBACK_BUDGET = 1'000'000;
// Entries of a hook's list that a firing looks at; the rest never run.
inline constexpr long MOD_HOOK_CALLBACKS = 256;
// Longest error text of a mod that the log takes.
inline constexpr size_t MOD_ERROR_LIMIT = 1000;
// Longest text a mod may hand the game as a name, tag, rule word or message (a longer
// message is cut).
inline constexpr size_t MOD_TEXT_LIMIT = 256;
// Timed messages that may be on screen or waiting at once; a new one beyond takes the oldest
// away.
inline constexpr size_t MOD_MESSAGES = 16;
// Seconds a timed message stays on screen.
inline constexpr double MESSAGE_SECONDS = 2.5;

// Calls the callbacks of the hook, in registration order, each with its own copy of the
// extra list; entries that are not functions are skipped. They share one budget: once it
// is spent, the rest wait for the next firing. A callback that fails is reported and taken
// out of its list (its entry becomes false). True when at least one callback ran to its end
// (a failed one does not count), false also for an unknown hook.
bool do_mod_hook(const std::string& name, const std::vector<ModArg>& args = {});
// Host entry for a button a mod registered: runs buttonclick_list[name] with no arguments.
void buttonclicked(const std::string& name);
// Host entry at start-up: runs the mod files of "Data/Lua/" in name order.
void setupmods_global();
// Host entry when a pack with mods starts, before worldinit: runs the mod files of
// "Data/Worlds/" + pack folder + "/Lua/" in name order, then sets modsinuse.
void setupmods_levelpack();

// A one-line warning near the top left of the screen, x and y offsets in tiles. It is shown
// from the next frame on for MESSAGE_SECONDS (see modframe).
void timedmessage(const std::string& text, double x = 0, double y = 0);

// The mods' part of every frame, for the host's frame driver: fires "always" with the time
// since the game started (seconds) and, while a level is played, "effect_always"; then the
// timed messages that have been shown long enough end, and those written since start showing.
void modframe(double seconds, bool levelplayed);

} // namespace rg
