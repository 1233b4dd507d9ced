// Movement of a turn: the mover records of the eight takes, their resolution in sweeps, and
// the single steps (check, trypush, dopush, move) with push chains, pull, swap, OPEN/SHUT,
// EAT and WEAK. Positions change only when a take's queued "update" actions are applied.
#pragma once

#include "host/object.hpp"
#include "level/smalllist.hpp"
#include "rules/features.hpp"
#include "rules/queries.hpp"
#include "turn/keytable.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

// One encounter met on a step: the thing (object id, 2 the empty cell) and its kind.
struct CheckSpecial {
    int id = 0;
    std::string kind; // "lock", "eat", "weak"
};

// What a step meets on the next cell (the cell behind when pulling). `obs` has one code per
// thing met: -1 the edge or a wall, 0 a thing passed, 1 a thing that stops the mover, 2 the
// empty cell pushed or pulled, any other number the object id of a unit pushed or pulled;
// {0} when nothing was met. `ids` names the same things (-1 a wall, 2 the empty cell).
struct CheckResult {
    SmallList<int, 4> obs;
    SmallList<int, 4> ids;
    std::vector<CheckSpecial> specials;
    // A unit marked removed still stood on the cell: the look logged it, so it is not kept.
    bool metremoved = false;
};

// A step queued during a sweep; it becomes an "update" action when the sweep ends.
struct MoveStep {
    int unitid = 0; // object id, 2 an empty cell
    int ox = 0, oy = 0;
    int dir = 0; // the facing taken with the step
    std::vector<CheckSpecial> specials;
    int x = 0, y = 0; // the cell left (an empty cell has no position of its own)
};

// A chain step's remembered verdicts within one sweep; 0 is "not yet known", else the
// verdict + 1.
struct PushMemo {
    PushMemo() = default;
    // An entry made with its trypush verdict known.
    PushMemo(int tried) : tryresult(tried) {}
    int tryresult = 0;
    int result = 0;
    int push = 0;
    int pull = 0; // 1 once the things behind were pulled along
    int look = 0; // 1 + the index in MovementState::chainlooks of trypush's look, 0 none
};

// A chain step's look ahead as trypush took it, and what the level held then: dopush takes it
// again instead of looking anew while nothing it depends on has changed.
struct ChainLook {
    ObjectId id = 0;
    int x = 0, y = 0, dir = 0;
    bool shift = false;            // the step's reason is "shift"
    size_t units = 0, removed = 0; // the registry's size and the turn's removals then
    size_t actions = 0;            // the length of the action queue then
    CheckResult ahead;
};

// One thing's pending movement in a take.
struct MoverRecord {
    int unitid = 0; // object id, 2 an empty cell
    // "you", "move", "auto", "chill", "nudgeright" ... "fear", "shift": the word pool's text,
    // which stays put, so that a record is copied and its reason compared without the text.
    const std::string* reason = nullptr;
    int state = 0;      // resolution state: 0 to try, 1 pushing, 2..4 blocked, 10 solved late
    int moves = 1;      // steps still owed in this take
    int dir = 4;        // the record's direction (4: the unit's own facing when tried)
    int xpos = 0, ypos = 0;
};

// A mover's look ahead, kept from one of its attempts in a take to the next (see Take).
struct KeptLook {
    bool kept = false;
    int x = 0, y = 0, dir = 0;     // where the mover looked from, and which way
    size_t units = 0, removed = 0; // the registry's size and the turn's removals then
    size_t actions = 0;            // the length of the action queue read since
    CheckResult ahead;
    bool swapper = false; // a SWAP mover that can go that way
};

// Which property words the rules in force use at all. Asking the rule store about a word no
// rule uses is wasted work; a take notes the words once (rules are rebuilt only between
// takes). Outside a take every word counts as used.
struct WordsInForce {
    bool open = true, shut = true, phantom = true, eat = true, weak = true, stop = true;
    bool push = true, pull = true, swap = true, safe = true;
    bool locks = true; // STILL, a LOCKED direction or GRAB
    bool empty = true; // any rule on or about EMPTY
    bool reverse = true;
    bool levelpush = true, levelpull = true; // a LEVEL IS PUSH (PULL) rule
};

// A property asker for the name (as PropertyAsker(name) would be made now), kept by the
// name's id while the rule store stays the same.
inline const PropertyAsker& askerof(const std::string& name);

// Which of the movement's rule questions some rule can answer yes: a rule is indexed under its
// effect, so a word without an index entry holds for nothing and need not be asked about.
// The answer is kept in the movement's state until the next call.
const WordsInForce& wordsinforce();

struct MovementState {
    std::map<ObjectId, std::map<std::string, double>> objectdata; // per-turn marks per unit
    std::vector<MoveStep> movelist;                               // the sweep's queued steps
    KeyTable<int> pushedunits;  // keys (cell, id) handled by this chain
    KeyTable<PushMemo> movemap; // memokey(tile, name, dir) -> verdicts
    // The looks the memo's entries point at, emptied with it; the first `chainlooksused` are
    // in use, the rest keep their room. A look stays where it is while more are added.
    std::deque<ChainLook> chainlooks;
    size_t chainlooksused = 0;
    bool keepchainlooks = false; // a take without conditions is being resolved
    // The looks of the chain steps being followed, one place for each on the call chain; the
    // first `steplooksused` are in use, the rest keep their room. A look stays where it is while
    // more are added.
    std::deque<CheckResult> steplooks;
    size_t steplooksused = 0;
    int maprotation = 0;
    int mapdir = 3;
    int HACK_MOVES = 0; // dopush calls this turn

    // Where the pending "update" actions of each unit lead: indexes into the action queue,
    // kept in step with it so that a step's look at the queue does not scan all of it.
    // Beside them, each subject's last action of any kind (its index + 1), so that a kept look
    // asks about the things it met instead of reading every action queued since.
    struct Queued {
        SmallList<size_t, 2> updates;
        size_t last = 0;
    };
    KeyTable<Queued> pendingupdates;
    size_t pendingsynced = 0;
    bool intake = false; // a take is being resolved
    WordsInForce words;
    // The takes' lists, kept from turn to turn so that a turn builds them without allocating.
    std::vector<MoverRecord> takelist, stillmoving;
    // A take's looks, one for each record of its list as it was made; `lookof` stands beside
    // the list, record for record, and gives the index of its look, so that compacting the
    // list moves indexes, not looks.
    std::vector<KeptLook> looks;
    std::vector<std::uint32_t> lookof;
    std::vector<bool> solved;    // a sweep's marks, kept from sweep to sweep
    std::vector<size_t> blocked; // records that may hold a blocked state
    KeyTable<size_t> seen;       // a take's key -> the index of its record
    FeatureHolders holders;      // what a take's rule holds for
    // The property askers by name id (see askerof), each with the store it was made from; an
    // asker is made again once the store's generation or settled state is not its own.
    struct KeptAsker {
        PropertyAsker asker{WordId{0}};
        std::uint64_t store = 0; // storestamp() when made, 0 never
    };
    std::vector<KeptAsker> askers;
    // The entry asked for last and its name's text in the word pool (which stays put).
    const KeptAsker* lastasker = nullptr;
    const std::string* lastaskername = nullptr;
    // wordsinforce's answer and the store (generation, words filed) it was read from; none
    // while the store is unsettled.
    WordsInForce keptwords;
    std::optional<std::pair<unsigned, size_t>> keptwordsfor;
};
extern MovementState g_movement;

// The store a kept answer was read from: its generation, and whether it had settled.
inline std::uint64_t storestamp() {
    return ((static_cast<std::uint64_t>(g_features.generation) << 1) | g_features.settled) + 1;
}

// askerof once the name is not the one asked for last.
const PropertyAsker& findasker(const std::string& name);

// The name asked for last is answered here, without a call: a step asks about the mover and
// each thing it meets, mostly in runs of one name.
inline const PropertyAsker& askerof(const std::string& name) {
    const MovementState& m = g_movement;
    if (m.lastasker && m.lastasker->store == storestamp() && *m.lastaskername == name)
        return m.lastasker->asker;
    return findasker(name);
}

// The pushedunits key of a thing on a cell.
long long pushkey(int tile, int id);
// The movemap key of a chain step: the cell, the name and the direction.
std::uint64_t memokey(int tile, const std::string& name, int dir);
std::uint64_t memokey(int tile, WordId name, int dir);

CheckResult check(ObjectId unitid, int x, int y, int dir, bool pulling = false,
                  const std::string& reason = "");
// The same into `out`, which keeps its room.
void check(CheckResult& out, ObjectId unitid, int x, int y, int dir, bool pulling = false,
           const std::string& reason = "");
// 0 when the thing (a unit, or 2 for the empty cell x, y) can go one cell in the direction
// along the whole chain ahead of it, 1 when the chain is blocked. Changes nothing but the
// sweep's memo.
int trypush(ObjectId unitid, int ox, int oy, int dir, bool pulling = false, int x = 0, int y = 0,
            const std::string& reason = "", ObjectId pusherid = 0);
// Carries a push (or pull) chain out: queues the steps of the chain, the swaps and what is
// pulled along, and breaks a WEAK thing pushed into a block. A push answers 0 when the thing
// moves (or broke out of the way), 1 when it stays; a pull always answers 0.
int dopush(ObjectId unitid, int ox, int oy, int dir, bool pulling = false, int x = 0, int y = 0,
           const std::string& reason = "", ObjectId pusherid = 0);
// Applies one queued step: settles its encounters, then queues (or with instant applies) the
// position update and draws the trail. simulate settles the encounters only. True when the
// mover itself was destroyed.
bool move(ObjectId unitid, int ox, int oy, int dir, const std::vector<CheckSpecial>& specials = {},
          bool instant = false, bool simulate = false, int x = 0, int y = 0);

// Queues the step of a unit as an "update" action (dir -1 keeps its facing); every pending
// update of the movement goes through here.
void queueupdate(ObjectId id, int x, int y, int dir = -1);
// The same for a unit whose record is at hand.
void queueupdate(const ObjectRecord& unit, int x, int y, int dir = -1);
// Whether the unit has a pending "update" action.
bool hasupdate(ObjectId id);

// Adds the things of one rule to a take's list: newdata and empty are the two lists that
// findallfeature gives for the rule. beenseen leads from a key to the index of its record.
void add_moving_units(const std::string& rule, const std::vector<ObjectId>& newdata,
                      std::vector<MoverRecord>& data, KeyTable<size_t>& beenseen,
                      const std::vector<std::set<int>>& empty);

// Plays the movement of one turn: the level as YOU, the eight takes, the level's own push and
// pull, then the after-move sequence. playerid 1 or 2, or 3 for both players (dir2 being
// player 2's direction); no3d leaves the 3D camera input and the 3D switch out.
void movecommand(int ox, int oy, int dir, int playerid = 1, int dir2 = 4, bool no3d = false);

} // namespace rg
