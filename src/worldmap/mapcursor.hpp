// Map cursors: the units that are SELECT. On a map a cursor jumps from one open level entrance
// or path to the next, and the confirm key enters the level under it. Cursors are ordinary
// units, so they obey the rules and their moves are undone like any other.
//
// A cursor stop is a thing a cursor may stand on: a unit of the cell, or a path record of it,
// that is open or cleared (COMPLETED above 1). A stop with a level file is an entrance.
// CURSOR_ONLEVEL holds the stop the cursor refers to: 0 none, -1 look it up on the next frame.
#pragma once

#include "host/object.hpp"

#include <string>
#include <vector>

namespace rg {

// The cursors, fetched afresh: the units that are SELECT, each once, level units left out.
std::vector<ObjectRecord*> mapcursors();

// ---- Map load ----------------------------------------------------------------------------
// Places the main cursor: on the level file's selector cell, then on the open entrance of the
// level the player comes from ("Previous" over the parent map; outside the main pack the
// level left last when neither is on the map).
void mapcursor_load();
// Binds every cursor to the first open thing of its cell.
void mapcursor_levelstart();

// ---- Every frame and on the host's request -------------------------------------------------
// Keeps each cursor on the thing it refers to, looks a pending reference up, and hides the
// cursors while a win, a map clear or a gate opening plays.
void mapcursor_idle();
// The confirm key: one entrance under the cursors is entered through the host's "enterlevel"
// step (its id in value slot 1 of the vars record); several open the choice menu
// "enterlevel_multiple" with g_map.levelchoices as its list.
void mapcursor_enter(ObjectId varsid);
// Puts every cursor on the entrance and makes the host jump it there.
void mapcursor_hardset(ObjectId entrance);
// Shows the name of the level under a visible cursor (the last one's when there are several).
void mapcursor_displayname();
// Whether some cursor refers to an existing entrance.
bool idleblockcheck();
// 1 when a SELECT rule exists and some unit is SELECT, else 0.
int cursorcheck();
// Draws the cursors that are not text in front of the other objects (not in the 3D view).
void mapcursor_tofront();
void hidecursor();
void mapcursor_setonlevel(double value);

// ---- Moves ---------------------------------------------------------------------------------
// Moves every cursor at the end of a move by the key's offsets and direction (4: idle), each
// onto the first open visible thing of its target cell, with an undo line; a cursor held by
// its rules or without a stop there stays.
void mapcursor_move(int ox_, int oy_, int mdir = 4);
// Undo: puts the cursor with the game id back on the cell with the facing; what it stands on
// is looked up again on the next frame.
void mapcursor_set(int x, int y, int dir, int gameid);

} // namespace rg
