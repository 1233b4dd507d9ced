// The status pass and the level-start passes: the standing properties of units (facing, TURN,
// BACK, FLOAT, BROKEN), their colours and visibility, the level's facing at its start, whether
// any player is left, and fresh OFTEN and SELDOM draws.
#pragma once

#include "host/object.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace rg {

// A list a pass fills every turn, kept with its room from one pass to the next. A pass started
// while another holds the list (a status pass inside a conversion's) takes a list of its own.
template <typename T> class KeptList {
  public:
    KeptList() : list_(std::move(spare())) { list_.clear(); }
    ~KeptList() {
        list_.clear();
        if (spare().capacity() < list_.capacity()) spare() = std::move(list_);
    }
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;
    std::vector<T>& list() { return list_; }

  private:
    static std::vector<T>& spare() {
        static std::vector<T> kept;
        return kept;
    }
    std::vector<T> list_;
};
using KeptIds = KeptList<ObjectId>;

// Keeps each unit's `broken` field in step with IS BROKEN, with undo lines; every unit when no
// list is given.
void brokenblock(const std::optional<std::vector<ObjectId>>& ids = std::nullopt);

// Over the given units, or every unit when none are given. `undoing` when undo restores
// them: then only FLOAT is set, silently. `noturn` leaves facings and TURN alone.
void statusblock(const std::vector<ObjectId>& ids = {}, bool undoing = false, bool noturn = false);
// statusblock({unit's id}, undoing) for a unit just registered, read from the record given:
// registration runs it once for every unit it makes.
void unitstatus(ObjectRecord& unit, bool undoing);

// The colour pass: the level's background colours, then every unit's colour words, PHANTOM,
// HIDE and the end of its `new` mark. `clearmarks` also ends each unit's CONVERTED and MOVED
// marks in the same walk, for an end of turn where nothing reads them after this pass.
void effectblock(bool clearmarks = false);

// The end of a turn's status pass, the float changes it queues (doupdate) and the colour pass,
// as statusblock(), doupdate() and effectblock(clearmarks) in turn; where neither pass asks a
// rule, both are done in one walk over the units.
void endturnstatus(bool clearmarks);

// Ends the unit's CONVERTED and MOVED marks of this turn. Only marks that are set are written:
// a record left as it is stays clean.
void clearturnmarks(ObjectRecord& unit);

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
