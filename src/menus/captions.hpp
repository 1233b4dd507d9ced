// Fixed text blocks drawn on the host's request: the level's name in the corner, the
// start-up credit lines, the end credits' lines and the continue button's pack and slot.
#pragma once

#include "host/object.hpp"
#include "menus/text.hpp"

#include <optional>
#include <string>

namespace rg {

// The translated name of a level file named "...level" outside English (texts key: the file
// in the main pack, else pack + "_" + file); "" when there is none.
std::string translatedlevelname(const std::string& level);

// Writes a level's name (default generaldata LEVELNAME) in its letter group, after clearing
// the group. A given x centres the text; the position defaults to half a tile each way. For
// a level file named "...level" outside English, a translated name (texts key: the file in
// the main pack, else pack + "_" + file) replaces prefix + name + suffix by prefix + it.
// Typed names are drawn with the language and icon codes off.
WriteResult displaylevelname(const std::optional<std::string>& name, const std::string& level,
                             int layer = 2, const std::string& group = "editorname",
                             std::optional<double> x = std::nullopt,
                             std::optional<double> y = std::nullopt, bool absolute = false,
                             const std::string& prefix = "", const std::string& suffix = "");

// The start-up credit lines, centred in letter group "IntroText".
void introlangtext();
// End-credits line number id, below the bottom of the screen in group "credits".
void creditstext(const std::string& text, int id);
// The pack name and the save slot's name on the continue button unitid; iconid is the
// button's icon (value 1 of 0: no icon, so the texts get more room).
void continuetext(ObjectId unitid, ObjectId iconid);

// The name shortened for the continue button: past cutoff bytes it is cut before the last
// space at byte 2..cutoff-3 (1-based), else after byte cutoff-3 on a character boundary,
// and "..." appended.
std::string shortenname(const std::string& name, size_t cutoff);

} // namespace rg
