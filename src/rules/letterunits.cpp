#include "rules/letterunits.hpp"

namespace rg {

LetterUnitsState g_letterunits;

void formlettermap() {
    // Words spelled by letter tiles are not read yet, so no run of letters files a word: the
    // map starts empty and stays so until the letter reader fills it here.
    g_letterunits.letterunits_map.clear();
}

} // namespace rg
