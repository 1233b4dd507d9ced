// The editor's pack chooser "world" and the level list "level" of the chosen pack (or of the
// single levels, the pack "levels"), with the pack's own settings, sorting, search and pages,
// and what their presses do.
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

struct MenuData;

inline constexpr const char* WORLD_MENU = "world";
inline constexpr const char* WORLD_GROUP = "WorldChoice";
inline constexpr const char* LEVEL_MENU = "level";
inline constexpr const char* LEVEL_GROUP = "LevelButton";
// The single levels: a folder of levels that is never a pack.
inline constexpr const char* SINGLE_LEVELS = "levels";
// The name of a new level that was given none.
// The language text a new level is named with until its maker names it.
inline constexpr const char* NEW_LEVEL_NAME = "editor_newlevel_name";
// The function id of the pack chooser's "make a new world".
inline constexpr const char* NEW_WORLD = "newworld";
// The function id of the pack chooser's "delete a pack": it switches the chooser to deleting,
// where a press on a pack asks whether to delete it (the host removes it after a "yes").
inline constexpr const char* DELETE_WORLD = "deleteworld";
// Longest typed pack and level names, search texts and authors, in bytes.
inline constexpr size_t NAME_LIMIT = 24;
inline constexpr size_t AUTHOR_LIMIT = 16;

void levellist_install(MenuData& data);
void levellist_register();

// Makes a pack (a folder of "Data/Worlds/", or SINGLE_LEVELS) the current one: its header
// file bound, its author read, no start or map choice pending. False for an unsafe name.
bool levellist_setpack(const std::string& pack);
// Makes a pack (a folder of "Data/Worlds/", or SINGLE_LEVELS) the current one and shows its
// level list in place of the top menu.
void levellist_openpack(const std::string& pack);

// Whether the pack chooser is deleting: a press on a pack asks to delete it.
bool levellist_deletingpack();

// What a press of a button of the two menus does; false for a press it leaves to the host
// (the page arrows).
bool worldpress(const std::string& func, const std::string& group, ObjectId button);
bool levelpress(const std::string& func, const std::string& group, ObjectId button);

// A confirmed text entry, cleaned for its kind (the context of sanitizetext) and cut to
// `limit` bytes on a character boundary.
std::string typedtext(const std::string& text, int context, size_t limit);

} // namespace rg
