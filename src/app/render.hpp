// Draws the host's object store: the background, the tile map and every visible object at its
// display position, layer, scale, angle and colour, with its sprite's image, the room turned
// as the level is turned. While the 3D view is on it draws what the projection wrote instead:
// the screen from the camera, objects far to near, scaled, shaped and fogged, over the floor
// grid; an object wholly behind a nearer solid one is left out, and in the software renderer
// an object that stays put is drawn from an image made at its drawn size. It reads the store
// and the engine's view of the room and knows nothing of the game's rules. Moves glide: an
// object whose position jumps by a few cells slides there over a few frames, on screen only.
// Beside the room: the level's rules; over it: the message the game waits on; below it: the
// status line.
#pragma once

#include "app/art.hpp"
#include "engine/display.hpp"
#include "engine/mapshow.hpp"
#include "host/input.hpp"
#include "host/object.hpp"

#include <SDL.h>

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

// Frames a glide from one cell to the next takes.
inline constexpr int GLIDE_FRAMES = 6;

// Where the room lies in the output: its top-left corner and the side of a cell, in pixels,
// and the cells shown across and down (the room's, turned with it; in the 3D view the
// screen's). The rules are listed in the panel at panelx, from the room's top.
struct Layout {
    int x = 0, y = 0;
    int cell = 1;
    int roomw = 0, roomh = 0;
    int panelx = 0, panelw = 0;
};

// What is shown around the room.
struct Overlay {
    std::string status;             // the line below the room
    std::string message;            // shown across the room (a win, nothing is YOU), "" none
    std::vector<std::string> rules; // the rules listed beside the room
};

// Largest side of a sprite image made for the 3D view; larger ones are scaled up.
inline constexpr int VIEW_TEXTURE_MAX = 256;

class Renderer {
  public:
    Renderer(SDL_Renderer* renderer, Art& art) : renderer_(renderer), art_(art) {}
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame into an output of w x h pixels, `status` on the line below the room,
    // and moves every glide on by a frame.
    void draw(int w, int h, const std::string& status = "");
    void draw(int w, int h, const Overlay& overlay);
    const Layout& layout() const { return layout_; }
    // The output pixel of a display position, as the last frame was laid out.
    std::pair<double, double> topixel(double px, double py) const;
    // The pointer at output pixel (x, y) in the room's pixels and cells (the room's own
    // cells when it is turned; no cell in the 3D view).
    PointerState pointerat(int x, int y, bool left, bool right, bool middle) const;

  private:
    // What an image made at the size an object is drawn at shows: the source texture, the
    // size, the fog in it, and for a shape its corners from the image's own corner (none
    // for a square).
    struct FittedKey {
        SDL_Texture* source = nullptr;
        int w = 0, h = 0;
        Uint8 clear = 255;
        std::array<float, 8> corners{};
        auto operator<=>(const FittedKey&) const = default;
    };
    // What the renderer keeps of an object between frames: its glide, and the texture it
    // was last drawn with, so an unchanged object costs no look-up.
    struct Shown {
        double fromx = 0, fromy = 0, tox = 0, toy = 0;
        int step = GLIDE_FRAMES;
        long seen = 0;
        const ObjectRecord* record = nullptr;
        bool text = false; // a line of text, not a sprite
        // The class's sprite entry in the engine (entries are only ever reassigned).
        const std::pair<std::string, bool>* classsprite = nullptr;
        std::string sprite;
        const SpriteInfo* info = nullptr;
        int frame = 0, wobble = 0;
        PaletteColour colour;
        SDL_Texture* texture = nullptr;
        unsigned generation = 0;
        // What the 3D view drew it as in the frame `viewframe`.
        long viewframe = -1;
        FittedKey viewkey;
    };
    // One object of the 3D view as it is drawn: its texture, where, and the pixels it may
    // touch in the screen.
    struct ViewDraw {
        Shown* memo = nullptr;
        SDL_Texture* texture = nullptr; // none: not drawn
        bool square = true;             // copied into `to`; else the shape's two triangles
        SDL_Rect to{};
        SDL_Vertex corners[4]{};
        SDL_Rect box{};
        Uint8 clear = 255; // what the fog leaves of its colour
        bool flip = false;
        bool solid = false; // overwrites every pixel of `box`
    };
    struct Fitted {
        SDL_Texture* texture = nullptr;
        long used = 0;
    };
    void place(int w, int h, const DisplayView& v, const Overlay& overlay);
    // Where an object is drawn this frame, in the room's pixels.
    std::pair<double, double> glide(Shown& g, double x, double y);
    // The object's memo with its sprite's description brought up to date.
    Shown& shown(const ObjectRecord& r);
    void drawobject(const ObjectRecord& r, Shown& g, double x, double y, double turn = 0);
    void drawsymbol(const ObjectRecord& r, const SDL_Rect& tile);
    SDL_Texture* spritetexture(const ObjectRecord& r, Shown& g, PaletteColour colour, int px);
    void drawtiles(double turn);
    void drawroom(int w, int h, const DisplayView& v);
    void drawflat(const DisplayView& v);
    void drawview();
    bool placeprojected(const ObjectRecord& r, Shown& g, const ViewPlace& p, ViewDraw& d);
    void hideoccluded(std::vector<ViewDraw>& draws);
    void drawprojected(ViewDraw& d);
    SDL_Texture* fitted(ViewDraw& d);
    SDL_Texture* makefitted(const ViewDraw& d, const FittedKey& key);
    void dropfitted(bool all);
    bool software();
    void drawgridline(const ObjectRecord& r);
    void drawstatus(int w, int h, const std::string& status);
    void drawpanel(const std::vector<std::string>& rules);
    void drawmessage(const std::string& message);
    SDL_Rect cellrect(double px, double py, double scalex, double scaley) const;

    SDL_Renderer* renderer_;
    Art& art_;
    Layout layout_;
    double tilesize_ = 24;
    double pivotx_ = 0, pivoty_ = 0; // the display position drawn at the shown area's centre
    double screenw_ = 0;             // the width of the screen the room lies on
    int statush_ = 0;
    int rulepx_ = 12; // text size of the rules panel
    // Level entrances drawn this frame: their numbers go on top of everything (the map
    // cursor too), so they stay readable.
    std::vector<std::pair<const ObjectRecord*, SDL_Rect>> symbols_;
    // The map's paths, level icons and cursors of the picture being drawn.
    std::unordered_map<ObjectId, MapPiece> mappieces_;
    bool vision_ = false;
    // The room as the last frame saw it: its turn, its top-left corner and its cells.
    double rotation_ = 0, roomx_ = 0, roomy_ = 0;
    int roomcellsx_ = 0, roomcellsy_ = 0;
    long frame_ = 0;
    std::unordered_map<ObjectId, Shown> shown_;
    // The 3D view's images made at drawn size (software renderer only); those no object
    // drew with in a frame are dropped after it.
    std::map<FittedKey, Fitted> fitted_;
    unsigned fittedgeneration_ = 0;
    int software_ = -1; // the output is SDL's software renderer: 1 yes, 0 no, -1 not asked
    std::vector<ViewDraw> viewdraws_;
    std::vector<uint64_t> covered_; // the screen's pixels some solid object overwrites
    const void* engine_ = nullptr; // the engine the memos were made in
    std::string palettename_;      // the palette the level chose when last looked up
};

} // namespace rg
