// The brush (the selector record's class) and its displays: switching between an object and
// its word, stepping a property word through its group, the quick words, the cursor preview,
// the hotbar thumbnails and the gamepad's d-pad legend. The brush only ever takes classes of
// the level's palette.
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

// Whether a class belongs to an entry of the level's palette.
bool inpalette(const std::string& cls);
// Switches the brush between an object and its word, or steps a property word through its
// group (-1 back, 1 forward, 0 counts as 1).
void objectwordswap(ObjectId brush, int step = 1);
// Put the palette's IS, AND or NOT on the brush.
void editor_quickis(ObjectId selector);
void editor_quickand(ObjectId selector);
void editor_quicknot(ObjectId selector);
// The cursor preview of a class: its sprite, image index and sprite folder.
void updatecursorthumbnail(const std::string& cls, ObjectId preview);
// Loads a hotbar thumbnail for a class, or hides it for "".
void hotbar_updatethumbnail(const std::string& cls, ObjectId thumbnail, int slot);
// Fills string slots 1 and 2 of the legend with the editor's and the palette's d-pad labels.
void editor_buttons_getdpad(ObjectId legend);
// Gives every placed unit of that name the tiling style.
void editor_updateanimtype(int style, const std::string& name);

} // namespace rg
