// The reader of the level server's answers as the client receives them: the status line, the
// headers and the body (by its length, in chunks, or up to the end of the connection), all
// within limits, so that no server can make the game hold more than a few MiB however it
// answers. It takes bytes as they come and needs nothing but the standard library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rg {

struct HttpAnswerLimits {
    // The status line and the header block together (trailers of a chunked body included),
    // and their number of lines besides the status line.
    size_t headbytes = 16 << 10;
    size_t headlines = 64;
    size_t bodybytes = 4 << 20;
};

class HttpAnswerReader {
  public:
    enum class State { Reading, Done, Failed };

    explicit HttpAnswerReader(HttpAnswerLimits limits = {}) : limits_(limits) {}

    // Takes the next bytes of the connection; what follows a whole answer is ignored.
    State feed(std::string_view bytes);
    // The server closed the connection: an answer that gives no length ends here, any other
    // that is not whole yet fails.
    State finish();

    State state() const { return state_; }
    int status() const { return status_; }
    const std::string& body() const { return body_; }
    // Once failed: "too_large" past a limit, "bad_answer" for anything else; and a line
    // saying what was wrong.
    const std::string& error() const { return error_; }
    const std::string& why() const { return why_; }

  private:
    enum class Part { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };
    State fail(const char* error, std::string why);
    // Takes one whole line of the head or of the trailers.
    State headline(std::string_view line);
    State endhead();
    State chunksize(std::string_view line);
    // Moves bytes up to the next line feed, itself included, into line_; true when the line
    // is whole.
    bool takeline(std::string_view& bytes);

    HttpAnswerLimits limits_;
    State state_ = State::Reading;
    Part part_ = Part::Head;
    std::string line_;
    size_t headbytes_ = 0, headlines_ = 0;
    bool statusline_ = false;
    int status_ = 0;
    bool chunked_ = false;
    bool haslength_ = false;
    size_t length_ = 0; // the announced length, or what is left of the current chunk
    std::string body_;
    std::string error_, why_;
};

} // namespace rg
