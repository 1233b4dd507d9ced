// The editor's entry menus: the front door "editor_start", the editor settings and help that
// slide in over it, and the hotkey reference "editor_hotkeys" with its four pages per input
// kind. The menus draw the choices; the tutorials, the pad defaults and the pack and level
// lists behind the buttons are the editor's and the host's.
//
// The editor menus share a few layout helpers and the host's side of the editor: the editor
// work of the host (open a level, save, test play, leave) is reached through one hook that
// the host installs, so the menus stay free of the host.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rg {

inline constexpr const char* EDITOR_START = "editor_start";
inline constexpr const char* EDITOR_START_SETTINGS = "editor_start_settings";
inline constexpr const char* EDITOR_START_HELP = "editor_start_settings_help";
inline constexpr const char* EDITOR_HOTKEYS = "editor_hotkeys";

// Adds the entries of the four menus and the routes of their groups; with
// editormenus_register the editing screen's and the level settings' menus come along.
void editor_menudata_install(MenuData& data);
void editormenus_register();

// The lines of a hotkey page (0..3) for "keyboard" or "gamepad": language ids, one a line.
// Extended mode adds three lines to the keyboard's page 0, except on editions "n" and "m".
std::vector<std::string> hotkeylist(const std::string& kind, int page, bool extended,
                                    const std::string& build);
// The input kind the hotkey reference shows for a given kind ("" picks by the gamepad in use;
// edition "n" always shows the gamepad).
std::string hotkeykind(const std::string& given);

// The settings store's editor "mode" reads 1: the extended mode is stored.
bool editor_extendedmode();

// ---- The host's editor work -------------------------------------------------------------------
// An editor action by name for the host: "open" (arg: a level file, "" a new level), "save",
// "test", "undo", "swap", "leave" (the level is left for the editor's menus), "resize" (arg
// "W,H", the room with its border ring), "tool_*", "layer1".."layer3", and the level settings
// "music", "particles", "palette" (arg: the choice). False when the host refuses or has none.
using EditorHostAction = std::function<bool(const std::string& action, const std::string& arg)>;
void editormenus_sethost(EditorHostAction action);
bool editormenus_host(const std::string& action, const std::string& arg = "");

// ---- Layout shared by the editor's menus ---------------------------------------------------
namespace edmenu {
double tile();
double centrex();
double middley();
// A button fitted to its label (at least `least`, at most `most` tiles wide; an over-long
// label goes to the custom font), centred on (x, y) pixels; returns its id.
ObjectId fitted(const std::string& func, double x, double y, double height,
                const std::string& label, double least, const std::string& menu,
                const std::string& group, double most = 32);
// The pack folder the edited level is saved in: editor E_WORLD when the host names one
// (single levels are played in the main pack but kept in "levels"), else generaldata WORLD.
std::string editpack();
// Opens a menu that another part of the editor draws, once it exists (push: over the
// current one); a press on its button does nothing until then. Always true: the press is
// taken.
bool opens(const std::string& menu, bool push, const MenuExtra& extra = {});
// The "return" button of the editor's menus, coloured (3,1), as wide as its label with the
// least and most widths given.
void returnbutton(double x, double y, const std::string& menu, const std::string& group,
                  double least = 16, double most = 24);
// A grid of one function id a row.
CursorGrid column(const std::vector<std::string>& funcs);
// The cursor on the first cell.
void cursorhome();
// The first `count` characters of a UTF-8 text (never cut inside one), and the count.
std::string firstchars(const std::string& text, size_t count);
size_t characters(const std::string& text);
} // namespace edmenu

} // namespace rg
