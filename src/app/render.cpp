#include "app/render.hpp"

#include "app/menuview.hpp"

#include "engine/display.hpp"
#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rg {

namespace {

// A jump longer than this many cells is not a move (a restart, a teleport): it is not slid.
constexpr double GLIDE_REACH = 3;

// The class of the text objects the host draws lines with; its string 1 is the line.
const char* const TEXT_CLASS = "Hud_customtext";

// Units are always drawn; other objects once something gave them a look (a colour, a sprite
// or a line of text), so the data holders stay out of the picture.
bool drawable(const ObjectRecord& r, bool unit) {
    if (!r.visible || menuview_owns(r)) return false;
    if (unit) return true;
    return r.display.colour || !r.display.sprite.empty() || r.className == TEXT_CLASS;
}

const std::pair<std::string, bool>* classsprite(const std::string& cls) {
    const auto& sprites = engine().class_sprites;
    auto it = sprites.find(cls);
    return it == sprites.end() ? nullptr : &it->second;
}

} // namespace

void Renderer::place(int w, int h) {
    const DisplayView v = engine_displayview();
    tilesize_ = v.tilesize > 0 ? v.tilesize : 24;
    xoffset_ = v.xoffset;
    yoffset_ = v.yoffset;
    statush_ = std::clamp(h / 24, 14, 30);
    const int roomw = std::max(v.roomw, 1), roomh = std::max(v.roomh, 1);
    const int cell = std::max(1, std::min(w / roomw, (h - statush_) / roomh));
    if (cell != layout_.cell) art_.clear();
    layout_.cell = cell;
    layout_.roomw = roomw;
    layout_.roomh = roomh;
    layout_.x = (w - cell * roomw) / 2;
    layout_.y = std::max(0, (h - statush_ - cell * roomh) / 2);
}

SDL_Rect Renderer::cellrect(double px, double py, double scalex, double scaley) const {
    const double k = layout_.cell / tilesize_;
    const double cx = layout_.x + (px - xoffset_) * k, cy = layout_.y + (py - yoffset_) * k;
    const double w = layout_.cell * std::abs(scalex), h = layout_.cell * std::abs(scaley);
    return {static_cast<int>(std::lround(cx - w / 2)), static_cast<int>(std::lround(cy - h / 2)),
            static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

Renderer::Shown& Renderer::shown(const ObjectRecord& r) {
    auto [it, fresh] = shown_.try_emplace(r.fixed);
    Shown& g = it->second;
    if (fresh || g.record != &r) {
        g = Shown{};
        g.seen = -1;
        g.record = &r;
        g.text = r.className == TEXT_CLASS;
    }
    // The sprite name: the object's own, else its class's, else the class name.
    if (!g.classsprite) g.classsprite = classsprite(r.className);
    const std::string& sprite = !r.display.sprite.empty() ? r.display.sprite
                                : g.classsprite && !g.classsprite->first.empty()
                                    ? g.classsprite->first
                                    : r.className;
    if (!g.info || g.sprite != sprite) {
        g.sprite = sprite;
        g.info = &art_.info(sprite);
        g.texture = nullptr;
    }
    return g;
}

std::pair<double, double> Renderer::glide(Shown& g, double x, double y) {
    const bool fresh = g.seen < 0;
    g.seen = frame_;
    if (fresh) {
        g.fromx = g.tox = x;
        g.fromy = g.toy = y;
    } else if (x != g.tox || y != g.toy) {
        const double t = std::min(1.0, static_cast<double>(g.step) / GLIDE_FRAMES);
        const double nowx = g.fromx + (g.tox - g.fromx) * t, nowy = g.fromy + (g.toy - g.fromy) * t;
        const bool far = std::abs(x - nowx) > GLIDE_REACH * tilesize_ ||
                         std::abs(y - nowy) > GLIDE_REACH * tilesize_;
        g.fromx = far ? x : nowx;
        g.fromy = far ? y : nowy;
        g.tox = x;
        g.toy = y;
        g.step = far ? GLIDE_FRAMES : 0;
    }
    if (g.step < GLIDE_FRAMES) ++g.step;
    // Eased out: quick off the mark, settling into the cell.
    const double t = static_cast<double>(g.step) / GLIDE_FRAMES;
    const double e = 1 - (1 - t) * (1 - t);
    return {g.fromx + (g.tox - g.fromx) * e, g.fromy + (g.toy - g.fromy) * e};
}

void Renderer::drawobject(const ObjectRecord& r, Shown& g, double x, double y) {
    const auto [px, py] = glide(g, x, y);
    if (g.text) {
        const Rgb c = palettergb(r.display.colour.value_or(PaletteColour{0, 3}));
        int w = 0, h = 0;
        SDL_Texture* t = art_.text(r.strings[1], c, std::max(8, layout_.cell * 2 / 3), w, h);
        if (!t) return;
        SDL_Rect at = cellrect(px, py, 1, 1);
        SDL_Rect to{at.x + at.w / 2 - w / 2, at.y + at.h / 2 - h / 2, w, h};
        SDL_RenderCopy(renderer_, t, nullptr, &to);
        return;
    }
    const PaletteColour colour = r.display.colour.value_or(g.info->colour);
    if (!g.texture || g.generation != art_.generation() || g.frame != r.direction ||
        g.wobble != r.display.animframe || g.colour != colour) {
        g.texture = art_.sprite(g.sprite, r.direction, r.display.animframe, colour, layout_.cell);
        g.generation = art_.generation();
        g.frame = r.direction;
        g.wobble = r.display.animframe;
        g.colour = colour;
    }
    SDL_Texture* t = g.texture;
    if (!t) return;
    // Particles are specks about a cell, not tiles.
    const double speck = r.className.rfind("effect_", 0) == 0 ? 0.35 : 1.0;
    const SDL_Rect to = cellrect(px, py, r.scaleX * speck, r.scaleY * speck);
    if (to.w <= 0 || to.h <= 0) return;
    const int flip =
        (r.scaleX < 0 ? SDL_FLIP_HORIZONTAL : 0) | (r.scaleY < 0 ? SDL_FLIP_VERTICAL : 0);
    if (r.angle != 0 || flip)
        SDL_RenderCopyEx(renderer_, t, nullptr, &to, -r.angle, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    else
        SDL_RenderCopy(renderer_, t, nullptr, &to);
}

void Renderer::drawtiles() {
    const TileMap* map = host_gettilemap(engine().tilemap_id);
    if (!map) return;
    for (int layer = 0; layer < TILE_LAYERS; ++layer)
        for (int y = 0; y < map->height(); ++y)
            for (int x = 0; x < map->width(); ++x) {
                const TileCell c = map->get(layer, x, y);
                if (c.empty()) continue;
                // Cells whose tile names no catalogue sprite (the border ring) are drawn by
                // their objects.
                const SpriteInfo* s = art_.tilesprite(c.col, c.row);
                if (!s) continue;
                SDL_Texture* t = art_.sprite(s->name, c.dir * 8, 0, s->colour, layout_.cell);
                if (!t) continue;
                const SDL_Rect to{layout_.x + x * layout_.cell, layout_.y + y * layout_.cell,
                                  layout_.cell, layout_.cell};
                SDL_RenderCopy(renderer_, t, nullptr, &to);
            }
}

void Renderer::drawstatus(int w, int h, const std::string& status) {
    if (status.empty()) return;
    int tw = 0, th = 0;
    SDL_Texture* t = art_.text(status, {200, 204, 214}, statush_ * 3 / 4, tw, th);
    if (!t) return;
    const SDL_Rect to{std::max(4, (w - tw) / 2), h - statush_ + (statush_ - th) / 2, tw, th};
    SDL_RenderCopy(renderer_, t, nullptr, &to);
}

void Renderer::draw(int w, int h, const std::string& status) {
    ++frame_;
    place(w, h);
    const DisplayView v = engine_displayview();
    Rgb back = palettergb(v.background);
    if (v.dim) back = dimmed(back);
    // Around the room the background is darker, so the room's edge shows on any size.
    const Rgb around = dimmed(dimmed(back));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect room{layout_.x, layout_.y, layout_.cell * layout_.roomw,
                        layout_.cell * layout_.roomh};
    // Each pixel is filled once: the bands around the room, then the room.
    const SDL_Rect bands[] = {
        {0, 0, w, room.y},
        {0, room.y + room.h, w, h - room.y - room.h},
        {0, room.y, room.x, room.h},
        {room.x + room.w, room.y, w - room.x - room.w, room.h},
    };
    SDL_SetRenderDrawColor(renderer_, around.r, around.g, around.b, 255);
    SDL_RenderFillRects(renderer_, bands, 4);
    SDL_SetRenderDrawColor(renderer_, back.r, back.g, back.b, 255);
    SDL_RenderFillRect(renderer_, &room);

    drawtiles();

    struct Drawn {
        const ObjectRecord* record;
        Shown* memo;
        double x, y; // where the host stands it
        int layer;
        int depth; // the sprite's own layer within a draw layer
        size_t order;
    };
    Engine& e = engine();
    if (engine_ != &e) shown_.clear(); // a new engine: none of the objects are known
    engine_ = &e;
    std::vector<Drawn> drawn;
    drawn.reserve(shown_.size() + 16);
    for (ObjectKind kind : {ObjectKind::Unit, ObjectKind::Special})
        for (ObjectId id : e.objects.ids(kind)) {
            const ObjectRecord* r = e.objects.get(id);
            if (!r || !drawable(*r, kind == ObjectKind::Unit)) continue;
            const auto at = engine_drawposition(*r, kind == ObjectKind::Unit);
            if (!at) continue;
            Shown& memo = shown(*r);
            drawn.push_back(
                {r, &memo, at->first, at->second, r->layer, memo.info->layer, drawn.size()});
        }
    // Lower layers first; within a layer, the sprite's own layer, then creation order.
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    for (const Drawn& d : drawn)
        drawobject(*d.record, *d.memo, d.x, d.y);
    std::erase_if(shown_, [this](const auto& g) { return g.second.seen != frame_; });

    // The menus stand in front of everything.
    menuview_draw(renderer_, art_, w, h);
    drawstatus(w, h, status);
}

PointerState Renderer::pointerat(int x, int y, bool left, bool right, bool middle) const {
    PointerState p;
    const double k = tilesize_ / layout_.cell;
    p.x = xoffset_ + (x - layout_.x) * k;
    p.y = yoffset_ + (y - layout_.y) * k;
    const int cx = static_cast<int>(std::floor(static_cast<double>(x - layout_.x) / layout_.cell));
    const int cy = static_cast<int>(std::floor(static_cast<double>(y - layout_.y) / layout_.cell));
    const bool inside = cx >= 0 && cy >= 0 && cx < layout_.roomw && cy < layout_.roomh;
    p.cellx = inside ? cx : -1;
    p.celly = inside ? cy : -1;
    p.left = left;
    p.right = right;
    p.middle = middle;
    return p;
}

} // namespace rg
