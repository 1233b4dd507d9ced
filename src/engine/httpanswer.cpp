/*
 * Turns an HTTP/1.x answer that arrives in pieces of any size into a status and a body, or into an
 * error code with a reason. feed() drives a state machine: line parts gather in line_ until a line
 * feed, then go to headline() or chunksize(), while body bytes go straight to body_. endhead()
 * picks how the body is delimited once the blank line comes, and finish() settles the case where
 * only the closed connection can end it. Once state_ leaves Reading, neither feed() nor finish()
 * changes anything.
 */
#include "engine/httpanswer.hpp"

#include <algorithm>
#include <cctype>

namespace rg {

namespace {

// A chunk's size line: the hex size, perhaps its extensions.
constexpr size_t CHUNK_LINE_BYTES = 256;

// Compares without regard to case, as header names require. The sizes are compared first because
// std::equal reads as many characters of b as a has, and the casts keep negative chars out of
// std::tolower, where they are undefined.
bool sameword(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool tokenchar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "HTTP/1.x NNN" and an optional reason; the status, or 0.
int statusof(std::string_view line) {
    // The size test comes first so that the fixed positions up to 11 can be read: "HTTP/1.1 200"
    // is exactly 12 characters, with the status at 9 to 11.
    if (line.size() < 12 || line.substr(0, 7) != "HTTP/1." ||
        !std::isdigit(static_cast<unsigned char>(line[7])) || line[8] != ' ')
        return 0;
    int status = 0;
    for (size_t i = 9; i < 12; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return 0;
        status = status * 10 + (line[i] - '0');
    }
    // A fourth digit is refused here, so "HTTP/1.1 2000" does not pass as 200.
    if (line.size() > 12 && line[12] != ' ') return 0;
    return status >= 100 ? status : 0;
}

} // namespace

// Drops the partial line and the body received so far, so a failed answer never shows half a body;
// status_ keeps its value.
HttpAnswerReader::State HttpAnswerReader::fail(const char* error, std::string why) {
    state_ = State::Failed;
    error_ = error;
    why_ = std::move(why);
    line_.clear();
    body_.clear();
    return state_;
}

// A line may span several feeds: without a line feed, all the bytes are consumed and line_ keeps
// them for the next call. The caller must empty line_ after a true result, or the next line would
// be appended to this one.
bool HttpAnswerReader::takeline(std::string_view& bytes) {
    const size_t end = bytes.find('\n');
    const size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
    line_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    return end != std::string_view::npos;
}

HttpAnswerReader::State HttpAnswerReader::feed(std::string_view bytes) {
    while (state_ == State::Reading && !bytes.empty()) {
        switch (part_) {
        case Part::Head:
        case Part::Trailers: {
            const size_t before = line_.size();
            const bool whole = takeline(bytes);
            // Counts just the newly added bytes, so a split line is not counted twice: "HTTP/1.1
            // 2" adds 10, then "00 OK" with its CR and LF adds 7, 17 in all. The limit is tested
            // before the line is whole, so a line that never ends still fails.
            headbytes_ += line_.size() - before;
            if (headbytes_ > limits_.headbytes)
                return fail("too_large", "the answer's headers are over " +
                                             std::to_string(limits_.headbytes >> 10) + " KiB");
            if (!whole) break;
            std::string line = std::move(line_);
            line_.clear();
            line.pop_back();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The result can be dropped, since the loop condition reads state_ again.
            headline(line);
            break;
        }
        case Part::ChunkSize:
        case Part::ChunkEnd: {
            const bool whole = takeline(bytes);
            // ChunkEnd shares this limit; the size includes the line ending and is tested even
            // while the line is incomplete.
            if (line_.size() > CHUNK_LINE_BYTES)
                return fail("bad_answer", "a chunk of the answer has no size line");
            if (!whole) break;
            std::string line = std::move(line_);
            line_.clear();
            line.pop_back();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (part_ == Part::ChunkSize) {
                chunksize(line);
            } else if (!line.empty()) {
                return fail("bad_answer", "a chunk of the answer is longer than its size");
            } else {
                part_ = Part::ChunkSize;
            }
            break;
        }
        case Part::Body:
        case Part::ChunkData: {
            // length_ counts down in both bounded cases and is never 0 on entry: endhead() and
            // chunksize() deal with zero lengths themselves. Otherwise the body runs until
            // finish(), and the limit below is what stops it growing.
            const bool bounded = haslength_ || part_ == Part::ChunkData;
            const size_t take = bounded ? std::min(bytes.size(), length_) : bytes.size();
            if (body_.size() + take > limits_.bodybytes)
                return fail("too_large", "the answer is over " +
                                             std::to_string(limits_.bodybytes >> 20) + " MiB");
            body_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (!bounded) break;
            length_ -= take;
            if (length_ > 0) break;
            if (part_ == Part::ChunkData)
                part_ = Part::ChunkEnd;
            else
                state_ = State::Done;
            break;
        }
        }
    }
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::finish() {
    if (state_ != State::Reading) return state_;
    // Only a body without a length may end this way. A chunked one never enters Part::Body, so a
    // cut between chunks, or before the last blank line, fails.
    if (part_ == Part::Body && !haslength_) {
        state_ = State::Done;
        return state_;
    }
    return fail("bad_answer", "the server closed the connection before its answer was whole");
}

HttpAnswerReader::State HttpAnswerReader::headline(std::string_view line) {
    if (part_ == Part::Head && !statusline_) {
        status_ = statusof(line);
        if (status_ == 0) return fail("bad_answer", "the answer has no HTTP status line");
        statusline_ = true;
        return state_;
    }
    if (line.empty()) {
        if (part_ == Part::Trailers) {
            state_ = State::Done;
            return state_;
        }
        return endhead();
    }
    // Blank lines are not counted, and an interim answer does not reset the count: with a limit of
    // 64, the 65th header line fails.
    if (++headlines_ > limits_.headlines)
        return fail("too_large",
                    "the answer has more than " + std::to_string(limits_.headlines) + " headers");
    const size_t colon = line.find(':');
    // A space is not a token character, so a folded continuation line or a space before the colon
    // is refused too.
    if (colon == 0 || colon == std::string_view::npos ||
        !std::all_of(line.begin(), line.begin() + static_cast<long>(colon), tokenchar))
        return fail("bad_answer", "the answer has a header line that does not read");
    // Trailers are checked for form and then dropped, so a Content-Length there cannot alter the
    // framing of a body already read.
    if (part_ == Part::Trailers) return state_;
    const std::string_view name = line.substr(0, colon), value = trim(line.substr(colon + 1));
    if (sameword(name, "Content-Length")) {
        // std::stoull throws on empty or overflowing input; these checks rule out both, as 18
        // digits stay below 2^63.
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return fail("bad_answer", "the answer's length does not read");
        const size_t length = std::stoull(std::string(value));
        // A repeated header with the same length is accepted; just a differing one fails.
        if (haslength_ && length != length_)
            return fail("bad_answer", "the answer gives two lengths");
        if (length > limits_.bodybytes)
            return fail("too_large",
                        "the answer is over " + std::to_string(limits_.bodybytes >> 20) + " MiB");
        haslength_ = true;
        length_ = length;
    } else if (sameword(name, "Transfer-Encoding")) {
        // The game asks for no compression: chunks are the only coding it takes.
        if (!sameword(value, "chunked"))
            return fail("bad_answer", "the answer comes in a coding the game does not read");
        chunked_ = true;
    }
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::endhead() {
    if (status_ < 200) {
        // An interim answer (100 Continue): the real one follows, within the same limits.
        if (status_ == 101) return fail("bad_answer", "the server switched protocols");
        // part_ stays Head, so the next line is read as a new status line. The framing flags are
        // cleared lest the interim headers decide how the real body is read; headbytes_ and
        // headlines_ carry on.
        statusline_ = false;
        haslength_ = chunked_ = false;
        return state_;
    }
    if (chunked_ && haslength_) return fail("bad_answer", "the answer gives a length and chunks");
    // These answers have no body, so they end at the blank line. Without this, a 204 with no
    // length would stay in Reading until the connection closed.
    if (status_ == 204 || status_ == 304 || (haslength_ && length_ == 0)) {
        state_ = State::Done;
        return state_;
    }
    part_ = chunked_ ? Part::ChunkSize : Part::Body;
    return state_;
}

HttpAnswerReader::State HttpAnswerReader::chunksize(std::string_view line) {
    // Extensions after a semicolon are cut off; with none, find() gives npos and the whole line is
    // kept. "1A;x=1" leaves "1A", which is 1 * 16 + 10 = 26 bytes. Eight digits at most keep the
    // size within 32 bits.
    const std::string_view digits = trim(line.substr(0, line.find(';')));
    if (digits.empty() || digits.size() > 8)
        return fail("bad_answer", "a chunk of the answer has no size line");
    size_t size = 0;
    for (char c : digits) {
        const int d = hexdigit(c);
        if (d < 0) return fail("bad_answer", "a chunk of the answer has no size line");
        size = size * 16 + static_cast<size_t>(d);
    }
    // The zero chunk ends the data but not the answer: Done comes with the blank line after any
    // trailers.
    if (size == 0) {
        part_ = Part::Trailers;
        return state_;
    }
    // Tests the announced size on top of the chunks already held, so an oversized chunk fails
    // before its data is read.
    if (body_.size() + size > limits_.bodybytes)
        return fail("too_large",
                    "the answer is over " + std::to_string(limits_.bodybytes >> 20) + " MiB");
    length_ = size;
    part_ = Part::ChunkData;
    return state_;
}

} // namespace rg
