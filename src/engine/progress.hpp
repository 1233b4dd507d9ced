// The host's side of playing a pack: the save slot, starting and resuming the pack, entering
// levels from a map, the win sequence that leaves a level for its map, and the LEVEL IS X
// leave.
#pragma once

#include "engine/level.hpp"
#include "engine/storefile.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Frames of the win sequence, from the winning turn to the level switch to the map.
inline constexpr int WIN_FRAMES = 90;
inline constexpr int SAVE_SLOTS = 3;

struct ProgressState {
    bool active = false; // a pack is played with a save slot
    std::string pack;
    int slot = 0;
    bool conversionleave = false; // a LEVEL IS X left the level; the map is shown next frame
    int bonus = 0;                // bonuses of the level being played, undo included
    int frames = 0;               // frames of play not yet counted as a whole second
    // The level just won while its map is built: the unlock animation opens its surroundings.
    std::string wonlevel;
};
extern ProgressState g_progress;

// The save slot's file as a game path.
std::string slotfile(int slot);
// Whether the slot's file is there but is no store file as the game writes it (or cannot be
// read), so that rewriting it would lose what it holds.
bool savefile_damaged(int slot);
// The section and keys that keep the level tree of a pack in its slot.
std::string positionsection(const std::string& pack);

// Starts the pack in the slot as a player does: resumes from the saved level tree, or from
// the pack's first level or start map. The save store is bound to the slot's file first; a
// damaged slot file is kept aside and never written over. False with error when the pack
// cannot be played. Without `intro` a start that would play the intro goes straight to the
// first level, and the slot keeps that its intro was passed by.
bool progress_startpack(const std::string& pack, int slot, std::string& error, bool intro = true);
// Whether starting the pack in the slot would play the intro: the main pack started afresh
// (no saved position, the first level not cleared) in a slot that has not seen it. Binds the
// world store to the pack's file and the save store to the slot's.
bool progress_playsintro(const std::string& pack, int slot);

// Reads a level of the current pack by file name (checked as a safe name first).
std::optional<LevelSource> packlevel(const std::string& level, std::string& error);

// The map clear test for a map after a level on it was won: its clear limit (general
// "unlockcount") of cleared levels when above 0, else every entrance it lists cleared.
bool mapcleared(const LevelSource& map);

// The win sequence's bookkeeping for the level won on the map: its state 3, the prize counts,
// a bonus it gave, and, when the map is now cleared, the map's own state and the clear
// counts. Returns whether the map was cleared by this win.
bool storewin(const std::string& level, const LevelSource& map, int bonuses);

// An ending starts on the level: its win is kept in the slot before the ending plays, so
// a game quit during the ending loses nothing.
void progress_keepwin();
// End of a turn: a win in pack play starts the win sequence (WINTIMER) before the level's own
// conversions look at it.
void progress_noticewin(size_t eventmark);
// End of a turn, last: a LEVEL IS X that left the level shows the parent map next frame.
void progress_endturn(size_t eventmark);
// One frame: the win sequence, the LEVEL IS X leave, the start of pending gates' opening.
void progress_frame();
// Whether the host is still busy after a key: a win sequence, a leave, an unlock animation
// or gates waiting to open.
bool progress_pending();
// A bonus credited (1) or taken back (0) in the level being played.
void progress_bonus(int value);
// Builds the level named by CURRLEVEL after the tree changed, and keeps the tree in the slot.
bool progress_switchlevel();
// The level the host's "new" step is to build when CURRLEVEL names another level of the pack
// than the one built last; none otherwise.
std::optional<LevelSource> progress_steplevel(const std::string& built);
// At a map load: hands each stored LEVEL IS X record of the map to handleconvertedlevels.
void progress_loadconversions();
// The confirm key on a map: enters the level under the map cursor.
void progress_select();
// Lets frames pass until the host is no longer busy, at most `limit` frames; false when it
// still is.
bool progress_settle(int limit);
// Registers the "enterlevel" step.
void progress_installsteps();

// The slot's save store as {section: {key: value}}, for the headless run.
const StoreDocument* savedocument();

} // namespace rg
