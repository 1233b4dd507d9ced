/*
 * Moves between menus by changing one stack, g_menu, and mirrors the top menu into the g_load
 * record slots. A push, a replace and a close share one order: line the extras up with the stack,
 * change both, write the new name, run the callback of the menu being left, then draw or uncover
 * the menu on top and apply its flags. The name is written before any callback runs because the
 * cursor grid functions look the menu up by it. Callbacks may move the stack or replace entries,
 * so entries are looked up again afterwards and flags go only to a menu still on top. The
 * remaining functions place the cursor on a grid and lay out paged lists.
 */
#include "menus/menu.hpp"

#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"

#include <algorithm>
#include <cstdlib>

namespace rg {

// The two lists run in opposite directions: menu[0] is the top, extras[0] the bottom. A push
// therefore inserts at the front of one and appends to the back of the other.
MenuState g_menu;

// ---- The menu stack ----------------------------------------------------------------------------

namespace {

// The records are pointers that may be null; a write to an absent record is dropped, so the moves
// work on the stack alone.
void setvalue(ObjectRecord* r, int slot, double v) {
    if (r) r->values[slot] = v;
}

void setstring(ObjectRecord* r, int slot, const std::string& v) {
    if (r) r->setstring(slot, v);
}

void setmenuname(const std::string& name) {
    setstring(g_load.editor, MENU, name);
}

// The cursor, Escape and scrolling of a menu about to be drawn or uncovered start off.
void resetmenuflags() {
    setvalue(g_load.editor2, ALLOWSCROLL, 0);
    setvalue(g_load.generaldata2, INMENU, 0);
    setstring(g_load.editor3, ESCBUTTON, "");
}

// What the entry says of the cursor, scrolling and Escape once it is on top.
void applyentryflags(const MenuEntry& entry) {
    // Flags are only switched on or overwritten here, never cleared, so resetmenuflags has to run
    // first or the menu before would leave its values behind.
    if (entry.structure) setvalue(g_load.generaldata2, INMENU, 1);
    if (entry.scrolling) setvalue(g_load.editor2, ALLOWSCROLL, *entry.scrolling);
    if (entry.escbutton) setstring(g_load.editor3, ESCBUTTON, *entry.escbutton);
}

void applyslide(const std::pair<double, double>& slide) {
    // The editor's setting "no sliding menus" puts every menu in place at once.
    const bool still = g_load.editor4 && g_load.editor4->values[EDITOR_DISABLESLIDE] == 1;
    // Slides are fractions of the screen: a slide of (1, 0) on a screen 800 wide gives the offsets
    // 800 and 0.
    setvalue(g_load.editor2, MENU_XOFFSET, still ? 0 : slide.first * g_load.screenw);
    setvalue(g_load.editor2, MENU_YOFFSET, still ? 0 : slide.second * g_load.screenh);
}

void showgroup(const std::string& group, int visible) {
    // An entry without a button group has nothing to show or hide.
    if (group.empty()) return;
    host_visible(group, visible);
    host_visible_thumbnail(group, visible);
}

void deletegroup(const std::string& group) {
    if (group.empty()) return;
    host_delete(group);
    host_clearthumbnails(group);
}

// The extras follow the stack from the bottom up. Names changed behind the moves' backs (the
// play screen set as the only menu, a choice menu put on top) lose what was kept above them.
void syncextras() {
    auto& extras = g_menu.extras;
    const auto& menu = g_menu.menu;
    // Counts how many menus from the bottom still match by name. With the stack c, b, a (top
    // first) and extras for a and x, only a matches: x is dropped, then b and c are appended with
    // empty extras. Afterwards both lists have the same length, which the moves rely on when they
    // use back() and pop_back().
    size_t keep = 0;
    while (keep < extras.size() && keep < menu.size() &&
           extras[keep].first == menu[menu.size() - 1 - keep])
        ++keep;
    extras.resize(keep);
    for (size_t i = keep; i < menu.size(); ++i)
        extras.emplace_back(menu[menu.size() - 1 - i], MenuExtra{});
}

std::pair<int, int> cursorcell() {
    const ObjectRecord* e2 = g_load.editor2;
    if (!e2) return {0, 0};
    // The slots hold doubles; the casts cut them to whole cells.
    return {static_cast<int>(e2->values[MENU_XPOS]), static_cast<int>(e2->values[MENU_YPOS])};
}

void setcursorcell(std::pair<int, int> cell) {
    setvalue(g_load.editor2, MENU_XPOS, cell.first);
    setvalue(g_load.editor2, MENU_YPOS, cell.second);
}

// A cursor left on a cell that the top menu's grid lacks (it came from the menu before)
// starts on the grid's first cell instead.
void keepcursoringrid() {
    const std::string menu = currentmenu();
    const MenuEntry* entry = menufuncs_find(menu);
    if (!entry || !entry->structure) return;
    const CursorGrid* grid = menudata_grid(menu, currentedition());
    if (!grid) return;
    // The column is checked against the cursor's own row, since rows may differ in length: cell
    // (3, 1) is outside when row 1 has two cells, even if row 0 has five. The cursor then goes to
    // (0, 0), not to the nearest cell.
    const auto [x, y] = cursorcell();
    const bool inside = y >= 0 && y < static_cast<int>(grid->size()) && x >= 0 &&
                        x < static_cast<int>((*grid)[static_cast<size_t>(y)].cells.size());
    if (!inside) setcursorcell({0, 0});
}

// The common tail of a push and a replace: the entry draws the menu, then its flags apply.
void arrive(const std::string& menuitem, const std::string& previous, const MenuExtra& extra) {
    // Cleared before the enter runs, so that flags it sets while drawing are not wiped afterwards.
    resetmenuflags();
    // Another menu starts on its first cell unless its enter places the cursor; the same
    // menu drawn again (a list's next page) keeps it for its enter to keep.
    const MenuEntry* arriving = menufuncs_find(menuitem);
    const MenuEntry* left = menufuncs_find(previous);
    // The cursor carries over between two different menus only when both entries ask for it; one
    // side alone is not enough.
    const bool kept = arriving && left && arriving->keepcursor && left->keepcursor;
    // Done before the enter, which may then place the cursor itself, for instance through
    // findmenupos.
    if (menuitem != previous && !kept) setcursorcell({0, 0});
    if (const MenuEntry* entry = arriving) {
        const MenuCallback enter = entry->enter; // the entry may be replaced while it draws
        if (enter) enter(previous, menuitem, entry->button, extra);
        // An enter that moved on to another menu has had that menu's flags applied already.
        const MenuEntry* now = menufuncs_find(menuitem);
        if (now && currentmenu() == menuitem) {
            applyentryflags(*now);
            if (now->slide) applyslide(*now->slide);
            keepcursoringrid();
        }
    }
    // Runs after the enter, so a scroll amount set while drawing does not last.
    setvalue(g_load.editor, SCROLLAMOUNT, 0);
}

void runcallback(const MenuCallback& cb, const std::string& first, const std::string& name,
                 const std::string& button, const MenuExtra& extra) {
    // Works on a copy, because the callback may replace the entry that holds the original while it
    // is still running.
    const MenuCallback run = cb;
    if (run) run(first, name, button, extra);
}

void collapse(const std::string& root, const MenuExtra& extra) {
    // The count is taken before the loop because closemenu shrinks the stack. Three open menus
    // mean two closes, and each of them uncovers the menu below and runs its submenu_return before
    // that one is closed or replaced in turn.
    const size_t k = g_menu.menu.empty() ? 0 : g_menu.menu.size() - 1;
    for (size_t i = 0; i < k; ++i)
        closemenu();
    changemenu(root, extra);
}

} // namespace

std::string currentmenu() {
    return g_menu.menu.empty() ? "" : g_menu.menu.front();
}

void submenu(const std::string& menuitem, const MenuExtra& extra) {
    syncextras();
    const std::string c = currentmenu();
    // Saved under the stack size before the push, which is the size closemenu finds again after
    // its pop. Pushing over a single menu stores its cell under 1, and closing back to that menu
    // looks up 1.
    g_menu.coveredcursor[g_menu.menu.size()] = cursorcell();
    g_menu.menu.insert(g_menu.menu.begin(), menuitem);
    g_menu.extras.emplace_back(menuitem, extra);
    if (!c.empty()) host_letterhide(c, 0);
    setmenuname(menuitem);
    // The covered menu's group is only hidden, not deleted, so that closemenu can show it again
    // without a new draw.
    if (const MenuEntry* entry = menufuncs_find(c)) {
        showgroup(entry->button, 0);
        runcallback(entry->submenu_leave, c, menuitem, entry->button, extra);
    }
    arrive(menuitem, c, extra);
}

void changemenu(const std::string& menuitem, const MenuExtra& extra) {
    syncextras();
    const std::string c = currentmenu();
    // Letters are cleared under the old name, before the stack forgets it.
    if (!c.empty()) host_letterclear(c);
    if (g_menu.menu.empty()) {
        g_menu.menu.push_back(menuitem);
        g_menu.extras.emplace_back(menuitem, extra);
    } else {
        g_menu.menu.front() = menuitem;
        // The replaced menu is the top one, so its extra is the last; extras of the menus beneath
        // stay as they were.
        g_menu.extras.back() = {menuitem, extra};
    }
    setmenuname(menuitem);
    host_clearcontrolicons(0);
    if (const MenuEntry* entry = menufuncs_find(c)) {
        deletegroup(entry->button);
        // A leave callback receives the menu beneath as its first argument, or an empty string
        // when the replaced menu was the only one.
        const std::string second = g_menu.menu.size() > 1 ? g_menu.menu[1] : "";
        runcallback(entry->leave, second, c, entry->button, extra);
    }
    arrive(menuitem, c, extra);
}

void closemenu(const MenuExtra& extra) {
    // Refused before anything is changed, so the stack, the letters and the cursor stay untouched.
    if (g_menu.menu.size() < 2) {
        host_alert("Tried to close the last menu " + currentmenu());
        return;
    }
    syncextras();
    const std::string d = currentmenu();
    host_letterclear(d);
    g_menu.menu.erase(g_menu.menu.begin());
    g_menu.extras.pop_back();
    const std::string u = currentmenu();
    host_letterhide(u, 1);
    setmenuname(u);
    host_clearcontrolicons(0);
    if (const MenuEntry* entry = menufuncs_find(d)) {
        deletegroup(entry->button);
        runcallback(entry->leave, u, d, entry->button, extra);
        // Looked up again because the leave callback may have replaced or removed the entry. The
        // leave slide is applied after that callback and so overrides offsets it set.
        if (const MenuEntry* now = menufuncs_find(d)) {
            if (now->slide_leave) applyslide(*now->slide_leave);
            if (now->menuitem_leave) setstring(g_load.editor4, CURRMENUITEM, now->menuitem);
        }
    }
    resetmenuflags();
    // The uncovered menu gets its cursor back; menus deeper than it keep nothing.
    const size_t depth = g_menu.menu.size();
    if (auto kept = g_menu.coveredcursor.find(depth); kept != g_menu.coveredcursor.end())
        setcursorcell(kept->second);
    // Erases this depth and all deeper ones, so a later push at the same depth cannot pick up a
    // stale cell.
    g_menu.coveredcursor.erase(g_menu.coveredcursor.lower_bound(depth), g_menu.coveredcursor.end());
    if (const MenuEntry* entry = menufuncs_find(u)) {
        showgroup(entry->button, 1);
        runcallback(entry->submenu_return, d, u, entry->button, extra);
        // Skipped when submenu_return moved on to another menu, whose own move has already applied
        // its flags.
        if (const MenuEntry* now = menufuncs_find(u); now && currentmenu() == u) {
            applyentryflags(*now);
            keepcursoringrid();
        }
    }
    setvalue(g_load.editor, SCROLLAMOUNT, 0);
}

void collapsemenu(const std::string& root) {
    collapse(root.empty() ? "main" : root, {});
}

void rebuildmenu() {
    host_setfile("lang", langfile(currentlanguage()));
    const std::string font = host_read("lang", "general", "customfont");
    char* end = nullptr;
    const double v = std::strtod(font.c_str(), &end);
    // The whole text must parse as a number: "2" gives 2, while "2x" and an empty text give 0.
    const bool number = !font.empty() && end == font.c_str() + font.size();
    setvalue(g_load.generaldata4, CUSTOMFONT, number ? v : 0);

    syncextras();
    if (g_menu.extras.empty()) return;
    // Bottom first; every menu is drawn again with the extra it had.
    const auto kept = g_menu.extras;
    // Reads from the copy, since the moves below rewrite g_menu.extras. Collapsing leaves the old
    // bottom menu freshly drawn as the only one, and the loop pushes the others over it in their
    // old order.
    collapse(kept.front().first, kept.front().second);
    for (size_t i = 1; i < kept.size(); ++i)
        submenu(kept[i].first, kept[i].second);
}

// ---- Cursor grid -------------------------------------------------------------------------------

void buildmenustructure(const CursorGrid& data) {
    const std::string name = g_load.editor ? g_load.editor->strings[MENU] : currentmenu();
    MenuEntry* entry = menufuncs_find(name);
    if (!entry) {
        host_alert("No menu entry for the cursor grid of " + name);
        return;
    }
    const std::string build = currentedition();
    CursorGrids built;
    // The new structure replaces the entry's previous one whole, so grids held for other editions
    // are gone afterwards.
    built.grids[build.empty() ? DEFAULT_GRID : build] = data;
    built.dynamic = true;
    entry->structure = std::move(built);
    setvalue(g_load.generaldata2, INMENU, 1);
    setvalue(g_load.editor2, MENU_YDIM, static_cast<double>(data.size()));
    host_cursorvisible(1);
}

MenuPosition menu_position(const std::string& menu, int x, int y, const std::string& build) {
    MenuPosition out;
    static const CursorGrid none;
    const CursorGrid* grid = menudata_grid(menu, build);
    if (!grid) grid = &none;
    // A missing row returns the defaults, with both counts 0. A missing column on an existing row
    // still reports the row length and row count, and only the function id stays empty.
    if (y < 0 || y >= static_cast<int>(grid->size())) {
        host_print("Row " + std::to_string(y) + " doesn't exist in menu " + menu);
        return out;
    }
    const CursorRow& row = (*grid)[static_cast<size_t>(y)];
    out.rowlength = static_cast<int>(row.cells.size());
    out.rowcount = static_cast<int>(grid->size());
    if (x < 0 || x >= out.rowlength) {
        host_print("column " + std::to_string(x) + " doesn't exist on row " + std::to_string(y) +
                   " in menu " + menu);
        return out;
    }
    const CursorCell& cell = row.cells[static_cast<size_t>(x)];
    out.func = cell.func;
    out.xoffset = cell.xoffset;
    out.yoffset = cell.yoffset;
    out.extra = cell.extra;
    return out;
}

void findmenupos(const std::string& item) {
    const std::string menu = g_load.editor ? g_load.editor->strings[MENU] : currentmenu();
    const MenuEntry* entry = menufuncs_find(menu);
    if (!entry || !entry->structure) {
        host_alert(menu + " has no structurelist!");
        return;
    }
    // Traces of the search are notices: the cursor is placed on every menu drawn.
    host_print("Looking for " + item + " in " + menu);
    const CursorGrid* grid = menudata_grid(menu, currentedition());
    if (!grid) return;
    // Searches row by row from the top, left to right within a row, so the first of several equal
    // ids wins. Without a match the cursor stays where it was.
    for (size_t y = 0; y < grid->size(); ++y)
        for (size_t x = 0; x < (*grid)[y].cells.size(); ++x)
            if ((*grid)[y].cells[x].func == item) {
                host_print("found " + item + " at " + std::to_string(x) + ", " + std::to_string(y));
                setvalue(g_load.editor2, MENU_XPOS, static_cast<double>(x));
                setvalue(g_load.editor2, MENU_YPOS, static_cast<double>(y));
                return;
            }
}

int menusetx() {
    const std::string menu = g_load.editor ? g_load.editor->strings[MENU] : currentmenu();
    const CursorGrid* grid = menudata_grid(menu, currentedition());
    const ObjectRecord* e2 = g_load.editor2;
    // Counts from 1 inside the function and goes back to 0-based on return. From column 5 on a row
    // of three cells, x is 6, is cut to 3 and returns 2. A row's defaultx overrides that result,
    // and without a grid or a matching row the answer is column 0.
    int x = (e2 ? static_cast<int>(e2->values[MENU_XPOS]) : 0) + 1;
    const int y = (e2 ? static_cast<int>(e2->values[MENU_YPOS]) : 0) + 1;
    if (grid && y >= 1 && y <= static_cast<int>(grid->size())) {
        const CursorRow& row = (*grid)[static_cast<size_t>(y - 1)];
        x = std::min(x, static_cast<int>(row.cells.size()));
        if (row.defaultx) x = *row.defaultx + 1;
    } else {
        x = 1;
    }
    return x - 1;
}

// ---- Paged lists -------------------------------------------------------------------------------

int lastpage(int count, int pagesize) {
    if (count <= 0 || pagesize <= 0) return 0;
    // Taking one off first keeps a full last page from opening an empty one: with pages of 24, 48
    // entries give 1 and 49 give 2.
    return (count - 1) / pagesize;
}

int menupage(const std::string& menu, int last) {
    // The upper bound is raised to 0 because std::clamp is undefined when its upper bound lies
    // below the lower one.
    return std::clamp(host_setpagemenu(menu), 0, std::max(last, 0));
}

void keeplistcursor(int rows, int lastrowcells) {
    ObjectRecord* e2 = g_load.editor2;
    if (!e2) return;
    const int row = static_cast<int>(e2->values[MENU_YPOS]);
    const int col = static_cast<int>(e2->values[MENU_XPOS]);
    // With 5 rows and 4 cells in the last, a cursor at column 6 of row 2 ends at column 3 of row
    // 4. A cursor on the top row, or an empty list, gives the first cell.
    if (row > 0 && rows > 0) {
        // Inside the list or on its last row: the cursor stays on the last row, which on a
        // list turned by its arrows is the arrow row.
        e2->values[MENU_YPOS] = rows - 1;
        e2->values[MENU_XPOS] = std::clamp(col, 0, std::max(lastrowcells - 1, 0));
    } else {
        e2->values[MENU_XPOS] = 0;
        e2->values[MENU_YPOS] = 0;
    }
}

std::optional<CursorRow> createpagearrows(const std::string& menu, const std::string& group,
                                          int page, int last, const PageArrowSpec& spec) {
    // Written before the early return, so a list of one page also replaces the value left by the
    // list before.
    setvalue(g_load.editor3, MAXPAGE, last);
    if (last <= 0) return std::nullopt;
    const double tile = g_load.f_tilesize > 0 ? g_load.f_tilesize : 1;
    struct Arrow {
        const char* func;
        const char* icon;
        double side; // tiles from the centre
        bool left;
    };
    // Kept in order from left to right, because the cursor row is filled in the same order. With a
    // half width of 4 the arrows stand at -6.5, -4, 4 and 6.5 tiles from the centre.
    std::vector<Arrow> arrows;
    if (spec.doubles) arrows.push_back({"scroll_left2", "dl_arrow", -spec.halfwidth - 2.5, true});
    arrows.push_back({"scroll_left", "l_arrow", -spec.halfwidth, true});
    arrows.push_back({"scroll_right", "r_arrow", spec.halfwidth, false});
    if (spec.doubles) arrows.push_back({"scroll_right2", "dr_arrow", spec.halfwidth + 2.5, false});
    CursorRow row;
    for (const Arrow& a : arrows) {
        ButtonOptions o;
        o.id = group;
        o.icon = bicon(a.icon);
        o.disabled = a.left ? page <= 0 : page >= last;
        createbutton(a.func, spec.x + a.side * tile, spec.y, spec.layer, 2, 2, "", menu, o);
        // Disabled arrows get a cell too, so the row keeps its length on every page and the
        // cursor's column stays valid while paging.
        row.cells.emplace_back(a.func, "cursor");
    }
    std::string text = spec.pagetext.empty() ? "" : langtext(spec.pagetext) + " ";
    // Pages are 0-based inside and shown from 1: page 0 with last 2 reads "1/3".
    text += std::to_string(page + 1) + "/" + std::to_string(last + 1);
    TextStyle style;
    style.centred = true;
    style.layer = spec.layer;
    writetext(text, 0, spec.x, spec.y, menu, style);
    return row;
}

} // namespace rg
