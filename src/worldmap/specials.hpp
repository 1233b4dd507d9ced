// Map specials (control hints, level data laid on objects, flowers, the secret picture and
// signs) and the small map queries the host asks: entrances that lead to a map already in
// the level tree, a cursor next to a gate, a player at a sign, and the tile zoom of the room
// sizes that have one.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rg {

// Applies one special: the special object, its type word and its fields (field 1 first).
// Unknown type words do nothing.
void handlespecial(ObjectId special, const std::string& type,
                   const std::vector<std::string>& fields);
// Marks an entrance whose level is already in the level tree (and is not the current one).
void checkmaplevel(ObjectId entrance);
// Whether a map cursor stands on the cell or next to it (not diagonally).
bool gateindicatorcheck(int x, int y);
// Writes an in-level control icon's caption again.
void rewritecontrolicontext(ObjectId icon);
// The language changed: the captions of the level's control icons go, and each icon that
// was given one is captioned again in the new language.
void rewritecontrolcaptions();
// A pack's own ending: the run ends and its credits start.
void customending_win();
// Whether a player stands on the cell or next to it, so that a sign's text shows.
bool displaysigntext(int x, int y, std::optional<bool> ignore = {});
// Sets the tile zoom for a room size that has a fixed one; other sizes keep theirs.
void specialroomscale();
// The fixed tile zoom of the room size, or 0.
double getspecialroomscale();

} // namespace rg
