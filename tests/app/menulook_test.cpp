// The menus' look in the window: every button's label reads on its body, whatever palette
// colour the button has.
#include "app/menuview.hpp"
#include "menus/packfile.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

TEST(MenuLook, EveryButtonColourCarriesAReadableLabel) {
    const Rgb white = palettergb({0, 3});
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 5; ++row) {
            const Rgb colour = palettergb({col, row});
            const Rgb body = menuview_buttonbody(colour);
            EXPECT_GE(menuview_contrast(body, white), 4.5) << col << "," << row;
            // A colour that reads already is kept; the others keep their hue, darker.
            if (menuview_contrast(colour, white) >= 4.5) {
                EXPECT_EQ(body, colour);
            }
            EXPECT_LE(body.r, colour.r);
            EXPECT_LE(body.g, colour.g);
            EXPECT_LE(body.b, colour.b);
        }
    EXPECT_NEAR(menuview_contrast({0, 0, 0}, {255, 255, 255}), 21, 0.01);
    EXPECT_NEAR(menuview_contrast({90, 90, 90}, {90, 90, 90}), 1, 0.01);
}

// A legend hint stands on its own side of its cap unless that covers something drawn or
// leaves the screen: then on the first free of the opposite side and the two across; the cap
// itself is no obstacle.
TEST(MenuLook, LegendHintsKeepClearOfButtonsCapsAndTheEdge) {
    const SDL_Rect cap{100, 100, 24, 22};
    const SDL_Rect screen{0, 0, 400, 300};
    const int w = 60, px = 13, gap = 4;
    const SDL_Rect above = menuview_hintrect(cap, w, px, gap, 1);
    const SDL_Rect below = menuview_hintrect(cap, w, px, gap, 3);
    const SDL_Rect right = menuview_hintrect(cap, w, px, gap, 0);
    EXPECT_LT(above.y + above.h, cap.y + 1);
    EXPECT_GT(below.y, cap.y + cap.h - 1);
    EXPECT_EQ(right.x, cap.x + cap.w + gap);
    EXPECT_EQ(menuview_hintrect(cap, w, px, gap, 2).x + w, cap.x - gap);
    struct Case {
        const char* what;
        int side;
        std::vector<SDL_Rect> taken;
        SDL_Rect screen;
        int expected;
    } cases[] = {
        {"free", 1, {cap}, screen, 1},
        {"a button above", 1, {cap, {80, 70, 100, 20}}, screen, 3},
        {"a cap below", 3, {cap, {110, 130, 24, 22}}, screen, 1},
        {"above and below taken: beside it", 1, {{80, 70, 100, 20}, {110, 130, 24, 22}}, screen, 2},
        {"above, below and left taken",
         1,
         {{80, 70, 100, 20}, {110, 130, 24, 22}, {20, 100, 70, 22}},
         screen,
         0},
        {"every side taken: its own",
         1,
         {{80, 70, 100, 20}, {110, 130, 24, 22}, {20, 100, 70, 22}, {130, 100, 70, 22}},
         screen,
         1},
        {"off the right edge", 0, {cap}, {0, 0, 150, 300}, 2},
        {"a hint on the left", 2, {{40, 100, 50, 10}}, screen, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuview_hintside(cap, w, px, gap, c.side, c.screen, c.taken), c.expected)
            << c.what;
}

// A menu over a level stands on one panel around all its buttons and texts, so no room shows
// between its lines; parts of no size take no room.
TEST(MenuLook, APanelTakesInEveryPartOfTheMenu) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> parts;
        SDL_Rect expected;
    } cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"one button", {{100, 50, 200, 20}}, {90, 40, 220, 40}},
        {"a column and a text beside it",
         {{100, 50, 200, 20}, {100, 80, 200, 20}, {20, 60, 40, 30}},
         {10, 40, 300, 70}},
        {"an empty text ignored", {{100, 50, 200, 20}, {0, 0, 0, 32}}, {90, 40, 220, 40}},
    };
    for (const Case& c : cases) {
        const SDL_Rect got = menuview_panel(c.parts, 10);
        EXPECT_TRUE(SDL_RectEquals(&got, &c.expected))
            << c.what << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
}

// The progress line's glyphs, which the window's font has not, come out as marks: a clock for
// time played, an orb for prizes, a tick for clears; the rest stays text.
TEST(MenuLook, ProgressGlyphsAreDrawnAsMarks) {
    using Parts = std::vector<std::pair<std::string, int>>;
    const ProgressGlyphs g = progressglyphs(false);
    PackTotals t;
    t.time = 3720;
    t.prizes = 4;
    t.clears = 2;
    const Parts expected = {{"1:02", -1}, {g.time, 6}, {"  4", -1},
                            {g.prize, 1}, {"  2", -1}, {g.clear, 0}};
    EXPECT_EQ(menuview_markparts(progressline(t, false, false)), expected);
    EXPECT_EQ(menuview_markparts("slot 1"), (Parts{{"slot 1", -1}}));
    EXPECT_EQ(menuview_markparts(""), Parts{});
    EXPECT_EQ(menuview_markparts(g.clear + g.clear), (Parts{{g.clear, 0}, {g.clear, 0}}));
}

} // namespace
} // namespace rg
