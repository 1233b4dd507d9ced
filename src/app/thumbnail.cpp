/*
 * Draws the current level's room offscreen into a PNG and returns the bytes. installthumbnails
 * hands renderthumbnail to the level sharing; renderthumbnail asks drawpng for smaller and smaller
 * pictures until isthumbnail accepts one. drawpng works on the live object store, so the menus are
 * hidden for the length of one drawing and restored before it returns.
 */
#include "app/thumbnail.hpp"

#include "app/art.hpp"
#include "app/render.hpp"
#include "engine/buttons.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "engine/sharing.hpp"
#include "host/names.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

namespace rg {

namespace {

// The menus and their texts are hidden while the room is drawn, and shown again after.
class MenusHidden {
  public:
    MenusHidden() {
        Engine& e = engine();
        for (ObjectId id : e.objects.ids(ObjectKind::Special)) {
            ObjectRecord* r = e.objects.get(id);
            if (!r || !r->visible) continue;
            if (engine_ismenuclass(r->className) || r->className == "Letter" ||
                r->className == "Hud_customtext") {
                r->visible = false;
                // Only records that were visible are remembered, so one that was already hidden
                // stays hidden afterwards.
                hidden_.push_back(id);
            }
        }
    }
    ~MenusHidden() {
        for (ObjectId id : hidden_)
            if (ObjectRecord* r = getobject(id)) r->visible = true;
    }
    MenusHidden(const MenusHidden&) = delete;
    MenusHidden& operator=(const MenusHidden&) = delete;

  private:
    std::vector<ObjectId> hidden_;
};

// The game's sprites, and the pack's own beside them.
std::vector<std::string> spritefolders() {
    std::vector<std::string> folders{engine().options.data_root + "/Sprites"};
    // The pack's name becomes part of a path, so without a current level or with a name
    // is_safe_name refuses, only the game's own folder is used.
    if (const LevelSource* L = engine_currentlevel(); L && is_safe_name(L->pack))
        folders.push_back(engine().options.data_root + "/Worlds/" + L->pack + "/Sprites");
    return folders;
}

std::string drawpng(int w, int h) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    std::string png;
    if (renderer) {
        {
            ArtOptions options;
            options.spritefolders = spritefolders();
            Art art(renderer, options);
            Renderer view(renderer, art);
            // Declared last, so it is destroyed first. The block ends before SDL_DestroyRenderer
            // because Art and Renderer hold on to the SDL renderer.
            MenusHidden hidden;
            view.draw(w, h, Overlay{});
            SDL_RenderFlush(renderer);
        }
        // SDL_image writes the PNG into a buffer as large as the picture could ever need.
        std::vector<unsigned char> buffer(static_cast<size_t>(w) * h * 8 + 4096);
        SDL_RWops* mem = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
        if (mem) {
            // The 0 keeps the stream open after saving, so that its position can still be read as
            // the PNG's length.
            if (IMG_SavePNG_RW(target, mem, 0) == 0) {
                const Sint64 size = SDL_RWtell(mem);
                if (size > 0) png.assign(reinterpret_cast<char*>(buffer.data()), size);
            }
            SDL_RWclose(mem);
        }
        SDL_DestroyRenderer(renderer);
    }
    if (target) SDL_FreeSurface(target);
    return png;
}

} // namespace

std::string renderthumbnail(const std::string& level) {
    if (!g_load.generaldata || level.empty() || g_load.generaldata->strings[CURRLEVEL] != level)
        return "";
    // The sizes tried are 320x180, 160x90 and 80x45; when none passes, the result is "".
    for (int scale = 1; scale <= 4; scale *= 2) {
        std::string png = drawpng(THUMBNAIL_W / scale, THUMBNAIL_H / scale);
        if (isthumbnail(png)) return png;
    }
    return "";
}

void installthumbnails() {
    sharing_setthumbnailrenderer(renderthumbnail);
}

} // namespace rg
