// The window's picture, drawn offscreen with the software renderer and read back pixel by
// pixel: the background, units in their colours, word tiles, glides, the tile map, objects
// of unknown sprites, and the screenshot command end to end.
#include "app/art.hpp"
#include "app/canvas.hpp"
#include "app/command.hpp"
#include "app/render.hpp"
#include "app/window.hpp"
#include "engine/display.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace rg {

namespace {

namespace fs = std::filesystem;

const std::string DEMO = std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level.ld";

class Window : public SketchTest {
  protected:
    void SetUp() override {
        SketchTest::SetUp();
        std::string error;
        auto level = readlevel(DEMO, error);
        ASSERT_TRUE(level) << error;
        engine_playlevel(*level);
    }
    // The first unit drawn with the sprite.
    static ObjectRecord* unit(const std::string& sprite) {
        for (ObjectId id : engine().objects.ids(ObjectKind::Unit)) {
            ObjectRecord* r = getobject(id);
            auto it = engine().class_sprites.find(r->className);
            if (it != engine().class_sprites.end() && it->second.first == sprite) return r;
        }
        return nullptr;
    }
    // The room cell a unit is drawn on.
    static std::pair<int, int> cellof(const ObjectRecord& r) {
        const DisplayView v = engine_displayview();
        const auto at = engine_drawposition(r, true);
        if (!at) return {-1, -1};
        return {static_cast<int>((at->first - v.xoffset) / v.tilesize),
                static_cast<int>((at->second - v.yoffset) / v.tilesize)};
    }
    static Rgb colourof(const ObjectRecord& r) { return palettergb(*r.display.colour); }
    // The picture with a level entrance in the state and numbering style.
    static std::unique_ptr<Canvas> drawentrance(ObjectRecord& e, int state, int style) {
        e.values[COMPLETED] = state;
        e.values[VISUALSTYLE] = style;
        auto canvas = std::make_unique<Canvas>();
        canvas->frames();
        return canvas;
    }
    // Pixels that two pictures of one cell do not share.
    static size_t differ(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    }
};

// An empty cell of the demo level (13 x 9: words on row 2, the vazu and the flag on row 5).
constexpr int EMPTYX = 6, EMPTYY = 7;

TEST_F(Window, EmptyCellsShowTheBackgroundColour) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        Rgb want;
    };
    const Case cases[] = {
        {"the interface's background", [] {}, palettergb({0, 4})},
        {"the level's own colour", [] { host_backcolour(2, 1); }, palettergb({2, 1})},
        {"dimmed", [] { host_backcolour_dim(5, 3); }, dimmed(palettergb({5, 3}))},
        {"back to the interface's", [] { host_setbackcolour(); }, palettergb({0, 4})},
    };
    for (const Case& c : cases) {
        c.setup();
        Canvas canvas;
        canvas.frames();
        const int all = canvas.cell() * canvas.cell();
        EXPECT_EQ(canvas.incell(EMPTYX, EMPTYY, c.want), all) << c.what;
    }
}

TEST_F(Window, AUnitsCellIsDrawnInItsColour) {
    ObjectRecord* vazu = unit("vazu");
    ObjectRecord* flag = unit("flag");
    ASSERT_TRUE(vazu && flag);
    ASSERT_NE(colourof(*vazu), colourof(*flag));
    Canvas canvas;
    canvas.frames();
    const int quarter = canvas.cell() * canvas.cell() / 8;
    for (ObjectRecord* r : {vazu, flag}) {
        const auto [x, y] = cellof(*r);
        EXPECT_GT(canvas.incell(x, y, colourof(*r)), quarter) << r->display.sprite;
        // Neither is drawn in the other's colour.
        EXPECT_EQ(canvas.incell(x, y, colourof(*(r == vazu ? flag : vazu))), 0);
    }
    // A new colour shows at the next frame.
    host_setcolour(vazu->fixed, 5, 2);
    canvas.frames();
    const auto [x, y] = cellof(*vazu);
    EXPECT_GT(canvas.incell(x, y, palettergb({5, 2})), quarter);
}

// The colour at (column, row) of a palette picture.
Rgb palettepixel(const std::string& file, PaletteColour c) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    EXPECT_TRUE(raw) << file;
    if (!raw) return {};
    Rgb out;
    SDL_GetRGB(pixel(raw, c.col, c.row), raw->format, &out.r, &out.g, &out.b);
    SDL_FreeSurface(raw);
    return out;
}

// The palette chosen in the level settings colours the room and the level's objects; none,
// a name that cannot be a file's, a missing or unreadable picture keep the game's own. A
// palette of the player's folder is found there.
TEST_F(Window, TheLevelsPaletteColoursItsRoomAndObjects) {
    const std::string shipped = std::string(RULEGRID_DATA_DIR) + "/Palettes/";
    writepng(user / "Palettes" / "own.png", 7, 5, {12, 200, 99});
    writeuserfile("Palettes/broken.png", "not a picture");
    const std::string own = (user / "Palettes" / "own.png").string();
    struct Case {
        const char* palette;
        std::string file; // the picture the colours come from, "" for the game's own
    } cases[] = {
        {"dusk.png", shipped + "dusk.png"},
        {"ember.png", shipped + "ember.png"},
        {"pastel", shipped + "pastel.png"},
        {"own.png", own},
        {"", ""},
        {"../dusk.png", ""},
        {"missing.png", ""},
        {"broken.png", ""},
    };
    std::string error;
    auto level = readlevel(DEMO, error);
    ASSERT_TRUE(level) << error;
    Canvas canvas;
    for (const Case& c : cases) {
        level->ld.set("general", "palette", c.palette);
        engine_playlevel(*level);
        ObjectRecord* vazu = unit("vazu");
        ASSERT_TRUE(vazu);
        const PaletteColour body = *vazu->display.colour;
        const auto colour = [&](PaletteColour p) {
            return c.file.empty() ? palettergb(p) : palettepixel(c.file, p);
        };
        canvas.frames();
        EXPECT_EQ(canvas.incell(EMPTYX, EMPTYY, colour({0, 4})), canvas.cell() * canvas.cell())
            << c.palette;
        const auto [x, y] = cellof(*vazu);
        EXPECT_GT(canvas.incell(x, y, colour(body)), canvas.cell() * canvas.cell() / 8)
            << c.palette;
        if (!c.file.empty() && colour(body) != palettergb(body)) {
            EXPECT_EQ(canvas.incell(x, y, palettergb(body)), 0) << c.palette;
        }
    }
    // The broken picture is named once, however often it is drawn; a palette that is not
    // there is no fault of the game's.
    const auto& errors = canvas.art->errors();
    const auto named = [&](const char* file) {
        return std::count_if(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find(file) != std::string::npos;
        });
    };
    EXPECT_EQ(named("broken.png"), 1);
    EXPECT_EQ(named("missing.png"), 0);
}

TEST_F(Window, AWordTileIsNotDrawnLikeItsObject) {
    ObjectRecord* word = unit("text_vazu");
    ObjectRecord* object = unit("vazu");
    ASSERT_TRUE(word && object);
    Canvas canvas;
    ASSERT_TRUE(canvas.art->errors().empty()) << canvas.art->errors().front();
    canvas.frames();
    const auto [wx, wy] = cellof(*word);
    const auto [ox, oy] = cellof(*object);
    const std::vector<Uint32> a = canvas.cellpixels(wx, wy), b = canvas.cellpixels(ox, oy);
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    EXPECT_GT(differ, a.size() / 4);
    // The word is lettered: its cell holds its colour and the plate's dark, and more than a
    // rim of colour (the letters).
    const int rim = 4 * canvas.cell() * canvas.cell() / 10;
    const int coloured = canvas.incell(wx, wy, colourof(*word));
    EXPECT_GT(coloured, 0);
    EXPECT_GT(coloured, canvas.cell() * 2); // more than the rim alone would have on one side
    EXPECT_LT(coloured, rim + canvas.cell() * canvas.cell() / 2);
}

// A level entrance carries its symbol on its tile; one still hidden on its map is not drawn.
TEST_F(Window, LevelEntrancesShowTheirSymbolUnlessHidden) {
    ObjectRecord* flag = unit("flag");
    ASSERT_TRUE(flag);
    flag->strings[U_LEVELFILE] = "2level";
    flag->values[VISUALLEVEL] = 8;
    const auto [x, y] = cellof(*flag);
    auto draw = [&](int state, int style) {
        const auto canvas = drawentrance(*flag, state, style);
        return std::make_pair(canvas->cellpixels(x, y), canvas->incell(x, y, colourof(*flag)));
    };
    const auto [bare, bareflag] = draw(2, -2);
    const std::vector<Uint32> numbered = draw(2, 0).first, dotted = draw(2, 2).first;
    EXPECT_GT(bareflag, 0);
    EXPECT_GT(differ(bare, numbered), bare.size() / 50);
    EXPECT_GT(differ(bare, dotted), bare.size() / 50);
    EXPECT_GT(differ(numbered, dotted), 0u);
    EXPECT_EQ(draw(0, 0).second, 0); // hidden
}

TEST_F(Window, AClearedEntranceHasItsOwnColourAndItsNumberReadsOverTheCursor) {
    ObjectRecord* flag = unit("flag");
    ObjectRecord* cursor = unit("vazu");
    ASSERT_TRUE(flag && cursor);
    flag->strings[U_LEVELFILE] = "2level";
    flag->strings[COLOUR] = "2,2";
    flag->strings[CLEARCOLOUR] = "5,3";
    flag->values[VISUALLEVEL] = 1;
    const Rgb open = palettergb({2, 2}), cleared = palettergb({5, 3});
    ASSERT_NE(open, cleared);
    const auto [x, y] = cellof(*flag);
    auto draw = [&](int state, int style) {
        const auto canvas = drawentrance(*flag, state, style);
        return std::make_tuple(canvas->cellpixels(x, y), canvas->incell(x, y, open),
                               canvas->incell(x, y, cleared));
    };
    // Open (2) and cleared (3) are told apart by colour alone.
    const auto [openpx, openopen, opencleared] = draw(2, -2);
    const auto [clearpx, clearopen, clearcleared] = draw(3, -2);
    EXPECT_GT(openopen, 0);
    EXPECT_EQ(opencleared, 0);
    EXPECT_GT(clearcleared, 0);
    EXPECT_EQ(clearopen, 0);
    // The cursor stands on the entrance, drawn above it; the number is drawn above both.
    cursor->values[XPOS] = flag->values[XPOS];
    cursor->values[YPOS] = flag->values[YPOS];
    cursor->layer = flag->layer + 5;
    ASSERT_EQ(cellof(*cursor), cellof(*flag));
    for (int state : {2, 3}) {
        const std::vector<Uint32> bare = std::get<0>(draw(state, -2));
        const std::vector<Uint32> numbered = std::get<0>(draw(state, 0));
        EXPECT_GT(differ(bare, numbered), bare.size() / 50) << "state " << state;
    }
}

TEST_F(Window, WithoutTheFontWordsArePlainTilesAndTheFileIsNamed) {
    ArtOptions options;
    options.font = (user / "missing.ttf").string();
    Canvas canvas(options);
    ASSERT_EQ(canvas.art->errors().size(), 1u);
    EXPECT_NE(canvas.art->errors()[0].find(options.font), std::string::npos);
    canvas.frames();
    ObjectRecord* word = unit("text_vazu");
    ASSERT_TRUE(word);
    const auto [x, y] = cellof(*word);
    // A plain tile: most of the cell is the word's colour.
    EXPECT_GT(canvas.incell(x, y, colourof(*word)), canvas.cell() * canvas.cell() * 3 / 4);
    // Objects are drawn as before.
    ObjectRecord* vazu = unit("vazu");
    const auto [vx, vy] = cellof(*vazu);
    EXPECT_GT(canvas.incell(vx, vy, colourof(*vazu)), 0);
}

TEST_F(Window, AnUnreadableSpriteFileIsNamedAndDrawnAsAPlainTile) {
    fs::create_directories(user / "Sprites");
    std::ofstream(user / "Sprites" / "flag.png") << "not a picture";
    ArtOptions options;
    options.spritefolders = {(user / "Sprites").string(), (user / "none").string()};
    Canvas canvas(options);
    ASSERT_EQ(canvas.art->errors().size(), 1u);
    EXPECT_NE(canvas.art->errors()[0].find("flag.png"), std::string::npos);
    canvas.frames();
    ObjectRecord* flag = unit("flag");
    const auto [x, y] = cellof(*flag);
    EXPECT_GT(canvas.incell(x, y, colourof(*flag)), canvas.cell() * canvas.cell() / 2);
}

TEST_F(Window, AMissingSpriteFileIsNamedOnceAndDrawnAsAPlainTile) {
    ObjectRecord* flag = unit("flag");
    ASSERT_TRUE(flag);
    // The level gives the flag's class a sprite of its own that no file provides.
    host_changesprite(flag->fixed, "banner_of_ours", false);
    ArtOptions options;
    options.spritefolders = {(user / "Sprites").string()};
    Canvas canvas(options);
    ASSERT_TRUE(canvas.art->errors().empty());
    canvas.frames(3);
    ASSERT_EQ(canvas.art->errors().size(), 1u);
    const std::string& line = canvas.art->errors()[0];
    EXPECT_NE(line.find("banner_of_ours.png"), std::string::npos) << line;
    EXPECT_NE(line.find((user / "Sprites").string()), std::string::npos) << line;
    const auto [x, y] = cellof(*flag);
    EXPECT_GT(canvas.incell(x, y, colourof(*flag)), canvas.cell() * canvas.cell() / 2);
}

TEST_F(Window, AMoveGlidesIntoTheNewCell) {
    ObjectRecord* vazu = unit("vazu");
    ASSERT_TRUE(vazu);
    const auto [x, y] = cellof(*vazu);
    const Rgb colour = colourof(*vazu), back = palettergb({0, 4});
    // The dust a step leaves would be drawn in the cells this test counts.
    g_load.generaldata->values[DISABLEPARTICLES] = 1;
    Canvas canvas;
    canvas.frames();
    const int all = canvas.cell() * canvas.cell();
    const std::vector<Uint32> facingright = canvas.cellpixels(x, y);
    playkey({"right", 1});
    ASSERT_EQ(cellof(*vazu), std::make_pair(x + 1, y)) << "the move itself is exact";
    canvas.frames();
    // On the way: partly in both cells.
    EXPECT_GT(canvas.incell(x, y, colour), 0);
    EXPECT_GT(canvas.incell(x + 1, y, colour), 0);
    canvas.frames(GLIDE_FRAMES);
    EXPECT_EQ(canvas.incell(x, y, back), all) << "the old cell is left empty";
    EXPECT_GT(canvas.incell(x + 1, y, colour), all / 8);
    // Undo glides back; walking left shows the unit facing the other way.
    playkey({"undo", 1});
    playkey({"left", 1});
    engine_advance(ANIMATION_FRAMES); // the facing image turns with the animation timer
    canvas.frames(GLIDE_FRAMES + 1);
    EXPECT_EQ(canvas.incell(x, y, back), all);
    EXPECT_NE(canvas.cellpixels(x - 1, y), facingright);
    // A jump of many cells is not slid: it shows at once.
    vazu->values[XPOS] += 5;
    canvas.frames();
    EXPECT_GT(canvas.incell(x + 4, y, colour), all / 8);
}

TEST_F(Window, ObjectsOfAnySpriteAreDrawnAndDataHoldersAreNot) {
    const DisplayView v = engine_displayview();
    const double cx = v.xoffset + (EMPTYX + 0.5) * v.tilesize;
    const double cy = v.yoffset + (EMPTYY + 0.5) * v.tilesize;
    const Rgb back = palettergb({0, 4});
    // Something with no look at all (a data holder) leaves the cell empty.
    ObjectId holder = host_specialcreate("counter");
    getobject(holder)->x = cx;
    getobject(holder)->y = cy;
    {
        Canvas canvas;
        canvas.frames();
        EXPECT_EQ(canvas.incell(EMPTYX, EMPTYY, back), canvas.cell() * canvas.cell());
    }
    struct Case {
        const char* what;
        std::function<ObjectId()> make;
        Rgb want;
    };
    const Case cases[] = {
        {"a particle of a kind never drawn before",
         [] {
             ObjectId id = host_effectcreate("effect_sparkle_new_kind");
             host_setcolour(id, 5, 3);
             return id;
         },
         palettergb({5, 3})},
        {"an object given a sprite of ours",
         [] {
             ObjectId id = host_specialcreate("decor");
             host_changesprite(id, "rock", true);
             host_setcolour(id, 2, 2);
             return id;
         },
         palettergb({2, 2})},
        {"a line of text",
         [cx, cy] { return host_drawtext("HELLO", 0, cx, cy, "g", true, 3, 4, 1, 1); },
         palettergb({4, 1})},
    };
    for (const Case& c : cases) {
        ObjectId id = c.make();
        ObjectRecord* r = getobject(id);
        r->x = cx;
        r->y = cy;
        Canvas canvas;
        canvas.frames();
        EXPECT_GT(canvas.incell(EMPTYX, EMPTYY, c.want), 0) << c.what;
        r->visible = false;
        canvas.frames();
        EXPECT_EQ(canvas.incell(EMPTYX, EMPTYY, c.want), 0) << c.what << " (hidden)";
        host_remove(id);
    }
}

TEST_F(Window, TheTileMapIsDrawnAndTheBorderRingByItsObjects) {
    TileMap* map = host_gettilemap(engine().tilemap_id);
    ASSERT_TRUE(map);
    map->set(1, EMPTYX, EMPTYY, 5, 0); // the catalogue's rock
    Canvas canvas;
    canvas.frames();
    EXPECT_GT(canvas.incell(EMPTYX, EMPTYY, palettergb({6, 2})), canvas.cell());
    // The ring's cells name no catalogue tile; its edge objects draw it in the edge colour.
    EXPECT_GT(canvas.incell(0, 0, palettergb({1, 0})), canvas.cell());
}

TEST_F(Window, FramesAreDrawnFromTheCache) {
    Canvas canvas;
    canvas.frames();
    const size_t made = canvas.art->cached();
    EXPECT_GT(made, 0u);
    canvas.frames(3);
    EXPECT_EQ(canvas.art->cached(), made);
    // Images of a sprite that look different are different textures; a word has one.
    Art& art = *canvas.art;
    EXPECT_NE(art.sprite("vazu", 0, 0, {0, 3}, 40), art.sprite("vazu", 16, 0, {0, 3}, 40));
    EXPECT_NE(art.sprite("wall", 0, 0, {1, 1}, 40), art.sprite("wall", 15, 0, {1, 1}, 40));
    EXPECT_NE(art.sprite("vazu", 0, 0, {0, 3}, 40), art.sprite("vazu", 0, 0, {2, 3}, 40));
    EXPECT_EQ(art.sprite("text_is", 0, 0, {0, 3}, 40), art.sprite("text_is", 24, 2, {0, 3}, 40));
}

TEST_F(Window, ThePointerIsReportedInRoomPixelsAndCells) {
    Canvas canvas;
    canvas.frames();
    const Layout& l = canvas.view->layout();
    const DisplayView v = engine_displayview();
    const PointerState p = canvas.view->pointerat(l.x + 3 * l.cell + l.cell / 2,
                                                  l.y + 5 * l.cell + 1, true, false, false);
    EXPECT_EQ(p.cellx, 3);
    EXPECT_EQ(p.celly, 5);
    EXPECT_NEAR(p.x, v.xoffset + 3.5 * v.tilesize, v.tilesize / 2);
    EXPECT_TRUE(p.left);
    engine_setpointer(p);
    EXPECT_EQ(host_pointer().cellx, 3);
    const PointerState out = canvas.view->pointerat(l.x - 5, l.y - 5, false, false, false);
    EXPECT_EQ(out.cellx, -1);
    EXPECT_EQ(out.celly, -1);
}

// Which frames a held key plays again on, over the first 40 frames of holding it.
std::vector<int> repeatframes(KeyRepeat& r, int frames = 40) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f)
        if (!r.frame().empty()) out.push_back(f);
    return out;
}

TEST(KeyRepeat, HeldMovesRepeatAfterADelayAndStopOnRelease) {
    const std::vector<int> every = {REPEAT_DELAY, REPEAT_DELAY + REPEAT_EVERY,
                                    REPEAT_DELAY + 2 * REPEAT_EVERY,
                                    REPEAT_DELAY + 3 * REPEAT_EVERY};
    KeyRepeat r;
    EXPECT_TRUE(repeatframes(r).empty()) << "nothing held";
    r.press(1, "right");
    EXPECT_EQ(repeatframes(r), every);
    // A second key takes over; letting go of the first changes nothing.
    r.press(2, "undo");
    r.release(1);
    EXPECT_EQ(repeatframes(r, 15), std::vector<int>{REPEAT_DELAY});
    r.release(2);
    EXPECT_TRUE(repeatframes(r).empty()) << "released";
    for (const char* once : {"restart", "quit"}) {
        r.press(3, once);
        EXPECT_TRUE(repeatframes(r).empty()) << once;
    }
}

// ---- The command ------------------------------------------------------------------------

using Screenshot = ShotTest;

// The demo's vazu starts at cell (3, 5) of a 13 x 9 room, facing right.
TEST_F(Screenshot, WritesThePictureAfterTheKeysAndFrames) {
    const std::string png = (dir / "shot.png").string();
    // No display at all: the command renders offscreen by itself.
    const CommandResult r =
        rulegrid("play '" + DEMO + "' --keys right,right --frames 120 --screenshot '" + png + "'",
                 "env -u DISPLAY -u WAYLAND_DISPLAY");
    ASSERT_EQ(r.status, 0) << err();
    EXPECT_EQ(r.out, "");
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 720);
    // The layout of a 1280 x 720 picture: cells of 70 pixels, the room centred above the
    // status line.
    const int statush = 30, cell = std::min(1280 / 13, (720 - statush) / 9);
    const int ox = (1280 - 13 * cell) / 2, oy = (720 - statush - 9 * cell) / 2;
    auto cellcount = [&](int cx, int cy, Rgb c) {
        return countcolour(s, ox + cx * cell, oy + cy * cell, cell, cell, c);
    };
    EXPECT_EQ(cellcount(EMPTYX, EMPTYY, palettergb({0, 4})), cell * cell);
    const Rgb vazu = palettergb({0, 3});
    EXPECT_GT(cellcount(5, 5, vazu), cell * cell / 8) << "two cells to the right";
    EXPECT_EQ(cellcount(3, 5, palettergb({0, 4})), cell * cell) << "left behind";
    SDL_FreeSurface(s);
    EXPECT_FALSE(fs::exists(png + ".part"));
}

// A screenshot of a level whose settings chose a palette is drawn in its colours.
TEST_F(Screenshot, ALevelsPaletteColoursThePicture) {
    fs::copy_file(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/1level.l", dir / "dusky.l");
    std::ifstream in(DEMO);
    std::string ld{std::istreambuf_iterator<char>(in), {}};
    ld.replace(ld.find("[general]\n"), 10, "[general]\npalette=dusk.png\n");
    std::ofstream(dir / "dusky.ld") << ld;
    const std::string png = (dir / "shot.png").string();
    const CommandResult r =
        rulegrid("play '" + (dir / "dusky.ld").string() + "' --screenshot '" + png + "'",
                 "env -u DISPLAY -u WAYLAND_DISPLAY");
    ASSERT_EQ(r.status, 0) << err();
    SDL_Surface* raw = IMG_Load(png.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(s);
    const int statush = 30, cell = std::min(1280 / 13, (720 - statush) / 9);
    const int ox = (1280 - 13 * cell) / 2, oy = (720 - statush - 9 * cell) / 2;
    // The vazu at (3, 5) is white in the game's own colours.
    const Rgb dusk = palettepixel(std::string(RULEGRID_DATA_DIR) + "/Palettes/dusk.png", {0, 3});
    ASSERT_NE(dusk, palettergb({0, 3}));
    EXPECT_GT(countcolour(s, ox + 3 * cell, oy + 5 * cell, cell, cell, dusk), cell * cell / 8);
    EXPECT_EQ(countcolour(s, ox + 3 * cell, oy + 5 * cell, cell, cell, palettergb({0, 3})), 0);
    SDL_FreeSurface(s);
}

TEST_F(Screenshot, BadArgumentsAndUnwritableFilesAreOneLine) {
    struct Case {
        std::string args, error;
    };
    const std::string nowhere = (dir / "no" / "such" / "folder" / "x.png").string();
    const Case cases[] = {
        {"play '" + DEMO + "' --keys right",
         "rulegrid play: --keys and --frames go with --screenshot"},
        {"play '" + DEMO + "' --screenshot '" + nowhere + "'", "rulegrid: cannot write " + nowhere},
        {"play '" + DEMO + "' --frames x --screenshot a.png",
         "rulegrid play: --frames wants a number of frames from 0, not \"x\""},
        {"--window", "rulegrid: unknown argument \"--window\""},
    };
    for (const Case& c : cases) {
        const CommandResult r = rulegrid(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        const std::string e = err();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
    }
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(Screenshot, WithoutADisplayPlayFallsBackToTheTerminalAndSaysSo) {
    struct Case {
        std::string env, why;
    };
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "DISPLAY and WAYLAND_DISPLAY"},
        // A driver that draws nowhere is no window either.
        {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", "\"offscreen\""},
    };
    for (const Case& c : cases) {
        const CommandResult r = rulegrid("play '" + DEMO + "' </dev/null", c.env);
        EXPECT_EQ(r.status, 2) << c.env;
        const std::string e = err();
        EXPECT_EQ(e.rfind("rulegrid play: no window (", 0), 0u) << e;
        const std::string first = e.substr(0, e.find('\n'));
        EXPECT_NE(first.find(c.why), std::string::npos) << e;
        EXPECT_NE(first.find("playing in the terminal"), std::string::npos) << e;
        // Then the terminal's own complaint: there is none here.
        EXPECT_NE(e.find("standard input and output must be a terminal"), std::string::npos) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 2) << e;
    }
}

TEST_F(Screenshot, HelpNamesTheWindowOptions) {
    const CommandResult r = rulegrid("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"--terminal", "--screenshot", "window"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

} // namespace

} // namespace rg
