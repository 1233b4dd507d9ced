// New packs and levels in the player's folder, copies and deletions of levels there, and the
// map sections an edited map is saved with.
//
// A typed name is cleaned as its text entry says (sanitizetext) and kept only as the pack's
// or level's display name: files and folders are named by free numbers ("3world",
// "5level.ld"), so no typed text ever becomes part of a path. Every file is written through
// a temporary file and renamed over its target. A level is removed only after its deletion
// was asked for and confirmed, only from the player's folder, and never when the game ships
// a level of that name.
#pragma once

#include "engine/mapfile.hpp"
#include "engine/storefile.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Display names of packs and levels are at most this many bytes (their text entries'
// limit); a longer one, like an empty one, gets the entry's default.
inline constexpr size_t PLAYER_NAME_MAX = 24;

// A typed pack or level name as it is kept: cleaned for the text entry `context` (1 a new
// pack, 2 a renamed level, 3 a new level), "EMPTY" when nothing or too much is left.
std::string playerfiles_typedname(const std::string& typed, int context);
// The numbered level file ("4level") a new level of the pack gets: the pack's own level counter
// and files decide.
std::string playerfiles_newlevelfile(const std::string& pack);

// Whether a file or folder of the player's folder may be written or removed: a game path
// whose every part is a safe name, resolving inside the player's folder with no link on the
// way out of it. The resolved file name, or nothing.
std::optional<std::string> playerfiles_path(const std::string& gamepath);

// Makes a new pack folder with its pack file; returns the folder's name ("3world").
std::optional<std::string> playerfiles_newpack(const std::string& typed, std::string& error);
// Makes a new empty level (a room of w x h cells, border included) in a pack; returns its
// file name ("5level"). The pack's level counter moves past it.
std::optional<std::string> playerfiles_newlevel(const std::string& pack, const std::string& typed,
                                                std::string& error, int w = 20, int h = 15);
// Writes a level's two files; when the second write fails the first is put back as it was.
bool playerfiles_writelevel(const std::string& pack, const std::string& level,
                            const StoreDocument& ld, const LevelMap& map, std::string& error,
                            std::vector<std::string>* written = nullptr);
// Writes a level as a new numbered level of a pack (the single levels "levels" included),
// named `name` (cleaned, but with no length limit: a copy's name may grow past the limit of
// typed names); returns its file name.
std::optional<std::string> playerfiles_savenew(const std::string& pack, StoreDocument ld,
                                               const LevelMap& map, const std::string& name,
                                               std::string& error);

// Deleting takes two steps: the request names the level (and is refused at once for a level
// that cannot be deleted), the confirmation deletes what was requested. A confirmation with no
// request, or after the request was dropped, deletes nothing.
bool playerfiles_askdelete(const std::string& pack, const std::string& level, std::string& error);
void playerfiles_dropdelete();
// The pending request, "" when none.
std::string playerfiles_pendingdelete();
bool playerfiles_confirmdelete(std::string& error, std::vector<std::string>* removed = nullptr);

// Removes a pack folder of the player's folder with everything in it. Refused for a name that
// is not safe, the single levels, a pack the game ships (removing the player's copy would
// only bring the shipped one back), the pack of the level open in the editor, a folder that
// is a link or lies behind one, and anything but a folder of the player's "Worlds". The
// removed folder goes into `removed`.
bool playerfiles_deletepack(const std::string& pack, std::string& error,
                            std::vector<std::string>* removed = nullptr);

// The map sections of the level open in the editor, as the map reads them: its level
// entrances into "levels" and its path records into "paths" (both rewritten whole). An
// entrance stands on an object of the map: where its cell holds none, a floor tile is added
// to the map for it.
void playerfiles_storemap(StoreDocument& ld, LevelMap& map);
// The editor's entrance and path records made again from those sections.
void playerfiles_loadmap(const StoreDocument& ld);

// The host's answers to the editor's questions about the level open in it: "deleteconfirm"
// asks to delete it and deletes it on "yes" (then a new empty level is open), the two unsaved
// questions leave without saving, "copyconfirm" saves the level as it stands as a new level
// under the copy's name and shows "copydone".
void playerfiles_installeditoranswers();

// Names the pack's start map (or first level) in its pack file.
bool playerfiles_setpackstart(const std::string& pack, const std::string& level,
                              std::string& error);

// The editor's file actions, by name with an optional argument: "newpack" and "newlevel" (the
// name as the argument, else the next typed text), "openlevel" (a level file of the pack),
// "packstart" (the pack starts on the level open, or the one named), "deletepack" (asks
// whether to delete the pack named, as the pack chooser does), "deletelevel",
// "copylevel", "leave" and "leavefull" (asking first when the level has unsaved changes).
// Nothing when the action is none of these; else whether it was done.
std::optional<bool> playerfiles_editoraction(const std::string& action, const std::string& arg);

} // namespace rg
