// The host's tile map: one grid per layer 0..2 of the room's cells. A cell names the object
// class drawn there by its tile-sheet column and row; column 255 means no tile.
#pragma once

namespace rg {

inline constexpr int TILE_NONE = 255;
inline constexpr int TILE_LAYERS = 3;

struct TileCell {
    int col = TILE_NONE;
    int row = TILE_NONE;
    int dir = 0; // facing shown for the cell
    bool empty() const { return col == TILE_NONE; }
};

class TileMap {
  public:
    virtual ~TileMap() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // A cell outside the map or on a missing layer reads as no tile; writes there are dropped.
    virtual TileCell get(int layer, int x, int y) const = 0;
    virtual void set(int layer, int x, int y, int col, int row) = 0;
    virtual void setdir(int layer, int x, int y, int dir) = 0;
    virtual void clearcell(int layer, int x, int y) = 0;
};

// The tile map of the given id (init receives it), or nullptr.
TileMap* host_gettilemap(int id);

} // namespace rg
