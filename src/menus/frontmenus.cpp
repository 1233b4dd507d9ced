/*
 * Draws the title, pause and credits menus and decides which of their entries exist or are
 * enabled. An install function puts one enter function per menu into the menu tables. Each enter
 * function makes its buttons and texts, then sets the cursor to the first cell and passes the grid
 * of function ids to buildmenustructure. The rules for Continue, the pause menu's return, level
 * codes and pause rows are separate functions that the drawing code asks. Layout is counted in
 * tiles from the screen's centre or edges, and the edition string picks between the layouts.
 */
#include "menus/frontmenus.hpp"

#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/rulelist.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/captions.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/text.hpp"
#include "worldmap/map.hpp"

#include <string>

namespace rg {

namespace {

// With no generaldata the edition is "", which matches none of the tests for "m", "n" or "promo",
// so the general layout is drawn.
std::string edition() {
    return g_load.generaldata ? g_load.generaldata->strings[BUILD] : "";
}

// Pixels per tile. The fallback of 24 keeps rows and columns apart while f_tilesize is still zero;
// a size of 0 would put the rows on top of each other.
double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

double centrex() {
    return g_load.screenw / 2.0;
}

// Both menus open with the cursor on their first button.
void cursorhome() {
    // Without editor2 there is no cursor position to reset, and the menu is still built.
    if (!g_load.editor2) return;
    g_load.editor2->values[MENU_XPOS] = 0;
    g_load.editor2->values[MENU_YPOS] = 0;
}

// A button fitted to its label with a least width, as both menus make them; returns its
// width in tiles.
double fitted(const std::string& func, double x, double y, double height, const std::string& label,
              double least, const std::string& menu, const std::string& group,
              bool disabled = false) {
    const DynamicWidth w = getdynamicbuttonwidth(label, least);
    ButtonOptions o;
    o.id = group;
    o.disabled = disabled;
    o.forcecustom = w.beyond;
    return createbutton(func, x, y, 2, w.width, height, label, menu, o).width;
}

// ---- The title menu ------------------------------------------------------------------------

// The continue button's pack and slot names stand on a holder at the button, which carries
// the pack (string 1) and the slot (value 2) as continuetext reads them; the button has no
// icon. The names are not in the menu's letter group, so the menu hides and clears them.
constexpr const char* CONTINUE_TEXT = "ContinueText";
// The tag that continuenames writes into the holder's SPECIAL_TAG and continuenames_clear searches
// for, so no object id has to be remembered between the two.
constexpr const char* CONTINUE_HOLDER = "ContinueHolder";

// Makes the holder and fills it completely before calling continuetext, which takes only its id
// and reads the pack and slot from it. If the holder has no record, nothing is written. A slot
// that is not a number counts as 0.
void continuenames(const std::string& pack, const std::string& slot, double x, double y) {
    const ObjectId holder = host_specialcreate("Continue_holder");
    ObjectRecord* r = getobject(holder);
    if (!r) return;
    r->x = x;
    r->y = y;
    r->strings[1] = pack;
    r->strings[SPECIAL_TAG] = CONTINUE_HOLDER;
    r->values[2] = parsenumber(slot).value_or(0);
    continuetext(holder, 0);
}

// Removes both the letters and their holders. It runs before the title menu is drawn and again
// when it is left, so entering the menu twice does not leave two sets of names.
void continuenames_clear() {
    host_letterclear(CONTINUE_TEXT);
    for (ObjectId id : host_findspecial(CONTINUE_HOLDER))
        host_cleanspecialremove(id);
}

// Works down from 1.5 tiles above the screen's middle. With a height of 480 and tiles of 24,
// Continue stands at 204 and the pairs at 252, 288 and 324; without Continue the pairs start at
// 204 themselves.
void main_buttons(const std::string& menu, const std::string& group, CursorGrid& grid) {
    const double t = tile();
    const double cx = centrex();
    double y = g_load.screenh / 2.0 - 1.5 * t;
    const std::string pack = main_continuepack(host_read("settings", "savegame", "world"),
                                               host_read("settings", "savegame", "slot"));
    if (!pack.empty()) {
        // The width comes back in tiles, so w * t / 2 is half the button in pixels. With w 11 and
        // t 24 the names' holder stands at cx + 132 - 7, or cx + 125.
        const double w = fitted("continue", cx, y, 1.5, langtext("main_continue"), 11, menu, group);
        grid.push_back(CursorRow({CursorCell("continue")}));
        // continuetext centres the names 140 pixels right of the holder; the longest name it
        // keeps (25 letters) then starts just right of the button.
        continuenames(pack, host_read("settings", "savegame", "slot"), cx + w * t / 2 - 7, y);
        y += 2 * t;
    }
    // On these editions the last pair gets an empty right id. The loop below then makes neither
    // button nor cursor cell for it, and "credits" stays in the left column.
    const bool noquit = edition() == "n" || edition() == "promo";
    struct Pair {
        const char* left;
        std::string leftlabel;
        const char* right;
        std::string rightlabel;
    };
    const Pair rows[] = {
        {"start", "$2,4" + langtext("main_start"), "custom", "$3,4" + langtext("main_custom")},
        {"editor", langtext("main_editor"), "settings", langtext("settings")},
        {"credits", langtext("credits"), noquit ? "" : "quit", langtext("main_exit")},
    };
    for (const Pair& p : rows) {
        // The two centres are 13 tiles apart, so buttons of the least width 11 leave 2 tiles
        // between them. A longer label widens its button and eats into that gap.
        fitted(p.left, cx - 6.5 * t, y, 1.5, p.leftlabel, 11, menu, group);
        CursorRow row({CursorCell(p.left)});
        if (*p.right) {
            fitted(p.right, cx + 6.5 * t, y, 1.5, p.rightlabel, 11, menu, group);
            row.cells.emplace_back(p.right);
        }
        // Rows enter the grid in the order they are drawn, top first, and cells from left to
        // right, so that moving the cursor agrees with the picture.
        grid.push_back(row);
        y += 1.5 * t;
    }
}

// Edition "m": three square icon buttons on one line.
void main_buttons_m(const std::string& menu, const std::string& group, CursorGrid& grid) {
    const double t = tile();
    const double y = g_load.screenh / 2.0 + 3 * t;
    const char* const funcs[] = {"start", "settings", "credits"};
    const char* const icons[] = {"m_start", "m_settings", "m_credits"};
    // An icon says what it does by its name, which the window shows while it is chosen.
    const char* const names[] = {"main_start", "settings", "credits"};
    CursorRow row;
    for (int i = 0; i < 3; ++i) {
        ButtonOptions o;
        o.id = group;
        o.icon = bicon(icons[i]);
        o.tooltip = langtext(names[i]);
        // i - 1 gives -1, 0 and 1, which puts the centres 6 tiles apart around the middle. At 5
        // tiles wide, 1 tile stays free between neighbours.
        createbutton(funcs[i], centrex() + (i - 1) * 6 * t, y, 2, 5, 5, "", menu, o);
        row.cells.emplace_back(funcs[i]);
    }
    grid.push_back(row);
}

void main_texts(const std::string& menu) {
    const double t = tile();
    const double bottom = g_load.screenh;
    // The game's name above the buttons, in the large letters.
    const bool continues = !main_continuepack(host_read("settings", "savegame", "world"),
                                              host_read("settings", "savegame", "slot"))
                                .empty();
    // The title goes 5 tiles above the middle with Continue and 4 without, while the topmost
    // button is 1.5 above it in both cases. This repeats the test of main_buttons with the same
    // stored values, so title and buttons agree. Edition "m" takes 2 whether or not there is a
    // game to continue.
    const double titley = g_load.screenh / 2.0 - (edition() == "m" ? 2 : continues ? 5 : 4) * t;
    writetext(langtext("main_title"), -1, centrex(), titley, menu, true, std::nullopt, true,
              PaletteColour{2, 4}, 2);
    // The extra line is written only when a language other than "en" is set; an unset language is
    // treated like English.
    const std::string lang = g_load.generaldata ? g_load.generaldata->strings[LANG] : "";
    if (!lang.empty() && lang != "en")
        writetext(langtext("intro_madeby"), -1, centrex(), bottom - 0.8 * t, menu, true);
    std::string version = host_getversion();
    // Lowers only the ASCII letters A to Z; digits, dots and other bytes stay as they are.
    for (char& c : version)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool m = edition() == "m";
    const std::string line = m ? version : langtext("main_version") + " " + version;
    writetext(line, -1, 0.2 * t, bottom - (m ? 0.8 : 0.4) * t, menu);
}

// The old Continue names have to go first: main_buttons makes new ones with the same letter group
// and tag, and clearing later would remove those too. The structure is built last, from the grid
// filled while drawing.
void main_enter(const std::string&, const std::string& name, const std::string& group,
                const MenuExtra&) {
    continuenames_clear();
    CursorGrid grid;
    if (edition() == "m")
        main_buttons_m(name, group, grid);
    else
        main_buttons(name, group, grid);
    main_texts(name);
    cursorhome();
    buildmenustructure(grid);
}

// ---- The pause menu ------------------------------------------------------------------------

int ineditor() {
    // The play context that decides the pause menu's rows. Without an editor object it is 0, the
    // case in which "return" leads to the map.
    return g_load.editor ? static_cast<int>(g_load.editor->values[INEDITOR]) : 0;
}

std::string onlinecode() {
    return g_load.generaldata4 ? g_load.generaldata4->strings[LEVEL_DATABASEID] : "";
}

// Needs generaldata to be set. A level numbered "3" gets the prefix "3: "; an empty number,
// "_NONE_", a single space, a LEVELTYPE of 1 and edition "m" get none. The online code follows in
// brackets only for a level of the pack "levels".
void pause_title(const std::string& menu) {
    const ObjectRecord* gd = g_load.generaldata;
    const std::string id = gd->strings[LEVELNUMBER_NAME];
    const bool map = g_load.editor && g_load.editor->values[LEVELTYPE] == 1;
    std::string prefix;
    if (!id.empty() && id != "_NONE_" && id != " " && !map && edition() != "m") prefix = id + ": ";
    std::string suffix;
    if (!onlinecode().empty() && gd->strings[WORLD] == "levels") suffix = "(" + onlinecode() + ")";
    // Placed on the screen, not the room: centred at the top whatever the room's offset, low
    // enough that the panel the menu stands on keeps its top edge on the screen.
    displaylevelname(gd->strings[LEVELNAME], gd->strings[CURRLEVEL], 2, menu, centrex(),
                     1.5 * tile(), true, prefix, suffix);
}

// Gathers the global state in one place, so that pause_returnenabled depends on its argument
// alone.
ReturnContext returncontext() {
    const ObjectRecord* gd = g_load.generaldata;
    ReturnContext c;
    c.treedepth = g_map.leveltree.size();
    c.mainpack = gd->strings[WORLD] == gd->strings[BASEWORLD];
    c.level = gd->strings[CURRLEVEL];
    c.customreturn = host_read("level", "general", "customreturn");
    return c;
}

// Shows how the rows fall with tiles of 24 outside edition "m": "resume" to "settings" stand at
// 72, 96, 120 and 144. In context 0 "returnmain" follows at 180 and the rules at 216. In context 3
// there is no half-row gap, so "returnmain" is at 168, "report" at 192 and the rules again at 216.
void pause_enter(const std::string&, const std::string& name, const std::string& group,
                 const MenuExtra&) {
    host_letterclear("editorname");
    if (g_load.editor) g_load.editor->values[NAMEFLAG] = 0;
    pause_title(name);

    const bool m = edition() == "m";
    const double t = tile();
    const double step = (m ? 2.5 : 1) * t;
    double y = (m ? 5 : 3) * t;
    const int ie = ineditor();
    // Holds y by reference and moves it down one step after each button, so the order of the calls
    // is the order on the screen.
    const auto button = [&](const std::string& func, const std::string& label, bool disabled) {
        ButtonOptions o;
        o.id = group;
        o.disabled = disabled;
        o.c1 = 1;
        o.c2 = 3;
        if (m) {
            createbutton(func, centrex(), y, 2, 25, 2.5, label, name, o);
        } else {
            const DynamicWidth w = getdynamicbuttonwidth(label, 10);
            o.forcecustom = w.beyond;
            createbutton(func, centrex(), y, 2, w.width, 1, label, name, o);
        }
        y += step;
    };
    button("resume", langtext("resume"), false);
    if (ie == 0)
        button("return", langtext("pause_returnmap"), !pause_returnenabled(returncontext()));
    else if (ie == 3)
        button("return", langtext("pause_returnplaylevels"), false);
    else
        button("return", langtext("pause_returneditor"), false);
    button("restart", langtext("restart"), false);
    button("settings", langtext("settings"), false);
    y += (ie == 3 ? 0 : 0.5) * step;
    // The row the rules are placed under when no further button follows, as in context 1. The
    // branches below move it to their own button, and must do so before the call, because the call
    // advances y.
    double last = y - step;
    if (ie != 1) {
        last = y;
        button("returnmain", langtext("pause_returnmain"), ie == 2);
    }
    if (ie == 3) {
        last = y;
        button("report", langtext("pause_reportlevel"), !levelcode_wellformed(onlinecode()));
    }
    const bool ending = g_load.generaldata2 && g_load.generaldata2->values[ENDINGGOING] != 0;
    // The rules are left out on edition "m" and while ENDINGGOING is set.
    if (!m && !ending) writerules(-1, name, centrex(), last + (ie == 3 ? 1 : 1.5) * t);

    CursorGrid grid;
    // pause_rows repeats the conditions used for the buttons above, so a button added or dropped
    // here must change there too. Disabled buttons keep their row in the grid.
    for (const std::string& func : pause_rows(ie))
        grid.push_back(CursorRow({CursorCell(func)}));
    cursorhome();
    buildmenustructure(grid);
}

// ---- The credits screen ----------------------------------------------------------------------

void credits_enter(const std::string&, const std::string& name, const std::string& group,
                   const MenuExtra&) {
    credits_write();
    ButtonOptions o;
    o.id = group;
    const bool m = edition() == "m";
    // The only button of the screen, measured from the bottom edge so that it keeps its place at
    // different heights. Edition "m" doubles both its width and its height.
    createbutton("return", centrex(), g_load.screenh - (m ? 2 : 1.5) * tile(), 2, m ? 24 : 12,
                 m ? 2 : 1, langtext("return"), name, o);
    cursorhome();
    buildmenustructure({CursorRow({CursorCell("return")})});
}

} // namespace

std::vector<std::string> creditslines() {
    std::vector<std::string> out;
    for (int i = 1; i <= CREDITS_MAXLINES; ++i) {
        const std::string line = langtext("credits_" + std::to_string(i));
        // The first missing id ends the list, so the numbering must have no gap: with texts 1, 2,
        // 3 and 5, only three lines are returned. A text that itself reads "not found" would end
        // it as well.
        if (line == "not found") break;
        out.push_back(line == "__" ? "" : line);
    }
    return out;
}

// A blank line writes nothing but still uses up its index, which leaves its gap between the lines
// around it.
void credits_write() {
    const std::vector<std::string> lines = creditslines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty()) creditstext(lines[i], static_cast<int>(i));
}

// The cheap tests come first, so the file is looked for only with a pack and a slot set. A stored
// pack whose folder is gone gives "" and so no Continue button.
std::string main_continuepack(const std::string& pack, const std::string& slot) {
    if (pack.empty() || slot.empty() || pack == "levels") return "";
    if (!host_findfile("Data/Worlds/" + pack + "/world_data.txt")) return "";
    return pack;
}

// The order of the tests matters, as later ones override earlier ones. Outside the main pack with
// a depth of 3 and "_NONE_", the result goes true, true, false. With a depth of 1 and a named
// "customreturn" it goes from false to true.
bool pause_returnenabled(const ReturnContext& c) {
    bool enabled = c.treedepth > 1;
    if (c.mainpack && c.level == "200level") enabled = true;
    if (!c.mainpack && !c.customreturn.empty()) enabled = true;
    if (!c.mainpack && c.customreturn == "_NONE_") enabled = false;
    return enabled;
}

// The length is tested first, so index 4 exists when it is read. "ABCD-1234" passes and "ABCD-123"
// does not; which characters stand around the "-" is not checked.
bool levelcode_wellformed(const std::string& code) {
    return code.size() == 9 && code[4] == '-';
}

// Top first, in the order pause_enter makes its buttons. Context 0 gives five rows, 1 gives four
// and 3 gives six.
std::vector<std::string> pause_rows(int ie) {
    std::vector<std::string> rows{"resume", "return", "restart", "settings"};
    if (ie != 1) rows.push_back("returnmain");
    if (ie == 3) rows.push_back("report");
    return rows;
}

void frontmenus_install(MenuData& data) {
    MenuEntry main;
    main.button = MAIN_GROUP;
    main.enter = main_enter;
    main.leave = [](auto&, auto&, auto&, auto&) { continuenames_clear(); };
    // A submenu only hides the names, so coming back needs no new holder or text; leaving the menu
    // for good clears them.
    main.submenu_leave = [](auto&, auto&, auto&, auto&) { host_letterhide(CONTINUE_TEXT, 0); };
    main.submenu_return = [](auto&, auto&, auto&, auto&) { host_letterhide(CONTINUE_TEXT, 1); };
    data.menufuncs[MAIN_MENU] = main;
    MenuEntry pause;
    pause.button = PAUSE_GROUP;
    pause.enter = pause_enter;
    data.menufuncs[PAUSE_MENU] = pause;
    MenuEntry credits;
    credits.button = CREDITS_GROUP;
    credits.enter = credits_enter;
    // The function id of the screen's own button, so escape and the button lead to the same
    // action.
    credits.escbutton = "return";
    data.menufuncs[CREDITS_MENU] = credits;
}

void frontmenus_register() {
    menudata_addinstaller(frontmenus_install);
}

} // namespace rg
