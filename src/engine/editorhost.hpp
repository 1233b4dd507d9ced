// The host's side of the level editor: the level being edited, the editor cursor, the
// hotbar, strokes of the tools, dragging, saving into the player folder and test play.
#pragma once

#include "engine/level.hpp"
#include "host/object.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

inline constexpr int HOTBAR_SLOTS = 9;
// A new level's room, the border ring included.
inline constexpr int NEW_LEVEL_WIDTH = 20;
inline constexpr int NEW_LEVEL_HEIGHT = 15;
// Single levels are edited and saved in this pack folder of the player's folder.
inline constexpr const char* EDITOR_PACK = "levels";

// A unit as the editor had it, to be put back after test play.
struct EditorUnitCopy {
    std::string cls;
    int z = 0;
    ObjectRecord record{0, ""};
};

struct EditorHostState {
    bool open = false;
    int cursorx = 1, cursory = 1;
    std::array<std::string, HOTBAR_SLOTS> hotbar{}; // object classes, "" for an empty slot
    // A locked slot keeps its object: picking or copying an object leaves it as it is.
    std::array<bool, HOTBAR_SLOTS> hotbarlocked{};
    int hotbarslot = 0;
    std::array<ObjectId, HOTBAR_SLOTS> thumbnails{};
    ObjectId preview = 0;                      // the cursor preview record
    bool showdir = false;                      // facings are shown on the units
    std::optional<std::pair<int, int>> anchor; // first corner of a line, rectangle or cut
    ObjectId dragged = 0;                      // the unit picked up by a drag
    bool undodisabled = true;                  // the undo button
    std::vector<std::pair<int, int>> markers;  // the fill preview's marked cells
    // The level being edited: its level file (other sections kept as read), its file name
    // in the editor's pack ("" until first saved) and where it came from.
    StoreDocument ld;
    std::string level;
    std::string pack = EDITOR_PACK;    // the pack folder the level is saved in
    std::vector<std::string> saved;    // files written by the last save
    std::vector<std::string> savedall; // files written by every save since the level opened
    // Test play: what the editor held, put back when play ends.
    bool testing = false;
    std::vector<EditorUnitCopy> kept;
    std::string keptname; // the level's name as the editor had it
    // The level maker quits the editor: nothing was unsaved, or they said to leave it.
    bool quit = false;
};
extern EditorHostState g_editorhost;

// Opens a level for editing (none: a new empty 20 x 15 room), to be saved in a pack folder of
// the player's folder, and, with `screen`, shows the editing screen over it. The game must be
// started and the host's level steps installed.
void editor_open(const LevelSource* level, const std::string& pack = EDITOR_PACK,
                 bool screen = true);

// Puts the editor's menus and the host's editor work behind them into the game (at start-up).
void editorhost_install();
// The level is left for the editor's menus: its units go, the editor closes.
void editor_close();
// The level as the editor holds it, ready to be played or written.
LevelSource editor_levelsource();
// The map of the editor's units of layers 0..2, in the order they were placed.
LevelMap editor_levelmap();

// Saves the level into the player folder as its ".ld" and ".l" files. On failure the files
// that were there stay whole, error says what failed and nothing is reported as saved.
bool editor_save(std::string& error);

// Test play: the level is played as in the game; editor_endtest puts the editor back as it
// was. No save or level file is written meanwhile.
void editor_starttest();
void editor_endtest();

// The editor actions of the binding tables, by name, with an optional argument ("" none).
// false (with a log line) when the action is refused or unknown.
bool editor_action(const std::string& action, const std::string& arg = "");
// Empties the room: every object inside the border ring, on all three layers, goes as one
// step of undo; a map's level entrances and paths stay. The editor asks first
// ("deleteallconfirm"); this is what "yes" runs.
void editor_deleteall();
// Puts an object class on the current hotbar slot, unless the slot is locked.
void editor_tohotbar(const std::string& cls);

// Puts the brush on a class (object name or class) with a facing; false when it names none.
bool editor_setbrush(const std::string& nameorclass, std::optional<int> dir = {});
// Puts the editor cursor on a room cell; false when the cell lies outside the room.
bool editor_setcursor(int x, int y);

// The cells of a line, a rectangle's outline and a filled rectangle between two corners.
std::vector<std::pair<int, int>> editor_linecells(int x0, int y0, int x1, int y1);
std::vector<std::pair<int, int>> editor_rectcells(int x0, int y0, int x1, int y1, bool filled);

} // namespace rg
