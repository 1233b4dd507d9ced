// Words spelled by runs of letter tiles: every word a run of letters spells, right or down,
// filed by cell so that the sentence reader reads it like the text tile of that word.
#pragma once

#include "host/object.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rg {

// Word type of the word tiles that show a single letter.
inline constexpr int LETTER_WORDTYPE = 5;
// Word type given to a word of the level's custom words.
inline constexpr int CUSTOM_WORDTYPE = 8;
// Letter combinations one run may have; a level with more is wiped as too complex.
inline constexpr long long LETTER_COMBINATION_LIMIT = 5000;

// One spelled word. A word wider than one cell is filed twice (start and end cell); the two
// records share the id list.
struct LetterWord {
    std::shared_ptr<std::vector<ObjectId>> ids; // the letters, first letter first
    int width = 0;                              // cells covered, the number of ids
    std::string word; // a known word's effective object name ("text_rock"), or a custom word
    int type = 0;     // word type of the text object, CUSTOM_WORDTYPE for a custom word
    int dir = 0;      // 1 reading right, 2 reading down
    int x = 0, y = 0; // cell of the first letter
};

struct LetterUnitsState {
    std::map<int, std::vector<LetterWord>> letterunits_map; // tile id -> words filed there
};
extern LetterUnitsState g_letterunits;

// A letter standing on a cell, and its unit.
struct LetterHere {
    std::string letter;
    ObjectId id = 0;
};
// Tile id -> the letters on that cell, in the order the letter units were registered.
using LetterMap = std::map<int, std::vector<LetterHere>>;

// The words letters can spell, read once per rebuild: the known words (object names without
// "text_") and the level's custom words (likewise), each list sorted and without repeats.
struct LetterDictionary {
    std::vector<std::string> known;
    std::vector<std::string> custom;
};

// A word that a spelled text matches in full: (word, word type, 0).
struct SpelledWord {
    std::string word;
    int type = 0;
    int extra = 0;
    bool operator==(const SpelledWord&) const = default;
};

// What findletterwords answers.
struct LetterMatch {
    bool found = false;              // some word begins with the text
    std::vector<SpelledWord> words;  // words the text spells in full, known words first
    std::vector<std::string> branch; // words beginning with the pair text: one request each
};

// Rebuilds letterunits_map from the letter units of the level. Nouns spelled on the way are
// added to objectlist.
void formlettermap();

// The live letter units (word type 5, not DEAD) by cell.
LetterMap buildlettermap();

// The known and custom words as they stand now.
LetterDictionary letterdictionary();

// Reads the run that starts at (x, y) in direction dir (1 right, 2 down) and appends its
// letter words to database_; returns database_. A run with more letter combinations than
// LETTER_COMBINATION_LIMIT adds nothing and asks for the level's wipe.
std::vector<LetterWord>& formletterunits(int x, int y, const LetterMap& lettermap, int dir,
                                         std::vector<LetterWord>& database_,
                                         const LetterDictionary* dictionary = nullptr);

// Matches a spelled text (word_, its last letter at run position wordpos_, subword_ the last
// two letters) against the known and custom words. Only the main word (mainbranch_) asks for
// branches. Each known word spelled in full and present in the current pack is checked through
// its text object; a noun found so is added to objectlist.
LetterMatch findletterwords(const std::string& word_, int wordpos_ = 0,
                            const std::string& subword_ = "", bool mainbranch_ = true,
                            const LetterDictionary* dictionary = nullptr);

// Whether a word is a note name for cullnotes.
bool isnotename(const std::string& word);

// database_ without the note names that are shorter than the longest note name read from the
// same cell in the same direction.
std::vector<LetterWord> cullnotes(const std::vector<LetterWord>& database_);

} // namespace rg
