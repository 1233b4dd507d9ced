// The editor's list screens as the window draws them: level buttons as large as their grid
// cell with the thumbnail in the middle and the name cut to the box, the page centred; the
// object lists' buttons as their objects' pictures; host-font texts in the alignment they
// were written with.
#include "app/canvas.hpp"
#include "app/menuview.hpp"

#include "../editor/editor_fixture.hpp"
#include "engine/buttons.hpp"
#include "engine/engine.hpp"
#include "engine/run_menu.hpp"
#include "menus/editscreen.hpp"
#include "menus/levellist.hpp"
#include "menus/menu.hpp"
#include "menus/text.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rg {
namespace {

// A colour none of our palette's cells and none of the menus' drawing has.
constexpr Rgb MARKER{255, 0, 255};

class EditorLists : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        menu_install();
    }
    void level(const std::string& file, const std::string& name, int type = 0) {
        writeuserfile("Worlds/levels/" + file + ".l", "rulegrid map 1\nsize 5 5\n");
        writeuserfile("Worlds/levels/" + file + ".ld",
                      "[general]\nname=" + name + "\nleveltype=" + std::to_string(type) + "\n");
    }
    // The menu drawn where it comes to rest.
    static std::unique_ptr<Canvas> drawn() {
        g_load.editor2->values[MENU_XOFFSET] = 0;
        g_load.editor2->values[MENU_YOFFSET] = 0;
        auto canvas = std::make_unique<Canvas>(ArtOptions{}, 1280, 720);
        canvas->frames();
        return canvas;
    }
    static std::vector<MenuButtonView> shown(const std::string& cls) {
        std::vector<MenuButtonView> out;
        if (const auto view = engine_menuview())
            for (const MenuButtonView& b : view->buttons)
                if (b.cls == cls) out.push_back(b);
        return out;
    }
    // A button's box in the canvas's output pixels.
    static SDL_Rect box(const Canvas& canvas, const MenuButtonView& b) {
        const ScreenPlace place = menu_screenplace(canvas.w, canvas.h);
        return {static_cast<int>(place.left + (b.x - b.width / 2) * place.scale),
                static_cast<int>(place.top + (b.y - b.height / 2) * place.scale),
                static_cast<int>(b.width * place.scale), static_cast<int>(b.height * place.scale)};
    }
    static int count(const Canvas& canvas, const SDL_Rect& r, Rgb colour) {
        return countcolour(canvas.surface, r.x, r.y, r.w, r.h, colour);
    }
};

TEST_F(EditorLists, LevelButtonsFillTheirCellsWithTheThumbnailInTheMiddleAndTheNameCut) {
    level("a", "Tiny");
    level("b", "A level whose name is far too long for any button of the list");
    level("c", "The map", 1);
    writepng(user / "Worlds/levels/b.png", 64, 36, MARKER);
    levellist_openpack("levels");
    const std::vector<MenuButtonView> buttons = shown("Editor_levelbutton");
    ASSERT_EQ(buttons.size(), 3u);
    const double t = g_load.f_tilesize;
    double lo = buttons.front().x, hi = lo;
    for (const MenuButtonView& b : buttons) {
        SCOPED_TRACE(b.func);
        EXPECT_NEAR(b.width, 3.5 * t, 1);
        EXPECT_NEAR(b.height, 3.5 * t, 1);
        lo = std::min(lo, b.x);
        hi = std::max(hi, b.x);
    }
    // A short page stands in the middle of the screen.
    EXPECT_NEAR((lo + hi) / 2, g_load.screenw / 2.0, 1);
    // A click on a button's corner is the button's: what is drawn is what answers.
    const MenuButtonView& first = buttons.front();
    EXPECT_TRUE(engine_pressat(first.x - first.width / 2 + 2, first.y + first.height / 2 - 2));

    levellist_openpack("levels");
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const std::vector<MenuButtonView> now = shown("Editor_levelbutton");
    ASSERT_EQ(now.size(), 3u);
    const Rgb ink = palettergb({0, 3});
    SDL_Rect band{0, canvas.h, canvas.w, 0};
    int inside = 0;
    for (const MenuButtonView& b : now) {
        const SDL_Rect r = box(canvas, b);
        band = {0, std::min(band.y, r.y), canvas.w, std::max(band.h, r.h)};
        inside += count(canvas, r, ink);
        if (b.func == "b") {
            // The thumbnail takes the middle of its button, above the name.
            int left = r.x + r.w, right = r.x, top = r.y + r.h, bottom = r.y;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    if (rgbof(canvas.surface, pixel(canvas.surface, x, y)) == MARKER) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_LT(left, right) << "no thumbnail drawn";
            EXPECT_NEAR((left + right) / 2.0, r.x + r.w / 2.0, 2);
            EXPECT_GT(right - left, r.w / 2);
            EXPECT_LT((top + bottom) / 2.0, r.y + r.h / 2.0);
            EXPECT_EQ(count(canvas, r, MARKER),
                      countcolour(canvas.surface, 0, 0, canvas.w, canvas.h, MARKER));
        }
        if (b.func == "c") {
            EXPECT_GT(count(canvas, r, palettergb({4, 0})), r.w * r.h / 4);
        }
    }
    // Every name is written on its own button: no ink of them in the row outside the boxes.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(count(canvas, band, ink), inside);
}

TEST_F(EditorLists, ObjectButtonsShowTheirObjectsPictures) {
    for (const char* menu : {"currobjlist", "objlist"}) {
        SCOPED_TRACE(menu);
        submenu(menu);
        const std::vector<MenuButtonView> buttons = shown("Editor_objlistbutton");
        ASSERT_GT(buttons.size(), 4u);
        const auto drawing = drawn();
        Canvas& canvas = *drawing;
        // Each object's picture in its own colour on its button, where the button's body
        // and the label ink have other colours.
        const std::vector<Rgb> plain = {palettergb({3, 2}), palettergb({0, 3}), palettergb({0, 1})};
        int checked = 0;
        Engine& e = engine();
        for (const MenuButtonView& b : buttons) {
            std::optional<PaletteColour> colour;
            for (ObjectId id : e.objects.ids(ObjectKind::Special))
                if (const ObjectRecord* r = e.objects.get(id);
                    r && r->className.rfind("Editor_thumbnail", 0) == 0 &&
                    r->values[ONLINE] == static_cast<double>(b.id))
                    colour = r->display.colour;
            if (!colour || b.disabled) continue;
            const Rgb c = palettergb(*colour);
            if (std::find(plain.begin(), plain.end(), c) != plain.end()) continue;
            SCOPED_TRACE(b.func);
            EXPECT_GT(count(canvas, box(canvas, b), c), 4);
            ++checked;
        }
        EXPECT_GT(checked, 2);
        closemenu();
    }
}

TEST_F(EditorLists, HostFontTextsKeepTheirAlignment) {
    submenu(EDITOR_MENU);
    struct Case {
        const char* what;
        bool centred;
    };
    for (const Case c : {Case{"left-aligned", false}, Case{"centred", true}}) {
        SCOPED_TRACE(c.what);
        host_letterclear("aligned");
        const double x = g_load.screenw / 2.0, y = g_load.screenh - 40.0;
        const WriteResult w = writetext("a line of the hotkey list", 0, x, y, "aligned", c.centred,
                                        std::nullopt, true, std::nullopt, 0, 0, true);
        ASSERT_EQ(w.letters.size(), 1u);
        const ObjectRecord* r = getobject(w.letters.front().first);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->className, "Hud_customtext");
        const Rgb ink = palettergb(r->display.colour.value_or(PaletteColour{0, 3}));
        const auto drawing = drawn();
        Canvas& canvas = *drawing;
        const ScreenPlace place = menu_screenplace(canvas.w, canvas.h);
        const int ox = static_cast<int>(place.left + x * place.scale);
        const int oy = static_cast<int>(place.top + y * place.scale);
        const int left = countcolour(canvas.surface, 0, oy - 12, ox - 1, 24, ink);
        const int right = countcolour(canvas.surface, ox + 1, oy - 12, canvas.w, 24, ink);
        EXPECT_GT(right, 0);
        if (c.centred)
            EXPECT_GT(left, right / 3);
        else
            EXPECT_EQ(left, 0);
    }
}

// Two columns of a list on one row: the left line's ink ends before the right line starts,
// however long the left one is.
TEST_F(EditorLists, ALeftAlignedLineEndsBeforeTheNextTextOfItsRow) {
    submenu(EDITOR_MENU);
    const double y = g_load.screenh - 40.0, x1 = 100, x2 = 300;
    const WriteResult left =
        writetext("a line of the left column far too long to stand beside the next one", 0, x1, y,
                  "columns", false, std::nullopt, true, std::nullopt, 0, 0, true);
    const WriteResult right = writetext("right", 0, x2, y, "columns", false, std::nullopt, true,
                                        std::nullopt, 0, 0, true);
    // The right column in a colour of its own, to tell the two inks apart.
    getobject(right.letters.front().first)->display.colour = PaletteColour{2, 2};
    const auto drawing = drawn();
    Canvas& canvas = *drawing;
    const ScreenPlace place = menu_screenplace(canvas.w, canvas.h);
    const int ox1 = static_cast<int>(place.left + x1 * place.scale);
    const int ox2 = static_cast<int>(place.left + x2 * place.scale);
    const int oy = static_cast<int>(place.top + y * place.scale);
    const Rgb ink = palettergb(
        getobject(left.letters.front().first)->display.colour.value_or(PaletteColour{0, 3}));
    EXPECT_GT(countcolour(canvas.surface, ox1, oy - 12, ox2 - ox1, 24, ink), 0);
    EXPECT_EQ(countcolour(canvas.surface, ox2 - 2, oy - 12, canvas.w, 24, ink), 0);
    EXPECT_GT(countcolour(canvas.surface, ox2, oy - 12, canvas.w, 24, palettergb({2, 2})), 0);
}

} // namespace
} // namespace rg
