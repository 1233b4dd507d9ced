#include "engine/run_packs.hpp"

#include "Editor/levelcodes.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/progress.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "host/names.hpp"
#include "level/clears.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/random.hpp"
#include "level/stores.hpp"
#include "menus/customlevels.hpp"
#include "menus/dialogs.hpp"
#include "menus/frontmenus.hpp"
#include "menus/menu.hpp"
#include "menus/packfile.hpp"
#include "menus/packmenus.hpp"
#include "menus/text.hpp"
#include "worldmap/map.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace rg {

namespace {

// A slot's name entry: its kind of text entry (cleaned of path and code characters) and its
// length in characters, which the settings check holds a stored name to as well, so a longer
// one would be lost at the next start.
constexpr int SLOTNAME_ENTRY = 15;
constexpr size_t SLOTNAME_CHARS = 16;

// The text cut to at most `limit` characters (never inside one).
std::string firstchars(const std::string& text, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && chars++ == limit) return text.substr(0, i);
    }
    return text;
}

ObjectRecord* gd() {
    return g_load.generaldata;
}

void setslot(int slot) {
    if (g_load.generaldata2) g_load.generaldata2->values[SAVESLOT] = std::clamp(slot, 0, 2);
}

bool forgetmode() {
    return g_load.editor && g_load.editor->values[STATE] == 1;
}

void setforget(bool on) {
    if (g_load.editor) g_load.editor->values[STATE] = on ? 1 : 0;
}

// The pack folder or level id a list button stands for, kept on the button itself.
std::string buttonname(ObjectId button) {
    const ObjectRecord* r = getobject(button);
    return r ? r->strings[BUTTONNAME] : "";
}

// A screen opened afresh starts with the cursor on its first button.
void open(const std::string& menu, const MenuExtra& extra = {}) {
    if (g_load.editor2) {
        g_load.editor2->values[MENU_XPOS] = 0;
        g_load.editor2->values[MENU_YPOS] = 0;
    }
    submenu(menu, extra);
}

// The top menu drawn again, as after a change it shows.
void redraw() {
    const std::string top = currentmenu();
    if (!top.empty()) changemenu(top);
}

// Back to the menu beneath, drawn again.
void closeandredraw() {
    closemenu();
    redraw();
}

// The next typed text names the current slot.
void asksslotname() {
    g_menuhost.textentry = [](const std::string& typed) {
        g_menuhost.textentry = nullptr;
        host_store("settings", "slotnames", std::to_string(currentslot()),
                   firstchars(sanitizetext(typed, SLOTNAME_ENTRY), SLOTNAME_CHARS));
        redraw();
    };
}

// The menus a pack was started from (bottom first, the title menu and the intro question
// left out), for the way back from the root of its level tree.
std::vector<std::pair<std::string, MenuExtra>> g_startmenus;

void rememberstartmenus() {
    g_startmenus.clear();
    for (const auto& entry : g_menu.extras)
        if (entry.first != MAIN_MENU && entry.first != WATCH_INTRO_MENU &&
            std::find(g_menu.menu.begin(), g_menu.menu.end(), entry.first) != g_menu.menu.end())
            g_startmenus.push_back(entry);
}

// The menus make way for play of the pack in the current slot, with or without its intro.
void startplay(const std::string& pack, bool intro) {
    rememberstartmenus();
    setforget(false);
    if (g_load.editor) g_load.editor->values[INEDITOR] = 0;
    collapsemenu(MAIN_MENU);
    changemenu("ingame");
    std::string error;
    if (!progress_startpack(pack, currentslot(), error, intro)) {
        host_alert(error);
        changemenu(MAIN_MENU);
    }
}

void playpack(std::string pack) {
    // The "m" edition lists the main pack's twin first; without a twin of its own it plays
    // the main pack.
    const std::string main = gd() ? gd()->strings[BASEWORLD] : "";
    if (pack == main + "_m" && !host_findfile(worlddatapath(pack))) pack = main;
    packs_begin(pack, currentslot());
}

// The pack the intro question was asked for.
std::string askedpack() {
    for (auto it = g_menu.extras.rbegin(); it != g_menu.extras.rend(); ++it)
        if (it->first == WATCH_INTRO_MENU) return it->second.text();
    return "";
}

// Yes plays the intro and then the first level, no goes straight to the first level, cancel
// goes back to where the pack was chosen.
bool intropress(const std::string& func, const std::string&, ObjectId) {
    if (func == "cancel") {
        closemenu();
        return true;
    }
    if (func != "yes" && func != "no") return false;
    const std::string pack = askedpack();
    if (pack.empty()) {
        closemenu();
        return true;
    }
    startplay(pack, func == "yes");
    return true;
}

// Sections of the bound save file erased one by one, each only as the erase guard allows.
size_t erasesections(const std::function<bool(const std::string&)>& wanted) {
    const StoreDocument* doc = savedocument();
    if (!doc) return 0;
    size_t erased = 0;
    for (const std::string& section : doc->sections()) {
        if (!wanted(section)) continue;
        if (!checkerasesafety("[" + section + "]").first) continue;
        host_deletesave_group(section);
        ++erased;
    }
    return erased;
}

bool packspress(const std::string& func, const std::string&, ObjectId button) {
    if (func == "return") {
        setforget(false);
        closemenu();
    } else if (func == "slot_change") {
        open(SLOTS_MENU);
    } else if (func == "slot_rename") {
        asksslotname();
    } else if (func == "remove") {
        setforget(!forgetmode());
        redraw();
    } else if (const std::string pack = buttonname(button); !pack.empty()) {
        if (forgetmode())
            open(PACK_DELETE_MENU, pack);
        else
            playpack(pack);
    } else {
        return false;
    }
    return true;
}

int slotofbutton(const std::string& func) {
    const char* ids[] = {"s1", "s2", "s3", "0qo", "1qo", "2qo", "1", "2", "3"};
    for (int i = 0; i < 9; ++i)
        if (func == ids[i]) return i % 3;
    return -1;
}

bool slotspress(const std::string& func, const std::string& group, ObjectId) {
    if (func == "return") {
        closemenu();
        return true;
    }
    if (func == "erase" && group == SLOTS_GROUP) {
        open(SLOTS_ERASE_MENU);
        return true;
    }
    const int slot = slotofbutton(func);
    if (slot < 0) return false;
    if (group == SLOTS_ERASE_GROUP) {
        open(ERASE_CONFIRM_MENU, slot);
        return true;
    }
    setslot(slot);
    closeandredraw();
    return true;
}

// The slot an erase confirmation stands for: the one it was opened with.
int confirmedslot() {
    for (auto it = g_menu.extras.rbegin(); it != g_menu.extras.rend(); ++it)
        if (it->first == ERASE_CONFIRM_MENU) return static_cast<int>(it->second.number(-1));
    return -1;
}

bool eraseconfirmpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "yes") {
        const int slot = confirmedslot();
        if (slot >= 0 && slot < SAVE_SLOTS) packs_eraseslot(slot);
        closeandredraw();
        return true;
    }
    if (func == "no") {
        closemenu();
        return true;
    }
    return false;
}

bool hubpress(const std::string& func, const std::string&, ObjectId) {
    if (func == "return") {
        closemenu();
    } else if (func == "customlevels_play_single" || func == "customlevels_play_pack") {
        // The lists read the marks and totals of the current slot.
        host_setfile("save", slotfile(currentslot()));
        open(func == "customlevels_play_single" ? SINGLE_MENU : CUSTOMPACKS_MENU);
    } else if (func == "customlevels_play_get" || func == "customlevels_play_getlist") {
        const std::string menu =
            func == "customlevels_play_get" ? "playlevels_getmenu" : "playlevels_getlist";
        if (menufuncs_find(menu)) open(menu);
    } else if (func == "slot_change") {
        open(SLOTS_PLAY_MENU);
    } else if (func == "customlevels_play_changename") {
        asksslotname();
    } else if (func == "customlevels_play_eraseslot") {
        open(HUB_ERASE_MENU);
    } else {
        return false;
    }
    return true;
}

bool listspress(const std::string& func, const std::string&, ObjectId button) {
    if (func == "return") {
        setforget(false);
        closemenu();
        return true;
    }
    if (func == "remove") {
        setforget(!forgetmode());
        redraw();
        return true;
    }
    const std::string name = buttonname(button);
    if (name.empty()) return false;
    const bool singles = currentmenu() == SINGLE_MENU;
    if (forgetmode()) {
        open(singles ? SINGLE_DELETE_MENU : PACK_DELETE_MENU, name);
        return true;
    }
    if (!singles) {
        playpack(name);
        return true;
    }
    std::string error;
    if (!packs_playsingle(name, error)) host_alert(error);
    return true;
}

// The name a confirmation was opened with.
std::string confirmedname(const std::string& menu) {
    for (auto it = g_menu.extras.rbegin(); it != g_menu.extras.rend(); ++it)
        if (it->first == menu) return it->second.text();
    return "";
}

// A single level deleted: its files in the player's folder (the shipped ones stay).
void deletesingle(const std::string& id) {
    if (!is_safe_name(id)) return;
    for (const char* ext : {".l", ".ld", ".png"}) {
        const auto path = resolve_game_path("Data/Worlds/levels/" + id + ext, true);
        std::error_code ec;
        if (path) std::filesystem::remove(*path, ec);
    }
    host_alert("Single level " + id + " deleted from the player's folder");
}

bool deletepress(const std::string& func, const std::string& group, ObjectId) {
    if (func != "yes" && func != "no") return false;
    const std::string menu = currentmenu();
    if (func == "yes") {
        if (group == HUB_ERASE_GROUP) {
            packs_eraseslot(currentslot());
        } else if (group == SINGLE_DELETE_GROUP) {
            deletesingle(confirmedname(menu));
        } else {
            host_setfile("save", slotfile(currentslot()));
            packs_forgetpack(confirmedname(menu));
        }
    }
    if (func == "yes" && group != HUB_ERASE_GROUP) setforget(false);
    if (func == "yes")
        closeandredraw();
    else
        closemenu();
    return true;
}

// Frames since a single custom level was won, 0 while none is: the win shows as long as a
// pack's does, then play goes back to the list.
int g_singlewin = 0;

// Frames since test play in the editor reached its end, 0 while it has not: an END (the end
// without credits) shows as long as a win, a LEVEL IS X leaves the level on the next frame;
// then the level maker is back in the editor.
int g_testend = 0;

bool hasevent(size_t mark, const std::string& name) {
    const auto& ev = engine().events;
    return std::find(ev.begin() + static_cast<long>(std::min(mark, ev.size())), ev.end(), name) !=
           ev.end();
}

} // namespace

void packs_install() {
    g_singlewin = 0;
    g_startmenus.clear();
    packmenus_register();
    customlevels_register();
    dialogs_register();
    host_setbuttonroute(PACKS_GROUP, packspress);
    for (const char* group : {SLOTS_GROUP, SLOTS_ERASE_GROUP, SLOTS_PLAY_GROUP})
        host_setbuttonroute(group, slotspress);
    host_setbuttonroute(ERASE_CONFIRM_GROUP, eraseconfirmpress);
    host_setbuttonroute(WATCH_INTRO_GROUP, intropress);
    host_setbuttonroute(HUB_GROUP, hubpress);
    host_setbuttonroute(LISTS_GROUP, listspress);
    for (const char* group : {HUB_ERASE_GROUP, SINGLE_DELETE_GROUP, PACK_DELETE_GROUP})
        host_setbuttonroute(group, deletepress);
}

void packs_begin(const std::string& pack, int slot) {
    setslot(slot);
    if (progress_playsintro(pack, currentslot()) && menufuncs_find(WATCH_INTRO_MENU)) {
        open(WATCH_INTRO_MENU, pack);
        return;
    }
    startplay(pack, true);
}

void packs_openstart() {
    setforget(false);
    open(currentedition() == "m" ? PACKS_MENU_M : PACKS_MENU);
}

void packs_opencustom() {
    setforget(false);
    host_setfile("save", slotfile(currentslot()));
    open(HUB_MENU);
}

size_t packs_eraseslot(int slot) {
    if (slot < 0 || slot >= SAVE_SLOTS) return 0;
    if (savefile_damaged(slot)) {
        host_alert("Save slot " + std::to_string(slot) +
                   " is damaged; it is not erased, so nothing in it is lost unseen");
        return 0;
    }
    host_setfile("save", slotfile(slot));
    const size_t erased = erasesections([](const std::string&) { return true; });
    host_setfile("save", savefilepath(-1));
    return erased;
}

size_t packs_forgetpack(const std::string& pack) {
    if (!is_safe_name(pack)) return 0;
    return erasesections(
        [&](const std::string& s) { return s == pack || s.rfind(pack + "_", 0) == 0; });
}

bool packs_playsingle(const std::string& id, std::string& error) {
    const auto path = is_safe_name(id)
                          ? resolve_game_path("Data/Worlds/levels/" + id + ".ld", false)
                          : std::nullopt;
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) {
        error = "No single level named \"" + id + "\"";
        return false;
    }
    auto level = readlevel(*path, error);
    if (!level) return false;
    level->pack = SINGLE_LEVELS;
    level->level = id;
    g_progress = {};
    setforget(false);
    // The menus make way for play: their buttons, letters and thumbnails go with them.
    collapsemenu(MAIN_MENU);
    changemenu("ingame");
    host_setfile("save", slotfile(currentslot()));
    // Played from the custom level list: the pause menu offers the way back to it.
    if (g_load.editor) g_load.editor->values[INEDITOR] = 3;
    if (gd()) gd()->strings[LEVELNUMBER_NAME] = "";
    const std::string code = level->ld.get("general", "levelcode");
    engine_playlevel(*level);
    sharing_playsonline(code);
    return true;
}

void packs_backtomenu() {
    const std::string pack = g_progress.pack;
    g_progress = {};
    clearunits();
    host_loop("clear", 1);
    if (g_load.generaldata2) g_load.generaldata2->values[INPAUSEMENU] = 0;
    collapsemenu(MAIN_MENU);
    for (const auto& [menu, extra] : g_startmenus) {
        // The custom lists read the marks and totals of the current slot.
        if (menu == HUB_MENU || menu == CUSTOMPACKS_MENU)
            host_setfile("save", slotfile(currentslot()));
        open(menu, extra);
    }
    // The cursor stands on the pack just left.
    for (ObjectId id :
         host_getbuttongroup(currentmenu() == CUSTOMPACKS_MENU ? LISTS_GROUP : PACKS_GROUP))
        if (const ObjectRecord* b = getobject(id); b && b->strings[BUTTONNAME] == pack) {
            findmenupos(b->strings[BUTTONFUNC]);
            break;
        }
}

void packs_returntolist() {
    g_singlewin = 0;
    const std::string level = gd() ? gd()->strings[CURRLEVEL] : "";
    g_progress = {};
    clearunits();
    host_loop("clear", 1);
    engine().events.clear();
    if (g_load.editor) g_load.editor->values[INEDITOR] = 0;
    if (g_load.generaldata2) g_load.generaldata2->values[INPAUSEMENU] = 0;
    collapsemenu(MAIN_MENU);
    packs_opencustom();
    if (g_load.editor3) g_load.editor3->strings[PREVLEVELFILE] = level;
    open(SINGLE_MENU);
    // The cursor stands on the level just left.
    for (ObjectId id : host_getbuttongroup(LISTS_GROUP))
        if (const ObjectRecord* b = getobject(id);
            b && !level.empty() && b->strings[BUTTONNAME] == level) {
            findmenupos(b->strings[BUTTONFUNC]);
            break;
        }
}

void packs_testendturn(size_t eventmark) {
    if (!g_editorhost.testing || g_testend != 0) return;
    if (hasevent(eventmark, "end_single"))
        g_testend = 1;
    else if (hasevent(eventmark, "levelconversion"))
        g_testend = WIN_FRAMES - 1;
}

void packs_endturn(size_t eventmark) {
    if (g_progress.active || !gd() || gd()->strings[WORLD] != SINGLE_LEVELS) return;
    if (!g_load.editor || g_load.editor->values[INEDITOR] != 3) return;
    if (!hasevent(eventmark, "win")) return;
    host_store("save", "levels", gd()->strings[CURRLEVEL], "3");
    if (g_singlewin == 0) g_singlewin = 1;
}

void packs_frame() {
    if (g_testend > 0) {
        if (!g_editorhost.testing)
            g_testend = 0; // left some other way meanwhile
        else if (++g_testend >= WIN_FRAMES) {
            g_testend = 0;
            engine().events.clear();
            editor_endtest();
        }
    }
    if (g_singlewin == 0) return;
    // Play left some other way meanwhile: nothing to go back from.
    if (!engine_currentlevel() || !g_load.editor || g_load.editor->values[INEDITOR] != 3) {
        g_singlewin = 0;
        return;
    }
    if (++g_singlewin >= WIN_FRAMES) packs_returntolist();
}

bool packs_testending() {
    return g_testend > 0;
}

bool packs_winpending() {
    return g_singlewin > 0;
}

std::string packs_winline() {
    if (g_singlewin > 0) return langtext("window_solved_list");
    if (!g_progress.active || !gd() || gd()->values[WINTIMER] <= 0) return "";
    return langtext(g_map.leveltree.size() >= 2 ? "window_solved_map" : "window_solved_menu");
}

} // namespace rg
