// Text outside the level grid: letter text with inline codes, language texts and word wrap.
//
// Inline codes in a text:
//   "$" digit "," digit   switches the letter colour to that palette colour (always honoured)
//   "#" id                pulls in the language text of id (up to the next space)
//   "@" code              shows the control icon of code (up to the next space or ":")
//   "^"                   forces a line break in wrapped texts
#pragma once

#include "host/object.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rg {

// ---- Letter text ---------------------------------------------------------------------------

// The horizontal advance per character and the cell height (used by the host font) of a
// credits style in a letter group, for the current language and edition.
struct LetterCell {
    double w = 10;
    double h = 16;
};
LetterCell lettercell(int credits, const std::string& group);

struct WriteResult {
    double extent = 0; // advance from the anchor to the text's end (half the width centred)
    // (letter object id, visible index) per drawn letter; in the host font the one text
    // object's id (with index 0).
    std::vector<std::pair<ObjectId, int>> letters;
};

// Draws a text as letter sprites, one host letter per character, in the letter group type;
// in the host font (one "Hud_customtext" object) when the language asks for it, when
// forcecustom is set, or when an ordinary text holds a character the letter sheet lacks.
//   owner: 0 or -1 free text, else the object the letters belong to (placed relative to it)
//   layer: default 3 for free text, else 2
//   absolute: false adds the room's screen offset to the anchor of free text
//   colours: the starting colour, default the UI colour "default"
//   credits: credits style 0..4; sliding: moves with its menu's slide
//   nocodes: "#" and "@" stay plain characters (colour codes are honoured either way)
// A "#" text that pulls itself in stops at TEXT_PULL_DEPTH nested pulls (and the whole text
// at TEXT_MAX_BYTES): the code that would go deeper is dropped with one alert.
WriteResult writetext(const std::string& text, ObjectId owner, double xoffset, double yoffset,
                      const std::string& type, bool centered = false,
                      std::optional<int> layer = std::nullopt, bool absolute = true,
                      std::optional<PaletteColour> colours = std::nullopt, int credits = 0,
                      int sliding = 0, bool forcecustom = false, bool nocodes = false);

inline constexpr int TEXT_PULL_DEPTH = 8;
inline constexpr size_t TEXT_MAX_BYTES = 4096;

// Names players give (slots, packs, levels, authors) are shown as they were written: their
// "$", "#" and "@" are characters, not codes. literaltext marks each with LITERAL_MARK before
// it, which writetext, prunecolourcodes and gettextwidth drop while keeping the character
// plain; the rest of a text around it keeps its codes. A mark the name held itself is
// dropped, so a name cannot escape a character of the text around it.
inline constexpr char LITERAL_MARK = '\x1f';
std::string literaltext(const std::string& name);

// The level's own lines (rule list, timed and wipe messages, captions, big texts) keep
// their settings in one record and are drawn in the host font as one text object each,
// with the "#" and "@" codes off (colour codes still apply).
struct TextStyle {
    bool centred = false;
    int layer = 2;
    bool absolute = true;
    std::optional<PaletteColour> colour; // the `default` UI colour when absent
    int size = 0;                        // credits style 0, 2, 3 or 4
};
// Returns the text object's id.
ObjectId writetext(const std::string& text, ObjectId owner, double x, double y,
                   const std::string& group, const TextStyle& style);

// Width in pixels: the letter frames of the text (colour codes left out) x 10, or in the
// host font (customfont, or generaldata4 CUSTOMFONT 1) the host's width at size 16 + 6 x
// LETTERMULTIPLIER. "#" and "@" codes and the edition's cell scaling are not considered.
double gettextwidth(const std::string& text, bool customfont = false);

// The text with every well-formed colour code removed.
std::string prunecolourcodes(const std::string& text);

// The "@" codes show their icons through the control-icon work, which installs this: it
// gives the "ControlIcon" object made for a code its picture. Without it the icon is made
// and placed but shows no picture.
using ControlIconSetup = std::function<void(ObjectId icon, const std::string& code)>;
void settextcontrolicons(ControlIconSetup setup);

// ---- Language texts ------------------------------------------------------------------------

// "Data/Languages/lang_" + code + ".txt".
std::string langfile(const std::string& code);
// generaldata string LANG, "en" when unset.
std::string currentlanguage();
// generaldata string BUILD ("" desktop, "m", "n", ...).
std::string currentedition();
// generaldata4 CUSTOMFONT is 1: texts are drawn in the host font.
bool customfont_on();

// The text of an id in the current language, else in English ("$s" and "__" are taken
// literally there), else "not found". In the current language "$s" gives the id and "__"
// gives "". caps false lower-cases A..Z while letters are drawn as sprites; emptyreturn
// turns "not found" into "".
std::string langtext(const std::string& id, bool caps = true, bool emptyreturn = false);
// Every id that langtext is asked for goes to the watcher (none by default), so a check of
// the language files can list what the menus ask for.
using LangTextWatch = std::function<void(const std::string& id)>;
void langtext_watch(LangTextWatch watch);

// The texts of several ids in the current language only (a missing one is "not found").
std::vector<std::string> langtext_multiple(const std::vector<std::string>& ids);
// For the host: two texts joined by ",".
std::string hack_tovi_world_langtext(const std::string& id1, const std::string& id2);

// Lines of a text (a language text id, or the text itself with nolangtext) for a width in
// pixels, 8 px per byte: a line past 7/8 of the width ends at the next space or after a
// closing mark (":", ";", "，", "。", ...); "^" always ends a line; in Thai only "^" does. A
// word longer than the width is never split.
std::vector<std::string> wordwrap(const std::string& text, double wraplimit,
                                  bool nolangtext = false);

// A text shortened to at most maxbytes bytes, cut on a character boundary (never inside a
// UTF-8 sequence), with tail (e.g. "...") appended when it was shortened.
std::string cuttext(const std::string& text, size_t maxbytes, const std::string& tail = "");

// A..Z to a..z, every other byte kept.
std::string lowerletters(std::string text);

} // namespace rg
