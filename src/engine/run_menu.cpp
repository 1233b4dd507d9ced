#include "engine/run_menu.hpp"

#include "Editor/editor_tutorial.hpp"
#include "Editor/levelcodes.hpp"
#include "engine/buttons.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/letters.hpp"
#include "engine/progress.hpp"
#include "engine/run_packs.hpp"
#include "engine/settings.hpp"
#include "engine/sharingflow.hpp"
#include "host/editor.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/modsupport.hpp"
#include "level/syntax.hpp"
#include "menus/buttons.hpp"
#include "menus/dialogs.hpp"
#include "menus/frontmenus.hpp"
#include "menus/menu.hpp"
#include "worldmap/leveltree.hpp"
#include "worldmap/map.hpp"
#include "worldmap/mapcursor.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rg {

MenuHostState g_menuhost;

namespace {

const char* const INGAME = "ingame";

bool startswith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::optional<int> number(const std::string& s) {
    int n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return n;
}

// "click:PX:PY" as the window pixel, or nothing.
std::optional<std::pair<int, int>> clickpixel(const std::string& key) {
    if (!startswith(key, "click:")) return std::nullopt;
    const std::string rest = key.substr(6);
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto x = number(rest.substr(0, colon)), y = number(rest.substr(colon + 1));
    if (!x || !y || *x < 0 || *y < 0) return std::nullopt;
    return std::pair{*x, *y};
}

void setpaused(bool paused) {
    if (g_load.generaldata2) g_load.generaldata2->values[INPAUSEMENU] = paused ? 1 : 0;
}

// A menu opened afresh over the top one, its cursor on its first cell; the menu beneath keeps
// its own for the way back.
void open(const std::string& menu) {
    submenu(menu);
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 0;
    }
}

// The dialogs that draw no cursor grid of their own: the host's selector walks their buttons,
// a row per line of buttons, top to bottom and left to right.
bool selectormenu(const std::string& menu) {
    return menu == RESTART_CONFIRM_MENU || menu == LEVEL_CHOICE_MENU;
}

void buildselector() {
    const std::optional<MenuView> view = engine_menuview();
    if (!view) return;
    std::vector<const MenuButtonView*> shown;
    for (const MenuButtonView& b : view->buttons)
        shown.push_back(&b);
    std::stable_sort(shown.begin(), shown.end(), [](const auto* a, const auto* b) {
        return std::lround(a->y) != std::lround(b->y) ? a->y < b->y : a->x < b->x;
    });
    CursorGrid grid;
    long rowy = 0;
    for (const MenuButtonView* b : shown) {
        if (grid.empty() || std::lround(b->y) != rowy)
            grid.push_back(CursorRow({CursorCell(b->func)}));
        else
            grid.back().cells.emplace_back(b->func);
        rowy = std::lround(b->y);
    }
    buildmenustructure(grid);
    g_menuhost.selector = menu_top();
    keepcursorin(grid);
}

// The restart question over play or the pause menu; the cursor starts on no.
void askrestart() {
    open(RESTART_CONFIRM_MENU);
    buildselector();
    findmenupos("no");
}

// Escape in a menu: its escape button when it names one; the pause menu resumes play; any
// other menu over another one is closed. The title menu stays.
void escape() {
    if (engine_pressescape() || sharing_holdsescape(menu_top())) return;
    if (menu_top() == PAUSE_MENU) {
        closemenu();
        setpaused(false);
    } else if (g_menu.menu.size() > 1 && menu_top() != MAIN_MENU) {
        closemenu();
    }
}

// The room is emptied when play leaves for the title menu.
void leaveplay() {
    g_progress = {};
    // A level from the custom lists is no longer being played.
    if (g_load.editor) g_load.editor->values[INEDITOR] = 0;
    clearunits();
    host_loop("clear", 1);
    engine().events.clear();
}

bool mainpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "continue") {
        const std::string slot = host_read("settings", "savegame", "slot");
        const std::string pack =
            main_continuepack(host_read("settings", "savegame", "world"), slot);
        if (!pack.empty())
            packs_begin(pack, std::clamp(number(slot).value_or(0), 0, SAVE_SLOTS - 1));
    } else if (func == "start") {
        packs_openstart();
    } else if (func == "custom") {
        packs_opencustom();
    } else if (func == "settings") {
        submenu("settings");
    } else if (func == "editor") {
        if (menufuncs_find("editor_start")) changemenu("editor_start");
    } else if (func == "credits") {
        submenu(CREDITS_MENU);
    } else if (func == "quit") {
        g_menuhost.quit = true;
    } else {
        host_print("The title menu's \"" + func + "\" leads nowhere yet");
        return false;
    }
    return true;
}

// "return" leaves the level for the map above it in the level tree.
void returntomap() {
    if (g_progress.active && g_map.leveltree.size() > 1) {
        uplevel();
        progress_switchlevel();
    }
}

bool pausepress(const std::string& func, const std::string&, ObjectId) {
    if (func == "settings") {
        submenu("settings");
        return true;
    }
    if (func == "returnmain") {
        setpaused(false);
        leaveplay();
        collapsemenu(MAIN_MENU);
        return true;
    }
    if (func == "return" && g_load.editor && g_load.editor->values[INEDITOR] == 3) {
        packs_returntolist();
        return true;
    }
    // In test play the return leads back to the editing screen, the level as it was made.
    if (func == "return" && g_editorhost.testing) {
        editor_endtest();
        return true;
    }
    if (func == "report") return sharing_reportpress();
    if (func == "restart") {
        askrestart();
        return true;
    }
    if (func != "resume" && func != "return") {
        host_print("The pause menu's \"" + func + "\" leads nowhere yet");
        return false;
    }
    // The others go back to play first.
    closemenu();
    setpaused(false);
    if (func == "return") returntomap();
    return true;
}

// The restart question: yes restarts the level and play goes on (from the pause menu too),
// no goes back to where it was asked.
bool restartpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "no") {
        closemenu();
        if (menu_top() == INGAME) setpaused(false);
        return true;
    }
    if (func != "yes") return false;
    closemenu();
    if (menu_top() == PAUSE_MENU) closemenu();
    setpaused(false);
    command("restart");
    return true;
}

// The touch edition's tutorial pages: ok on the first leads to the second, ok on the second
// to the title menu, and the backdrop goes with them.
bool tutorialpress(const std::string& func, const std::string& group, ObjectId) {
    if (func != "ok") return false;
    closemenu();
    if (group == MOBILE_TUTO_GROUPS[0] && menufuncs_find(MOBILE_TUTO_MENUS[1])) {
        open(MOBILE_TUTO_MENUS[1]);
        return true;
    }
    // Seen to the end: the next starts go straight to the title menu.
    host_store("settings", "settings", MOBILE_TUTORIAL_KEY, "1");
    g_menuhost.backdrop = false;
    host_menubackground(0);
    return true;
}

bool creditspress(const std::string& func, const std::string&, ObjectId) {
    if (func != "return") return false;
    closemenu();
    return true;
}

// What is left of a slide's offset after each frame.
constexpr double SLIDE_EASE = 0.8;

// Pixels the credits lines rise each frame.
constexpr double CREDITS_SPEED = 1;

// The credits lines rise; once the last one has left the top of the screen they start again
// from below.
void scrollcredits() {
    Engine& e = engine();
    bool shown = false;
    const double top = -(g_load.f_tilesize > 0 ? g_load.f_tilesize : 24);
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        ObjectRecord* r = e.objects.get(id);
        if (!r || r->strings[LETTER_GROUP] != CREDITS_MENU) continue;
        if (r->className != "Letter" && r->className != "Hud_customtext") continue;
        // The return button's label is in the group too, and stays on its button.
        if (r->values[LETTER_OWNER] != 0) continue;
        r->y -= CREDITS_SPEED;
        r->values[LETTER_Y] = r->y;
        shown = shown || r->y > top;
    }
    if (!shown) {
        host_letterclear(CREDITS_MENU);
        credits_write();
    }
}

void installroutes() {
    host_setbuttonroute(RESTART_CONFIRM_GROUP, restartpress);
    for (const char* group : MOBILE_TUTO_GROUPS)
        host_setbuttonroute(group, tutorialpress);
    host_setbuttonroute(CREDITS_GROUP, creditspress);
    host_setbuttonroute(MAIN_GROUP, mainpress);
    host_setbuttonroute(PAUSE_GROUP, pausepress);
}

// The language the player chose last, when it is still there.
void loadlanguage() {
    const std::string code = host_read("settings", "settings", "language");
    if (code.empty() || !g_load.generaldata) return;
    for (const LanguageChoice& l : languages())
        if (l.code == code) g_load.generaldata->strings[LANG] = code;
}

} // namespace

std::optional<std::string> menu_edition(const std::string& name) {
    if (name == "1" || name.empty()) return std::string();
    for (const char* code : {"n", "m", "promo", "debug"})
        if (name == code) return std::string(code);
    return std::nullopt;
}

void menu_setedition(const std::string& code) {
    if (g_load.generaldata) g_load.generaldata->strings[BUILD] = code;
}

bool menu_knownkey(const std::string& key) {
    if (key == "escape") return true;
    if (startswith(key, "type:")) return key.size() > 5;
    return clickpixel(key).has_value();
}

std::string menu_top() {
    return currentmenu();
}

bool menu_open() {
    return menufuncs_find(menu_top()) != nullptr;
}

bool menu_answer(const std::string& typed) {
    if (!g_menuhost.textentry) return false;
    // A copy: the answer may ask the next question, which replaces the entry.
    const auto entry = g_menuhost.textentry;
    entry(typed);
    do_mod_hook("text_input_ok", {sanitizetext(typed, std::nullopt)});
    return true;
}

bool menu_paused() {
    return g_load.generaldata2 && g_load.generaldata2->values[INPAUSEMENU] != 0;
}

bool menu_playkey(const RunKey& key) {
    const std::string& k = key.key;
    if (startswith(k, "type:")) {
        // Typed text goes to the open text entry; on a key binding's waiting screen it names
        // the key to bind ("U", "Right", "Space").
        if (!menu_answer(k.substr(5))) settings_capturekey(k.substr(5));
        return true;
    }
    if (const auto at = clickpixel(k)) {
        const auto [w, h] = menu_headlesswindow();
        const auto [x, y] = menu_windowtoscreen(at->first, at->second, w, h);
        menu_click(x, y);
        return true;
    }
    const bool escapekey = k == "escape" || k == "pause";
    if (!menu_open()) {
        g_menuhost.selector.clear();
        // The restart key restarts at once, unless the player asked to be asked first.
        if (k == "restart" && host_read("settings", "settings", "restartask") == "1" &&
            menu_top() == INGAME && engine_currentlevel() && !progress_pending()) {
            setpaused(true);
            askrestart();
            return true;
        }
        if (!escapekey) return false;
        // Escape in play pauses it; a cutscene, a win being played out or an empty stack has
        // nothing to pause.
        if (menu_top() == INGAME && engine_currentlevel() && !progress_pending()) {
            setpaused(true);
            submenu(PAUSE_MENU);
        }
        return true;
    }
    if (key.player != 1) return true;
    if (selectormenu(menu_top()) && g_menuhost.selector != menu_top()) buildselector();
    if (escapekey)
        escape();
    else if (k == "select")
        engine_presscursor();
    else if (k == "right")
        engine_movemenucursor(1, 0);
    else if (k == "left")
        engine_movemenucursor(-1, 0);
    else if (k == "up")
        engine_movemenucursor(0, -1);
    else if (k == "down")
        engine_movemenucursor(0, 1);
    return true;
}

void menu_install() {
    g_menuhost = {};
    installroutes();
    frontmenus_register();
    packs_install();
    sharingscreens_register();
    loadlanguage();
}

void menu_start() {
    menu_install();
    changemenu(MAIN_MENU);
    // The first start on the touch edition shows how it is played, over the title menu.
    if (currentedition() == "m" && host_read("settings", "settings", MOBILE_TUTORIAL_KEY) != "1" &&
        menufuncs_find(MOBILE_TUTO_MENUS[0])) {
        g_menuhost.backdrop = true;
        open(MOBILE_TUTO_MENUS[0]);
    }
}

bool menu_backdrop() {
    return g_menuhost.backdrop && menu_open();
}

void menu_frame() {
    if (menu_top() == CREDITS_MENU) scrollcredits();
    packs_frame();
    // A menu that slides in starts its sliding parts off by its slide offsets, which shrink
    // to nothing over a few frames.
    if (ObjectRecord* e2 = g_load.editor2)
        for (int slot : {MENU_XOFFSET, MENU_YOFFSET}) {
            double& offset = e2->values[slot];
            offset = std::abs(offset) < 1 ? 0 : offset * SLIDE_EASE;
        }
    // The undo and restart hint shows while the level being played has no YOU left, and
    // goes once there is one again (an undo, a restart) or play is left. A map played with
    // its cursors, a win being played out or an unlock is not stuck.
    const bool stuck = menu_top() == INGAME && engine_currentlevel() && g_load.generaldata2 &&
                       g_load.generaldata2->values[NOPLAYER] == 1 && !progress_pending() &&
                       !engine_unlockpending() && mapcursors().empty();
    if (stuck != g_menuhost.undohint) {
        g_menuhost.undohint = stuck;
        undotooltip(stuck ? 1 : 0);
    }
}

std::vector<std::vector<std::string>> gridrows(const CursorGrid& grid) {
    std::vector<std::vector<std::string>> rows;
    for (const CursorRow& row : grid) {
        std::vector<std::string> funcs;
        for (const CursorCell& cell : row.cells)
            funcs.push_back(cell.func);
        rows.push_back(std::move(funcs));
    }
    return rows;
}

std::vector<std::vector<std::string>> menu_gridrows() {
    const CursorGrid* grid = menudata_grid(menu_top(), currentedition());
    return grid ? gridrows(*grid) : std::vector<std::vector<std::string>>{};
}

void menu_click(double x, double y) {
    // A tutorial's slides take clicks also where they stand over no menu.
    if (menu_open() || tutorial_running()) engine_pressat(x, y);
}

ScreenPlace menu_screenplace(int w, int h) {
    // The status line's height as the window draws it.
    const int status = std::clamp(h / 24, 14, 30);
    const double sw = std::max(g_load.screenw, 1), sh = std::max(g_load.screenh, 1);
    ScreenPlace p;
    p.scale = std::max(0.01, std::min(w / sw, (h - status) / sh));
    p.left = (w - sw * p.scale) / 2;
    p.top = std::max(0.0, (h - status - sh * p.scale) / 2);
    return p;
}

std::pair<int, int> menu_headlesswindow() {
    const int sw = std::max(g_load.screenw, 1), sh = std::max(g_load.screenh, 1);
    // The status line's height depends on the window's: the smallest window whose part above
    // the status line is the whole screen.
    int h = sh + 14;
    while (h - std::clamp(h / 24, 14, 30) < sh)
        ++h;
    return {sw, h};
}

std::pair<double, double> menu_windowtoscreen(int px, int py, int w, int h) {
    const ScreenPlace p = menu_screenplace(w, h);
    return {(px - p.left) / p.scale, (py - p.top) / p.scale};
}

nlohmann::json menujson() {
    const std::optional<MenuView> view = engine_menuview();
    if (!view || !menu_open()) return nullptr;
    nlohmann::json buttons = nlohmann::json::array();
    for (const MenuButtonView& b : view->buttons) {
        nlohmann::json button = {{"name", b.name},
                                 {"func", b.func},
                                 {"label", b.label},
                                 {"x", static_cast<int>(std::lround(b.x))},
                                 {"y", static_cast<int>(std::lround(b.y))},
                                 {"disabled", b.disabled},
                                 {"selected", b.selected}};
        if (b.value) {
            button["value"] = *b.value;
            button["min"] = b.minimum;
            button["max"] = b.maximum;
        }
        if (b.icon) button["icon"] = biconname(*b.icon);
        buttons.push_back(std::move(button));
    }
    nlohmann::json cursor = nullptr;
    if (view->cursor) cursor = {view->cursor->x, view->cursor->y};
    return {{"stack", view->stack},
            {"buttons", buttons},
            {"cursor", cursor},
            {"cursorfunc", view->cursor ? view->cursor->func : ""},
            {"backdrop", menu_backdrop()},
            // A text entry waits for typed text (type:TEXT) over this menu.
            {"textentry", static_cast<bool>(g_menuhost.textentry)},
            {"screen", {{"width", g_load.screenw}, {"height", g_load.screenh}}}};
}

nlohmann::json textsjson() {
    nlohmann::json out = nlohmann::json::array();
    for (const ShownText& t : engine_shown_texts())
        out.push_back({{"text", t.text},
                       {"x", static_cast<int>(std::lround(t.x))},
                       {"y", static_cast<int>(std::lround(t.y))},
                       {"group", t.group}});
    return out;
}

} // namespace rg
