// UTF-8 text to letter frames: the frame of a character is its place in the letter sheet
// (lookup_table). Malformed bytes never stop a text: each becomes one frame-1 character and
// a developer alert.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rg {

// The frame of a code point in the letter sheet, nullopt when the sheet lacks it.
std::optional<int> letterframe(long codepoint);

// Frames the text drawing relies on by number.
inline constexpr int FRAME_MISSING = 1; // stands in for a character the sheet lacks
inline constexpr int FRAME_I = 8;
inline constexpr int FRAME_DOLLAR = 56;
inline constexpr int FRAME_SPACE = 57;
inline constexpr int FRAME_DOTTED_I = 157; // capital I with a dot (U+0130)

struct Utf8Step {
    std::optional<size_t> next; // position after the character; nullopt when the step failed
    long codepoint = 0;
    std::string error; // "invalid utf-8", "incomplete utf-8 seq" or "invalid utf-8 seq"
};

// One character of buf at the 0-based byte position pos. A lead byte above 0xF7, and a
// continuation byte where a character should begin, give "invalid utf-8"; a sequence cut off
// by the end of the text "incomplete utf-8 seq"; a lead followed by a byte outside 0x80..0xBF
// "invalid utf-8 seq". Overlong forms and surrogates are not checked: no frame has them.
Utf8Step utf8_dec(const std::string& buf, size_t pos = 0);

struct Decoded {
    std::vector<int> frames;
    bool invalid = false; // a byte failed or a character has no frame
};

// The frames of a text in order. A failed step raises host_alert with its error (unless
// quiet) and counts its first byte as one frame-1 character; decoding goes on at the next byte.
Decoded decode(const std::string& buf, bool quiet = false);

// For the host: the frames joined by "," (no spaces), and the invalid flag.
std::pair<std::string, bool> decode_korvo(const std::string& text);
// For the host: "[" + the frames joined by "," + "]".
std::string testdecode(const std::string& buf);

// The length in bytes of the longest prefix of text no longer than maxbytes that ends on a
// character boundary: a cut there never splits a UTF-8 sequence. A malformed byte counts as
// a character of its own.
size_t charboundary(const std::string& text, size_t maxbytes);

} // namespace rg
