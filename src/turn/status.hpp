// The status pass and the level-start passes: the standing properties of units (facing, TURN,
// BACK, FLOAT, BROKEN), their colours and visibility, the level's facing at its start, whether
// any player is left, and fresh OFTEN and SELDOM draws.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <vector>

namespace rg {

// Keeps each unit's `broken` field in step with IS BROKEN, with undo lines; every unit when no
// list is given.
void brokenblock(const std::optional<std::vector<ObjectId>>& ids = std::nullopt);

// Over the given units, or every unit when none are given. `undoing` when undo restores
// them: then only FLOAT is set, silently. `noturn` leaves facings and TURN alone.
void statusblock(const std::vector<ObjectId>& ids = {}, bool undoing = false, bool noturn = false);

// The colour pass: the level's background colours, then every unit's colour words, PHANTOM,
// HIDE and the end of its `new` mark.
void effectblock();

// The level-start pass. `light` leaves out the AUTO count, the reset of a pending level wipe
// and the level's rotation.
void startblock(bool light = false);

// Switches the 3D view on when any unit is 3D, else off, without undo lines.
void visionblock();

// Whether any player (YOU, YOU2, 3D) is left; sets NOPLAYER and the music state. `undoing` 2
// forbids the undo line of a closing 3D view.
void findplayer(int undoing = 0);

// Makes every OFTEN and SELDOM condition draw afresh.
void diceblock();

} // namespace rg
