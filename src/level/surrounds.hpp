// The surroundings of a level entrance, kept as one line of text so that conditions on LEVEL
// inside the entered level can be answered from the map it sits on; and a few queries over
// units and rules that the host and several parts of the game ask.
#pragma once

#include "host/object.hpp"
#include "level/values.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

// Labels of the nine positions around an entrance, in the order of `dirs_diagonals`.
inline constexpr std::array<const char*, 9> surround_labels{"r",  "u",  "l",  "d", "dr",
                                                            "ur", "ul", "dl", "o"};

// The surroundings text read back. A label gets a list only once a name follows it, so an
// entrance alone on its cell has no `o`. Empty fields are never names.
struct ParsedSurrounds {
    std::optional<int> dir; // absent when the first field is no number
    std::optional<std::vector<std::string>> r, u, l, d, dr, ur, ul, dl, o;

    // The list of a label ("r" ... "o"); nullptr for an unknown label.
    std::optional<std::vector<std::string>>* list(std::string_view label);
    const std::optional<std::vector<std::string>>* list(std::string_view label) const;
};

// Writes the surroundings of the entrance into LEVELSURROUNDS, while the map's unit map still
// stands. An id that names no object changes nothing.
void getlevelsurrounds(ObjectId id);
// The surroundings text of an entrance (what getlevelsurrounds stores).
std::string surroundstext(ObjectId id);
// Reads LEVELSURROUNDS.
ParsedSurrounds parsesurrounds();
ParsedSurrounds parsesurrounds(const std::string& text);

// The rules are rebuilt after a WORD unit, or a unit a WORD rule's conditions name, moved.
void checkwordchanges(ObjectId id, const std::string& name = "");
// Appends {id, conds} for every unit registered under the name, or under each member of a
// group word; "empty" and "all" add nothing.
std::vector<WordUnit>& findunits(const std::string& name, std::vector<WordUnit>& list,
                                 const CondList& conds);
std::vector<WordUnit> findunits(const std::string& name, const CondList& conds);

// Text colour (first pair) and shadow colour (second pair).
using ColourQuad = std::array<int, 4>;
// A big caption centred on the screen, with its shadow 4 pixels lower.
void displaybigtext(const std::string& text, const ColourQuad& colour, bool translated = false,
                    double xoffset = 0, double yoffset = 0);

// ---- Host queries ----------------------------------------------------------------------------

// "rock (visible, 3 clears)": the caption of a map path.
std::string getpathdetails(const std::string& cls, int style, int gate, int requirement);

struct NameGivingCaption {
    std::string title; // the language text, letter case kept
    std::string filters;
};
NameGivingCaption getnamegivingtitle(int index);

struct FlowerColour {
    std::string text; // "col,row"
    int col = 0;
    int row = 0;
};
// A flower colour for the screen wipe; cosmetic, so not replayed by undo.
FlowerColour genflowercolour();

// A field of the class's definition as text (numbers in decimal, truth values "1" or "0", pairs
// and lists joined by ","); the override's name for "name". "" (with an
// alert) when the class or the field is missing.
std::string gettiledata(const std::string& cls, const std::string& field);
// Units on the cell in unit-map order, of the full object name when one is given.
std::vector<ObjectId> findunitat(const std::optional<std::string>& name, int x, int y);
// Playfield cells without units, column by column.
std::vector<Vec2> getemptytiles();
// Whether a rule makes the unit PUSH, PULL, MOVE, YOU, YOU2 or 3D.
bool issolid(ObjectId id);

} // namespace rg
