// The host calls of the object catalogue, the level's palette and the object menus: the
// hotbar, the palette's thumbnails and grid, and the object buttons' labels.
#pragma once

#include "host/object.hpp"

#include <string>
#include <utility>

namespace rg {

// Puts a class on a hotbar slot 0..8 (the flag is the host's).
void host_addquickbar(int slot, const std::string& cls, int flag);
// Takes the class off every hotbar slot.
void host_removequickbar(const std::string& cls);
// Recolours / swaps the image of that class's palette thumbnails.
void host_thumbnail_updatecolour(const std::string& cls, int col, int row);
void host_thumbnail_updatesprite(const std::string& cls, const std::string& path);
// Relabels the palette button that carries the old name.
void host_updateobjlistname_byname(const std::string& oldname, const std::string& newname);

// A tinted image on a button: folder under "Data/", file without ".png", slot on the page,
// 0, 0, owner button, palette column and row, x and y offset, button group, class or "".
void host_thumbnail(const std::string& folder, const std::string& file, int slot, int zero1,
                    int zero2, ObjectId owner, int col, int row, int xoff, int yoff,
                    const std::string& group, const std::string& cls);
// Removes the thumbnail of one button.
void host_clearthumbnail_withowner(ObjectId owner);
// One background cell of the palette grid at (x, y) pixels; all of them removed.
int host_currobjlist_back(double x, double y, int one);
void host_currobjlist_backdel();
// The pixel origin of the palette grid's first cell.
void host_setobjlisttopleft(double x, double y);
// Registers a palette button's 0-based cell and the class it shows.
void host_setbuttongrid(ObjectId button, int col, int row, const std::string& cls);
// Puts the palette selector on the button of that class.
void host_positioncurrobjselector(const std::string& cls);
// The palette button with that function id, 0 when none.
ObjectId host_getobjbuttonid(const std::string& func);
// The palette image of the level: its file name and its root code (1: "Data/", else the
// pack's folder).
std::pair<std::string, int> host_getpalettedata();
// Fills a colour selector from a palette image.
void host_loadcolourselector(ObjectId selector, const std::string& path);

} // namespace rg
