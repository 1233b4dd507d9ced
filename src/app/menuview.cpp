#include "app/menuview.hpp"
#include "app/editview.hpp"
#include "app/screen.hpp"

#include "Editor/editor_tutorial.hpp"
#include "engine/buttons.hpp"
#include "engine/display.hpp"
#include "engine/engine.hpp"
#include "engine/run_menu.hpp"
#include "engine/settings.hpp"
#include "host/host.hpp"
#include "host/letters.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/load.hpp"
#include "level/stores.hpp"
#include "menus/buttons.hpp"
#include "menus/confirmations.hpp"
#include "menus/controls.hpp"
#include "menus/editscreen.hpp"
#include "menus/menu.hpp"
#include "menus/menudata.hpp"
#include "menus/packfile.hpp"
#include "menus/text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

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

// Where a sliding part of a menu stands now: off by the slide's offsets, which the host
// lets shrink to nothing.
std::pair<double, double> slid(double x, double y, bool sliding) {
    if (!sliding || !g_load.editor2) return {x, y};
    return {x + g_load.editor2->values[MENU_XOFFSET], y + g_load.editor2->values[MENU_YOFFSET]};
}

const char* const LETTER_CLASS = "Letter";
const char* const TEXT_CLASS = "Hud_customtext";

// A host-font text's value slot that says it was written centred on its place.
constexpr int FONTTEXT_CENTRED = 2;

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

// A line of text centred on a point of the output, or starting there when not centred.
void drawmarkglyph(SDL_Renderer* renderer, int kind, float cx, float cy, float s);

// The progress line's glyphs of time played, prizes and clears, which the window's font has
// not: each stands for a small mark drawn as the completion marks are.
struct InlineMark {
    std::string_view text;
    int kind;
};
constexpr int CLOCK_MARK = 6;
constexpr InlineMark INLINE_MARKS[] = {
    {"\xC2\xA3", CLOCK_MARK}, {"\xF0\x9F\xA4\xA3", 1}, {"\xC2\xA4", 0}};

// A line cut into its plain parts and its marks (kind -1 for a plain part).
std::vector<std::pair<std::string, int>> markparts(const std::string& text) {
    std::vector<std::pair<std::string, int>> parts;
    std::string plain;
    for (size_t i = 0; i < text.size();) {
        const InlineMark* found = nullptr;
        for (const InlineMark& m : INLINE_MARKS)
            if (text.compare(i, m.text.size(), m.text) == 0) found = &m;
        if (!found) {
            plain += text[i++];
            continue;
        }
        if (!plain.empty()) parts.emplace_back(std::move(plain), -1);
        plain.clear();
        parts.emplace_back(std::string(found->text), found->kind);
        i += found->text.size();
    }
    if (!plain.empty()) parts.emplace_back(std::move(plain), -1);
    return parts;
}

void drawline(SDL_Renderer* renderer, Art& art, const std::string& text, Rgb ink, int px, int cx,
              int cy, bool centred = true) {
    const std::vector<std::pair<std::string, int>> parts = markparts(text);
    const int size = std::max(8, px);
    int total = 0;
    for (const auto& [part, kind] : parts)
        total += kind < 0 ? art.textwidth(part, size) : size;
    int x = centred ? cx - total / 2 : cx;
    for (const auto& [part, kind] : parts) {
        if (kind >= 0) {
            // A little smaller than the type, so that it keeps clear of a letter beside it.
            drawmarkglyph(renderer, kind, static_cast<float>(x) + size / 2.0f,
                          static_cast<float>(cy), size * 0.7f);
            x += size;
            continue;
        }
        int w = 0, h = 0;
        if (SDL_Texture* tex = art.text(part, ink, size, w, h)) {
            const SDL_Rect to{x, cy - h / 2, w, h};
            SDL_RenderCopy(renderer, tex, nullptr, &to);
        }
        x += w;
    }
}

// ---- Icons ------------------------------------------------------------------------------------

// A filled triangle of three output points.
void triangle(SDL_Renderer* r, SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, Rgb ink) {
    const SDL_Color col{ink.r, ink.g, ink.b, 255};
    const SDL_Vertex v[3] = {{a, col, {0, 0}}, {b, col, {0, 0}}, {c, col, {0, 0}}};
    SDL_RenderGeometry(r, nullptr, v, 3, nullptr, 0);
}

// A line of some thickness between two output points.
void stroke(SDL_Renderer* r, float x1, float y1, float x2, float y2, float width, Rgb ink) {
    const float dx = x2 - x1, dy = y2 - y1, len = std::max(0.001f, std::hypot(dx, dy));
    const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    triangle(r, {x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, ink);
    triangle(r, {x1 + nx, y1 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}, ink);
}

void disc(SDL_Renderer* r, float cx, float cy, float radius, Rgb ink) {
    constexpr int STEPS = 16;
    for (int i = 0; i < STEPS; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / STEPS;
        const float b = 6.2832f * static_cast<float>(i + 1) / STEPS;
        triangle(r, {cx, cy}, {cx + radius * std::cos(a), cy + radius * std::sin(a)},
                 {cx + radius * std::cos(b), cy + radius * std::sin(b)}, ink);
    }
}

// An arrow head pointing along (dx, dy) with its tip at (tx, ty), s output pixels long.
void arrowhead(SDL_Renderer* r, float tx, float ty, float dx, float dy, float s, Rgb ink) {
    const float bx = tx - dx * s, by = ty - dy * s;
    triangle(r, {tx, ty}, {bx - dy * s * 0.8f, by + dx * s * 0.8f},
             {bx + dy * s * 0.8f, by - dx * s * 0.8f}, ink);
}

// A tick about (cx, cy), h output pixels from its middle to its ends, w wide.
void tickglyph(SDL_Renderer* r, float cx, float cy, float h, float w, Rgb ink) {
    stroke(r, cx - h * 0.6f, cy, cx - h * 0.15f, cy + h * 0.5f, w, ink);
    stroke(r, cx - h * 0.15f, cy + h * 0.5f, cx + h * 0.65f, cy - h * 0.55f, w, ink);
}

// An editor tool's glyph in a square of half side h about (cx, cy); false for a name that
// is no tool.
bool drawtool(SDL_Renderer* r, const std::string& name, float cx, float cy, float h, float w,
              Rgb ink) {
    const float a = h * 0.6f;
    SDL_SetRenderDrawColor(r, ink.r, ink.g, ink.b, 255);
    auto square = [&](float side) {
        stroke(r, cx - side, cy - side, cx + side, cy - side, w, ink);
        stroke(r, cx + side, cy - side, cx + side, cy + side, w, ink);
        stroke(r, cx + side, cy + side, cx - side, cy + side, w, ink);
        stroke(r, cx - side, cy + side, cx - side, cy - side, w, ink);
    };
    if (name == "t_pen") {
        // A pencil: its body down to the left, its point a dot.
        stroke(r, cx + a, cy - a, cx - a * 0.5f, cy + a * 0.5f, w * 2.5f, ink);
        disc(r, cx - a * 0.8f, cy + a * 0.8f, w, ink);
    } else if (name == "t_line") {
        stroke(r, cx - a, cy + a, cx + a, cy - a, w, ink);
        disc(r, cx - a, cy + a, w * 1.5f, ink);
        disc(r, cx + a, cy - a, w * 1.5f, ink);
    } else if (name == "t_rect") {
        square(a);
    } else if (name == "t_frect") {
        const SDL_FRect box{cx - a, cy - a, 2 * a, 2 * a};
        SDL_RenderFillRectF(r, &box);
    } else if (name == "t_select") {
        // The corners of a marked rectangle.
        for (const float sx : {-1.0f, 1.0f})
            for (const float sy : {-1.0f, 1.0f}) {
                stroke(r, cx + sx * a, cy + sy * a, cx + sx * a * 0.4f, cy + sy * a, w, ink);
                stroke(r, cx + sx * a, cy + sy * a, cx + sx * a, cy + sy * a * 0.4f, w, ink);
            }
    } else if (name == "t_fill") {
        // A square running over with a drop.
        square(a * 0.7f);
        const SDL_FRect inside{cx - a * 0.7f, cy, a * 1.4f, a * 0.7f};
        SDL_RenderFillRectF(r, &inside);
        disc(r, cx + a, cy - a * 0.6f, w * 1.8f, ink);
    } else if (name == "t_erase") {
        // An eraser lying aslant, its rubbed end outlined.
        stroke(r, cx - a * 0.2f, cy + a * 0.6f, cx + a * 0.8f, cy - a * 0.4f, h * 0.5f, ink);
        stroke(r, cx - a, cy + a * 0.9f, cx + a, cy + a * 0.9f, w, ink);
    } else {
        return false;
    }
    return true;
}

// The icon of a `bicons` name drawn in a square of side s output pixels about (cx, cy): a
// small glyph of our own for each kind of icon, the name's first letters for the rest.
void drawicon(SDL_Renderer* r, Art& art, const std::string& name, float cx, float cy, float s,
              Rgb ink) {
    const float h = s / 2, w = std::max(1.5f, s / 10);
    const auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    const bool off = name.size() > 3 && name.compare(name.size() - 3, 3, "_no") == 0;
    struct Dir {
        const char* name;
        float dx, dy;
    };
    for (const Dir& d : {Dir{"r_arrow", 1, 0}, Dir{"l_arrow", -1, 0}, Dir{"u_arrow", 0, -1},
                         Dir{"d_arrow", 0, 1}}) {
        const std::string n = name;
        if (n == d.name) {
            arrowhead(r, cx + d.dx * h * 0.7f, cy + d.dy * h * 0.7f, d.dx, d.dy, h, ink);
            return;
        }
        // The double arrows: two heads, the page arrows' jump to the end.
        if (n == std::string("d") + d.name) {
            arrowhead(r, cx + d.dx * h * 0.8f, cy + d.dy * h * 0.8f, d.dx, d.dy, h * 0.7f, ink);
            arrowhead(r, cx, cy, d.dx, d.dy, h * 0.7f, ink);
            return;
        }
    }
    if (name == "m_start") {
        triangle(r, {cx - h * 0.5f, cy - h * 0.7f}, {cx + h * 0.7f, cy},
                 {cx - h * 0.5f, cy + h * 0.7f}, ink);
    } else if (name == "m_settings" || name == "cog") {
        for (int i = 0; i < 8; ++i) {
            const float a = 0.7854f * static_cast<float>(i);
            stroke(r, cx, cy, cx + h * 0.8f * std::cos(a), cy + h * 0.8f * std::sin(a), s / 6, ink);
        }
        disc(r, cx, cy, h * 0.55f, ink);
    } else if (name == "m_credits" || has("l_separate") || has("l_pairs")) {
        for (int i = -1; i <= 1; ++i)
            stroke(r, cx - h * 0.6f, cy + i * h * 0.45f, cx + h * (i == 1 ? 0.2f : 0.6f),
                   cy + i * h * 0.45f, w, ink);
    } else if (has("grid")) {
        for (int i = -1; i <= 1; i += 2) {
            stroke(r, cx + i * h * 0.3f, cy - h * 0.7f, cx + i * h * 0.3f, cy + h * 0.7f, w, ink);
            stroke(r, cx - h * 0.7f, cy + i * h * 0.3f, cx + h * 0.7f, cy + i * h * 0.3f, w, ink);
        }
    } else if (has("wobble") || has("shake")) {
        const bool across = has("wobble");
        for (int i = 0; i < 4; ++i) {
            const float a = -0.7f + 0.35f * static_cast<float>(i), b = a + 0.35f;
            const float ya = (i % 2 ? 0.3f : -0.3f) * h, yb = -ya;
            if (across)
                stroke(r, cx + a * h, cy + ya, cx + b * h, cy + yb, w, ink);
            else
                stroke(r, cx + ya, cy + a * h, cx + yb, cy + b * h, w, ink);
        }
    } else if (has("particles")) {
        for (const auto& [x, y] : {std::pair{-0.5f, -0.4f},
                                   {0.3f, -0.6f},
                                   {0.55f, 0.2f},
                                   {-0.2f, 0.1f},
                                   {-0.5f, 0.6f},
                                   {0.2f, 0.6f}})
            disc(r, cx + x * h, cy + y * h, s / 12, ink);
    } else if (has("hand")) {
        // A raised palm, its thumb on the side the name says.
        const float side = has("left") ? -1.0f : 1.0f;
        const SDL_FRect palm{cx - h * 0.45f, cy - h * 0.1f, h * 0.9f, h * 0.8f};
        SDL_SetRenderDrawColor(r, ink.r, ink.g, ink.b, 255);
        SDL_RenderFillRectF(r, &palm);
        for (int i = 0; i < 4; ++i) {
            const float x = cx - h * 0.35f + static_cast<float>(i) * h * 0.23f;
            stroke(r, x, cy - h * 0.1f, x, cy - h * 0.75f, s / 10, ink);
        }
        stroke(r, cx + side * h * 0.4f, cy + h * 0.3f, cx + side * h * 0.8f, cy - h * 0.1f, s / 9,
               ink);
    } else if (name == "yes") {
        tickglyph(r, cx, cy, h, w * 1.5f, ink);
    } else if (name == "no" || name == "cross" || name == "o_del" || name == "m_erase") {
        stroke(r, cx - h * 0.55f, cy - h * 0.55f, cx + h * 0.55f, cy + h * 0.55f, w * 1.5f, ink);
        stroke(r, cx + h * 0.55f, cy - h * 0.55f, cx - h * 0.55f, cy + h * 0.55f, w * 1.5f, ink);
    } else if (name == "m_return") {
        stroke(r, cx + h * 0.6f, cy - h * 0.5f, cx + h * 0.6f, cy + h * 0.2f, w * 1.5f, ink);
        stroke(r, cx + h * 0.6f, cy + h * 0.2f, cx - h * 0.2f, cy + h * 0.2f, w * 1.5f, ink);
        arrowhead(r, cx - h * 0.7f, cy + h * 0.2f, -1, 0, h * 0.5f, ink);
    } else if (name == "m_settings_language") {
        int tw = 0, th = 0;
        if (SDL_Texture* t =
                art.text("Aa", ink, std::max(8, static_cast<int>(s * 0.45f)), tw, th)) {
            const SDL_Rect to{static_cast<int>(cx) - tw / 2, static_cast<int>(cy) - th / 2, tw, th};
            SDL_RenderCopy(r, t, nullptr, &to);
        }
    } else if (has("search")) {
        disc(r, cx - h * 0.15f, cy - h * 0.15f, h * 0.45f, ink);
        stroke(r, cx + h * 0.15f, cy + h * 0.15f, cx + h * 0.65f, cy + h * 0.65f, w * 2, ink);
    } else if (name.rfind("t_", 0) == 0 && drawtool(r, name, cx, cy, h, w, ink)) {
        // The editor's tools, each drawn as what it does.
    } else if (name == "tags") {
        // A label tag: its body, its pointed end and the hole for its string.
        const float left = cx - h * 0.75f, neck = cx - h * 0.3f;
        const SDL_Rect body{static_cast<int>(neck), static_cast<int>(cy - h * 0.45f),
                            static_cast<int>(cx + h * 0.75f - neck), static_cast<int>(h * 0.9f)};
        fill(r, body, ink);
        triangle(r, {left, cy}, {neck + 1, cy - h * 0.45f}, {neck + 1, cy + h * 0.45f}, ink);
        disc(r, neck, cy, std::max(1.5f, h * 0.12f), palettergb({0, 4}));
    } else if (name == "o_edit") {
        // An object's settings: three sliders, each knob at its own place.
        for (int i = -1; i <= 1; ++i) {
            const float y = cy + i * h * 0.55f;
            stroke(r, cx - h * 0.7f, y, cx + h * 0.7f, y, w, ink);
            disc(r, cx + i * h * 0.35f, y, h * 0.18f, ink);
        }
    } else if (name == "o_add") {
        stroke(r, cx - h * 0.6f, cy, cx + h * 0.6f, cy, w * 1.5f, ink);
        stroke(r, cx, cy - h * 0.6f, cx, cy + h * 0.6f, w * 1.5f, ink);
    } else {
        // The tools and the rest: the icon's word, shortened.
        std::string word = name;
        if (word.size() > 2 && word[1] == '_') word = word.substr(2);
        int tw = 0, th = 0;
        if (SDL_Texture* t = art.text(word.substr(0, 4), ink,
                                      std::max(8, static_cast<int>(s * 0.35f)), tw, th)) {
            const SDL_Rect to{static_cast<int>(cx) - tw / 2, static_cast<int>(cy) - th / 2, tw, th};
            SDL_RenderCopy(r, t, nullptr, &to);
        }
    }
    // A setting shown switched off is struck through.
    if (off || name == "controls_disablegamepad_on")
        stroke(r, cx - h * 0.8f, cy + h * 0.8f, cx + h * 0.8f, cy - h * 0.8f, w * 1.5f,
               palettergb({2, 2}));
}

// ---- Pictures on buttons ----------------------------------------------------------------------

const char* const MARK_CLASS = "Hud_completionicon";
const char* const OBJECT_BUTTON_CLASS = "Editor_objlistbutton";

// Thumbnails that show an image file: a level's, a pack's icon, a sprite of the sprite list.
// The object list's and the hotbar's show catalogue sprites and are drawn with those.
bool picturething(const ObjectRecord& r) {
    return r.className == "Editor_thumbnail_level" || r.className == "Editor_thumbnail_pack" ||
           r.className == "Editor_thumbnail_sprite";
}

// The game path of a thumbnail's image: loaded into it, or named by the menu that made it.
std::string picturepath(const ObjectRecord& r) {
    if (!r.display.sprite.empty()) return r.display.sprite;
    for (int slot : {BUTTONTEXT, BUTTONFUNC})
        if (r.strings[slot].rfind("Data/", 0) == 0) return r.strings[slot];
    return "";
}

// "c,r" as a palette colour.
std::optional<PaletteColour> colourtext(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const std::optional<double> c = parsenumber(text.substr(0, comma));
    const std::optional<double> r = parsenumber(text.substr(comma + 1));
    if (!c || !r) return std::nullopt;
    return PaletteColour{static_cast<int>(*c), static_cast<int>(*r)};
}

// A picture of a game path, the player's copy first; no texture for a path that names no
// file of the game's (said once).
Art::Picture gamepicture(Art& art, const std::string& path) {
    if (const std::optional<std::string> file = resolve_game_path(path, false))
        return art.picture(*file);
    static std::set<std::string> refused;
    if (refused.insert(path).second)
        std::fprintf(stderr,
                     "rulegrid: \"%s\" is no picture of the game; a plain frame stands "
                     "in for it\n",
                     path.c_str());
    return {};
}

// The shown button a picture or mark stands on: its owner when it names one, else the
// topmost shown button under its centre; -1 for none.
int holder(const ObjectRecord& r, const std::vector<MenuButtonView>& buttons, bool owned) {
    int found = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const MenuButtonView& b = buttons[i];
        if (owned && r.values[ONLINE] == static_cast<double>(b.id)) return static_cast<int>(i);
        if (std::abs(r.x - b.x) <= b.width / 2 && std::abs(r.y - b.y) <= b.height / 2)
            found = static_cast<int>(i);
    }
    return found;
}

// A thumbnail on a shown button: the box it is drawn in (screen pixels, about its centre,
// inside the button's body) and whether it takes the button's middle.
struct PicturePlace {
    const ObjectRecord* thing = nullptr;
    size_t button = 0;
    double dx = 0, dy = 0, w = 0, h = 0; // centre relative to the button's, and size
    bool middle = false;
};

std::vector<PicturePlace> pictureplaces(const std::vector<MenuButtonView>& buttons) {
    std::vector<PicturePlace> out;
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : engine().options.tilesize;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || !picturething(*r)) continue;
        const int at = holder(*r, buttons, true);
        if (at < 0) continue;
        const MenuButtonView& b = buttons[static_cast<size_t>(at)];
        // An object button shows its object as the level draws it, not an image file.
        if (b.cls == OBJECT_BUTTON_CLASS) continue;
        PicturePlace p{r, static_cast<size_t>(at), r->x - b.x, r->y - b.y};
        // As large as the body allows about the picture's centre, a margin left around it.
        const double margin = 0.15 * t;
        const double halfw = (b.width - 8) / 2, halfh = (b.height - 8) / 2;
        p.w = std::max(0.0, 2 * (halfw - std::abs(p.dx) - margin));
        p.h = std::max(0.0, 2 * (halfh - std::abs(p.dy) - margin));
        p.middle = std::abs(p.dx) < 1 && std::abs(p.dy) < 1;
        if (p.middle && !b.label.empty()) {
            // The button's name goes below a picture that takes its middle.
            p.h = std::max(0.0, p.h - 0.3 * (b.height - 8));
            p.dy -= 0.15 * (b.height - 8);
        }
        out.push_back(p);
    }
    return out;
}

// The star of a fully collected pack: five points about (cx, cy).
void starglyph(SDL_Renderer* r, float cx, float cy, float radius, Rgb ink) {
    for (int i = 0; i < 10; ++i) {
        const float a = -1.5708f + 0.6283f * static_cast<float>(i);
        const float b = a + 0.6283f;
        const float ra = i % 2 ? radius * 0.45f : radius, rb = i % 2 ? radius : radius * 0.45f;
        triangle(r, {cx, cy}, {cx + ra * std::cos(a), cy + ra * std::sin(a)},
                 {cx + rb * std::cos(b), cy + rb * std::sin(b)}, ink);
    }
}

// A completion mark, a small glyph of its kind on a dark disc s output pixels across (the
// glyphs drawn by drawmarkglyph, which the progress lines' marks share): a tick
// for a won level or a reached END of a pack, a bonus orb, two turning arrows for a
// converted level, a flag for a level's END, a double tick for ALL IS DONE, a star for a
// fully collected pack; a pack's own mark shows its image.
void drawmark(SDL_Renderer* renderer, Art& art, const ObjectRecord& mark, float cx, float cy,
              float s) {
    const int kind = static_cast<int>(mark.values[ICON_DIRECTION]);
    const float h = s / 2;
    if (kind == -1) {
        const int side = static_cast<int>(s);
        const SDL_Rect box{static_cast<int>(cx - h), static_cast<int>(cy - h), side, side};
        drawpicture(renderer, gamepicture(art, mark.strings[BUTTONFUNC]), box, {255, 255, 255});
        return;
    }
    drawmarkglyph(renderer, kind, cx, cy, s);
}

void drawmarkglyph(SDL_Renderer* renderer, int kind, float cx, float cy, float s) {
    const float h = s / 2, w = std::max(1.5f, s / 8);
    disc(renderer, cx, cy, h, palettergb({0, 4}));
    const float g = h * 0.8f;
    switch (kind) {
    case 0:
        tickglyph(renderer, cx, cy, g, w, palettergb({5, 3}));
        break;
    case 1:
        disc(renderer, cx, cy, g * 0.5f, palettergb({4, 3}));
        break;
    case 2: {
        const Rgb ink = palettergb({1, 3});
        stroke(renderer, cx - g * 0.6f, cy - g * 0.3f, cx + g * 0.3f, cy - g * 0.3f, w, ink);
        arrowhead(renderer, cx + g * 0.7f, cy - g * 0.3f, 1, 0, g * 0.4f, ink);
        stroke(renderer, cx + g * 0.6f, cy + g * 0.3f, cx - g * 0.3f, cy + g * 0.3f, w, ink);
        arrowhead(renderer, cx - g * 0.7f, cy + g * 0.3f, -1, 0, g * 0.4f, ink);
        break;
    }
    case 3: {
        const Rgb ink = palettergb({2, 3});
        stroke(renderer, cx - g * 0.45f, cy - g * 0.7f, cx - g * 0.45f, cy + g * 0.7f, w, ink);
        triangle(renderer, {cx - g * 0.45f, cy - g * 0.7f}, {cx + g * 0.6f, cy - g * 0.35f},
                 {cx - g * 0.45f, cy}, ink);
        break;
    }
    case 4:
        tickglyph(renderer, cx - g * 0.25f, cy, g * 0.7f, w, palettergb({3, 4}));
        tickglyph(renderer, cx + g * 0.3f, cy, g * 0.7f, w, palettergb({3, 4}));
        break;
    case 5:
        starglyph(renderer, cx, cy, g, palettergb({2, 4}));
        break;
    case CLOCK_MARK: {
        // Time played: a clock face with its two hands.
        const Rgb ink = palettergb({0, 3});
        disc(renderer, cx, cy, g, ink);
        disc(renderer, cx, cy, g - w, palettergb({0, 4}));
        stroke(renderer, cx, cy, cx, cy - g * 0.7f, w, ink);
        stroke(renderer, cx, cy, cx + g * 0.5f, cy, w, ink);
        break;
    }
    default:
        disc(renderer, cx, cy, g * 0.3f, palettergb({0, 2}));
        break;
    }
}

// A sprite of the shared sprite folder that no file provides is one of the catalogue's drawn
// sprites (the folder lists them): drawn as the level draws it, square in the box.
bool drawbuiltinsprite(SDL_Renderer* renderer, Art& art, const std::string& path,
                       const SDL_Rect& box) {
    const std::string folder = "Data/Sprites/", still = "_0_1.png";
    if (path.rfind(folder, 0) != 0 || path.size() <= folder.size() + still.size() ||
        path.compare(path.size() - still.size(), still.size(), still) != 0 || host_findfile(path))
        return false;
    const std::string name = path.substr(folder.size(), path.size() - folder.size() - still.size());
    const int side = std::min(box.w, box.h);
    if (side <= 0) return true;
    SDL_Texture* t = art.sprite(name, 0, 0, art.info(name).colour, side);
    if (!t) return false;
    const SDL_Rect to{box.x + (box.w - side) / 2, box.y + (box.h - side) / 2, side, side};
    SDL_RenderCopy(renderer, t, nullptr, &to);
    return true;
}

// The thumbnails and marks of the shown buttons, in front of them.
void drawpictures(SDL_Renderer* renderer, Art& art, const MenuPlace& place,
                  const std::vector<MenuButtonView>& original,
                  const std::vector<MenuButtonView>& shown,
                  const std::vector<PicturePlace>& pictures) {
    for (const PicturePlace& p : pictures) {
        const MenuButtonView& b = shown[p.button];
        const ObjectRecord& r = *p.thing;
        Rgb tint{255, 255, 255};
        if (r.display.colour)
            tint = palettergb(*r.display.colour);
        else if (const auto c = colourtext(r.strings[UI_CUSTOMCOLOUR]))
            tint = palettergb(*c);
        const std::string path = picturepath(r);
        const SDL_Rect box = place.rect(b.x + p.dx, b.y + p.dy, p.w, p.h);
        if (!drawbuiltinsprite(renderer, art, path, box))
            drawpicture(renderer, gamepicture(art, path), box, tint);
    }
    const double t = g_load.f_tilesize > 0 ? g_load.f_tilesize : engine().options.tilesize;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || r->className != MARK_CLASS) continue;
        const int at = holder(*r, original, false);
        if (at < 0) continue;
        const size_t i = static_cast<size_t>(at);
        // A mark slides with its button.
        const SDL_Rect c =
            place.rect(r->x + shown[i].x - original[i].x, r->y + shown[i].y - original[i].y, 0, 0);
        drawmark(renderer, art, *r, static_cast<float>(c.x), static_cast<float>(c.y),
                 static_cast<float>(place.px(0.8 * t)));
    }
}

// ---- Control icons ----------------------------------------------------------------------------

// What a control icon shows: the key bound to its action by the key's name, a pad binding as
// it is stored; "-" for none.
std::string iconbinding(const ObjectRecord& icon) {
    const bool keys = icon.display.animset == KEYICON_SET;
    const std::string stored =
        host_read("settings", keys ? "keyboard" : "gamepad", icon.strings[BUTTONNAME]);
    if (stored.empty()) return "-";
    if (!keys) return stored;
    const std::optional<double> id = parsenumber(stored);
    const std::string name = id ? keynameof(static_cast<int>(*id)) : "";
    return name.empty() ? stored : name;
}

// The button group of a menu, "" for a name without an entry.
std::string menugroup(const std::string& menu) {
    const MenuEntry* entry = menufuncs_find(menu);
    return entry ? entry->button : "";
}

// The control icons of a button group, visible ones only.
std::vector<const ObjectRecord*> controlicons(const std::string& group) {
    std::vector<const ObjectRecord*> out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special))
        if (const ObjectRecord* r = e.objects.get(id);
            r && r->visible && r->className == "ControlIcon" && r->strings[BUTTONID] == group)
            out.push_back(r);
    return out;
}

// The place in the output of a key cap about (x, y) of the screen with a text on it.
SDL_Rect keycaprect(const MenuPlace& place, double x, double y, const std::string& text) {
    const double w = std::max(24.0, 9.0 * static_cast<double>(text.size()) + 10);
    return place.rect(x, y, w, 22);
}

// A key cap at its place in the output with a text on it.
void drawcap(SDL_Renderer* renderer, Art& art, const MenuPlace& place, const SDL_Rect& cap,
             const std::string& text) {
    fill(renderer, cap, palettergb({0, 1}));
    frame(renderer, cap, palettergb({0, 3}), std::max(1, place.px(1.5)));
    drawline(renderer, art, text, palettergb({0, 3}), place.px(14), cap.x + cap.w / 2,
             cap.y + cap.h / 2);
}

// A control icon as a key cap with the binding's name on it.
void drawcontrolicon(SDL_Renderer* renderer, Art& art, const MenuPlace& place,
                     const ObjectRecord& icon) {
    const std::string text = iconbinding(icon);
    drawcap(renderer, art, place, keycaprect(place, icon.x, icon.y, text), text);
}

// What a legend's key cap says: a pad's input by its short name, so that caps stay a key's
// size ("leftshoulder" is LB), any other input as it is named; "-" for none.
std::string legendinput(const LegendIcon& icon) {
    // clang-format off
    static const std::map<std::string, std::string> shortnames = {
        {"a", "A"}, {"b", "B"}, {"x", "X"}, {"y", "Y"},
        {"start", "Start"}, {"back", "Back"}, {"guide", "Home"},
        {"leftshoulder", "LB"}, {"rightshoulder", "RB"},
        {"lefttrigger", "LT"}, {"righttrigger", "RT"},
        {"leftstick", "LS"}, {"rightstick", "RS"},
        {"leftx", "LX"}, {"lefty", "LY"}, {"rightx", "RX"}, {"righty", "RY"},
        {"dpup", "Up"}, {"dpdown", "Down"}, {"dpleft", "Left"}, {"dpright", "Right"}};
    // clang-format on
    if (icon.input.empty()) return "-";
    const auto it = shortnames.find(icon.input);
    return it == shortnames.end() ? icon.input : it->second;
}

SDL_Rect legendcap(const MenuPlace& place, const LegendIcon& icon) {
    return keycaprect(place, icon.x, icon.y, legendinput(icon));
}

// An icon of the editor's gamepad legend as drawn: its input's key cap and its hint's place
// (empty for no hint).
struct LegendPart {
    std::string input, hint;
    SDL_Rect cap, at;
};

// The legend's caps, and each hint on its side, or on another where its own would cover
// what is drawn (`taken`: buttons, texts, the hotbar, caps and the hints placed before it) or
// leave `screen`.
std::vector<LegendPart> legendparts(Art& art, const MenuPlace& place,
                                    const std::vector<LegendIcon>& legend,
                                    std::vector<SDL_Rect> taken, const SDL_Rect& screen) {
    std::vector<LegendPart> out;
    for (const LegendIcon& icon : legend)
        taken.push_back(legendcap(place, icon));
    const int px = place.px(13), gap = place.px(4);
    for (const LegendIcon& icon : legend) {
        LegendPart part{legendinput(icon), icon.hint, legendcap(place, icon), {0, 0, 0, 0}};
        if (!icon.hint.empty()) {
            const int tw = art.textwidth(icon.hint, px);
            const int side = menuview_hintside(part.cap, tw, px, gap, icon.side, screen, taken);
            part.at = menuview_hintrect(part.cap, tw, px, gap, side);
            taken.push_back(part.at);
        }
        out.push_back(part);
    }
    return out;
}

void drawlegendpart(SDL_Renderer* renderer, Art& art, const MenuPlace& place,
                    const LegendPart& part) {
    drawcap(renderer, art, place, part.cap, part.input);
    if (part.hint.empty()) return;
    drawline(renderer, art, part.hint, palettergb({0, 3}), place.px(13), part.at.x,
             part.at.y + part.at.h / 2, false);
}

// The buttons of a menu view where they stand now, slid as they are drawn.
std::vector<MenuButtonView> slidbuttons(const MenuView& view) {
    std::vector<MenuButtonView> shown = view.buttons;
    for (MenuButtonView& b : shown) {
        const ObjectRecord* r = getobject(b.id);
        std::tie(b.x, b.y) = slid(b.x, b.y, r && r->flags[BUTTON_SLIDING]);
    }
    return shown;
}

// A menu text where it stands in the output, and whether it is centred on that place.
struct PlacedText {
    const ObjectRecord* r;
    SDL_Rect at;
    bool centred;
};

std::vector<PlacedText> placedtexts(const MenuPlace& place);
std::vector<SDL_Rect> menuparts(Art& art, const MenuPlace& place,
                                const std::vector<MenuButtonView>& buttons,
                                const std::vector<PlacedText>& texts);

// A menu over the level being edited, which the view dims so that the menu reads over any
// level.
bool overediting(const MenuView& view) {
    return engine_editing() && !tutorial_running() && view.stack.size() > 1 &&
           view.stack.back() != EDITOR_SCREEN &&
           std::find(view.stack.begin(), view.stack.end(), EDITOR_SCREEN) != view.stack.end();
}

// Whether the menu view stands over a level: a paused level, a backdrop, or the level being
// edited.
bool overlevel(const MenuView& view) {
    return menu_paused() || menu_backdrop() || overediting(view);
}

// The dark panel a menu over a level stands on, kept whole inside the output; empty when
// the menu stands on no level.
SDL_Rect levelpanel(Art& art, const MenuPlace& place, const MenuView& view, int w, int h) {
    if (!overlevel(view)) return {0, 0, 0, 0};
    const SDL_Rect all =
        menuview_panel(menuparts(art, place, slidbuttons(view), placedtexts(place)), place.px(12));
    const SDL_Rect screen{0, 0, w, h};
    SDL_Rect inside{0, 0, 0, 0};
    if (all.w > 0 && !SDL_IntersectRect(&all, &screen, &inside)) return {0, 0, 0, 0};
    return inside;
}

// The top menu's gamepad legend as the window draws it, clear of the menu's buttons and
// texts and of the editor's hotbar.
std::vector<LegendPart> legendshown(Art& art, const MenuPlace& place, const MenuView& view,
                                    const std::vector<MenuButtonView>& shown, int w, int h) {
    if (view.stack.empty()) return {};
    const std::vector<LegendIcon> legend = editorlegend(menugroup(view.stack.back()));
    if (legend.empty()) return {};
    std::vector<SDL_Rect> taken = menuparts(art, place, shown, placedtexts(place));
    for (const SDL_Rect& box : editview_hotbarboxes(w, h))
        taken.push_back(box);
    return legendparts(art, place, legend, taken, {0, 0, w, h});
}

// A slider: its bar, the part up to its value filled, the knob at the value and the number
// beside it.
void drawslider(SDL_Renderer* renderer, Art& art, const MenuPlace& place, const MenuButtonView& b) {
    const ObjectRecord* r = getobject(b.id);
    if (!r) return;
    const double span = b.maximum - b.minimum;
    const double part =
        span > 0 ? std::clamp((b.value.value_or(b.minimum) - b.minimum) / span, 0.0, 1.0) : 0;
    const Rgb bar = palettergb(r->display.colour.value_or(PaletteColour{1, 3}));
    const SDL_Rect track = place.rect(b.x, b.y, b.width, std::max(2.0, b.height / 4));
    fill(renderer, track, dimmed(bar));
    SDL_Rect done = track;
    done.w = static_cast<int>(std::lround(track.w * part));
    fill(renderer, done, bar);
    const double knobx = b.x - b.width / 2 + part * b.width;
    const SDL_Rect knob = place.rect(knobx, b.y, b.height * 0.6, b.height * 0.9);
    fill(renderer, knob, palettergb({1, 4}));
    frame(renderer, knob, palettergb({0, 3}), 1);
    if (b.value) {
        const SDL_Rect end = place.rect(b.x + b.width / 2 + b.height, b.y, 0, 0);
        drawline(renderer, art, std::to_string(static_cast<int>(std::lround(*b.value))),
                 palettergb({0, 3}), place.px(14), end.x, end.y);
    }
}

// What an object button of the object lists shows: the sprite its thumbnail names (the
// image file's base name, frame suffix off) in the thumbnail's colour.
struct ObjectPicture {
    std::string sprite;
    std::optional<PaletteColour> colour;
};

// The object pictures of the shown object buttons, by button.
std::map<ObjectId, ObjectPicture> objectpictures(const std::vector<MenuButtonView>& buttons) {
    std::set<ObjectId> owners;
    for (const MenuButtonView& b : buttons)
        if (b.cls == OBJECT_BUTTON_CLASS) owners.insert(b.id);
    std::map<ObjectId, ObjectPicture> out;
    if (owners.empty()) return out;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || r->className.rfind("Editor_thumbnail", 0) != 0) continue;
        const ObjectId owner = static_cast<ObjectId>(r->values[ONLINE]);
        if (!owners.count(owner)) continue;
        std::string name = picturepath(*r);
        name = name.substr(name.find_last_of('/') + 1);
        for (const char* suffix : {".png", "_0_1"})
            if (const size_t n = std::string(suffix).size();
                name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
                name.resize(name.size() - n);
        std::optional<PaletteColour> colour = r->display.colour;
        if (!colour) colour = colourtext(r->strings[UI_CUSTOMCOLOUR]);
        if (!name.empty()) out[owner] = {name, colour};
    }
    return out;
}

// The object in the middle of its button's body, as large as the body allows.
void drawobjectpicture(SDL_Renderer* renderer, Art& art, const ObjectPicture& picture,
                       const SDL_Rect& body) {
    const int side = std::max(1, std::min(body.w, body.h) - 2);
    SDL_Texture* tex = art.sprite(picture.sprite, 0, 0,
                                  picture.colour.value_or(art.info(picture.sprite).colour), side);
    if (!tex) return;
    const SDL_Rect to{body.x + (body.w - side) / 2, body.y + (body.h - side) / 2, side, side};
    SDL_RenderCopy(renderer, tex, nullptr, &to);
}

double luminance(Rgb c) {
    const auto channel = [](Uint8 v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrastratio(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readablebody(Rgb colour) {
    const Rgb white = palettergb({0, 3});
    const auto darker = [](Uint8 v) { return static_cast<Uint8>(v * 9 / 10); };
    for (int step = 0; step < 30 && contrastratio(colour, white) < 4.5; ++step)
        colour = {darker(colour.r), darker(colour.g), darker(colour.b)};
    return colour;
}

// The body, its frame, the disabled and selected looks, and the label when no letters draw
// it. The frame is the button's own colour around a body dark enough for the white label,
// and stands a little inside the button's place so that neighbours keep a gap.
void drawbutton(SDL_Renderer* renderer, Art& art, const MenuPlace& place, const MenuButtonView& b,
                bool labelled, bool labelbelow, const ObjectPicture* object) {
    const ObjectRecord* r = getobject(b.id);
    if (!r) return;
    const SDL_Rect outer =
        place.rect(b.x, b.y, std::max(0.0, b.width - 3), std::max(0.0, b.height - 3));
    // The body is 8 pixels smaller than the nominal size; the frame fills the rest.
    const SDL_Rect body =
        place.rect(b.x, b.y, std::max(0.0, b.width - 8), std::max(0.0, b.height - 8));
    Rgb colour = palettergb(r->display.colour.value_or(PaletteColour{3, 2}));
    if (b.disabled) colour = dimmed(dimmed(colour));
    const auto lighter = [](Uint8 v) { return static_cast<Uint8>(v + (255 - v) * 2 / 5); };
    const Rgb edge =
        b.disabled ? dimmed(colour) : Rgb{lighter(colour.r), lighter(colour.g), lighter(colour.b)};
    fill(renderer, outer, edge);
    fill(renderer, body, readablebody(colour));
    if (b.selected) frame(renderer, body, palettergb({0, 3}), std::max(1, place.px(1.5)));
    if (b.icon) {
        const std::string name = biconname(*b.icon);
        const float side = static_cast<float>(std::min(body.w, body.h)) * 0.8f;
        drawicon(renderer, art, name, static_cast<float>(body.x) + body.w / 2.0f,
                 static_cast<float>(body.y) + body.h / 2.0f, side,
                 b.disabled ? palettergb({0, 1}) : palettergb({0, 3}));
        return;
    }
    // An object button is its object's picture, the function id it goes by unsaid.
    if (b.cls == OBJECT_BUTTON_CLASS) {
        if (object) drawobjectpicture(renderer, art, *object, body);
        return;
    }
    // A button without a label or an icon is named by its function id; one with a name of
    // its own (a pack or level of a list) draws its lines beside it.
    const std::string& text = b.label.empty() && b.name == b.func ? b.func : b.label;
    if (labelled || text.empty()) return;
    const Rgb ink = b.disabled ? palettergb({0, 1}) : palettergb({0, 3});
    // The label is cut to the body's width, a small margin kept on each side.
    const int px =
        labelbelow ? std::min(body.h / 4, place.px(14)) : std::min(body.h * 3 / 4, place.px(16));
    const std::string shown = art.fitted(text, std::max(8, px), body.w - 2 * place.px(2));
    drawline(renderer, art, shown, ink, px, body.x + body.w / 2,
             labelbelow ? body.y + body.h * 17 / 20 : body.y + body.h / 2);
}

// The cursor: a frame around the button, in front of its neighbours.
void drawcursor(SDL_Renderer* renderer, const MenuPlace& place, const MenuButtonView& b) {
    const SDL_Rect outer = place.rect(b.x, b.y, b.width, b.height);
    const int grow = std::max(2, place.px(3));
    frame(renderer, {outer.x - grow, outer.y - grow, outer.w + 2 * grow, outer.h + 2 * grow},
          palettergb({2, 4}), std::max(2, place.px(2)));
}

// A paused level is shaded behind its menus; deeper behind a menu opened over the pause
// menu, so that its own lines read on their own.
void shade(SDL_Renderer* renderer, int w, int h, Uint8 alpha) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, alpha);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderFillRect(renderer, &all);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

// The visible texts of the menus.
std::vector<PlacedText> placedtexts(const MenuPlace& place) {
    using Placed = PlacedText;
    std::vector<Placed> texts;
    Engine& e = engine();
    for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
        const ObjectRecord* r = e.objects.get(id);
        if (!r || !r->visible || !textobject(*r) || r->strings[1].empty()) continue;
        // A text slides on its own or with the sliding button it labels.
        const ObjectRecord* owner = getobject(static_cast<ObjectId>(r->values[LETTER_OWNER]));
        const bool sliding =
            r->values[LETTER_SLIDING] != 0 || (owner && owner->flags[BUTTON_SLIDING]);
        const auto [x, y] = slid(r->x, r->y, sliding);
        // A host-font line keeps the alignment it was written with; a letter is centred.
        const bool centred = r->className == LETTER_CLASS || r->values[FONTTEXT_CENTRED] == 1;
        texts.push_back({r, place.rect(x, y, 0, 0), centred});
    }
    return texts;
}

// The parts of a menu over a level that its panel takes in: its buttons (a slider with its
// number) and its texts.
std::vector<SDL_Rect> menuparts(Art& art, const MenuPlace& place,
                                const std::vector<MenuButtonView>& buttons,
                                const std::vector<PlacedText>& texts) {
    std::vector<SDL_Rect> parts;
    for (const MenuButtonView& b : buttons) {
        SDL_Rect r = place.rect(b.x, b.y, b.width, b.height);
        if (b.value) r.w += place.px(b.height + 40);
        parts.push_back(r);
    }
    const int px = place.px(16);
    for (const PlacedText& t : texts) {
        const int w = art.textwidth(t.r->strings[1], px);
        parts.push_back({t.centred ? t.at.x - w / 2 : t.at.x, t.at.y - px, w, 2 * px});
    }
    return parts;
}

// The menus' texts: letter sprites one character each, host-font texts one line each.
void drawtexts(SDL_Renderer* renderer, Art& art, const MenuPlace& place, int outputw) {
    using Placed = PlacedText;
    const std::vector<Placed> texts = placedtexts(place);
    const int full = place.px(16);
    for (const Placed& t : texts) {
        const Rgb ink = palettergb(t.r->display.colour.value_or(PaletteColour{0, 3}));
        const std::string& text = t.r->strings[1];
        if (t.centred) {
            // The large letters (titles, credits) fill their larger cells.
            const bool large = t.r->className == LETTER_CLASS && t.r->values[LETTER_CREDITS] != 0;
            // The touch edition's letters stand in cells twice as high.
            const int letterpx = currentedition() == "m" ? place.px(24) : full;
            drawline(renderer, art, text, ink, large ? place.px(30) : letterpx, t.at.x, t.at.y,
                     true);
            continue;
        }
        // A left-aligned line (a column of a list) ends before the next text of its row and
        // the screen's edge: smaller type first, then cut.
        int room =
            std::min(outputw, static_cast<int>(place.screen.left) + place.px(g_load.screenw)) -
            t.at.x;
        for (const Placed& o : texts)
            if (o.r != t.r && o.at.x > t.at.x && std::abs(o.at.y - t.at.y) < full / 2)
                room = std::min(room, o.at.x - t.at.x - place.px(8));
        int px = full;
        if (const int w = art.textwidth(text, px); w > room && w > 0)
            px = std::max(std::max(8, full * 2 / 3), full * room / w);
        drawline(renderer, art, art.fitted(text, px, std::max(room, 0)), ink, px, t.at.x, t.at.y,
                 false);
    }
}

} // namespace

// uncalled: the look tests measure the window's colours through this
double menuview_contrast(Rgb a, Rgb b) {
    return contrastratio(a, b);
}

// uncalled: the look tests read the darkened button body through this
Rgb menuview_buttonbody(Rgb colour) {
    return readablebody(colour);
}

// uncalled: the look tests read how a line splits into text and marks through this
std::vector<std::pair<std::string, int>> menuview_markparts(const std::string& text) {
    return markparts(text);
}

SDL_Rect menuview_hintrect(const SDL_Rect& cap, int textw, int px, int gap, int side) {
    const int h = px * 6 / 5;
    if (side == 1 || side == 3) {
        const int y = side == 1 ? cap.y - px : cap.y + cap.h + px;
        return {cap.x + cap.w / 2 - textw / 2, y - h / 2, textw, h};
    }
    const int x = side == 2 ? cap.x - gap - textw : cap.x + cap.w + gap;
    return {x, cap.y + cap.h / 2 - h / 2, textw, h};
}

SDL_Rect menuview_panel(const std::vector<SDL_Rect>& parts, int margin) {
    SDL_Rect all{0, 0, 0, 0};
    for (const SDL_Rect& r : parts) {
        if (r.w <= 0 || r.h <= 0) continue;
        if (all.w == 0)
            all = r;
        else
            SDL_UnionRect(&all, &r, &all);
    }
    if (all.w == 0) return all;
    return {all.x - margin, all.y - margin, all.w + 2 * margin, all.h + 2 * margin};
}

int menuview_hintside(const SDL_Rect& cap, int textw, int px, int gap, int side,
                      const SDL_Rect& screen, const std::vector<SDL_Rect>& taken) {
    const auto free = [&](int s) {
        const SDL_Rect at = menuview_hintrect(cap, textw, px, gap, s);
        SDL_Rect inside;
        if (!SDL_IntersectRect(&at, &screen, &inside) || inside.w != at.w || inside.h != at.h)
            return false;
        for (const SDL_Rect& t : taken)
            if (SDL_HasIntersection(&at, &t) && !SDL_RectEquals(&t, &cap)) return false;
        return true;
    };
    // Its own side, the opposite one, then the two across.
    const int opposite = (side + 2) % 4;
    for (const int s : {side, opposite, (side + 1) % 4, (side + 3) % 4})
        if (free(s)) return s;
    return side;
}

// uncalled: the layout tests read where the window draws its menu parts through this
std::vector<MenuPart> menuview_drawnparts(Art& art, int w, int h) {
    std::vector<MenuPart> out;
    const std::optional<MenuView> view = engine_menuview();
    if (!view) return out;
    const MenuPlace place{menu_screenplace(w, h)};
    const std::vector<MenuButtonView> shown = slidbuttons(*view);
    for (const MenuButtonView& b : shown)
        out.push_back({"button " + b.func, place.rect(b.x, b.y, b.width, b.height)});
    for (const PlacedText& t : placedtexts(place)) {
        const SDL_Rect at = menuparts(art, place, {}, {t}).front();
        if (at.w > 0) out.push_back({"text " + t.r->strings[1], at});
    }
    for (const SDL_Rect& box : editview_hotbarboxes(w, h))
        out.push_back({"hotbar slot", box});
    if (const SDL_Rect panel = levelpanel(art, place, *view, w, h); panel.w > 0)
        out.push_back({"panel", panel});
    for (const LegendPart& part : legendshown(art, place, *view, shown, w, h)) {
        out.push_back({"cap " + part.input, part.cap});
        if (!part.hint.empty()) out.push_back({"hint " + part.hint, part.at});
    }
    return out;
}

bool menuview_owns(const ObjectRecord& r) {
    // While a menu is open its view draws every text, above the buttons.
    return engine_ismenuclass(r.className) || r.className == LETTER_CLASS ||
           (r.className == TEXT_CLASS && menu_open());
}

void menuview_draw(SDL_Renderer* renderer, Art& art, int w, int h) {
    const MenuPlace place{menu_screenplace(w, h)};
    const std::optional<MenuView> view = engine_menuview();
    if (view && overlevel(*view)) {
        shade(renderer, w, h, view->stack.size() > 2 || overediting(*view) ? 225 : 160);
        // The menu itself stands on a dark panel, so the room never shows between its lines.
        const SDL_Rect panel = levelpanel(art, place, *view, w, h);
        if (panel.w > 0) {
            fill(renderer, panel, palettergb({0, 4}));
            frame(renderer, panel, palettergb({0, 1}), std::max(1, place.px(1.5)));
        }
    }
    if (view) {
        // Buttons whose label is drawn by letters of their own.
        std::set<double> owners;
        Engine& e = engine();
        for (ObjectId id : e.objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = e.objects.get(id); r && textobject(*r))
                owners.insert(r->values[LETTER_OWNER]);
        const std::vector<MenuButtonView> shown = slidbuttons(*view);
        const std::vector<PicturePlace> pictures = pictureplaces(view->buttons);
        const std::map<ObjectId, ObjectPicture> objects = objectpictures(view->buttons);
        std::set<size_t> below;
        for (const PicturePlace& p : pictures)
            if (p.middle) below.insert(p.button);
        for (size_t i = 0; i < shown.size(); ++i) {
            const MenuButtonView& b = shown[i];
            if (b.value)
                drawslider(renderer, art, place, b);
            else {
                const auto object = objects.find(b.id);
                drawbutton(renderer, art, place, b, owners.count(static_cast<double>(b.id)) > 0,
                           below.count(i) > 0, object == objects.end() ? nullptr : &object->second);
            }
        }
        drawpictures(renderer, art, place, view->buttons, shown, pictures);
        if (!view->stack.empty())
            if (const std::string group = menugroup(view->stack.back()); !group.empty())
                for (const ObjectRecord* icon : controlicons(group))
                    drawcontrolicon(renderer, art, place, *icon);
        // The editor's gamepad legend, which the editing screen makes hidden for the host to
        // show.
        for (const LegendPart& part : legendshown(art, place, *view, shown, w, h))
            drawlegendpart(renderer, art, place, part);
        // The cursor marks the first button of its cell's function id.
        if (view->cursor && view->cursor->visible && !view->cursor->func.empty())
            for (const MenuButtonView& b : shown)
                if (b.func == view->cursor->func) {
                    drawcursor(renderer, place, b);
                    break;
                }
    }
    drawtexts(renderer, art, place, w);
}

std::string menuview_statusline() {
    const std::string keys = langtext("window_keys_menu");
    const std::optional<MenuView> view = engine_menuview();
    if (!view || !view->cursor || !view->cursor->visible) return keys;
    for (const MenuButtonView& b : view->buttons) {
        if (b.func != view->cursor->func) continue;
        const ObjectRecord* r = getobject(b.id);
        if (b.label.empty() && b.icon && r && !r->strings[BUTTONTOOLTIP].empty())
            return r->strings[BUTTONTOOLTIP] + "  -  " + keys;
        break;
    }
    return keys;
}

bool menuview_quitkey() {
    if (!menu_open()) return true;
    const std::string top = menu_top();
    if (top == QUIT_CONFIRM || top == QUIT_CONFIRM_UNSAVED || !menufuncs_find(QUIT_CONFIRM))
        return true;
    const bool unsaved = engine_editing() && g_load.editor3 && g_load.editor3->values[UNSAVED] == 1;
    // The editor's own quit key quits a level that has nothing to lose.
    if (top == EDITOR_SCREEN && !unsaved) return true;
    ConfirmHandlers quit;
    quit.yes = [](const MenuExtra&) { g_menuhost.quit = true; };
    confirmations_sethandlers(QUIT_CONFIRM, quit);
    confirmations_sethandlers(QUIT_CONFIRM_UNSAVED, quit);
    submenu(unsaved ? QUIT_CONFIRM_UNSAVED : QUIT_CONFIRM);
    return false;
}

void menuview_click(SDL_Window* window, SDL_Renderer* renderer, int x, int y) {
    if (!menu_open() && !tutorial_running()) return;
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

namespace {

// An icon as the terminal names it: the page arrows by their look, the others by their word,
// a switched-off setting with "off".
std::string iconword(const std::string& name) {
    static const std::map<std::string, std::string> arrows = {
        {"l_arrow", "<"},   {"r_arrow", ">"},   {"u_arrow", "^"},   {"d_arrow", "v"},
        {"dl_arrow", "<<"}, {"dr_arrow", ">>"}, {"du_arrow", "^^"}, {"dd_arrow", "vv"}};
    if (auto it = arrows.find(name); it != arrows.end()) return it->second;
    std::string word = name;
    for (const char* prefix : {"m_settings_", "m_"})
        if (word.rfind(prefix, 0) == 0) {
            word = word.substr(std::string(prefix).size());
            break;
        }
    if (word.size() > 3 && word.compare(word.size() - 3, 3, "_no") == 0)
        word = word.substr(0, word.size() - 3) + " off";
    std::replace(word.begin(), word.end(), '_', ' ');
    return word;
}

// A menu text as the terminal shows it: the progress line's glyphs of time played, prizes
// and clears, which a terminal's font may not have, as words after their numbers.
std::string menutext(const std::string& text) {
    std::string out = text;
    for (const bool custom : {false, true}) {
        const ProgressGlyphs g = progressglyphs(custom);
        const std::pair<const std::string&, const char*> words[] = {
            {g.time, "terminal_progress_time"},
            {g.prize, "terminal_progress_prizes"},
            {g.clear, "terminal_progress_clears"}};
        for (const auto& [glyph, id] : words)
            for (size_t at = out.find(glyph); at != std::string::npos; at = out.find(glyph, at)) {
                const std::string word = " " + langtext(id);
                out.replace(at, glyph.size(), word);
                at += word.size();
            }
    }
    return terminaltext(out);
}

// A slider as a bar of ten cells filled up to its value, and the value.
std::string sliderbar(const MenuButtonView& b) {
    const double span = b.maximum - b.minimum;
    const double v = b.value.value_or(b.minimum);
    const double part = span > 0 ? std::clamp((v - b.minimum) / span, 0.0, 1.0) : 0;
    const int filled = static_cast<int>(std::lround(part * 10));
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(10 - filled), '-') + "] " +
           std::to_string(static_cast<int>(std::lround(v)));
}

// The text a slider's row shows left of its bar: its label.
const nlohmann::json* sliderlabel(const nlohmann::json& texts, const MenuButtonView& b) {
    const nlohmann::json* best = nullptr;
    for (const auto& t : texts) {
        const double x = t["x"].get<double>(), y = t["y"].get<double>();
        if (std::abs(y - b.y) > 4 || x >= b.x - b.width / 2) continue;
        if (!best || x > (*best)["x"].get<double>()) best = &t;
    }
    return best;
}

// A text broken at spaces into lines of at most `width` characters; a longer word keeps a
// line of its own.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> out;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width)
            out.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// The cursor rows of the top menu, or of the running tutorial's slide, whose buttons are the
// only ones that respond then.
std::vector<std::vector<std::string>> cursorrows() {
    if (!tutorial_running()) return menu_gridrows();
    const CursorGrid* grid = tutorial_currentgrid();
    return grid ? gridrows(*grid) : std::vector<std::vector<std::string>>{};
}

// The running tutorial's slide: its texts, and the button each of its pointers points at.
void slidelines(std::vector<std::string>& out, size_t width) {
    out.push_back("tutorial " + menutext(tutorial_current()) + ", " +
                  menutext(tutorial_currentslide()) + ":");
    for (const std::string& text : g_tutorial.texts)
        for (const std::string& line : wrapped(menutext(text), width - 2))
            out.push_back("  " + line);
    for (const std::string& func : g_tutorial.pointedfuncs) {
        std::string name = func;
        Engine& e = engine();
        for (ObjectId id : e.objects.ids(ObjectKind::Special))
            if (const ObjectRecord* b = e.objects.get(id);
                b && b->strings[BUTTONFUNC] == func && !b->strings[BUTTONTEXT].empty() &&
                b->className.find("button") != std::string::npos) {
                name = b->strings[BUTTONTEXT];
                break;
            }
        out.push_back("  -> " + menutext(name));
    }
    out.push_back("");
}

} // namespace

std::vector<std::string> menulines(int width) {
    std::vector<std::string> out;
    const std::optional<MenuView> view = engine_menuview();
    if (!view || !menu_open()) return out;
    out.push_back("menu: " + menutext(menu_top()));
    out.push_back("");
    std::map<std::string, const MenuButtonView*> byfunc;
    for (const MenuButtonView& b : view->buttons)
        byfunc.try_emplace(b.func, &b);
    // The menu's own texts; a slider's label is shown with its bar instead.
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& t : textsjson())
        if (t["group"] == menu_top()) texts.push_back(t);
    std::set<const nlohmann::json*> used;
    const std::vector<std::vector<std::string>> rows = cursorrows();
    for (size_t y = 0; y < rows.size(); ++y) {
        std::string line;
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const std::string& func = rows[y][x];
            auto it = byfunc.find(func);
            const MenuButtonView* b = it == byfunc.end() ? nullptr : it->second;
            // A list button without a label goes by its own name (a pack's folder, a level).
            std::string cell = menutext(b && !b->label.empty() ? b->label : b ? b->name : func);
            if (b && b->icon) cell = "<" + menutext(iconword(biconname(*b->icon))) + ">";
            // A binding button names the input bound to its action.
            if (b)
                for (const ObjectRecord* icon : controlicons(b->group))
                    if (icon->strings[BUTTONNAME] == func) {
                        cell += " = " + menutext(iconbinding(*icon));
                        break;
                    }
            // Continue names the pack and the slot it resumes.
            if (b && func == "continue") {
                std::string names;
                for (const auto& t : textsjson())
                    if (t["group"] == "ContinueText")
                        names +=
                            (names.empty() ? "" : ", ") + menutext(t["text"].get<std::string>());
                if (!names.empty()) cell += " (" + names + ")";
            }
            if (b && b->value) {
                const nlohmann::json* label = sliderlabel(texts, *b);
                if (label) used.insert(label);
                cell = menutext(label ? (*label)["text"].get<std::string>() : func) + " " +
                       sliderbar(*b);
            }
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
    if (tutorial_running()) slidelines(out, static_cast<size_t>(std::max(width, 20)));
    // The menu's own texts (titles, the rule list, the version line), labels left out.
    for (const auto& t : texts) {
        if (used.count(&t)) continue;
        const std::string text = menutext(t["text"].get<std::string>());
        bool label = false;
        for (const MenuButtonView& b : view->buttons)
            label = label || menutext(b.label) == text;
        if (!label) out.push_back(text);
    }
    return out;
}

Screen composemenu(int cols, int lines) {
    Screen screen(cols, lines);
    const std::vector<std::string> body = menulines(cols);
    for (size_t i = 0; i < body.size() && static_cast<int>(i) < lines - 1; ++i)
        screen.put(static_cast<int>(i), 0, body[i]);
    screen.put(lines - 1, 0, langtext("terminal_keys_menu"));
    return screen;
}

} // namespace rg
