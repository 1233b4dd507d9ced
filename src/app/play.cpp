// Terminal play with ncurses: the room on the left, the rules beside it.
#include "app/app.hpp"
#include "engine/engine.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <map>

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

// The unit drawn on a cell: the highest draw layer wins.
std::map<int, ObjectRecord*> topunits() {
    std::map<int, ObjectRecord*> top;
    for (ObjectRecord* u : g_units.units) {
        if (u->flags[DEAD] || !u->visible) continue;
        const int key = static_cast<int>(u->values[XPOS]) +
                        static_cast<int>(u->values[YPOS]) * g_load.roomsizex;
        auto it = top.find(key);
        if (it == top.end() || u->values[ZLAYER] >= it->second->values[ZLAYER]) top[key] = u;
    }
    return top;
}

// Objects show a lower-case letter and their facing; word tiles show two capitals on a
// reversed cell, so the two are told apart at a glance.
void drawcell(int y, int x, const ObjectRecord* u) {
    if (!u) {
        mvaddstr(y, x, ". ");
        return;
    }
    const std::string& word = u->strings[NAME];
    const int attr = u->display.colour ? cursespair(*u->display.colour) : 0;
    if (u->strings[UNITTYPE] == "text") {
        std::string t = word.substr(0, 2);
        if (t.size() < 2) t += ' ';
        for (char& c : t)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        attron(attr | A_REVERSE);
        mvaddstr(y, x, t.c_str());
        attroff(attr | A_REVERSE);
        return;
    }
    static const char facing[] = {'>', '^', '<', 'v', ' '};
    const int dir = std::clamp(static_cast<int>(u->values[DIR]), 0, 4);
    const char cell[3] = {word.empty() ? '?' : word[0], facing[dir], 0};
    attron(attr);
    mvaddstr(y, x, cell);
    attroff(attr);
}

void draw() {
    erase();
    const auto top = topunits();
    for (int y = 0; y < g_load.roomsizey; ++y)
        for (int x = 0; x < g_load.roomsizex; ++x) {
            const bool ring =
                x == 0 || y == 0 || x == g_load.roomsizex - 1 || y == g_load.roomsizey - 1;
            if (ring) {
                mvaddstr(y, 2 * x, "##");
                continue;
            }
            auto it = top.find(x + y * g_load.roomsizex);
            drawcell(y, 2 * x, it == top.end() ? nullptr : it->second);
        }
    const int px = 2 * g_load.roomsizex + 3;
    const LevelSource* L = engine_currentlevel();
    mvaddstr(
        0, px,
        (L ? L->ld.get("general", "name").empty() ? L->level : L->ld.get("general", "name") : "")
            .c_str());
    mvaddstr(1, px, "Rules:");
    int row = 2;
    for (const RulePtr& r : g_features.features) {
        std::string line = r->triple[0] + " " + r->triple[1] + " " + r->triple[2];
        for (const Condition& c : r->conds)
            line += " [" + c.word + "]";
        mvaddstr(row++, px + 2, line.c_str());
        if (row > LINES - 4) break;
    }
    int bottom = std::max(g_load.roomsizey, row) + 1;
    std::string status =
        "turns kept: " +
        std::to_string(g_undo.undobuffer.empty() ? 0 : g_undo.undobuffer.size() - 1);
    for (const std::string& e : engine().events)
        status += "  " + e;
    mvaddstr(bottom, 0, status.c_str());
    mvaddstr(bottom + 1, 0, "arrows/WASD move, space waits, z undo, r restart, q quit");
    refresh();
}

} // namespace

namespace {

bool won() {
    const auto& e = engine().events;
    return std::find(e.begin(), e.end(), "win") != e.end();
}

} // namespace

int playterminal(const std::vector<LevelSource>& levels) {
    if (levels.empty()) return 0;
    engine().options.log_to_stderr = false; // the screen belongs to the game now
    size_t current = 0;
    engine_playlevel(levels[current]);
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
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
    for (;;) {
        draw();
        if (won()) {
            const bool last = current + 1 >= levels.size();
            mvaddstr(g_load.roomsizey + 3, 0,
                     last ? "Solved! That was the last level: q quits, z undoes."
                          : "Solved! Any key goes on to the next level, z undoes.");
            refresh();
            const int ch = getch();
            if (ch == ERR) continue;
            if (ch == 'q' || ch == 'Q' || ch == 27) break;
            if (ch == 'z' || ch == 'Z') {
                engine().events.clear();
                playkey({"undo", 1});
                continue;
            }
            if (!last) {
                engine().events.clear();
                engine_playlevel(levels[++current]);
            }
            continue;
        }
        const int ch = getch();
        clock.tick();
        std::string key;
        switch (ch) {
        case KEY_RIGHT:
        case 'd':
        case 'D':
            key = "right";
            break;
        case KEY_UP:
        case 'w':
        case 'W':
            key = "up";
            break;
        case KEY_LEFT:
        case 'a':
        case 'A':
            key = "left";
            break;
        case KEY_DOWN:
        case 's':
        case 'S':
            key = "down";
            break;
        case ' ':
            key = "idle";
            break;
        case 'z':
        case 'Z':
            key = "undo";
            break;
        case 'r':
        case 'R':
            key = "restart";
            break;
        case 'q':
        case 'Q':
        case 27:
            key = "quit";
            break;
        default:
            continue;
        }
        if (key == "restart") engine().events.clear();
        playkey({key, 1});
        if (key == "quit") break;
    }
    endwin();
    return 0;
}

} // namespace rg
