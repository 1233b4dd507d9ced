/*
 * Opens a TrueType font through SDL_ttf and hands the engine a function that measures text widths
 * with it; a text that cannot be measured falls back to the engine's fixed width.
 */
#include "app/fontmeasure.hpp"

#include "app/art.hpp"
#include "engine/letters.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <memory>

namespace rg {

namespace {

// One open font per size, for the life of the program.
struct Fonts {
    std::string path;
    std::map<int, TTF_Font*> sizes;
    TTF_Font* at(int size) {
        size = std::clamp(size, 4, 400);
        auto it = sizes.find(size);
        if (it != sizes.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path.c_str(), size);
        // A failed open is stored too, so that size is not tried again.
        sizes[size] = f;
        return f;
    }
};

} // namespace

bool install_fontmeasure(const std::string& fontpath) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
    // Shared, because the installed lambda outlives this call.
    auto fonts = std::make_shared<Fonts>();
    fonts->path = fontpath.empty() ? ArtOptions{}.font : fontpath;
    // Trial open, before the engine's measure is replaced.
    if (!fonts->at(16)) return false;
    engine_settextmeasure([fonts](const std::string& text, int size) {
        int w = 0, h = 0;
        TTF_Font* f = fonts->at(size);
        if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0)
            return engine_fixedtextwidth(text, size);
        return static_cast<double>(w);
    });
    return true;
}

} // namespace rg
