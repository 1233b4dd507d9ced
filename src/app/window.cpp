#include "app/window.hpp"

#include "app/art.hpp"
#include "app/audio.hpp"
#include "app/editview.hpp"
#include "app/menuview.hpp"
#include "app/render.hpp"
#include "app/screen.hpp"
#include "app/typing.hpp"
#include "engine/display.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/level.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/settings.hpp"
#include "engine/sharing.hpp"
#include "menus/text.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace rg {

namespace {

bool won() {
    const auto& e = engine().events;
    return std::find(e.begin(), e.end(), "win") != e.end();
}

// The name of a key as the bindings know it ("Right", "Z", "Esc"), "" for a key they do not
// name. Keys of other layouts arrive as their characters' code points.
std::string sdlkeyname(SDL_Keycode k) {
    switch (k) {
    case SDLK_RIGHT:
        return "Right";
    case SDLK_UP:
        return "Up";
    case SDLK_LEFT:
        return "Left";
    case SDLK_DOWN:
        return "Down";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return "Return";
    case SDLK_ESCAPE:
        return "Esc";
    case SDLK_SPACE:
        return "Space";
    case SDLK_BACKSPACE:
        return "Backspace";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return "Control";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return "Shift";
    case SDLK_KP_PLUS:
        return "+";
    case SDLK_KP_MINUS:
        return "-";
    default:
        break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return keynameof(static_cast<int>(k - SDLK_a) + 'A');
    if (k >= ' ' && k <= 0xB4) return keynameof(static_cast<int>(k));
    return "";
}

// The game command of a key as the bindings stand, "" for a key that does nothing. Pausing
// is the menus' Escape: it pauses play and leaves menus.
std::string keyname(SDL_Keycode k) {
    const std::string name = sdlkeyname(k);
    if (settings_capturekey(name)) return ""; // a key configuration menu took it
    const std::string command = keycommand(name);
    return command == "pause" ? "escape" : command;
}

// Plays one key and tells the messages what it did (a wipe shows until undo or restart).
void play(TerminalView& messages, const std::string& key) {
    if (key == "restart" || key == "undo") engine().events.clear();
    const size_t mark = engine().events.size();
    playkey({key, 1});
    const auto& e = engine().events;
    noteturn(messages, key,
             {e.begin() + static_cast<std::ptrdiff_t>(std::min(mark, e.size())), e.end()});
}

// What is shown around the room: the level and the keys below it, the rules beside it and,
// across it, what the game waits on (as the terminal words it).
Overlay overlay(TerminalView& messages, bool last, bool pack) {
    Overlay o;
    // The window's own lines are texts of the language files, as the menus' are.
    o.status = menu_open() ? menuview_statusline()
                           : shownlevelname() + "  -  " + langtext("window_keys_play");
    messages.prompt = menu_open() ? ""
                      : pack      ? packs_winline()
                      : !won()    ? ""
                                  : langtext(last ? "window_solved_last" : "window_solved_next");
    // A menu stands in front of the room and shows what it needs of it itself (the pause
    // menu lists the rules).
    if (menu_open()) return o;
    o.message = statusmessage(messages);
    o.rules = shownrules();
    o.rules.insert(o.rules.begin(), langtext("rules_colon"));
    return o;
}

std::vector<std::string> spritefolders() {
    std::vector<std::string> folders{engine().options.data_root + "/Sprites"};
    if (const LevelSource* L = engine_currentlevel(); L && is_safe_name(L->pack))
        folders.push_back(engine().options.data_root + "/Worlds/" + L->pack + "/Sprites");
    return folders;
}

bool realdriver(const char* driver) {
    if (!driver) return false;
    const std::string d = driver;
    return d != "offscreen" && d != "dummy" && d != "evdev";
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~Window() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

} // namespace

void KeyRepeat::press(int code, const std::string& key) {
    // Restart and quit are never played twice by holding them.
    const bool repeats = key == "right" || key == "up" || key == "left" || key == "down" ||
                         key == "idle" || key == "undo";
    code_ = repeats ? code : 0;
    key_ = repeats ? key : "";
    frames_ = 0;
}

void KeyRepeat::release(int code) {
    if (code == code_) code_ = 0;
}

std::string KeyRepeat::frame() {
    if (code_ == 0) return "";
    ++frames_;
    const bool due = frames_ >= REPEAT_DELAY && (frames_ - REPEAT_DELAY) % REPEAT_EVERY == 0;
    return due ? key_ : "";
}

int playwindow(const std::vector<LevelSource>& levels, std::string& nodisplay) {
    // No levels: the pack started with its save slot is played, its map leading to levels.
    const bool pack = levels.empty();
    if (pack && !g_progress.active && !menu_open()) return 0;
    // Without a display server to talk to, asking SDL only fills the log with the client
    // libraries' complaints; a video driver named by the player is always tried.
    const char* named = SDL_getenv("SDL_VIDEODRIVER");
    if ((!named || !*named) && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
        nodisplay = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return -1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        nodisplay = SDL_GetError();
        SDL_Quit();
        return -1;
    }
    Window w;
    if (!realdriver(SDL_GetCurrentVideoDriver())) {
        nodisplay = std::string("only the \"") + SDL_GetCurrentVideoDriver() + "\" video driver";
        return -1;
    }
    w.window = SDL_CreateWindow("rulegrid", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                720, SDL_WINDOW_RESIZABLE);
    if (!w.window) {
        nodisplay = SDL_GetError();
        return -1;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        nodisplay = SDL_GetError();
        return -1;
    }

    AudioDevice audio; // closed before the window's SDL_Quit

    // A level code the player copies goes to the system's clipboard.
    sharing_setclipboard([](const std::string& text) { SDL_SetClipboardText(text.c_str()); });

    size_t current = 0;
    if (!pack) engine_playlevel(levels[current]);
    ArtOptions artoptions;
    artoptions.spritefolders = spritefolders();
    Art art(w.renderer, artoptions);
    Renderer view(w.renderer, art);

    const Uint64 second = SDL_GetPerformanceFrequency();
    const Uint64 frame = second / FRAMES_PER_SECOND;
    Uint64 next = SDL_GetPerformanceCounter();
    KeyRepeat held;
    TerminalView messages;
    EditSession editing; // a level being edited takes the mouse and the keys
    TypedAnswer typing;  // a question waiting for text takes the letters first
    bool quit = false;
    while (!quit) {
        const bool last = pack || current + 1 >= levels.size();
        // In a pack the host's win sequence and the map take the level on.
        const bool waiting = !pack && won();
        SDL_Event ev;
        while (!quit && SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT) {
                // Unsaved work in the editor is asked about first.
                if (!editing.askquit()) quit = true;
            } else if (typing.event(ev)) {
                continue;
            } else if (editing.event(ev, w.window, w.renderer, view)) {
                continue; // the editor took it
            } else if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
                menuview_click(w.window, w.renderer, ev.button.x, ev.button.y);
            } else if (ev.type == SDL_KEYUP) {
                held.release(ev.key.keysym.sym);
            } else if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
                const std::string key = keyname(ev.key.keysym.sym);
                if (key == "quit") {
                    quit = menuview_quitkey();
                } else if (pack && progress_pending()) {
                    // Keys wait while a win sequence or a map animation plays.
                } else if (waiting && key != "undo") {
                    if (!last) {
                        engine().events.clear();
                        messages.wiped.clear();
                        engine_playlevel(levels[++current]);
                    }
                } else if (!key.empty()) {
                    play(messages, key);
                    held.press(ev.key.keysym.sym, key);
                }
            }
        }
        if (g_menuhost.quit || editing.quit()) quit = true;
        if (quit) break;
        if (!waiting && !(pack && progress_pending())) {
            const std::string again = held.frame();
            if (!again.empty()) play(messages, again);
        }
        // The level's time stands still while the win waits for a key and while it is paused.
        if (!waiting && !menu_paused()) engine_frame();

        int width = 0, height = 0;
        SDL_GetRendererOutputSize(w.renderer, &width, &height);
        Overlay shown = overlay(messages, last, pack);
        if (EditSession::active()) shown = {editing.status(), "", {}};
        view.draw(width, height, shown);
        editing.draw(w.renderer, art, view, width, height);
        SDL_RenderPresent(w.renderer);

        int mx = 0, my = 0, wx = 0, wy = 0;
        const Uint32 buttons = SDL_GetMouseState(&mx, &my);
        SDL_GetWindowSize(w.window, &wx, &wy);
        // Window coordinates to output pixels (they differ on high-density screens).
        if (wx > 0 && wy > 0) {
            mx = mx * width / wx;
            my = my * height / wy;
        }
        engine_setpointer(view.pointerat(mx, my, buttons & SDL_BUTTON_LMASK,
                                         buttons & SDL_BUTTON_RMASK, buttons & SDL_BUTTON_MMASK));

        next += frame;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < next)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / second));
        else if (now - next > 4 * frame)
            next = now; // a long stall is not raced after
    }
    // Closing the window is quitting: the game is told, as for q in the terminal.
    if (!won()) playkey({"quit", 1});
    return 0;
}

namespace {

// Draws the game offscreen from `setup` on and writes the last frame as a PNG.
int shoot(const ShotOptions& options, const std::function<void()>& setup) {
    // Offscreen: no display, no window, the software renderer drawing into memory. The
    // picture has no alpha channel, which lets sprites blend in the blitter's fast path.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                         SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "rulegrid: cannot render offscreen: %s\n", SDL_GetError());
        if (target) SDL_FreeSurface(target);
        return 2;
    }
    if (setup) setup();
    int status = 0;
    {
        ArtOptions artoptions;
        if (!options.font.empty()) artoptions.font = options.font;
        artoptions.spritefolders = spritefolders();
        Art art(renderer, artoptions);
        Renderer view(renderer, art);
        TerminalView messages;
        const auto frame = [&] {
            view.draw(options.width, options.height, overlay(messages, true, false));
        };
        frame();
        for (const RunKey& k : options.keys) {
            play(messages, k.key);
            if (!won()) engine_frame();
            frame();
        }
        for (int i = 0; i < options.frames; ++i) {
            if (!won()) engine_frame();
            frame();
        }
        SDL_RenderFlush(renderer);
        // Written beside and then moved over, so a failed write leaves no broken file.
        const std::string part = options.file + ".part";
        if (IMG_SavePNG(target, part.c_str()) != 0) {
            std::fprintf(stderr, "rulegrid: cannot write %s: %s\n", options.file.c_str(),
                         IMG_GetError());
            std::error_code ec;
            std::filesystem::remove(part, ec);
            status = 2;
        } else {
            std::error_code ec;
            std::filesystem::rename(part, options.file, ec);
            if (ec) {
                std::fprintf(stderr, "rulegrid: cannot write %s: %s\n", options.file.c_str(),
                             ec.message().c_str());
                std::filesystem::remove(part, ec);
                status = 2;
            }
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return status;
}

} // namespace

int screenshot(const LevelSource& level, const ShotOptions& options) {
    return shoot(options, [&] { engine_playlevel(level); });
}

int screenshotfront(const ShotOptions& options) {
    return shoot(options, nullptr);
}

} // namespace rg
