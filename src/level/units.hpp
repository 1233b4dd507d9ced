// The unit registry: the lists through which every part of the game finds units, and the
// operations that make, move, turn, remove and search them.
#pragma once

#include "host/object.hpp"
#include "level/idset.hpp"
#include "level/orderedlist.hpp"
#include "level/smalllist.hpp"
#include "level/undo.hpp"
#include "rules/features.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rg {

struct UnitsState {
    OrderedList<ObjectRecord*> units; // in order of registration
    OrderedList<ObjectId> tiledunits, animunits, codeunits, letterunits;
    std::map<std::string, OrderedList<ObjectId>> unitlists;
    // The lists of `unitlists` by the word id of their name, filled as they are asked for: a
    // map node stays put until the map is cleared, and clearunitlists clears both.
    std::vector<OrderedList<ObjectId>*> listsbyid;
    std::map<std::string, int> objectlist; // names present in the level
    IdSet deleted; // removed this turn: object ids, or 200 + tile id for empty cells
    // Game id -> the registered units carrying it, in registration order. An entry may be
    // stale when a game id is given anew after registration: getunitid checks what it finds.
    std::unordered_map<int, std::vector<ObjectId>> bygameid;
    // Entries of game ids no unit carries any longer, kept with their lists for the next new
    // game id: converting units costs the index no allocation.
    std::vector<std::unordered_map<int, std::vector<ObjectId>>::node_type> sparegameids;
};
extern UnitsState g_units;

// What a level entrance hands on to whatever it leaves behind.
struct LevelIconData {
    std::string levelfile, levelname;
    bool maplevel = false;
    double visuallevel = 0, visualstyle = 0, completed = 0;
    std::string colour, clearcolour;
};

// The word id of the unit's name: the record's own, unless the name was written without it.
WordId unitnameid(const ObjectRecord& unit);
// The unit list of a name, or nullptr when there is none; `id` is the name's word id.
OrderedList<ObjectId>* findunitlist(WordId id, const std::string& name);
// Empties every unit list.
void clearunitlists();

// Registers an object the host already made as a unit of the level.
void addunit(ObjectId id, bool undoing = false, bool levelstart = false);
// The same for a unit made in play whose record the caller holds, which reverts to
// `originalname` rather than to its own name (a conversion's product, to its source's).
void addunit(ObjectRecord& unit, const std::string& originalname);
// Takes a unit out of every list and the unit map; the host object is left to the caller.
void delunit(ObjectId id);
// The next game id of the level.
int newid();
// The first registered unit carrying the game id; 0 (with an alert) when none does.
ObjectId getunitid(int gameid);
// Makes and registers a unit; returns its object id and game id.
std::pair<ObjectId, int> create(const std::string& name, int x, int y, int dir,
                                std::optional<int> oldx = {}, std::optional<int> oldy = {},
                                int float_ = 0, bool skipundo = false,
                                const std::optional<LevelIconData>& leveldata = {});
// A unit of the same name, facing, float layer and level data on another cell; 0 when the id
// is not registered.
ObjectId copy(ObjectId id, int x, int y);
// Removes a unit (or marks an empty cell, id 2) for the rest of the turn, playing HAS first.
void delete_(ObjectId id, int x = 0, int y = 0, bool total = false, bool noinside = false);
// Removes every registered unit in registration order, as delete_ without HAS does, calling
// `before` on each live one just before it goes.
void deleteevery(const std::function<void(const ObjectRecord&)>& before);
// Plays only the HAS spawning of a removal.
void handleinside(ObjectId id, int x = 0, int y = 0);
// Spawns what the holder HAS on its cell.
void inside(const std::string& holder, int x, int y, int dir, ObjectId id,
            const std::optional<LevelIconData>& leveldata);
// Moves (and turns) a unit, with its undo line.
void update(ObjectId id, int x, int y, std::optional<int> dir = {});
// Turns a unit in place.
void updatedir(ObjectId id, int dir, bool noundo = false);

std::vector<ObjectId> findall(const std::string& name, const CondList& conds,
                              bool ignorebroken = false, bool just_testing = false);
// The same, added to `out`.
void findall(std::vector<ObjectId>& out, const std::string& name, const CondList& conds,
             bool ignorebroken = false, bool just_testing = false);
std::vector<ObjectId> findtype(const std::string& name, const CondList& conds, int x, int y,
                               ObjectId unitid = 0, bool just_testing = false);
std::vector<ObjectId> findallhere(int x, int y, ObjectId exclude = 0, bool fpaths = false);
std::vector<ObjectId> findtext(int x, int y);
// -1 for a tile or outside the room, then the live units of the cell. `removed`, when given,
// is set when a unit marked removed still stands there (each such look is logged). `records`,
// when given, gets the record of each thing beside its id (nullptr for -1).
SmallList<int, 8> findobstacle(int x, int y, bool* removed = nullptr,
                               SmallList<const ObjectRecord*, 8>* records = nullptr);
// Tile ids of the empty cells, column by column.
std::vector<int> findempty(const CondList& conds = {}, bool checkonly = false);
bool isthis(const std::vector<RulePtr>& rules, const std::string& effect);
std::vector<std::string> xthis(const std::vector<RulePtr>& rules, const std::string& name,
                               const std::string& verb);
// The opposite facing; 4 (none) stays 4.
int rotate(int dir);
// The unit's level icon data; empty when it carries none.
std::optional<LevelIconData> leveliconof(const ObjectRecord& unit);
// The "remove" undo line that holds everything needed to bring the unit back.
UndoRemove removeundoline(const ObjectRecord& unit);
// The same line made straight in the box the journal keeps it in.
UndoBoxed<UndoRemove> boxedremoveline(const ObjectRecord& unit);

} // namespace rg
