// The editor's housekeeping of files and names: free numbers for new theme files, level files
// and pack folders, theme names, names of copied levels, the difficulty row of the subtitle,
// and the conversion of a level of the old layout into the palette layout. The host names and
// writes every file; these only choose numbers and names and change the editor's state.
#pragma once

#include "host/object.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rg {

// The number a numbered file or folder name holds: the name less its suffix ("level.ld",
// "theme.txt", "world") read as a decimal number; none when the rest is not a number.
std::optional<long long> slotnumber(const std::string& name, const std::string& suffix);

// The lowest number from start up that no listed name holds; each taken number found is
// reported with the alert text followed by the number.
long long freeslot(const std::vector<std::string>& names, const std::string& suffix,
                   long long start, const std::string& alert);

// Whether a theme of the current pack has exactly this display name, and its file name.
std::pair<bool, std::string> checkthemename(const std::string& name);
// The number for a new theme file, level file or pack folder of the current pack.
long long findfreethemeslot();
long long findfreelevelslot();
long long findfreeworldslot(long long tentative = 0);

// "Castle" -> "Castle 2", "Level 9" -> "Level 10".
std::string getlevelcopyname(const std::string& oldname);

// The ten-mark difficulty row of a number of filled marks.
std::string difficultyrow(int filled);
// Rewrites the level's subtitle from its difficulty number.
void createdifftext();

// A value handed to convertparam: a text, a number, a truth value, a list, or a keyed table
// (its entries in the table's own order).
using KeyedTable = std::vector<std::pair<std::string, std::string>>;
using ParamValue = std::variant<std::monostate, std::string, int, double, bool, std::vector<int>,
                                std::vector<std::string>, KeyedTable>;
// The value's text as a change parameter; none (with an alert) for a value of another kind.
std::optional<std::string> convertparam(const ParamValue& data);

// The editor services the conversion rebuilds the level with. The defaults work on the
// palette and the unit registry directly; the host may hand its own.
struct ConversionSteps {
    // Adds the catalogue entry of an object name to the palette: (palette index, class), or
    // (0, "") when the catalogue has no such name.
    std::function<std::pair<int, std::string>(const std::string& name)> addobjtolist;
    // Puts every palette class back to its definition and empties the palette.
    std::function<void()> clearcurrobjlist;
    // Places a unit of a class again (as a conversion: the layer is given explicitly).
    std::function<void(const std::string& cls, int x, int y, int layer, int dir)> placetile;
};
ConversionSteps defaultconversionsteps();

// Converts the level open in the editor from the old layout (units of any class) to the
// palette layout, keeping every unit's cell, layer and facing and every class's overrides.
// Level entrances, paths and special objects are left to the host.
void convertoldlevel(const ConversionSteps& steps = defaultconversionsteps());

} // namespace rg
