// The level server's HTTP/1.1 front: one event loop reads every connection without blocking,
// so no client, slow or many, keeps the others from being served. A request has a total
// deadline to arrive whole, an address has a cap on its open connections, the header block
// and every body (chunked or not) are cut off at their limits, and each answer goes out in
// one write with TCP_NODELAY. Whole requests are handed to a few worker threads.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace rg {

struct HttpLimits {
    int backlog = 4096;                       // pending connections the system queues
    int connections = 4000;                   // open connections in all
    int per_address = 32;                     // open connections of one client address
    std::chrono::milliseconds request{10000}; // first byte to whole request
    std::chrono::milliseconds idle{5000};     // a kept-open connection waiting for a request
    std::chrono::milliseconds write{10000};   // an answer the client does not read
    size_t target_bytes = 8192;               // the request line's path and query
    size_t header_bytes = 16384;              // the whole header block
    size_t headers = 64;                      // header lines
    size_t body_bytes = 1 << 20;              // a body, chunked or not
    int requests_per_connection = 1000;
    int workers = 4;
};

// Fills the answer of a whole request: status, body and content type. `matches` is empty; the
// handler fills it when it routes.
using HttpHandler = std::function<void(httplib::Request&, httplib::Response&)>;

// The answer to give a request that the front refuses itself (a status the handler never
// sees: 408, 413, 414, 431, 400 for a malformed request, 429/503 over the caps).
using HttpRefusal = std::function<std::string(int status)>;

class HttpFront {
  public:
    HttpFront(HttpLimits limits, HttpHandler handler, HttpRefusal refusal);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; port 0 picks a free one. False with error set when it cannot.
    bool listen(const std::string& host, int port, int& bound, std::string& error);
    // Serves until stop(); false when the loop could not start.
    bool run();
    // From any thread.
    void stop();

  private:
    struct Impl;
    Impl* impl_;
};

// "HTTP/1.1 STATUS REASON" and the headers of an answer of this body, and the body.
std::string httpanswer(int status, const std::string& contenttype, const std::string& body,
                       bool keepalive);

} // namespace rg
