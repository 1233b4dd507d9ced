// The menu stack and the text services the rest of the game writes through.
//
// Every screen outside play is a menu on one stack. A push covers the current menu (its
// letters, buttons and thumbnails are hidden and come back when it is uncovered), a replace
// and a close remove them. The moves run the callbacks of the menus' entries (menudata.hpp)
// in a fixed order and keep the record slots the host reads in step: editor MENU (the top
// menu), generaldata2 INMENU (the top menu has a cursor grid), editor3 ESCBUTTON, editor2
// ALLOWSCROLL, the slide offsets MENU_XOFFSET / MENU_YOFFSET and editor SCROLLAMOUNT.
//
// The host walks the top menu's cursor grid with menu_position, findmenupos and menusetx;
// the cursor's cell is editor2 MENU_XPOS (column) and MENU_YPOS (row), 0-based.
#pragma once

#include "host/object.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

struct MenuState {
    std::vector<std::string> menu; // open menus, the top menu first
    // The extra each open menu was last entered with, bottom first, so rebuilding the stack
    // hands every menu its extra again. Code that edits `menu` directly needs not keep it
    // in step: names that no longer match are taken as entered without an extra.
    std::vector<std::pair<std::string, MenuExtra>> extras;
    MenuData data; // the entries and list builders (menudata.hpp)
    bool installed = false;
    // The cursor cell (column, row) of each covered menu, by its depth on the stack: closing
    // the menu above puts the cursor back where it stood.
    std::map<size_t, std::pair<int, int>> coveredcursor;
};
extern MenuState g_menu;

// The top menu's name, "" for an empty stack.
std::string currentmenu();

// ---- Moves -----------------------------------------------------------------------------------
// Pushes `menuitem` over the current menu.
void submenu(const std::string& menuitem, const MenuExtra& extra = {});
// Replaces the current menu by `menuitem`.
void changemenu(const std::string& menuitem, const MenuExtra& extra = {});
// Pops the current menu. Closing the only menu leaves the stack as it is: the game always
// keeps a current menu.
void closemenu(const MenuExtra& extra = {});
// Closes every menu but the bottom one, then replaces that by `root`.
void collapsemenu(const std::string& root = "main");
// After a language change: the whole stack drawn again from the bottom up, each menu with
// the extra it was entered with.
void rebuildmenu();

// ---- Cursor grid -----------------------------------------------------------------------------
// Installs a grid built while drawing as the current menu's only grid, under the current
// edition's key (the default key for the desktop), and turns the cursor on.
void buildmenustructure(const CursorGrid& data);

struct MenuPosition {
    std::string func; // "" for a missing cell
    int rowlength = 0;
    int rowcount = 0;
    double xoffset = 0;
    double yoffset = 0;
    std::string extra; // the cell's cursor shape or extra text
    bool operator==(const MenuPosition&) const = default;
};
// The cell at 0-based column x, row y of a menu's grid for an edition.
MenuPosition menu_position(const std::string& menu, int x, int y, const std::string& build);
// Puts the cursor on the first cell of the current menu that names the function id.
void findmenupos(const std::string& item);
// The column the cursor takes on its current row.
int menusetx();

// ---- Paged lists -----------------------------------------------------------------------------
// The last page index of a list of `count` entries in pages of `pagesize`; 0 when empty.
int lastpage(int count, int pagesize);
// The page a list menu shows: the host's remembered page for it (the page passed in as the
// extra is overridden), clamped to 0..last.
int menupage(const std::string& menu, int last);
// Keeps the cursor on a paged list drawn again with `rows` rows, the last of `lastrowcells`
// cells: a cursor inside the list moves to the last row, one on or past it stays on it (the
// column clamped), one on the top row goes to the first cell.
void keeplistcursor(int rows, int lastrowcells);

struct PageArrowSpec {
    double x = 0; // centre of the arrow row, pixels
    double y = 0;
    double halfwidth = 4; // tiles from the centre to the single arrows
    bool doubles = true;  // also the double arrows (five pages at a time)
    std::string pagetext; // language id of the page word, e.g. "editor_page"; "" none
    int layer = 2;
};
// The arrows of a list on page `page` of 0..`last`: icon buttons of 2 x 2 tiles in the
// menu's group, the left ones disabled on the first page and the right ones on the last,
// the page text between them, and editor3 MAXPAGE = last. Returns the cursor row of the
// arrows, nullopt (and no buttons) when the list has a single page.
std::optional<CursorRow> createpagearrows(const std::string& menu, const std::string& group,
                                          int page, int last, const PageArrowSpec& spec);

} // namespace rg
