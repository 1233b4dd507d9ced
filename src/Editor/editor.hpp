// The level editor's catalogue index and its grid primitives. The editor changes the grid
// only through placetile, removetile and changetile: each keeps the unit list, the unit map,
// the per-cell name counts and the tile map with its direction sub-layer in step, and writes
// an entry into the open group of the editor's undo.
#pragma once

#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

// One unit cut into the selection: its class, the layer and facing it had, and its object,
// kept alive.
struct SelectionPiece {
    std::string cls;
    int layer = 0;
    int dir = 3;
    ObjectId id = 0;
};

// The selection buffer.
struct SelectionRect {
    int x = 0, y = 0; // the top-left cell of the rectangle that was cut
    int w = 0, h = 0;
    // Key column + row * selection stride; cells with no piece are absent.
    std::map<int, std::vector<SelectionPiece>> cells;
};

struct ObjListData {
    std::vector<std::string> alltags;
    std::vector<std::string> tags;
    std::map<std::string, std::string> objectreference;
    std::map<std::string, std::string> tilereference;
    std::map<int, std::map<int, std::string>> gridreference_overlap;
    std::map<int, std::map<int, std::string>> gridreference_full;
    std::string search;
};

// A catalogue entry: one object kind as the editor offers it.
struct CatalogueEntry {
    std::string name;
    std::vector<std::string> tags;
};

// An entry of the level's palette: the object class and the catalogue key of its entry.
struct PaletteEntry {
    std::string object;
    std::string id;
    std::string name;
};

// Tools, as the editor2 value EDITORTOOL holds them.
enum EditorTool : int {
    TOOL_NORMAL = 0,
    TOOL_LINE = 1,
    TOOL_RECTANGLE = 2,
    TOOL_FILLRECTANGLE = 3,
    TOOL_SELECT = 4,
    TOOL_FILL = 5,
    TOOL_ERASE = 6,
};
inline constexpr int TOOL_COUNT = 7;
// The button names of the tools, by number.
extern const char* const TOOL_NAMES[TOOL_COUNT];

struct EditorState {
    std::map<std::string, CatalogueEntry> editor_objlist; // catalogue key -> entry
    std::vector<PaletteEntry> editor_currobjlist;         // the level's palette, in order
    std::vector<std::string> editor_objlist_order;
    std::map<std::string, std::string> editor_objlist_reference; // name -> catalogue key
    SelectionRect selectionrect;
    ObjListData objlistdata;
};
extern EditorState g_editor;

// Rebuilds editor_objlist_reference from editor_objlist.
void formatobjlist();
// Fills the catalogue from the object definitions: one entry per named class, keyed 1, 2, ...
void loadeditorcatalogue();

// ---- Grid primitives ---------------------------------------------------------------------

struct PlaceFlags {
    bool loading = false;           // the tile map already holds the tile; no entry
    bool conversion = false;        // facing written with an explicit layer; no entry
    bool skipleveldialogue = false; // a level entrance opens no dialogue
    bool undoing = false;           // no entry
    bool dontadd = false;           // in the unit list only
};

// Puts one object on a cell: an object class, or "level", "path", "specialobject". The
// facing defaults to down (3). Returns the new object's id.
ObjectId placetile(const std::string& name, int x, int y, int z, std::optional<int> dir = {},
                   const PlaceFlags& flags = {});

struct RemoveFlags {
    bool keeptilemap = false; // leave the tile map alone
    bool noundo = false;      // no entry
    bool nodelete = false;    // keep the object alive (a selection cut)
};
// Takes a unit off the cell (x, y) the caller gives.
void removetile(ObjectId unitid, int x, int y, const RemoveFlags& flags = {});
// Paints the brush over the unit of layer z on (x, y): a dialogue for an entrance, path or
// special object under the plain brush, else the unit is replaced.
void changetile(const std::string& name, int x, int y, int z, int dir, ObjectId unitid);
// Removes every unit of a class.
void editor_removeeverytile(const std::string& obj);
// Puts a placed unit's class on the brush (the selector record).
void copytile(ObjectId selector, ObjectId unitid);
// Creates the hidden tile-sheet objects, one per object definition. Returns their ids.
std::vector<ObjectId> loadtileset();
// Empties the grid tables; no object is destroyed.
void editor_setunitmap();

// The current editing layer (the editor record's LAYER) and tool (editor2 EDITORTOOL).
int editor_layer();
int editor_tool();
// The last unit of layer z on the cell, 0 when none.
ObjectId lastonlayer(int x, int y, int z);
// Puts a unit's drawing at the centre of cell (x, y).
void setpixelcentre(ObjectRecord& unit, int x, int y);
// Turns a unit to a facing; styles that show facing (0, 2, 3) show it in their image.
void setfacing(ObjectRecord& unit, int dir);
// The class of an object's record ("level", "path", ... included), "" when it names none.
std::string unitclass(ObjectId id);
// The object class of an object name or of a class itself; "" when it names neither.
std::string classof(const std::string& nameorclass);

} // namespace rg
