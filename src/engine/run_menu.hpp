// The host's side of the menus: the front end starting on the title menu, the menu keys
// (cursor moves, select, escape, typed text, clicks), the routing of button presses by
// function id and button group, the edition, and the menu part of the headless state.
#pragma once

#include "engine/run.hpp"
#include "menus/menudata.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// The window size of the game's own window.
inline constexpr int MENU_WINDOW_W = 1280, MENU_WINDOW_H = 720;

struct MenuHostState {
    // The open text entry takes typed text (type:TEXT); none: typed text is dropped.
    std::function<void(const std::string&)> textentry;
    bool quit = false;     // the player chose to quit the game
    bool undohint = false; // the undo hint is shown
    std::string selector;  // the gridless dialog the host's selector was laid over
    bool backdrop = false; // the dim backdrop stands behind the menus (the mobile tutorial)
};
extern MenuHostState g_menuhost;

// The player confirms the open text entry with this text: the entry takes it, then the
// mods hear it, cleaned, through "text_input_ok". False when no entry is open.
bool menu_answer(const std::string& typed);

// The edition code of `--edition`: "1" (or "") the default, "n", "m", "promo", "debug".
// Nothing for another text.
std::optional<std::string> menu_edition(const std::string& name);
// Sets the edition the Parts read (generaldata BUILD): before the first menu is drawn.
void menu_setedition(const std::string& code);

// Whether a key is one of the menu keys: "escape", "type:TEXT", "click:PX:PY" ("select"
// is a play key too).
bool menu_knownkey(const std::string& key);
// Plays a key while a menu is on top, and "escape" in play (it opens the pause menu); false
// when the key is play's.
bool menu_playkey(const RunKey& key);

// Installs the front menus and the host's actions on their presses (pausing works in every
// kind of play).
void menu_install();
// Installs them and puts the title menu on the stack: the game starts on it.
void menu_start();
// The menus' part of a frame: the credits lines rise while the credits screen is on top, and
// the undo hint shows while a played level has no YOU.
void menu_frame();
// Whether a menu with an entry is on top of the stack (play keys wait).
bool menu_open();
// The name of the top menu, "" when the stack is empty.
std::string menu_top();

// Whether the level being played is paused (its time stands still).
bool menu_paused();
// Whether the dim backdrop stands behind the open menu: the touch edition's tutorial pages,
// which the first start on that edition shows; the settings key below keeps that they were
// seen to the end.
bool menu_backdrop();
inline constexpr const char* MOBILE_TUTORIAL_KEY = "mobiletutorial";
// The top menu's cursor grid as rows of function ids, top first.
std::vector<std::vector<std::string>> menu_gridrows();
// A cursor grid as rows of function ids, top first.
std::vector<std::vector<std::string>> gridrows(const CursorGrid& grid);

// A click at a screen pixel: presses the top menu's button there.
void menu_click(double x, double y);

// Where the menus' screen lies in a window of w x h pixels: the whole screen (whatever the
// room's size) scaled to fit above the status line, centred.
struct ScreenPlace {
    double left = 0, top = 0;
    double scale = 1; // window pixels per screen pixel
};
ScreenPlace menu_screenplace(int w, int h);
// The window that headless clicks ("click:PX:PY") are measured in: it shows the menus'
// screen at its own size with the status line below, so a click at a button's "x", "y" of
// the JSON presses that button.
std::pair<int, int> menu_headlesswindow();
// A window pixel as the screen pixel the window shows there.
std::pair<double, double> menu_windowtoscreen(int px, int py, int w, int h);

// The top menu as {"stack", "buttons", "cursor", ..., "textentry"}, null while playing.
nlohmann::json menujson();
// The texts on screen as [{"text", "x", "y", "group"}].
nlohmann::json textsjson();

} // namespace rg
