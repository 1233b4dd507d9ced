/*
 * Builds the editor's front menus (start, settings, help and the hotkey reference), answers their
 * presses, and supplies the edmenu layout helpers. The installer pairs each menu's drawing
 * function with its cursor grids and routes its button group to a press function. Toggle states
 * live in the records of g_load and partly in the "editor" section of the settings store, from
 * which the start and settings menus reload them on entry. The hotkey reference redraws itself by
 * being entered again, with its page kept in the editor3 record and its kind passed along as the
 * menu's extra. Work that needs the editor itself goes through one replaceable host action.
 */
#include "menus/editor_menudata.hpp"

#include "Editor/editor_undo.hpp"
#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/editscreen.hpp"
#include "menus/levelsettings.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>

namespace rg {

namespace {

// Empty until editormenus_sethost is called; editormenus_host tests for that before calling it.
EditorHostAction g_hostaction;

// Each group name is used twice, for creating the menu's buttons and for routing their presses. A
// button drawn in another group would not reach the press function installed for its menu.
const char* const START_GROUP = "EditLevels";
const char* const SETTINGS_GROUP = "EditLevelsSettings";
const char* const HELP_GROUP = "EditLevelsSettingsHelp";
const char* const HOTKEYS_GROUP = "EditLevelsHotkeys";

std::string edition() {
    return currentedition();
}

// ---- The front door ------------------------------------------------------------------------

// The extended mode is a stored setting: the editor's record takes it from the store, so
// the settings toggle, the hotkey list and the catalogue show what was kept.
// The toggles kept with the editor's settings, by their key of the "editor" section.
struct KeptToggle {
    const char* key;
    // A pointer to the member, not to the record: the table can be constant while the record is
    // looked up in g_load at each use, where it may be null.
    ObjectRecord* LoadState::*record;
    int slot;
};
// The record and slot pairs must equal those in TOGGLES, since settingspress finds the key to
// store by comparing them. ADVANCEDWORDS has no row here, so that toggle changes its record
// without being stored.
const KeptToggle KEPT_TOGGLES[] = {
    {"notips", &LoadState::editor4, EDITOR_DISABLETIPS},
    {"noslide", &LoadState::editor4, EDITOR_DISABLESLIDE},
    {"music", &LoadState::generaldata5, EDITOR_MUSICTYPE},
};

// Only a stored number equal to 1 counts as on; a missing or unreadable value becomes 0. The
// records are overwritten, so a kept toggle has to be stored when it is pressed, or the next entry
// into the start or settings menu would undo the press.
void loadextendedmode() {
    if (g_load.editor2) g_load.editor2->values[EXTENDEDMODE] = editor_extendedmode() ? 1 : 0;
    for (const KeptToggle& k : KEPT_TOGGLES)
        if (ObjectRecord* r = g_load.*(k.record))
            r->values[k.slot] =
                parsenumber(host_read("settings", "editor", k.key)).value_or(0) == 1 ? 1 : 0;
}

void start_enter(const std::string&, const std::string& name, const std::string& group,
                 const MenuExtra&) {
    loadextendedmode();
    // No level and no editor undo stay behind the editor's menus.
    host_loop("clear", 1);
    clearunits();
    const double t = edmenu::tile(), cx = edmenu::centrex(), mid = edmenu::middley();
    TextStyle title;
    title.centred = true;
    writetext(langtext("editor_start_title"), 0, cx, mid - 7 * t, name, title);
    const std::string build = edition();
    // These two editions have no world button, and startgrids leaves its row out for the same two.
    const bool small = build == "n" || build == "m";
    double y = mid - 4 * t;
    // Draws one button and moves y down by its height of 2 tiles, so a button that is skipped
    // leaves no gap. Function id and label are separate because "editor_start_getlist" shows the
    // text of "customlevels_play_getlist".
    const auto button = [&](const char* func, const char* label, bool disabled) {
        const DynamicWidth w = getdynamicbuttonwidth(langtext(label), 16);
        ButtonOptions o = ingroup(group);
        o.disabled = disabled;
        o.forcecustom = w.beyond;
        createbutton(func, cx, y, 2, w.width, 2, langtext(label), name, o);
        y += 2 * t;
    };
    button("editor_start_level", "editor_start_level", false);
    // Shown but disabled while the extended mode is off, so the default cursor grid can keep a
    // cell for it in either case.
    if (!small) button("editor_start_world", "editor_start_world", !editor_extendedmode());
    button("customlevels_play_get", "customlevels_play_get", false);
    button("editor_start_getlist", "customlevels_play_getlist", false);
    button("editor_start_settings", "editor_start_settings", false);
    ButtonOptions back = ingroup(group);
    back.c1 = 3;
    back.c2 = 1;
    createbutton("return", cx, y, 2, 16, 1, langtext("return"), name, back);
    setundo_editor();
    // Starts on the first cell, since a position left by a longer menu could lie beyond this one's
    // last row.
    edmenu::cursorhome();
}

// The order has to follow the drawing order in start_enter, because the cursor moves by these rows
// and not by the buttons' positions.
CursorGrids startgrids() {
    CursorGrids g;
    const std::vector<std::string> all{"editor_start_level",    "editor_start_world",
                                       "customlevels_play_get", "editor_start_getlist",
                                       "editor_start_settings", "return"};
    std::vector<std::string> small = all;
    std::erase(small, "editor_start_world");
    g.grids[DEFAULT_GRID] = edmenu::column(all);
    g.grids["n"] = edmenu::column(small);
    g.grids["m"] = edmenu::column(small);
    return g;
}

// ---- Editor settings -----------------------------------------------------------------------

std::string padline() {
    // The answer has three states: empty when no gamepad is connected, false when one is connected
    // but unknown, true when its name can be shown. The name is cut to 25 characters to keep the
    // line short.
    const std::optional<bool> pad = host_profilefound();
    if (!pad) return langtext("controls_noconnectedgamepad");
    if (!*pad) return langtext("controls_unknowngamepad");
    return langtext("controls_gamepadname") + " " +
           lowerletters(edmenu::firstchars(host_gamepadname(), 25));
}

// A record that does not exist reads as 0, which the settings menu shows as off.
double slotvalue(ObjectRecord* record, int slot) {
    return record ? record->values[slot] : 0;
}

// The five editor toggles: function id, label, the record and slot it shows.
struct EditorToggle {
    const char* func;
    ObjectRecord* LoadState::*record;
    int slot;
};
const EditorToggle TOGGLES[] = {
    {"editor_settings_tips", &LoadState::editor4, EDITOR_DISABLETIPS},
    {"editor_settings_slide", &LoadState::editor4, EDITOR_DISABLESLIDE},
    {"editor_settings_music", &LoadState::generaldata5, EDITOR_MUSICTYPE},
    {"editor_settings_advanced", &LoadState::editor2, ADVANCEDWORDS},
    {"editor_settings_mod", &LoadState::editor2, EXTENDEDMODE},
};

// Null tells settingspress that the function id belongs to no toggle. Otherwise the pointer leads
// into the constant table and stays valid.
const EditorToggle* findtoggle(const std::string& func) {
    for (const EditorToggle& t : TOGGLES)
        if (func == t.func) return &t;
    return nullptr;
}

void settings_enter(const std::string&, const std::string& name, const std::string& group,
                    const MenuExtra&) {
    // Reloaded before drawing, so the button colours below show the stored values.
    loadextendedmode();
    const double t = edmenu::tile(), cx = edmenu::centrex(), mid = edmenu::middley();
    const std::string build = edition();
    const bool n = build == "n", m = build == "m";
    double y = mid - 7 * t;
    edmenu::returnbutton(cx, y, name, group);
    y += 3 * t;
    // Edition "n" has neither the gamepad line nor the button restoring the gamepad bindings, and
    // the rest moves up. The first toggle stands 2.5 tiles above the middle there and 0.5 tiles
    // below it elsewhere.
    if (!n) {
        TextStyle line;
        line.centred = true;
        line.layer = 1;
        writetext(padline(), 0, cx, y, name, line);
        y += 1.5 * t;
        edmenu::fitted("editor_settings_defaultpad", cx, y, 1,
                       langtext("editor_settings_defaultpad"), 16, name, group, 24);
        y += 1.5 * t;
    }
    edmenu::fitted("editor_settings_help", cx, y, 1, langtext("editor_settings_help"), 16, name,
                   group, 24);
    y += 1.5 * t;
    for (const EditorToggle& toggle : TOGGLES) {
        const std::string func = toggle.func;
        // The extended mode cannot be toggled in these editions. Skipping before y advances leaves
        // no empty row.
        if (func == "editor_settings_mod" && (n || m)) continue;
        const std::string label =
            func == "editor_settings_tips" && n ? "editor_settings_tips_n" : func;
        // Only the label differs for the tips in edition "n"; the function id stays the same, so
        // findtoggle and the cursor grid need no special case.
        const ObjectId id = edmenu::fitted(func, cx, y, 1, langtext(label), 16, name, group, 24);
        const double on = slotvalue(g_load.*(toggle.record), toggle.slot);
        updatebuttoncolour(id, on == 1 ? "1" : "0");
        y += 1.5 * t;
    }
    edmenu::cursorhome();
}

CursorGrids settingsgrids() {
    CursorGrids g;
    g.grids[DEFAULT_GRID] =
        edmenu::column({"return", "editor_settings_defaultpad", "editor_settings_help",
                        "editor_settings_tips", "editor_settings_slide", "editor_settings_music",
                        "editor_settings_advanced", "editor_settings_mod"});
    // The rows for restoring the bindings and for the extended mode are absent because
    // settings_enter draws neither button in this edition.
    g.grids["n"] = edmenu::column({"return", "editor_settings_help", "editor_settings_tips",
                                   "editor_settings_slide", "editor_settings_music",
                                   "editor_settings_advanced"});
    g.grids["m"] = edmenu::column({"return", "editor_settings_tips", "editor_settings_slide",
                                   "editor_settings_music", "editor_settings_advanced"});
    return g;
}

// ---- Editor help ---------------------------------------------------------------------------

std::vector<std::string> helpfuncs() {
    // Supplies the cursor rows of the help menu: return, the hotkeys and ten tutorials. help_enter
    // draws the same ids in its own loop, so a tutorial added in one place has to be added in the
    // other.
    std::vector<std::string> funcs{"return", "editor_settings_hotkeys"};
    for (int i = 1; i <= 10; ++i)
        funcs.push_back("editor_tutorial" + std::to_string(i));
    return funcs;
}

void help_enter(const std::string&, const std::string& name, const std::string& group,
                const MenuExtra&) {
    const double t = edmenu::tile(), cx = edmenu::centrex();
    // Measured from the middle of the screen, return stands at -6 tiles, the hotkeys at -3, and
    // the tutorials run one tile apart from -1.5 to 7.5.
    double y = edmenu::middley() - 6 * t;
    edmenu::returnbutton(cx, y, name, group);
    y += 3 * t;
    edmenu::fitted("editor_settings_hotkeys", cx, y, 1, langtext("editor_settings_hotkeys"), 16,
                   name, group, 24);
    y += 1.5 * t;
    for (int i = 1; i <= 10; ++i) {
        const std::string func = "editor_tutorial" + std::to_string(i);
        edmenu::fitted(func, cx, y, 1, langtext(func), 16, name, group, 24);
        y += t;
    }
    edmenu::cursorhome();
}

// ---- The hotkey reference ------------------------------------------------------------------

std::vector<std::string> prefixed(const std::string& prefix, std::vector<std::string> names) {
    // The names are taken by value, so the prefix can be written into them in place without
    // touching the caller's list.
    for (std::string& n : names)
        n = prefix + n;
    return names;
}

int hotkeypage() {
    // The page slot is shared with other lists and may hold a number beyond this menu's four
    // pages. A leftover 7 becomes page 3, where hotkeylist would otherwise return nothing; without
    // the record it is page 0.
    return g_load.editor3 ? std::clamp(static_cast<int>(g_load.editor3->values[PAGE]), 0, 3) : 0;
}

void hotkeys_enter(const std::string&, const std::string& name, const std::string& group,
                   const MenuExtra& extra) {
    // The previous page's inline icons go first.
    host_clearcontrolicons(0);
    // The extra may be empty or name no known kind, in which case hotkeykind chooses one.
    const std::string kind = hotkeykind(extra.text());
    const std::string build = edition();
    const bool extended = g_load.editor2 && g_load.editor2->values[EXTENDEDMODE] == 1;
    const int page = hotkeypage();
    const std::vector<std::string> lines = hotkeylist(kind, page, extended, build);
    const double t = edmenu::tile(), cx = edmenu::centrex(), mid = edmenu::middley();
    const bool pad = kind == "gamepad";
    // Two columns hold 24 gamepad or 38 keyboard lines. The longest gamepad page has exactly 24
    // and the longest keyboard page 33 with the extended lines, so one more gamepad line would
    // start a third column.
    const int percolumn = pad ? 12 : 19;
    const double step = (pad ? 1.45 : 0.9) * t;
    const double top = mid - 9.5 * t + (pad ? 0.4 * t : 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int col = static_cast<int>(i) / percolumn, row = static_cast<int>(i) % percolumn;
        writetext(langtext(lines[i]), 0, cx - 17.5 * t + col * 18 * t, top + row * step, name,
                  false, 1, true, std::nullopt, 0, 0, true, false);
    }
    // The category buttons: function id, label, default and maximum width, x from the centre.
    struct Category {
        const char* func;
        const char* label;
        double width, x;
    };
    // Widths and positions belong together: the first button spans -16.5 to -8.5 tiles from the
    // centre, the second -7 to 2, the third 3 to 13 and the last 13.5 to 17.5. A wider one would
    // soon touch its neighbour.
    const Category categories[] = {
        {"editor", "hotkeys_editor_category_editor", 8, -12.5},
        {"currobjlist", "hotkeys_editor_category_currobjlist", 9, -2.5},
        {"levellist", "hotkeys_editor_category_levellist", 10, 8},
        {"misc", "hotkeys_editor_category_misc", 4, 15.5},
    };
    const double bottom = g_load.screenh;
    double y = bottom - 2 * t;
    std::vector<std::string> pages;
    for (const Category& c : categories) {
        // The same figure is given as least and greatest width, so a long translation cannot push
        // the button into the next.
        edmenu::fitted(c.func, cx + c.x * t, y, 1, langtext(c.label), c.width, name, group,
                       c.width);
        pages.push_back(c.func);
    }
    // Pages count from 0 and selections from 1.
    makeselection(pages, page + 1);
    y += t;
    createbutton("return", cx, y, 2, 12, 1, langtext("return"), name, [&] {
        ButtonOptions o = ingroup(group);
        o.c1 = 3;
        o.c2 = 1;
        return o;
    }());
    // Edition "n" is always shown the gamepad list, so a switch would do nothing there; "m" gets
    // none either.
    if (build != "n" && build != "m") {
        createbutton("keyboard", cx - 12 * t, y, 2, 9, 1, langtext("hotkeys_editor_keyboard"), name,
                     ingroup(group));
        createbutton("gamepad", cx + 12 * t, y, 2, 9, 1, langtext("hotkeys_editor_gamepad"), name,
                     ingroup(group));
        makeselection({"keyboard", "gamepad"}, pad ? 2 : 1);
    }
}

CursorGrids hotkeygrids() {
    CursorGrids g;
    const CursorRow categories({CursorCell("editor"), CursorCell("currobjlist"),
                                CursorCell("levellist"), CursorCell("misc")});
    g.grids[DEFAULT_GRID] = {
        categories,
        CursorRow({CursorCell("keyboard"), CursorCell("return"), CursorCell("gamepad")}, 1)};
    // Return is alone on its row because hotkeys_enter draws no keyboard and gamepad buttons in
    // this edition.
    g.grids["n"] = {categories, CursorRow({CursorCell("return")})};
    return g;
}

// The kind shown now: the extra the menu was last entered with.
std::string shownkind() {
    // Searched from the end, so the latest entry into the menu wins when several are on the list.
    // An empty result leaves the choice to hotkeykind.
    for (auto it = g_menu.extras.rbegin(); it != g_menu.extras.rend(); ++it)
        if (it->first == EDITOR_HOTKEYS) return it->second.text();
    return "";
}

// ---- Presses -------------------------------------------------------------------------------

bool startpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "editor_start_level") {
        // Set before either way out below, so the level list and a newly opened level both start
        // with this pack selected.
        if (g_load.generaldata) g_load.generaldata->strings[WORLD] = "levels";
        // Without a level list the single levels start with a new one.
        if (!menufuncs_find("level")) return editormenus_host("open", "");
        return edmenu::opens("level", false);
    }
    if (func == "editor_start_world") return edmenu::opens("world", false);
    // These two are pushed as submenus, whereas the level and world lists replace the start menu.
    if (func == "customlevels_play_get") return edmenu::opens("playlevels_getmenu", true);
    if (func == "editor_start_getlist") return edmenu::opens("playlevels_getlist", true);
    // One id names both the button and the menu it opens.
    if (func == EDITOR_START_SETTINGS) {
        submenu(EDITOR_START_SETTINGS);
        return true;
    }
    if (func == "return") {
        changemenu("main");
        return true;
    }
    return false;
}

bool settingspress(const std::string& func, const std::string&, ObjectId button) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "editor_settings_help") {
        submenu(EDITOR_START_HELP);
        return true;
    }
    if (func == "editor_settings_defaultpad") {
        // Restores two sets of bindings, the editor's own and those of its object list.
        host_defaultbindings("gamepad_editor");
        host_defaultbindings("gamepad_currobjlist");
        return true;
    }
    if (const EditorToggle* toggle = findtoggle(func)) {
        ObjectRecord* record = g_load.*(toggle->record);
        // Without the record there is nothing to flip, and the press is reported as not handled.
        if (!record) return false;
        double& v = record->values[toggle->slot];
        // Anything other than 1 counts as off and becomes 1, so the slot holds exactly 0 or 1
        // afterwards.
        v = v == 1 ? 0 : 1;
        // The extended mode is kept with the editor's settings.
        if (func == "editor_settings_mod")
            host_store("settings", "editor", "mode", v == 1 ? "1" : "0");
        // Matched by record and slot, not by function id. Tips, slide and music find their key
        // this way; the extended mode has just been stored under "mode" and matches no row.
        for (const KeptToggle& k : KEPT_TOGGLES)
            if (toggle->record == k.record && toggle->slot == k.slot)
                host_store("settings", "editor", k.key, v == 1 ? "1" : "0");
        // The menu is not redrawn, so the pressed button has to be recoloured here.
        updatebuttoncolour(button, v == 1 ? "1" : "0");
        return true;
    }
    return false;
}

bool helppress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "editor_settings_hotkeys") {
        submenu(EDITOR_HOTKEYS);
        return true;
    }
    if (func.rfind("editor_tutorial", 0) == 0) {
        // The prefix "editor_tutorial" is 15 characters long, which leaves the number.
        // "editor_tutorial1" asks the host for "intro" and "editor_tutorial4" for "tutorial4".
        const std::string number = func.substr(15);
        const std::string id = number == "1" ? "intro" : "tutorial" + number;
        return editormenus_host("tutorial", id);
    }
    return false;
}

bool hotkeyspress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    // The position in this array is the page number that hotkeylist switches on, and it must also
    // match the order of the category buttons, whose selection is drawn from the page.
    const char* pages[] = {"editor", "currobjlist", "levellist", "misc"};
    for (int i = 0; i < 4; ++i)
        if (func == pages[i]) {
            if (g_load.editor3) {
                // The page slot is this reference's now, not the last list's.
                g_load.editor3->strings[PAGEMENU] = EDITOR_HOTKEYS;
                // Written before the menu is entered again, because hotkeys_enter reads the page
                // from this slot.
                g_load.editor3->values[PAGE] = i;
            }
            // The kind is passed on again; without it a page change could drop the reader's choice
            // of keyboard or gamepad.
            changemenu(EDITOR_HOTKEYS, MenuExtra(shownkind()));
            return true;
        }
    if (func == "keyboard" || func == "gamepad") {
        // The page slot is left alone, so switching the kind stays in the same category.
        changemenu(EDITOR_HOTKEYS, MenuExtra(func));
        return true;
    }
    return false;
}

// Escape is tied to the function id "return", so a menu made with this helper has to draw a button
// of that id and handle it in its press function.
MenuEntry entry(const char* group, MenuCallback enter, std::optional<CursorGrids> grids) {
    MenuEntry e;
    e.button = group;
    e.enter = std::move(enter);
    e.escbutton = "return";
    e.structure = std::move(grids);
    return e;
}

} // namespace

namespace edmenu {

// The fallback keeps the layout usable while no tile size is set; with 0 all positions would fall
// together in one point.
double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

double centrex() {
    return g_load.screenw / 2.0;
}

double middley() {
    return g_load.screenh / 2.0;
}

ObjectId fitted(const std::string& func, double x, double y, double height,
                const std::string& label, double least, const std::string& menu,
                const std::string& group, double most) {
    // When the label does not fit even the greatest width, beyond is passed on to the button as
    // forcecustom. The id is returned so that a caller such as settings_enter can colour the
    // button.
    const DynamicWidth w = getdynamicbuttonwidth(label, least, most);
    ButtonOptions o;
    o.id = group;
    o.forcecustom = w.beyond;
    return createbutton(func, x, y, 2, w.width, height, label, menu, o).id;
}

// The pack named in the editor's own record comes first, and the current world stands in when that
// is empty or the record is missing. With neither, the result is an empty string.
std::string editpack() {
    const std::string own = g_load.editor ? g_load.editor->strings[E_WORLD] : "";
    if (!own.empty()) return own;
    return g_load.generaldata ? g_load.generaldata->strings[WORLD] : "";
}

// A menu that is not installed is reported in a printed line and still counts as a handled press,
// so the return value does not tell whether anything opened. With push the current menu stays
// beneath the new one; otherwise it is replaced.
bool opens(const std::string& menu, bool push, const MenuExtra& extra) {
    if (!menufuncs_find(menu)) {
        host_print("The editor's \"" + menu + "\" menu is not there yet");
        return true;
    }
    if (push)
        submenu(menu, extra);
    else
        changemenu(menu, extra);
    return true;
}

void returnbutton(double x, double y, const std::string& menu, const std::string& group,
                  double least, double most) {
    const std::string label = langtext("return");
    const DynamicWidth w = getdynamicbuttonwidth(label, least, most);
    ButtonOptions o;
    o.id = group;
    o.c1 = 3;
    o.c2 = 1;
    o.forcecustom = w.beyond;
    createbutton("return", x, y, 2, w.width, 1, label, menu, o);
}

CursorGrid column(const std::vector<std::string>& funcs) {
    CursorGrid g;
    for (const std::string& f : funcs)
        g.push_back(CursorRow({CursorCell(f)}));
    return g;
}

void cursorhome() {
    if (!g_load.editor2) return;
    g_load.editor2->values[MENU_XPOS] = 0;
    g_load.editor2->values[MENU_YPOS] = 0;
}

// Counts UTF-8 characters, not bytes, so a letter of several bytes is never cut in half. For a
// two-byte letter followed by "b" and a count of 1, the second byte is skipped as a continuation
// and the cut comes before "b", keeping both bytes. A text that is short enough comes back whole.
std::string firstchars(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == count) return text.substr(0, i);
    }
    return text;
}

// Continuation bytes have the top bits 10 and are left out, so each character counts once, by its
// first byte.
size_t characters(const std::string& text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace edmenu

// Returns the ids of language texts, not the texts themselves. Any kind but "gamepad" is read as
// the keyboard, and a page outside 0 to 3 gives an empty list.
std::vector<std::string> hotkeylist(const std::string& kind, int page, bool extended,
                                    const std::string& build) {
    if (kind == "gamepad") {
        switch (page) {
        case 0:
            return prefixed("hotkeys_editor_gpad_", {"rotate",        "copy",
                                                     "undo",          "drag",
                                                     "openquickmenu", "opencurrobjlist",
                                                     "changetool",    "changelayer",
                                                     "moveall",       "quickbar_scroll",
                                                     "quickbar_lock", "quickbar_empty",
                                                     "cut",           "swap",
                                                     "emptytile",     "massdir",
                                                     "altmove",       "save",
                                                     "test",          "pickempty",
                                                     "autopick",      "rotateselection",
                                                     "flipselection", "altselection"});
        case 1:
            return prefixed("hotkeys_currobjlist_gpad_",
                            {"swap", "drag", "leave", "edit", "add", "remove", "search",
                             "removesearch", "removesearch_alt", "autoadd", "tags"});
        case 2:
            return prefixed("hotkeys_levellist_gpad_",
                            {"addnew", "delete", "removesearch", "search"});
        case 3:
            // Written out in full because the ids on this page do not share one prefix.
            return {"hotkeys_editor_gpad_altsave", "hotkeys_editor_gpad_settings",
                    "hotkeys_editor_gpad_menu",    "hotkeys_objlist_gpad_quickadd",
                    "hotkeys_objlist_gpad_search", "hotkeys_objlist_gpad_tags"};
        default:
            return {};
        }
    }
    switch (page) {
    case 0: {
        std::vector<std::string> lines = prefixed("hotkeys_editor_", {"rotate",
                                                                      "copy",
                                                                      "cut",
                                                                      "swap",
                                                                      "drag",
                                                                      "cleartile",
                                                                      "changetool",
                                                                      "changelayer",
                                                                      "quickbar_scroll",
                                                                      "quickbar_lock",
                                                                      "quickbar_reset",
                                                                      "pickis",
                                                                      "pickand",
                                                                      "picknot",
                                                                      "pickempty",
                                                                      "massdir",
                                                                      "moveall",
                                                                      "rotateselection",
                                                                      "flipselection",
                                                                      "altselection",
                                                                      "opencurrobjlist",
                                                                      "openeditormenu",
                                                                      "openeditorsettingsmenu",
                                                                      "testlevel",
                                                                      "undo",
                                                                      "save",
                                                                      "deleteall",
                                                                      "addobject",
                                                                      "return",
                                                                      "autopick"});
        // Adds the three level entries to the end of the 30 common ones, in the extended mode and
        // outside the two small editions.
        if (extended && build != "n" && build != "m")
            for (const char* extra : {"hotkeys_editor_editlevel", "hotkeys_editor_quickaddlevel",
                                      "hotkeys_editor_resetmapicon"})
                lines.push_back(extra);
        return lines;
    }
    case 1:
        return prefixed("hotkeys_currobjlist_",
                        {"swap", "drag", "leave", "edit", "remove", "search", "autoadd"});
    case 2:
        return prefixed("hotkeys_levellist_", {"search", "leave", "delete"});
    case 3:
        return {"hotkeys_objlist_quickadd", "hotkeys_editor_restart", "hotkeys_editor_windowsize"};
    default:
        return {};
    }
}

// The edition overrides everything, then a valid kind asked for, then the hardware. Testing
// has_value counts a connected gamepad even when its profile is unknown.
std::string hotkeykind(const std::string& given) {
    if (currentedition() == "n") return "gamepad";
    if (given == "keyboard" || given == "gamepad") return given;
    return host_profilefound().has_value() ? "gamepad" : "keyboard";
}

// Reads the store and not the editor's record, so the answer does not depend on the record
// existing or having been loaded.
bool editor_extendedmode() {
    return parsenumber(host_read("settings", "editor", "mode")).value_or(0) == 1;
}

void editormenus_sethost(EditorHostAction action) {
    g_hostaction = std::move(action);
}

// Returns false when no action is set, so a press that relies on it is reported as not handled.
// Otherwise the action's own answer is passed back.
bool editormenus_host(const std::string& action, const std::string& arg) {
    if (!g_hostaction) {
        host_print("The editor's \"" + action + "\" needs the host's editor");
        return false;
    }
    return g_hostaction(action, arg);
}

void editor_menudata_install(MenuData& data) {
    data.menufuncs[EDITOR_START] = entry(START_GROUP, start_enter, startgrids());
    MenuEntry settings = entry(SETTINGS_GROUP, settings_enter, settingsgrids());
    settings.slide = {1, 0};
    settings.slide_leave = {-1, 0};
    data.menufuncs[EDITOR_START_SETTINGS] = settings;
    // The function is run on the spot, so the grid is built once at installation and not at each
    // entry.
    MenuEntry help = entry(HELP_GROUP, help_enter, [] {
        CursorGrids g;
        g.grids[DEFAULT_GRID] = edmenu::column(helpfuncs());
        return g;
    }());
    help.slide = {1, 0};
    help.slide_leave = {-1, 0};
    data.menufuncs[EDITOR_START_HELP] = help;
    MenuEntry hotkeys = entry(HOTKEYS_GROUP, hotkeys_enter, hotkeygrids());
    hotkeys.slide_leave = {-1, 0};
    data.menufuncs[EDITOR_HOTKEYS] = hotkeys;
    host_setbuttonroute(START_GROUP, startpress);
    host_setbuttonroute(SETTINGS_GROUP, settingspress);
    host_setbuttonroute(HELP_GROUP, helppress);
    host_setbuttonroute(HOTKEYS_GROUP, hotkeyspress);
}

// Adds the installers of the edit screen and the level settings as well, so one call covers these
// menus together.
void editormenus_register() {
    menudata_addinstaller(editor_menudata_install);
    menudata_addinstaller(editscreen_install);
    menudata_addinstaller(levelsettings_install);
}

} // namespace rg
