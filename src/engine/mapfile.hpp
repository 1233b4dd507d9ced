// Our level map format (".l"): the room size and one line per object, naming the object by
// its tile-sheet position. See docs/map-format.md.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// Rooms are at least 3 x 3 (a one-cell playfield) and at most this many cells a side,
// the border ring included.
inline constexpr int MAX_ROOM_SIDE = 102;

struct MapObject {
    int x = 0, y = 0;     // tile, border ring included
    int layer = 0;        // editor layer 0..2
    int dir = 0;          // 0 right, 1 up, 2 left, 3 down
    int col = 0, row = 0; // tile-sheet position of the object's class
    std::string note;     // the object name the writer put beside it; informative only
};

struct LevelMap {
    int width = 0, height = 0; // border ring included
    std::vector<MapObject> objects;
};

struct ParseError {
    int line = 0; // 1-based; 0 when the whole file is at fault
    std::string message;
};

// Whether a tile-sheet position names an object class.
using TileCheck = std::function<bool(int col, int row)>;

// Parses a map text; on failure fills error and returns nullopt (never half a map). With a
// tile check, an object whose tile names no class fails its line too.
std::optional<LevelMap> parsemap(const std::string& text, ParseError& error,
                                 const TileCheck& known = {});
std::string writemap(const LevelMap& map);

// Facing words ("right", "up", "left", "down") and their numbers; -1 for an unknown word.
int facingnumber(const std::string& word);
const char* facingword(int dir);

} // namespace rg
