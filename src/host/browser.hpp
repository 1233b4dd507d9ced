// The host's side of the editor's level lists and theme menus: the text entry that asks for a
// name or a search text, opening and creating levels and packs in the player folder, the
// pack's header keys, and theme files. Names reach a path only after is_safe_name; every file
// is written whole through a temporary file, and nothing outside the player folder is written
// or removed.
#pragma once

#include <functional>
#include <string>

namespace rg {

// Opens the text entry of a dialogue title ("namegiving_newlevelname", ...). The next typed
// text goes to `done` as typed, once; a new question replaces an open one.
void host_browser_asktext(const std::string& title, std::function<void(const std::string&)> done);
// Whether a text entry waits for its text.
bool host_browser_asking();
// Takes back the open question of that title, as when the screen that asked is left; a
// question of another title stays.
void host_browser_droptext(const std::string& title);

// Opens the level file (no extension) of the current pack for editing; false (with an alert)
// when its files are missing or the name is no safe file name.
bool host_browser_editlevel(const std::string& level);
// Opens a new empty level named `name` in the current pack for editing; its files are written
// on its first save.
bool host_browser_newlevel(const std::string& name);
// Makes a new pack folder (a free number and "world") in the player folder with its header
// file naming it; the folder's name, "" when nothing could be written.
std::string host_browser_newpack(const std::string& name);
// Deletes a pack folder of the player folder with everything in it, after the player said
// "yes": never a pack the game ships, the single levels, the pack open in the editor, or
// anything reached through a link. False (with an alert) when nothing was removed.
bool host_browser_deletepack(const std::string& folder);
// Writes one key of the current pack's header file in the player folder; false on failure.
bool host_browser_setpackkey(const std::string& section, const std::string& key,
                             const std::string& value);

// Saves the level's object overrides as the theme file `file` of the current pack's "Themes/"
// folder under the display name `name`.
bool host_theme_save(const std::string& file, const std::string& name);
// Loads a theme file (a game path) into the level being edited: its overrides replace the
// level's. A missing or damaged file loads nothing and alerts.
bool host_theme_load(const std::string& path);
// Removes the theme file `file` of the current pack from the player folder; a shipped theme or
// a file elsewhere is never removed.
bool host_theme_delete(const std::string& file);

} // namespace rg
