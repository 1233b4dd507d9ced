/*
 * Draws the controls of the level being edited and the menus over it, and turns their presses into
 * host actions, further menus or changes to the level's records. editscreen_install ties it
 * together: each enter function creates buttons under its menu's group, and the group's route
 * sends a press on them to the matching press function. The editor's records in g_load are the
 * shared state, read when drawing and written by presses and the text entry. A text entry must
 * start with editscreen_textentry, which stores the target that editscreen_confirmtext later reads
 * to decide where the text goes.
 */
#include "menus/editscreen.hpp"

#include "Editor/editor_brush.hpp"
#include "Editor/editor_undo.hpp"
#include "Editor/levelcodes.hpp"
#include "Editor/levelfiles.hpp"
#include "host/buttons.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"
#include "menus/captions.hpp"
#include "menus/controls.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>

namespace rg {

// The order is the stored format: a button's index is the EDITORTOOL value, so "tool_fill" is 5.
// Reordering changes which tool a stored value selects.
const std::vector<std::string> EDITOR_TOOL_BUTTONS{
    "tool_normal", "tool_line", "tool_rectangle", "tool_fillrectangle",
    "tool_select", "tool_fill", "tool_erase"};
// Here too the index is the stored value: "layer1" stands for LAYER 0.
const std::vector<std::string> EDITOR_LAYER_BUTTONS{"layer1", "layer2", "layer3"};

namespace {

// Each group name serves twice, as the id its buttons carry and as the key of its press route, so
// both uses must change together.
const char* const QUICK_GROUP = "EditorQuickMenuButton";
const char* const MENU_GROUP = "EditorMenuButton";
// Runs parallel to EDITOR_TOOL_BUTTONS, because toolcolumn reads both with one index. A tool added
// there without an icon here would read past the end of this array.
const char* const TOOL_ICONS[] = {"t_pen",    "t_line", "t_rect", "t_frect",
                                  "t_select", "t_fill", "t_erase"};

bool edition_n() {
    return currentedition() == "n";
}

// May be null, so the text readers below fall back to an empty string.
ObjectRecord* gd() {
    return g_load.generaldata;
}

std::string levelname() {
    return gd() ? gd()->strings[LEVELNAME] : "";
}

std::string currlevel() {
    return gd() ? gd()->strings[CURRLEVEL] : "";
}

// A missing record reads as 0, which the callers that draw selections turn into the first button.
int slot(ObjectRecord* r, int index) {
    return r ? static_cast<int>(r->values[index]) : 0;
}

// The tooltip is given as a language id and translated here; an empty id stays empty without a
// lookup.
ButtonOptions editorbutton(const std::string& group, const std::string& tooltip = "") {
    ButtonOptions o;
    o.id = group;
    o.c1 = 3;
    o.c2 = 2;
    o.tooltip = tooltip.empty() ? "" : langtext(tooltip);
    return o;
}

// ---- The editing screen --------------------------------------------------------------------

void namelabel() {
    // A level never saved has no file to name yet.
    const std::string label =
        edition_n() || currlevel().empty() ? levelname() : levelname() + " (" + currlevel() + ")";
    // "editorname" is the handle by which the leave and submenu hooks clear, hide and redraw this
    // text.
    displaylevelname(label, currlevel(), 2, "editorname", std::nullopt, std::nullopt, true);
}

// Slots are counted back from the right edge: the last one is centred 0.75 tiles from it and each
// earlier one 1.25 tiles further left. With 24-pixel tiles that is 18 pixels from the edge, then
// 48, and so on.
double hotbarx(int slot) {
    const double t = edmenu::tile();
    return g_load.screenw - t * (0.75 + (SCREEN_HOTBAR_SLOTS - 1 - slot) * 1.25);
}

// Puts a button and a thumbnail on the same point for each slot, tied to it by the same HOTBAR_ID.
// Creation may yield no record, so each object is filled in only when it is found.
void hotbar(const std::string& group) {
    const double t = edmenu::tile(), y = 0.75 * t;
    for (int s = 0; s < SCREEN_HOTBAR_SLOTS; ++s) {
        const double x = hotbarx(s);
        const ObjectId id = host_create("Editor_hotbarbutton");
        if (ObjectRecord* b = getobject(id)) {
            b->values[HOTBAR_ID] = s;
            b->values[BUTTON_STOREDX] = x;
            b->values[BUTTON_STOREDY] = y;
            // The colour is kept twice, as this text and through host_setcolour below; change both
            // together.
            b->strings[UI_CUSTOMCOLOUR] = "3,2";
            b->strings[GROUP] = group;
            b->flags[BUTTON_SLIDING] = false;
            b->x = x;
            b->y = y;
            b->layer = 2;
            host_setcolour(id, 3, 2);
        }
        const ObjectId thumb = host_specialcreate("Editor_thumbnail_hotbar");
        if (ObjectRecord* r = getobject(thumb)) {
            r->values[HOTBAR_ID] = s;
            r->strings[GROUP] = group;
            r->x = x;
            r->y = y;
            r->layer = 2;
            // The thumbnail starts hidden, so a slot shows just its button until something makes
            // the picture visible.
            r->visible = false;
        }
    }
    // The tool indicator stands one slot step left of slot 0, where a slot -1 would be.
    const ObjectId indicator = host_specialcreate("Editor_toolindicator");
    if (ObjectRecord* r = getobject(indicator)) {
        r->layer = 2;
        r->strings[GROUP] = group;
        r->strings[4] = langtext("editor_toolindicator_eraser");
        r->x = hotbarx(0) - 1.25 * t;
        r->y = y;
    }
}

// func is the name a press reports to screenpress; text and tooltip are language ids, not finished
// labels.
struct BottomButton {
    const char* func;
    const char* text;
    const char* tooltip;
};
// From the bottom-right corner leftwards.
const BottomButton BOTTOM[] = {
    {"menu", "editor_mainmenu", "tooltip_editor_menu"},
    {"settingsmenu", "editor_settingsmenu", "tooltip_editor_settingsmenu"},
    {"objects", "editor_objectlist", "tooltip_editor_objects"},
    {"save", "editor_savelevel", "tooltip_editor_save"},
    {"undo", "editor_undo", "tooltip_editor_undo"},
    {"swap", "editor_swap", "tooltip_editor_swap"},
    {"test", "editor_test", "tooltip_editor_test"},
};

// Widths depend on the translated labels, so positions can't be fixed in advance: x is the centre
// of the current button and moves left by the distance its label and the previous one need. A
// first button 4 tiles wide is centred 2.25 tiles from the right edge, which leaves a quarter-tile
// margin.
void bottomrow(const std::string& menu, const std::string& group) {
    const double t = edmenu::tile();
    const double y = g_load.screenh - 0.5 * t;
    double x = 0;
    std::string previous;
    for (const BottomButton& b : BOTTOM) {
        const std::string label = langtext(b.text);
        // "menu" is at least 4 tiles wide. The same minimum has to be passed again below when
        // "menu" is the previous button, or the distance would be worked out from a narrower
        // button than the one drawn.
        const double least = std::string(b.func) == "menu" ? 4 : 0;
        const DynamicWidth w = getdynamicbuttonwidth(label, least);
        if (previous.empty()) {
            x = g_load.screenw - (w.width / 2 + 0.25) * t;
        } else {
            // The distance comes in tiles and is scaled to pixels here. The previous button is
            // recognised as "menu" by its translated label, since only the label is carried over.
            x -= getdistancebetweenbuttons(previous, label,
                                           previous == langtext("editor_mainmenu") ? 4 : 0, least) *
                 t;
            // A tile's gap after "menu" and after "objects".
            if (std::string(b.func) == "settingsmenu" || std::string(b.func) == "save") x -= t;
        }
        ButtonOptions o = editorbutton(group, b.tooltip);
        o.forcecustom = w.beyond;
        // The disabled state is taken at the moment of drawing; this function does not follow
        // later changes to the undo list.
        if (std::string(b.func) == "undo") o.disabled = !undoavailable();
        createbutton(b.func, x, y, 2, w.width, 1, label, menu, o);
        previous = label;
    }
}

// The layer buttons and the tool buttons in one column at the right edge, below the hotbar;
// on a short screen the column closes up to stay above the bottom row.
void toolcolumn(const std::string& menu, const std::string& group) {
    // y walks down from the first layer button's centre. All the steps are multiplied by squeeze,
    // while the buttons keep their size, so a short screen brings them closer together instead of
    // shrinking them.
    const double t = edmenu::tile();
    const double x = g_load.screenw - 1.0 * t;
    const double top = 2.0 * t;
    // The bottom row's buttons reach one tile up from the screen's edge, so the column stops half
    // a tile above them. Edition "n" draws no such row and needs just the margin.
    const double bottom = g_load.screenh - (edition_n() ? 0.5 : 1.5) * t;
    const double layerstep = t, toolstep = 1.5 * t;
    // The height from the first layer button's centre to the last tool button's lower edge: 3 + 9
    // + 1.25 = 13.25 tiles. With 11.5 tiles available, squeeze is 11.5 / 13.25, about 0.87; with
    // more than 13.25 it stays 1.
    const double needed = 3 * layerstep + 6 * toolstep + 1.25 * t;
    const double squeeze = std::min(1.0, (bottom - top) / needed);
    double y = top;
    for (size_t i = 0; i < EDITOR_LAYER_BUTTONS.size(); ++i) {
        ButtonOptions o = editorbutton(group, "tooltip_editor_layer");
        o.nocheckmark = true;
        // A label longer than the column is wide widens its button leftwards, so the label
        // stays on it and the column keeps its right edge.
        const std::string label = langtext("editor_l" + std::to_string(i + 1));
        // At 1.5 tiles the centre is x itself. At 2.5 tiles it moves to x + (0.75 - 1.25) tiles,
        // half a tile left, and the right edge remains 0.25 tiles from the screen's edge.
        const double w = std::max(1.5, getdynamicbuttonwidth(label).width);
        createbutton(EDITOR_LAYER_BUTTONS[i], x + (0.75 - w / 2) * t, y, 2, w, 1, label, menu, o);
        y += layerstep * squeeze;
    }
    // makeselection counts from 1 while the stored layer counts from 0, hence the + 1. The call
    // needs the buttons to exist, so it follows the loop.
    makeselection(EDITOR_LAYER_BUTTONS, slot(g_load.editor, LAYER) + 1);
    y += 0.25 * t * squeeze;
    for (size_t i = 0; i < EDITOR_TOOL_BUTTONS.size(); ++i) {
        ButtonOptions o = editorbutton(group, "tooltip_currobjlist_" + EDITOR_TOOL_BUTTONS[i]);
        o.nocheckmark = true;
        o.icon = bicon(TOOL_ICONS[i]);
        // Tool buttons are half a tile taller than layer buttons; the quarter-tile drop puts their
        // top edge where a one-tile button's would be.
        createbutton(EDITOR_TOOL_BUTTONS[i], x, y + 0.25 * t, 2, 1.5, 1.5, "", menu, o);
        y += toolstep * squeeze;
    }
    makeselection(EDITOR_TOOL_BUTTONS, slot(g_load.editor2, EDITORTOOL) + 1);
}

// One pad hint: the action whose key is shown, its main caption, the side the text goes to, and
// two alternative captions, the last for when a selection is being handled.
struct PadIcon {
    const char* action;
    const char* caption;
    int side;
    const char* second;
    const char* selection; // "" none
};

// The d-pad legend's string slots hold its two legends, so it carries no group: the screen
// keeps the one it drew and replaces it when drawn again.
ObjectId g_legend = 0;

// Draws the d-pad legend and the hints around the screen's edges. The legend's id is kept in
// g_legend because it has no group by which to find it again; the other icons are given the group.
void padicons(const std::string& group) {
    const double t = edmenu::tile();
    const double w = g_load.screenw, h = g_load.screenh;
    const bool n = edition_n();
    g_legend = host_specialcreate("Editor_buttons_dpad");
    if (ObjectRecord* r = getobject(g_legend)) {
        r->layer = 2;
        // Slots 8 and 9 hold the legend's position and x and y are copied from them, so a move has
        // to change the slots.
        r->values[8] = 2 * t;
        r->values[9] = h - 2.5 * t;
        r->values[10] = 2;
        r->x = r->values[8];
        r->y = r->values[9];
        editor_buttons_getdpad(g_legend);
    }
    const auto icon = [&](const PadIcon& p, double x, double y) {
        EditorLegendOptions o;
        o.text = p.caption;
        o.textdir = p.side;
        o.alttext = p.second;
        o.alttext2 = p.selection;
        controlicon_editor("gamepad_editor", p.action, x, y, group, o);
    };
    const PadIcon left[] = {
        {"quickmenu", "buttons_editor_quickmenu", 3, "buttons_editor_save", ""},
        {"currobjlist", "buttons_editor_currobjlist", 3, "buttons_editor_test", ""},
    };
    // The first icon is 4.5 tiles above the bottom edge and the second 6.
    for (int i = 0; i < 2; ++i)
        icon(left[i], t, h - (4.5 + 1.5 * i) * t);
    // The tool keys and the hotbar keys in two pairs below the hotbar's left end, each hint
    // outside its pair: a row of four with hints above and below ran into the hotbar and the
    // layer buttons, and a long hint into its neighbour's.
    const PadIcon row[] = {
        {"scrollleft_tool", "buttons_editor_scrollleft_tool", 2, "buttons_editor_empty_hotbar",
         "buttons_editor_selection_rotate_left"},
        {"scrollright_tool", "buttons_editor_scrollright_tool", 0, "buttons_editor_lock",
         "buttons_editor_selection_rotate_right"},
        {"scrollleft_hotbar", "buttons_editor_scrollleft_hotbar", 2, "buttons_editor_autopick",
         "buttons_editor_selection_flip"},
        {"scrollright_hotbar", "buttons_editor_scrollright_hotbar", 0, "buttons_editor_pickempty",
         "buttons_editor_selection_mirror"},
    };
    // The pairs are centred 1.5 tiles left of the first hotbar slot. Below, i % 2 picks the left
    // or right icon and i / 2, a whole-number division, the row: i = 3 lands 1.25 tiles right of
    // the centre, 3.25 tiles down.
    const double paircentre = hotbarx(0) - 1.5 * t;
    for (int i = 0; i < 4; ++i)
        icon(row[i], paircentre + (i % 2 == 0 ? -1.25 : 1.25) * t, (2 + 1.25 * (i / 2)) * t);
    // The other editions stack four action hints upwards from 2.5 to 7 tiles above the bottom and
    // return, so the diamond further down is drawn on "n" alone.
    if (!n) {
        const PadIcon column[] = {
            {"drag", "buttons_editor_drag", 0, "buttons_editor_showdir",
             "buttons_editor_selection_cancel"},
            {"undo", "buttons_editor_undo", 0, "buttons_editor_emptytile",
             "buttons_editor_selection_ignore"},
            {"copy", "buttons_editor_copy", 0, "buttons_editor_cut",
             "buttons_editor_selection_cancel"},
            {"place", "buttons_editor_place", 0, "buttons_editor_swap",
             "buttons_editor_selection_place"},
        };
        for (int i = 0; i < 4; ++i)
            icon(column[i], w - 5 * t, h - (2.5 + 1.5 * i) * t);
        return;
    }
    // On "n" the four face buttons stand in a diamond and name what they are bound to.
    const struct {
        // dx and dy are tiles from the diamond's centre, with y growing downwards, and side points
        // each hint outwards: "x" at (0, -1) is the top one and has side 1, "a" at (1, 0) is the
        // right one and has side 0.
        const char* button;
        int side;
        double dx, dy;
    } diamond[] = {{"x", 1, 0, -1}, {"y", 2, -1, 0}, {"b", 3, 0, 1}, {"a", 0, 1, 0}};
    // Far enough from the edge that the right hint fits beside its cap.
    const double cx = w - 6 * t, cy = h - 3 * t;
    for (const auto& d : diamond) {
        EditorLegendOptions o;
        o.text = "buttons_editor";
        o.textdir = d.side;
        // The name passed here is a button's and not an action's, unlike in the icons above, so
        // the lookup has to be told.
        o.bybuttonname = true;
        controlicon_editor("gamepad_editor", d.button, cx + d.dx * t, cy + d.dy * t, group, o);
    }
}

void editor_enter(const std::string&, const std::string& name, const std::string& group,
                  const MenuExtra&) {
    // The id is reset even if no pad hints are drawn this time; otherwise it would go on naming a
    // removed object.
    if (getobject(g_legend)) host_cleanremove(g_legend);
    g_legend = 0;
    namelabel();
    hotbar(group);
    if (!edition_n()) bottomrow(name, group);
    toolcolumn(name, group);
    // Each entry starts with STATE at 0, so a state left from an earlier visit does not carry
    // over.
    if (g_load.editor) g_load.editor->values[STATE] = 0;
    // Edition "n" gets the hints even when no pad profile is found.
    if (host_profilefound().has_value() || edition_n()) padicons(group);
}

// ---- The quick menu ------------------------------------------------------------------------

void quick_enter(const std::string&, const std::string& name, const std::string& group,
                 const MenuExtra&) {
    // The rows are 2 tiles high and 2 apart, so they touch, with centres from 6.5 to 14.5 tiles.
    // Their order has to match the cursor grid set in editscreen_install, or the cursor would move
    // in another order than the eye.
    host_menubackground(1);
    const double t = edmenu::tile(), cx = edmenu::centrex();
    const struct {
        const char* func;
        const char* text;
        const char* tooltip;
        int c2;
    } rows[] = {
        {"closemenu", "editor_menu_close", "", 1},
        {"save", "editor_savelevel", "", 2},
        {"test", "editor_testlevel", "", 2},
        {"editorsettingsmenu", "editor_settingsmenu", "tooltip_quickmenu_editorsettingsmenu", 2},
        {"editormenu", "editor_editormenu", "tooltip_quickmenu_editormenu", 2},
    };
    double y = 6.5 * t;
    for (const auto& r : rows) {
        const std::string label = langtext(r.text);
        const DynamicWidth w = getdynamicbuttonwidth(label, 16);
        ButtonOptions o = editorbutton(group, r.tooltip);
        o.c2 = r.c2;
        o.forcecustom = w.beyond;
        createbutton(r.func, cx, y, 2, w.width, 2, label, name, o);
        y += 2 * t;
    }
    edmenu::cursorhome();
}

// ---- The editor menu -----------------------------------------------------------------------

std::string levelfilepath() {
    // With no current level this would name a bare ".ld", so editscreen_levelsaved tests for the
    // empty name first.
    return "Data/Worlds/" + edmenu::editpack() + "/" + currlevel() + ".ld";
}

// A copy adds a file, so on "n" the count must still be below the limit: with a limit of 10, nine
// levels allow a copy and ten do not.
bool copyallowed() {
    if (!editscreen_levelsaved()) return false;
    if (!edition_n()) return true;
    const int count = static_cast<int>(host_filelist("Data/Worlds/levels", "*.l").size());
    return count < g_load.levellimit;
}

// Rows are one tile apart plus their own gap: "upload" at 7 tiles is followed by "theme" at 9.5.
// On "n" the "test" row is skipped before y advances, so the rows below it move up and leave no
// hole; menugrids leaves out the same row.
void menu_enter(const std::string&, const std::string& name, const std::string& group,
                const MenuExtra&) {
    host_menubackground(1);
    const double t = edmenu::tile(), cx = edmenu::centrex();
    const bool n = edition_n();
    const struct {
        const char* func;
        const char* text;
        const char* tooltip;
        double gapafter;
    } rows[] = {
        {"closemenu", "editor_menu_close", "", 0},
        {"test", "editor_menu_test", "tooltip_editor_menu_test", 0},
        {"upload", "editor_menu_upload", "tooltip_editor_menu_upload", 1.5},
        {"theme", "editor_menu_themes", "tooltip_editor_menu_theme", 1.5},
        {"return", "editor_menu_return", "tooltip_editor_menu_return", 0},
        {"returnfull", "editor_menu_returnfull", "tooltip_editor_menu_returnfull", 2},
        {"delete", "editor_menu_delete", "tooltip_editor_menu_delete", 0},
        {"copy", "editor_menu_copy", "tooltip_editor_menu_copy", 0},
    };
    double y = 5 * t;
    for (const auto& r : rows) {
        const std::string func = r.func;
        if (func == "test" && n) continue;
        const std::string label = langtext(r.text);
        const DynamicWidth w = getdynamicbuttonwidth(label, 16);
        ButtonOptions o = editorbutton(group, r.tooltip);
        if (func == "closemenu" || func == "return" || func == "returnfull") o.c2 = 1;
        // A saved level may be uploaded (once the upload screens are there) and copied.
        if (func == "upload")
            o.disabled = !editscreen_levelsaved() || !menufuncs_find("uploadlevel");
        if (func == "copy") o.disabled = !copyallowed();
        o.forcecustom = w.beyond;
        createbutton(func, cx, y, 2, w.width, 1, label, name, o);
        y += t + r.gapafter * t;
    }
    edmenu::cursorhome();
}

// Runs when a menu opened over this one closes. The group is shown again in every case, but the
// level's name is rewritten only after the text entry, which may have changed it. The old letters
// are cleared first so that the two names don't overlap.
void menu_return(const std::string& closed, const std::string&, const std::string&,
                 const MenuExtra&) {
    host_visible(MENU_GROUP, 1);
    if (closed != NAME_MENU) return;
    host_letterclear("editorname");
    const double t = edmenu::tile();
    writetext(levelname(), -1, 0.5 * t, 0.5 * t, "editorname", false, 2, true, std::nullopt, 0, 0,
              false, true);
    host_letterhide("editorname", 1);
}

// Both grids must list the rows that menu_enter draws, in the same order.
CursorGrids menugrids() {
    CursorGrids g;
    const std::vector<std::string> all{"closemenu", "test",       "upload", "theme",
                                       "return",    "returnfull", "delete", "copy"};
    std::vector<std::string> n = all;
    std::erase(n, "test");
    g.grids[DEFAULT_GRID] = edmenu::column(all);
    g.grids["n"] = edmenu::column(n);
    return g;
}

// ---- The text entry ------------------------------------------------------------------------

void name_leave(const std::string&, const std::string&, const std::string&, const MenuExtra&) {
    // The entry's letters and typed text are made outside its enter function, so they are removed
    // here by name.
    host_delete("LetterButton");
    host_letterclear("nametext");
}

int nametarget() {
    return slot(g_load.editor, NAMETARGET);
}

// The filters of an entry: "maxlenN", "minlenN", "lower", "upper".
struct Filters {
    // Zero means that no such limit was given.
    size_t maxlen = 0, minlen = 0;
    bool lower = false, upper = false;
};

// Splits the text at commas and ignores parts it does not know: "maxlen12,lower" gives maxlen 12
// and lower set. An empty text passes through once with an empty part that matches nothing.
Filters readfilters(const std::string& text) {
    Filters f;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto number = [&](size_t from) {
            // The number starts after the six letters of "maxlen" or "minlen". Text that is no
            // number, zero or a negative value gives 0, so the limit is dropped.
            const auto v = parsenumber(part.substr(from));
            return v && *v > 0 ? static_cast<size_t>(*v) : 0;
        };
        if (part.rfind("maxlen", 0) == 0) f.maxlen = number(6);
        if (part.rfind("minlen", 0) == 0) f.minlen = number(6);
        if (part == "lower") f.lower = true;
        if (part == "upper") f.upper = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return f;
}

// The typed text of the open entry, centred 2.5 tiles from the top.
void showtyped(const std::string& text) {
    host_letterclear("nametext");
    writetext(text, -1, edmenu::centrex(), 2.5 * edmenu::tile(), "nametext", true, 3, true,
              std::nullopt, 0, 0, false, true);
}

// ---- Presses -------------------------------------------------------------------------------

bool unsaved() {
    // Without the record the level counts as having no unsaved changes, and leaving does not ask.
    return g_load.editor3 && g_load.editor3->values[UNSAVED] == 1;
}

// Leaving the level: asks first when it has unsaved changes and the question exists.
bool leavelevel(bool full) {
    // full changes two things: which question is asked and where the player lands, the start menu
    // instead of the "level" menu. When the question is opened nothing has been left yet. The
    // result is true on every path, as the press is taken either way.
    const std::string ask = full ? "unsaved_confirmfull" : "unsaved_confirm";
    if (unsaved() && menufuncs_find(ask)) {
        submenu(ask);
        return true;
    }
    editormenus_host("leave");
    // The editing screen and every menu over it go.
    collapsemenu(!full && menufuncs_find("level") ? "level" : EDITOR_START);
    return true;
}

// True means the press was handled, not that its action succeeded: the host's refusal of a save or
// an undo is not passed on. An unknown name returns false.
bool screenpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "menu") return edmenu::opens(EDITOR_MENU, true);
    if (func == "settingsmenu") return edmenu::opens("editorsettingsmenu", true);
    if (func == "objects") return edmenu::opens("currobjlist", true);
    if (func == "save" || func == "undo" || func == "swap" || func == "test") {
        editormenus_host(func);
        return true;
    }
    for (size_t i = 0; i < EDITOR_LAYER_BUTTONS.size(); ++i)
        if (func == EDITOR_LAYER_BUTTONS[i]) {
            // The host is asked first, and the layer is written here only if it refuses or has no
            // such action. The selection moves in both cases.
            if (!editormenus_host(func) && g_load.editor)
                g_load.editor->values[LAYER] = static_cast<double>(i);
            makeselection(EDITOR_LAYER_BUTTONS, static_cast<int>(i) + 1);
            return true;
        }
    for (size_t i = 0; i < EDITOR_TOOL_BUTTONS.size(); ++i)
        if (func == EDITOR_TOOL_BUTTONS[i]) {
            // Same rule as for the layers, but the tool is kept in the editor2 record.
            if (!editormenus_host(func) && g_load.editor2)
                g_load.editor2->values[EDITORTOOL] = static_cast<double>(i);
            makeselection(EDITOR_TOOL_BUTTONS, static_cast<int>(i) + 1);
            return true;
        }
    return false;
}

// Further menus are opened without push, so they replace the quick menu, where the editing
// screen's own buttons open them on top.
bool quickpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "closemenu") {
        closemenu();
        return true;
    }
    if (func == "save") {
        editormenus_host("save");
        return true;
    }
    if (func == "test") {
        // The menu closes before the host starts the test, so the test does not begin with this
        // menu still open.
        closemenu();
        editormenus_host("test");
        return true;
    }
    if (func == "editorsettingsmenu") return edmenu::opens("editorsettingsmenu", false);
    if (func == EDITOR_MENU) return edmenu::opens(EDITOR_MENU, false);
    return false;
}

// Most menus here are pushed over the editor menu, so closing one comes back to it through
// menu_return.
bool menupress(const std::string& func, const std::string&, ObjectId) {
    if (func == "closemenu") {
        closemenu();
        return true;
    }
    if (func == "test") {
        closemenu();
        editormenus_host("test");
        return true;
    }
    if (func == "upload") return edmenu::opens("uploadlevel", true);
    if (func == "theme") return edmenu::opens("themes", true);
    if (func == "return") return leavelevel(false);
    if (func == "returnfull") return leavelevel(true);
    if (func == "delete") return edmenu::opens("deleteconfirm", true);
    // The proposed name for the copy is worked out at the press and handed to the confirm menu as
    // its extra value.
    if (func == "copy")
        return edmenu::opens("copyconfirm", true, MenuExtra(getlevelcopyname(levelname())));
    return false;
}

} // namespace

// uncalled: the bottom row as drawn, read by tests and tools
std::vector<std::string> editscreen_bottomrow() {
    // BOTTOM runs from right to left, so inserting at the front gives the order seen on screen:
    // "test" first, "menu" last. Edition "n" draws no row and gets an empty list.
    std::vector<std::string> out;
    if (edition_n()) return out;
    for (const BottomButton& b : BOTTOM)
        out.insert(out.begin(), b.func);
    return out;
}

// Asks whether a file exists, not whether it is up to date: a level with unsaved changes still
// counts, and one whose file is gone does not.
bool editscreen_levelsaved() {
    return !currlevel().empty() && host_findfile(levelfilepath());
}

// Targets 2, 9 and 16 start from the level's name, author and subtitle; other targets start empty.
// The current text is set before the menu opens, and the host is told once the menu is there.
// Without an editor record nothing opens, since the target could not be kept.
void editscreen_textentry(int target) {
    if (!g_load.editor) return;
    g_load.editor->values[NAMETARGET] = target;
    std::string current;
    if (target == 2) current = levelname();
    if (target == 9 && g_load.editor2) current = g_load.editor2->strings[AUTHOR];
    if (target == 16 && g_load.editor2) current = g_load.editor2->strings[SUBTITLE];
    host_setnamegiving(current);
    submenu(NAME_MENU);
    editormenus_host("textentry", std::to_string(target));
    showtyped(current);
}

// Cleans the typed text, checks it, stores it by target and closes the entry. It returns false if
// the entry is not the current menu or the text is too short; in the second case the entry stays
// open and the records are untouched.
bool editscreen_confirmtext(const std::string& typed) {
    if (currentmenu() != NAME_MENU) return false;
    const int target = nametarget();
    const NameGivingEntry e = namegivingtitle(target);
    const Filters f = readfilters(e.filters);
    std::string text = sanitizetext(typed, target);
    // A name is one line of text: a TAB or other control character never goes into it.
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    // Lowering comes before the cut, so that any change in byte length is made before the limit is
    // applied.
    if (f.lower) text = lowerletters(text);
    // The limit is in bytes, as the level file keeps it, cut between characters.
    if (f.maxlen > 0) text = cuttext(text, f.maxlen);
    // The minimum counts characters while the maximum counts bytes: four two-byte letters are 4
    // here but 8 there. It is tested after the cut, on the text that would be stored.
    if (edmenu::characters(text) < f.minlen) {
        host_alert("The text entry wants at least " + std::to_string(f.minlen) +
                   " characters; nothing was changed");
        return false;
    }
    if (target == 2 && gd()) gd()->strings[LEVELNAME] = text;
    if (target == 9 && g_load.editor2) g_load.editor2->strings[AUTHOR] = text;
    if (target == 16 && g_load.editor2) g_load.editor2->strings[SUBTITLE] = text;
    // Any confirmed entry marks the level as changed, even if the text is the same as before.
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
    // The text must be stored by now, because closing the entry can run menu_return, which redraws
    // the name from LEVELNAME.
    editormenus_host("named", std::to_string(target));
    closemenu();
    return true;
}

// Fills in the entries of the editing screen, the quick menu, the editor menu and the text entry,
// and routes the presses of the first three.
void editscreen_install(MenuData& data) {
    MenuEntry screen = menuentry(EDITOR_GROUP, editor_enter);
    // The level's name goes with the screen, and stays out of the way of the palette's own
    // buttons along the top while the palette covers the screen.
    screen.leave = [](const std::string&, const std::string&, const std::string&,
                      const MenuExtra&) { host_letterclear("editorname"); };
    // Only the two object lists hide the name; other menus leave it in view. The return hook shows
    // it again after any menu, which changes nothing if it was not hidden.
    screen.submenu_leave = [](const std::string&, const std::string& over, const std::string&,
                              const MenuExtra&) {
        if (over == "currobjlist" || over == "objlist") host_letterhide("editorname", 0);
    };
    screen.submenu_return = [](const std::string&, const std::string&, const std::string&,
                               const MenuExtra&) { host_letterhide("editorname", 1); };
    data.menufuncs[EDITOR_SCREEN] = screen;
    MenuEntry quick = menuentry(QUICK_GROUP, quick_enter);
    quick.escbutton = "closemenu";
    quick.slide = {0, 1};
    CursorGrids qg;
    // Keep this list in step with the rows of quick_enter.
    qg.grids[DEFAULT_GRID] =
        edmenu::column({"closemenu", "save", "test", "editorsettingsmenu", "editormenu"});
    quick.structure = qg;
    data.menufuncs[EDITOR_QUICKMENU] = quick;
    MenuEntry menu = menuentry(MENU_GROUP, menu_enter);
    menu.escbutton = "closemenu";
    menu.slide = {0, 1};
    menu.submenu_return = menu_return;
    menu.structure = menugrids();
    data.menufuncs[EDITOR_MENU] = menu;
    MenuEntry name;
    // Nothing is drawn on entering: editscreen_textentry writes the text itself after opening the
    // menu, when it knows what to show.
    name.enter = [](const std::string&, const std::string&, const std::string&, const MenuExtra&) {
    };
    name.leave = name_leave;
    data.menufuncs[NAME_MENU] = name;
    // The group decides which function gets a press, so names such as "test" and "closemenu" can
    // appear in several menus and act differently in each.
    host_setbuttonroute(EDITOR_GROUP, screenpress);
    host_setbuttonroute(QUICK_GROUP, quickpress);
    host_setbuttonroute(MENU_GROUP, menupress);
}

} // namespace rg
