// The UTF-8 step and the decoding of texts into letter frames.
#include "menus/utf_decoder.hpp"

#include "fixture.hpp"
#include "level/values.hpp"

namespace rg {
namespace {

// Tests the decoder in layers: one UTF-8 step, whole texts turned into frame numbers, the joined
// string forms, the code point table, and the cutting of a text at a character boundary. Most
// tests are tables of cases, each with a label that is printed on failure. Errors show up twice,
// as an invalid flag in the result and as a host alert, and the alerts are read from the recorded
// calls since the mark.
class DecoderTest : public GameTest {
  protected:
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_alert") out.push_back(c.text(0));
        return out;
    }
    void SetUp() override {
        GameTest::SetUp();
        mark = engine().calls.mark();
    }
    size_t mark = 0;
};

TEST_F(DecoderTest, TheStepReadsOneCharacterOrSaysWhatIsWrong) {
    struct Case {
        std::string what, text;
        size_t pos;
        std::optional<size_t> next;
        long codepoint;
        std::string error;
    };
    // The next position is the index after the character. In "x\xE2\x80\x99" the step at 1 takes
    // three bytes and gives 4; the bits 2, 0 and 0x19 join to 0x2019. On an error there is no next
    // position, and the message says whether bytes are lacking, a continuation is wrong or the
    // first byte cannot start a character.
    const Case cases[] = {
        {"ascii", "ab", 1, 2, 'b', ""},
        {"two bytes", "\xC3\xA4", 0, 2, 0xE4, ""},
        {"three bytes", "x\xE2\x80\x99", 1, 4, 0x2019, ""},
        {"four bytes", "\xF0\x9F\xA4\xA3", 0, 4, 0x1F923, ""},
        {"cut two-byte", "a\xC3", 1, std::nullopt, 0, "incomplete utf-8 seq"},
        {"cut four-byte", "\xF0\x9F\xA4", 0, std::nullopt, 0, "incomplete utf-8 seq"},
        {"bad continuation",
         "\xC3"
         "a",
         0, std::nullopt, 0, "invalid utf-8 seq"},
        {"lead above F7", "\xF8\x80\x80\x80", 0, std::nullopt, 0, "invalid utf-8"},
        {"byte FF", "\xFF", 0, std::nullopt, 0, "invalid utf-8"},
        {"stray continuation", "\x80\x80", 0, std::nullopt, 0, "invalid utf-8"},
        {"past the end", "a", 1, std::nullopt, 0, "incomplete utf-8 seq"},
    };
    for (const Case& c : cases) {
        const Utf8Step s = utf8_dec(c.text, c.pos);
        EXPECT_EQ(s.next, c.next) << c.what;
        EXPECT_EQ(s.error, c.error) << c.what;
        // The code point has a meaning only when the step succeeded.
        if (c.next) {
            EXPECT_EQ(s.codepoint, c.codepoint) << c.what;
        }
    }
}

TEST_F(DecoderTest, DecodingMapsCharactersToFramesAndMarksWhatTheSheetLacks) {
    struct Case {
        std::string what, text;
        std::vector<int> frames;
        bool invalid;
        std::vector<std::string> alerts;
    };
    // The letters a to z are frames 0 to 25 and the digits follow from 26. What cannot be shown
    // becomes frame 1, which is also the frame of "b", so only the invalid flag tells them apart.
    // A well-formed character that the sheet lacks sets the flag without an alert; malformed bytes
    // raise one each. After a bad lead byte decoding goes on at the next byte: "\xC3z" gives 1 for
    // the lead and 25 for the z.
    const Case cases[] = {
        {"letters and digits", "az09", {0, 25, 26, 35}, false, {}},
        {"space and dollar", " $", {57, 56}, false, {}},
        {"capitals", "AZ", {179, 204}, false, {}},
        {"two-byte letters", "\xC3\xA4\xC3\xB6", {64, 65}, false, {}},
        {"dotted capital I", "\xC4\xB0", {157}, false, {}},
        {"four-byte sign", "\xF0\x9F\xA4\xA3", {50}, false, {}},
        {"cyrillic", "\xD0\xB0\xD0\xAF", {118, 251}, false, {}},
        {"missing from the sheet", "a\xE2\x82\xAC", {0, 1}, true, {}},
        {"hash has no frame", "#", {1}, true, {}},
        {"cut at the end", "a\xC3", {0, 1}, true, {"incomplete utf-8 seq"}},
        {"bad continuation", "\xC3z", {1, 25}, true, {"invalid utf-8 seq"}},
        {"stray continuations",
         "\x80\x80"
         "a",
         {1, 1, 0},
         true,
         {"invalid utf-8", "invalid utf-8"}},
        {"lead above F7",
         "\xF9"
         "b",
         {1, 1},
         true,
         {"invalid utf-8"}},
        {"empty", "", {}, false, {}},
    };
    for (const Case& c : cases) {
        // A new mark for each case, or the alerts of earlier cases would be counted again.
        mark = engine().calls.mark();
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.frames, c.frames) << c.what;
        EXPECT_EQ(d.invalid, c.invalid) << c.what;
        EXPECT_EQ(alerts(), c.alerts) << c.what;
    }
}

TEST_F(DecoderTest, QuietDecodingRaisesNoAlert) {
    // The second argument silences the alert only; the frame and the invalid flag stay as they
    // are.
    const Decoded d = decode("\xC3", true);
    EXPECT_EQ(d.frames, std::vector<int>{1});
    EXPECT_TRUE(d.invalid);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(DecoderTest, TheHostsFormsJoinTheFrames) {
    EXPECT_EQ(testdecode("ab"), "[0,1]");
    EXPECT_EQ(testdecode(""), "[]");
    // This form has no brackets and returns the invalid flag beside the frames.
    EXPECT_EQ(decode_korvo("a b"), std::make_pair(std::string("0,57,1"), false));
    EXPECT_EQ(decode_korvo("\xE2\x82\xAC"), std::make_pair(std::string("1"), true));
}

TEST_F(DecoderTest, EverySheetCodePointHasItsOwnFrame) {
    // A code point listed twice would fail here, since a lookup can return only one of its two
    // indexes.
    for (size_t i = 0; i < lookup_table.size(); ++i)
        EXPECT_EQ(letterframe(lookup_table[i]), static_cast<int>(i)) << i;
    EXPECT_EQ(letterframe(0x20AC), std::nullopt);
    EXPECT_EQ(letterframe(-5), std::nullopt);
}

TEST_F(DecoderTest, ACharacterBoundaryNeverSplitsASequence) {
    const std::string text = "a\xC3\xA4\xE2\x80\x99z"; // a, a-umlaut, quote, z
    // The characters start at bytes 0, 1, 3 and 6 and the text ends at 7. A limit inside a
    // character falls back to its start, so 5 gives 3, and a limit past the end gives the length.
    const std::vector<std::pair<size_t, size_t>> cuts = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3},
                                                         {5, 3}, {6, 6}, {7, 7}, {99, 7}};
    for (const auto& [max, want] : cuts)
        EXPECT_EQ(charboundary(text, max), want) << max;
    // A malformed byte is a character of its own.
    EXPECT_EQ(charboundary("\x80\x80z", 1), 1u);
}

} // namespace
} // namespace rg
