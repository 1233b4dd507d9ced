/*
 * Draws the editor's theme screens and carries out their button presses. thememenus_install fills
 * the menu table and routes the button groups to themepress, which opens lists and confirmations
 * as submenus. A choice that needs a confirmation waits in g_pending until "yes" takes it out.
 * Loading, saving and deleting are host calls, and a confirmed one then closes the open menus back
 * to the action menu.
 */
#include "menus/thememenus.hpp"

#include "Editor/levelfiles.hpp"
#include "host/browser.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "menus/buttons.hpp"
#include "menus/editorlists.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"

namespace rg {

using namespace editorlists;

namespace {

// What a confirmation waits to do.
struct PendingTheme {
    std::string name; // the theme name to save
    std::string file; // the pack theme file to save over or delete
    std::string path; // the theme file to load
};
// One record serves all the confirmations: the field must be set before the question is opened.
// "no" leaves it as it is, and the next question of that kind overwrites it.
PendingTheme g_pending;

// Gives each button a row of its own, so the cursor's y is the button's index in the list. The
// order has to match the order in which the buttons are drawn.
CursorGrids fixedgrid(std::vector<const char*> funcs) {
    CursorGrid g;
    for (const char* f : funcs)
        g.push_back(CursorRow({CursorCell(f)}));
    CursorGrids out;
    out.grids[DEFAULT_GRID] = g;
    return out;
}

void drawactions(const std::string& menu, const std::string& group) {
    const double f = tile();
    struct Action {
        const char* func;
        const char* label;
    };
    // Same order as the structure set in thememenus_install; a change in one needs the same change
    // in the other, or the cursor points at the wrong button.
    const Action actions[] = {{"return", "return"},
                              {"loadtheme", "editor_theme_load"},
                              {"savetheme", "editor_theme_save"},
                              {"deletetheme", "editor_theme_delete"}};
    // Starts the cursor on the first row, "return".
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 0;
    }
    // The four buttons sit at 5, 6.5, 8 and 9.5 tiles.
    double y = 5 * f;
    for (const Action& a : actions) {
        createbutton(a.func, centrex(), y, 2, 16, 1, langtext(a.label), menu, ingroup(group));
        y += 1.5 * f;
    }
}

// A yes/no question: its lines above the middle, "yes" and "no" below, the cursor on "no".
void drawconfirm(const std::string& menu, const std::string& group,
                 std::vector<const char*> lines) {
    const double f = tile();
    // Two lines start three tiles above the middle and end two above it; the buttons follow at one
    // and 2.5 tiles below.
    double y = g_load.screenh / 2.0 - (static_cast<double>(lines.size()) + 1) * f;
    for (const char* line : lines) {
        writetext(langtext(line), 0, centrex(), y, menu, centred());
        y += f;
    }
    y = g_load.screenh / 2.0 + f;
    createbutton("yes", centrex(), y, 2, 8, 1, langtext("yes"), menu, ingroup(group));
    createbutton("no", centrex(), y + 1.5 * f, 2, 8, 1, langtext("no"), menu, ingroup(group));
    // The chosen item and the cursor position are stored separately, so both are set to "no",
    // which is row 1 of the grid.
    if (g_load.editor4) g_load.editor4->strings[CURRMENUITEM] = "no";
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 1;
    }
}

// Escape counts as "no". The lines are captured by value because the enter function is called long
// after this one has returned.
void confirmentry(MenuData& d, const char* name, const char* group,
                  std::vector<const char*> lines) {
    MenuEntry& e = d.menufuncs[name];
    e.button = group;
    e.escbutton = "no";
    e.structure = fixedgrid({"yes", "no"});
    e.enter = [lines](const std::string&, const std::string& menu, const std::string& g,
                      const MenuExtra&) { drawconfirm(menu, g, lines); };
}

// Both lists share the "themelist" builder, which is looked up by name when the screen is entered
// and not when the entry is installed.
void listentry(MenuData& d, const char* name, const char* group, bool slideout) {
    MenuEntry& e = d.menufuncs[name];
    e.button = group;
    e.escbutton = "return";
    e.slide = std::pair{1.0, 0.0};
    if (slideout) e.slide_leave = std::pair{-1.0, 0.0};
    e.enter = [](const std::string& parent, const std::string& menu, const std::string& g,
                 const MenuExtra& extra) {
        menudata_runbuilder("themelist", parent, menu, g, extra);
    };
}

// Back from a list or confirmation to the action menu.
void backtothemes() {
    // The size test keeps the last menu open when the action menu is not in the stack, as the loop
    // would otherwise close everything.
    while (g_menu.menu.size() > 1 && currentmenu() != THEMES_MENU)
        closemenu();
}

void load(const std::string& path) {
    host_theme_load(path);
    backtothemes();
}

// listentry hands these values on to the list builder.
MenuExtra listextra() {
    return MenuExtra(std::vector<std::string>{"0", "0"});
}

} // namespace

// List buttons carry the file and a marker: "5theme.txt,0" is in the current pack's Themes folder,
// "5theme.txt,1" in the shared Data/Themes. Other button names give nothing, which themepress
// treats as a press that is not its own.
std::optional<ThemeFile> themefile(const std::string& id) {
    // At least one character must precede the comma and marker; the length test also keeps the
    // index in range.
    if (id.size() < 3 || id[id.size() - 2] != ',') return std::nullopt;
    const char marker = id.back();
    if (marker != '0' && marker != '1') return std::nullopt;
    ThemeFile t;
    t.file = id.substr(0, id.size() - 2);
    t.pack = marker == '0';
    // The file name, and for a pack theme the pack name, become part of a path, so both must be
    // plain names.
    if (!is_safe_name(t.file)) return std::nullopt;
    if (t.pack) {
        if (!is_safe_name(currentpack())) return std::nullopt;
        t.path = "Data/Worlds/" + currentpack() + "/Themes/" + t.file;
    } else {
        t.path = "Data/Themes/" + t.file;
    }
    return t;
}

// Cut without a tail. An empty input still yields a name that can be listed.
std::string themename(const std::string& typed) {
    const std::string name = cuttext(typed, THEME_NAME_LIMIT);
    return name.empty() ? "EMPTY" : name;
}

bool savetheme(const std::string& name) {
    // A name already in use saves over its own file; a new one takes a free slot, for example slot
    // 3 as "3theme.txt". The lookup is made at saving time, so a confirmation needs to remember
    // just the name.
    const auto [taken, file] = checkthemename(name);
    const std::string target = taken ? file : std::to_string(findfreethemeslot()) + "theme.txt";
    if (!host_theme_save(target, name)) {
        host_alert("The theme \"" + name + "\" was not saved");
        return false;
    }
    return true;
}

// Returns true when the press was handled here. The button group tells which screen it came from.
bool themepress(const std::string& func, const std::string& group, ObjectId) {
    if (group == THEMES_GROUP) {
        if (func == "return") {
            closemenu();
        } else if (func == "loadtheme") {
            submenu("themeload", listextra());
        } else if (func == "deletetheme") {
            submenu("themedelete", listextra());
        } else if (func == "savetheme") {
            host_browser_asktext("namegiving_newthemename", [](const std::string& typed) {
                // The typed name arrives through a callback, and the player may have left the
                // action menu in the meantime; the answer is then dropped.
                if (currentmenu() != THEMES_MENU) return;
                const std::string name = themename(typed);
                // An existing name asks before it is overwritten; a new one is saved at once.
                if (checkthemename(name).first) {
                    g_pending.name = name;
                    submenu("themesave_confirm");
                } else {
                    savetheme(name);
                }
            });
        } else {
            return false;
        }
        return true;
    }
    if (func == "return") {
        closemenu();
        return true;
    }
    // Scroll buttons are left to other code, before their names could be read as theme files.
    if (func.rfind("scroll_", 0) == 0) return false;
    if (group == THEMELOAD_GROUP) {
        const auto t = themefile(func);
        if (!t) return false;
        // This editor setting skips the question, so the path goes straight to loading.
        if (g_load.editor3 && g_load.editor3->values[NOTHEMECONFIRM] == 1) {
            load(t->path);
        } else {
            g_pending.path = t->path;
            submenu("themeload_confirm");
        }
        return true;
    }
    if (group == THEMEDELETE_GROUP) {
        const auto t = themefile(func);
        // Shared themes can be loaded but not deleted from here.
        if (!t || !t->pack) return false;
        g_pending.file = t->file;
        submenu("themedelete_confirm");
        return true;
    }
    // Closes just the question, so the menu below it shows again.
    if (func == "no") {
        closemenu();
        return true;
    }
    if (func != "yes") return false;
    // Deleting and saving over use the same button group, so the open menu tells which question
    // was answered.
    const std::string menu = currentmenu();
    if (menu == "themeload_confirm" || menu == "themeload_confirm_newlevel") {
        // The exchange empties the pending value as it is used, so a later "yes" cannot repeat the
        // action with it.
        load(std::exchange(g_pending.path, ""));
    } else if (menu == "themedelete_confirm") {
        host_theme_delete(std::exchange(g_pending.file, ""));
        backtothemes();
    } else if (menu == "themesave_confirm") {
        savetheme(std::exchange(g_pending.name, ""));
        backtothemes();
    } else {
        return false;
    }
    return true;
}

void thememenus_install(MenuData& d) {
    // Drops a choice left over from before the menus were installed.
    g_pending = {};
    MenuEntry& themes = d.menufuncs[THEMES_MENU];
    themes.button = THEMES_GROUP;
    themes.escbutton = "return";
    themes.slide = std::pair{1.0, 0.0};
    themes.slide_leave = std::pair{-1.0, 0.0};
    themes.structure = fixedgrid({"return", "loadtheme", "savetheme", "deletetheme"});
    themes.enter = [](const std::string&, const std::string& menu, const std::string& group,
                      const MenuExtra&) { drawactions(menu, group); };

    listentry(d, "themeload", THEMELOAD_GROUP, false);
    listentry(d, "themedelete", THEMEDELETE_GROUP, true);
    confirmentry(d, "themeload_confirm", THEMELOADCONFIRM_GROUP,
                 {"editor_theme_load_confirm", "editor_theme_load_confirm_hint"});
    confirmentry(d, "themeload_confirm_newlevel", THEMELOADNEW_GROUP,
                 {"editor_theme_load_confirm_newlevel"});
    // These two share a button group; themepress tells them apart by menu name.
    confirmentry(d, "themedelete_confirm", THEMECONFIRM_GROUP, {"editor_theme_delete_confirm"});
    confirmentry(d, "themesave_confirm", THEMECONFIRM_GROUP, {"editor_theme_save_confirm"});

    MenuEntry& select = d.menufuncs["themeselect"];
    select.escbutton = "return";
    select.enter = [](const std::string&, const std::string&, const std::string&,
                      const MenuExtra&) {
        const double f = tile();
        // A missing or non-positive multiplier counts as 1. A room 24 tiles wide with 24 pixel
        // tiles then puts the centre at 288.
        const double mult = g_load.spritedata ? g_load.spritedata->values[TILEMULT] : 1;
        const double x = g_load.roomsizex * g_load.tilesize * (mult > 0 ? mult : 1) * 0.5;
        writetext(langtext("editor_theme_use"), 0, x, 1.5 * f, "themes", centred());
        createbutton("return", x, 3 * f, 2, 10, 1, langtext("editor_theme_return"), "themes",
                     ingroup(THEMEBUTTON_GROUP));
    };
    // Clears what enter drew, under the same group names, along with the "ThemeChoice" objects.
    select.leave = [](const std::string&, const std::string&, const std::string&,
                      const MenuExtra&) {
        host_delete(THEMEBUTTON_GROUP);
        host_delete("ThemeChoice");
        host_letterclear("themes");
    };

    // One handler serves these groups; a new screen's group must be added here for its presses to
    // reach themepress.
    for (const char* group :
         {THEMES_GROUP, THEMELOAD_GROUP, THEMELOADCONFIRM_GROUP, THEMELOADNEW_GROUP,
          THEMEDELETE_GROUP, THEMECONFIRM_GROUP, THEMEBUTTON_GROUP})
        host_setbuttonroute(group, themepress);
}

void thememenus_register() {
    menudata_addinstaller(thememenus_install);
}

} // namespace rg
