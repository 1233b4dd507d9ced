// The level editor's catalogue index and its grid primitives. The editor changes the grid
// only through placetile, removetile and changetile: each keeps the unit list, the unit map,
// the per-cell name counts and the tile map with its direction sub-layer in step, and writes
// an entry into the open group of the editor's undo.
#pragma once

#include "host/object.hpp"
#include "level/values.hpp"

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

// A palette grid: column -> row -> the catalogue keys of the entries on that cell. A cell
// without entries is dropped, never left with an empty list.
using ObjGrid = std::map<int, std::map<int, std::vector<std::string>>>;

struct ObjListData {
    std::vector<std::string> alltags;
    std::vector<std::string> tags;
    std::map<std::string, std::string> objectreference; // catalogue key -> "1"
    std::map<std::string, std::string> tilereference;   // object class -> "1"
    ObjGrid gridreference_overlap;
    ObjGrid gridreference_full;
    std::string search;
    // The palette view's own filter.
    std::string search_currobjlist;
    std::vector<std::string> tags_currobjlist;
};

// A catalogue entry: one object kind as the editor offers it. Every field but the name may
// be absent; the catalogue's readers give each absent field its absent value.
struct CatalogueEntry {
    std::string name;
    std::vector<std::string> tags;
    std::optional<std::string> unittype;              // absent: "object"
    std::optional<int> tiling;                        // absent: -1
    std::optional<int> type;                          // absent: 0
    std::optional<int> layer;                         // absent: 10
    std::optional<PaletteColour> colour;              // absent: 0,3
    std::optional<PaletteColour> colour_active;       // absent: 0,3
    std::optional<std::string> sprite;                // absent: the name
    std::optional<bool> sprite_in_root;               // absent: true
    std::optional<std::vector<int>> argtype;          // absent: 0
    std::optional<std::vector<std::string>> argextra; // absent: ""
    std::optional<std::vector<std::string>> customobjects;
    bool special = false;                  // listed only in extended mode
    bool advanced = false;                 // listed only with advanced words on
    bool redacted = false;                 // never listed, never typed in
    bool paired = true;                    // a noun comes with its partner
    std::optional<std::string> pairedwith; // a word that comes along with it
    bool unpaired = false;                 // shown whichever side of a pair is selected
};

// An entry of the level's palette: the object class and the catalogue key of its entry.
struct PaletteEntry {
    std::string object;
    std::string id;
    std::string name;
    Vec2 tile{};                        // tile-sheet cell of the class
    std::optional<int> pair{};          // palette index of the partner; 0: not linked
    std::optional<Vec2> grid_overlap{}; // cell (column, row) in the overlap grid
    std::optional<Vec2> grid_full{};
};

// An entry of the list view: the catalogue key shown and, in palette mode, the palette index.
struct ObjListViewEntry {
    std::string objlistid;
    int databaseid = 0;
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
    std::vector<ObjListViewEntry> editor_objects; // the list view
    std::vector<std::string> packentries;         // the keys the pack's own file added
};
extern EditorState g_editor;

// Rebuilds editor_objlist_reference from editor_objlist.
void formatobjlist();
// Reads the built-in catalogue file (keys 1, 2, ... in its order, which is also the display
// order); without a readable file, one entry per named object class.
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
