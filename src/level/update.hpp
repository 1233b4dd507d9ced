// Deferred actions: decisions within a phase are queued and applied together, so every
// decision of the phase sees the level as it stood when the phase began.
#pragma once

#include "host/object.hpp"
#include "level/undo.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

struct ActionConversion {
    // The target's name as a word of the name pool: four bytes to copy, and told from the
    // special targets ("revert", "error", ...) by its id.
    UndoName target;
    int a = 0; // game id of the product, or x for an empty cell
    int b = 0; // game id of the source, or y for an empty cell
};

// One queued action. The arguments a kind needs are optional so that a record built without
// them can be told apart and reported instead of applied with made-up values.
struct Action {
    // Each member starts as its initializer says; a record made for the queue is not zeroed
    // first (the movement queues one for every step).
    Action() {}
    // A record of `kind` for `subject`, the rest as the initializers say; the conversion queues
    // one for every converting unit and builds its kind in place this way.
    Action(int subj, const char* k) : subject(subj), kind(k) {}

    int subject = 0;  // object id, 1 the level, 2 an empty cell
    std::string kind; // "update", "updatedir", "convert", "emptyconvert", "dofloat", "DELETED"
    std::optional<int> x, y; // "update"
    std::optional<int> dir;  // "update" (absent: kept), "updatedir"
    std::optional<std::vector<ActionConversion>> conversions; // "convert", "emptyconvert"
    std::optional<double> floatbefore, floatafter;            // "dofloat"
    int gameid = 0;                                           // "dofloat"
    ObjectId objectid = 0;                                    // "dofloat"
    std::string name;                                         // "dofloat"
};

struct UpdateState {
    std::vector<Action> updatelist; // in queue order
    // (subject, position) of the first `indexed` entries of updatelist, sorted: a subject's
    // actions stand together in queue order. Emptied with the queue, keeping its room, so a
    // turn that removes many units with queued actions costs the index no allocation.
    std::vector<std::pair<int, size_t>> bysubject;
    size_t indexed = 0;
    std::vector<std::pair<int, size_t>> mergebuffer; // room for sorting new pairs into the index
    size_t searchfrom = 0; // where the last look-up in bysubject ended, to look next
};
extern UpdateState g_update;

// Queues an action for the subject (data.subject is ignored). Actions for a unit already
// flagged DEAD are dropped; the level (1) and empty cells (2) are always accepted.
void addaction(int subject, const Action& data);
void addaction(int subject, Action&& data);
// addaction of an "update" action to (x, y), dir absent to keep the facing.
void addupdate(int subject, int x, int y, std::optional<int> dir = {});
// The same for a unit whose record is at hand.
void addupdate(const ObjectRecord& unit, int x, int y, std::optional<int> dir = {});
// Applies the queue in order, including actions queued while it runs, then empties it.
void doupdate();
// The queued actions of the subject with the kind, in queue order.
std::vector<Action> findupdate(int subject, const std::string& kind);
// The queued actions of the subject, in queue order, without a walk through the queue.
std::vector<Action*> queuedactions(int subject);
// The same, into `out` (emptied first).
void queuedactions(std::vector<Action*>& out, int subject);
// Empties the queue.
void clearupdates();

} // namespace rg
