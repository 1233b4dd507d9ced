// The editing screen "editor" around the level grid (the level's name, the hotbar and the
// tool indicator, the layer and tool buttons, the bottom row of commands and, with a
// gamepad, its control icons), the gamepad's quick menu "editorquickmenu", the editor menu
// "editormenu" and "name", the menu state while the text entry is open.
#pragma once

#include "menus/menudata.hpp"

#include <string>
#include <vector>

namespace rg {

inline constexpr const char* EDITOR_SCREEN = "editor";
inline constexpr const char* EDITOR_GROUP = "EditorButton";
inline constexpr const char* EDITOR_QUICKMENU = "editorquickmenu";
inline constexpr const char* EDITOR_MENU = "editormenu";
inline constexpr const char* NAME_MENU = "name";

// The hotbar slots on the screen.
inline constexpr int SCREEN_HOTBAR_SLOTS = 10;

// The tool buttons in the order of editor2 EDITORTOOL 0..6, and the layer buttons.
extern const std::vector<std::string> EDITOR_TOOL_BUTTONS;
extern const std::vector<std::string> EDITOR_LAYER_BUTTONS;

void editscreen_install(MenuData& data);

// The bottom row's function ids from left to right, as drawn for the current edition
// (none on "n").
std::vector<std::string> editscreen_bottomrow();

// Whether the level being edited has its level file in its pack's folder ("Data/Worlds/" +
// WORLD + "/" + CURRLEVEL + ".ld"): a saved level may be copied.
bool editscreen_levelsaved();

// Opens the host's text entry for a name-giving entry (2 the level's name, 9 its author,
// 16 its subtitle): the menu "name" goes over the current one until the text is confirmed
// or the entry is left.
void editscreen_textentry(int target);
// The text confirmed in the open text entry: cleaned and cut as the entry's filters say and
// given to what the entry names. False (the entry stays open, a log line) for a text the
// filters refuse.
bool editscreen_confirmtext(const std::string& text);

} // namespace rg
