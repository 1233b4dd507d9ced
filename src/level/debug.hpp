// Developer entries offered on debug keys: listings of the level state and a few repairs. Every
// line they produce goes to the host's alert log.
#pragma once

namespace rg {

// Counts, every rule, the level tree and the menu stack.
void listrules();
// The menu stack.
void menudebug();
// The game's module tables with their entry counts.
void editordebug();
// Rebuilds the unit registry from the host's objects, then the rules.
void restore();
// Rebuilds the letter map.
void debugfunction();
// Whether the editor's catalogue grids hold an entry at (x, y).
void objlist_debug(int x, int y);
// The object ids on a cell.
void debugpoint(int x, int y);
// Drops the pack-folder flag of overridden sprites whose file the pack does not have.
void fixspriteroot();

} // namespace rg
