// Our host's menu side: the state it keeps for the menus (cursor, list pages, press routes),
// the presses the front ends hand on (the button under the cursor, the button at a pixel,
// Escape, cursor moves), and the view of the top menu that the window, the terminal and
// `rulegrid run --json` show.
#pragma once

#include "host/buttons.hpp"
#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

struct ButtonHost {
    bool cursorvisible = false;
    std::map<std::string, int> pages; // list menu -> the page it was left on
    std::map<std::string, ButtonRoute> routes;
    std::map<ObjectId, int> icons; // the `bicons` frame each icon button shows
};

// Classes of menu objects (buttons, edges, sliders, icons, thumbnails, control icons): the
// host keeps them apart from the level's units.
bool engine_ismenuclass(const std::string& cls);

// The page the host remembers for a list menu.
void engine_setmenupage(const std::string& menu, int page);

// A button of the top menu as shown. `name` is the button's own name (BUTTONNAME) or, for
// most buttons, its function id; `label` the text drawn on it.
struct MenuButtonView {
    ObjectId id = 0;
    std::string name, func, group, label, cls;
    double x = 0, y = 0;          // centre, pixels
    double width = 0, height = 0; // pixels, edges included
    bool disabled = false;
    bool selected = false;
    std::optional<double> value;     // a slider's current value
    double minimum = 0, maximum = 0; // a slider's range
    std::optional<int> icon;         // the `bicons` frame an icon button shows
};

struct MenuCursorView {
    int x = 0, y = 0;  // cell, 0-based
    std::string func;  // function id of the cell, "" when the grid has no such cell
    std::string shape; // the cell's cursor shape or extra text
    bool visible = false;
    // Where it is drawn: the cell's button (or slider) with the cell's offsets, pixels;
    // none when no visible button of the top menu has the cell's function id.
    std::optional<std::pair<double, double>> at;
};

struct MenuView {
    std::vector<std::string> stack; // open menus, the top last
    std::vector<MenuButtonView> buttons;
    std::optional<MenuCursorView> cursor; // none while the top menu has no cursor grid
};

// The top menu's buttons and cursor; nullopt while a level is played ("ingame") or no menu
// is open.
std::optional<MenuView> engine_menuview();

// Presses a button (the route of its group, else the host's own actions); false when the
// button is missing, hidden or disabled, or nothing took the press.
bool engine_pressbutton(ObjectId button);
// Presses the button under the menu cursor.
bool engine_presscursor();
// Presses the visible button at window pixel (px, py) and puts the cursor on it; on a slider
// bar the value under the pointer is taken.
bool engine_pressat(double px, double py);
// Presses the top menu's Escape function id.
bool engine_pressescape();
// Moves the cursor one cell: dx for the column, dy for the row; both wrap around. Sideways
// on a slider's cell it moves the slider instead. A slider's new value is routed as a press
// of the slider (its function id and group); SLIDER_CURR holds the value.
void engine_movemenucursor(int dx, int dy);
// Stands every slider's knob on its bar at the bar's value.
void engine_placesliderknobs();

} // namespace rg
