// The engine's side of letters (src/host/letters.hpp): what the front ends read back and the
// host-font measure the window installs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rg {

// One text on screen: the letters of one line of one group joined back into their text
// (spaces restored from the letters' visible indices), or a host-font text.
struct ShownText {
    std::string text;
    double x = 0, y = 0; // the first character's position on screen
    std::string group;
};

// The visible texts in creation order. Consecutive letters form one text while they share
// group, owner, row and credits style and their visible indices rise.
std::vector<ShownText> engine_shown_texts();

// The host font's width of a text at a font size. Without one installed the engine measures
// with a fixed metric: 5/8 of the size per character (10 px at size 16, the letter cell).
using TextMeasure = std::function<double(const std::string& text, int size)>;
void engine_settextmeasure(TextMeasure measure);
double engine_fixedtextwidth(const std::string& text, int size);

// Removes the letters and host-font texts of a group (host_letterclear's work).
void engine_clearletters(const std::string& group);

} // namespace rg
