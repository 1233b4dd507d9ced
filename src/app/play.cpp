// Terminal play with ncurses: paints the picture composed in screen.cpp and feeds the keys
// to the game.
#include "app/app.hpp"
#include "app/menuview.hpp"
#include "app/screen.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/progress.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/settings.hpp"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace rg {

namespace {

// Palette columns are hues (greys, blues, reds to yellows, violets, pinks, greens, browns) and
// rows run from dark to bright; the terminal has eight colours, brightened by bold.
int cursespair(const PaletteColour& c) {
    static const short hues[7][5] = {
        {COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE},
        {COLOR_BLUE, COLOR_BLUE, COLOR_BLUE, COLOR_CYAN, COLOR_CYAN},
        {COLOR_RED, COLOR_RED, COLOR_RED, COLOR_YELLOW, COLOR_YELLOW},
        {COLOR_MAGENTA, COLOR_MAGENTA, COLOR_BLUE, COLOR_BLUE, COLOR_CYAN},
        {COLOR_MAGENTA, COLOR_MAGENTA, COLOR_MAGENTA, COLOR_MAGENTA, COLOR_MAGENTA},
        {COLOR_GREEN, COLOR_GREEN, COLOR_GREEN, COLOR_GREEN, COLOR_GREEN},
        {COLOR_YELLOW, COLOR_YELLOW, COLOR_YELLOW, COLOR_YELLOW, COLOR_YELLOW},
    };
    const int col = std::clamp(c.col, 0, 6), row = std::clamp(c.row, 0, 4);
    const int pair = 1 + hues[col][row];
    return COLOR_PAIR(pair) | (row >= 3 ? A_BOLD : (row == 0 ? A_DIM : 0));
}

// Paints the composed picture, one run of equally styled characters at a time.
void paint(const Screen& screen) {
    erase();
    for (int y = 0; y < screen.lines; ++y) {
        const std::string& row = screen.text[static_cast<size_t>(y)];
        const auto& styles = screen.style[static_cast<size_t>(y)];
        int x = 0;
        while (x < screen.cols) {
            int end = x + 1;
            while (end < screen.cols &&
                   styles[static_cast<size_t>(end)] == styles[static_cast<size_t>(x)])
                ++end;
            const CellStyle& st = styles[static_cast<size_t>(x)];
            const int attr =
                (st.colour ? cursespair(*st.colour) : 0) | (st.reverse ? A_REVERSE : 0);
            attron(attr);
            // The last cell of the last line is left alone: writing it would scroll the screen.
            const bool corner = y == screen.lines - 1 && end == screen.cols;
            mvaddnstr(y, x, row.c_str() + x, end - x - (corner ? 1 : 0));
            attroff(attr);
            x = end;
        }
    }
    refresh();
}

bool won() {
    const auto& e = engine().events;
    return std::find(e.begin(), e.end(), "win") != e.end();
}

// The name of a key press as the bindings know it ("Right", "Z", "Esc"); "" for a key the
// terminal cannot name.
std::string terminalkey(int ch) {
    switch (ch) {
    case KEY_RIGHT:
        return "Right";
    case KEY_UP:
        return "Up";
    case KEY_LEFT:
        return "Left";
    case KEY_DOWN:
        return "Down";
    case ' ':
        return "Space";
    case '\n':
    case '\r':
    case KEY_ENTER:
        return "Return";
    case 27:
        return "Esc";
    case KEY_BACKSPACE:
    case 127:
    case 8:
        return "Backspace";
    default:
        break;
    }
    if (ch >= 'a' && ch <= 'z') ch = ch - 'a' + 'A';
    return ch > ' ' && ch < 0x7f ? keynameof(ch) : "";
}

// The game command of a key press as the bindings stand, "" for a key that does nothing,
// "quit" at the end of input. Pausing is the menus' Escape: it pauses play and leaves menus.
std::string keyname(int ch) {
    if (ch == 4) return "quit"; // ctrl-D
    const std::string name = terminalkey(ch);
    if (settings_capturekey(name)) return ""; // a key configuration menu took it
    const std::string command = keycommand(name);
    return command == "pause" ? "escape" : command;
}

// The next key press, ERR when a frame passed without one; the terminal going away ends play
// like q. A wait that times out and a terminal that hung up both give ERR, so the terminal
// itself is asked which it was.
int readkey() {
    errno = 0;
    const int ch = getch();
    if (ch != ERR) return ch;
    if (errno != 0 && errno != EINTR && errno != EAGAIN) return 'q';
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) < 0) return errno == EINTR ? ERR : 'q';
    return (in.revents & (POLLHUP | POLLERR | POLLNVAL)) ? 'q' : ERR;
}

// Plays one key and tells the view what it did.
void play(TerminalView& view, const std::string& key) {
    if (key == "restart" || key == "undo") engine().events.clear();
    const size_t mark = engine().events.size();
    playkey({key, 1});
    const auto& e = engine().events;
    noteturn(view, key,
             {e.begin() + static_cast<std::ptrdiff_t>(std::min(mark, e.size())), e.end()});
}

} // namespace

int playterminal(const std::vector<LevelSource>& levels) {
    // No levels: the pack started with its save slot is played, its map leading to levels.
    const bool pack = levels.empty();
    if (pack && !g_progress.active && !menu_open()) return 0;
    SCREEN* term = newterm(nullptr, stdout, stdin);
    if (!term) {
        const char* type = std::getenv("TERM");
        std::fprintf(stderr, "rulegrid: cannot drive a terminal of type \"%s\"\n",
                     type ? type : "");
        return 2;
    }
    engine().options.log_to_stderr = false; // the screen belongs to the game now
    size_t current = 0;
    if (!pack) engine_playlevel(levels[current]);
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(25); // Escape on its own pauses: wait only briefly for a key sequence
    curs_set(0);
    // Keys are waited for one frame at a time, so the level's time passes between them.
    timeout(1000 / FRAMES_PER_SECOND);
    RealtimeClock clock;
    if (has_colors()) {
        start_color();
        use_default_colors();
        for (short c = 0; c < 8; ++c)
            init_pair(static_cast<short>(c + 1), c, -1);
    }
    TerminalView view;
    for (;;) {
        if (pack) {
            // The host's win sequence and the map animations take the level on; keys wait
            // while they play.
            view.prompt = packs_winline();
            paint(composescreen(view, COLS, LINES));
            const int ch = readkey();
            if (!menu_paused()) clock.tick(); // a paused level's time stands still
            if (ch == ERR || ch == KEY_RESIZE) continue;
            const std::string key = keyname(ch);
            if (key == "quit" && menuview_quitkey()) break;
            if (!key.empty() && key != "quit" && !progress_pending()) play(view, key);
            if (g_menuhost.quit) break;
            continue;
        }
        const bool last = current + 1 >= levels.size();
        view.prompt = !won() ? ""
                      : last ? "Solved! That was the last level: q quits, z undoes."
                             : "Solved! Any key goes on to the next level, z undoes.";
        paint(composescreen(view, COLS, LINES));
        const int ch = readkey();
        // The level's time stands still while the win screen waits.
        if (!won()) clock.tick();
        if (ch == ERR || ch == KEY_RESIZE) continue;
        const std::string key = keyname(ch);
        if (key == "quit") {
            if (!menuview_quitkey()) continue; // a menu asks first
            if (!won()) playkey({key, 1});
            break;
        }
        if (won() && key != "undo") {
            if (!last) {
                engine().events.clear();
                view.wiped.clear();
                engine_playlevel(levels[++current]);
            }
            continue;
        }
        if (!key.empty()) play(view, key);
        if (g_menuhost.quit) break;
    }
    endwin();
    delscreen(term);
    return 0;
}

} // namespace rg
