// The host's side of the pack, slot and custom level screens: what their presses do (start
// a pack in the current slot, choose, name and erase slots, play, delete and forget custom
// levels and packs), the single custom levels as they are played, and the way the title
// menu reaches them.
#pragma once

#include <cstddef>
#include <string>

namespace rg {

// Installs the screens and the actions on their presses.
void packs_install();

// The title menu's "start" and "custom": the pack chooser (on the "m" edition its own) and
// the custom levels hub.
void packs_openstart();
// Starts a pack in a save slot; a start that would play the intro first asks whether to
// watch it ("watchintro").
void packs_begin(const std::string& pack, int slot);
void packs_opencustom();

// Erases a save slot: every section of the slot's own file that the erase guard allows, and
// nothing of the shared file or of another slot. A damaged slot file is left as it is (one
// line in the log). Returns the sections erased.
size_t packs_eraseslot(int slot);
// Forgets a pack in the current slot: its sections there that the erase guard allows.
size_t packs_forgetpack(const std::string& pack);

// Plays a single custom level of "Data/Worlds/levels/" (the player's folder first) in the
// current slot; false with error when there is no such level.
bool packs_playsingle(const std::string& id, std::string& error);
// The pause menu's return from a single custom level: play ends and the list of single
// levels opens on the page of the level left.
void packs_returntolist();
// The root of a pack's level tree left (a pack whose first level is a plain level, won):
// play ends and the menus the pack was started from open again, on the pack.
void packs_backtomenu();
// The very end of a turn (the level's conversions are in): test play in the editor that
// reached its end goes back to the editor once that has shown (packs_frame counts its
// frames).
void packs_testendturn(size_t eventmark);
// End of a turn: a single custom level won is marked won in the slot, and once the win has
// shown (packs_frame counts its frames) play goes back to the list, on the level's page.
void packs_endturn(size_t eventmark);
void packs_frame();
// Whether test play in the editor has reached its end (an END, a LEVEL IS X) and goes back
// to the editor within a win's frames.
bool packs_testending();
// Whether a single custom level's win is being shown (keys wait meanwhile).
bool packs_winpending();
// The line said across the room while a win in pack play or of a single custom level shows,
// "" while none does.
std::string packs_winline();

} // namespace rg
