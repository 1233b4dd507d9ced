// Level codes and typed text: the histories of codes fetched and uploaded, a level's code in
// its level file, the letters typed into a list's search text, and the cleaning of a
// confirmed text entry by what it was for.
#pragma once

#include <optional>
#include <string>

namespace rg {

// A history keeps this many codes unless the settings turn debugging on.
inline constexpr int CODE_HISTORY_LIMIT = 15;
// Even with debugging on, a history's "total" is not believed beyond this many entries, so
// a damaged settings file cannot make the game read or write without end.
inline constexpr int CODE_HISTORY_MAX_READ = 10000;

// The temporary level's name and data file (a level fetched by code and not saved yet).
inline constexpr const char* TEMP_LEVEL = "_TEMP_";
inline constexpr const char* TEMP_LEVEL_FILE = "Data/Temp/temp.ld";

// The one well-formed level code: four upper-case letters or digits, "-", four more.
bool islevelcode(const std::string& code);

// Puts a code with its level name at the front of the history section `list` of the
// settings store (the store must be bound); a code already listed moves to the front with
// the new name. Nothing is written without a code or a list name.
void addcodetohistory(const std::optional<std::string>& code,
                      const std::optional<std::string>& name,
                      const std::optional<std::string>& list);

// Writes `code` as "levelcode" of the level file `level` of the current pack, or of the
// temporary level for TEMP_LEVEL, and leaves the level store bound to that file. Only a
// well-formed code is stored, and only for a level and pack whose names are safe file
// names; false when nothing was written.
bool storelevelcode(const std::string& level, const std::string& code);

// A keystroke while a list with a search text is open: 1 when it was taken as search input
// (an upper-case letter or a digit, appended lower-cased; backspace with text to drop).
int editor_testforsearch(const std::string& text, int num);

// What a text entry of each kind does with the text confirmed in it.
struct TextEntryKind {
    int context;       // the kind number the host passes
    const char* title; // the dialogue's title text id
    bool clean;        // the eight characters of paths and inline codes are removed
    bool emptydefault; // an empty result becomes "EMPTY"
    bool codedash;     // eight characters without a dash get the level code's dash
};
// The kind of a context number 1..19, nullptr for any other.
const TextEntryKind* textentrykind(int context);

// The confirmed text of an entry, cleaned as its kind says. No context cleans without the
// empty default; an unknown context returns the text unchanged.
std::string sanitizetext(const std::string& text, std::optional<int> context);

} // namespace rg
