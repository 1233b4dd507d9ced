// The window's picture drawn into memory with the software renderer, as the screenshot
// command draws it, and read back pixel by pixel; and the screenshot command run in a
// folder of its own.
#pragma once

#include "app/art.hpp"
#include "app/command.hpp"
#include "app/render.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace rg {

inline Uint32 pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

inline Rgb rgbof(SDL_Surface* s, Uint32 p) {
    Rgb c;
    SDL_GetRGB(p, s->format, &c.r, &c.g, &c.b);
    return c;
}

// Pixels of the w x h picture at (x0, y0) that are exactly the colour.
inline int countcolour(SDL_Surface* s, int x0, int y0, int w, int h, Rgb colour) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s->h, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(s->w, x0 + w); ++x)
            n += rgbof(s, pixel(s, x, y)) == colour;
    return n;
}

// A w x h PNG filled with one colour.
inline void writepng(const std::filesystem::path& file, int w, int h, Rgb colour) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, colour.r, colour.g, colour.b));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// The picture drawn into memory, as the screenshot command draws it.
struct Canvas {
    int w, h;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Art> art;
    std::unique_ptr<Renderer> view;
    explicit Canvas(const ArtOptions& options = {}, int width = 640, int height = 480)
        : w(width), h(height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        art = std::make_unique<Art>(renderer, options);
        view = std::make_unique<Renderer>(renderer, *art);
    }
    ~Canvas() {
        view.reset();
        art.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void frames(int n = 1, const Overlay& overlay = {}) {
        for (int i = 0; i < n; ++i)
            view->draw(w, h, overlay);
        SDL_RenderFlush(renderer);
    }
    int cell() const { return view->layout().cell; }
    // Pixels of a room cell in the colour.
    int incell(int cx, int cy, Rgb colour) const {
        const Layout& l = view->layout();
        return countcolour(surface, l.x + cx * l.cell, l.y + cy * l.cell, l.cell, l.cell, colour);
    }
    // Pixels of the room cell, row by row.
    std::vector<Uint32> cellpixels(int cx, int cy) const {
        const Layout& l = view->layout();
        std::vector<Uint32> out;
        for (int y = 0; y < l.cell; ++y)
            for (int x = 0; x < l.cell; ++x)
                out.push_back(pixel(surface, l.x + cx * l.cell + x, l.y + cy * l.cell + y));
        return out;
    }
};

// A folder of its own for each test of the command, with the player's folder in it.
class ShotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("rulegrid_shot_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    CommandResult rulegrid(const std::string& args, const std::string& env = "") {
        return runcommand("RULEGRID_HOME='" + (dir / "home").string() + "' " + env + " " +
                          RULEGRID_BINARY + " " + args + " 2>'" + (dir / "err").string() + "'");
    }
    std::string err() {
        std::ifstream in(dir / "err");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path dir;
};

} // namespace rg
