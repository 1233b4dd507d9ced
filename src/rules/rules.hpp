// The rule rebuild: turns the text on the grid into rules whenever text has changed.
#pragma once

#include "level/idset.hpp"
#include "rules/features.hpp"
#include "rules/recordpool.hpp"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rg {

// A unit that reads as text under a WORD rule (or is named by one's conditions), with the
// condition list that rule held when the unit was found.
struct WordUnit {
    ObjectId id = 0;
    CondList conds;
};

// One logged sentence: the cell of its first word's first unit (0, 0 without one) and its text.
struct LogRule {
    int x = 0, y = 0;
    std::string text;
};

struct LogRuleList {
    std::vector<LogRule> old;
    std::vector<LogRule> new_; // the game's list `new`
};

// Object id -> 1 when the unit's WORD conditions hold now, 0 when they do not.
using WordUnitResult = std::map<ObjectId, int>;

// One word of a sentence reading. Its name and ids are those of the unit or letter word it was
// read from, which stay where they are while the rules are built.
struct SentenceWord {
    std::string_view name;
    int type = 0;
    std::span<const ObjectId> ids;
    int width = 1;
};

// Rebuilds beyond this many between two resets of HACK_INFINITY end the level.
inline constexpr int REBUILD_LIMIT = 200;
// A start whose stacked words give this many readings ends the level.
inline constexpr int VARIANT_LIMIT = 5000;
// Reading directions of the start search and the sentence reader.
inline constexpr int READ_RIGHT = 1;
inline constexpr int READ_DOWN = 2;

// Word types of text.
inline constexpr int WORD_NOUN = 0;
inline constexpr int WORD_VERB = 1;
inline constexpr int WORD_PROPERTY = 2;
inline constexpr int WORD_PREFIX = 3;
inline constexpr int WORD_NOT = 4;
inline constexpr int WORD_LETTER = 5;
inline constexpr int WORD_AND = 6;
inline constexpr int WORD_INFIX = 7;
inline constexpr int WORD_CUSTOM = 8;

// A word that can be read on a cell.
struct ReadableWord {
    std::vector<ObjectId> ids; // one text or WORD unit, or the letters of a letter word
    int width = 1;
    std::string name;
    int type = 0;
    int dir = 0;
};

struct CodeCheckResult {
    std::vector<ReadableWord> words;
    bool letters = false; // the cell holds a letter unit or a dead unit
};

// The readable words on the cell at offset (ox, oy) from unit unitid's cell, for reading
// direction cdir. ignore_end admits a wide letter word only on its first letter.
CodeCheckResult codecheck(ObjectId unitid, int ox, int oy, int cdir, bool ignore_end = false,
                          const WordUnitResult* wordunitresult = nullptr);

// The words read on a run of cells, one cell after the other: cell i holds the words from
// ends[i - 1] (0 for the first) to ends[i]. A cell without words ends a reading.
struct ReadCells {
    std::vector<SentenceWord> words;
    std::vector<size_t> ends;
    size_t size() const { return ends.size(); }
    std::span<const SentenceWord> cell(size_t i) const {
        const size_t from = i == 0 ? 0 : ends[i - 1];
        return {words.data() + from, ends[i] - from};
    }
};

// One reading of a run of cells: one word chosen on every cell that holds several. The words
// point into the run's cells, which the variant keeps alive.
struct Variant {
    std::shared_ptr<const ReadCells> cells;
    std::vector<const SentenceWord*> words;
    std::vector<int> id; // per word, the index of the chosen word among its cell's words
};
using VariantPtr = std::shared_ptr<const Variant>;

// A sentence start, or a re-parse start when sentence is set.
struct StartRecord {
    std::vector<ObjectId> ids;
    int dir = READ_RIGHT;
    int width = 1;
    std::string name;
    int type = 0;
    VariantPtr sentence;        // the reading to parse again
    int position = 1;           // of the start word in that reading, from 1
    std::vector<int> variantid; // the variant id from that word on
};

// A word the grammar accepted: the word of the variant and its position there (from 1); the
// variant id from this word on is the variant's id from that position.
struct FinalEntry {
    const SentenceWord* word = nullptr;
    int position = 1;
};
using Final = std::vector<FinalEntry>;

struct SentenceReadings {
    std::vector<VariantPtr> variants;
    std::vector<Final> finals; // one empty list per variant
    int length = 0;            // cells taken plus one
    int count = 0;             // each variant carries its own variant id
    std::vector<StartRecord> newstarts;
    bool destroyed = false; // the readings reached the limit and the level is being wiped
};

// What the rule build reads into, kept from rebuild to rebuild so that reading the same text
// again allocates next to nothing. Each part is emptied where a rebuild or a start begins to
// use it; nothing here carries a result from one rebuild to the next.
struct RebuildTables {
    RecordPool<ReadCells> cells;
    RecordPool<Variant> variants;
    std::vector<StartRecord> starts;
    std::vector<std::pair<int, unsigned>> used; // tile id -> bit per reading direction, sorted
    std::vector<std::string> parsed;            // position keys of the starts read, sorted
    std::vector<std::string> finalkeys;         // keys of the finals made, sorted
    SentenceReadings readings;                  // of the start being parsed
    IdSet lit;                                  // the text postrules has taken in
};

struct RulesState {
    int updatecode = 1;    // 1: rebuild the rules before the next decision
    int HACK_INFINITY = 0; // rebuilds since the last reset; 200 ends the level
    std::map<ObjectId, int> ruleids;
    LogRuleList logrulelist;
    std::map<std::string, std::vector<std::string>> groupmembers;
    std::vector<WordUnit> wordunits;
    std::vector<WordUnit> wordrelatedunits;
    bool destroylevel_check = false;
    std::string destroylevel_style;
    RebuildTables tables;
};
extern RulesState g_rules;

// Reads the run of cells that starts at unit unitid in direction dir (x and y are unused).
// WORD units are judged by wordunitresult when given: the rules being read are half built,
// so the rebuild passes the results it took before emptying the store.
SentenceReadings calculatesentences(ObjectId unitid, int x, int y, int dir,
                                    const WordUnitResult* wordunitresult = nullptr);
// The same into `out`, whose lists are emptied first and keep their room.
void calculatesentences(ObjectId unitid, int dir, const WordUnitResult* wordunitresult,
                        SentenceReadings& out);

// Rebuilds the rules when updatecode is set; alreadyrun on the nested WORD re-run.
void code(bool alreadyrun = false);

// Notes a parsed sentence for the play log.
void rulelog(const Final& sentence, const std::string& text);
// Reports the sentences that appeared and disappeared since the last logged rebuild.
void updatelogrules();

} // namespace rg
