// The rulegrid command: play in a window or the terminal, screenshots, headless runs and
// small listings.
#include "app/app.hpp"
#include "app/editview.hpp"
#include "app/fontmeasure.hpp"
#include "app/serve.hpp"
#include "app/thumbnail.hpp"
#include "app/window.hpp"
#include "engine/boot.hpp"
#include "engine/cutscenes.hpp"
#include "engine/editorhost.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "engine/run_editor.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "engine/sharingflow.hpp"
#include "host/host.hpp"
#include "level/metadata.hpp"
#include "level/stores.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* usage = R"(usage: rulegrid [command]

  rulegrid                 start on the title menu, in a window when a display is
                           available, else in the terminal; its Start button goes on to
                           play the main pack (demo) from its map, and Escape in play
                           opens the pause menu
    --edition E            the edition: 1 (the default), n or m (also for play and run)
  rulegrid play LEVEL      play a level (in a window when a display is available)
  rulegrid play --pack PACK [--slot N]
                           play a pack from save slot N (0 to 2, 0 when not given),
                           resuming where the slot stopped
    --terminal             play in the terminal even when a window could open
    --screenshot FILE.png [--keys K1,K2,...] [--frames N]
                           draw the level offscreen (no display needed), play the keys,
                           let N frames pass, write the picture as a PNG and exit
  rulegrid run LEVEL [--keys K1,K2,...] [--ask TARGET,VERB,EFFECT]... [--frames N] [--json]
                   [--calls]
                           play keys without a screen and print the final state;
                           --frames lets N frames (1/60 s each) pass after every key, so
                           animations step and automatic turns (LEVEL IS AUTO) play;
                           --calls (with --json) adds the host calls the keys made
  rulegrid run --start [--edition E] [--keys ...] [--json] ...
                           start on the title menu as rulegrid does, play the keys
                           (menu keys too) and print the state with the menu on top
  rulegrid run --pack PACK [--slot N] [--keys ...] [--json] ...
                           play a pack from a save slot without a screen; after each key
                           frames pass until the win, unlock and transition are over, and
                           a cutscene (intro, ending) plays through, at most 20000 frames,
                           unless --frames N stops the last key's N frames in; the
                           slot is saved, so a second run resumes where this one stopped
  rulegrid run --edit [LEVEL] [--edition E] [--keys K1,K2,...] [--frames N] [--json]
                           edit a level without a screen and print the editor's state;
                           LEVEL "new" or none is a new empty 20 x 15 room; saves go to
                           Worlds/levels/ in the player folder (a new level takes the
                           first free name 1level, 2level, ...)
  rulegrid edit [LEVEL|new] [--edition E]
                           edit a level in a window (a new empty 20 x 15 room when none
                           is given): the left mouse button draws with the brush, the
                           right one erases, H lists the editor's keys, Escape opens the
                           editor menu; saves go where rulegrid run --edit saves
  rulegrid objects         list the object catalogue (class, name, word type)
  rulegrid serve [--port N] [--db FILE] [--listen ADDR] [--rate N] [--upload-rate N]
                           run the level server (docs/sharing.md): levels in FILE (else
                           levelserver.db in the player folder), on ADDR (127.0.0.1) and
                           port N (8765; 0 picks a free one), printed on the first line;
                           at most N requests a second (20) and N uploads a minute (20)
                           per client address, 0 for no limit
  rulegrid serve --feature CODE [--tagline TEXT] [--db FILE]
                           feature a level of the server's list and exit
  --server URL             (with any command) the level server to share levels with,
                           over the settings' "server" of section "sharing"
  rulegrid --help          show this text

LEVEL is a ".ld" level file (its ".l" map beside it) or a sketch file.
Keys: right up left down idle undo restart restart_instant select (enter the level under
the map cursor), and p2:DIR for player 2. Menu keys: escape (pause in play, leave a menu),
type:TEXT (typed text), click:PX:PY (a click at pixel PX,PY of a window that shows the
menus' screen at its own size, the status line below: where the JSON puts a button's x, y);
in a menu the directions move the cursor and select presses its button. A comma within a
key is written \, (type:a\,b, ed:resize:25\,16). Debug keys: debug:NAME for listrules,
menudebug, editordebug, restore, debugfunction and fixspriteroot, debug:NAME:X:Y for
debugpoint and objlist_debug; their lines go to the log (and to --calls).
Editor keys: cell:X:Y (the cursor to room cell X,Y; the arrow keys step it), brush:NAME[:DIR]
(an object name or class, facing right/up/left/down), ed:ACTION[:ARG] with the actions
place, erase, emptytile, copy (the unit under the cursor onto the brush), cut (with the
select tool after ed:place marked a corner, or cut:X:Y:W:H), stamp[:keep], drag (pick up,
then drop), rotate[:-1] (the selection, else the brush), flip:1|2 (mirror the selection),
moveall:DIR, undo, swap[:-1], showdir, the tools tool_normal tool_line tool_rectangle
tool_fillrectangle tool_select tool_fill tool_erase and scrollleft_tool/scrollright_tool,
the layers layer1..layer3 and scrollleft_layer/scrollright_layer, scrollleft_hotbar,
scrollright_hotbar, empty_hotbar, save, test (play the level; play keys then play it) and
return (back to the editor as it was). Line and rectangle tools take two ed:place presses.
The menu keys reach the editing screen and the menus over it (escape opens the editor menu,
and in test play goes back to the editor). The editor opened from the title menu of
rulegrid run --start takes the same keys, and its JSON carries "editor".
In the window and the terminal: arrows or WASD move (held keys repeat in the window),
space waits, enter enters a level or presses a menu button, Escape pauses, z undoes,
r restarts, q quits; in the window a click presses a button.
Those are the default bindings; the player's own are in settings.txt of the player folder.
The player folder is --home DIR, else $RULEGRID_HOME, else $XDG_DATA_HOME/rulegrid or
~/.local/share/rulegrid.
RULEGRID_DEBUG=1 also writes the game's developer notices to standard error.
)";

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
}

// A number of frames from 0, or nothing.
std::optional<int> parseframes(const std::string& v) {
    int frames = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), frames);
    if (ec != std::errc{} || end != v.data() + v.size() || frames < 0) return std::nullopt;
    return frames;
}

std::string badframes(const std::string& who, const std::string& v) {
    return who + ": --frames wants a number of frames from 0, not \"" + v + "\"";
}

// Any value but "" and "0" turns a debug setting on.
bool debugsetting(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string(v) != "0";
}

// Starts the game. A headless run of one level keeps the player's folder as it was.
void start(bool headless = false, bool calls = false) {
    rg::EngineOptions options;
    options.record_calls = calls; // only tests and --calls read the call record
    options.debug_notices = debugsetting("RULEGRID_DEBUG");
    options.write_user_files = !headless;
    rg::engine_reset(options);
    rg::engine_boot();
    rg::engine_installlevelsteps();
    rg::menu_install();
    // An upload sends the room as the window would draw it.
    rg::installthumbnails();
}

std::optional<rg::LevelSource> load(const std::string& path) {
    std::string error;
    auto level = rg::readlevel(path, error);
    if (!level) fail(error);
    return level;
}

// Frames a key may keep the host busy (win sequence, unlock, transition) in a headless run.
constexpr int SETTLE_FRAMES = 3000;

// Reads "--pack PACK" and "--slot N" out of the arguments; false with a message on a bad one.
bool packoptions(std::vector<std::string>& args, std::string& pack, int& slot,
                 const std::string& cmd) {
    for (size_t i = 0; i < args.size();) {
        if ((args[i] != "--pack" && args[i] != "--slot") || i + 1 >= args.size()) {
            ++i;
            continue;
        }
        const std::string v = args[i + 1];
        if (args[i] == "--pack") {
            pack = v;
        } else {
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), slot);
            if (ec != std::errc{} || end != v.data() + v.size() || slot < 0 || slot > 2) {
                fail(cmd + ": --slot wants a save slot 0, 1 or 2, not \"" + v + "\"");
                return false;
            }
        }
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    }
    return true;
}

// Reads "--edition E" out of the arguments; false with a message on a bad one.
bool editionoption(std::vector<std::string>& args, std::string& edition, const std::string& cmd) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--edition") continue;
        const auto code = rg::menu_edition(args[i + 1]);
        if (!code) {
            fail(cmd + ": --edition wants 1, n, m, promo or debug, not \"" + args[i + 1] + "\"");
            return false;
        }
        edition = *code;
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        --i;
    }
    return true;
}

// Starts the game on its title menu, the player's folder written as play goes unless
// headless.
void startfront(const std::string& edition, bool headless = false) {
    start(headless);
    rg::menu_setedition(edition);
    rg::menu_start();
}

// Starts a pack in a save slot, the player's folder written as play goes.
bool startpack(const std::string& pack, int slot, const std::string& cmd) {
    start();
    std::string error;
    if (rg::progress_startpack(pack, slot, error)) return true;
    fail(cmd + ": " + error);
    return false;
}

// One key of a run as given, and whether play and the menus take it (else only the editor).
struct GivenKey {
    rg::RunKey key;
    std::string text;
    bool playable = true;
};

// Reads a --keys list: play and menu keys, and from the title menu also the editor's keys
// (the editor can be opened there). False with a message on a key of no known form.
bool runkeys(const std::string& list, bool front, std::vector<GivenKey>& keys) {
    for (const std::string& text : rg::splitkeys(list)) {
        std::string error, editerror;
        const std::string one = rg::escapekey(text);
        auto k = rg::parsekeys(one, error);
        if (k && k->empty()) {
            fail("rulegrid run: not a key: \"\"");
            return false;
        }
        if (k) {
            keys.push_back({k->front(), text, true});
        } else if (front && rg::parseeditkeys(one, editerror)) {
            keys.push_back({rg::RunKey{text, 1}, text, false});
        } else {
            fail("rulegrid run: " + error);
            return false;
        }
    }
    return true;
}

// A key of a run: while the editor is open it takes the keys of `run --edit`.
void playrunkey(const GivenKey& key) {
    if (rg::g_editorhost.open) {
        std::string error;
        if (const auto k = rg::parseeditkeys(rg::escapekey(key.text), error)) {
            rg::playeditkey(k->front());
            return;
        }
    }
    if (key.playable)
        rg::playkey(key.key);
    else
        rg::host_alert("\"" + key.text + "\" is an editor key, and the editor is not open");
}

int run(std::vector<std::string> args) {
    if (std::find(args.begin(), args.end(), "--edit") != args.end()) return rg::run_edit(args);
    std::string pack, edition;
    int slot = 0;
    if (!packoptions(args, pack, slot, "rulegrid run")) return 2;
    if (!editionoption(args, edition, "rulegrid run")) return 2;
    const auto startat = std::find(args.begin(), args.end(), "--start");
    const bool front = startat != args.end();
    if (front) {
        if (!pack.empty()) return fail("rulegrid run: --start and --pack do not go together");
        args.erase(startat);
    }
    // A pack run and a start on the title menu name no level: their options start at the
    // first argument.
    if (!pack.empty() || front) args.insert(args.begin(), "");
    if (args.empty()) return fail("rulegrid run: which level?");
    std::vector<GivenKey> keys;
    std::vector<rg::Ask> asks;
    bool json = false, calls = false, framesgiven = false;
    int frames = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--frames" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            const auto n = parseframes(v);
            if (!n) return fail(badframes("rulegrid run", v));
            frames = *n;
            framesgiven = true;
        } else if (a == "--calls") {
            calls = true;
        } else if ((a == "--keys" || a == "--ask") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--keys") {
                if (!runkeys(v, front, keys)) return 2;
            } else {
                auto ask = rg::parseask(v);
                if (!ask)
                    return fail("rulegrid run: --ask wants TARGET,VERB,EFFECT, not \"" + v + "\"");
                asks.push_back(*ask);
            }
        } else {
            return fail("rulegrid run: unknown argument \"" + a + "\"");
        }
    }
    if (front) {
        startfront(edition);
        rg::engine().options.record_calls = calls;
    } else if (!pack.empty()) {
        if (!startpack(pack, slot, "rulegrid run")) return 2;
        rg::menu_setedition(edition);
        rg::engine().options.record_calls = calls;
    } else {
        start(true, calls);
        rg::menu_setedition(edition);
        auto level = load(args[0]);
        if (!level) return 2;
        rg::engine_playlevel(*level);
    }
    const size_t mark = rg::engine().calls.mark();
    // A cutscene plays through after the key that starts it (the pack's start for the intro);
    // with --frames the last one stops those frames in, so a run can look inside it.
    if (!pack.empty() && rg::cutscene_status()) {
        if (keys.empty() && framesgiven)
            rg::engine_advance(frames);
        else
            rg::cutscenes_settle(rg::CUTSCENE_FRAMES);
    }
    for (size_t i = 0; i < keys.size() && !rg::g_menuhost.quit; ++i) {
        playrunkey(keys[i]);
        // In a pack a frame passes after every key, as in the window: the map cursor finds
        // the level it stands on after a move or an undo.
        rg::engine_advance(pack.empty() && !front ? frames : std::max(frames, 1));
        // A request to the level server that the key started is answered before the next key,
        // unless that key leaves the request's wait screen.
        if (rg::sharing_waitsbefore(i + 1 < keys.size() ? keys[i + 1].key.key : ""))
            rg::sharing_wait(std::chrono::seconds(15));
        if (!front && pack.empty()) continue;
        bool settled = rg::progress_settle(SETTLE_FRAMES);
        if (settled && rg::cutscene_status() && !(framesgiven && i + 1 == keys.size())) {
            rg::cutscenes_settle(rg::CUTSCENE_FRAMES);
            settled = rg::progress_settle(SETTLE_FRAMES);
        }
        if (!settled) {
            std::fprintf(stderr,
                         "rulegrid run: key %zu (%s) kept the game busy for more than %d "
                         "frames\n",
                         i + 1, keys[i].text.c_str(), SETTLE_FRAMES);
            return 3;
        }
    }
    if (json) {
        nlohmann::json state = rg::statejson(static_cast<int>(keys.size()), asks);
        // The editor opened from the title menu shows its state as `run --edit` does.
        if (rg::g_editorhost.open) state["editor"] = rg::editorjson();
        if (calls) state["calls"] = rg::callsjson(rg::engine().calls.since(mark));
        std::cout << rg::dumpjson(state) << '\n';
    } else {
        std::cout << rg::statetext(static_cast<int>(keys.size()), asks);
    }
    return 0;
}

// `rulegrid edit [LEVEL|new]`: the editor in a window.
int edit(std::vector<std::string> args) {
    std::string edition;
    if (!editionoption(args, edition, "rulegrid edit")) return 2;
    std::optional<std::string> path;
    for (const std::string& a : args) {
        if (path || a.rfind("--", 0) == 0)
            return fail("rulegrid edit: unknown argument \"" + a + "\"");
        path = a;
    }
    if (path && *path == "new") path.reset();
    start();
    rg::menu_setedition(edition);
    std::optional<rg::LevelSource> level;
    if (path) {
        level = load(*path);
        if (!level) return 2;
    }
    rg::install_fontmeasure();
    std::string nodisplay;
    const int status = rg::editwindow(level, nodisplay);
    if (status >= 0) return status;
    return fail("rulegrid edit: no window (" + nodisplay +
                "); rulegrid run --edit edits without a screen");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The level server named on the command line, for any command but the server's own.
    for (size_t i = 0; !args.empty() && args[0] != "serve" && i + 1 < args.size(); ++i) {
        if (args[i] != "--server") continue;
        rg::sharing_setserver(args[i + 1]);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    // "--home DIR" names the player's folder, as $RULEGRID_HOME does.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--home") continue;
        if (args[i + 1].empty()) return fail("rulegrid: --home wants a folder");
        ::setenv("RULEGRID_HOME", args[i + 1].c_str(), 1);
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        break;
    }
    const std::string cmd = args.empty() ? "" : args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (cmd == "run") return run({args.begin() + 1, args.end()});
    if (cmd == "serve") return rg::serve({args.begin() + 1, args.end()});
    if (cmd == "edit") return edit({args.begin() + 1, args.end()});
    if (cmd == "objects") {
        start();
        for (const auto& [cls, def] : rg::g_metadata.tileslist)
            std::printf("%s %s %d\n", cls.c_str(), def.name_or_default().c_str(), def.type);
        return 0;
    }
    if (cmd == "play" || cmd.empty() || cmd.rfind("--", 0) == 0) {
        const bool named = cmd == "play";
        const std::string who = named ? "rulegrid play" : "rulegrid";
        std::vector<std::string> rest(args.begin() + (named ? 1 : 0), args.end());
        std::string pack, edition;
        int slot = 0;
        if (!packoptions(rest, pack, slot, who)) return 2;
        if (!editionoption(rest, edition, who)) return 2;
        std::optional<std::string> path;
        bool terminal = false;
        std::optional<rg::ShotOptions> shot;
        std::vector<rg::RunKey> keys;
        int frames = 0;
        bool timed = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            const std::string& a = rest[i];
            if (a == "--terminal") {
                terminal = true;
            } else if (a == "--screenshot" && i + 1 < rest.size()) {
                shot = rg::ShotOptions{};
                shot->file = rest[++i];
            } else if (a == "--keys" && i + 1 < rest.size()) {
                std::string error;
                auto k = rg::parsekeys(rest[++i], error);
                if (!k) return fail(who + ": " + error);
                keys.insert(keys.end(), k->begin(), k->end());
                timed = true;
            } else if (a == "--frames" && i + 1 < rest.size()) {
                const std::string& v = rest[++i];
                const auto n = parseframes(v);
                if (!n) return fail(badframes(who, v));
                frames = *n;
                timed = true;
            } else if (named && !path && pack.empty() && a.rfind("--", 0) != 0) {
                path = a;
            } else {
                return fail(who + ": unknown argument \"" + a + "\"");
            }
        }
        // Without a level or a pack the game starts on its title menu.
        const bool front = !named && pack.empty();
        if (named && !path && pack.empty()) return fail("rulegrid play: which level?");
        if (timed && !shot) return fail(who + ": --keys and --frames go with --screenshot");
        const bool tty = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        const std::string notty = who + ": standard input and output must be a terminal "
                                        "(rulegrid run plays without one)";
        if (terminal && !shot && !tty) return fail(notty);
        // A pack is played from its save slot; a level on its own.
        std::vector<rg::LevelSource> levels;
        if (front) {
            // A screenshot of the title menu leaves the player's folder alone.
            startfront(edition, shot.has_value());
        } else if (!pack.empty()) {
            if (shot) return fail(who + ": --screenshot draws a level, not a pack");
            if (!startpack(pack, slot, who)) return 2;
            rg::menu_setedition(edition);
        } else {
            start(shot.has_value());
            rg::menu_setedition(edition);
            auto one = load(*path);
            if (!one) return 2;
            levels.push_back(std::move(*one));
        }
        // Texts in the host font are measured with the window's font.
        if (shot || !terminal) rg::install_fontmeasure();
        if (shot) {
            shot->keys = keys;
            shot->frames = frames;
            if (front) return rg::screenshotfront(*shot);
            return rg::screenshot(levels.front(), *shot);
        }
        if (!terminal) {
            std::string nodisplay;
            const int status = rg::playwindow(levels, nodisplay);
            if (status >= 0) return status;
            std::fprintf(stderr, "%s: no window (%s); playing in the terminal\n", who.c_str(),
                         nodisplay.c_str());
        }
        if (!tty) return fail(notty);
        return rg::playterminal(levels);
    }
    return fail("rulegrid: unknown command \"" + cmd + "\" (try rulegrid --help)");
}
