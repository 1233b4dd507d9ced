// The window's picture beyond the flat room: the 3D view drawn as the projection places it
// (depth order, scale, floor shapes, fog, the camera's own unit left out), a turned room,
// the particles of a WIN object, and the rules and messages around the room, drawn in
// memory and read back, and end to end through the screenshot command.
#include "app/canvas.hpp"
#include "app/command.hpp"
#include "engine/display.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"
#include "turn/projection.hpp"
#include "turn/vision.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace rg {

namespace {

namespace fs = std::filesystem;

// VAZU IS 3D: vazu is the camera, facing right. Straight ahead: water two cells on, a rock
// three cells on, a wall five cells on.
const char* const VIEW = R"(sketch
[legend]
V = vazu
R = rock
W = wall
w = water
v = text_vazu
i = text_is
d = text_3d
[grid]
..........
.V.wR.W...
..........
vid.......
)";

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a box of the picture for which the test holds.
int countif(SDL_Surface* s, int x0, int y0, int w, int h, const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s->h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x0 + w); ++x)
            n += test(rgbof(s, pixel(s, x, y)));
    return n;
}

class View : public SketchTest {
  protected:
    static ObjectRecord* first(const std::string& name) {
        return getobject(g_units.unitlists[name].at(0));
    }
    // Lets frames pass (the projection runs in each) and draws the last one.
    static void frames(Canvas& canvas, int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine_frame();
            canvas.frames();
        }
    }
    // The output box of an object drawn at its display position and scale.
    static SDL_Rect box(const Canvas& canvas, const ObjectRecord& r) {
        const auto [cx, cy] = canvas.view->topixel(r.x, r.y);
        const double k = static_cast<double>(canvas.cell()) / g_load.tilesize;
        const double w = std::abs(r.scaleX) * g_load.tilesize * k;
        const double h = std::abs(r.scaleY) * g_load.tilesize * k;
        return {static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(w),
                static_cast<int>(h)};
    }
};

TEST_F(View, TheViewIsDrawnFromTheProjectionFarToNear) {
    play(VIEW);
    ASSERT_EQ(g_load.spritedata->values[VISION], 1);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    Canvas canvas({}, 960, 720);
    frames(canvas, 2);
    const ObjectRecord* rock = first("rock");
    ASSERT_TRUE(rock->flags[VISION_OPTIMIZE]);
    ASSERT_DOUBLE_EQ(rock->values[ZPOS], 3.25);
    const Rgb rockc = palettergb({6, 2});
    const SDL_Rect r = box(canvas, *rock);
    const int cell = canvas.cell();
    // Scaled by its depth: the rock covers many cells' worth of the picture, lightly fogged.
    const int rockish =
        countif(canvas.surface, r.x, r.y, r.w, r.h, [&](Rgb c) { return near(c, rockc, 12); });
    EXPECT_GT(rockish, 20 * cell * cell);
    // The wall's front stands behind the rock: nothing of it shows through the rock's middle.
    const int mx = r.x + r.w / 2, my = r.y + r.h / 2, m = r.w / 8;
    const int bluish =
        countif(canvas.surface, mx - m, my - m, 2 * m, 2 * m, [](Rgb c) { return c.b > c.r + 60; });
    EXPECT_EQ(bluish, 0);
    // The water lies flat at the foot of its row: its near edge is wider than its far one.
    const ObjectRecord* water = first("water");
    ASSERT_TRUE(water->flags[VISION_OPTIMIZE]);
    const SDL_Rect w = box(canvas, *water);
    // Water is bright blue, waves and all; the grid's lines under it are darker.
    const auto waterrow = [&](int y) {
        return countif(canvas.surface, w.x - cell, y, w.w + 2 * cell, 1,
                       [](Rgb c) { return c.b > 200 && c.r > 100 && c.r < 200; });
    };
    const int top = waterrow(w.y + w.h / 8), bottom = waterrow(w.y + w.h * 7 / 8);
    EXPECT_GT(bottom, w.w / 2);
    EXPECT_LT(top, bottom * 9 / 10);
    EXPECT_GT(top, bottom * 6 / 10);
    // The camera's own unit is the viewer: nothing of its white is drawn.
    const Layout& l = canvas.view->layout();
    EXPECT_EQ(countif(canvas.surface, l.x, l.y, l.cell * l.roomw, l.cell * l.roomh,
                      [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }),
              0);
}

TEST_F(View, FogDarkensTheFar) {
    play(VIEW);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    ObjectRecord* rock = first("rock");
    Canvas canvas({}, 960, 720);
    const Rgb rockc = palettergb({6, 2}), dark{0, 0, 0};
    struct Case {
        double ahead;
        int fog; // as the projection writes it
    };
    for (const Case c : {Case{3, 14}, Case{7, 42}}) {
        // The rock alone in the row ahead, then at its depth.
        rock->values[XPOS] = first("vazu")->values[XPOS] + c.ahead;
        rock->unit.xpos = rock->values[XPOS];
        for (const char* gone : {"water", "wall"})
            first(gone)->visible = false;
        frames(canvas, 2);
        const ViewPlace p = engine_viewplace(*rock, true);
        ASSERT_EQ(p.role, ViewRole::Projected);
        EXPECT_EQ(p.fog, c.fog) << c.ahead;
        const SDL_Rect r = box(canvas, *rock);
        const Rgb mid =
            rgbof(canvas.surface, pixel(canvas.surface, r.x + r.w / 2, r.y + r.h * 2 / 3));
        // Between the rock's colour and the dark, by the fog's share.
        const double share = c.fog / 255.0;
        const Rgb want{static_cast<Uint8>(std::lround(rockc.r + (dark.r - rockc.r) * share)),
                       static_cast<Uint8>(std::lround(rockc.g + (dark.g - rockc.g) * share)),
                       static_cast<Uint8>(std::lround(rockc.b + (dark.b - rockc.b) * share))};
        EXPECT_TRUE(near(mid, want, 4))
            << c.ahead << ": " << int(mid.r) << "," << int(mid.g) << "," << int(mid.b);
    }
}

TEST_F(View, ShapesReadFromTheShaderValues) {
    EXPECT_EQ(parseviewshape(FLAT_SHADER), ViewShape{});
    const ViewShape side = parseviewshape("1.0,1.0,0.8,1.0,0.5,0.5,0.5,0.5");
    EXPECT_DOUBLE_EQ(side.lefth, 0.8);
    EXPECT_DOUBLE_EQ(side.righth, 1.0);
    const ViewShape floor =
        parseviewshape("0.6923076923,0.8461538462,1.0,1.0,0.6538461538,0.5,0.5,0.5");
    EXPECT_NEAR(floor.topw, 18.0 / 26, 1e-9);
    EXPECT_NEAR(floor.topc, 1 - 9.0 / 26, 1e-9);
    for (const char* bad : {"", "1,2,3", "a,b,c,d,e,f,g,h", "nan,1,1,1,0.5,0.5,0.5,0.5"})
        EXPECT_EQ(parseviewshape(bad), ViewShape{}) << bad;
    // A fog colour from outside the projection, however odd, is a palette cell and a fog.
    ObjectRecord& r = *getobject(engine().objects.create("rock", ObjectKind::Unit));
    r.visible = true;
    r.flags[VISION_OPTIMIZE] = true;
    struct Case {
        const char* text;
        bool coloured;
        int fog;
    };
    for (const Case c : {Case{"2,3,40", true, 40}, Case{"1e300,-1e300,1e300", true, 255},
                         Case{"4,1", false, 0}, Case{"inf,1,7", false, 0}}) {
        r.strings[CLEARCOLOUR] = c.text;
        const ViewPlace p = engine_viewplace(r, true);
        EXPECT_EQ(p.colour.has_value(), c.coloured) << c.text;
        EXPECT_EQ(p.fog, c.fog) << c.text;
    }
}

TEST_F(View, AUnitMadeWhileTheViewIsOnIsPlacedByTheViewAtOnce) {
    play(VIEW);
    engine_frame();
    const ObjectRecord* vazu = first("vazu");
    const int cx = static_cast<int>(vazu->values[XPOS]), cy = static_cast<int>(vazu->values[YPOS]);
    // Straight ahead: in the middle of the screen, lying flat at its depth's scale; behind:
    // out of view.
    ObjectRecord* ahead = getobject(create("water", cx + 1, cy, 0).first);
    ObjectRecord* behind = getobject(create("water", cx - 1, cy, 0).first);
    ASSERT_TRUE(ahead && behind);
    EXPECT_TRUE(ahead->flags[VISION_OPTIMIZE]);
    EXPECT_DOUBLE_EQ(ahead->x, g_load.screenw / 2.0);
    EXPECT_DOUBLE_EQ(ahead->scaleX, visionscale(1));
    EXPECT_DOUBLE_EQ(ahead->scaleY, 7.0 / 4);
    EXPECT_FALSE(behind->flags[VISION_OPTIMIZE]);
    EXPECT_EQ(engine_viewplace(*behind, true).role, ViewRole::Hidden);
    EXPECT_DOUBLE_EQ(behind->x, VISION_PARK);
}

TEST_F(View, TheCameraTurnsAndStepsAfterItsUnit) {
    play(VIEW);
    engine_frame();
    const auto& slots = g_load.spritedata->values;
    ObjectRecord* vazu = first("vazu");
    const double x = vazu->values[XPOS];
    // Left turns the camera unit a quarter: the camera turns the short way, over frames.
    playkey({"left", 1});
    ASSERT_EQ(vazu->values[DIR], 1);
    engine_frame();
    EXPECT_GT(slots[CAMDIR], 0);
    EXPECT_LT(slots[CAMDIR], 1);
    engine_advance(30);
    EXPECT_DOUBLE_EQ(slots[CAMDIR], 1);
    // Right twice turns it back past its start to facing down (3): from 0 the short way
    // round, not back through 1 and 2.
    playkey({"right", 1});
    engine_advance(30);
    EXPECT_DOUBLE_EQ(slots[CAMDIR], 0);
    playkey({"right", 1});
    ASSERT_EQ(vazu->values[DIR], 3);
    engine_frame();
    EXPECT_GT(slots[CAMDIR], 3) << slots[CAMDIR];
    EXPECT_LT(slots[CAMDIR], 4) << slots[CAMDIR];
    engine_advance(30);
    EXPECT_DOUBLE_EQ(slots[CAMDIR], 3);
    // Up steps it forward (down the room); the camera follows to its new cell.
    playkey({"up", 1});
    engine_advance(30);
    EXPECT_DOUBLE_EQ(slots[XCAMERA], x);
    EXPECT_DOUBLE_EQ(slots[YCAMERA], vazu->values[YPOS]);
}

TEST_F(View, LeavingTheViewPutsTheBorderBackAndDrawsTheRoomFlat) {
    play(VIEW);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    Canvas canvas;
    frames(canvas, 2);
    const auto bluecorner = [&] { return canvas.incell(0, 0, palettergb({1, 0})); };
    visionmode(0);
    ASSERT_EQ(g_load.spritedata->values[VISION], 0);
    for (ObjectId id : g_unitmap.edgetiles) {
        const ObjectRecord* edge = getobject(id);
        EXPECT_DOUBLE_EQ(edge->x, g_load.Xoffset + (edge->values[XPOS] + 0.5) * g_load.tilesize);
        EXPECT_DOUBLE_EQ(edge->scaleX, 1);
    }
    frames(canvas);
    EXPECT_GT(bluecorner(), canvas.cell());
    // Every unit is in its cell again, the camera's too.
    const ObjectRecord* vazu = first("vazu");
    const auto at = engine_drawposition(*vazu, true);
    ASSERT_TRUE(at);
    EXPECT_GT(canvas.incell(static_cast<int>(vazu->values[XPOS]),
                            static_cast<int>(vazu->values[YPOS]), palettergb({0, 3})),
              canvas.cell() * canvas.cell() / 8);
}

TEST_F(View, ATurnedRoomIsDrawnTurned) {
    // LEVEL IS RIGHT turns the room a quarter counter-clockwise.
    play(R"(sketch
[legend]
V = vazu
l = text_level
i = text_is
r = text_right
[grid]
V.......
........
lir.....
)");
    ASSERT_EQ(g_load.generaldata2->values[ROOMROTATION], 90);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    const ObjectRecord* vazu = first("vazu");
    const auto at = engine_drawposition(*vazu, true);
    ASSERT_TRUE(at);
    const double tile = g_load.tilesize;
    const double flatx = g_load.Xoffset + (vazu->values[XPOS] + 0.5) * tile;
    const double flaty = g_load.Yoffset + (vazu->values[YPOS] + 0.5) * tile;
    // The top-left corner of the room turns to its bottom-left.
    EXPECT_LT(at->first, g_load.Xoffset + g_load.roomsizex * tile / 2);
    EXPECT_GT(at->second, flaty + tile);
    Canvas canvas;
    canvas.frames();
    const Layout& l = canvas.view->layout();
    EXPECT_EQ(l.roomw, g_load.roomsizey) << "the room is shown on its side";
    const auto count = [&](double x, double y) {
        const auto [px, py] = canvas.view->topixel(x, y);
        return countcolour(canvas.surface, static_cast<int>(px) - l.cell / 2,
                           static_cast<int>(py) - l.cell / 2, l.cell, l.cell, palettergb({0, 3}));
    };
    EXPECT_GT(count(at->first, at->second), l.cell * l.cell / 8);
    EXPECT_EQ(count(flatx, flaty), 0);
    // The pointer on the turned vazu points at vazu's own cell.
    const auto [px, py] = canvas.view->topixel(at->first, at->second);
    const PointerState p =
        canvas.view->pointerat(static_cast<int>(px), static_cast<int>(py), false, false, false);
    EXPECT_EQ(p.cellx, vazu->values[XPOS]);
    EXPECT_EQ(p.celly, vazu->values[YPOS]);
}

TEST_F(View, AWinObjectShowsParticlesWithinASecond) {
    std::string error;
    auto level = readlevel(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level.ld", error);
    ASSERT_TRUE(level) << error;
    engine_playlevel(*level);
    Canvas canvas;
    canvas.frames();
    int shown = 0;
    for (int f = 0; f < FRAMES_PER_SECOND && shown == 0; ++f) {
        engine_frame();
        canvas.frames();
        for (ObjectId id : engine().objects.ids(ObjectKind::Special)) {
            const ObjectRecord* p = getobject(id);
            if (!p || p->className != "effect_unlock" || !p->display.colour) continue;
            // The speck's middle is drawn in the particle's colour.
            const auto [x, y] = canvas.view->topixel(p->x, p->y);
            shown += countcolour(canvas.surface, static_cast<int>(x) - 1, static_cast<int>(y) - 1,
                                 3, 3, palettergb(*p->display.colour)) > 0;
        }
    }
    EXPECT_GT(shown, 0);
}

// VAZU IS 3D facing right, an IS tile straight ahead: a rock wholly behind it, a rock and
// a wall beside it partly behind it, floors and rocks further off to both sides.
const char* const SOLIDAHEAD = R"(sketch
[legend]
V = vazu
R = rock
W = wall
w = water
g = grass
t = text_is
v = text_vazu
i = text_is
d = text_3d
[grid]
..g.R.W...
.Vt.R.W...
..w.gR....
vid.......
)";

// The picture's pixels, row by row.
std::vector<Rgb> picture(SDL_Surface* s) {
    std::vector<Rgb> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(rgbof(s, pixel(s, x, y)));
    return out;
}

TEST_F(View, AnUnchangedViewIsDrawnAsItsFirstFrame) {
    // Frames that show the same view draw the objects from images made at the size they are
    // drawn at: the picture stays the one the first frame drew.
    for (const char* level : {VIEW, SOLIDAHEAD}) {
        play(level);
        g_load.generaldata->values[DISABLEPARTICLES] = 1;
        engine_advance(30);
        Canvas canvas({}, 960, 720);
        canvas.frames();
        const std::vector<Rgb> first = picture(canvas.surface);
        for (int frame = 2; frame <= 4; ++frame) {
            canvas.frames();
            const std::vector<Rgb> now = picture(canvas.surface);
            // The letters' soft edges may blend a shade apart; nothing else differs.
            int apart = 0;
            for (size_t i = 0; i < now.size(); ++i)
                apart += !near(now[i], first[i], 3);
            EXPECT_LT(apart, 50) << level << " frame " << frame;
        }
    }
}

TEST_F(View, ASolidTileHidesOnlyWhatIsBehindIt) {
    play(SOLIDAHEAD);
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    engine_advance(30);
    ObjectRecord* word = getobject(g_units.unitlists["text_is"].at(0));
    ASSERT_EQ(word->values[XPOS], first("vazu")->values[XPOS] + 1);
    Canvas canvas({}, 960, 720);
    canvas.frames(2);
    // The tile's square as drawn: whole pixels nearest its place and size.
    const auto [cx, cy] = canvas.view->topixel(word->x, word->y);
    const double side = word->scaleX * canvas.cell();
    const SDL_Rect tile{static_cast<int>(std::lround(cx - side / 2)),
                        static_cast<int>(std::lround(cy - side / 2)),
                        static_cast<int>(std::lround(side)), static_cast<int>(std::lround(side))};
    const std::vector<Rgb> with = picture(canvas.surface);
    // The rock beside the tile shows past its edge.
    const Rgb rockc = palettergb({6, 2});
    const int rockish = countif(canvas.surface, 0, tile.y, tile.x, tile.h,
                                [&](Rgb c) { return near(c, rockc, 12); });
    EXPECT_GT(rockish, canvas.cell() * canvas.cell());
    // Without the tile, only its own square is drawn otherwise.
    word->visible = false;
    canvas.frames(2);
    const std::vector<Rgb> without = picture(canvas.surface);
    int outside = 0, inside = 0;
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x) {
            const size_t i = static_cast<size_t>(y) * canvas.w + x;
            const bool in =
                x >= tile.x && x < tile.x + tile.w && y >= tile.y && y < tile.y + tile.h;
            (in ? inside : outside) += with[i] != without[i];
        }
    EXPECT_GT(inside, tile.w * tile.h / 2);
    EXPECT_EQ(outside, 0);
}

// ---- End to end ---------------------------------------------------------------------------

class ViewShot : public ShotTest {
  protected:
    // Writes a sketch, takes its screenshot after the keys and returns the picture.
    SDL_Surface* shot(const std::string& name, const std::string& sketch,
                      const std::string& keys = "") {
        const fs::path level = dir / (name + ".sketch"), png = dir / (name + ".png");
        std::ofstream(level) << sketch;
        const CommandResult r =
            rulegrid("play '" + level.string() + "'" + (keys.empty() ? "" : " --keys " + keys) +
                         " --frames 10 --screenshot '" + png.string() + "'",
                     "env -u DISPLAY -u WAYLAND_DISPLAY");
        EXPECT_EQ(r.status, 0) << name << ": " << err();
        SDL_Surface* raw = IMG_Load(png.string().c_str());
        if (!raw) return nullptr;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(raw);
        return s;
    }
};

TEST_F(ViewShot, TheViewDiffersFromTheFlatPicture) {
    const std::string flat =
        std::string(VIEW).replace(std::string(VIEW).find("d = text_3d"), 11, "d = text_you");
    SDL_Surface* a = shot("view", VIEW);
    SDL_Surface* b = shot("flat", flat);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    int differ = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            differ += pixel(a, x, y) != pixel(b, x, y);
    EXPECT_GT(differ, a->w * a->h / 5);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST_F(ViewShot, TheFloorGridsCrossLinesSpanTheView) {
    // Nothing in view but the floor: the words and the room's edges lie beyond the view's
    // eight cells.
    std::string level =
        "sketch\n[legend]\nV = vazu\nv = text_vazu\ni = text_is\nd = text_3d\n[grid]\n";
    for (int y = 0; y < 19; ++y)
        level += y == 9    ? ".V..................\n"
                 : y == 18 ? "vid.................\n"
                           : "....................\n";
    SDL_Surface* s = shot("grid", level);
    ASSERT_TRUE(s);
    // The view's edges: where its background ends on a row of its empty sky.
    const Uint32 sky = pixel(s, s->w / 2, s->h / 4);
    int left = s->w / 2, right = s->w / 2;
    while (left > 0 && pixel(s, left - 1, s->h / 4) == sky)
        --left;
    while (right < s->w - 1 && pixel(s, right + 1, s->h / 4) == sky)
        ++right;
    const int width = right - left + 1;
    ASSERT_GT(width, s->w / 2);
    // Every one of the nine cross lines runs in the grid's colour from edge to edge.
    const Rgb grid = palettergb({1, 2});
    int crossing = 0;
    for (int y = s->h / 2; y < s->h; ++y) {
        int run = 0, longest = 0;
        for (int x = left; x <= right; ++x) {
            run = rgbof(s, pixel(s, x, y)) == grid ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        crossing += longest >= width * 98 / 100;
    }
    EXPECT_EQ(crossing, 9);
    SDL_FreeSurface(s);
}

TEST_F(ViewShot, TheRulesAreListedAndTheGameSaysWhatItWaitsOn) {
    // Vazu stands on IS: stepping down pushes it out of VAZU IS YOU.
    const std::string level = R"(sketch
[legend]
V = vazu
F = flag
v = text_vazu
i = text_is
y = text_you
f = text_flag
w = text_win
[grid]
.V.......
viy......
.........
.........
fiw..VF..
)";
    struct Case {
        const char* keys;
        bool message;
    };
    for (const Case c : {Case{"idle", false}, Case{"down", true}, Case{"right", true}}) {
        SDL_Surface* s = shot(std::string("keys_") + c.keys, level, c.keys);
        ASSERT_TRUE(s) << c.keys;
        // The message is white lettering on a band across the room's middle.
        const int white = countif(s, 0, s->h / 2 - 40, s->w, 80,
                                  [](Rgb p) { return p.r == 255 && p.g == 255 && p.b == 255; });
        if (c.message)
            EXPECT_GT(white, 500) << c.keys;
        else
            EXPECT_EQ(white, 0) << c.keys;
        // The rules beside the room, in the panel's light grey.
        const int listed = countif(s, s->w * 3 / 4, 0, s->w / 4, s->h / 3, [](Rgb p) {
            return p == Rgb{200, 204, 214};
        });
        EXPECT_GT(listed, 50) << c.keys;
        SDL_FreeSurface(s);
    }
}

} // namespace

} // namespace rg
