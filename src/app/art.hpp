// The window's art, all of it made by our own code: the palette, a simple shape per object
// class, word tiles lettered with the game's font, and a cache of the textures made, so a
// frame only copies textures. Sprites are looked up by sprite name; the object catalogue
// tells how a name's frames are meant (facing, walk step, tiling by neighbours).
#pragma once

#include "host/object.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace rg {

struct Rgb {
    Uint8 r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Our 7 x 5 palette: columns are hues (greys, blues, reds to yellows, violets, pinks, greens,
// browns), rows run from dark to bright; the greys end in the near-black of the room's
// background. Out-of-range cells are clamped.
Rgb palettergb(PaletteColour c);
// The same colour at reduced strength (a dimmed background).
Rgb dimmed(Rgb c);

enum class Shape {
    Creature,
    Block,
    Bricks,
    Rock,
    Flag,
    Wave,
    Skull,
    Key,
    Door,
    Tufts,
    Star,
    Crescent,
    Box,
    Orb,
    Heart,
    Gem,
    Tree,
    Flower,
    Ring,
    Cross,
    Triangle,
    Drop,
    Bars,
    Cloud,
    Generic,
    Plain, // a plain tile: the stand-in for a sprite whose file is missing
    // The map's own pieces, drawn whatever objects stand for them.
    MapPath,   // a stretch of road, joined to the sides of its frame's mask
    MapLevel,  // a level's icon: a rounded plate the number is written on
    MapCursor, // the cursor: a frame of four corners, open in the middle
};

// The sprites of the map's own pieces (names no sprite file or catalogue object can have).
inline constexpr const char* MAP_PATH_SPRITE = "map:path";
inline constexpr const char* MAP_LEVEL_SPRITE = "map:level";
inline constexpr const char* MAP_CURSOR_SPRITE = "map:cursor";

// How the frames of a sprite are meant, from the catalogue's tiling style.
enum class Frames { Facing, Tiled, Walking, Cycling, Still };

struct SpriteInfo {
    std::string name;
    Shape shape = Shape::Generic;
    Frames frames = Frames::Facing;
    bool word = false;
    int wordtype = 0;  // the catalogue's word type: 2 is a property, 5 a letter
    std::string label; // what a word tile shows
    PaletteColour colour{0, 3};
    int layer = 0; // the catalogue's drawing layer
};

// The shape of a sprite name: ours for the names we drew, else one picked from the name.
Shape shapefor(const std::string& name, int tiling);

struct ArtOptions {
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string catalogue = std::string(RULEGRID_DATA_DIR) + "/objects.json";
    // Folders of sprite files "NAME.png" that stand in for our drawn shape of NAME (white art,
    // coloured when drawn). Missing folders are fine.
    std::vector<std::string> spritefolders;
};

class Art {
  public:
    Art(SDL_Renderer* renderer, const ArtOptions& options = {});
    ~Art();
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

    // What went wrong at start-up, one line each (also written to standard error).
    const std::vector<std::string>& errors() const { return errors_; }
    bool hasfont() const { return !fonts_.empty() || font_ok_; }

    // The sprite's description: from the catalogue, else made up from the name. A sprite the
    // game named for a class (`named`) that neither the catalogue nor a sprite file knows is
    // a missing file: said once, and drawn as a plain tile.
    const SpriteInfo& info(const std::string& sprite, bool named = false);
    // The catalogue sprite shown for a tile-sheet cell, nullptr for none.
    const SpriteInfo* tilesprite(int col, int row) const;

    // The texture of a sprite's image `frame` (the record's image index) with its wobble
    // frame, in a colour, px pixels square. Made once, then taken from the cache.
    SDL_Texture* sprite(const std::string& name, int frame, int wobble, PaletteColour colour,
                        int px);
    // A line of text in a colour, px pixels high; w and h receive its size.
    SDL_Texture* text(const std::string& line, Rgb colour, int px, int& w, int& h);
    // The width of a line of text px pixels high, 0 without a font.
    int textwidth(const std::string& line, int px);
    // The line cut on a character boundary to the longest start that is at most `width`
    // pixels wide at px pixels high; the whole line when it fits.
    std::string fitted(const std::string& line, int px, int width);
    // The picture of an image file (a level's thumbnail, a pack's icon) at its own size,
    // loaded once and kept until the file changes on disk. A missing or unreadable file is
    // said once on the log and gives no texture.
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    Picture picture(const std::string& file);
    // The level's objects are drawn in the colours of a palette picture, whose pixel at
    // (column, row) is that palette colour; "" for ours. A picture that does not read, or is
    // smaller than 7 x 5, is said once and ours stands in. A change of palette drops the
    // sprites drawn in the old one.
    void usepalette(const std::string& file);
    // A palette colour as the level's objects are drawn in it.
    Rgb colour(PaletteColour c) const;

    // Drops every sprite and text texture (the cell size changed); pictures do not depend on
    // it and stay.
    void clear();
    size_t cached() const { return sprites_.size() + texts_.size(); }
    // Counts the clears, so a texture kept elsewhere is known to be gone.
    unsigned generation() const { return generation_; }

  private:
    void loadcatalogue(const std::string& path);
    void loadspritefiles(const std::vector<std::string>& folders);
    TTF_Font* font(int pt);
    SDL_Surface* drawsprite(const SpriteInfo& s, int frame, int wobble, PaletteColour colour,
                            int px);
    SDL_Surface* drawword(const SpriteInfo& s, PaletteColour colour, int px);
    void error(const std::string& line);

    SDL_Renderer* renderer_;
    std::string fontpath_;
    bool ttf_ = false;
    bool font_ok_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, SpriteInfo> infos_;
    std::map<std::pair<int, int>, std::string> tiles_; // tile-sheet cell -> sprite name
    std::map<std::string, SDL_Surface*> files_;        // sprite files by sprite name
    using SpriteKey = std::tuple<std::string, int, int, int, int, int>;
    std::map<SpriteKey, SDL_Texture*> sprites_;
    std::map<std::tuple<std::string, Uint8, Uint8, Uint8, int>, std::tuple<SDL_Texture*, int, int>>
        texts_;
    struct PictureFile {
        Picture picture;
        std::filesystem::file_time_type stamp{};
        std::uintmax_t size = 0;
        bool failed = false; // said on the log; said again only once the file has changed
    };
    std::map<std::string, PictureFile> pictures_;
    std::string palettefile_;                     // the palette picture in use, "" for ours
    std::array<std::array<Rgb, 7>, 5> palette_{}; // its colours, rows dark to bright
    std::set<std::string> badpalettes_;           // pictures said not to read
    std::vector<std::string> folders_; // where sprite files are looked for
    std::vector<std::string> errors_;
    unsigned generation_ = 0;
};

// Draws a picture scaled into a box of the output, its proportions kept and centred, tinted
// (white keeps its colours); a plain frame fills in for a picture without a texture.
void drawpicture(SDL_Renderer* renderer, const Art::Picture& picture, const SDL_Rect& box,
                 Rgb tint = {255, 255, 255});

} // namespace rg
