// The level's palette: the object kinds one level may use, each tied to an object class of
// the level whose change record carries the catalogue entry's data. Nouns come in pairs (an
// object and its word). The palette is stored in the level file, filled with defaults for a
// new level, grown by typed words, and its objects may be renamed.
#pragma once

#include "Editor/editor.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// The palette takes no addition once it holds this many entries (the callers test it; a
// noun added at 149 still brings its word, leaving 151).
inline constexpr int PALETTE_LIMIT = 150;
bool palettefull();

// The n-th cell (0-based) of the order in which a palette grid hands out free cells: a
// growing square of ten rows, then further columns of ten rows.
Vec2 freegridcell(int n);

struct AddOptions {
    bool rebuild = true;               // rebuild the list view at the end
    bool partner = true;               // add a noun's partner
    std::optional<Vec2> overlap{};     // the overlap cell to share (none: a free one)
    std::optional<int> partnerindex{}; // palette index of the partner that adds this one
    bool companion = true;             // add the word the entry names in pairedwith
};
struct AddResult {
    int index = 0; // palette index; 0 when nothing was added
    std::string object;
    std::string name;
};
// Adds a catalogue entry (its key as text; "12" and 12 are the same) to the palette.
AddResult editor_currobjlist_add(const std::string& key, const AddOptions& options = {});
// Adds the catalogue entry with that name; with a hotbar slot it then goes on that slot.
// A name no entry has adds nothing: (0, "").
std::pair<int, std::string> addobjtolist(const std::string& name, std::optional<int> slot = {},
                                         int flag = 0);
// Removes the entry the list view shows at a view index (1-based), with its partner unless
// told not to. Returns its class ("" when the view index shows nothing).
std::string editor_currobjlist_remove(int viewindex, bool removepartner = true);

struct PickedObject {
    std::string object = "error";
    int x = 0, y = 0; // tile-sheet cell
};
PickedObject editor_pickobj(int index);
bool objectinpalette(const std::string& name);
// Takes the first free cell of a grid (overlap or full) for a catalogue key.
Vec2 findgridid(const std::string& key, bool overlap);
// Moves an entry (palette index) to a cell of the current layout's grid; in the pairs
// layout its partner moves with it.
void changeobjectgridpos(int index, int x, int y);
// The same for the entry the list view shows at a view index.
void changeobjectgridpos_tempid(int viewindex, int x, int y);
// Empties the palette, the list view, its bookkeeping and both modes' searches and tags.
void clearobjlist();

// ---- Storage and defaults ------------------------------------------------------------------

// The nine default objects with their hotbar slots (a default palette also gets the words
// of the three nouns).
struct DefaultObject {
    int slot;
    const char* name;
    int flag;
};
extern const DefaultObject DEFAULT_OBJECTS[9];

// Writes / reads the palette in the bound "level" store (section "currobjlist" and the
// general key "currobjlist_total"). Reading without a stored palette gives the defaults
// outside the base pack; damaged entries are left out with one alert.
void savecurrobjlist();
void loadcurrobjlist();
// Puts every palette class back to its definition, then empties the palette.
void clearcurrobjlist();
void editor_defaultobjects();
void editor_defaulthotbar();
// Adds the objects named in the text; then opens the palette view unless noupdate.
void editor_autoadd(const std::string& text, bool noupdate = false);
// Puts the words named in the text into the palette where needed and makes them a one-row
// stamp. Returns the classes, each followed by a comma, and the number of words.
std::pair<std::string, int> editor_autopick(const std::string& text);
void HACK_updatethumbnailcolour(const std::string& cls, int col, int row);
// The tiling style of the catalogue entry a sprite belongs to (its sprite, or its name when it
// has none; the game's own entries first), recorded for the class through the instance and
// given to the placed units of that name. -2, with nothing changed, for a sprite no entry
// with a tiling style has.
int setobjectanimtype_fromsprite(const std::string& name, const std::string& sprite,
                                 const std::string& cls, ObjectId instance);
void HACK_updatethumbnailsprite(const std::string& cls, const std::string& sprite, bool root);

// ---- Renaming --------------------------------------------------------------------------------

// Gives a palette object a new name (cleaned, made unique); its word or object follows.
// False, with nothing changed, for a reserved name or one that would break a word pair.
bool editor_trynamechange(const std::string& cls, std::optional<std::string> newname,
                          ObjectId instance, const std::string& listid,
                          std::optional<std::string> oldname);
// The name as renaming cleans it: ASCII letters, digits and "_" only, no "text_text_".
std::string cleanobjectname(const std::string& name);

} // namespace rg
