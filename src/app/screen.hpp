// What the terminal shows, composed as plain text so that it can be checked without a
// terminal: the room (scrolled to keep the player in view), the level's rules, a legend of
// the symbols shown, and the status lines below. It only reads the object store and the
// rules.
#pragma once

#include "host/object.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rg {

struct CellStyle {
    std::optional<PaletteColour> colour;
    bool reverse = false; // word tiles
    bool operator==(const CellStyle&) const = default;
};

struct Screen {
    int cols = 0, lines = 0;
    std::vector<std::string> text;             // `lines` rows of `cols` printable ASCII bytes
    std::vector<std::vector<CellStyle>> style; // one per byte of `text`
    Screen(int cols, int lines);
    // Writes from column x on, clipped to the screen and to the column `right` (exclusive,
    // -1: the screen's edge), so no text runs into a neighbouring area or wraps.
    void put(int y, int x, const std::string& s, const CellStyle& st = {}, int right = -1);
};

// A text as the terminal shows it: printable ASCII only, a marked Latin letter spelled with
// plain letters ("ü" as "ue"), any other character one '?'.
std::string terminaltext(const std::string& text);

// What the front end keeps between two pictures of the levels it plays.
struct TerminalView {
    std::string level;                          // the level the symbols were chosen for
    std::map<std::string, std::string> symbols; // unit name -> what its cells show
    int ox = -1, oy = -1; // the room cell at the view's top left; -1: not placed yet
    std::string prompt;   // the question the game waits on (after a win), "" when none
    std::string wiped;    // the style of the wipe that emptied the level, until undo or restart
};

// The smallest terminal that shows a few cells of the room beside the rules.
inline constexpr int MINCOLS = 40, MINLINES = 10;

// The picture of the level being played for a terminal of the size given.
Screen composescreen(TerminalView& view, int cols, int lines);

// The line that tells the player what is going on, most pressing first: the question the
// game waits on, a wipe, nothing being YOU; "" when all is well.
std::string statusmessage(const TerminalView& view);
// The terminal's line below a map: the level under the cursor, a sign's text, a gate's count
// (the window draws them where the game wrote them).
std::string mapline();
// The level's rules as shown to the player (the base rules every level has left out), one
// line each; "(none)" (in the player's language) when there are none.
std::vector<std::string> shownrules();

// Tells the view what a key did: `events` are the flow events the key caused. A wipe is
// shown until undo or restart.
void noteturn(TerminalView& view, const std::string& key, const std::vector<std::string>& events);

} // namespace rg
