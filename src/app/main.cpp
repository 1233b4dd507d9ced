// The rulegrid command: play in a window or the terminal, screenshots, headless runs and
// small listings.
#include "app/app.hpp"
#include "app/window.hpp"
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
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

  rulegrid                 play the demo pack in the terminal, each level won leading
                           to the next (in a window when a display is available)
  rulegrid play LEVEL      play a level (in a window when a display is available)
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
  rulegrid objects         list the object catalogue (class, name, word type)
  rulegrid --help          show this text

LEVEL is a ".ld" level file (its ".l" map beside it) or a sketch file.
Keys: right up left down idle undo restart restart_instant, and p2:DIR for player 2.
In the window and the terminal: arrows or WASD move (held keys repeat in the window),
space waits, z undoes, r restarts, q quits.
The player folder is $RULEGRID_HOME, else $XDG_DATA_HOME/rulegrid or ~/.local/share/rulegrid.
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
}

std::optional<rg::LevelSource> load(const std::string& path) {
    std::string error;
    auto level = rg::readlevel(path, error);
    if (!level) fail(error);
    return level;
}

// The demo pack's levels in order, from its first level on, as named by its pack file.
std::optional<std::vector<rg::LevelSource>> demolevels() {
    const std::string folder = rg::engine().options.data_root + "/Worlds/demo/";
    rg::host_setfile("world", "Data/Worlds/demo/world_data.txt");
    const std::string first = rg::host_read("world", "general", "firstlevel");
    std::vector<std::string> names =
        rg::host_parsestring(rg::host_read("world", "general", "levels"));
    if (first.empty() || !rg::is_safe_name(first)) {
        fail(folder + "world_data.txt: no first level named");
        return std::nullopt;
    }
    auto from = std::find(names.begin(), names.end(), first);
    if (from == names.end())
        names = {first};
    else
        names.erase(names.begin(), from);
    std::vector<rg::LevelSource> levels;
    for (const std::string& name : names) {
        if (!rg::is_safe_name(name)) continue;
        auto level = load(folder + name + ".ld");
        if (!level) return std::nullopt;
        level->pack = "demo";
        level->level = name;
        levels.push_back(std::move(*level));
    }
    return levels;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) return fail("rulegrid run: which level?");
    std::vector<rg::RunKey> keys;
    std::vector<rg::Ask> asks;
    bool json = false, calls = false;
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
        } else if (a == "--calls") {
            calls = true;
        } else if ((a == "--keys" || a == "--ask") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--keys") {
                std::string error;
                auto k = rg::parsekeys(v, error);
                if (!k) return fail("rulegrid run: " + error);
                keys.insert(keys.end(), k->begin(), k->end());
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
    start(true, calls);
    auto level = load(args[0]);
    if (!level) return 2;
    rg::engine_playlevel(*level);
    const size_t mark = rg::engine().calls.mark();
    for (const rg::RunKey& k : keys) {
        rg::playkey(k);
        rg::engine_advance(frames);
    }
    if (json) {
        nlohmann::json state = rg::statejson(static_cast<int>(keys.size()), asks);
        if (calls) state["calls"] = rg::callsjson(rg::engine().calls.since(mark));
        std::cout << rg::dumpjson(state) << '\n';
    } else {
        std::cout << rg::statetext(static_cast<int>(keys.size()), asks);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string cmd = args.empty() ? "" : args[0];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (cmd == "run") return run({args.begin() + 1, args.end()});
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
            } else if (named && !path && a.rfind("--", 0) != 0) {
                path = a;
            } else {
                return fail(who + ": unknown argument \"" + a + "\"");
            }
        }
        if (named && !path) return fail("rulegrid play: which level?");
        if (timed && !shot) return fail(who + ": --keys and --frames go with --screenshot");
        start(shot.has_value());
        std::optional<std::vector<rg::LevelSource>> levels;
        if (!path) {
            levels = demolevels();
        } else if (auto one = load(*path)) {
            levels = std::vector<rg::LevelSource>{std::move(*one)};
        }
        if (!levels) return 2;
        if (shot) {
            if (levels->empty()) return fail(who + ": no level to draw");
            shot->keys = keys;
            shot->frames = frames;
            return rg::screenshot(levels->front(), *shot);
        }
        if (!terminal) {
            std::string nodisplay;
            const int status = rg::playwindow(*levels, nodisplay);
            if (status >= 0) return status;
            std::fprintf(stderr, "%s: no window (%s); playing in the terminal\n", who.c_str(),
                         nodisplay.c_str());
        }
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
            return fail(who + ": standard input and output must be a terminal (rulegrid run plays "
                              "without one)");
        return rg::playterminal(*levels);
    }
    return fail("rulegrid: unknown command \"" + cmd + "\" (try rulegrid --help)");
}
