#include "app/render.hpp"

#include "app/menuview.hpp"

#include "engine/display.hpp"
#include "engine/engine.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

namespace rg {

namespace {

// A shape's two triangles, of its corners top left, top right, bottom left, bottom right.
constexpr int TRIANGLES[6] = {0, 1, 2, 1, 3, 2};

// The length of a cross line of the 3D view's floor grid that spans the screen.
constexpr double GRID_CROSS_LENGTH = 32;

// A jump longer than this many cells is not a move (a restart, a teleport): it is not slid.
constexpr double GLIDE_REACH = 3;

// The map cursor's frame is drawn this many cells wide, so that its corners stand just
// outside its cell and leave what it stands on, a level's number too, uncovered.
constexpr double MAP_CURSOR_SCALE = 1.2;

// The class of the text objects the host draws lines with; its string 1 is the line.
const char* const TEXT_CLASS = "Hud_customtext";

// Units are always drawn; other objects once something gave them a look (a colour, a sprite
// or a line of text), so the data holders stay out of the picture.
bool drawable(const ObjectRecord& r, bool unit) {
    if (!r.visible || menuview_owns(r)) return false;
    // A map's path and special records are its data, drawn only while the map is edited.
    const bool record = r.className == "path" || r.className == "specialobject";
    if (unit) return engine_unitshown(r) && (!record || engine_editing());
    return r.display.colour || !r.display.sprite.empty() || r.className == TEXT_CLASS;
}

// The picture of a palette the level settings chose ("dusk.png", or "dusk" without its
// extension), "" for the game's own: none chosen, a name that cannot be a file's, or no such
// palette shipped or in the player's folder.
std::string palettefile(const std::string& name) {
    if (name.empty() || !is_safe_name(name)) return "";
    const std::string file = name.find('.') == std::string::npos ? name + ".png" : name;
    const std::optional<std::string> path = resolve_game_path("Data/Palettes/" + file, false);
    std::error_code ec;
    return path && std::filesystem::exists(*path, ec) ? *path : "";
}

const std::pair<std::string, bool>* classsprite(const std::string& cls) {
    const auto& sprites = engine().class_sprites;
    auto it = sprites.find(cls);
    return it == sprites.end() ? nullptr : &it->second;
}

} // namespace

void Renderer::place(int w, int h, const DisplayView& v, const Overlay& overlay) {
    tilesize_ = v.tilesize > 0 ? v.tilesize : 24;
    statush_ = std::clamp(h / 24, 14, 30);
    const bool turned = !v.vision && std::lround(std::abs(v.rotation) / 90) % 2 == 1;
    // The flat view shows the room (on its side when turned a quarter); the 3D view the
    // whole screen the projection draws on.
    int roomw = std::max(v.roomw, 1), roomh = std::max(v.roomh, 1);
    if (turned) std::swap(roomw, roomh);
    if (v.vision) {
        roomw = std::max(1, static_cast<int>(std::ceil(v.screenw / tilesize_)));
        roomh = std::max(1, static_cast<int>(std::ceil(v.screenh / tilesize_)));
    }
    const int usableh = h - statush_;
    int cell = std::max(1, std::min(w / roomw, usableh / roomh));
    // The rules go to the room's right. They take the margin the room leaves when they fit
    // in it at a readable size; else the room gives up width to them.
    rulepx_ = std::clamp(h / 40, 11, 18);
    int widest = 0;
    for (const std::string& line : overlay.rules) {
        int tw = 0, th = 0;
        art_.text(line, {200, 204, 214}, rulepx_, tw, th);
        widest = std::max(widest, tw);
    }
    const int pad = std::max(6, rulepx_ / 2);
    int panelw = overlay.rules.empty() ? 0 : widest + 2 * pad;
    int x = (w - cell * roomw) / 2;
    if (panelw > 0 && panelw > x) {
        const int smaller = rulepx_ * std::max(0, x - 2 * pad) / std::max(widest, 1);
        if (smaller >= 10) {
            rulepx_ = smaller;
            panelw = x;
        } else {
            panelw = std::min(panelw, w / 3);
            cell = std::max(1, std::min((w - panelw) / roomw, usableh / roomh));
            x = (w - panelw - cell * roomw) / 2;
        }
    }
    if (cell != layout_.cell) art_.clear();
    layout_.cell = cell;
    layout_.roomw = roomw;
    layout_.roomh = roomh;
    layout_.x = x;
    layout_.y = std::max(0, (usableh - cell * roomh) / 2);
    layout_.panelw = panelw;
    layout_.panelx = x + cell * roomw;
    rotation_ = v.vision ? 0 : v.rotation;
    roomx_ = v.xoffset;
    roomy_ = v.yoffset;
    roomcellsx_ = v.roomw;
    roomcellsy_ = v.roomh;
    // The display position at the middle of what is shown: the room's centre, or the screen's.
    screenw_ = v.screenw;
    pivotx_ = v.vision ? v.screenw / 2 : v.xoffset + v.roomw * tilesize_ / 2;
    pivoty_ = v.vision ? v.screenh / 2 : v.yoffset + v.roomh * tilesize_ / 2;
}

std::pair<double, double> Renderer::topixel(double px, double py) const {
    const double k = layout_.cell / tilesize_;
    return {layout_.x + layout_.cell * layout_.roomw / 2.0 + (px - pivotx_) * k,
            layout_.y + layout_.cell * layout_.roomh / 2.0 + (py - pivoty_) * k};
}

SDL_Rect Renderer::cellrect(double px, double py, double scalex, double scaley) const {
    const auto [cx, cy] = topixel(px, py);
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
        // A sprite the game gave the class is one a file must show when we did not draw it.
        const bool named = g.classsprite && g.classsprite->first == sprite && sprite != r.className;
        g.info = &art_.info(sprite, named);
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

SDL_Texture* Renderer::spritetexture(const ObjectRecord& r, Shown& g, PaletteColour colour,
                                     int px) {
    if (px != layout_.cell)
        return art_.sprite(g.sprite, r.direction, r.display.animframe, colour, px);
    if (!g.texture || g.generation != art_.generation() || g.frame != r.direction ||
        g.wobble != r.display.animframe || g.colour != colour) {
        g.texture = art_.sprite(g.sprite, r.direction, r.display.animframe, colour, layout_.cell);
        g.generation = art_.generation();
        g.frame = r.direction;
        g.wobble = r.display.animframe;
        g.colour = colour;
    }
    return g.texture;
}

// A level entrance in its map colour: the clear colour once it is cleared, so a cleared
// level tells itself from an open one at a glance.
static std::optional<PaletteColour> entrancecolour(const ObjectRecord& r) {
    if (r.strings[U_LEVELFILE].empty() || engine_editing()) return std::nullopt;
    const std::string& text = r.strings[r.values[COMPLETED] >= 3 ? CLEARCOLOUR : COLOUR];
    int col = 0, row = 0;
    if (std::sscanf(text.c_str(), "%d,%d", &col, &row) != 2) return std::nullopt;
    return PaletteColour{col, row};
}

void Renderer::drawobject(const ObjectRecord& r, Shown& g, double x, double y, double turn) {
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
    const PaletteColour colour =
        entrancecolour(r).value_or(r.display.colour.value_or(g.info->colour));
    // Particles are specks about a cell, not tiles. The editor sizes what it places for
    // sprites drawn at twice a cell's pixels; ours are drawn at one cell.
    const double speck = r.className.rfind("effect_", 0) == 0 ? 0.35 : 1.0;
    double size = speck * (r.values[ONLINE] == 3 ? 2.0 : 1.0);
    SDL_Texture* t = nullptr;
    if (auto piece = mappieces_.find(r.fixed); piece != mappieces_.end()) {
        // A map's own pieces: a road joined to what it leads to, a level's icon, and the
        // cursor's frame drawn a little larger than its cell, around what it stands on.
        const MapPiece& m = piece->second;
        const char* name = m.kind == MapPiece::Kind::Path    ? MAP_PATH_SPRITE
                           : m.kind == MapPiece::Kind::Level ? MAP_LEVEL_SPRITE
                                                             : MAP_CURSOR_SPRITE;
        if (m.kind == MapPiece::Kind::Cursor) size *= MAP_CURSOR_SCALE;
        t = art_.sprite(name, m.joins, 0, colour,
                        static_cast<int>(std::lround(layout_.cell * size)));
    } else {
        t = spritetexture(r, g, colour, layout_.cell);
    }
    if (!t) return;
    const SDL_Rect to = cellrect(px, py, r.scaleX * size, r.scaleY * size);
    if (to.w <= 0 || to.h <= 0) return;
    const int flip =
        (r.scaleX < 0 ? SDL_FLIP_HORIZONTAL : 0) | (r.scaleY < 0 ? SDL_FLIP_VERTICAL : 0);
    const double angle = r.angle + turn;
    if (angle != 0 || flip)
        SDL_RenderCopyEx(renderer_, t, nullptr, &to, -angle, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
    else
        SDL_RenderCopy(renderer_, t, nullptr, &to);
    if (!engine_entrancesymbol(r).empty()) symbols_.emplace_back(&r, to);
}

// A level entrance's number, letter or dots, dark on its tile so they read on any colour.
void Renderer::drawsymbol(const ObjectRecord& r, const SDL_Rect& tile) {
    const EntranceSymbol s = engine_entrancesymbol(r);
    if (s.empty()) return;
    const Rgb ink = palettergb(PaletteColour{0, 4});
    if (!s.text.empty()) {
        int w = 0, h = 0;
        SDL_Texture* t = art_.text(s.text, ink, std::max(8, tile.h / 2), w, h);
        if (!t) return;
        const SDL_Rect to{tile.x + tile.w / 2 - w / 2, tile.y + tile.h / 2 - h / 2, w, h};
        SDL_RenderCopy(renderer_, t, nullptr, &to);
        return;
    }
    // Dots in rows of three, centred on the tile.
    const int size = std::max(2, tile.w / 8), gap = size;
    const int rows = (s.dots + 2) / 3;
    SDL_SetRenderDrawColor(renderer_, ink.r, ink.g, ink.b, 255);
    for (int i = 0; i < s.dots; ++i) {
        const int row = i / 3, inrow = std::min(3, s.dots - row * 3), col = i % 3;
        const int x =
            tile.x + tile.w / 2 - (inrow * size + (inrow - 1) * gap) / 2 + col * (size + gap);
        const int y =
            tile.y + tile.h / 2 - (rows * size + (rows - 1) * gap) / 2 + row * (size + gap);
        const SDL_Rect dot{x, y, size, size};
        SDL_RenderFillRect(renderer_, &dot);
    }
}

void Renderer::drawtiles(double turn) {
    const TileMap* map = host_gettilemap(engine().tilemap_id);
    // In the editor every tile of the map has its unit, drawn with the level's own colours
    // and names; the tile under it would show through its transparent parts.
    if (!map || engine_editing()) return;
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
                // Tiles stand in the cells the units stand in, turned with the room.
                const auto [ax, ay] = engine_cellcentre(x, y);
                const SDL_Rect to = cellrect(ax, ay, 1, 1);
                if (turn == 0)
                    SDL_RenderCopy(renderer_, t, nullptr, &to);
                else
                    SDL_RenderCopyEx(renderer_, t, nullptr, &to, -turn, nullptr, SDL_FLIP_NONE);
            }
}

void Renderer::drawstatus(int w, int h, const std::string& status) {
    if (status.empty()) return;
    int tw = 0, th = 0, px = statush_ * 3 / 4;
    SDL_Texture* t = art_.text(status, {200, 204, 214}, px, tw, th);
    // A line wider than the window is set smaller, so its end is read too.
    if (t && tw > w - 8 && px > 8) {
        px = std::max(8, px * (w - 8) / tw);
        t = art_.text(status, {200, 204, 214}, px, tw, th);
    }
    if (!t) return;
    const SDL_Rect to{std::max(4, (w - tw) / 2), h - statush_ + (statush_ - th) / 2, tw, th};
    SDL_RenderCopy(renderer_, t, nullptr, &to);
}

void Renderer::drawpanel(const std::vector<std::string>& rules) {
    if (rules.empty() || layout_.panelw <= 0) return;
    const int pad = std::max(6, rulepx_ / 2);
    int y = layout_.y + pad;
    for (size_t i = 0; i < rules.size(); ++i) {
        int tw = 0, th = 0;
        // The heading is dimmer than the rules under it.
        const Rgb ink = i == 0 ? Rgb{140, 146, 160} : Rgb{200, 204, 214};
        SDL_Texture* t = art_.text(rules[i], ink, rulepx_, tw, th);
        if (t) {
            const SDL_Rect to{layout_.panelx + pad, y, tw, th};
            SDL_RenderCopy(renderer_, t, nullptr, &to);
        }
        y += std::max(th, rulepx_) + rulepx_ / 4;
    }
}

void Renderer::drawmessage(const std::string& message) {
    if (message.empty()) return;
    const int roomw = layout_.cell * layout_.roomw, roomh = layout_.cell * layout_.roomh;
    int px = std::clamp(layout_.cell * layout_.roomh / 14, 14, 40);
    int tw = 0, th = 0;
    SDL_Texture* t = art_.text(message, {255, 255, 255}, px, tw, th);
    // A long message on a small room is set smaller, down to a size still read.
    const int room = roomw * 94 / 100;
    if (tw > room && px > 10) {
        px = std::max(10, px * room / tw);
        t = art_.text(message, {255, 255, 255}, px, tw, th);
    }
    // A dark band across the room's middle, the message on it.
    const int bandh = std::max(th, px) * 2;
    const SDL_Rect band{layout_.x, layout_.y + (roomh - bandh) / 2, roomw, bandh};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 190);
    SDL_RenderFillRect(renderer_, &band);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    if (!t) return;
    const SDL_Rect to{layout_.x + std::max(0, (roomw - tw) / 2), band.y + (bandh - th) / 2, tw, th};
    SDL_RenderCopy(renderer_, t, nullptr, &to);
}

void Renderer::drawroom(int w, int h, const DisplayView& v) {
    Rgb back = art_.colour(v.background);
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
}

void Renderer::drawflat(const DisplayView& v) {
    drawtiles(v.rotation);
    struct Drawn {
        const ObjectRecord* record;
        Shown* memo;
        double x, y; // where the host stands it
        int layer;
        int depth; // the sprite's own layer within a draw layer
        size_t order;
        bool unit;
    };
    Engine& e = engine();
    std::vector<Drawn> drawn;
    drawn.reserve(shown_.size() + 16);
    for (ObjectKind kind : {ObjectKind::Unit, ObjectKind::Special})
        for (ObjectId id : e.objects.ids(kind)) {
            const ObjectRecord* r = e.objects.get(id);
            if (!r || !drawable(*r, kind == ObjectKind::Unit)) continue;
            const auto at = engine_drawposition(*r, kind == ObjectKind::Unit);
            if (!at) continue;
            Shown& memo = shown(*r);
            drawn.push_back({r, &memo, at->first, at->second, r->layer, memo.info->layer,
                             drawn.size(), kind == ObjectKind::Unit});
        }
    // Lower layers first; within a layer, the sprite's own layer, then creation order.
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    // The room's own objects turn with it; the game placed its particles turned already.
    symbols_.clear();
    mappieces_ = mapshow_pieces();
    for (const Drawn& d : drawn)
        drawobject(*d.record, *d.memo, d.x, d.y, d.unit ? v.rotation : 0);
    for (const auto& [record, tile] : symbols_)
        drawsymbol(*record, tile);
}

void Renderer::drawgridline(const ObjectRecord& r) {
    const Rgb c = palettergb(r.display.colour.value_or(PaletteColour{1, 2}));
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    double x0 = r.x, y0 = r.y, x1 = r.x, y1 = r.y;
    if (r.className == "Grid_horizontal") {
        // Across the screen from its position: the projection lays cross lines 32 long, so
        // that they span the screen, whatever its width.
        x1 += r.scaleX * screenw_ / GRID_CROSS_LENGTH;
    } else {
        // From its start along its angle (0 points down the screen), toward the viewer.
        const double a = r.angle * std::numbers::pi / 180, len = r.scaleY * tilesize_;
        x1 += std::sin(a) * len;
        y1 += std::cos(a) * len;
    }
    const auto [ax, ay] = topixel(x0, y0);
    const auto [bx, by] = topixel(x1, y1);
    SDL_RenderDrawLineF(renderer_, static_cast<float>(ax), static_cast<float>(ay),
                        static_cast<float>(bx), static_cast<float>(by));
}

bool Renderer::placeprojected(const ObjectRecord& r, Shown& g, const ViewPlace& p, ViewDraw& d) {
    const double k = layout_.cell / tilesize_;
    const double w = std::abs(r.scaleX) * tilesize_ * k, h = std::abs(r.scaleY) * tilesize_ * k;
    if (w < 0.5 || h < 0.5) return false;
    // Made near the size drawn, so near objects are not blurs of a small image.
    int px = layout_.cell;
    while (px < std::max(w, h) && px < VIEW_TEXTURE_MAX)
        px *= 2;
    px = std::min(px, std::max(VIEW_TEXTURE_MAX, layout_.cell));
    const PaletteColour colour = p.colour.value_or(r.display.colour.value_or(g.info->colour));
    SDL_Texture* t = g.text ? nullptr : spritetexture(r, g, colour, px);
    if (!t) return false;
    const auto [cx, cy] = topixel(r.x, r.y);
    const double x0 = cx - w / 2, y0 = cy - h / 2;
    // Nothing of it in the picture: nothing to draw.
    const Layout& l = layout_;
    if (x0 + w < l.x || y0 + h < l.y || x0 > l.x + l.cell * l.roomw || y0 > l.y + l.cell * l.roomh)
        return false;
    const SDL_Rect screen{l.x, l.y, l.cell * l.roomw, l.cell * l.roomh};
    d.memo = &g;
    d.texture = t;
    // Fog darkens an object into the dark of the distance; it stays solid, so nothing behind
    // it shows through.
    d.clear = static_cast<Uint8>(255 - p.fog);
    d.flip = r.scaleX < 0;
    const ViewShape& s = p.shape;
    if (s == ViewShape{}) {
        // A square stays a square: copied by the blitter, much cheaper than two triangles.
        d.to = {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(t, &mode);
        // An image without see-through pixels, copied as it is, covers its whole square.
        d.solid = mode == SDL_BLENDMODE_NONE && !d.flip;
        return SDL_IntersectRect(&d.to, &screen, &d.box);
    }
    d.square = false;
    // The shape's corners: top left, top right, bottom left, bottom right.
    const double xs[4] = {x0 + w * (s.topc - s.topw / 2), x0 + w * (s.topc + s.topw / 2),
                          x0 + w * (s.bottomc - s.bottomw / 2),
                          x0 + w * (s.bottomc + s.bottomw / 2)};
    const double ys[4] = {y0 + h * (0.5 - s.lefth / 2), y0 + h * (0.5 - s.righth / 2),
                          y0 + h * (0.5 + s.lefth / 2), y0 + h * (0.5 + s.righth / 2)};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        d.corners[i] = {{static_cast<float>(xs[i]), static_cast<float>(ys[i])},
                        {d.clear, d.clear, d.clear, 255},
                        {d.flip ? 1 - us[i] : us[i], vs[i]}};
    // The pixels the triangles may touch, a pixel wider all round for their rounding.
    const auto [left, right] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
    const auto [top, bottom] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
    const int bx = static_cast<int>(std::floor(left)) - 1,
              by = static_cast<int>(std::floor(top)) - 1;
    const SDL_Rect around{bx, by, static_cast<int>(std::ceil(right)) + 2 - bx,
                          static_cast<int>(std::ceil(bottom)) + 2 - by};
    return SDL_IntersectRect(&around, &screen, &d.box);
}

namespace {

// Calls f(word, mask) for the 64-pixel words of a row that hold its pixels x0 to x1, while f
// says go on; false when one said stop.
template <typename F> bool eachword(int x0, int x1, F f) {
    for (int word = x0 / 64; word <= x1 / 64; ++word) {
        const int lo = std::max(x0 - word * 64, 0), hi = std::min(x1 - word * 64, 63);
        const uint64_t bits = hi - lo == 63 ? ~uint64_t{0} : ((uint64_t{1} << (hi - lo + 1)) - 1);
        if (!f(word, bits << lo)) return false;
    }
    return true;
}

} // namespace

void Renderer::hideoccluded(std::vector<ViewDraw>& draws) {
    // Near to far, every solid object's square marks its pixels; an object drawn before
    // them whose every pixel is marked would be painted over whole, so it is not drawn.
    const Layout& l = layout_;
    const int sx = l.x, sy = l.y, sw = l.cell * l.roomw, sh = l.cell * l.roomh;
    const int words = (sw + 63) / 64;
    covered_.assign(static_cast<size_t>(words) * static_cast<size_t>(std::max(sh, 0)), 0);
    for (auto d = draws.rbegin(); d != draws.rend(); ++d) {
        const int x0 = d->box.x - sx, x1 = x0 + d->box.w - 1;
        bool hidden = true;
        for (int y = d->box.y - sy; hidden && y < d->box.y - sy + d->box.h; ++y) {
            const uint64_t* row = covered_.data() + static_cast<size_t>(y) * words;
            hidden =
                eachword(x0, x1, [row](int w, uint64_t bits) { return (row[w] & bits) == bits; });
        }
        if (hidden) {
            d->texture = nullptr;
            continue;
        }
        if (!d->solid) continue;
        for (int y = d->box.y - sy; y < d->box.y - sy + d->box.h; ++y) {
            uint64_t* row = covered_.data() + static_cast<size_t>(y) * words;
            eachword(x0, x1, [row](int w, uint64_t bits) {
                row[w] |= bits;
                return true;
            });
        }
    }
}

bool Renderer::software() {
    if (software_ < 0) {
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(renderer_, &info) == 0 &&
                    (info.flags & SDL_RENDERER_SOFTWARE) &&
                    (info.flags & SDL_RENDERER_TARGETTEXTURE);
    }
    return software_ == 1;
}

SDL_Texture* Renderer::makefitted(const ViewDraw& d, const FittedKey& key) {
    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, key.w, key.h);
    if (!made) return nullptr;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, made) != 0) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    // Copied as it is, see-through pixels and all, scaled or shaped and darkened as the frame
    // would; blended into the frame later as the frame would.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(d.texture, &mode);
    SDL_SetTextureBlendMode(d.texture, SDL_BLENDMODE_NONE);
    if (d.square) {
        SDL_SetTextureColorMod(d.texture, d.clear, d.clear, d.clear);
        SDL_RenderCopy(renderer_, d.texture, nullptr, nullptr);
        SDL_SetTextureColorMod(d.texture, 255, 255, 255);
    } else {
        SDL_Vertex corners[4];
        for (int i = 0; i < 4; ++i) {
            corners[i] = d.corners[i];
            corners[i].position = {key.corners[2 * i], key.corners[2 * i + 1]};
        }
        SDL_RenderGeometry(renderer_, d.texture, corners, 4, TRIANGLES, 6);
    }
    SDL_SetTextureBlendMode(d.texture, mode);
    SDL_SetRenderTarget(renderer_, target);
    // Around a shape the image is see-through, whatever its source.
    SDL_SetTextureBlendMode(made, d.square ? mode : SDL_BLENDMODE_BLEND);
    return made;
}

SDL_Texture* Renderer::fitted(ViewDraw& d) {
    // A GPU scales, shapes and darkens for free; a flip is left to the copy that does it.
    if (!software() || d.flip) return nullptr;
    FittedKey key{d.texture, d.square ? d.to.w : d.box.w, d.square ? d.to.h : d.box.h, d.clear};
    if (!d.square)
        for (int i = 0; i < 4; ++i) {
            key.corners[2 * i] = d.corners[i].position.x - static_cast<float>(d.box.x);
            key.corners[2 * i + 1] = d.corners[i].position.y - static_cast<float>(d.box.y);
        }
    // Only an object that stays put is worth an image of its own: one still gliding would
    // make a new one every frame.
    Shown& g = *d.memo;
    const bool steady = g.viewframe == frame_ - 1 && g.viewkey == key;
    g.viewframe = frame_;
    g.viewkey = key;
    if (!steady) return nullptr;
    auto [it, fresh] = fitted_.try_emplace(key);
    if (fresh) it->second.texture = makefitted(d, key);
    it->second.used = frame_;
    return it->second.texture;
}

void Renderer::dropfitted(bool all) {
    std::erase_if(fitted_, [&](const auto& f) {
        if (!all && f.second.used == frame_) return false;
        if (f.second.texture) SDL_DestroyTexture(f.second.texture);
        return true;
    });
}

Renderer::~Renderer() {
    dropfitted(true);
}

void Renderer::drawprojected(ViewDraw& d) {
    if (!d.texture) return;
    if (SDL_Texture* f = fitted(d)) {
        SDL_RenderCopy(renderer_, f, nullptr, d.square ? &d.to : &d.box);
        return;
    }
    if (!d.square) {
        SDL_RenderGeometry(renderer_, d.texture, d.corners, 4, TRIANGLES, 6);
        return;
    }
    SDL_SetTextureColorMod(d.texture, d.clear, d.clear, d.clear);
    if (d.flip)
        SDL_RenderCopyEx(renderer_, d.texture, nullptr, &d.to, 0, nullptr, SDL_FLIP_HORIZONTAL);
    else
        SDL_RenderCopy(renderer_, d.texture, nullptr, &d.to);
    SDL_SetTextureColorMod(d.texture, 255, 255, 255);
}

void Renderer::drawview() {
    struct Drawn {
        const ObjectRecord* record;
        Shown* memo;
        ViewPlace place;
        size_t order;
        bool unit;
    };
    Engine& e = engine();
    std::vector<Drawn> projected, flat;
    std::vector<const ObjectRecord*> grid;
    for (ObjectKind kind : {ObjectKind::Unit, ObjectKind::Special})
        for (ObjectId id : e.objects.ids(kind)) {
            const ObjectRecord* r = e.objects.get(id);
            const bool unit = kind == ObjectKind::Unit;
            if (!r || !drawable(*r, unit)) continue;
            const ViewPlace p = engine_viewplace(*r, unit);
            if (p.role == ViewRole::Hidden) continue;
            if (p.role == ViewRole::GridLine) {
                grid.push_back(r);
                continue;
            }
            Shown& memo = shown(*r);
            auto& list = p.role == ViewRole::Projected ? projected : flat;
            list.push_back({r, &memo, p, projected.size() + flat.size(), unit});
        }
    // The picture stays in the screen the projection draws on.
    const SDL_Rect screen{layout_.x, layout_.y, layout_.cell * layout_.roomw,
                          layout_.cell * layout_.roomh};
    SDL_RenderSetClipRect(renderer_, &screen);
    for (const ObjectRecord* r : grid)
        drawgridline(*r);
    // Far to near; at one depth, lower layers first.
    std::sort(projected.begin(), projected.end(), [](const Drawn& a, const Drawn& b) {
        if (a.place.depth != b.place.depth) return a.place.depth > b.place.depth;
        if (a.record->layer != b.record->layer) return a.record->layer < b.record->layer;
        return a.order < b.order;
    });
    // Images made for a former art are gone with it.
    if (fittedgeneration_ != art_.generation()) {
        dropfitted(true);
        for (auto& [id, memo] : shown_)
            memo.viewframe = -1;
        fittedgeneration_ = art_.generation();
    }
    viewdraws_.clear();
    for (const Drawn& d : projected) {
        d.memo->seen = frame_;
        ViewDraw placed;
        if (placeprojected(*d.record, *d.memo, d.place, placed)) viewdraws_.push_back(placed);
    }
    hideoccluded(viewdraws_);
    for (ViewDraw& d : viewdraws_)
        drawprojected(d);
    std::sort(flat.begin(), flat.end(), [](const Drawn& a, const Drawn& b) {
        return a.record->layer != b.record->layer ? a.record->layer < b.record->layer
                                                  : a.order < b.order;
    });
    symbols_.clear();
    for (const Drawn& d : flat)
        if (const auto at = engine_drawposition(*d.record, d.unit))
            drawobject(*d.record, *d.memo, at->first, at->second);
    for (const auto& [record, tile] : symbols_)
        drawsymbol(*record, tile);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::draw(int w, int h, const std::string& status) {
    Overlay overlay;
    overlay.status = status;
    draw(w, h, overlay);
}

void Renderer::draw(int w, int h, const Overlay& overlay) {
    ++frame_;
    const DisplayView v = engine_displayview();
    place(w, h, v, overlay);
    Engine& e = engine();
    // A new engine, or the other view: none of the objects are where they were drawn.
    if (engine_ != &e || vision_ != v.vision) shown_.clear();
    engine_ = &e;
    vision_ = v.vision;
    if (v.palette != palettename_) {
        palettename_ = v.palette;
        art_.usepalette(palettefile(v.palette));
    }
    drawroom(w, h, v);
    if (v.vision)
        drawview();
    else
        drawflat(v);
    std::erase_if(shown_, [this](const auto& g) { return g.second.seen != frame_; });
    dropfitted(false);
    drawmessage(overlay.message);
    drawpanel(overlay.rules);
    // The menus stand in front of everything.
    menuview_draw(renderer_, art_, w, h);
    drawstatus(w, h, overlay.status);
}

PointerState Renderer::pointerat(int x, int y, bool left, bool right, bool middle) const {
    PointerState p;
    const double k = tilesize_ / layout_.cell;
    p.x = pivotx_ + (x - layout_.x - layout_.cell * layout_.roomw / 2.0) * k;
    p.y = pivoty_ + (y - layout_.y - layout_.cell * layout_.roomh / 2.0) * k;
    // The room's own cell under the pointer: turned back first when the room is turned.
    const double a = rotation_ * std::numbers::pi / 180;
    const double dx = p.x - pivotx_, dy = p.y - pivoty_;
    const double rx = pivotx_ + dx * std::cos(a) - dy * std::sin(a);
    const double ry = pivoty_ + dx * std::sin(a) + dy * std::cos(a);
    const int cx = static_cast<int>(std::floor((rx - roomx_) / tilesize_));
    const int cy = static_cast<int>(std::floor((ry - roomy_) / tilesize_));
    const bool inside = !vision_ && cx >= 0 && cy >= 0 && cx < roomcellsx_ && cy < roomcellsy_;
    p.cellx = inside ? cx : -1;
    p.celly = inside ? cy : -1;
    p.left = left;
    p.right = right;
    p.middle = middle;
    return p;
}

} // namespace rg
