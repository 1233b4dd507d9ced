/*
 * Plays a list of editor keys without a window and prints where the editor ends up. run_edit reads
 * the arguments, starts the engine and the menus, opens the level and sends each parsed key
 * through playeditkey, which offers it to the tutorial and then routes it by kind to the cursor,
 * the brush, a menu, an editor action or play. The routes depend on the shared
 * g_editorhost.testing: during test play the play keys go to the level itself, while cells and
 * brushes are turned away with a notice. The state printed at the end is the one of normal play
 * with the editor's part added.
 */
#include "engine/run_editor.hpp"

#include "Editor/editor.hpp"
#include "Editor/editor_undo.hpp"
#include "engine/boot.hpp"
#include "engine/browserhost.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/level.hpp"
#include "engine/objectlistkeys.hpp"
#include "engine/playerfiles.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/sharing.hpp"
#include "engine/tutorialhost.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/metadata.hpp"
#include "level/units.hpp"
#include "menus/editscreen.hpp"
#include "menus/levellist.hpp"
#include "menus/maplevelmenus.hpp"
#include "menus/menu.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace rg {

namespace {

// The play keys of a headless run without "select", which parseone hands to the menus instead.
const char* const PLAYKEYS[] = {"right", "up",   "left",    "down",
                                "idle",  "undo", "restart", "restart_instant"};

bool playkeyname(const std::string& k) {
    for (const char* p : PLAYKEYS)
        if (k == p) return true;
    return false;
}

// The whole text must be one number that fits an int: "12a", "+3" and "" give none. "-1" is a
// number here, so callers that need a range check it themselves.
std::optional<int> integer(const std::string& text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The part before the first colon picks the kind, and the first kind that fits wins.
// "brush:baba:up" gives the kind Brush with name "baba" and arg "up"; the full text is kept in
// key.text for the tutorial and for notices.
std::optional<EditKey> parseone(const std::string& k) {
    EditKey key;
    key.text = k;
    const size_t colon = k.find(':');
    const std::string head = k.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : k.substr(colon + 1);
    if (head == "cell") {
        const size_t c2 = rest.find(':');
        if (c2 == std::string::npos) return std::nullopt;
        // Everything after the second colon has to be the row, so "cell:4:7:1" fails on "7:1".
        // Whether the cell lies inside the level is not checked here.
        const auto x = integer(rest.substr(0, c2)), y = integer(rest.substr(c2 + 1));
        if (!x || !y) return std::nullopt;
        key.kind = EditKey::Kind::Cell;
        key.x = *x;
        key.y = *y;
        return key;
    }
    if (head == "ed" || head == "brush") {
        if (rest.empty()) return std::nullopt;
        const size_t c2 = rest.find(':');
        key.kind = head == "ed" ? EditKey::Kind::Action : EditKey::Kind::Brush;
        key.name = rest.substr(0, c2);
        // Takes all that follows the second colon, further colons included, so an action can carry
        // an argument with colons of its own.
        key.arg = c2 == std::string::npos ? "" : rest.substr(c2 + 1);
        return key.name.empty() ? std::nullopt : std::optional(key);
    }
    // Tested before the play keys, so a name that the menus know as well counts as a menu key.
    if (head == "menu" || (k == "select" || menu_knownkey(k))) {
        if (head == "menu" && rest.empty()) return std::nullopt;
        key.kind = EditKey::Kind::Menu;
        key.name = head == "menu" ? rest : k;
        // "open" in arg is what tells playmenukey apart the two uses: "menu:NAME" opens that menu,
        // while a bare menu key, with an empty arg, is pressed in the menu already showing.
        key.arg = head == "menu" ? "open" : "";
        return key;
    }
    if (colon == std::string::npos && playkeyname(k)) {
        key.kind = EditKey::Kind::Play;
        key.name = k;
        return key;
    }
    return std::nullopt;
}

// The editor's form of a unit. Unlike the units of statejson it carries the layer and the class,
// and it has no "completed" for levels.
nlohmann::json unitjson(const ObjectRecord& u) {
    nlohmann::json j = {
        {"id", static_cast<int>(u.values[ID])},       {"name", u.strings[UNITNAME]},
        {"x", static_cast<int>(u.values[XPOS])},      {"y", static_cast<int>(u.values[YPOS])},
        {"dir", static_cast<int>(u.values[DIR])},     {"float", u.values[FLOAT]},
        {"layer", static_cast<int>(u.values[LAYER])}, {"class", u.className}};
    if (!u.strings[U_LEVELFILE].empty()) j["levelfile"] = u.strings[U_LEVELFILE];
    return j;
}

std::string objectname(const std::string& cls) {
    // A class without an entry in the tile list is shown under its class name, so the result still
    // tells which object is meant.
    auto it = g_metadata.tileslist.find(cls);
    return it == g_metadata.tileslist.end() ? cls : it->second.name_or_default();
}

// The menu keys while editing: a dialogue over the editing screen takes them; typed text
// goes to the open text entry, and on the level setup "COL,ROW" picks the colour.
bool editmenukey(const std::string& k) {
    if (k.rfind("type:", 0) == 0) {
        const std::string text = k.substr(5);
        const size_t comma = text.find(',');
        // On the level setup a comma decides: "3,2" picks column 3, row 2 of the palette, and text
        // that fails as a colour gives a notice and is not tried as typed text. Without a comma it
        // goes to the open text entry.
        if (menu_top() == ADDLEVEL_MENU && comma != std::string::npos) {
            const auto c = integer(text.substr(0, comma)), r = integer(text.substr(comma + 1));
            if (!c || !r || !addlevel_setcolour(*c, *r))
                host_alert("editor: \"" + text + "\" is no colour of the palette");
        } else if (!menu_answer(text)) {
            host_alert("editor: no text entry takes \"" + text + "\"");
        }
        // True means that the key is used up, even when it did nothing but raise a notice.
        return true;
    }
    // The editing screen keeps the play keys for the editor's cursor and undo.
    if (editor_menuontop()) {
        // The result of menu_playkey is ignored on purpose: a menu on top swallows each key, so
        // one it has no use for cannot move the editor's cursor beneath it.
        menu_playkey(RunKey{k, 1});
        return true;
    }
    if (k == "select" || menu_knownkey(k)) {
        host_alert("editor: no menu is open for \"" + k + "\"");
        return true;
    }
    // Only a key that is no menu key gets here with the editing screen on top, and the caller then
    // uses it for the editor.
    return false;
}

} // namespace

// Stops at the first bad part and returns no keys at all, so nothing is played from a faulty list.
// splitkeys has already removed the escapes: "ed:resize:20\,15" arrives as one part whose argument
// is "20,15".
std::optional<std::vector<EditKey>> parseeditkeys(const std::string& text, std::string& error) {
    std::vector<EditKey> keys;
    for (const std::string& part : splitkeys(text)) {
        auto key = parseone(part);
        if (!key) {
            error = "not an editor key: \"" + part +
                    "\" (cell:X:Y, ed:ACTION, brush:NAME[:DIR], menu:NAME, a menu key "
                    "or a play key)";
            return std::nullopt;
        }
        keys.push_back(*key);
    }
    return keys;
}

// A menu key, or menu:NAME opening a menu over the editor.
void playmenukey(const EditKey& key) {
    // Three routes for a pressed key: test play treats it as in a normal game, typed text goes to
    // the open entry, and anything else goes to the menu on top. Only "menu:NAME" passes the
    // return and opens something.
    auto& h = g_editorhost;
    if (key.arg != "open") {
        if (h.testing)
            playkey(RunKey{key.name, 1});
        else if (key.name.rfind("type:", 0) == 0)
            editmenukey(key.name); // typed text, or a colour picked on the level setup
        else if (!editor_menukey(key.name))
            host_alert("editor: \"" + key.name + "\" does nothing on the editing screen");
        return;
    }
    // Kept apart from the other menus because the list must be given its pack before it opens.
    if (key.name == LEVEL_MENU) {
        // The level list of the pack the level is saved in.
        levellist_setpack(g_editorhost.pack);
        submenu(LEVEL_MENU);
    } else if (menufuncs_find(key.name)) {
        // Only a menu known to menufuncs_find is opened; any other name ends in a notice and
        // leaves the open menus as they were.
        submenu(key.name);
    } else {
        host_alert("editor: there is no menu \"" + key.name + "\" to open");
    }
}

void playeditkey(const EditKey& key) {
    // The tutorial gets the key as it was written, before any other route, and a key it takes goes
    // no further.
    if (tutorialhost_editkey(key.text)) return;
    auto& h = g_editorhost;
    if (key.kind == EditKey::Kind::Menu) {
        playmenukey(key);
        return;
    }
    switch (key.kind) {
    // Already handled above. The case stays so that the switch names every kind.
    case EditKey::Kind::Menu:
        return;
    case EditKey::Kind::Cell:
        if (h.testing)
            host_alert("editor: " + key.text + " waits until test play ends");
        else
            editor_setcursor(key.x, key.y);
        return;
    case EditKey::Kind::Brush: {
        // Stays empty for "brush:NAME", which tells editor_setbrush that no facing was given; that
        // differs from facing 0.
        std::optional<int> dir;
        if (!key.arg.empty()) {
            // A facing may be given by name or as a number from 0 to 3, and the name is tried
            // first. With any other argument the key ends before editor_setbrush, so the object of
            // the brush does not change either.
            const int d = facingnumber(key.arg);
            const auto n = integer(key.arg);
            if (d >= 0)
                dir = d;
            else if (n && *n >= 0 && *n <= 3)
                dir = n;
            else {
                host_alert("editor: \"" + key.arg + "\" is no facing; the brush stays as it was");
                return;
            }
        }
        if (h.testing)
            host_alert("editor: " + key.text + " waits until test play ends");
        else
            editor_setbrush(key.name, dir);
        return;
    }
    case EditKey::Kind::Action:
        // While editing, the player file actions are tried first and editor_action gets what they
        // leave. Actions are not held back during test play as cells and brushes are; they then go
        // straight to editor_action.
        if (!h.testing && playerfiles_editoraction(key.name, key.arg)) return;
        editor_action(key.name, key.arg);
        return;
    case EditKey::Kind::Play:
        // A menu lying over the editing screen must get the key before the editor does, or a
        // direction would move the cursor behind the menu.
        if (!h.testing && editmenukey(key.name)) return;
        if (h.testing) {
            playkey(RunKey{key.name, 1});
        } else if (key.name == "undo") {
            // Outside test play "undo" takes back an edit, not a turn, and a direction moves the
            // editor's cursor. What is left, such as "restart", has a meaning only in a running
            // level.
            editor_action("undo");
        } else if (facingnumber(key.name) >= 0) {
            editor_action("move", key.name);
        } else {
            host_alert("editor: \"" + key.name + "\" plays only in test play (ed:test)");
        }
        return;
    }
}

bool editor_menuontop() {
    // The editing screen is a menu itself, so menu_open() alone would also be true during plain
    // editing.
    return menu_open() && menu_top() != EDITOR_SCREEN;
}

// Returns whether the key was used; on false playmenukey raises its notice. When the editor menu
// is not registered, escape goes on to the open menu like any other key.
bool editor_menukey(const std::string& key) {
    // Escape on the editing screen opens the editor menu.
    if (key == "escape" && menu_top() == EDITOR_SCREEN && menufuncs_find(EDITOR_MENU)) {
        submenu(EDITOR_MENU);
        return true;
    }
    if (!menu_open()) return false;
    return menu_playkey(RunKey{key, 1});
}

nlohmann::json editorjson() {
    const auto& h = g_editorhost;
    nlohmann::json j;
    const int tool = editor_tool();
    // The tool number indexes TOOL_NAMES, so one outside the table gives "" instead of a read past
    // its end.
    j["tool"] = tool >= 0 && tool < TOOL_COUNT ? TOOL_NAMES[tool] : "";
    j["layer"] = editor_layer();
    // No selector and a selector without a name both count as no brush, shown as null.
    const std::string brush = g_load.editor_selector ? g_load.editor_selector->strings[NAME] : "";
    if (brush.empty())
        j["brush"] = nullptr;
    else
        j["brush"] = {{"class", brush},
                      {"name", objectname(brush)},
                      {"dir", static_cast<int>(g_load.editor->values[EDITORDIR])}};
    j["cursor"] = {h.cursorx, h.cursory};
    const SelectionRect& sel = g_editor.selectionrect;
    // A rectangle without width or height means that nothing is selected.
    if (sel.w > 0 && sel.h > 0)
        j["selection"] = {{"x", sel.x}, {"y", sel.y}, {"w", sel.w}, {"h", sel.h}};
    else
        j["selection"] = nullptr;
    nlohmann::json hotbar = nlohmann::json::array();
    // Empty slots stay in the list as "", so that hotbar_slot still points at the right entry.
    for (const std::string& cls : h.hotbar)
        hotbar.push_back(cls.empty() ? "" : objectname(cls));
    j["hotbar"] = hotbar;
    j["hotbar_slot"] = h.hotbarslot;
    j["hotbar_locked"] = h.hotbarlocked;
    // One entry of the buffer is not counted: a size of 4 reports 3 and a size of 1 reports 0. The
    // test for empty keeps the result from becoming -1.
    j["undo_groups"] = g_editorundo.undobuffer_editor.empty()
                           ? 0
                           : static_cast<int>(g_editorundo.undobuffer_editor.size()) - 1;
    j["undo_enabled"] = !h.undodisabled;
    j["testing"] = h.testing;
    j["showdir"] = h.showdir;
    j["levelfile"] = h.level;
    j["palette"] = palettejson();
    j["pack"] = h.pack;
    // False as well when the editor's data object is missing.
    j["unsaved"] = g_load.editor3 && g_load.editor3->values[UNSAVED] == 1;
    if (h.anchor)
        j["anchor"] = {h.anchor->first, h.anchor->second};
    else
        j["anchor"] = nullptr;
    return j;
}

// Starts from the state of normal play, without asks, and replaces the parts that differ while
// editing. During test play the level and its units stay as statejson gives them.
nlohmann::json editstatejson(int keysplayed) {
    nlohmann::json state = statejson(keysplayed, {});
    if (!g_editorhost.testing) {
        state["level"] = g_editorhost.ld.get("general", "name");
        nlohmann::json units = nlohmann::json::array();
        // Lists the units as they stand in the unit list, dead ones included and unsorted, unlike
        // the units of statejson.
        for (const ObjectRecord* u : g_units.units)
            units.push_back(unitjson(*u));
        state["units"] = units;
    }
    state["editor"] = editorjson();
    if (auto tutorial = tutorialjson()) state["tutorial"] = *tutorial;
    state["saved"] = g_editorhost.savedall;
    state["written"] = browserhost_written();
    state["question"] = browserhost_question();
    return state;
}

// Returns 0 after printing the state, or 2 when an argument is wrong or the level cannot be read.
// Arguments are checked in full before the engine starts.
int run_edit(const std::vector<std::string>& args) {
    std::optional<std::string> path;
    std::string pack = EDITOR_PACK, edition;
    std::vector<EditKey> keys;
    bool json = false;
    int frames = 0;
    // Prints the message and gives the exit code, so that each check can end with a single return.
    auto fail = [](const std::string& m) {
        std::fprintf(stderr, "rulegrid run: %s\n", m.c_str());
        return 2;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--edit") {
            // The path is optional: "--edit --json" opens a new level, because a word starting
            // with "--" is taken as the next option. Options that need a value fall through to
            // "unknown argument" when they stand last.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) path = args[++i];
        } else if (a == "--json") {
            json = true;
        } else if (a == "--edition" && i + 1 < args.size()) {
            const auto code = menu_edition(args[++i]);
            if (!code)
                return fail("--edition wants 1, n, m, promo or debug, not \"" + args[i] + "\"");
            edition = *code;
        } else if (a == "--pack" && i + 1 < args.size()) {
            pack = args[++i];
            // The name is used as a folder, so it has to pass the safe name test before anything
            // is done with it.
            if (!is_safe_name(pack)) return fail("--pack wants a pack folder's name");
        } else if (a == "--keys" && i + 1 < args.size()) {
            std::string error;
            auto k = parseeditkeys(args[++i], error);
            if (!k) return fail(error);
            // Several --keys lists are joined in the order given.
            keys.insert(keys.end(), k->begin(), k->end());
        } else if (a == "--frames" && i + 1 < args.size()) {
            const auto n = integer(args[++i]);
            if (!n || *n < 0) return fail("--frames wants a number of frames from 0");
            frames = *n;
        } else {
            return fail("unknown argument \"" + a + "\" with --edit");
        }
    }
    // "--edit new" means the same as no path at all. A file that is really called "new" needs a
    // longer path, such as "./new".
    if (path && *path == "new") path.reset();
    EngineOptions options;
    options.record_calls = false;
    // As for every command: the developer notices reach standard error only when asked for.
    const char* debug = std::getenv("RULEGRID_DEBUG");
    options.debug_notices = debug && *debug && std::string(debug) != "0";
    // Only an editor save writes to the player folder; test play keeps stores in memory.
    options.write_user_files = false;
    // The options are handed over here, so they must be complete by now. The level is read only
    // after the engine and the menus are set up.
    engine_reset(options);
    engine_boot();
    engine_installlevelsteps();
    menu_install();
    menu_setedition(edition);
    std::optional<LevelSource> level;
    if (path) {
        std::string error;
        level = readlevel(*path, error);
        if (!level) return fail(error);
    }
    // A null level opens a new one. The pointer leads into the local optional, which lives until
    // run_edit returns.
    editor_open(level ? &*level : nullptr, pack);
    // As the level lists leave it when they open the editor: saves, tests and uploads find
    // the level in its own pack.
    if (g_load.generaldata) g_load.generaldata->strings[WORLD] = pack;
    for (const EditKey& k : keys) {
        playeditkey(k);
        // The frames pass after each key and not once at the end: three keys with "--frames 10"
        // run 30 frames, besides those that the keys use themselves.
        engine_advance(frames);
        // Test play that reached its end goes back to the editor, as the window's frames
        // would take it there.
        for (int i = 0; i < WIN_FRAMES && packs_testending(); ++i)
            engine_frame();
        sharing_wait(std::chrono::seconds(15));
    }
    if (json) {
        std::cout << dumpjson(editstatejson(static_cast<int>(keys.size()))) << '\n';
    } else {
        std::cout << statetext(static_cast<int>(keys.size()));
        // Reads the values from editorjson, so that the text form counts undo groups and names the
        // tool just as the JSON does.
        const nlohmann::json e = editorjson();
        std::cout << "editor: " << e["tool"].get<std::string>() << " layer " << editor_layer()
                  << " cursor " << g_editorhost.cursorx << "," << g_editorhost.cursory
                  << " undo groups " << e["undo_groups"].get<int>() << '\n';
        for (const std::string& s : g_editorhost.savedall)
            std::cout << "saved: " << s << '\n';
    }
    return 0;
}

} // namespace rg
