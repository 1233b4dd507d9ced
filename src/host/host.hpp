// Everything the game logic may ask of the host engine. The game logic includes this header
// (and object.hpp, tilemap.hpp) and nothing of src/engine. Every call here is recorded with
// its arguments, so tests can read what the game asked for.
#pragma once

#include "host/object.hpp"
#include "host/tilemap.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// ---- Objects ---------------------------------------------------------------------------
// Make an object of a class; the new record holds -1 in value slot ID and false in every flag.
ObjectId host_create(const std::string& cls);
// Make a unit object drawn on cell (x, y), so the host slides it to the cell written next.
ObjectId host_emptycreate(const std::string& cls, int x, int y);
// Make a non-unit object (particle, decoration, counter, letter holder); the caller fills it.
ObjectId host_specialcreate(const std::string& cls);
// Make a short-lived effect object (trail, burst particle); the host removes it once its
// animation has played, some frames later.
ObjectId host_effectcreate(const std::string& cls);
// Remove with the removal effect / at once without effect. Unknown ids are ignored.
void host_remove(ObjectId id);
void host_cleanremove(ObjectId id);
// The host's unit objects in creation order (the debug rebuild of the registry reads them).
std::vector<ObjectId> host_getunits();

// ---- Display (recorded; the front end draws from the record) ---------------------------
void host_setcolour(ObjectId id, int col, int row);
void host_defaultcolour(ObjectId id);
// Give an object's class its sprite; what is done to the class stays after the object goes.
void host_changesprite(ObjectId id, const std::string& sprite, bool in_root);
void host_animframe(ObjectId id, int frame);
void host_particles(const std::string& kind, int x, int y, int count, int col, int row, int layer,
                    bool zoom);
// One particle of a kind at a cell, with the host's jitter or exactly on the cell; its id,
// or 0 when the host made none (particles switched off).
ObjectId host_particle(const std::string& kind, int x, int y, int col, int row, int layer);
ObjectId host_staticparticle(const std::string& kind, int x, int y, int col, int row, int layer);
// Removes every decoration object ("Level_decor").
void host_cleandecors();
// The decoration object of a unit, 0 when it has none.
ObjectId host_finddecor(ObjectId unit);
// A particle burst tied to a unit (the sparkle on text that has just joined a rule).
void host_particles_for_unit(const std::string& kind, int x, int y, int count, int col, int row,
                             int layer, bool zoom, ObjectId unit);
// A line of text drawn as one text object (class "Hud_customtext": string 1 the text, string
// 2 the group), so that the group's owner can remove it. Returns its id.
ObjectId host_drawtext(const std::string& text, ObjectId owner, double x, double y,
                       const std::string& group, bool centred, int layer, int col, int row,
                       int size);
// Removes the text objects of a group.
void host_letterclear(const std::string& group);
// The 3D view on the host's side: switch to it with a camera unit (or 0.5 for a free
// camera), close it, put every object back at its flat position.
void host_setupvision(double camera);
void host_closevision();
void host_resetobjectpos();
// Remove an object that is no longer a registered unit, with removal style 2 (BACK,
// conversion).
void host_specialremove(ObjectId id, int style);
// The level's background colour, at full strength or dimmed.
void host_backcolour(int col, int row);
void host_backcolour_dim(int col, int row);
// Start the intro cutscene of the main pack.
void host_intro();
// Colour the room's background from the `background` interface colour.
void host_setbackcolour();
// Colour a level icon from its own colour texts: the cleared colour once its level is cleared.
void host_updatelevelcolour(ObjectId id);

// ---- Sound (recorded) --------------------------------------------------------------------
void host_playsound(const std::string& name);
// The music's state: 1 is the no-player state.
void host_musicstate(int state);
// Load a sound of the current pack's own sound folder under its name (a mod's sound), so
// host_playsound can play it. The name is one safe path part.
void host_loadsound(const std::string& name);

// ---- Stores and files ----------------------------------------------------------------------
// Stores: "level", "world", "save", "settings", "lang". A store stays bound to the file it
// was last bound to. Paths are game paths such as "Data/Worlds/<pack>/<level>.ld"; a path
// that leaves the data folders is refused (the store is then unbound).
void host_setfile(const std::string& store, const std::string& path);
// The stored text, "" when the store, file, section or key is missing. Never fails.
std::string host_read(const std::string& store, const std::string& section, const std::string& key);
// Write one entry; the file is replaced atomically, so a failed write keeps the old file.
void host_store(const std::string& store, const std::string& section, const std::string& key,
                const std::string& value);
// Split a comma list into its fields, leading zeros kept; a trailing empty field is dropped.
std::vector<std::string> host_parsestring(const std::string& text);
// File names (with extension) in a game folder that match a glob pattern, sorted.
std::vector<std::string> host_filelist(const std::string& folder, const std::string& pattern);
// Folder names matching a game path pattern such as "Data/Worlds/*", each wrapped in
// one extra character at each end ("[name]"), sorted.
std::vector<std::string> host_dirlist(const std::string& pattern);
bool host_findfile(const std::string& path);
// The whole text of a game content file ("" when missing), e.g. the object catalogue.
std::string host_loadtext(const std::string& path);

// ---- Steps and flow ------------------------------------------------------------------------
// Run one of the host's named steps ("clear", "new", "transition", ...) count times.
void host_loop(const std::string& step, int count);
// The movement of a turn is done: the host runs its end-of-turn passes, ending with newundo.
void host_update();
// Restart the level (instant: without the screen wipe).
void host_restart(bool instant);
// The level is won: the host plays its win sequence.
void host_win();
// The host refreshes its file lists (mods may have added files).
void host_refreshfiles();

// ---- Progress --------------------------------------------------------------------------------
// Delete a section of the save file, or with a key only that entry of it.
void host_deletesave_group(const std::string& section, const std::string& key = "");
// A LEVEL IS X left the level: outside the editor the host shows the parent map, already
// current in the level tree, with the pending level conversion applied.
void host_levelconversion();

// ---- Ends, wins and bonuses of a level (each also noted in the engine's flow events) -------
// The main pack's ending starts: the player unit reached the END unit.
void host_end(ObjectId player, ObjectId endunit);
// An END reached outside the main pack; a host_win follows.
void host_end_single();
// The main pack's ALL IS DONE ending starts.
void host_allisdone();
// ALL IS DONE reached in the editor or in a pack; a host_win follows.
void host_done_single();
// A pack's credits: 1 after an END, 2 after ALL IS DONE.
void host_credits(int kind);
// Play a sound at a playback frequency in Hz (the notes of PLAY).
void host_playsound_freq(const std::string& name, int freq);

// ---- Log and random ------------------------------------------------------------------------
// A developer alert (the host's log; standard error by default). Nothing depends on it.
void host_alert(const std::string& text);
// A developer notice that no code reads (the host's log, never standard output).
void host_print(const std::string& text);
// A play-log event: type "input", "event" or "change".
void host_log(const std::string& type, const std::string& key, const std::string& details);
// The host's own random source, low..high inclusive. It is not replayed by undo: game draws
// that affect play go through fixedrandom instead.
int host_random(int low, int high);
// The game's version text, shown on the title menu.
std::string host_getversion();

// ---- Undo's host side (the front end draws from the record) --------------------------------
// Draw the room from this screen offset in pixels; the host then calls updatescreen with it.
void host_setroomoffset(double x, double y);
// Turn the view of the level to the rotation in degrees (0, 90, 180, 270).
void host_levelrotation(double degrees);
// Move the level's drawing offset by (dx, dy) pixels; the host then calls updatescreen.
void host_scrollroom(double dx, double dy);
// Show art piece 1..16 with its caption, or remove it (0 and "").
void host_setart(int art, const std::string& caption);
// Turn / move the 3D camera to a facing / a cell.
void host_updatevision(double dir);
void host_updatevisionpos(double x, double y);
// Credit one bonus of the level (1) or take it back (0).
void host_bonus(int value);
// Colour an object from a palette colour text "col,row"; other texts change nothing.
void host_setcolourfromstring(ObjectId id, const std::string& colour);
// The object id of the first live unit object carrying the game id, 0 when there is none.
ObjectId host_getfixed(int gameid);

// ---- Registry's host side -------------------------------------------------------------------
// Path objects standing on a cell (map paths are not units); none until the map has paths.
std::vector<ObjectId> host_findpaths(int x, int y);
// Prepare a unit for the 3D view.
void host_setupvision_single(ObjectId id);
// Give the tile map a new size in cells; the cells both sizes share keep their tiles.
void host_resizetilemap(int w, int h);

// ---- Map cursors and unlock animations -------------------------------------------------------
// Stop a sound that is playing ("roll" of an unlock).
void host_stopsound(const std::string& name);
// The path record whose PATH_TARGET is that object, 0 when there is none.
ObjectId host_findpath_id(ObjectId id);
// Start the gate-opening visual that shows the gate's requirement.
void host_gateeffect(ObjectId gate, int requirement, int gatetype);
// The level entrances leading to a level file, in creation order; none for "".
std::vector<ObjectId> host_findlevelunit(const std::string& levelfile);
// Whether the object exists; false for 0 and -1.
bool host_findunit_fixed(ObjectId id);
// Prepare the menu selector for the choice menu that opens next.
void host_menuselector_hack(int value);
// Draw an object in front of the others.
void host_bringtofront(ObjectId id);

// ---- Level wipe ----------------------------------------------------------------------------
// Remove the blocked-rule overlays ("Ingame_blocked"): all of them for 0, else the one over
// the text unit with that object id.
void host_removeblockeffect(ObjectId id);
// The level was wiped (style "", "infinity", "toocomplex", "empty" or "bonus").
void host_destroyed(const std::string& style);

// ---- Object overrides' host side -----------------------------------------------------------
// Give an object's class back its definition sprite (the class keeps it after the object goes).
void host_restoredefaults(ObjectId id, const std::string& sprite, bool in_root);
// Give a custom level-number icon its default image (through an "Editor_levelnum" object).
void host_defaultsprite(ObjectId id, int kind, int index, const std::string& group);
// Relabel the editor palette entry with that id.
void host_updateobjlistname_hack(const std::string& id, const std::string& name);
// Remove one key from the file the store is bound to; the file is written at once.
void host_erasekey(const std::string& store, const std::string& section, const std::string& key);

// ---- Sprites --------------------------------------------------------------------------------
// Whether a sprite file (name with extension, e.g. "rock_0_1.png") lies in the game's own
// sprite folder "Data/Sprites/" (root) or in the current pack's "Data/Worlds/<pack>/Sprites/".
bool host_findsprite(const std::string& file, bool root);

// ---- Map paths, gates and progress ------------------------------------------------------------
// Save a level entrance's map state under the pack's section and its level file. A state
// already saved higher is kept: progress is never written back down.
void host_savelevel(ObjectId entrance, int state);
// Save a path record's map state under the pack's section and current map + "," + x + "," + y,
// keeping a state already saved higher.
void host_savepath(ObjectId path, int state);
// The map's path records that have a gate type, in creation order.
std::vector<ObjectId> host_findgates();
// For a gate object: the path object class and the class that replaces the gate when it
// opens, from the gate's path record ("" and "" when it has none).
std::pair<std::string, std::string> host_checkcustompathobject(ObjectId gate);
// Whether a gamepad is in use: none without one, else whether its profile is known.
std::optional<bool> host_profilefound();

// ---- Cutscenes (the endings and the intro) ---------------------------------------------------
// The special objects whose string slot 2 (their tag) is the tag, in creation order.
std::vector<ObjectId> host_findspecial(const std::string& tag);
// Remove a special object such as a sprite holder; what it loaded stays available.
void host_cleanspecialremove(ObjectId id);
// Show a picture (a comma list of images) behind the room / move it by (dx, dy) pixels.
void host_loadbackimage(const std::string& images);
void host_movebackimage(double dx, double dy);
// Load a sprite into a slot of a holder object, for later use.
void host_loadsprite(ObjectId holder, const std::string& sprite, int slot, int flag);
// Sounds and music of the cutscenes.
void host_playsound_full(const std::string& name, int a, int b, int freq);
void host_playsound_musicvolume(const std::string& name, int volume);
void host_playmusic(const std::string& name, int a, int b, int c);
void host_channelvolume(int channel, int volume);
// Move every credits tile with the tag by (dx, dy) grid steps (texts such as "1", "-0.5") and
// show the frame (-1 keeps it) / remove every credits tile with the tag.
void host_hack_movecredit(const std::string& tag, const std::string& dx, const std::string& dy,
                          int frame);
void host_hack_removecredit(const std::string& tag);

// ---- Online level service (engine/sharing.cpp) ----------------------------------------------
// One level of the downloaded featured page.
struct OnlineLevel {
    std::string code, name, author, subtitle, tagline;
    std::string thumbnail; // the image's name under "Data/Temp/", "" when it has none
};
// Levels on the downloaded featured page, and the number of featured pages (0 before any).
int host_getlevelcount();
int host_getpagecount();
// A level of the page by index from 0; empty fields for an index past the page.
OnlineLevel host_getlistlevel(int index);

} // namespace rg
