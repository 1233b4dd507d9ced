// The player's settings file ("Data/settings.txt" in the player folder): what each key may
// hold and its default, the check made when the game starts, the keyboard bindings, and the
// one place that turns a key's name into a game command for every front end.
#pragma once

#include "engine/storefile.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// ---- Keys ----------------------------------------------------------------------------------
// Our key ids: a character key is its character's code point (letters upper case), the
// arrows and the modifiers 1001..1006, Return 13, Space 32, Backspace 8 and Escape -1.
// The names are those of the keyboard list of the input pictures.
std::optional<int> keyidof(const std::string& name); // case does not matter
std::string keynameof(int id);                       // "" for an id that is no key

// ---- The settings file -----------------------------------------------------------------------
// The default of a key, "" when the key has none (missing means "").
std::string settings_default(const std::string& section, const std::string& key);
// Whether a value can stand under a key. Keys and sections the game does not check (the
// level-code histories, the bindings of other menus) take any value.
bool settings_valid(const std::string& section, const std::string& key, const std::string& value);

// Binds the settings store to the player's file and checks it once: a value out of range
// is replaced by that key's default and missing keys with a default are filled, the other
// values are kept; keyboard bindings after which the menus could not be left get the menu
// keys' defaults back. The file is written only when something changed, and a headless run
// keeps the change in memory.
void settings_load();

// The settings as the game sees them now ("" when the file could not be read).
std::string settings_get(const std::string& section, const std::string& key);

// ---- Keyboard bindings -----------------------------------------------------------------------
// Each in-play keyboard action with its bound key, in the order of the action list; none for
// an unbound action.
using KeyBindings = std::vector<std::pair<std::string, std::optional<int>>>;
KeyBindings keybindings();
// The game command an action plays: "right" ... "down", "idle", "undo", "restart",
// "select" (confirm) or "pause"; the second bindings play the same command.
std::string actioncommand(const std::string& action);
// Whether these bindings leave keys that pause, confirm and move up and down, so that every
// menu can still be left.
bool menuscanbeleft(const KeyBindings& bindings);

// The game command of a key by its name ("Right", "Z", "Esc"), as the bindings stand now:
// the first action bound to the key. An unbound Q quits. "" for a key that does nothing.
std::string keycommand(const std::string& keyname);

// While a key configuration menu waits for a key, the key by its name becomes the binding
// and is not played; false when nothing waits for a key.
bool settings_capturekey(const std::string& keyname);

// Binds an in-play keyboard action to a key, taking the key from any other action; false
// (and nothing changed) when the key or the action is unknown or the menus could no longer
// be left.
bool setkeybinding(const std::string& action, int keyid, std::string& why);

// A copy of the settings document as it stands (empty when the file could not be read).
StoreDocument settings_document();
// Writes the whole settings document (in memory for a headless run); false when the file
// could not be read at start and is not replaced.
bool settings_write(const StoreDocument& doc);

} // namespace rg
