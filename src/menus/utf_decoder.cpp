/*
 * Reads text one character at a time and looks each code point up in a map built on the first
 * lookup and kept from then on. Decoding and cutting share the same single-step reader and both
 * move one byte past a failure, so they agree on where characters begin.
 */
#include "menus/utf_decoder.hpp"

#include "host/host.hpp"
#include "level/values.hpp"

#include <unordered_map>

namespace rg {

namespace {

// Built once from the letter sheet's order.
const std::unordered_map<long, int>& framemap() {
    static const std::unordered_map<long, int> map = [] {
        std::unordered_map<long, int> m;
        // emplace keeps the first entry, so a code point listed twice gets its lower index.
        for (size_t i = 0; i < lookup_table.size(); ++i)
            m.emplace(lookup_table[i], static_cast<int>(i));
        return m;
    }();
    return map;
}

// Plain char may be signed: 0xC3 would then be negative and pass the ASCII test.
unsigned char byteat(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

} // namespace

std::optional<int> letterframe(long codepoint) {
    const auto& m = framemap();
    auto it = m.find(codepoint);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

Utf8Step utf8_dec(const std::string& buf, size_t pos) {
    if (pos >= buf.size()) return {std::nullopt, 0, "incomplete utf-8 seq"};
    const unsigned char b = byteat(buf, pos);
    if (b <= 0x7F) return {pos + 1, b, ""};
    // A continuation byte begins no character: taken as a lead it would swallow the bytes
    // after it without a word of warning.
    if (b <= 0xBF || b > 0xF7) return {std::nullopt, 0, "invalid utf-8"};
    size_t count = 0;
    long value = 0;
    if (b <= 0xDF) {
        count = 1;
        value = b - 0xC0;
    } else if (b <= 0xEF) {
        count = 2;
        value = b - 0xE0;
    } else {
        count = 3;
        value = b - 0xF0;
    }
    // pos + count is the last byte of the sequence, so this test must come before the loop reads
    // that far.
    if (pos + count >= buf.size()) return {std::nullopt, 0, "incomplete utf-8 seq"};
    for (size_t i = 1; i <= count; ++i) {
        const unsigned char c = byteat(buf, pos + i);
        if (c < 0x80 || c > 0xBF) return {std::nullopt, 0, "invalid utf-8 seq"};
        // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 41 =
        // 233, U+00E9.
        value = value * 64 + (c % 64);
    }
    return {pos + 1 + count, value, ""};
}

Decoded decode(const std::string& buf, bool quiet) {
    Decoded out;
    out.frames.reserve(buf.size());
    size_t pos = 0;
    while (pos < buf.size()) {
        const Utf8Step step = utf8_dec(buf, pos);
        if (!step.next) {
            if (!quiet) host_alert(step.error);
            out.frames.push_back(FRAME_MISSING);
            out.invalid = true;
            // Only one byte is skipped, so a good character after a bad lead survives. E2 82 at
            // the end of a text gives two missing frames, one per byte.
            ++pos;
            continue;
        }
        const auto frame = letterframe(step.codepoint);
        out.frames.push_back(frame.value_or(FRAME_MISSING));
        if (!frame) out.invalid = true;
        pos = *step.next;
    }
    return out;
}

namespace {

std::string joinframes(const std::vector<int>& frames) {
    std::string out;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(frames[i]);
    }
    return out;
}

} // namespace

// uncalled: a host query on the letter frames of a text.
std::pair<std::string, bool> decode_korvo(const std::string& text) {
    const Decoded d = decode(text);
    return {joinframes(d.frames), d.invalid};
}

// uncalled: a host query on the letter frames of a text.
std::string testdecode(const std::string& buf) {
    return "[" + joinframes(decode(buf).frames) + "]";
}

// For "a" followed by C3 A9 and a limit of 2, the second character would end at 3, so the result
// is 1.
size_t charboundary(const std::string& text, size_t maxbytes) {
    if (maxbytes >= text.size()) return text.size();
    size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Step step = utf8_dec(text, pos);
        const size_t next = step.next ? *step.next : pos + 1;
        if (next > maxbytes) break;
        pos = next;
    }
    return pos;
}

} // namespace rg
