/*
 * Draws the settings, controls and key configuration menus and answers the presses on their
 * buttons. The installer gives each menu a draw function and, except for the waiting screens, a
 * cursor grid, and it routes three button groups to settingspress. A settings press writes the new
 * value to the host's store first and then updates the button, so a later redraw, which reads the
 * store, shows the same state. Rebinding takes two steps: a press opens a waiting screen with the
 * action as its extra, and bindingkey or bindingpad later reads that action back, stores the input
 * and closes the screen. Drawn rows and cursor grids are written separately and have to be kept in
 * step for each edition.
 */
#include "menus/settingsmenus.hpp"

#include "host/buttons.hpp"
#include "host/controls.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "level/values.hpp"
#include "menus/buttons.hpp"
#include "menus/controls.hpp"
#include "menus/menu.hpp"

#include <algorithm>

namespace rg {

namespace {

constexpr const char* SETTINGS = "settings";

// Falls back to 24 while no tile size is set; with 0 every position would collapse onto one point.
double tile() {
    return g_load.f_tilesize > 0 ? g_load.f_tilesize : 24;
}

double centrex() {
    return g_load.screenw / 2.0;
}

std::string stored(const std::string& key) {
    return host_read("settings", SETTINGS, key);
}

// A missing entry or a text that is not a number gives the fallback, so callers need no check of
// their own.
double storednumber(const std::string& key, double fallback) {
    return parsenumber(stored(key)).value_or(fallback);
}

TextStyle centred() {
    TextStyle s;
    s.centred = true;
    return s;
}

// The colour pair is set only if the palette knows the toggle's colour name; otherwise the options
// keep the values from ingroup.
ButtonOptions coloured(const std::string& group, const ToggleState& t) {
    ButtonOptions o = ingroup(group);
    o.selected = t.state;
    if (const PaletteColour* c = find_uicolour(t.colour)) {
        o.c1 = c->col;
        o.c2 = c->row;
    }
    return o;
}

// The icon pair of a toggle drawn as an icon button in edition "m": off first, on second.
std::vector<std::string> iconpair(const std::string& func) {
    if (func == "grid") return {"m_settings_grid_no", "m_settings_grid"};
    if (func == "wobble") return {"m_settings_wobble", "m_settings_wobble_no"};
    if (func == "particles") return {"m_settings_particles", "m_settings_particles_no"};
    if (func == "hand") return {"m_settings_hand_right", "m_settings_hand_left"};
    // An empty list means that the toggle has no icon.
    return {};
}

// Two toggles have a text id that differs from their func; the rest follow the pattern.
std::string togglelabel(const std::string& func) {
    if (func == "contrast") return "settings_palette";
    if (func == "restartask") return "settings_restart";
    return "settings_" + func;
}

// The name of an icon button of the "m" settings: its toggle's label, the hand's the side
// it stands for now.
std::string iconname(const std::string& func) {
    if (func != "hand") return langtext(togglelabel(func));
    // A set state means left, in line with the second icon of the pair for "hand".
    return langtext(gettoggle(stored(togglekey(func))).state ? "settings_hand_left"
                                                             : "settings_hand_right");
}

// The func is at once the button's name, the key in the store and, except for "delay", the end of
// the label's text id.
struct SliderRow {
    const char* func;
    double low, high;
};
const SliderRow SLIDERS[] = {{"music", 0, 100}, {"sound", 0, 100}, {"delay", 7, 20}};

// Also serves as the test for whether a func is a slider at all: null means that it is not.
const SliderRow* sliderrow(const std::string& func) {
    for (const SliderRow& s : SLIDERS)
        if (func == s.func) return &s;
    return nullptr;
}

void toggle(const std::string& func, double x, double y, double w, double h,
            const std::string& group, const std::string& menu) {
    // The state is read from the store at each draw, so a reopened menu shows what was last saved.
    const ToggleState t = gettoggle(stored(togglekey(func)));
    createbutton(func, x, y, 2, w, h, langtext(togglelabel(func)), menu, coloured(group, t));
}

// ---- The settings menu ---------------------------------------------------------------------

void drawsettings(const std::string& menu, const std::string& group) {
    // Edition "m" has a layout of its own and leaves early; the others share the single column
    // below, with two buttons fewer in "n".
    const std::string build = currentedition();
    const bool m = build == "m", n = build == "n";
    const double f = tile(), cx = centrex();
    double y = 1.5 * f;
    if (!m) writetext(langtext("settings_colon"), 0, cx, y, menu, centred());
    // The three sliders, each label left of a point one tile left of the centre.
    const double point = cx - f - (m ? 4 * f : 0);
    const double rows = m ? 1.75 * f : f;
    y = m ? 2 * f - 0.6 * f : y + 2 * f;
    const double labelx = point - 11.5 * f;
    double widest = 0, labely = y;
    // The labels are written first, in a pass of their own, because the bars can only be placed
    // once the widest label is known.
    for (const SliderRow& s : SLIDERS) {
        const std::string label =
            std::string("settings_") +
            (s.func == std::string("delay") ? (m ? "repeat_m" : "repeat") : s.func);
        widest = std::max(widest, writetext(langtext(label), 0, labelx, labely, menu).extent);
        labely += rows;
    }
    // The bars stand right of the widest label (the larger letters of "m" need more room than
    // the usual place leaves them).
    const double halfbar = 8 * (m ? 1.75 : 1) * f / 2;
    // Outside "m" the usual place is 4 tiles right of the centre, and the labels start 12.5 tiles
    // left of it. Label, half-tile gap and half bar pass that place once the widest label exceeds
    // 12 tiles; from then on the bars move right with it.
    const double barx = std::max(point + 5 * f + (m ? -2 * f : 0),
                                 labelx + widest + (m ? 1.25 : 0.5) * f + halfbar);
    for (const SliderRow& s : SLIDERS) {
        // The stored value is clamped so that the knob cannot start outside its bar. A missing
        // value reads as the low end, which is 7 for "delay".
        slider(s.func, barx, y, 8, {1, 3}, {1, 4}, group, s.low, s.high,
               std::clamp(storednumber(s.func, s.low), s.low, s.high));
        y += rows;
    }
    // The loop has stepped one row too far; this returns y to the last slider, from which both
    // layouts measure on.
    y -= rows;
    if (m) {
        // One line of icon buttons, then the wide toggles.
        y += 3 * f;
        const char* icons[] = {"grid", "wobble", "particles", "language", "hand"};
        for (int i = 0; i < 5; ++i) {
            const std::string func = icons[i];
            // The offsets are -10, -5, 0, 5 and 10 tiles. With buttons 4 tiles wide, one tile
            // stays free between neighbours.
            const double x = cx + (i - 2) * 5 * f;
            ButtonOptions o = ingroup(group);
            // Language opens a menu and stores no state, so it takes a fixed icon and skips the
            // toggle lookup.
            if (func == "language") {
                o.icon = bicon("m_settings_language");
            } else {
                const ToggleState t = gettoggle(stored(togglekey(func)), iconpair(func));
                // This replaces the options as a whole, so anything set on them earlier would be
                // lost; the icon and the tooltip are therefore set afterwards.
                o = coloured(group, t);
                if (t.icon) o.icon = bicon(*t.icon);
            }
            // The icon's name, which the window shows while it is chosen.
            o.tooltip = iconname(func);
            createbutton(func, x, y, 2, 4, 4, "", menu, o);
        }
        y += 3.5 * f;
        for (const char* func : {"shake", "contrast", "restartask"}) {
            toggle(func, cx, y, 32, 2, group, menu);
            y += 2.35 * f;
        }
        createbutton("return", cx, y, 2, 24, 2, langtext("return"), menu, ingroup(group));
        // The "m" menu ends here, without the controls, fullscreen, blinking and zoom buttons. Its
        // grid in settingsgrids leaves them out as well.
        return;
    }
    y += 2 * f;
    const ButtonOptions plain = ingroup(group);
    createbutton("language", cx, y, 2, 18, 1, langtext("settings_language"), menu, plain);
    y += f;
    // The same two buttons are removed from the "n" grid; if one place changes, the other has to
    // follow.
    if (!n) {
        createbutton("controls", cx, y, 2, 18, 1, langtext("controls"), menu, plain);
        y += f;
        toggle("fullscreen", cx, y, 18, 1, group, menu);
        y += f;
    }
    for (const char* func :
         {"grid", "wobble", "particles", "shake", "contrast", "blinking", "restartask"}) {
        toggle(func, cx, y, 18, 1, group, menu);
        y += f;
    }
    writetext(langtext("settings_zoom"), 0, cx - 15.5 * f, y, menu);
    // The centres are 6.2 tiles apart and a button is 5.6 wide, so the row reaches 6.2 + 2.8 = 9
    // tiles to each side, the same as a button 18 wide.
    for (int i = 0; i < 3; ++i) {
        const std::string func = "zoom" + std::to_string(i + 1);
        // Three to the column's width, so that the row stands in line with the buttons above.
        createbutton(func, cx + (i - 1) * 6.2 * f, y, 2, 5.6, 1, langtext(func), menu, plain);
    }
    // The stored number is not the button's number: 1 selects the first button, 2 the third and
    // anything else, a missing value included, the second. The zoom press writes the same mapping
    // in reverse.
    const int zoom = static_cast<int>(storednumber("zoom", 0));
    makeselection({"zoom1", "zoom2", "zoom3"}, zoom == 1 ? 1 : zoom == 2 ? 3 : 2);
    y += f;
    createbutton("return", cx, y, 2, 18, 1, langtext("return"), menu, plain);
}

// Each grid lists the buttons in the order drawsettings places them, since the keys move through
// these rows and not through the drawn positions.
CursorGrids settingsgrids() {
    // Only slider cells get the horizontal offset; ordinary buttons use the plain cell.
    const auto rows = [](std::vector<std::vector<std::string>> list, double offset) {
        CursorGrid g;
        for (auto& r : list) {
            CursorRow row;
            for (auto& func : r)
                row.cells.push_back(sliderrow(func) ? CursorCell(func, offset, 0)
                                                    : CursorCell(func));
            g.push_back(row);
        }
        return g;
    };
    CursorGrids out;
    out.grids[DEFAULT_GRID] = rows({{"music"},
                                    {"sound"},
                                    {"delay"},
                                    {"language"},
                                    {"controls"},
                                    {"fullscreen"},
                                    {"grid"},
                                    {"wobble"},
                                    {"particles"},
                                    {"shake"},
                                    {"contrast"},
                                    {"blinking"},
                                    {"restartask"},
                                    {"zoom1", "zoom2", "zoom3"},
                                    {"return"}},
                                   -392);
    // Edition "n" has neither the controls nor the fullscreen button.
    CursorGrid n = out.grids[DEFAULT_GRID];
    // Looks at the first cell of each row without a check, so no row in the list above may be
    // empty.
    std::erase_if(n, [](const CursorRow& r) {
        return r.cells.front().func == "controls" || r.cells.front().func == "fullscreen";
    });
    out.grids["n"] = n;
    // The icon line holds the five icon buttons as they stand; "shake" has a row of its own
    // below it, as it is drawn, so that keys reach "language" and "hand" too.
    out.grids["m"] = rows({{"music"},
                           {"sound"},
                           {"delay"},
                           {"grid", "wobble", "particles", "language", "hand"},
                           {"shake"},
                           {"contrast"},
                           {"restartask"},
                           {"return"}},
                          -340);
    return out;
}

// ---- The controls menu ---------------------------------------------------------------------

// The first `count` characters of a UTF-8 text, never cut inside one.
std::string firstcharacters(const std::string& text, size_t count) {
    // Counts characters by their first bytes. For "aéb" and a count of 2 the scan passes a, the
    // two bytes of é, and stops at b, so the cut falls at byte 3 and returns "aé".
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The cut happens only when a character beyond the count begins, so a text with exactly
        // that many is returned whole.
        if (chars++ == count) return text.substr(0, i);
    }
    return text;
}

// The host's answer has three cases: no value for no gamepad, false for one without a known
// profile, true for one whose name can be shown.
std::string padline() {
    const std::optional<bool> pad = host_profilefound();
    if (!pad) return langtext("controls_noconnectedgamepad");
    if (!*pad) return langtext("controls_unknowngamepad");
    std::string name = firstcharacters(host_gamepadname(), 25);
    // Only the letters A to Z are lowered; the bytes of longer UTF-8 characters lie outside that
    // range and stay as they are.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return langtext("controls_gamepadname") + " " + name;
}

void drawcontrols(const std::string& menu, const std::string& group) {
    const double f = tile(), cx = centrex();
    writetext(langtext("controls_setup"), 0, cx, 3 * f, menu, centred());
    writetext(padline(), 0, cx, 4 * f, menu, centred());
    const ButtonOptions plain = ingroup(group);
    const auto button = [&](const char* func, const char* label, double y, const ButtonOptions& o) {
        createbutton(func, cx, y, 2, 16, 1, langtext(label), menu, o);
    };
    button("detect", "controls_detectgamepad", 6 * f, plain);
    button("gamepad", "controls_gamepadsetup", 8 * f, plain);
    button("default_gamepad", "controls_defaultgamepad", 9 * f, plain);
    // The toggle is lit when the gamepad is disabled. Without the record it is drawn as not
    // disabled.
    const bool off = g_load.generaldata4 && g_load.generaldata4->values[DISABLEGAMEPAD] == 1;
    button("disable_gamepad", "controls_disablegamepad_off", 10 * f,
           coloured(group, gettoggle(off ? "1" : "0")));
    button("keyboard", "controls_keysetup", 11.5 * f, plain);
    button("default_keyboard", "controls_defaultkey", 12.5 * f, plain);
    button("return", "return", 14.5 * f, plain);
}

// One cell a row, for menus whose buttons stand in a single column.
CursorGrid column(std::vector<std::string> funcs) {
    CursorGrid g;
    for (auto& f : funcs)
        g.push_back(CursorRow({CursorCell(f)}));
    return g;
}

// ---- The key configuration menus -------------------------------------------------------------

std::string actionlabel(const std::string& action) {
    // Only "restart" has its text under another id; the other actions are their own text ids.
    return action == "restart" ? "controls_restart" : action;
}

// The actions that have a second binding, in the order of their lines.
std::vector<std::string> pairedactions(bool gamepad) {
    // A gamepad binds movement as one action, where the keyboard needs four, so it has five lines
    // instead of eight.
    if (gamepad) return {"move", "idle", "undo", "restart", "confirm"};
    return {"right", "up", "left", "down", "idle", "undo", "restart", "confirm"};
}

// The lines of a binding menu, each with its buttons (when `buttons`) and the icons of their
// bindings.
void drawbindinglines(bool gamepad, const std::string& menu, const std::string& group,
                      bool buttons) {
    // Both passes go through the same positions, so icons drawn alone land beside the buttons
    // already there. The second binding of an action is named by appending "2", as in "undo2", for
    // the button and the icon alike.
    const double f = tile(), cx = centrex();
    const ButtonOptions plain = ingroup(group);
    if (buttons) createbutton("return", cx, 3 * f, 2, 16, 1, langtext("return"), menu, plain);
    double y = 5 * f;
    // The five gamepad lines are spread wider: 5 x 1.4 puts "pause" at 12 tiles, while the eight
    // keyboard lines with their two small gaps put it at 13.4.
    const double step = gamepad ? 1.4 * f : f;
    for (const std::string& action : pairedactions(gamepad)) {
        // A small gap sets the four directions apart from the other keys; a second one follows
        // before "pause".
        if (!gamepad && action == "idle") y += 0.2 * f;
        const std::string label = langtext(actionlabel(action));
        if (buttons) createbutton(action, cx - 7 * f, y, 2, 6, 1, label, menu, plain);
        createcontrolicon(action, gamepad, cx - 3 * f, y, group);
        if (buttons) createbutton(action + "2", cx + 3 * f, y, 2, 6, 1, label + " 2", menu, plain);
        createcontrolicon(action + "2", gamepad, cx + 7 * f, y, group);
        y += step;
    }
    if (!gamepad) y += 0.2 * f;
    // "pause" has a single binding, so it stands alone in the middle and has no "2".
    if (buttons) createbutton("pause", cx - f, y, 2, 8, 1, langtext("pause"), menu, plain);
    createcontrolicon("pause", gamepad, cx + 4 * f, y, group);
}

void drawbindings(bool gamepad, const std::string& menu, const std::string& group) {
    drawbindinglines(gamepad, menu, group, true);
}

// Closing a waiting screen clears the control icons with every menu close; the binding
// menu uncovered gets its icons back, showing the bindings as they now stand.
void closewaiting(bool gamepad) {
    // The screen has to be closed first, because the name read next must be that of the menu
    // underneath.
    closemenu();
    const std::string menu = currentmenu();
    // If some other menu lies underneath there are no binding lines to restore.
    if (menu != (gamepad ? "gamepad" : "keyboard")) return;
    // Looks for icons that are still there, so that a second set is not laid over them.
    bool shown = false;
    for (ObjectId id : host_getbuttongroup("KeyConfigButton"))
        if (const ObjectRecord* r = getobject(id); r && r->className == "ControlIcon") shown = true;
    // Passing false draws the icons without creating the buttons a second time.
    if (!shown) drawbindinglines(gamepad, menu, "KeyConfigButton", false);
    updatecontrolicons(gamepad);
}

// Mirrors drawbindinglines: return, a pair of cells for each action, then pause. That makes 7 rows
// for the gamepad and 10 for the keyboard.
CursorGrid bindinggrid(bool gamepad) {
    CursorGrid g{CursorRow({CursorCell("return")})};
    for (const std::string& action : pairedactions(gamepad))
        g.push_back(CursorRow({CursorCell(action), CursorCell(action + "2")}));
    g.push_back(CursorRow({CursorCell("pause")}));
    return g;
}

void drawwaiting(const std::string& menu) {
    writetext(langtext("controls_pressany"), 0, centrex(), g_load.screenh / 2.0, menu, centred());
}

// Adapts a two-argument draw function to the enter signature; the first argument and the extra are
// dropped. Without grids the entry gets no cursor structure.
MenuEntry entry(const std::string& group,
                std::function<void(const std::string&, const std::string&)> draw,
                std::optional<CursorGrids> grids) {
    MenuEntry e;
    e.button = group;
    e.enter = [draw](const std::string&, const std::string& name, const std::string& buttonid,
                     const MenuExtra&) { draw(name, buttonid); };
    e.structure = std::move(grids);
    return e;
}

// Stores the one grid under the default name, for menus that look the same in each edition.
CursorGrids written(CursorGrid g) {
    CursorGrids out;
    out.grids[DEFAULT_GRID] = std::move(g);
    return out;
}

// The action a waiting screen reads a binding for: the extra it was entered with.
std::string waitingfor(const std::string& screen) {
    // Asks for both the open menu and the newest extra to be this screen's, so an action left by
    // another menu is not picked up. An empty text means that nothing is waiting.
    if (currentmenu() != screen || g_menu.extras.empty()) return "";
    const auto& [name, extra] = g_menu.extras.back();
    return name == screen ? extra.text() : "";
}

bool isaction(const std::vector<std::string>& list, const std::string& func) {
    return std::find(list.begin(), list.end(), func) != list.end();
}

// Flips a toggle's stored value and shows the button's new state.
void fliptoggle(const std::string& func, ObjectId button) {
    // The new value comes from the store and not from the button's look, so the two cannot drift
    // apart over several presses.
    const std::string key = togglekey(func);
    const std::string value = gettoggle(stored(key)).state ? "0" : "1";
    // Must come before the tooltip is set below, because iconname reads the state back from the
    // store.
    host_store("settings", SETTINGS, key, value);
    updatebuttoncolour(button, value,
                       currentedition() == "m" ? iconpair(func) : std::vector<std::string>{});
    if (ObjectRecord* b = getobject(button); b && currentedition() == "m")
        b->strings[BUTTONTOOLTIP] = iconname(func);
}

} // namespace

// Reads and writes of a toggle both go through this, since "hand" is kept under another key than
// its func.
std::string togglekey(const std::string& func) {
    return func == "hand" ? "m_hand" : func;
}

void settingsmenus_install(MenuData& data) {
    // All grids are handed over together, keyed by edition.
    data.menufuncs["settings"] = entry("SettingsButton", drawsettings, settingsgrids());
    data.menufuncs["controls"] =
        entry("ControlsButton", drawcontrols,
              written(column({"detect", "gamepad", "default_gamepad", "disable_gamepad", "keyboard",
                              "default_keyboard", "return"})));
    // Both binding menus use the group "KeyConfigButton"; settingspress tells them apart by the
    // open menu.
    data.menufuncs["gamepad"] = entry(
        "KeyConfigButton", [](auto& m, auto& g) { drawbindings(true, m, g); },
        written(bindinggrid(true)));
    data.menufuncs["keyboard"] = entry(
        "KeyConfigButton", [](auto& m, auto& g) { drawbindings(false, m, g); },
        written(bindinggrid(false)));
    // The waiting screens have neither buttons nor a grid, and their group is not among those
    // routed below; they end through bindingkey or bindingpad.
    for (const char* screen : {"change_keyboard", "change_gamepad"})
        data.menufuncs[screen] = entry(
            "Change", [](auto& m, auto&) { drawwaiting(m); }, std::nullopt);
    for (const char* group : {"SettingsButton", "ControlsButton", "KeyConfigButton"})
        host_setbuttonroute(group, settingspress);
}

void settingsmenus_register() {
    menudata_addinstaller(settingsmenus_install);
}

// Returns true if the press was handled and false if the func means nothing in its group. "return"
// is dealt with first because the three groups share it.
bool settingspress(const std::string& func, const std::string& group, ObjectId button) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (group == "SettingsButton") {
        // Language opens a menu only if one named "languages" is installed; otherwise the press
        // falls through the checks below and comes back unhandled.
        if (func == "controls" || (func == "language" && menufuncs_find("languages"))) {
            submenu(func == "language" ? "languages" : func);
            return true;
        }
        // A slider's knob moved: the host routes the bar with its new value.
        if (const ObjectRecord* bar = getobject(button);
            bar && sliderrow(func) && bar->className == "Editor_slider") {
            setslider(func, bar->values[SLIDER_CURR]);
            return true;
        }
        if (func == "zoom1" || func == "zoom2" || func == "zoom3") {
            // The last character is the button's number from 1 to 3. Button 1 stores "1", button 2
            // stores "0" and button 3 stores "2", which is what drawsettings expects.
            const int choice = func.back() - '0';
            host_store("settings", SETTINGS, "zoom", choice == 1 ? "1" : choice == 2 ? "0" : "2");
            makeselection({"zoom1", "zoom2", "zoom3"}, choice);
            return true;
        }
        // Covers the toggles of all editions, so some of these have no button in a given layout.
        const char* toggles[] = {"fullscreen", "grid",     "wobble",   "particles", "hand",
                                 "shake",      "contrast", "blinking", "restartask"};
        if (std::find(std::begin(toggles), std::end(toggles), func) != std::end(toggles)) {
            fliptoggle(func, button);
            return true;
        }
        return false;
    }
    if (group == "ControlsButton") {
        if (func == "gamepad" || func == "keyboard") {
            submenu(func);
        } else if (func == "detect") {
            // Entering the menu again draws it anew, and padline then asks the host for the
            // gamepad once more.
            changemenu("controls");
        } else if (func == "default_gamepad" || func == "default_keyboard") {
            host_defaultbindings(func == "default_gamepad" ? "gamepad" : "keyboard");
        } else if (func == "disable_gamepad" && g_load.generaldata4) {
            // Works directly on the record's value; anything other than 1 counts as enabled and
            // becomes 1. Without the record the press is unhandled.
            double& off = g_load.generaldata4->values[DISABLEGAMEPAD];
            off = off == 1 ? 0 : 1;
            updatebuttoncolour(button, off == 1 ? "1" : "0");
        } else {
            return false;
        }
        return true;
    }
    if (group == "KeyConfigButton") {
        const bool gamepad = currentmenu() == "gamepad";
        // Checked against the device's own list before the screen opens, so a func that is no
        // action of that device never becomes a pending binding.
        if (!isaction(controlnames[gamepad ? 1 : 0], func)) return false;
        // The func travels as the screen's extra, "2" included, and waitingfor reads it there when
        // the input arrives.
        submenu(gamepad ? "change_gamepad" : "change_keyboard", MenuExtra(func));
        return true;
    }
    return false;
}

void setslider(const std::string& func, double value) {
    const SliderRow* s = sliderrow(func);
    if (!s) return;
    // The clamped value goes to the store and to the knob alike: a "delay" of 25 is saved and
    // shown as 20.
    const double v = std::clamp(value, s->low, s->high);
    host_store("settings", SETTINGS, func, numbertext(v));
    // Searches by func instead of taking a button, so a caller without the bar can set the value
    // too.
    for (ObjectId id : host_getbuttongroup("SettingsButton"))
        if (ObjectRecord* r = getobject(id);
            r && r->className == "Editor_slider" && r->strings[BUTTONFUNC] == func)
            r->values[SLIDER_CURR] = v;
}

bool bindingkey(int keyid) {
    // The action is read before the screen closes, as it is held only in that screen's extra. With
    // nothing waiting, false leaves the key to the caller.
    const std::string action = waitingfor("change_keyboard");
    if (action.empty()) return false;
    host_setbinding("keyboard", action, std::to_string(keyid));
    // The binding is stored first because closing refreshes the icons, which are to show the new
    // key.
    closewaiting(false);
    return true;
}

// uncalled: a gamepad binding entry; the game reads no gamepad yet.
bool bindingpad(const std::string& input) {
    const std::string action = waitingfor("change_gamepad");
    if (action.empty()) return false;
    // The input is passed on as text, unlike the keyboard's number, which is turned into text
    // first; the order of storing and closing is the same.
    host_setbinding("gamepad", action, input);
    closewaiting(true);
    return true;
}

} // namespace rg
