// One HTTP/1.1 request to the level server through libcurl (TLS for https), with one total
// deadline from the name lookup to the last byte of the answer (the headers included: a server
// that sends a byte every few seconds is given up on at the deadline), the answer's headers and
// body capped, and a flag that ends the request at once when the player no longer waits for it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace rg {

// What an answer may hold, so that no server can make the game hold more than a few MiB however
// it answers.
struct HttpAnswerLimits {
    // The status line and the header block together (interim answers and trailers of a chunked
    // body included), and their number of lines besides the status line.
    size_t headbytes = 16 << 10;
    size_t headlines = 64;
    size_t bodybytes = 4 << 20;
};

struct HttpCall {
    std::string host; // a name, an IPv4 address or an IPv6 address without its brackets
    int port = 80;
    // Over TLS, the server's certificate checked against the system's authorities and the
    // host.
    bool tls = false;
    std::string method = "GET", path = "/", body;
    std::string contenttype; // sent with a body
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds connect_timeout{3000};
    HttpAnswerLimits limits;
    const std::atomic<bool>* cancelled = nullptr;
};

struct HttpOutcome {
    // "" when an answer came whole; else "refused", "timeout", "too_large", "bad_answer",
    // "bad_server" (the name has no address) or "cancelled"; `why` says what happened.
    std::string error, why;
    int status = 0;
    std::string body;
};

HttpOutcome http_call(const HttpCall& call);

} // namespace rg
