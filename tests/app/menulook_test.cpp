// The menus' look in the window: every button's label reads on its body, whatever palette
// colour the button has.
#include "app/menuview.hpp"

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
            if (menuview_contrast(colour, white) >= 4.5) EXPECT_EQ(body, colour);
            EXPECT_LE(body.r, colour.r);
            EXPECT_LE(body.g, colour.g);
            EXPECT_LE(body.b, colour.b);
        }
    EXPECT_NEAR(menuview_contrast({0, 0, 0}, {255, 255, 255}), 21, 0.01);
    EXPECT_NEAR(menuview_contrast({90, 90, 90}, {90, 90, 90}), 1, 0.01);
}

} // namespace
} // namespace rg
