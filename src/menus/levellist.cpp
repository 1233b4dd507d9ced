/*
 * Runs the pack chooser and the level list of one pack: it draws the list, answers presses and
 * asks for names and search words. A press changes shared state, such as the current pack in
 * WORLD, the editor's STATE, the sorting switches or the search string, and then enters the menu
 * again, so that drawing reads the new values. Typed answers arrive later through callbacks, which
 * first check that their menu is still the current one. The pack's header file must be bound
 * before its name or author is read. An install function connects the menu entries, the delete
 * question and the two press handlers.
 */
#include "menus/levellist.hpp"

#include "Editor/editor_undo.hpp"
#include "Editor/levelbrowser.hpp"
#include "Editor/levelcodes.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/confirmations.hpp"
#include "menus/editorlists.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"

#include <algorithm>

namespace rg {

using namespace editorlists;

namespace {

// The text-entry kinds of the list's questions (sanitizetext's contexts).
constexpr int NEWWORLDNAME = 1;
constexpr int NEWLEVELNAME = 3;
constexpr int WORLDAUTHOR_ENTRY = 10;
constexpr int CHANGEWORLDNAME = 11;
constexpr int LEVELSEARCH = 13;

// The main pack's folders get no pack row: their header is not the player's to change.
bool mainpack(const std::string& pack) {
    // An empty base name is kept out of the comparison, otherwise an unset pack would count as the
    // main pack.
    const std::string base = g_load.generaldata ? g_load.generaldata->strings[BASEWORLD] : "";
    return pack == "tovi" || pack == "tovi_editor" || (!base.empty() && pack == base);
}

std::string searchtext() {
    return g_load.editor2 ? g_load.editor2->strings[SEARCHSTRING] : "";
}

// The pack chooser's deleting switch.
bool g_deletingpack = false;

// The folder a pack question was asked about: the extra {folder, display name}.
std::string askedpack(const MenuExtra& extra) {
    // The list form is what worldpress sends, with the folder first and the label second. An extra
    // without a list is read as plain text, and an empty list gives "".
    const std::vector<std::string>* l = extra.list();
    return l ? (l->empty() ? "" : l->front()) : extra.text();
}

// What the next press on a level means: 0 opens it, 1 makes it the pack's first level and 2 its
// map. Without an editor object it is 0.
int editorstate() {
    return g_load.editor ? static_cast<int>(g_load.editor->values[STATE]) : 0;
}

// Points the file name "world" at this pack's header, which later host_read calls with "world"
// use. The name becomes part of a path, so one that is_safe_name refuses changes nothing.
void bindpack(const std::string& pack) {
    if (is_safe_name(pack)) host_setfile("world", "Data/Worlds/" + pack + "/world_data.txt");
}

// ---- The level list ------------------------------------------------------------------------

void drawlevellist(const std::string& menu, const std::string& group) {
    // Lays the rows out from the top. With tiles of 24 the title is at 12, "return" at 60, the
    // pack's settings at 84 and the row with "newlevel" at 108. The search row is measured from
    // the bottom edge instead.
    const double f = tile(), cx = centrex();
    const std::string pack = currentpack();
    const bool single = pack == SINGLE_LEVELS;
    // Must come before the title, which reads the pack's name through this binding.
    bindpack(pack);
    double y = 0.5 * f;
    if (single) {
        writetext(langtext("editor_levellist_levels"), 0, cx, y, menu, centred());
    } else {
        const std::string author = g_load.editor2 ? g_load.editor2->strings[WORLDAUTHOR] : "";
        // The pack's name and author are the player's own texts, shown as written.
        writetext(literaltext(host_read("world", "general", "name")) + " " + langtext("by") + " " +
                      (author.empty() ? langtext("noauthor") : literaltext(author)),
                  0, cx, y, menu, centred());
    }

    // Made before the buttons because the level limit needs its total and the page arrows its last
    // page. Its rows join the grid only after the button rows above them, to keep the grid in
    // screen order.
    const LevelListPage list = createlevellist(group, host_setpagemenu(menu), searchtext());

    CursorGrid grid;
    y += 2 * f;
    {
        const std::string label =
            langtext(single ? "editor_levellist_return" : "editor_levellist_returnworld");
        const DynamicWidth w = getdynamicbuttonwidth(label, 10);
        ButtonOptions o = ingroup(group);
        o.c1 = 3;
        o.c2 = 1;
        o.forcecustom = w.beyond;
        createbutton("return", cx, y, 2, std::max(w.width, 10.0), 1, label, menu, o);
        grid.push_back(CursorRow({CursorCell("return")}));
    }
    // The next row is placed from here and not from the settings row, so the list below stands at
    // the same height whether or not those settings are shown.
    const double returny = y;
    if (!single && !mainpack(pack)) {
        y += f;
        struct Setting {
            const char* func;
            double x; // tiles from the centre
        };
        // The centres are 9 tiles apart, so a button 8 tiles wide leaves 1 tile to its neighbour.
        const Setting row[] = {
            {"setauthor", -13.5}, {"setname", -4.5}, {"setstart", 4.5}, {"setmap", 13.5}};
        CursorRow cursor;
        for (const Setting& s : row) {
            // The function id is also the end of the text id: "setname" reads
            // "editor_levellist_setname". Renaming one means changing the text and the test in
            // levelpress as well.
            const std::string label = langtext(std::string("editor_levellist_") + s.func);
            const DynamicWidth w = getdynamicbuttonwidth(label, 8, 8.5);
            ButtonOptions o = ingroup(group);
            o.forcecustom = w.beyond;
            createbutton(s.func, cx + s.x * f, y, 2, w.width, 1, label, menu, o);
            cursor.cells.emplace_back(s.func, "longcursor");
        }
        grid.push_back(cursor);
    }
    y = returny + 2 * f;
    {
        const bool n = currentedition() == "n";
        ButtonOptions o = ingroup(group);
        // Only edition "n" has a limit. With a limit of 50 the button is still enabled at 49
        // levels and disabled at 50.
        o.disabled = n && list.total >= g_load.levellimit;
        createbutton("newlevel", cx, y, 2, 10, 1, langtext("editor_levellist_new"), menu, o);
        ButtonOptions sort = ingroup(group);
        sort.selected = g_load.editor2 && g_load.editor2->values[SORTING] == 1 ? 1 : 0;
        createbutton("sort", cx - 11 * f, y, 2, 10, 1, langtext("editor_levellist_sort"), menu,
                     sort);
        // The cells go from left to right, so "sort" comes before "newlevel" although its button
        // is made second.
        CursorRow row({CursorCell("sort"), CursorCell("newlevel")}, 1);
        // Sorting by type is offered only inside a pack, so the row for single levels has two
        // cells.
        if (!single) {
            ButtonOptions types = ingroup(group);
            types.selected = g_load.editor2 && g_load.editor2->values[SORTING_TYPES] == 1 ? 1 : 0;
            createbutton("sorttypes", cx + 11 * f, y, 2, 10, 1,
                         langtext("editor_levellist_sorttypes"), menu, types);
            row.cells.emplace_back("sorttypes");
        }
        grid.push_back(row);
    }
    grid.insert(grid.end(), list.rows.begin(), list.rows.end());

    const double bottom = g_load.screenh - 2 * f;
    createbutton("search", cx - 12.75 * f, bottom, 2, 8, 1, langtext("editor_levellist_search"),
                 menu, ingroup(group));
    CursorRow last({CursorCell("search")});
    // With a last page of 0 there is nowhere to turn and no arrows are made. Otherwise their cells
    // go between "search" and "removesearch", as they stand on the screen.
    PageArrowSpec arrows;
    arrows.x = cx;
    arrows.y = bottom;
    arrows.pagetext = "editor_levellist_page";
    if (list.lastpage > 0)
        if (auto row = createpagearrows(menu, group, list.page, list.lastpage, arrows))
            last.cells.insert(last.cells.end(), row->cells.begin(), row->cells.end());
    ButtonOptions remove = ingroup(group);
    // Without a search the button is disabled but keeps its cell, so the last row has the same two
    // ends in both cases.
    remove.disabled = searchtext().empty();
    createbutton("removesearch", cx + 12.75 * f, bottom, 2, 8, 1,
                 langtext("editor_levellist_removesearch"), menu, remove);
    last.cells.emplace_back("removesearch");
    grid.push_back(last);
    if (g_load.editor3) g_load.editor3->values[MAXPAGE] = list.lastpage;

    host_visible(group, 1);
    host_visible_thumbnail(group, 1);
    // The order of the two names matches the states that levelpress stores, 1 for "setstart" and 2
    // for "setmap". The buttons exist only under this same condition.
    if (!single && !mainpack(pack)) makeselection({"setstart", "setmap"}, editorstate());

    // Has to wait for the finished grid: the number of rows changes with the page and the search,
    // and the last row's length with the arrows.
    keeplistcursor(static_cast<int>(grid.size()), static_cast<int>(grid.back().cells.size()));
    setundo_editor();
    buildmenustructure(grid);
}

// Entering the menu again is how a change becomes visible. If another menu is open by now, nothing
// happens, so a late call cannot pull the player back to the list.
void redraw() {
    if (currentmenu() == LEVEL_MENU) changemenu(LEVEL_MENU);
}

void setstate(int state) {
    if (g_load.editor) g_load.editor->values[STATE] = state;
}

// A value of 1 becomes 0 and every other value becomes 1, so the switch ends in one of the two
// states the drawing tests for.
void flip(int slot) {
    if (g_load.editor2) g_load.editor2->values[slot] = g_load.editor2->values[slot] == 1 ? 0 : 1;
}

// Asks for a text of a kind; the cleaned answer goes to `use`, then the list is drawn again.
// An empty answer is `blank` where one is given.
void ask(const std::string& title, int context, size_t limit,
         std::function<void(const std::string&)> use, const std::string& blank = "") {
    // Everything is captured by copy, since the answer may come after this function has returned.
    host_browser_asktext(title, [context, limit, use, blank](const std::string& text) {
        // An answer that comes after the list was left is dropped.
        if (currentmenu() != LEVEL_MENU) return;
        // Only an answer that was empty as typed is replaced, and the replacement is used as
        // given, without cleaning or cutting.
        use(text.empty() && !blank.empty() ? blank : typedtext(text, context, limit));
        redraw();
    });
}

// Writes one key of the pack's "general" section. A failed write is reported to the player. The
// header is bound again in both cases, before the redraw reads from it.
void packkey(const std::string& key, const std::string& value) {
    if (!host_browser_setpackkey("general", key, value))
        host_alert("The pack's " + key + " was not written");
    bindpack(currentpack());
}

} // namespace

// Cleans first and cuts second, so characters the cleaning removes do not use up the limit. If it
// drops "#", "ab#cd" with a limit of 3 gives "abc"; the other order would give "ab".
std::string typedtext(const std::string& text, int context, size_t limit) {
    return cuttext(sanitizetext(text, context), limit);
}

// Makes a pack current without opening its list. A refused name returns false before anything is
// changed. The binding comes before the author is read, or the author would be taken from the pack
// bound before.
bool levellist_setpack(const std::string& pack) {
    if (!is_safe_name(pack)) {
        host_alert("No pack can be called \"" + pack + "\"");
        return false;
    }
    if (g_load.generaldata) g_load.generaldata->strings[WORLD] = pack;
    bindpack(pack);
    if (g_load.editor2)
        g_load.editor2->strings[WORLDAUTHOR] =
            pack == SINGLE_LEVELS ? "" : host_read("world", "general", "author");
    // A choice of first level or map begun in another pack must not apply to this one.
    setstate(0);
    return true;
}

void levellist_openpack(const std::string& pack) {
    if (levellist_setpack(pack)) changemenu(LEVEL_MENU);
}

bool levellist_deletingpack() {
    return g_deletingpack;
}

// Returns true for a press it has dealt with. The fixed ids are compared first, and what remains
// is taken as a pack's folder, which is either opened or, in deleting mode, asked about.
bool worldpress(const std::string& func, const std::string&, ObjectId button) {
    if (func == DELETE_WORLD) {
        g_deletingpack = !g_deletingpack;
        changemenu(WORLD_MENU);
        return true;
    }
    if (func == "return") {
        g_deletingpack = false;
        // Goes to the editor's start menu where one is installed, otherwise back to the menu
        // below. When this is the only menu on the stack it stays open.
        if (menufuncs_find("editor_start"))
            changemenu("editor_start");
        else if (g_menu.menu.size() > 1)
            closemenu();
        return true;
    }
    if (func == NEW_WORLD) {
        host_browser_asktext("namegiving_newworldname", [](const std::string& text) {
            if (currentmenu() != WORLD_MENU) return;
            // An empty folder name means no pack was made, and the chooser then stays as it is.
            const std::string folder =
                host_browser_newpack(typedtext(text, NEWWORLDNAME, NAME_LIMIT));
            if (!folder.empty()) levellist_openpack(folder);
        });
        return true;
    }
    if (func.rfind("scroll_", 0) == 0) return false;
    if (!is_safe_name(func) || func == SINGLE_LEVELS) return false;
    if (g_deletingpack) {
        // The question shows the button's label and falls back to the folder when the button is
        // gone or has no text. The folder goes first, because askedpack takes the front entry when
        // the player says yes.
        const ObjectRecord* b = getobject(button);
        const std::string label = b ? b->strings[BUTTONTEXT] : "";
        submenu(DELETEWORLD_CONFIRM, std::vector<std::string>{func, label.empty() ? func : label});
        return true;
    }
    levellist_openpack(func);
    return true;
}

// Works like worldpress: fixed ids first, then the rest as a level's file name. Returning false
// leaves the press undealt with, as for the "scroll_" ids.
bool levelpress(const std::string& func, const std::string&, ObjectId) {
    const std::string pack = currentpack();
    if (func == "return") {
        // Leaving the list ends a pending choice of first level or map.
        setstate(0);
        if (pack != SINGLE_LEVELS)
            changemenu(WORLD_MENU);
        else if (menufuncs_find("editor_start"))
            changemenu("editor_start");
        else if (g_menu.menu.size() > 1)
            closemenu();
        return true;
    }
    if (func == "newlevel") {
        // On "n" the button is disabled at the level limit, so no press reaches here then.
        // A level given no name is called as every new level of the editor is.
        ask(
            "namegiving_newlevelname", NEWLEVELNAME, NAME_LIMIT,
            [](const std::string& name) { host_browser_newlevel(name); }, langtext(NEW_LEVEL_NAME));
        return true;
    }
    if (func == "setauthor") {
        // The author is stored twice, since the title takes it from WORLDAUTHOR and not from the
        // file. The pack's name needs no such copy because it is read from the header at each
        // drawing.
        ask("namegiving_worldauthor", WORLDAUTHOR_ENTRY, AUTHOR_LIMIT, [](const std::string& a) {
            packkey("author", a);
            if (g_load.editor2) g_load.editor2->strings[WORLDAUTHOR] = a;
        });
        return true;
    }
    if (func == "setname") {
        ask("namegiving_changeworldname", CHANGEWORLDNAME, NAME_LIMIT, [](const std::string& name) {
            // An empty name is written as "EMPTY", so the header and the list's title have
            // something to show.
            packkey("name", name.empty() ? std::string("EMPTY") : name);
        });
        return true;
    }
    if (func == "setstart" || func == "setmap") {
        const int state = func == "setstart" ? 1 : 2;
        // Pressing the same button again cancels the choice, and pressing the other one switches
        // to it: from state 1, "setstart" gives 0 and "setmap" gives 2.
        setstate(editorstate() == state ? 0 : state);
        redraw();
        return true;
    }
    if (func == "sort" || func == "sorttypes") {
        flip(func == "sort" ? SORTING : SORTING_TYPES);
        redraw();
        return true;
    }
    if (func == "search") {
        ask("namegiving_levelsearchstring", LEVELSEARCH, NAME_LIMIT, [](const std::string& s) {
            if (g_load.editor2) g_load.editor2->strings[SEARCHSTRING] = lowerletters(s);
        });
        return true;
    }
    if (func == "removesearch") {
        if (g_load.editor2) g_load.editor2->strings[SEARCHSTRING] = "";
        redraw();
        return true;
    }
    if (func.rfind("scroll_", 0) == 0) return false;
    // A level's button: its file name.
    if (!is_safe_name(func)) return false;
    // With a choice pending, the press names the level for the pack instead of opening it. The key
    // must be written before the state is reset, because the state decides between "firstlevel"
    // and "start". After that, level buttons open levels again.
    if (editorstate() == 1 || editorstate() == 2) {
        packkey(editorstate() == 1 ? "firstlevel" : "start", func);
        setstate(0);
        redraw();
        return true;
    }
    if (g_load.editor3) g_load.editor3->strings[PREVLEVELFILE] = func;
    host_browser_editlevel(func);
    return true;
}

// Sets fields on entries taken by reference from the table, so fields not named here keep what
// they already hold.
void levellist_install(MenuData& d) {
    MenuEntry& world = d.menufuncs[WORLD_MENU];
    world.button = WORLD_GROUP;
    world.escbutton = "return";
    world.enter = [](const std::string& parent, const std::string& name, const std::string& group,
                     const MenuExtra& extra) {
        setundo_editor();
        menudata_runbuilder("worldlist", parent, name, group, extra);
    };

    MenuEntry& level = d.menufuncs[LEVEL_MENU];
    level.button = LEVEL_GROUP;
    level.escbutton = "return";
    level.enter = [](const std::string&, const std::string& name, const std::string& group,
                     const MenuExtra&) { drawlevellist(name, group); };
    // Buttons, thumbnails and the two letter groups are separate things for the host, so each has
    // its own call; dropping one would leave its part on the screen.
    level.leave = [](const std::string&, const std::string&, const std::string&, const MenuExtra&) {
        host_delete(LEVEL_GROUP);
        host_clearthumbnails(LEVEL_GROUP);
        host_letterclear("leveltext");
        host_letterclear("nametext");
    };
    // Buttons and thumbnails are hidden, not deleted, so the return from a submenu can show them
    // again without building the list anew.
    level.submenu_leave = [](const std::string&, const std::string&, const std::string&,
                             const MenuExtra&) {
        host_visible(LEVEL_GROUP, 0);
        host_visible_thumbnail(LEVEL_GROUP, 0);
        host_letterclear("nametext");
    };
    level.submenu_return = [](const std::string&, const std::string&, const std::string&,
                              const MenuExtra&) {
        host_visible(LEVEL_GROUP, 1);
        host_visible_thumbnail(LEVEL_GROUP, 1);
    };
    // The switch lives outside the menu tables, so it is reset here for a fresh set of them.
    g_deletingpack = false;
    ConfirmHandlers deletepack;
    deletepack.yes = [](const MenuExtra& extra) {
        // Deleting mode ends with the first confirmed pack, so the next press on a pack opens it
        // and does not ask again.
        g_deletingpack = false;
        host_browser_deletepack(askedpack(extra));
        // The list is drawn again without the pack.
        if (currentmenu() == WORLD_MENU) changemenu(WORLD_MENU);
    };
    confirmations_sethandlers(DELETEWORLD_CONFIRM, deletepack);
    // Presses are routed by button group, so the groups set on the two entries above must be the
    // ones named here.
    host_setbuttonroute(WORLD_GROUP, worldpress);
    host_setbuttonroute(LEVEL_GROUP, levelpress);
}

void levellist_register() {
    menudata_addinstaller(levellist_install);
}

} // namespace rg
