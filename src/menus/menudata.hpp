// The menu entry record: what every menu of the game is to the menu stack. A menu is a
// record of `menufuncs` under its name; the stack runs its callbacks as it is replaced,
// covered, uncovered and closed, and the host walks its cursor grid. List builders
// (`menudata_customscript`) draw a list of files, levels or objects into the menu that
// calls them.
//
// Modules add their menus through an installer (menudata_addinstaller): installers run
// whenever init has recreated the tables, so each game starts from the entries as written
// and a grid built while drawing lasts until the next start-up. An installer is added from
// start-up code (a static registration in a module nothing else refers to may never be
// linked in):
//
//   void installpausemenus(MenuData& d) {
//       MenuEntry& pause = d.menufuncs["pause"];
//       pause.button = "PauseButton";
//       pause.escbutton = "resume";
//       pause.enter = [](auto& parent, auto& name, auto& group, auto& extra) { ... };
//       host_setbuttonroute("PauseButton", [](auto& func, auto&, ObjectId) { ... });
//   }
//   menudata_addinstaller(installpausemenus);
//
// What a press of a group's buttons does is the group's route (host/buttons.hpp); routes
// belong to the host, which forgets them with the engine, so installers set them again.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rg {

// What a move hands on to the callbacks, unchanged: nothing, a page or mode number, a name,
// or a list of texts (a level code with its flags, a level's name, author and subtitle).
struct MenuExtra {
    std::variant<std::monostate, double, std::string, std::vector<std::string>> value;

    MenuExtra() = default;
    MenuExtra(double v) : value(v) {}
    MenuExtra(int v) : value(static_cast<double>(v)) {}
    MenuExtra(std::string v) : value(std::move(v)) {}
    MenuExtra(const char* v) : value(std::string(v)) {}
    MenuExtra(std::vector<std::string> v) : value(std::move(v)) {}

    bool empty() const { return std::holds_alternative<std::monostate>(value); }
    // The number, or a text that reads as one; the fallback otherwise (the menus' defaults).
    double number(double fallback = 0) const;
    // The text, or a number as text; "" for nothing or a list.
    std::string text() const;
    // The list, or nullptr when the extra is no list.
    const std::vector<std::string>* list() const;
    bool operator==(const MenuExtra&) const = default;
};

// Every callback gets four arguments; "" stands for an absent name or button group.
//   enter (previous menu, this menu, its button group, extra)
//   leave (the menu now beneath or uncovered, this menu, its button group, extra)
//   submenu_leave (this menu, the pushed menu, its button group, extra)
//   submenu_return (the closed menu, this menu, its button group, extra)
using MenuCallback = std::function<void(const std::string& first, const std::string& name,
                                        const std::string& buttonid, const MenuExtra& extra)>;

// A list builder: (parent menu, menu name, button group, page or extra). It draws the page's
// buttons in the menu's group and letters, and ends with buildmenustructure.
using ListBuilder = MenuCallback;

// One cell of a cursor grid: the function id of the button it stands for, the cursor's
// offsets in pixels from that button, and an extra text (the cursor shape: "cursor" for the
// small page arrows, "longcursor" for a row of narrow buttons, "bigcursor" for thumbnails).
struct CursorCell {
    std::string func;
    double xoffset = 0;
    double yoffset = 0;
    std::string extra;

    CursorCell() = default;
    CursorCell(std::string f, double x = 0, double y = 0, std::string e = "")
        : func(std::move(f)), xoffset(x), yoffset(y), extra(std::move(e)) {}
    // A shape in the offset's place puts the cursor on the button itself.
    CursorCell(std::string f, const char* shape) : func(std::move(f)), extra(shape) {}
    bool operator==(const CursorCell&) const = default;
};

// A row of cells, left first; with defaultx the cursor takes that 0-based column whenever it
// enters the row.
struct CursorRow {
    std::vector<CursorCell> cells;
    std::optional<int> defaultx;

    CursorRow() = default;
    CursorRow(std::vector<CursorCell> c, std::optional<int> dx = std::nullopt)
        : cells(std::move(c)), defaultx(dx) {}
    bool operator==(const CursorRow&) const = default;
};

// Rows, top first.
using CursorGrid = std::vector<CursorRow>;

// The key of the grid that every edition without one of its own uses.
inline const std::string DEFAULT_GRID = "1";

// A menu's grids by edition key (DEFAULT_GRID, "n", "m", ...). `dynamic` marks a grid built
// while the menu was drawn.
struct CursorGrids {
    std::map<std::string, CursorGrid> grids;
    bool dynamic = false;
};

struct MenuEntry {
    std::string button; // the button group of everything the menu creates; "" none
    MenuCallback enter, leave, submenu_leave, submenu_return;
    std::optional<CursorGrids> structure; // its presence turns the menu cursor on
    std::optional<std::string> escbutton; // function id that Escape presses
    std::optional<double> scrolling;      // editor2 ALLOWSCROLL while the menu is on top
    // Slide offsets as fractions of the screen size, set on entering / on closing.
    std::optional<std::pair<double, double>> slide, slide_leave;
    // When set, closing the menu puts the focus (editor4 CURRMENUITEM) on `menuitem`.
    bool menuitem_leave = false;
    std::string menuitem;
    // Between two menus that both keep the cursor (a list and its wait screen, one screen to
    // the player) it stays where it was; other menus start on their first cell.
    bool keepcursor = false;
};

// An entry of a button group with its enter and the function id Escape presses.
inline MenuEntry menuentry(const std::string& group, MenuCallback enter = {},
                           std::optional<std::string> escape = std::nullopt) {
    MenuEntry e;
    e.button = group;
    e.enter = std::move(enter);
    e.escbutton = std::move(escape);
    return e;
}

struct MenuData {
    std::map<std::string, MenuEntry> menufuncs;
    std::map<std::string, ListBuilder> menudata_customscript;
};

// The tables of the game that is running, installed on first use after init.
MenuData& menudata();
// The entry of a menu, nullptr for a name without one ("intro", "ingame", ...).
MenuEntry* menufuncs_find(const std::string& name);
// Adds or replaces an entry / a list builder.
void menufuncs_set(const std::string& name, MenuEntry entry);
void menudata_setbuilder(const std::string& name, ListBuilder builder);
// Runs a list builder; false (and a developer alert) when there is none of that name.
bool menudata_runbuilder(const std::string& builder, const std::string& parent,
                         const std::string& name, const std::string& buttonid,
                         const MenuExtra& extra);

// A module's installer adds its entries and builders. It runs now when the tables are
// already installed, and again after every init. The same installer is kept once.
using MenuInstaller = void (*)(MenuData&);
void menudata_addinstaller(MenuInstaller install);

// The grid of a menu for an edition code: the edition's own grid, else the default grid,
// else nullptr.
const CursorGrid* menudata_grid(const std::string& menu, const std::string& build);

} // namespace rg
