#include "app/menuview.hpp"
#include "app/screen.hpp"

#include "engine/buttons.hpp"
#include "engine/engine.hpp"
#include "engine/run_menu.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace rg {

namespace {

// The screen's place in the output: screen pixels to output pixels.
struct MenuPlace {
    ScreenPlace screen;
    int px(double v) const { return static_cast<int>(std::lround(v * screen.scale)); }
    // A rectangle of w x h screen pixels centred on (x, y).
    SDL_Rect rect(double x, double y, double w, double h) const {
        const double cx = screen.left + x * screen.scale, cy = screen.top + y * screen.scale;
        return {static_cast<int>(std::lround(cx - w * screen.scale / 2)),
                static_cast<int>(std::lround(cy - h * screen.scale / 2)), px(w), px(h)};
    }
};

const char* const LETTER_CLASS = "Letter";
const char* const TEXT_CLASS = "Hud_customtext";

bool textobject(const ObjectRecord& r) {
    return r.className == LETTER_CLASS || r.className == TEXT_CLASS;
}

void fill(SDL_Renderer* r, const SDL_Rect& at, Rgb c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(r, &at);
}

void frame(SDL_Renderer* r, SDL_Rect at, Rgb c, int thickness) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
    for (int i = 0; i < thickness && at.w > 0 && at.h > 0; ++i) {
        SDL_RenderDrawRect(r, &at);
        at = {at.x + 1, at.y + 1, at.w - 2, at.h - 2};
    }
}

// A line of text centred on a point of the output.
void drawline(SDL_Renderer* renderer, Art& art, const std::string& text, Rgb ink, int px, int cx,
              int cy) {
    int w = 0, h = 0;
    if (SDL_Texture* tex = art.text(text, ink, std::max(8, px), w, h)) {
        const SDL_Rect to{cx - w / 2, cy - h / 2, w, h};
        SDL_RenderCopy(renderer, tex, nullptr, &to);
    }
}

// The body, its frame, the disabled and selected looks, and the label when no letters draw
// it.
void drawbutton(SDL_Renderer* renderer, Art& art, const MenuPlace& place, const MenuButtonView& b,
                bool labelled) {
    const ObjectRecord* r = getobject(b.id);
    if (!r) return;
    const SDL_Rect outer = place.rect(b.x, b.y, b.width, b.height);
    // The body is 8 pixels smaller than the nominal size; the frame fills the rest.
    const SDL_Rect body =
        place.rect(b.x, b.y, std::max(0.0, b.width - 8), std::max(0.0, b.height - 8));
    Rgb colour = palettergb(r->display.colour.value_or(PaletteColour{3, 2}));
    if (b.disabled) colour = dimmed(dimmed(colour));
    fill(renderer, outer, dimmed(colour));
    fill(renderer, body, colour);
    if (b.selected) frame(renderer, body, palettergb({0, 3}), std::max(1, place.px(1.5)));
    // An icon button has no label: its function id names it until icons have pictures. A
    // button with a name of its own (a pack or level of a list) draws its lines beside it.
    const std::string& text = b.label.empty() && b.name == b.func ? b.func : b.label;
    if (!labelled && !text.empty())
        drawline(renderer, art, text, b.disabled ? palettergb({0, 1}) : palettergb({0, 3}),
                 std::min(body.h * 3 / 4, place.px(16)), body.x + body.w / 2, body.y + body.h / 2);
}

// The cursor: a frame around the button, in front of its neighbours.
void drawcursor(SDL_Renderer* renderer, const MenuPlace& place, const MenuButtonView& b) {
    const SDL_Rect outer = place.rect(b.x, b.y, b.width, b.height);
    const int grow = std::max(2, place.px(3));
    frame(renderer, {outer.x - grow, outer.y - grow, outer.w + 2 * grow, outer.h + 2 * grow},
          palettergb({2, 4}), std::max(2, place.px(2)));
}

// A paused level is shaded behind its menus.
void shade(SDL_Renderer* renderer, int w, int h) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 150);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderFillRect(renderer, &all);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

// The menus' texts: letter sprites one character each, host-font texts one line each.
void drawtexts(SDL_Renderer* renderer, Art& art, const MenuPlace& place) {
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || !textobject(*r) || r->strings[1].empty()) continue;
        const Rgb ink = palettergb(r->display.colour.value_or(PaletteColour{0, 3}));
        const SDL_Rect at = place.rect(r->x, r->y, 0, 0);
        drawline(renderer, art, r->strings[1], ink, place.px(16), at.x, at.y);
    }
}

} // namespace

bool menuview_owns(const ObjectRecord& r) {
    // While a menu is open its view draws every text, above the buttons.
    return engine_ismenuclass(r.className) || r.className == LETTER_CLASS ||
           (r.className == TEXT_CLASS && menu_open());
}

void menuview_draw(SDL_Renderer* renderer, Art& art, int w, int h) {
    const MenuPlace place{menu_screenplace(w, h)};
    const std::optional<MenuView> view = engine_menuview();
    if (view && menu_paused()) shade(renderer, w, h);
    if (view) {
        // Buttons whose label is drawn by letters of their own.
        std::set<double> owners;
        Engine& e = engine();
        for (ObjectId id : e.objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = e.objects.get(id); r && textobject(*r))
                owners.insert(r->values[LETTER_OWNER]);
        for (const MenuButtonView& b : view->buttons)
            drawbutton(renderer, art, place, b, owners.count(static_cast<double>(b.id)) > 0);
        // The cursor marks the first button of its cell's function id.
        if (view->cursor && view->cursor->visible && !view->cursor->func.empty())
            for (const MenuButtonView& b : view->buttons)
                if (b.func == view->cursor->func) {
                    drawcursor(renderer, place, b);
                    break;
                }
    }
    drawtexts(renderer, art, place);
}

void menuview_click(SDL_Window* window, SDL_Renderer* renderer, int x, int y) {
    if (!menu_open()) return;
    int w = 0, h = 0, wx = 0, wy = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_GetWindowSize(window, &wx, &wy);
    // Window coordinates to output pixels (they differ on high-density screens).
    if (wx > 0 && wy > 0) {
        x = x * w / wx;
        y = y * h / wy;
    }
    const auto [sx, sy] = menu_windowtoscreen(x, y, w, h);
    menu_click(sx, sy);
}

std::vector<std::string> menulines() {
    std::vector<std::string> out;
    const std::optional<MenuView> view = engine_menuview();
    if (!view || !menu_open()) return out;
    out.push_back("menu: " + terminaltext(menu_top()));
    out.push_back("");
    std::map<std::string, const MenuButtonView*> byfunc;
    for (const MenuButtonView& b : view->buttons)
        byfunc.try_emplace(b.func, &b);
    const std::vector<std::vector<std::string>> rows = menu_gridrows();
    for (size_t y = 0; y < rows.size(); ++y) {
        std::string line;
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const std::string& func = rows[y][x];
            auto it = byfunc.find(func);
            const MenuButtonView* b = it == byfunc.end() ? nullptr : it->second;
            // A list button without a label goes by its own name (a pack's folder, a level).
            std::string cell = terminaltext(b && !b->label.empty() ? b->label : b ? b->name : func);
            if (b && b->selected) cell = "*" + cell;
            if (b && b->disabled) cell += " (off)";
            const bool here = view->cursor && view->cursor->x == static_cast<int>(x) &&
                              view->cursor->y == static_cast<int>(y);
            cell = here ? "[" + cell + "]" : " " + cell + " ";
            if (!line.empty()) line += "   ";
            line += cell;
        }
        out.push_back("  " + line);
    }
    out.push_back("");
    // The menu's own texts (titles, the rule list, the version line), labels left out.
    for (const auto& t : textsjson())
        if (t["group"] == menu_top()) {
            const std::string text = terminaltext(t["text"].get<std::string>());
            bool label = false;
            for (const MenuButtonView& b : view->buttons)
                label = label || terminaltext(b.label) == text;
            if (!label) out.push_back(text);
        }
    return out;
}

Screen composemenu(int cols, int lines) {
    Screen screen(cols, lines);
    const std::vector<std::string> body = menulines();
    for (size_t i = 0; i < body.size() && static_cast<int>(i) < lines - 1; ++i)
        screen.put(static_cast<int>(i), 0, body[i]);
    screen.put(lines - 1, 0, "arrows move, enter presses, Escape goes back, q quits");
    return screen;
}

} // namespace rg
