// The headless run's text helpers.
#include "engine/run.hpp"

#include <gtest/gtest.h>

namespace rg {
namespace {

// Well-formed UTF-8 passes unchanged; each byte outside a well-formed sequence becomes one
// U+FFFD.
TEST(ValidUtf8, ReplacesEachByteOutsideAWellFormedSequence) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"rock", "rock"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"\xFF", R},
        {"a\xC3", "a" + R},                  // cut short at the end
        {"\xC3(", R + "("},                  // a lead byte without its continuation
        {"\x80x", R + "x"},                  // a lone continuation byte
        {"\xC0\xAF", R + R},                 // overlong
        {"\xE0\x80\xAF", R + R + R},         // overlong
        {"\xED\xA0\x80", R + R + R},         // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R}, // above U+10FFFF
        {"\xE2\x82", R + R},                 // three bytes cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validutf8(c.in), c.out) << c.in;
}

} // namespace
} // namespace rg
