/*
 * Makes every image the terminal-free drawing side needs: a name, frame, colour and size go in,
 * and an SDL texture comes out. Setting up fills a table of sprite descriptions from the catalogue
 * and a table of loaded PNG files; a lookup then chooses between a word tile, a file's image
 * tinted in the colour, and a shape worked out by formula. Shapes are functions from a point of
 * the cell to an ink, which the painter samples pixel by pixel. Finished textures are cached under
 * everything that affects their look, and are thrown away together when the palette changes.
 * Picture files have a cache of their own, checked against the disk.
 */
#include "app/art.hpp"

#include "level/jsonread.hpp"

#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

namespace rg {

namespace {

// Rows dark to bright; the greys' last row is the room's background.
// clang-format off
constexpr Rgb PALETTE[5][7] = {
    {{58, 63, 74},    {27, 36, 64},    {90, 26, 26},   {58, 31, 90},   {90, 31, 64},    {31, 58, 31},    {58, 42, 26}},
    {{115, 120, 134}, {64, 104, 184},  {168, 48, 42},  {106, 63, 160}, {192, 74, 144},  {47, 122, 58},   {106, 74, 42}},
    {{184, 188, 198}, {79, 127, 216},  {224, 90, 58},  {63, 79, 176},  {224, 112, 176}, {80, 176, 80},   {160, 112, 64}},
    {{255, 255, 255}, {127, 179, 255}, {240, 160, 64}, {80, 144, 224}, {240, 160, 208}, {144, 224, 112}, {208, 160, 96}},
    {{10, 12, 18},    {196, 224, 255}, {255, 224, 112}, {128, 224, 240}, {255, 208, 234}, {208, 255, 176}, {240, 216, 144}},
};
// clang-format on

// What a point of a shape is painted with.
enum class Ink { None, Body, Dark, Light };

// One image number, decoded. readframe sets just the fields its kind of sprite uses; the others
// keep their defaults, so a shape can read any field without asking which kind it is.
struct Frame {
    int facing = 0; // 0 right, 1 up, 2 left, 3 down
    int step = 0;   // walk or cycle step
    int mask = 0;   // neighbours of a tiled sprite: 1 right, 2 up, 4 left, 8 down
    bool asleep = false;
    double wobble = 0; // 0..2: the slight shimmer of the outline
};

// Decodes an image number by the sprite's kind. The double remainder brings negative numbers into
// 0..31, since % alone keeps the sign: -1 becomes 31.
Frame readframe(Frames kind, int image, int wobble) {
    Frame f;
    f.wobble = wobble;
    const int i = ((image % 32) + 32) % 32;
    switch (kind) {
    case Frames::Tiled:
        // The low four bits are the mask itself, so 16..31 repeat 0..15.
        f.mask = i & 15;
        break;
    case Frames::Cycling:
        f.step = i % 4;
        break;
    case Frames::Still:
        break;
    case Frames::Facing:
    case Frames::Walking:
        f.facing = (i / 8) % 4;
        f.step = i % 8;
        // The step before the first is the sleeping image.
        f.asleep = f.step == 7;
        // The sleeping image sits just before its own direction's block of eight, so it belongs to
        // the next direction. Image 7 is asleep facing up (1), and image 31, the one before 0, is
        // asleep facing right: (3 + 1) % 4 = 0.
        if (f.asleep) f.facing = (f.facing + 1) % 4;
        // Steps 4 to 6 fold back onto 0 to 2, and a sleeper stands still at step 0.
        f.step = f.asleep ? 0 : f.step % 4;
        break;
    }
    return f;
}

double len(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Here and in the shapes below, u runs from -1 at the cell's left edge to 1 at its right, and v
// from -1 at the top to 1 at the bottom, so a smaller v is higher up. The edges count as inside.
bool inrect(double u, double v, double x0, double y0, double x1, double y1) {
    return u >= x0 && u <= x1 && v >= y0 && v <= y1;
}

bool incircle(double u, double v, double cx, double cy, double r) {
    return len(u - cx, v - cy) <= r;
}

// A wobbly radius: the outline breathes a little from one wobble frame to the next.
double wob(double u, double v, const Frame& f, double amount = 0.03) {
    // A factor to multiply a radius by, between 1 - amount and 1 + amount. It makes five shallow
    // bumps around the centre, and each wobble frame turns their phase by 2.1 radians, about a
    // third of a cycle, so three frames look evenly spread.
    return 1 + amount * std::sin(std::atan2(v, u) * 5 + f.wobble * 2.1);
}

double facex(int facing) {
    return facing == 0 ? 1 : facing == 2 ? -1 : 0;
}
// Up is -1 because v grows downward.
double facey(int facing) {
    return facing == 1 ? -1 : facing == 3 ? 1 : 0;
}

// Tests legs, then outline, then eyes. The legs must come first, because their lower ends lie
// outside the body's ellipse and the outline test would drop them. On odd steps v is reduced,
// which moves the whole figure 0.04 down.
Ink creature(double u, double v, const Frame& f) {
    const double bob = (f.step % 2) * 0.04;
    v -= bob;
    // Legs step in turn.
    const double lift = f.step % 2 == 0 ? 0 : 0.06;
    // On even steps the left leg reaches 0.72 and the right 0.66; on odd steps they swap.
    if (inrect(u, v, -0.38, 0.4, -0.18, 0.72 - lift) ||
        inrect(u, v, 0.18, 0.4, 0.38, 0.72 - (0.06 - lift)))
        return Ink::Body;
    // Dividing by the half-widths turns the ellipse into a unit circle, so one length comparison
    // decides, and the wobble scales both axes alike.
    const double ex = u / 0.64, ey = (v - 0.05) / 0.5;
    if (len(ex, ey) > wob(u, v, f)) return Ink::None;
    // The eyes slide toward the facing side: looking right puts them at u = 0 and 0.4, looking up
    // raises them to v = -0.22. Asleep, each is a flat dash instead of a dot.
    const double cx = 0.2 * facex(f.facing), cy = -0.08 + 0.14 * facey(f.facing);
    for (double side : {-1.0, 1.0}) {
        const double x = cx + side * 0.2, y = cy;
        if (f.asleep) {
            if (inrect(u, v, x - 0.1, y - 0.025, x + 0.1, y + 0.025)) return Ink::Dark;
        } else if (incircle(u, v, x, y, 0.085)) {
            return Ink::Dark;
        }
    }
    return Ink::Body;
}

// A tiled block reaches the cell's edge on the sides it joins a neighbour.
bool inblock(double u, double v, int mask, double inset = 0.12) {
    // With mask 5 (right and left) the block spans u from -1 to 1 but keeps its inset above and
    // below, so a row of them meets without gaps.
    const double r = mask & 1 ? 1 : 1 - inset, l = mask & 4 ? -1 : -1 + inset;
    const double t = mask & 2 ? -1 : -1 + inset, b = mask & 8 ? 1 : 1 - inset;
    return u >= l && u <= r && v >= t && v <= b;
}

// |cos(5a/2)| peaks five times in a full turn, which gives the five points. Cubing it keeps the
// radius near 0.34 for most of the turn and makes the points, at 0.74, narrow. The spin is added
// to the angle in radians.
Ink star(double u, double v, const Frame& f, double spin) {
    const double a = std::atan2(v, u) + spin;
    const double k = std::cos(5 * a / 2);
    const double r = 0.34 + 0.4 * std::pow(std::abs(k), 3);
    return len(u, v) <= r * wob(u, v, f) ? Ink::Body : Ink::None;
}

// A road through the cell: a round hub, and an arm to each side it joins; a lone stretch
// is a round stone. Its rim is dark so it reads on any ground.
Ink mappath(double u, double v, int mask) {
    constexpr double half = 0.34, rim = 0.09;
    const double hub = mask == 0 ? 0.42 : half;
    // Taking the smallest distance joins hub and arms into one outline, so no rim is drawn where
    // they overlap. Nothing closes an arm at the cell's edge either, so roads run on into the next
    // cell. With mask 1, the point (0.9, 0) has d = -0.34 and is Body, while (0.9, 0.3) has d =
    // -0.04 and falls in the dark rim.
    double d = len(u, v) - hub; // how far outside the road the point is (negative inside)
    if (mask & 1 && u >= 0) d = std::min(d, std::abs(v) - half);
    if (mask & 4 && u <= 0) d = std::min(d, std::abs(v) - half);
    if (mask & 2 && v <= 0) d = std::min(d, std::abs(u) - half);
    if (mask & 8 && v >= 0) d = std::min(d, std::abs(u) - half);
    if (d > 0) return Ink::None;
    return d > -rim ? Ink::Dark : Ink::Body;
}

// A level's icon: a plate with rounded corners, a dark rim and a light bevel along its top,
// its middle plain for the number.
Ink maplevel(double u, double v) {
    constexpr double half = 0.88, corner = 0.3;
    // qx and qy are zero except near the sides, so d measures to a straight edge along the sides
    // and to an arc of radius 0.3 in the corners. At u = 0, v = -0.75 they give 0 and 0.17, so d =
    // -0.13: past the dark rim and in the light bevel. The same depth at v = 0.75 stays Body.
    const double qx = std::max(std::abs(u) - (half - corner), 0.0);
    const double qy = std::max(std::abs(v) - (half - corner), 0.0);
    const double d = len(qx, qy) - corner; // negative inside the plate
    if (d > 0) return Ink::None;
    if (d > -0.08) return Ink::Dark;
    if (d > -0.17 && v < -0.2) return Ink::Light;
    return Ink::Body;
}

// The cursor's frame: an L at each corner of the square it is drawn on, dark edged, with
// nothing inside, so what it stands on shows whole.
Ink mapcursor(double u, double v) {
    // Absolute values fold the four corners into one, so a single test draws all four. Requiring
    // both au and av to reach 0.42 leaves the middle of each side open.
    const double au = std::abs(u), av = std::abs(v);
    const double m = std::max(au, av);
    if (m > 0.98 || au < 0.42 || av < 0.42) return Ink::None;
    if (m < 0.78) return Ink::None;
    return m > 0.94 || m < 0.82 ? Ink::Dark : Ink::Body;
}

// Gives the ink of one point of a shape. Where features overlap, the first test that matches wins,
// so eyes, holes and highlights are tested before the body they lie on; moving the body test up
// would cover them.
Ink shapeink(Shape shape, double u, double v, const Frame& f) {
    switch (shape) {
    case Shape::MapPath:
        return mappath(u, v, f.mask);
    case Shape::MapLevel:
        return maplevel(u, v);
    case Shape::MapCursor:
        return mapcursor(u, v);
    case Shape::Creature:
        return creature(u, v, f);
    case Shape::Block:
        if (!inblock(u, v, f.mask)) return Ink::None;
        // Whatever lies between the two insets is a light border. On a joined side both calls
        // reach the cell's edge, so the border vanishes there and neighbours read as one piece.
        return inblock(u, v, f.mask, 0.3) ? Ink::Body : Ink::Light;
    case Shape::Bricks: {
        if (!inblock(u, v, f.mask)) return Ink::None;
        // Four courses of bricks, numbered 0 to 3 from the top. Odd courses shift by half a brick:
        // at v = -0.4 the row is 1, and the upright joints start at u = -0.5 and 0.5 instead of
        // the cell's edge and middle.
        const double row = std::floor((v + 1) * 2);
        const double shift = std::fmod(row, 2) * 0.5;
        const double x = std::fmod(u + 1 + shift + 2, 1.0);
        const double y = std::fmod(v + 1 + 2, 0.5);
        return x < 0.08 || y < 0.06 ? Ink::Dark : Ink::Body;
    }
    case Shape::Rock: {
        // Three broad bumps around the stone, with the radius growing by 0.02 for each wobble
        // step. The dark line below is a slanting crack that stops at v = 0.1.
        const double r = 0.62 + 0.07 * std::sin(std::atan2(v, u) * 3 + 1) + 0.02 * f.wobble;
        if (len(u, v + 0.05) > r) return Ink::None;
        return std::abs(u - 0.15 + v * 0.4) < 0.04 && v < 0.1 ? Ink::Dark : Ink::Body;
    }
    case Shape::Flag: {
        if (inrect(u, v, -0.5, -0.75, -0.4, 0.78)) return Ink::Body;
        // Only the cloth waves; the pole was tested above with the unshifted v. Subtracting the
        // wave from v moves the cloth up and down along a sine of u.
        const double wave = 0.06 * std::sin(u * 5 + f.wobble * 2);
        return inrect(u, v - wave, -0.4, -0.72, 0.6, -0.08) ? Ink::Body : Ink::None;
    }
    case Shape::Wave: {
        if (!inblock(u, v, f.mask, 0.06)) return Ink::None;
        const double w = std::sin(u * 6 + f.wobble * 2);
        // Adding 2, a multiple of the 0.5 spacing, leaves the pattern in place but keeps the value
        // positive. Without it, a point near the top edge with w at -1 would give a negative
        // remainder and wrongly count as a crest.
        const double band = std::fmod(v + 1 + 0.08 * w + 2, 0.5);
        return band < 0.08 ? Ink::Light : Ink::Body;
    }
    case Shape::Skull:
        if (incircle(u, v, -0.22, -0.12, 0.14) || incircle(u, v, 0.22, -0.12, 0.14))
            return Ink::Dark;
        if (inrect(u, v, -0.04, 0.36, 0.04, 0.62)) return Ink::Dark;
        return len(u / 0.6, (v + 0.1) / 0.55) <= 1 || inrect(u, v, -0.34, 0.2, 0.34, 0.62)
                   ? Ink::Body
                   : Ink::None;
    case Shape::Key:
        // The hole is tested before the round head that surrounds it; in the other order it would
        // be filled in.
        if (incircle(u, v, -0.42, 0, 0.13)) return Ink::None;
        if (incircle(u, v, -0.42, 0, 0.3)) return Ink::Body;
        if (inrect(u, v, -0.15, -0.08, 0.72, 0.08)) return Ink::Body;
        return inrect(u, v, 0.42, 0.08, 0.52, 0.3) || inrect(u, v, 0.6, 0.08, 0.7, 0.24)
                   ? Ink::Body
                   : Ink::None;
    case Shape::Door:
        if (incircle(u, v, 0.3, 0.05, 0.07)) return Ink::Dark;
        if (!inrect(u, v, -0.55, -0.8, 0.55, 0.85)) return Ink::None;
        return inrect(u, v, -0.42, -0.66, 0.42, 0.72) ? Ink::Body : Ink::Light;
    case Shape::Tufts: {
        if (!inblock(u, v, f.mask, 0.04)) return Ink::None;
        // Repeats a blade every 0.5 across and every 0.66 down. The blade's half-width grows with
        // y, from nothing to 0.12 at its foot, and its thinnest part, up to y = 0.2, is left out.
        const double x = std::fmod(u + 1 + 2, 0.5) - 0.25, y = std::fmod(v + 1 + 2, 0.66);
        return std::abs(x) < 0.12 * (y / 0.66) && y > 0.2 ? Ink::Body : Ink::None;
    }
    case Shape::Star:
        return star(u, v, f, 0);
    case Shape::Crescent:
        // A second circle, set up and to the right, is cut out of the disc; what remains is the
        // crescent.
        if (incircle(u, v, 0.28, -0.16, 0.5)) return Ink::None;
        return incircle(u, v, 0, 0, 0.66 * wob(u, v, f)) ? Ink::Body : Ink::None;
    case Shape::Box:
        if (!inrect(u, v, -0.66, -0.66, 0.66, 0.66)) return Ink::None;
        if (!inrect(u, v, -0.54, -0.54, 0.54, 0.54)) return Ink::Dark;
        return std::abs(u - v) < 0.07 || std::abs(u + v) < 0.07 ? Ink::Dark : Ink::Body;
    case Shape::Orb:
        if (incircle(u, v, -0.22, -0.22, 0.13)) return Ink::Light;
        return incircle(u, v, 0, 0, 0.6 * wob(u, v, f) * (1 + 0.04 * (f.step % 2))) ? Ink::Body
                                                                                    : Ink::None;
    case Shape::Heart: {
        // y is turned over because v grows downward while the heart curve has its lobes at
        // positive y.
        const double x = u / 0.72, y = -(v - 0.05) / 0.72;
        const double q = x * x + y * y - 0.5;
        return q * q * q - x * x * y * y * y <= 0 ? Ink::Body : Ink::None;
    }
    case Shape::Gem:
        if (std::abs(u) + std::abs(v) > 0.72 * wob(u, v, f)) return Ink::None;
        return u < 0 && v < 0 && std::abs(u) + std::abs(v) < 0.36 ? Ink::Light : Ink::Body;
    case Shape::Tree:
        if (inrect(u, v, -0.1, 0.2, 0.1, 0.8)) return Ink::Body;
        return incircle(u, v, 0, -0.2, 0.52 * wob(u, v, f)) ? Ink::Body : Ink::None;
    // Five petals, from |cos(2.5a)|, around a dark centre. Each step turns them by 0.3 radians;
    // the centre is tested first so that it stays on top.
    case Shape::Flower: {
        if (incircle(u, v, 0, 0, 0.16)) return Ink::Dark;
        const double a = std::atan2(v, u) + f.step * 0.3, d = len(u, v);
        return d < 0.32 + 0.3 * std::abs(std::cos(a * 2.5)) ? Ink::Body : Ink::None;
    }
    case Shape::Ring: {
        // Dividing the distance by the wobble scales the inner and outer edges together, so the
        // ring keeps its proportions.
        const double d = len(u, v) / wob(u, v, f);
        return d <= 0.62 && d >= 0.36 ? Ink::Body : Ink::None;
    }
    case Shape::Cross:
        return inrect(u, v, -0.14, -0.7, 0.14, 0.7) || inrect(u, v, -0.5, -0.3, 0.5, -0.06)
                   ? Ink::Body
                   : Ink::None;
    case Shape::Triangle:
        // The tip is at v = -0.7 and the half-width grows by 0.5 per unit of v, reaching 0.66 at
        // the base.
        return v <= 0.62 && v >= -0.7 && std::abs(u) <= (v + 0.7) * 0.5 ? Ink::Body : Ink::None;
    case Shape::Drop: {
        // Above v = -0.05 the drop is a cone with its tip at -0.75; below that, a wobbling circle.
        if (v < -0.05) return std::abs(u) <= (v + 0.75) * 0.62 ? Ink::Body : Ink::None;
        return incircle(u, v, 0, 0.2, 0.45 * wob(u, v, f)) ? Ink::Body : Ink::None;
    }
    case Shape::Bars: {
        if (!inblock(u, v, f.mask, 0.2)) return Ink::None;
        // Two level rails and four upright posts. A joined side carries the rails to the cell's
        // edge, so neighbouring pieces connect.
        const bool rail = std::abs(v + 0.45) < 0.09 || std::abs(v - 0.45) < 0.09;
        const bool post = std::abs(std::fmod(u + 1 + 2, 0.5) - 0.25) < 0.07;
        return rail || post ? Ink::Body : Ink::None;
    }
    case Shape::Cloud:
        return incircle(u, v, -0.3, 0.1, 0.32) || incircle(u, v, 0.1, -0.1, 0.4) ||
                       incircle(u, v, 0.4, 0.15, 0.28) || inrect(u, v, -0.3, 0.1, 0.4, 0.43)
                   ? Ink::Body
                   : Ink::None;
    case Shape::Generic:
        return std::abs(u) + std::abs(v) <= 0.4 ? Ink::Body : Ink::None;
    case Shape::Plain:
        return std::max(std::abs(u), std::abs(v)) <= 0.8 ? Ink::Body : Ink::None;
    }
    return Ink::None;
}

// Goes from a at t = 0 to b at t = 1. The subtraction is done in int, so a darker b works too; t
// must stay within 0..1 for the result to fit a byte.
Rgb mix(Rgb a, Rgb b, double t) {
    auto m = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A square, fully see-through surface that the caller must free, or null if SDL cannot make one.
// The ARGB8888 format is what lets row, paint and opaque treat a pixel as one Uint32 with alpha in
// its top byte.
SDL_Surface* newsurface(int px) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, px, px, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_FillRect(s, nullptr, 0);
    return s;
}

// The pitch is counted in bytes and may be more than four times the width, so the offset is added
// to a byte pointer before the cast.
Uint32* row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// Paints a shape with 2 x 2 samples a pixel, so edges are smooth at any size.
void paint(SDL_Surface* s, const std::function<Ink(double, double)>& ink, Rgb body) {
    // Takes a square surface, since the width serves for both directions. Pixels that no sample
    // hits are left as they were, so the surface should start out cleared.
    const Rgb dark = {16, 18, 26}, light = mix(body, {255, 255, 255}, 0.45);
    const int px = s->w;
    for (int y = 0; y < px; ++y) {
        Uint32* out = row(s, y);
        for (int x = 0; x < px; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    // Samples sit a quarter of the way in from each pixel's sides. For px = 2 and
                    // x = 0 they fall at u = -0.75 and -0.25, and no sample lands exactly on the
                    // cell's edge.
                    const double u = ((x + 0.25 + 0.5 * sx) / px) * 2 - 1;
                    const double v = ((y + 0.25 + 0.5 * sy) / px) * 2 - 1;
                    const Ink i = ink(u, v);
                    if (i == Ink::None) continue;
                    const Rgb c = i == Ink::Body ? body : i == Ink::Dark ? dark : light;
                    r += c.r, g += c.g, b += c.b, a += 1;
                }
            if (a == 0) continue;
            // The colour is averaged over the samples that hit, not over all four, so an edge
            // keeps its full colour and only alpha shows the coverage: three hits give alpha 191.
            // The early continue above also keeps a from being zero here.
            const auto ch = [a](double v) { return static_cast<Uint32>(std::lround(v / a)); };
            const Uint32 alpha = static_cast<Uint32>(std::lround(a * 255 / 4));
            out[x] = alpha << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
        }
    }
}

// Stops at the first pixel that is not fully solid. It reads raw Uint32 pixels, so the surface
// must be ARGB8888.
bool opaque(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const Uint32* p = row(s, y);
        for (int x = 0; x < s->w; ++x)
            if ((p[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Works byte by byte. The cast to unsigned char is required, because std::tolower is undefined for
// the negative values a plain char can hold.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Maps the catalogue's tiling number to the way image numbers are read. A missing number arrives
// as -1 and means a single still image.
Frames framesfor(int tiling) {
    switch (tiling) {
    case 0:
        return Frames::Facing;
    case 1:
        return Frames::Tiled;
    case 2:
    case 3:
        return Frames::Walking;
    case 4:
        return Frames::Cycling;
    default:
        return Frames::Still;
    }
}

} // namespace

// Reads the built-in colours whatever palette file is in use; Art::colour is the one that follows
// the file. Positions outside the table are clamped to its nearest entry.
Rgb palettergb(PaletteColour c) {
    return PALETTE[std::clamp(c.row, 0, 4)][std::clamp(c.col, 0, 6)];
}

// Keeps 55% of each channel: 200 becomes 110.
Rgb dimmed(Rgb c) {
    return mix({0, 0, 0}, c, 0.55);
}

// Picks a shape by exact name first, then by tiling, then by a hash of the name. The table is
// therefore the place to give an object a particular look, as it overrides the tiling.
Shape shapefor(const std::string& name, int tiling) {
    static const std::map<std::string, Shape> drawn = {
        {"rock", Shape::Rock},      {"wall", Shape::Bricks},   {"brick", Shape::Bricks},
        {"edge", Shape::Block},     {"tile", Shape::Block},    {"ice", Shape::Block},
        {"plank", Shape::Block},    {"line", Shape::Block},    {"flag", Shape::Flag},
        {"water", Shape::Wave},     {"lava", Shape::Wave},     {"skull", Shape::Skull},
        {"key", Shape::Key},        {"door", Shape::Door},     {"grass", Shape::Tufts},
        {"hedge", Shape::Tufts},    {"star", Shape::Star},     {"sun", Shape::Star},
        {"moon", Shape::Crescent},  {"box", Shape::Box},       {"statue", Shape::Triangle},
        {"spike", Shape::Triangle}, {"bell", Shape::Triangle}, {"orb", Shape::Orb},
        {"coin", Shape::Orb},       {"bomb", Shape::Orb},      {"love", Shape::Heart},
        {"gem", Shape::Gem},        {"crystal", Shape::Gem},   {"tree", Shape::Tree},
        {"flower", Shape::Flower},  {"rose", Shape::Flower},   {"violet", Shape::Flower},
        {"blossom", Shape::Flower}, {"ring", Shape::Ring},     {"bubble", Shape::Ring},
        {"cog", Shape::Ring},       {"sword", Shape::Cross},   {"sign", Shape::Cross},
        {"fire", Shape::Drop},      {"bottle", Shape::Drop},   {"vase", Shape::Drop},
        {"ladder", Shape::Bars},    {"fence", Shape::Bars},    {"bridge", Shape::Bars},
        {"pipe", Shape::Bars},      {"belt", Shape::Bars},     {"cloud", Shape::Cloud},
    };
    if (auto it = drawn.find(name); it != drawn.end()) return it->second;
    if (tiling == 2) return Shape::Creature;
    if (tiling == 1) return Shape::Block;
    // Any other name still looks the same every time it is drawn.
    static const Shape picks[] = {Shape::Orb,  Shape::Box,   Shape::Gem,  Shape::Triangle,
                                  Shape::Ring, Shape::Heart, Shape::Drop, Shape::Cross};
    // std::hash promises equal results only within one run of the program, so a picked shape
    // should not be saved or relied on between runs.
    return picks[std::hash<std::string>{}(name) % std::size(picks)];
}

// Failures here are reported but never stop construction; drawing falls back to plainer images.
// The renderer is borrowed, and must outlive this object because the destructor still destroys
// textures made with it.
Art::Art(SDL_Renderer* renderer, const ArtOptions& options)
    : renderer_(renderer), fontpath_(options.font) {
    // The font library counts its users, so every Art starts and ends it once.
    ttf_ = TTF_Init() == 0;
    if (!ttf_) {
        error(std::string("cannot start the font library: ") + TTF_GetError() +
              "; words are drawn as plain tiles");
    } else if (TTF_Font* f = TTF_OpenFont(fontpath_.c_str(), 24)) {
        // Opening one size proves that the file is a usable font; it is kept as the first entry of
        // the size cache.
        fonts_[24] = f;
        font_ok_ = true;
    } else {
        error(fontpath_ + ": cannot read the font (" + TTF_GetError() +
              "); words are drawn as plain tiles");
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 7; ++col)
            palette_[static_cast<size_t>(row)][static_cast<size_t>(col)] = PALETTE[row][col];
    loadcatalogue(options.catalogue);
    // Entered after the catalogue, so the map's pieces get their own shape and frames even if the
    // catalogue has an entry under the same name.
    const std::pair<const char*, std::pair<Shape, Frames>> mappieces[] = {
        {MAP_PATH_SPRITE, {Shape::MapPath, Frames::Tiled}},
        {MAP_LEVEL_SPRITE, {Shape::MapLevel, Frames::Still}},
        {MAP_CURSOR_SPRITE, {Shape::MapCursor, Frames::Still}}};
    for (const auto& [name, how] : mappieces) {
        SpriteInfo& s = infos_[name];
        s.name = name;
        s.shape = how.first;
        s.frames = how.second;
    }
    // Kept so that info can say where it looked when a sprite file is missing.
    folders_ = options.spritefolders;
    loadspritefiles(options.spritefolders);
}

// Fonts have to be closed before TTF_Quit, and TTF_Quit has to match a successful TTF_Init, hence
// the check. Entries of files_ may be null, which SDL_FreeSurface accepts.
Art::~Art() {
    clear();
    for (auto& [pt, f] : fonts_)
        TTF_CloseFont(f);
    for (auto& [name, s] : files_)
        SDL_FreeSurface(s);
    for (auto& [file, p] : pictures_)
        if (p.picture.texture) SDL_DestroyTexture(p.picture.texture);
    if (ttf_) TTF_Quit();
}

// Switches to a palette image, or back to the built-in colours for an empty name. The name is
// stored before loading, so repeated calls with the same file return at once, even when it could
// not be read.
void Art::usepalette(const std::string& file) {
    if (file == palettefile_) return;
    palettefile_ = file;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 7; ++col)
            palette_[static_cast<size_t>(row)][static_cast<size_t>(col)] = PALETTE[row][col];
    // Cached textures have the old colours painted in, so they must go. The built-in colours are
    // already back in place by now, so the early returns below leave a complete palette.
    clear();
    if (file.empty()) return;
    SDL_Surface* raw = IMG_Load(file.c_str());
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!s || s->w < 7 || s->h < 5) {
        // insert reports whether the name is new, so a bad palette is mentioned once, however
        // often the player switches to it and away.
        if (badpalettes_.insert(file).second)
            error(file + ": cannot read the palette (" +
                  (s ? "smaller than 7 x 5" : std::string(IMG_GetError())) +
                  "); the game's own colours are used");
        if (s) SDL_FreeSurface(s);
        return;
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            // One pixel is one colour, read from the top left 7 x 5; the rest of a larger image is
            // ignored. The casts keep the low byte: 0xFF4068B8 shifted right by 16 ends in 0x40,
            // the red. Alpha is dropped.
            const Uint32 p = row(s, r)[c];
            palette_[static_cast<size_t>(r)][static_cast<size_t>(c)] = {
                static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p)};
        }
    SDL_FreeSurface(s);
}

// The current palette's colour. Clamping matters because positions come straight from the
// catalogue, which is not checked for range when loaded.
Rgb Art::colour(PaletteColour c) const {
    return palette_[static_cast<size_t>(std::clamp(c.row, 0, 4))]
                   [static_cast<size_t>(std::clamp(c.col, 0, 6))];
}

// Keeps the line in errors_ as well as printing it.
void Art::error(const std::string& line) {
    errors_.push_back(line);
    std::fprintf(stderr, "rulegrid: %s\n", line.c_str());
}

void Art::loadcatalogue(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    nlohmann::json j = parsejson(text);
    // Reading through istreambuf_iterator bypasses the stream's state flags, so reaching the end
    // does not set them and !in here means that the file did not open.
    if (!in || j.is_discarded() || !j.is_object()) {
        error(path + ": cannot read the object catalogue; objects are drawn from their names");
        return;
    }
    for (const auto& [cls, def] : j.items()) {
        // An entry without a text name is skipped, since the name is the key for everything that
        // follows.
        if (!def.is_object() || !def.contains("name") || !def["name"].is_string()) continue;
        SpriteInfo s;
        s.name = def["name"].get<std::string>();
        const int tiling = def.value("tiling", -1);
        s.word = def.value("unittype", "") == "text";
        s.wordtype = def.value("type", 0);
        s.frames = s.word ? Frames::Still : framesfor(tiling);
        s.shape = shapefor(s.name, tiling);
        // Drops the prefix if there is one: "text_rock" becomes "ROCK", and a name without it is
        // used whole.
        if (s.word) s.label = upper(s.name.substr(s.name.rfind("text_", 0) == 0 ? 5 : 0));
        if (auto c = def.find("colour"); c != def.end() && c->is_array() && c->size() == 2)
            s.colour = {c->at(0).get<int>(), c->at(1).get<int>()};
        s.layer = def.value("layer", 0);
        // Records which object belongs to this tile position, for tilesprite. This must stay above
        // the move below, which empties s.
        if (auto t = def.find("tile"); t != def.end() && t->is_array() && t->size() == 2)
            tiles_[{t->at(0).get<int>(), t->at(1).get<int>()}] = s.name;
        // The key is looked up before the assignment moves from s, so s.name is still whole when
        // it is read. A later entry with the same name replaces the earlier one.
        infos_[s.name] = std::move(s);
    }
}

// Loads each .png under its file name without the extension. With the error code passed in, a
// folder that cannot be opened gives an empty loop instead of an exception.
void Art::loadspritefiles(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".png") continue;
            const std::string file = entry.path().string();
            SDL_Surface* raw = IMG_Load(file.c_str());
            SDL_Surface* s =
                raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            if (raw) SDL_FreeSurface(raw);
            if (!s) {
                error(file + ": cannot read the sprite (" + IMG_GetError() +
                      "); it is drawn as a plain tile");
                // A null entry still counts as present: drawsprite finds it and paints a plain
                // tile, and info does not report the file as missing.
                files_[entry.path().stem().string()] = nullptr;
                continue;
            }
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            // The slot is a reference into the table, so a file in a later folder takes the place
            // of one with the same name, whose surface is freed first.
            SDL_Surface*& slot = files_[entry.path().stem().string()];
            if (slot) SDL_FreeSurface(slot);
            slot = s;
        }
    }
}

// Finds a sprite's description, making and storing one for an unknown name. The first call for a
// name settles its entry, so an error is reported once and a later call gets the same answer
// whatever it passes for named.
const SpriteInfo& Art::info(const std::string& sprite, bool named) {
    auto it = infos_.find(sprite);
    if (it != infos_.end()) return it->second;
    SpriteInfo s;
    s.name = sprite;
    if (named && !files_.count(sprite) && lower(sprite).rfind("text_", 0) != 0) {
        std::string where;
        for (const std::string& f : folders_)
            where += (where.empty() ? "" : " or ") + f;
        error(sprite + ".png: no such sprite file" + (where.empty() ? "" : " in " + where) +
              "; it is drawn as a plain tile");
        s.shape = Shape::Plain;
        s.frames = Frames::Still;
        return infos_.emplace(sprite, std::move(s)).first->second;
    }
    const std::string base = lower(sprite);
    // The prefix is compared in lower case, so "Text_Rock" is also a word and gets the label
    // "ROCK". Other unknown names get the generic shape, which shows only if there is no sprite
    // file for them.
    s.word = base.rfind("text_", 0) == 0;
    if (s.word) s.label = upper(base.substr(5));
    s.shape = base == "edge" ? Shape::Block : Shape::Generic;
    s.frames = base == "edge" ? Frames::Tiled : s.word ? Frames::Still : Frames::Facing;
    return infos_.emplace(sprite, std::move(s)).first->second;
}

// Null if no object claims that position. The result points into infos_, so the caller must not
// free it.
const SpriteInfo* Art::tilesprite(int col, int row) const {
    auto it = tiles_.find({col, row});
    if (it == tiles_.end()) return nullptr;
    auto s = infos_.find(it->second);
    return s == infos_.end() ? nullptr : &s->second;
}

// Opens each size once and keeps it until the destructor. Sizes are clamped to 6..200 before the
// lookup, so out-of-range requests share an entry. Null means no usable font; callers must check.
TTF_Font* Art::font(int pt) {
    if (!font_ok_) return nullptr;
    pt = std::clamp(pt, 6, 200);
    auto it = fonts_.find(pt);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontpath_.c_str(), pt);
    if (!f) return nullptr;
    fonts_[pt] = f;
    return f;
}

// A word tile: its word in capitals, one or two lines fitted to the cell. A property is a
// filled plate with the word cut out in the dark; any other word is coloured letters on a
// dark plate with a coloured rim. Without the font both are a plain plate.
SDL_Surface* Art::drawword(const SpriteInfo& s, PaletteColour colour, int px) {
    // The caller frees the result. Null comes back only if the surface could not be made; trouble
    // with the font leaves the bare plate.
    SDL_Surface* out = newsurface(px);
    if (!out) return nullptr;
    const Rgb body = this->colour(colour), dark = {16, 18, 26};
    const bool filled = s.wordtype == 2;
    paint(
        out,
        [filled](double u, double v) {
            // The plate fills the cell, so a word tile is copied without blending.
            const double m = std::max(std::abs(u), std::abs(v));
            if (filled || m > 0.86) return Ink::Body;
            return Ink::Dark;
        },
        body);
    std::vector<std::string> lines = {s.label};
    if (s.label.size() > 4) {
        // The first line takes the extra letter: five split as 3 + 2, seven as 4 + 3.
        const size_t half = (s.label.size() + 1) / 2;
        lines = {s.label.substr(0, half), s.label.substr(half)};
    }
    const int inner = px * 76 / 100;
    const int lineh = inner / static_cast<int>(lines.size());
    TTF_Font* f = nullptr;
    // The largest size at which every line fits the plate. Short words keep the size of the
    // others (no larger than a three-letter word); a letter fills its tile.
    const int largest = s.label.size() == 1 ? inner * 3 / 4 : inner * 2 / 5;
    // At px = 100, inner is 76 and largest 30, or 57 for a single letter. A two-line word has
    // lineh 38 and starts at 30, and a font height up to 50 is accepted. If nothing fits, f is
    // left at size 6. On tiles under 20 pixels a longer word starts below 6, so the loop never
    // runs and the plate stays bare.
    for (int pt = std::min(lineh, largest); pt >= 6; --pt) {
        f = font(pt);
        if (!f) break;
        bool fits = TTF_FontHeight(f) <= lineh + lineh / 3;
        for (const std::string& l : lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(f, l.c_str(), &w, &h);
            fits = fits && w <= inner;
        }
        if (fits) break;
    }
    if (!f) return out;
    const SDL_Color ink =
        filled ? SDL_Color{dark.r, dark.g, dark.b, 255} : SDL_Color{body.r, body.g, body.b, 255};
    const int total = lineh * static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SDL_Surface* t = TTF_RenderUTF8_Blended(f, lines[i].c_str(), ink);
        if (!t) continue;
        SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_BLEND);
        // Centres the block of lines in the tile, then each line within its own share of the
        // height.
        const int y = (px - total) / 2 + static_cast<int>(i) * lineh + (lineh - t->h) / 2;
        SDL_Rect to{(px - t->w) / 2, y, t->w, t->h};
        SDL_BlitSurface(t, nullptr, out, &to);
        SDL_FreeSurface(t);
    }
    // The blend of a letter's soft edge may leave the plate a shade short of solid there.
    for (int y = 0; y < px; ++y) {
        Uint32* p = row(out, y);
        for (int x = 0; x < px; ++x)
            p[x] |= 0xFF000000;
    }
    return out;
}

// Makes the surface for sprite, which frees it. A word wins over a sprite file, and a file over
// the drawn shape. A file has one image, so frame and wobble change nothing there.
SDL_Surface* Art::drawsprite(const SpriteInfo& s, int frame, int wobble, PaletteColour colour,
                             int px) {
    if (s.word) {
        if (hasfont()) return drawword(s, colour, px);
        SDL_Surface* out = newsurface(px);
        if (out)
            paint(
                out,
                [](double u, double v) {
                    return std::max(std::abs(u), std::abs(v)) <= 0.9 ? Ink::Body : Ink::None;
                },
                this->colour(colour));
        return out;
    }
    const Rgb body = this->colour(colour);
    if (auto file = files_.find(s.name); file != files_.end()) {
        SDL_Surface* out = newsurface(px);
        if (!out) return nullptr;
        if (!file->second) {
            // An unreadable sprite file: a plain tile in the object's colour.
            SDL_Rect r{px / 10, px / 10, px - px / 5, px - px / 5};
            SDL_FillRect(out, &r, SDL_MapRGB(out->format, body.r, body.g, body.b));
            return out;
        }
        // Multiplies each channel by the colour, so white areas of the file take on exactly the
        // body colour and darker ones stay darker. The surface is shared by every colour of this
        // sprite, so the factor has to be set before each blit.
        SDL_SetSurfaceColorMod(file->second, body.r, body.g, body.b);
        SDL_BlitScaled(file->second, nullptr, out, nullptr);
        return out;
    }
    SDL_Surface* out = newsurface(px);
    if (!out) return nullptr;
    const Frame f = readframe(s.frames, frame, wobble);
    paint(
        out, [&](double u, double v) { return shapeink(s.shape, u, v, f); }, body);
    return out;
}

// Returns a cached texture, drawing it on first use. Art owns it, and it stays valid until clear.
// The result may be null, and that is cached too, so a failed drawing is not tried again before
// the next clear.
SDL_Texture* Art::sprite(const std::string& name, int frame, int wobble, PaletteColour colour,
                         int px) {
    const SpriteInfo& s = info(name);
    // Images that look the same share a texture.
    if (s.frames == Frames::Still || s.word) frame = 0;
    if (s.word) wobble = 0;
    SpriteKey key{name, frame, wobble, colour.col, colour.row, px};
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return it->second;
    // At least 2 pixels are drawn, while the key holds the size asked for.
    SDL_Surface* surface = drawsprite(s, frame, wobble, colour, std::max(px, 2));
    SDL_Texture* t = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    // An image without a see-through pixel is copied, not blended: much cheaper in software.
    if (t) SDL_SetTextureBlendMode(t, opaque(surface) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (surface) SDL_FreeSurface(surface);
    sprites_[key] = t;
    return t;
}

// Gives a line of text as a texture and its size in w and h. An empty line or a missing font gives
// null with both sizes 0. Each different line, colour and size stays cached until clear, and the
// texture remains Art's.
SDL_Texture* Art::text(const std::string& line, Rgb colour, int px, int& w, int& h) {
    w = h = 0;
    auto key = std::make_tuple(line, colour.r, colour.g, colour.b, px);
    if (auto it = texts_.find(key); it != texts_.end()) {
        std::tie(std::ignore, w, h) = it->second;
        return std::get<0>(it->second);
    }
    TTF_Font* f = font(px);
    SDL_Texture* t = nullptr;
    if (f && !line.empty()) {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255});
        if (s) {
            t = SDL_CreateTextureFromSurface(renderer_, s);
            w = s->w;
            h = s->h;
            SDL_FreeSurface(s);
        }
    }
    texts_[key] = {t, w, h};
    return t;
}

// Returns 0 for an empty line and also when the font or the measurement fails, so fitted passes a
// line through uncut when there is no font.
int Art::textwidth(const std::string& line, int px) {
    TTF_Font* f = font(px);
    int w = 0, h = 0;
    if (!f || line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Cuts a line at the end to fit the width, without adding any mark. The result is empty when not
// even the first character fits.
std::string Art::fitted(const std::string& line, int px, int width) {
    if (textwidth(line, px) <= width) return line;
    // The character boundaries: every byte that does not continue a UTF-8 sequence.
    std::vector<size_t> ends;
    // Each entry is the byte length of a start that ends on a whole character. For "née", stored
    // as n, two bytes and e, the entries are 1 and 3, so the two-byte letter is never split.
    for (size_t i = 1; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ends.push_back(i);
    // The longest start that fits: the widths grow with the length.
    size_t lo = 0, hi = ends.size();
    // Every start before index lo fits and every one from hi on is too wide; the two meet at the
    // number of starts that fit, which is why the result uses lo - 1.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (textwidth(line.substr(0, ends[mid]), px) <= width)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == 0 ? std::string() : line.substr(0, ends[lo - 1]);
}

// Returns a picture from the cache while the file's write time and size are unchanged, and loads
// it again otherwise. Ask again before each use: a reload destroys the old texture, so a Picture
// kept from before would point at nothing.
Art::Picture Art::picture(const std::string& file) {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(file, ec);
    const bool there = !ec && std::filesystem::is_regular_file(file, ec);
    const std::uintmax_t size = there ? std::filesystem::file_size(file, ec) : 0;
    auto it = pictures_.find(file);
    // Failures are cached as well, so an unreadable file is reported once per version. For a
    // missing file the time is the error value and the size 0, which match on every call until the
    // file appears and triggers a load.
    if (it != pictures_.end() && it->second.stamp == stamp && it->second.size == size &&
        (it->second.picture.texture || it->second.failed))
        return it->second.picture;
    PictureFile& slot = pictures_[file];
    if (slot.picture.texture) SDL_DestroyTexture(slot.picture.texture);
    slot = PictureFile{};
    slot.stamp = stamp;
    slot.size = size;
    SDL_Surface* s = there ? IMG_Load(file.c_str()) : nullptr;
    SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        slot.picture = {t, s->w, s->h};
    } else {
        slot.failed = true;
        error(file +
              (there ? ": cannot read the picture (" + std::string(IMG_GetError()) + ")"
                     : ": no such picture") +
              "; a plain frame stands in for it");
    }
    if (s) SDL_FreeSurface(s);
    return slot.picture;
}

// Draws a picture as large as fits in the box, centred and with its proportions kept. Without a
// picture it draws nested outlines, one per 24 pixels of box width and at least one: a box 96 wide
// gets four, fewer if the box closes up first.
void drawpicture(SDL_Renderer* renderer, const Art::Picture& p, const SDL_Rect& box, Rgb tint) {
    if (!p.texture || p.w <= 0 || p.h <= 0) {
        const Rgb c = palettergb({0, 2});
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
        SDL_Rect at = box;
        for (int i = 0; i < std::max(1, box.w / 24) && at.w > 0 && at.h > 0; ++i) {
            SDL_RenderDrawRect(renderer, &at);
            at = {at.x + 1, at.y + 1, at.w - 2, at.h - 2};
        }
        return;
    }
    // The smaller ratio is the one that fits both ways. A 200 x 100 picture in a 100 x 100 box
    // gives k = 0.5, so it is drawn 100 x 50 and starts 25 below the top.
    const double k = std::min(static_cast<double>(box.w) / p.w, static_cast<double>(box.h) / p.h);
    const int w = std::max(1, static_cast<int>(std::lround(p.w * k)));
    const int h = std::max(1, static_cast<int>(std::lround(p.h * k)));
    const SDL_Rect to{box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
    SDL_SetTextureColorMod(p.texture, tint.r, tint.g, tint.b);
    SDL_RenderCopy(renderer, p.texture, nullptr, &to);
    // The texture is shared through the cache, so the tint is taken off again; otherwise it would
    // carry over to other uses.
    SDL_SetTextureColorMod(p.texture, 255, 255, 255);
}

// Destroys the textures given out by sprite and text, so pointers kept from before must be
// dropped. generation_ goes up each time, so a changed number means exactly that. Fonts, sprite
// files and pictures stay, as they do not depend on the palette.
void Art::clear() {
    ++generation_;
    for (auto& [key, t] : sprites_)
        if (t) SDL_DestroyTexture(t);
    sprites_.clear();
    for (auto& [key, t] : texts_)
        if (std::get<0>(t)) SDL_DestroyTexture(std::get<0>(t));
    texts_.clear();
}

} // namespace rg
