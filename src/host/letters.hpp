// Letters: the host's side of drawn text. Every character of a text drawn with letter
// sprites is one host object of class "Letter", kept under a letter group (a menu's name or
// a fixed group such as "timedmessage"), so that a menu move can clear, hide and show a
// whole group at once. A text drawn in the host font is one "Hud_customtext" object instead
// (host_drawtext), cleared, hidden and shown with the letters of its group.
//
// The "Letter" record, for the front ends that draw and list letters:
//   value 1   owner: 0 or -1 for free text, else the object id the letter belongs to
//   value 2   letter frame (its place in the letter sheet; also the record's direction)
//   value 3   visible index of the letter within its text (1 for the first character,
//             spaces counted), so a front end can tell where a space falls
//   value 4   credits style: 0 an ordinary letter, 1..4 a credits letter
//   value 5   sliding flag: the letter moves with its menu's slide
//   values 6, 7  the position it was given (x, y), relative to the owner when there is one
//   string 1  the character shown (UTF-8)
//   string 2  the letter group
//   flag 1    hidden with its group (host_letterhide); the record's visible is false then
//   display:  x, y the position on screen (the owner's position added); layer the draw
//             layer; display.colour the colour given by host_setcolour (none: the default)
#pragma once

#include "host/object.hpp"

#include <string>

namespace rg {

inline constexpr int LETTER_OWNER = 1;
inline constexpr int LETTER_FRAME = 2;
inline constexpr int LETTER_INDEX = 3;
inline constexpr int LETTER_CREDITS = 4;
inline constexpr int LETTER_SLIDING = 5;
inline constexpr int LETTER_X = 6;
inline constexpr int LETTER_Y = 7;
inline constexpr int LETTER_CHAR = 1;   // string
inline constexpr int LETTER_GROUP = 2;  // string
inline constexpr int LETTER_HIDDEN = 1; // flag

// One letter sprite showing a frame at (x, y) on a draw layer, in a group, belonging to the
// owner. Returns its object id (0 when none was made: a frame outside the sheet).
ObjectId host_letter(int frame, ObjectId owner, const std::string& group, double x, double y,
                     int layer, int sliding);
// The same for a credits style; visible index is the letter's place in its line.
ObjectId host_creditsletter(int frame, double x, double y, int layer, int credits, int visibleindex,
                            const std::string& group);
// Hide (0) or show (1) the letters and host-font texts of a group.
void host_letterhide(const std::string& group, int show);
// Remove the letters and host-font texts owned by an object (a button's label).
void host_buttonletterclear(ObjectId owner);
// Width in pixels of a text in the host font at a font size.
double host_gettextwidth(const std::string& text, int size);

} // namespace rg
