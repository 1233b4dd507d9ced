// The thumbnail an upload sends: the room drawn offscreen without the menus in front, a PNG
// within the server's limits, and the game left as it was.
#include "app/thumbnail.hpp"
#include "engine/run_menu.hpp"
#include "engine/sharing.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "level/constants.hpp"
#include "levelserver.hpp"
#include "menus/menu.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace rg {
namespace {

class Thumbnail : public GameTest {};

TEST_F(Thumbnail, TheRoomBeingEditedOrPlayedAsASmallPng) {
    engine_installlevelsteps();
    menu_start();
    const test::LevelFiles L = test::firstlevel();
    std::string error;
    const auto level = readlevelsource("walk.ld", L.ld, L.map, error);
    ASSERT_TRUE(level) << error;
    engine_playlevel(*level);
    g_load.generaldata->strings[CURRLEVEL] = "walk";
    submenu("uploadlevel");
    std::vector<ObjectId> shown;
    for (ObjectId id : host_getbuttongroup("UploadLevel"))
        if (const ObjectRecord* r = getobject(id); r && r->visible) shown.push_back(id);
    ASSERT_FALSE(shown.empty());

    const std::string png = renderthumbnail("walk");
    ASSERT_TRUE(isthumbnail(png)) << png.size() << " bytes";
    SDL_RWops* in = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* image = IMG_LoadPNG_RW(in);
    SDL_RWclose(in);
    ASSERT_NE(image, nullptr) << IMG_GetError();
    EXPECT_LE(image->w, THUMBNAIL_W);
    EXPECT_EQ(image->w * THUMBNAIL_H, image->h * THUMBNAIL_W);
    SDL_FreeSurface(image);
    // The menu is shown again as it was.
    for (ObjectId id : shown)
        EXPECT_TRUE(getobject(id)->visible);
    // Another level than the one on screen has no thumbnail to give.
    EXPECT_EQ(renderthumbnail("other"), "");
    EXPECT_EQ(renderthumbnail(""), "");
}

} // namespace
} // namespace rg
