/*
 * Builds the level settings screen and the screens behind it (level size, map set-up and the
 * music, particles and palette pickers) and answers their presses. levelsettings_install registers
 * an entry for each menu, whose enter callback creates the buttons, and routes the menu's button
 * group to a press function that recognises the ids given at creation. The records behind g_load
 * are the shared state: enter callbacks show them, presses write them or pass the change to the
 * host. A new level size waits in two counter objects until it is applied. Ids must agree between
 * enter callbacks, cursor grids and press functions.
 */
#include "menus/levelsettings.hpp"

#include "host/buttons.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "level/colours.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"
#include "menus/editor_menudata.hpp"
#include "menus/editscreen.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <charconv>

namespace rg {

namespace {

// These group names serve twice in levelsettings_install, as the button group of a menu entry and
// as the key that routes its presses, so the two uses must stay the same.
const char* const SETTINGS_GROUP = "EditorSettingsMenuButton";
const char* const SIZE_GROUP = "LevelSize";
const char* const MAP_GROUP = "MapSetupButton";
// The clear-limit number's own group: it stays until the map set-up is left.
const char* const MAP_NUMBER_GROUP = "MapSetup";

// One picker menu. Its action does double duty: it is the function id of the settings row that
// opens the picker, and the name under which pickerpress passes the choice to the host.
struct Picker {
    const char* menu;
    const char* group;
    // Looked up among the custom list builders when the menu opens; plainpicker stands in if it is
    // not registered.
    const char* builder;
    const char* action; // what the host sets from a chosen option
};
// Must outlive the installed menus, because the callbacks of pickerenter keep references to these
// elements.
const Picker PICKERS[] = {
    {"musicload", "MusicLoad", "musiclist", "music"},
    {"particlesload", "ParticlesLoad", "particleslist", "particles"},
    {"paletteload", "PaletteLoad", "palettelist", "palette"},
};

// A missing record reads as an empty text, so the screens can be built without null checks. Code
// that writes to a record has to check it itself.
std::string str(ObjectRecord* r, int slot) {
    return r ? r->strings[slot] : "";
}

// The numeric counterpart of str: a missing record reads as 0.
double value(ObjectRecord* r, int slot) {
    return r ? r->values[slot] : 0;
}

// Shared options for the button that leaves a menu, "closemenu" on the settings screen and
// "return" on the others.
ButtonOptions returnbutton(const std::string& group) {
    ButtonOptions o = ingroup(group);
    o.c1 = 3;
    o.c2 = 1;
    return o;
}

// A language text, or the fallback when the language has none.
std::string textor(const std::string& id, const std::string& fallback) {
    // The empty result is what marks a missing text here, so a language entry that is present but
    // empty also gives the fallback.
    const std::string t = langtext(id, true, true);
    return t.empty() ? fallback : t;
}

// The room is two tiles larger each way than the size shown to the player, so a room of 17 by 10
// reads as 15 and 8. The "apply" press adds the two back.
std::string sizetext() {
    return langtext("editor_levelmenu_levelwidth") + " " + std::to_string(g_load.roomsizex - 2) +
           ", " + langtext("editor_levelmenu_levelheight") + " " +
           std::to_string(g_load.roomsizey - 2);
}

// ---- The settings menu ---------------------------------------------------------------------

struct SettingsRow {
    // The label and the button text are language ids; the function id is what settingspress
    // compares.
    const char* label;
    const char* func;
    const char* text;
};
// Rows are paired by index with the result of levelsettings_values, so a row added, removed or
// moved here needs the same change there. The function ids also appear in settingsgrids and
// settingspress.
const SettingsRow ROWS[] = {
    {"editor_levelmenu_name", "rename", "editor_levelmenu_rename"},
    {"editor_levelmenu_author", "author", "editor_levelmenu_changeauthor"},
    {"editor_levelmenu_subtitle", "subtitle", "editor_levelmenu_changesubtitle"},
    {"editor_levelmenu_music", "music", "editor_levelmenu_changemusic"},
    {"editor_levelmenu_particles", "particles", "editor_levelmenu_changeparticles"},
    {"editor_levelmenu_palette", "palette", "editor_levelmenu_changepalette"},
    {"editor_levelmenu_levelsize", "levelsize", "editor_levelmenu_changelevelsize"},
};

// An on/off setting kept as 1 or another value in a slot of generaldata5. The function id also
// completes the language id "editor_levelmenu_..." of its text.
struct Switch {
    const char* func;
    int slot;
};
const Switch SWITCHES[] = {
    {"disableparticles", LEVEL_DISABLEPARTICLES},
    {"disableruleeffect", LEVEL_DISABLERULEEFFECT},
    {"disableshake", LEVEL_DISABLESHAKE},
};

// Map set-up needs the extended mode and a real pack; the single levels, the pack "levels", do not
// get it.
bool mapsetupenabled() {
    return editor_extendedmode() && edmenu::editpack() != "levels";
}

// Clamping on read gives the slider a valid start: a missing record or a stored 0 shows as 1, and
// 45 would show as 30.
double autodelay() {
    return std::clamp(value(g_load.generaldata5, AUTO_DELAY), 1.0, 30.0);
}

// Lays the screen out from top to bottom with a running y, in tiles: the close button, the setting
// rows, the switches, the delay slider and, depending on the edition, the map set-up button.
void settings_enter(const std::string&, const std::string& name, const std::string& group,
                    const MenuExtra&) {
    host_menubackground(1);
    const double t = edmenu::tile(), cx = edmenu::centrex();
    {
        const std::string label = langtext("editor_menu_close");
        const DynamicWidth w = getdynamicbuttonwidth(label, 16);
        ButtonOptions o = returnbutton(group);
        o.forcecustom = w.beyond;
        createbutton("closemenu", cx, 3 * t, 2, w.width, 1, label, name, o);
    }
    // All labels are fetched before the first is drawn, because the longest one decides where the
    // whole column starts.
    std::vector<std::string> labels;
    for (const SettingsRow& r : ROWS)
        labels.push_back(langtext(r.label));
    // Labels wider than 130 push the column left by the excess: a longest label of 150 moves it by
    // 20, which keeps the texts from running into the values.
    const double labelx = cx - 14 * t - std::max(0.0, findmaxtextwidth(labels) - 130);
    const std::vector<std::string> values = levelsettings_values();
    double y = 5 * t;
    for (size_t i = 0; i < std::size(ROWS); ++i) {
        const SettingsRow& r = ROWS[i];
        writetext(labels[i], 0, labelx, y, name, false, 2, true, PaletteColour{2, 4});
        const bool sizerow = std::string(r.func) == "levelsize";
        writetext(values[i], 0, cx - 8 * t, y, name, false, 2, true, std::nullopt, 0, 0, false,
                  !sizerow);
        const std::string text = langtext(r.text);
        const DynamicWidth w = getdynamicbuttonwidth(text, 10, 12);
        ButtonOptions o = ingroup(group);
        o.forcecustom = w.beyond;
        createbutton(r.func, cx + 8 * t, y, 2, w.width, 1, text, name, o);
        y += t;
        // An extra half tile after the subtitle sets the typed texts apart from the rows that open
        // another menu.
        if (std::string(r.func) == "subtitle") y += 0.5 * t;
    }
    y += t;
    for (const Switch& s : SWITCHES) {
        const std::string text = langtext(std::string("editor_levelmenu_") + s.func);
        edmenu::fitted(s.func, cx, y, 1, text, 16, name, group);
        // makeselection takes a position counted from 1, with 0 for none, so a single switch is
        // marked with 1 and unmarked with 0.
        makeselection({s.func}, value(g_load.generaldata5, s.slot) == 1 ? 1 : 0);
        y += t;
    }
    y += 0.5 * t;
    const std::string delay = langtext("editor_levelmenu_autodelay");
    // The same shift as for the rows, here with 230 as the width that fits. A long label also
    // pushes the bar to the right through its measured extent.
    const double delayx = cx - 9.25 * t - std::max(0.0, gettextwidth(delay) - 230);
    const double delayw = writetext(delay, 0, delayx, y, name, false, 2).extent;
    // The bar stands right of its label.
    slider("autodelay", std::max(cx + 0.75 * t, delayx + delayw + 4.5 * t), y, 8, {1, 3}, {1, 4},
           group, 1, 30, autodelay());
    // The button is left out altogether in the edition "n", and settingsgrids has a grid without
    // it to match. In other editions it is drawn but disabled when mapsetupenabled says no.
    if (currentedition() != "n") {
        y += 1.5 * t;
        const std::string text = langtext("editor_levelmenu_mapsetup");
        const DynamicWidth w = getdynamicbuttonwidth(text, 16);
        ButtonOptions o = ingroup(group);
        o.disabled = !mapsetupenabled();
        o.forcecustom = w.beyond;
        createbutton("mapsetup", cx, y, 2, w.width, 1, text, name, o);
    }
    edmenu::cursorhome();
}

// Cursor paths for the settings screen, one cell to a row in the order the buttons are drawn. The
// ids must be those passed to createbutton, or the cursor has no button to go to.
CursorGrids settingsgrids() {
    CursorGrid g;
    for (const char* f :
         {"closemenu", "rename", "author", "subtitle", "music", "particles", "palette", "levelsize",
          "disableparticles", "disableruleeffect", "disableshake"})
        g.push_back(CursorRow({CursorCell(f)}));
    g.push_back(CursorRow({CursorCell("autodelay", -238, 0)}));
    CursorGrids out;
    // The grid is copied for "n" before the map set-up row is added, so the order of these steps
    // decides which edition gets the row.
    out.grids["n"] = g;
    g.push_back(CursorRow({CursorCell("mapsetup")}));
    out.grids[DEFAULT_GRID] = g;
    return out;
}

// Returns true for a press it has dealt with. A switch or slider press without a generaldata5
// record falls through to the final false.
bool settingspress(const std::string& func, const std::string&, ObjectId button) {
    if (func == "closemenu") {
        closemenu();
        return true;
    }
    if (func == "rename") {
        editscreen_textentry(2);
        return true;
    }
    if (func == "author") {
        editscreen_textentry(9);
        return true;
    }
    if (func == "subtitle") {
        editscreen_textentry(16);
        return true;
    }
    for (const Picker& p : PICKERS)
        if (func == p.action) {
            submenu(p.menu);
            return true;
        }
    if (func == "levelsize" || func == "mapsetup") {
        // The function id is itself the name of the menu to open, so the two cannot be renamed
        // separately.
        submenu(func);
        return true;
    }
    for (const Switch& s : SWITCHES)
        if (func == s.func && g_load.generaldata5) {
            double& v = g_load.generaldata5->values[s.slot];
            // Anything other than 1 counts as off, matching the test in settings_enter, so the
            // first press on an odd value turns the switch on.
            v = v == 1 ? 0 : 1;
            makeselection({s.func}, v == 1 ? 1 : 0);
            if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
            return true;
        }
    if (func == "autodelay" && g_load.generaldata5) {
        // The new delay is read from the pressed slider object, since the function id carries no
        // value.
        const ObjectRecord* bar = getobject(button);
        if (!bar) return false;
        g_load.generaldata5->values[AUTO_DELAY] = std::clamp(bar->values[SLIDER_CURR], 1.0, 30.0);
        if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
        return true;
    }
    return false;
}

// ---- Level size ----------------------------------------------------------------------------

const char* const QUICK_SIZES[] = {"s148",  "s1710", "s1616", "s2616",
                                   "s3018", "s2020", "s2620", "s3520"};

// Finds a size counter by its id, "levelw" or "levelh". The group also holds buttons and preview
// parts, hence the class test; the result is null when the size menu has not made its counters.
ObjectRecord* counter(const std::string& id) {
    for (ObjectId o : host_getbuttongroup(SIZE_GROUP))
        if (ObjectRecord* r = getobject(o);
            r && r->className == "Editor_counter" && r->strings[COUNTER_ID] == id)
            return r;
    return nullptr;
}

// The preview: a frame of the counters' shape, at most six tiles across.
void updatepreview() {
    // Both counters are needed for the shape. With 15 by 8, k is 6 / 15 = 0.4, so the frame
    // becomes 6 by 3.2 tiles.
    const auto size = levelsize_counters();
    if (!size) return;
    const double t = edmenu::tile();
    const double k = 6.0 / std::max(size->first, size->second);
    const double w = size->first * k, h = size->second * k;
    for (ObjectId o : host_getbuttongroup(SIZE_GROUP)) {
        ObjectRecord* r = getobject(o);
        if (!r) continue;
        // The stored position is the fixed centre of the preview and is not changed here. Offsets
        // are taken from it and not from x and y, so repeated updates do not make the edges drift.
        const double cx = r->values[XPOS], cy = r->values[YPOS];
        if (r->className == "Editor_levelsizeframe") {
            r->scaleX = w;
            r->scaleY = h;
        } else if (r->className == "Editor_levelsize_w") {
            r->scaleX = w;
            // values[1] tells the two edges of a pair apart: 0 goes above the centre and 1 below
            // it. For a height of 3.2 tiles they end up 1.6 tiles away. The upright pair does the
            // same to the left and right.
            r->y = cy + (r->values[1] == 1 ? 1 : -1) * h * t / 2;
            r->x = cx;
        } else if (r->className == "Editor_levelsize_h") {
            r->scaleY = h;
            r->x = cx + (r->values[1] == 1 ? 1 : -1) * w * t / 2;
            r->y = cy;
        }
    }
}

// Creates one of the two counters that hold the size being chosen. The group and id set here are
// what counter searches for, and a failed creation leaves the record untouched.
ObjectId makecounter(const std::string& id, int v, double x, double y) {
    const ObjectId c = host_specialcreate("Editor_counter");
    if (ObjectRecord* r = getobject(c)) {
        r->values[COUNTER_VALUE] = v;
        r->strings[COUNTER_ID] = id;
        r->strings[GROUP] = SIZE_GROUP;
        r->values[6] = x;
        r->values[7] = y;
        r->x = x;
        r->y = y;
        r->layer = 2;
    }
    return c;
}

// Builds the size menu. The counters start from the present room size less its two extra tiles,
// and nothing changes in the level until "apply" is pressed.
void size_enter(const std::string&, const std::string& name, const std::string& group,
                const MenuExtra&) {
    const double t = edmenu::tile(), cx = edmenu::centrex(), mid = edmenu::middley();
    double y = mid - 7 * t;
    createbutton("return", cx, y, 2, 16, 1, langtext("return"), name, returnbutton(group));
    // One axis of the size: a label, four step buttons and the counter. The axis letter forms the
    // ids, so 'w' gives "w--", "w-", "w+", "w++" and the counter "levelw". It captures y by
    // reference and so uses the value at the time of the call.
    const auto block = [&](const char* label, char axis, int current) {
        writetext(langtext(label), 0, cx - 9 * t, y, name, false, 2);
        const double row = y + t;
        const char* steps[] = {"--", "-", "+", "++"};
        for (int i = 0; i < 4; ++i)
            createbutton(std::string(1, axis) + steps[i], cx - 8 * t + i * 2.5 * t, row, 2, 2, 1,
                         steps[i], name, ingroup(group));
        makecounter(std::string("level") + axis, current, cx + 2.5 * t, row);
    };
    y += 3.5 * t;
    block("editor_levelsize_width", 'w', g_load.roomsizex - 2);
    y += 2 * t;
    block("editor_levelsize_height", 'h', g_load.roomsizey - 2);
    y += 3 * t;
    createbutton("apply", cx - 4.25 * t, y, 2, 10, 1, langtext("editor_levelsize_apply"), name,
                 ingroup(group));
    y += 3 * t;
    TextStyle heading;
    heading.centred = true;
    writetext(langtext("editor_levelsize_quick"), 0, cx, y, name, heading);
    y += t;
    for (int i = 0; i < 8; ++i) {
        // The result is used unchecked because the id comes from QUICK_SIZES, the same list
        // quicksize searches.
        const auto room = quicksize(QUICK_SIZES[i]);
        const std::string text =
            std::to_string(room->first - 2) + "x" + std::to_string(room->second - 2);
        // Subtracting 3.5 centres the eight buttons: they run from 14 tiles left of the middle to
        // 14 right of it, four apart.
        createbutton(QUICK_SIZES[i], cx + (i - 3.5) * 4 * t, y, 2, 3, 1, text, name,
                     ingroup(group));
    }
    // The preview, seven tiles right of and one below the middle.
    const double px = cx + 7 * t, py = mid + t;
    // Makes one preview part at the common centre, without a shape yet. XPOS, YPOS and values[1]
    // are what updatepreview later works from.
    const auto part = [&](const char* cls, int second, PaletteColour colour) {
        const ObjectId id = host_specialcreate(cls);
        if (ObjectRecord* r = getobject(id)) {
            r->values[XPOS] = px;
            r->values[YPOS] = py;
            r->values[1] = second;
            r->strings[GROUP] = group;
            r->layer = 2;
            r->x = px;
            r->y = py;
            host_setcolour(id, colour.col, colour.row);
        }
    };
    part("Editor_levelsizeframe", 0, getuicolour("edge"));
    for (const char* cls : {"Editor_levelsize_w", "Editor_levelsize_h"})
        for (int second = 0; second < 2; ++second)
            part(cls, second, {2, 2});
    // Has to follow both the counters and the parts, since it reads the former and shapes the
    // latter.
    updatepreview();
    edmenu::cursorhome();
}

// Clears the group with its buttons, counters and preview, then has the host drop the two counters
// by id.
void size_leave(const std::string&, const std::string&, const std::string&, const MenuExtra&) {
    host_delete(SIZE_GROUP);
    host_removecounter("levelw");
    host_removecounter("levelh");
}

// The step and quick size ids are composed just as in size_enter, so the cursor rows follow the
// buttons.
CursorGrids sizegrids() {
    CursorGrid g{CursorRow({CursorCell("return")})};
    for (char axis : {'w', 'h'}) {
        CursorRow row;
        for (const char* step : {"--", "-", "+", "++"})
            row.cells.emplace_back(std::string(1, axis) + step);
        g.push_back(row);
    }
    g.push_back(CursorRow({CursorCell("apply")}));
    CursorRow quick;
    for (const char* q : QUICK_SIZES)
        quick.cells.emplace_back(q);
    g.push_back(quick);
    CursorGrids out;
    out.grids[DEFAULT_GRID] = g;
    return out;
}

void setcounter(const std::string& id, int v) {
    if (ObjectRecord* c = counter(id)) c->values[COUNTER_VALUE] = v;
}

// Handles the size menu. Steps and quick sizes change the counters and redraw the preview;
// "return" leaves without passing the counters on, which discards the choice.
bool sizepress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func.size() >= 2 && (func[0] == 'w' || func[0] == 'h') &&
        (func.substr(1) == "--" || func.substr(1) == "-" || func.substr(1) == "+" ||
         func.substr(1) == "++")) {
        const std::string id = std::string("level") + func[0];
        if (ObjectRecord* c = counter(id))
            c->values[COUNTER_VALUE] =
                sizestep(static_cast<int>(c->values[COUNTER_VALUE]), func.substr(1));
        updatepreview();
        return true;
    }
    // An id that is not a quick size gives no value and falls through to "apply". "s1710" sets the
    // counters to 15 and 8.
    if (const auto room = quicksize(func)) {
        setcounter("levelw", room->first - 2);
        setcounter("levelh", room->second - 2);
        updatepreview();
        return true;
    }
    if (func == "apply") {
        const auto size = levelsize_counters();
        if (!size) return false;
        // The host gets the full room size, with the two tiles added back: counters of 15 and 8
        // are sent as "17,10".
        editormenus_host("resize",
                         std::to_string(size->first + 2) + "," + std::to_string(size->second + 2));
        return true;
    }
    return false;
}

// ---- Map set-up ----------------------------------------------------------------------------

void markreturn() {
    // The parent text holds three cases: empty for the default parent, "<win>" for the win choice,
    // and otherwise a chosen level. The first two mark their button; a chosen level marks neither
    // and shows its name on "changelevel" instead.
    const std::string parent = str(g_load.editor2, CUSTOMPARENT);
    makeselection({"reset", "win"}, parent.empty() ? 1 : parent == "<win>" ? 2 : 0);
    const std::string text = parent.empty() || parent == "<win>"
                                 ? langtext("editor_map_selectlevel")
                                 : str(g_load.editor2, CUSTOMPARENTNAME);
    updatebuttontext("changelevel", text, MAP_SETUP);
}

// Finds the clear-limit number on screen, or null if it is not there. It searches the number's own
// group, not that of the buttons.
ObjectRecord* clearnumber() {
    for (ObjectId o : host_getbuttongroup(MAP_NUMBER_GROUP))
        if (ObjectRecord* r = getobject(o); r && r->className == "Editor_number") return r;
    return nullptr;
}

void map_enter(const std::string&, const std::string& name, const std::string& group,
               const MenuExtra&) {
    const double t = edmenu::tile(), cx = edmenu::centrex(), w = g_load.screenw;
    createbutton("return", cx, 3 * t, 2, 8, 1, langtext("return"), name, returnbutton(group));
    TextStyle heading;
    heading.centred = true;
    writetext(langtext("editor_map_leveltype"), 0, cx, 5 * t, name, heading);
    createbutton("islevel", w / 4, 6 * t, 2, 8, 1, langtext("editor_map_level"), name,
                 ingroup(group));
    createbutton("ismap", 3 * w / 4, 6 * t, 2, 8, 1, langtext("editor_map_map"), name,
                 ingroup(group));
    // The stored type counts from 0 and the selection from 1, so type 0 marks "islevel" and type 1
    // marks "ismap".
    makeselection({"islevel", "ismap"}, static_cast<int>(value(g_load.editor, LEVELTYPE)) + 1);
    writetext(langtext("editor_map_clearlimit"), 0, cx, 8 * t, name, heading);
    writetext(langtext("editor_map_clearlimit_hint"), 0, cx, 9 * t, name, heading);
    const struct {
        const char* func;
        const char* text;
        double dx;
    } steps[] = {{"y--", "<<", -4}, {"y-", "<", -2}, {"y+", ">", 2}, {"y++", ">>", 4}};
    for (const auto& s : steps)
        createbutton(s.func, cx + s.dx * t, 10.5 * t, 2, 1, 1, s.text, name, ingroup(group));
    // The number is outside the menu's button group, so one may still be there when this screen is
    // built again, for example after a submenu. Removing it first keeps clearnumber from finding
    // an old one.
    host_delete(MAP_NUMBER_GROUP);
    const ObjectId number = host_specialcreate("Editor_number");
    if (ObjectRecord* r = getobject(number)) {
        r->values[TYPE] = value(g_load.editor, UNLOCKCOUNT);
        r->strings[GROUP] = MAP_NUMBER_GROUP;
        r->layer = 3;
        r->values[6] = cx;
        r->values[7] = 10.5 * t;
        r->x = cx;
        r->y = 10.5 * t;
    }
    createbutton("seticons", cx, 12.5 * t, 2, 16, 1, langtext("editor_map_mapicon"), name,
                 ingroup(group));
    writetext(langtext("editor_map_returnto"), 0, cx, 14.5 * t, name, heading);
    for (const auto& [func, text, dx] : {std::tuple{"reset", "editor_map_parentlevel", -6.5},
                                         {"win", "editor_map_winlevel", 6.5}}) {
        const std::string label = langtext(text);
        const DynamicWidth dw = getdynamicbuttonwidth(label, 8);
        ButtonOptions o = ingroup(group);
        // The choice is shown through markreturn, which treats these two and "changelevel" as
        // alternatives.
        o.nocheckmark = true;
        o.forcecustom = dw.beyond;
        createbutton(func, cx + dx * t, 15.5 * t, 2, dw.width, 1, label, name, o);
    }
    ButtonOptions o = ingroup(group);
    o.nocheckmark = true;
    createbutton("changelevel", cx, 16.5 * t, 2, 16, 1, langtext("editor_map_selectlevel"), name,
                 o);
    // Comes last because it marks and relabels buttons that must already exist.
    markreturn();
    edmenu::cursorhome();
}

CursorGrids mapgrids() {
    CursorGrids out;
    out.grids[DEFAULT_GRID] = {
        CursorRow({CursorCell("return")}),
        CursorRow({CursorCell("islevel"), CursorCell("ismap")}),
        CursorRow({CursorCell("y--"), CursorCell("y-"), CursorCell("y+"), CursorCell("y++")}),
        CursorRow({CursorCell("seticons")}),
        CursorRow({CursorCell("reset"), CursorCell("win")}),
        CursorRow({CursorCell("changelevel")}),
    };
    return out;
}

bool mappress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        // The number's group has to be removed by hand here, as it is separate from the menu's own
        // group.
        host_delete(MAP_NUMBER_GROUP);
        closemenu();
        return true;
    }
    if ((func == "islevel" || func == "ismap") && g_load.editor) {
        const int type = func == "ismap" ? 1 : 0;
        g_load.editor->values[LEVELTYPE] = type;
        makeselection({"islevel", "ismap"}, type + 1);
        return true;
    }
    const struct {
        const char* func;
        int step;
    } steps[] = {{"y--", -10}, {"y-", -1}, {"y+", 1}, {"y++", 10}};
    for (const auto& s : steps)
        if (func == s.func && g_load.editor) {
            double& count = g_load.editor->values[UNLOCKCOUNT];
            // Keeps the limit within 0 to 999: 995 with "y++" stops at 999, and 4 with "y--" stops
            // at 0. The number on screen is then updated directly, without rebuilding the menu.
            count = std::clamp(count + s.step, 0.0, 999.0);
            if (ObjectRecord* n = clearnumber()) n->values[TYPE] = count;
            return true;
        }
    if ((func == "reset" || func == "win") && g_load.editor2) {
        g_load.editor2->strings[CUSTOMPARENT] = func == "win" ? "<win>" : "";
        // The name goes with the parent, so a level chosen earlier does not leave its name behind.
        g_load.editor2->strings[CUSTOMPARENTNAME] = "";
        markreturn();
        return true;
    }
    if (func == "seticons") {
        // The set-up offers the map's icon slots, the ones it recorded and the free ones.
        if (g_load.generaldata2)
            g_load.generaldata2->values[ICONCOUNT] =
                std::max<double>(g_load.generaldata2->values[ICONCOUNT], MAP_ICON_SLOTS);
        return edmenu::opens("icons", true);
    }
    if (func == "changelevel") return edmenu::opens("maplevelselect", true);
    return false;
}

// ---- The pickers ---------------------------------------------------------------------------

const Picker* pickerofgroup(const std::string& group) {
    // Gives the address of the array element, which stays valid; null means the group belongs to
    // no picker.
    for (const Picker& p : PICKERS)
        if (group == p.group) return &p;
    return nullptr;
}

// The options of a picker until the list builders are there: (function id, label).
std::vector<std::pair<std::string, std::string>> pickeroptions(const Picker& p) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string action = p.action;
    // Particle types come from the program's own table and not from files. "none" is offered
    // first, and the type "world" is left out.
    if (action == "particles") {
        out.push_back({"none", textor("particles_none", "none")});
        for (const ParticleType& t : particletypes)
            if (t.name != "world") out.push_back({t.name, textor("particles_" + t.name, t.name)});
        return out;
    }
    const std::string folder = action == "music" ? "Music" : "Palettes";
    const std::string pattern = action == "music" ? "*.ogg" : "*.png";
    // With no pack name, the folder of packs is not searched and the list holds just the game's
    // own files.
    const std::string world = str(g_load.generaldata, WORLD);
    const auto add = [&](const std::string& dir, bool game) {
        for (const std::string& file : host_filelist(dir, pattern)) {
            // Labels are looked up without the extension: "abc.ogg" uses the text "music_abc" and
            // shows "abc" if there is none. The id keeps the full file name.
            const std::string bare = file.substr(0, file.rfind('.'));
            // The game's music is marked 0 and the pack's 1; palettes the other way round.
            const bool mark = action == "music" ? !game : game;
            out.push_back({file + (mark ? ",1" : ",0"),
                           textor((action == "music" ? "music_" : "palettes_") + bare, bare)});
        }
    };
    add("Data/" + folder, true);
    if (!world.empty()) add("Data/Worlds/" + world + "/" + folder, false);
    return out;
}

// A simple picker in two columns without pages. Each option's id is the exact text pickerpress
// later passes to the host.
void plainpicker(const Picker& p, const std::string& name, const std::string& group) {
    const double t = edmenu::tile(), cx = edmenu::centrex();
    createbutton("return", cx, 1.5 * t, 2, 16, 1, langtext("return"), name, returnbutton(group));
    TextStyle heading;
    heading.centred = true;
    const std::string action = p.action;
    writetext(langtext(action == "music"       ? "editor_music_select"
                       : action == "particles" ? "editor_particles_select"
                                               : "editor_palette_select"),
              0, cx, 3 * t, name, heading);
    CursorGrid grid{CursorRow({CursorCell("return")})};
    const auto options = pickeroptions(p);
    for (size_t i = 0; i < options.size(); ++i) {
        const double x = cx + (i % 2 == 0 ? -7.5 : 7.5) * t;
        // Whole-number division puts two options on a line: options 0 and 1 are at 4.5 tiles, 2
        // and 3 at 5.5.
        const double y = (4.5 + static_cast<double>(i / 2)) * t;
        createbutton(options[i].first, x, y, 2, 14, 1, options[i].second, name, ingroup(group));
        // A new cursor row starts with each left-hand option, so back() is the row of the current
        // pair; an odd last option has a row to itself.
        if (i % 2 == 0) grid.push_back(CursorRow());
        grid.back().cells.emplace_back(options[i].first);
    }
    edmenu::cursorhome();
    // The options are not known at installation, so the cursor grid is built here and not stored
    // in the menu entry.
    buildmenustructure(grid);
}

// The builder is looked up at each opening, not at installation, so one registered later is still
// used. Capturing the picker by reference relies on it being an element of PICKERS, not a
// temporary.
MenuCallback pickerenter(const Picker& p) {
    return [&p](const std::string& parent, const std::string& name, const std::string& group,
                const MenuExtra& extra) {
        if (g_menu.data.menudata_customscript.count(p.builder))
            menudata_runbuilder(p.builder, parent, name, group, extra);
        else
            plainpicker(p, name, group);
    };
}

// One handler for the three pickers, told apart by group. After "return" and the page buttons are
// ruled out, whatever id remains is taken as the chosen option.
bool pickerpress(const std::string& func, const std::string& group, ObjectId) {
    const Picker* p = pickerofgroup(group);
    if (!p) return false;
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func.rfind("scroll_", 0) == 0) return false; // the host turns the page
    // The choice is handed over before the menu closes, with the level already marked as unsaved.
    editormenus_host(p->action, func);
    if (g_load.editor3) g_load.editor3->values[UNSAVED] = 1;
    closemenu();
    return true;
}

// The common entry of the submenus. Escape is tied to "return", so a menu using this must create a
// button with that id.
MenuEntry slidingentry(const std::string& group, MenuCallback enter) {
    MenuEntry e;
    e.button = group;
    e.enter = std::move(enter);
    e.escbutton = "return";
    e.slide = {1, 0};
    e.slide_leave = {-1, 0};
    return e;
}

} // namespace

// The current values as shown, in the order of ROWS, which settings_enter relies on. Empty or
// untranslated settings get a readable text: no author becomes the "noauthor" text, and music
// without a language text shows its stored name.
std::vector<std::string> levelsettings_values() {
    ObjectRecord* e2 = g_load.editor2;
    const std::string author = str(e2, AUTHOR), subtitle = str(e2, SUBTITLE);
    const std::string music = str(e2, LEVELMUSIC), particles = str(e2, LEVELPARTICLES);
    const std::string palette = host_getpalettename();
    return {
        levelsettings_cut(str(g_load.generaldata, LEVELNAME)),
        author.empty() ? langtext("noauthor") : levelsettings_cut(author),
        subtitle.empty() ? langtext("editor_levelmenu_subtitle_none") : subtitle,
        textor("music_" + music, music),
        textor("particles_" + particles, langtext("particles_none")),
        textor("palettes_" + palette, palette),
        sizetext(),
    };
}

// The test counts bytes. Up to 24 stay as they are; from 25 on the text is cut with a limit of 21,
// leaving room for the three dots within the same 24.
std::string levelsettings_cut(const std::string& text) {
    return text.size() > 24 ? cuttext(text, 21) + "..." : text;
}

// Accepts just the ids in QUICK_SIZES and returns the full room size, not the shown one.
std::optional<std::pair<int, int>> quicksize(const std::string& id) {
    for (const char* q : QUICK_SIZES)
        if (id == q) {
            // Two digits of width, then the height.
            int w = 0, h = 0;
            // Reading exactly two characters is what splits the digits: "s1710" gives 17 and 10,
            // "s148" gives 14 and 8. A width of one or three digits would not fit this form.
            std::from_chars(id.data() + 1, id.data() + 3, w);
            std::from_chars(id.data() + 3, id.data() + id.size(), h);
            return std::pair{w, h};
        }
    return std::nullopt;
}

// Applies a step and keeps the side between 1 and LEVEL_MAXSIDE: 3 with "--" would be -2 and
// becomes 1. An unknown step adds nothing but is still clamped.
int sizestep(int v, const std::string& step) {
    const int by = step == "--" ? -5 : step == "-" ? -1 : step == "+" ? 1 : step == "++" ? 5 : 0;
    return std::clamp(v + by, 1, LEVEL_MAXSIDE);
}

// The size now in the counters, without the room's two extra tiles. No value unless both exist, so
// callers can tell that the size menu is not up.
std::optional<std::pair<int, int>> levelsize_counters() {
    ObjectRecord* w = counter("levelw");
    ObjectRecord* h = counter("levelh");
    if (!w || !h) return std::nullopt;
    return std::pair{static_cast<int>(w->values[COUNTER_VALUE]),
                     static_cast<int>(h->values[COUNTER_VALUE])};
}

// Fills in the menu entries and button routes. The settings screen has an entry of its own, as it
// closes through "closemenu" and does not slide; the others start from slidingentry.
void levelsettings_install(MenuData& data) {
    MenuEntry settings;
    settings.button = SETTINGS_GROUP;
    settings.enter = settings_enter;
    settings.escbutton = "closemenu";
    settings.structure = settingsgrids();
    data.menufuncs[LEVEL_SETTINGS] = settings;
    MenuEntry size = slidingentry(SIZE_GROUP, size_enter);
    size.leave = size_leave;
    size.structure = sizegrids();
    data.menufuncs[LEVEL_SIZE] = size;
    MenuEntry map = slidingentry(MAP_GROUP, map_enter);
    map.structure = mapgrids();
    data.menufuncs[MAP_SETUP] = map;
    // Iterating by reference matters: pickerenter keeps the reference, and a copy made by the loop
    // would be gone when the menu opens.
    for (const Picker& p : PICKERS) {
        data.menufuncs[p.menu] = slidingentry(p.group, pickerenter(p));
        host_setbuttonroute(p.group, pickerpress);
    }
    host_setbuttonroute(SETTINGS_GROUP, settingspress);
    host_setbuttonroute(SIZE_GROUP, sizepress);
    host_setbuttonroute(MAP_GROUP, mappress);
}

} // namespace rg
