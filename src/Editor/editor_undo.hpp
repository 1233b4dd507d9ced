// The editor's own undo, apart from play's journal: groups of typed entries, the open group
// first. A stroke closes its group; one press of the undo key reverts the newest closed one.
#pragma once

#include <deque>
#include <string>
#include <variant>
#include <vector>

namespace rg {

// A unit placed: the class, its cell, the layer asked for and the facing.
struct EdPlaceTile {
    std::string cls;
    int x = 0, y = 0, z = 0, dir = 3;
};
// A unit taken off: the class, its cell, its own layer and facing.
struct EdRemoveTile {
    std::string cls;
    int x = 0, y = 0, z = 0, dir = 3;
};
// The whole level shifted one cell.
struct EdMoveAll {
    int dir = 0;
};
// The units of a cell turned by the host.
struct EdChangeDir {
    std::string cls;
    int x = 0, y = 0, z = 0, newdir = 0, olddir = 0;
};
// A unit dragged to another cell.
struct EdDragUnit {
    std::string cls;
    int x = 0, y = 0, z = 0, oldx = 0, oldy = 0, oldz = 0;
};

using EditorUndoEntry = std::variant<EdPlaceTile, EdRemoveTile, EdMoveAll, EdChangeDir, EdDragUnit>;
using EditorUndoGroup = std::vector<EditorUndoEntry>;

// The kind of an entry as the journal names it ("placetile", "removetile", ...).
std::string undokind(const EditorUndoEntry& entry);

struct EditorUndoState {
    // Element 0 is the open group; the closed groups follow, newest first.
    std::deque<EditorUndoGroup> undobuffer_editor;
};
extern EditorUndoState g_editorundo;

// The buffer becomes one empty open group; the undo button is left as it was.
void setundo_editor();
// The same, and the undo button is disabled at once.
void resetundo_editor();
// Closes the open group (whatever it holds) and enables the undo button.
void updateundo_editor();
// Appends an entry to the open group.
void addundo_editor(EditorUndoEntry entry);
// Whether the undo button is to be enabled: some group is closed.
bool undoavailable();
// Reverts the newest closed group, entry by entry from the last written; entries written
// since the last close are dropped unreplayed.
void doundo_editor();

} // namespace rg
