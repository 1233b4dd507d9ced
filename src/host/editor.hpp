// The host calls of the level editor: the direction sub-layer of the tile map, the editor's
// unit search for undo, its buttons, markers and dialogues.
#pragma once

#include "host/buttons.hpp"
#include "host/object.hpp"

#include <string>

namespace rg {

// Record the facing of a newly placed tile in the direction sub-layer of the host's current
// layer (the editor record's LAYER). The first argument is always 0.
void host_sublayer(int zero, int x, int y, int facing);
// The same for layer z.
void host_setsublayer(int zero, int x, int y, int z, int facing);
// An editor-placed unit of that class on that cell and layer, 0 when there is none. A level
// entrance or special object is matched whatever layer is asked for (their own LAYER is 3
// or 4, while undo entries keep the layer the placement was asked on).
ObjectId host_findunit_editor(const std::string& cls, int x, int y, int layer);
// Disable (1) or enable (0) the button with that function id.
void host_disablebutton(const std::string& func, int disable);
// A fill-preview marker on a cell.
void host_editormarker(int x, int y);
// The host turns the units of a cell on a layer a quarter turn and records the turns as
// "changedir" entries of the editor's undo.
void host_massdir(int layer, int x, int y);
// Load a level entrance's data into the level dialogue.
void host_leveldata(ObjectId id);
// Show (1) or hide (0) the dim backdrop behind a dialogue.
void host_menubackground(int on);
// The initial text of the name entry.
void host_setnamegiving(const std::string& text);
// The name of the level's palette (its file without ".png"), "default" when it names none.
std::string host_getpalettename();
// Remove the size counter of that id ("levelw", "levelh").
void host_removecounter(const std::string& id);
// Load an image into a hotbar thumbnail.
void host_thumbnail_loadimage(ObjectId thumbnail, int zero, int slot, const std::string& path);

} // namespace rg
