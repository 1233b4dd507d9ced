// The sketch: a small text form of a level for tests and bug reports.
//
//   sketch
//   [general]
//   name=First steps
//   [legend]
//   V = vazu
//   v = text_vazu, text_is:down
//   [grid]
//   ..V..
//   v....
//
// The room is the grid plus the border ring: grid column c, row r is tile (c+1, r+1).
#pragma once

#include "engine/mapfile.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

struct SketchObject {
    int x = 0, y = 0; // tile, border ring included
    std::string name;
    int dir = 0;
    int line = 0; // legend line that named it
};

struct Sketch {
    std::vector<std::pair<std::string, std::string>> general;
    int width = 0, height = 0;         // room size, border ring included
    std::vector<SketchObject> objects; // in registration order
};

bool issketch(const std::string& text);
std::optional<Sketch> parsesketch(const std::string& text, ParseError& error);

} // namespace rg
