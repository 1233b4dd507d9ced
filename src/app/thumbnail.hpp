// A level's thumbnail for the level server: the room as it stands, drawn offscreen without
// the menus in front of it, as a small PNG.
#pragma once

#include <string>

namespace rg {

// The largest thumbnail drawn; a smaller one is tried when a PNG comes out over the upload
// limit.
inline constexpr int THUMBNAIL_W = 320, THUMBNAIL_H = 180;

// PNG bytes of the room of the level being played or edited when it is `level` (the current
// level file), "" otherwise or when it cannot be drawn. Changes nothing of the game.
std::string renderthumbnail(const std::string& level);

// Hands renderthumbnail to the level sharing, which asks for a thumbnail at every upload.
void installthumbnails();

} // namespace rg
