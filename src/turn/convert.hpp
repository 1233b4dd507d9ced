// Conversion: X IS Y, X BECOME Y, X WRITE Y, X IS TEXT, X IS ALL, X IS REVERT and X IS NOT X
// turn units, and empty cells, into other objects; LEVEL IS X is gathered for the level.
#pragma once

#include "level/units.hpp"
#include "level/update.hpp"
#include "rules/features.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct EmptyData {
    bool conv = false; // this cell's emptiness was made or used by a conversion this turn
};

// One thing a subject turns into: an object name, "error" (X IS NOT X), "empty", "level",
// "revert", "createall" (X IS ALL), "text_" plus the subject (X IS TEXT) or, for "write",
// the written word. `op` is "is" (BECOME too), "write", or "" for ALL and TEXT.
struct ConversionEntry {
    std::string target;
    CondList conds;
    std::string op;
};

struct ConvertState {
    std::vector<ConversionEntry> levelconversions; // LEVEL IS X, for the level's own turn
    std::map<int, EmptyData> emptydata;            // tile id -> record, for one turn
    // The class each product name makes, by the name's word id ("" not yet asked), filled as
    // a turn's conversions are applied and emptied by each conversion pass: the names' classes
    // change only when a level is read or edited, between turns.
    std::vector<std::string> classbyid;
    // wordrelated's answers by the product name's word id (bit 0 asked, bit 1 the answer; bits
    // 2 and 3 the same for a level product), right while the rule store keeps the generation
    // they were read under: every change of a rule record takes a new one.
    std::vector<std::uint8_t> wordrelatedbyid;
    unsigned wordrelatedgeneration = 0;
    // Emptied conversion lists of applied actions, kept with their room for the next turn's:
    // nothing reads a list once its action is applied.
    std::vector<std::vector<ActionConversion>> sparelists;
};
extern ConvertState g_convert;

// Whether a target names a defined object that still bears that name (a level may have
// renamed it); "level" counts as one.
bool definedtarget(const std::string& target);

// Reads the rules and queues the conversions of every subject; with dolevels only the
// level's own conversions are gathered and no unit or cell is touched.
void conversion(bool dolevels = false);

// Decides for the units of `stuff` (or the empty cells, for "empty") which entries of its
// conversion list apply now, and queues one action record per unit or cell.
void convert(const std::string& stuff, const std::vector<ConversionEntry>& mats,
             bool dolevels = false);

// Applies a queued "convert" record (the unit becomes each listed target with the listed game
// ids and goes) or "emptyconvert" record (each listed empty cell gets its target).
void doconvert(const Action& action);
// The same for a "convert" record's subject and list, or with `cells` an "emptyconvert" one's.
void doconvert(int subject, bool cells, const std::vector<ActionConversion>& conversions);

// An empty list for a queued conversion, with the room of one already applied where one is
// left; `giveconversionlist` takes back the list of an applied record.
std::vector<ActionConversion> takeconversionlist();
void giveconversionlist(std::vector<ActionConversion>&& list);

// Makes on the source's cell one unit of every kind of the level that is no special noun,
// differs from the source's own name, is not protected by a SOURCE IS NOT KIND rule and does
// not stand there yet. `unitid` is a unit, or 2 for the empty cell (x, y). True when the
// source must go: a text or a level entrance for which something was made.
bool createall_single(ObjectId unitid, const CondList* conds = nullptr, int x = 0, int y = 0,
                      bool dolevels = false, const std::optional<LevelIconData>& leveldata = {});

// The batch form: with a cell and a unit, the units of `name` on that cell other than the
// unit; with none of them, every unit of `name` (or every empty cell for "empty"). A request
// for "all" finds no source: HAS ALL is made through the HAS rules it expands into. `dir` is
// accepted for the caller's convenience and not used.
void createall(const std::string& name, const CondList& conds, std::optional<int> x,
               std::optional<int> y, std::optional<ObjectId> id, bool dolevels,
               const std::optional<LevelIconData>& leveldata, std::optional<int> dir = {});

} // namespace rg
