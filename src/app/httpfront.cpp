/*
 * Runs an epoll loop on the thread that calls run(), which alone uses the connection table, while
 * worker threads call the handler. Bytes go from readable() to take(), which parses a request and
 * queues a job; a worker turns it into answer text, adds that to the done list and wakes the loop,
 * and finished() sends it through flush(). The front's own refusals skip the workers and go from
 * refuse() straight to flush(). Jobs and answers carry a connection id, not a descriptor, because
 * the system reuses descriptor numbers. listen() must succeed before run(), since the loop watches
 * the socket it opens.
 */
#include "app/httpfront.hpp"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace rg {

namespace {

using Clock = std::chrono::steady_clock;

// A code without a case gets a placeholder word, so the status line keeps its three parts.
const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Changes ASCII letters only, whatever the locale. Header values go through it before they are
// compared, so "Keep-Alive" matches "keep-alive".
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Strips spaces and tabs at both ends; a string of nothing else comes out empty, since b stops at
// a.
std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// A decimal length of digits only ("-5", "+5", "5x" and "" are none).
std::optional<size_t> decimal(const std::string& s, size_t limit) {
    if (s.empty()) return std::nullopt;
    size_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        // v is at most limit before this step, so with a limit of 1048576 the product cannot
        // overflow, however many digits the header holds.
        v = v * 10 + static_cast<size_t>(c - '0');
        if (v > limit) return limit + 1; // over the limit, however far
    }
    return v;
}

// What came of looking at the bytes of a connection so far.
enum class Parse { More, Whole, Refuse };

// One client socket and its place in the cycle of reading, waiting for a worker, sending and
// perhaps draining. Only the loop thread uses it, so it needs no lock.
struct Connection {
    int fd = -1;
    std::string address;
    std::string in;        // bytes read and not yet taken by a request
    std::string out;       // answer bytes not yet sent
    bool busy = false;     // a worker holds its request
    bool closing = false;  // close once out is sent
    bool draining = false; // answer sent; what the client still sends is read and dropped
    size_t drained = 0;
    bool started = false; // the first byte of a request came
    // Its meaning follows the state: the first byte or next request is due, the whole request is
    // due, the answer must be read, or draining ends. It is not checked while busy.
    Clock::time_point deadline;
    int served = 0;
    // The request being read.
    size_t headerend = 0; // bytes of the header block, once whole
    // Filled by readhead() and then given its body. It is kept here between reads, so a head that
    // has been parsed is not parsed again.
    httplib::Request req;
    bool chunked = false;
    size_t length = 0;   // Content-Length
    size_t chunkpos = 0; // chunked: where decoding stands in `in`
    bool keepalive = true;
};

// A whole request on its way to a worker. It owns its data, so the connection may close while the
// worker is still busy with it.
struct Job {
    unsigned long long id;
    httplib::Request req;
    bool keepalive;
};

// An answer on its way back to the loop, already in wire form; keepalive is repeated here because
// the loop decides from it whether to close.
struct Done {
    unsigned long long id;
    std::string answer;
    bool keepalive;
};

} // namespace

// State of the front. The connection maps and nextid belong to the loop thread; jobs is guarded by
// jobsmutex and done by donemutex, and these two queues are how the loop and the workers exchange
// requests and answers.
struct HttpFront::Impl {
    HttpLimits limits;
    HttpHandler handler;
    HttpRefusal refusal;
    int listenfd = -1, epollfd = -1, wakefd = -1;
    std::atomic<bool> stopping{false};
    unsigned long long nextid = 1;
    std::unordered_map<unsigned long long, Connection> conns;
    std::unordered_map<int, unsigned long long> byfd;
    std::map<std::string, int> peraddress;

    std::mutex jobsmutex;
    std::condition_variable jobsready;
    std::deque<Job> jobs;
    std::mutex donemutex;
    std::vector<Done> done;
    std::vector<std::thread> workers;

    // Closes what is still open. The workers must have ended by then, as they write to wakefd;
    // loop() joins them before it returns.
    ~Impl() {
        for (auto& [id, c] : conns)
            ::close(c.fd);
        for (int fd : {listenfd, epollfd, wakefd})
            if (fd >= 0) ::close(fd);
    }

    // Adds one to the eventfd counter, which makes epoll_wait return. Several wakes may merge into
    // one event, which is enough because finished() takes the whole done list.
    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakefd, &one, sizeof one);
    }

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsmutex);
                jobsready.wait(lock, [&] { return stopping || !jobs.empty(); });
                // The wait also ends on stopping, but a worker leaves only when the queue is
                // empty, so jobs already queued are still handled.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            httplib::Response res;
            // Runs with no lock held, so a slow handler occupies its own worker but blocks neither
            // the loop nor the others.
            handler(job.req, res);
            const std::string type = res.get_header_value("Content-Type");
            std::lock_guard lock(donemutex);
            done.push_back(
                {job.id, httpanswer(res.status, type, res.body, job.keepalive), job.keepalive});
            wake();
        }
    }

    // Registers a descriptor or replaces its event set. The events are level-triggered: data left
    // unread is reported again on the next wait.
    void watch(int fd, uint32_t events, bool add) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        ::epoll_ctl(epollfd, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev);
    }

    // Takes a connection out of every table and closes its socket; an unknown id is ignored.
    // References to that connection are dead afterwards, so callers return or move on at once.
    void closeconn(unsigned long long id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        Connection& c = it->second;
        ::epoll_ctl(epollfd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        byfd.erase(c.fd);
        // An address with no open connection loses its entry, so the map does not grow with every
        // client ever seen.
        if (--peraddress[c.address] <= 0) peraddress.erase(c.address);
        // Comes last because c refers to the element erased here.
        conns.erase(it);
    }

    // Sends what it can; true while the connection stays.
    bool flush(unsigned long long id) {
        // Adding other connections to an unordered_map leaves this reference valid; only
        // closeconn() ends it.
        Connection& c = conns.at(id);
        while (!c.out.empty()) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket's buffer is full. The unsent rest stays in out, and EPOLLOUT brings
                // the loop back here once there is room.
                watch(c.fd, EPOLLIN | EPOLLOUT, false);
                return true;
            }
            if (n <= 0) {
                closeconn(id);
                return false;
            }
            // A send may take only part of the text; dropping just the n bytes sent lets the next
            // round go on from there.
            c.out.erase(0, static_cast<size_t>(n));
        }
        if (c.closing) {
            // A client still sending a refused body reads the answer before the close: its
            // bytes are dropped for a short while, then the connection goes.
            ::shutdown(c.fd, SHUT_WR);
            c.draining = true;
            c.in.clear();
            c.deadline = Clock::now() + std::min(limits.write, std::chrono::milliseconds(2000));
            watch(c.fd, EPOLLIN, false);
            return true;
        }
        watch(c.fd, EPOLLIN, false);
        return true;
    }

    // Answers the front's own refusal and closes after it.
    void refuse(unsigned long long id, int status) {
        // The connection may be gone when this returns, since flush() closes it on a send error.
        // Callers therefore touch nothing of it afterwards.
        Connection& c = conns.at(id);
        c.out += refusal(status);
        c.closing = true;
        c.deadline = Clock::now() + limits.write;
        flush(id);
    }

    // Takes every pending connection in one go. Those over a cap are accepted and registered too,
    // so that they can be told why by an ordinary refusal.
    void acceptall() {
        for (;;) {
            sockaddr_storage sa{};
            socklen_t len = sizeof sa;
            const int fd = ::accept4(listenfd, reinterpret_cast<sockaddr*>(&sa), &len,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return; // EAGAIN, or out of descriptors until some close
            char host[NI_MAXHOST] = "";
            ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST);
            int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            const unsigned long long id = nextid++;
            Connection& c = conns[id];
            c.fd = fd;
            c.address = host;
            // Until the first byte comes the new connection counts as idle; take() then sets the
            // deadline for the request.
            c.deadline = Clock::now() + limits.idle;
            byfd[fd] = id;
            // Must come before any refusal, because flush() modifies the epoll entry, which has to
            // exist by then.
            watch(fd, EPOLLIN, true);
            // The new connection is already counted, so with a cap of 32 the 33rd from one address
            // gets 429. A refused one counts until it is closed.
            const int open = ++peraddress[c.address];
            if (open > limits.per_address)
                refuse(id, 429);
            else if (static_cast<int>(conns.size()) > limits.connections)
                refuse(id, 503);
        }
    }

    // The request line and the headers, once the block is whole.
    Parse readhead(Connection& c, int& status) {
        const size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            const size_t line = c.in.find("\r\n");
            // Without the end of the block, an overlong first line is refused early. The 32 extra
            // bytes leave room for the method, the spaces and the version: with 8192 target bytes
            // the line may reach 8224.
            if ((line == std::string::npos ? c.in.size() : line) > limits.target_bytes + 32) {
                status = 414;
                return Parse::Refuse;
            }
            // The status matters only when the block is too large; on More the caller ignores it.
            status = 431;
            return c.in.size() > limits.header_bytes ? Parse::Refuse : Parse::More;
        }
        c.headerend = end + 4;
        size_t pos = c.in.find("\r\n");
        const std::string first = c.in.substr(0, pos);
        // The first and last spaces bound the target: in "GET /a HTTP/1.1" a is 3 and b is 6,
        // giving "/a" and "HTTP/1.1". With no space, or just one, the line is refused.
        const size_t a = first.find(' '), b = first.rfind(' ');
        status = 400;
        if (a == std::string::npos || b == a) return Parse::Refuse;
        const std::string target = first.substr(a + 1, b - a - 1);
        const std::string version = first.substr(b + 1);
        if (target.size() > limits.target_bytes) {
            status = 414;
            return Parse::Refuse;
        }
        if (end + 4 > limits.header_bytes) {
            status = 431;
            return Parse::Refuse;
        }
        if (version != "HTTP/1.1" && version != "HTTP/1.0") return Parse::Refuse;
        if (target.empty() || target[0] != '/') return Parse::Refuse;
        httplib::Request req;
        req.method = first.substr(0, a);
        req.version = version;
        req.target = target;
        const size_t q = target.find('?');
        // The path is percent-decoded with the query cut off first, so an encoded question mark
        // stays part of the path. The false leaves a plus sign as it is.
        req.path = httplib::detail::decode_url(target.substr(0, q), false);
        if (q != std::string::npos)
            httplib::detail::parse_query_text(target.substr(q + 1), req.params);
        req.remote_addr = c.address;
        size_t count = 0;
        // pos stands on the line break before the next header, and end on the break after the last
        // one. The loop stops when they meet, at once if there are no headers.
        while (pos + 2 < end + 2) {
            const size_t next = c.in.find("\r\n", pos + 2);
            const std::string line = c.in.substr(pos + 2, next - pos - 2);
            pos = next;
            if (line.empty()) break;
            if (++count > limits.headers) {
                status = 431;
                return Parse::Refuse;
            }
            const size_t colon = line.find(':');
            // A line without a colon, or with an empty name, refuses the whole request with the
            // 400 set above.
            if (colon == std::string::npos || colon == 0) return Parse::Refuse;
            req.headers.emplace(line.substr(0, colon), trim(line.substr(colon + 1)));
        }
        // HTTP/1.1 stays open unless the client says close; HTTP/1.0 closes unless it says
        // keep-alive.
        c.keepalive =
            lower(req.get_header_value("Connection")) != "close" &&
            (version == "HTTP/1.1" || lower(req.get_header_value("Connection")) == "keep-alive");
        const std::string te = lower(req.get_header_value("Transfer-Encoding"));
        const bool haslength = req.has_header("Content-Length");
        c.chunked = false;
        c.length = 0;
        if (!te.empty()) {
            // Chunked is the one transfer coding taken. Together with a Content-Length there would
            // be two answers to where the body ends, so that is refused.
            if (te != "chunked" || haslength) return Parse::Refuse;
            c.chunked = true;
            c.chunkpos = c.headerend;
        } else if (haslength) {
            // Repeated lengths are refused even when they agree, so one value alone sets the end
            // of the body.
            if (req.get_header_value_count("Content-Length") != 1) return Parse::Refuse;
            const auto n = decimal(req.get_header_value("Content-Length"), limits.body_bytes);
            if (!n) return Parse::Refuse;
            if (*n > limits.body_bytes) {
                status = 413;
                return Parse::Refuse;
            }
            c.length = *n;
        }
        c.req = std::move(req);
        return Parse::Whole;
    }

    // Decodes the chunks that have come whole; the body grows in req.body.
    Parse readchunks(Connection& c, int& status) {
        for (;;) {
            // chunkpos moves only past whole chunks, so a later call with more bytes resumes at
            // the first unfinished one.
            const size_t eol = c.in.find("\r\n", c.chunkpos);
            if (eol == std::string::npos) {
                status = 400;
                // A size line is short; more than 64 bytes without a line break are refused
                // instead of waited on.
                return c.in.size() - c.chunkpos > 64 ? Parse::Refuse : Parse::More;
            }
            std::string size = c.in.substr(c.chunkpos, eol - c.chunkpos);
            if (const size_t semi = size.find(';'); semi != std::string::npos) size.resize(semi);
            size = trim(size);
            size_t n = 0;
            status = 400;
            // Eight hex digits at most keep n within 32 bits, so the sums below cannot overflow a
            // 64-bit size_t.
            if (size.empty() || size.size() > 8) return Parse::Refuse;
            for (char ch : size) {
                // Setting bit 0x20 turns a capital into a small letter, so "1A" gives 1 and 10,
                // and n becomes 26.
                const int d =
                    std::isxdigit(static_cast<unsigned char>(ch))
                        ? (std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                                                        : (ch | 0x20) - 'a' + 10)
                        : -1;
                if (d < 0) return Parse::Refuse;
                n = n * 16 + static_cast<size_t>(d);
            }
            // Checked on the announced size, before the data arrives, so an oversized chunk is not
            // collected first.
            if (c.req.body.size() + n > limits.body_bytes) {
                status = 413;
                return Parse::Refuse;
            }
            if (n == 0) {
                // Trailers end with an empty line; they are read and dropped.
                const size_t end = c.in.find("\r\n\r\n", eol);
                // With no trailers the empty line follows the size line directly: in "0\r\n\r\n"
                // eol is 1 and the body ends at 5. With "0\r\nX: 1\r\n\r\n" it ends at 11 instead.
                const size_t bare = eol + 2 <= c.in.size() && c.in.compare(eol + 2, 2, "\r\n") == 0
                                        ? eol + 4
                                        : std::string::npos;
                if (bare != std::string::npos) {
                    c.chunkpos = bare;
                    return Parse::Whole;
                }
                if (end == std::string::npos) {
                    status = 431;
                    return c.in.size() - eol > limits.header_bytes ? Parse::Refuse : Parse::More;
                }
                c.chunkpos = end + 4;
                return Parse::Whole;
            }
            // Needs the size line, n data bytes and the closing line break. For "5\r\nhello\r\n"
            // eol is 1, the data starts at 3 and the next chunk at 10.
            if (c.in.size() < eol + 2 + n + 2) return Parse::More;
            if (c.in.compare(eol + 2 + n, 2, "\r\n") != 0) return Parse::Refuse;
            c.req.body.append(c.in, eol + 2, n);
            c.chunkpos = eol + 2 + n + 2;
        }
    }

    // Takes the next whole request from the bytes read, if there is one.
    void take(unsigned long long id) {
        Connection& c = conns.at(id);
        // One request at a time: bytes of a following one wait in `in` until finished() has sent
        // the answer and calls here again.
        if (c.busy || c.closing || c.in.empty()) return;
        if (!c.started) {
            c.started = true;
            // Set once per request and not moved by later bytes, so sending a little at a time
            // does not extend it.
            c.deadline = Clock::now() + limits.request;
        }
        int status = 400;
        // Zero means the head has not been read yet; after that, calls go straight to the body.
        if (c.headerend == 0) {
            const Parse p = readhead(c, status);
            if (p == Parse::Refuse) return refuse(id, status);
            if (p == Parse::More) return;
        }
        size_t used = 0;
        if (c.chunked) {
            const Parse p = readchunks(c, status);
            if (p == Parse::Refuse) return refuse(id, status);
            if (p == Parse::More) return;
            used = c.chunkpos;
        } else {
            if (c.in.size() < c.headerend + c.length) return;
            c.req.body = c.in.substr(c.headerend, c.length);
            used = c.headerend + c.length;
        }
        // Removes just this request; what remains is the start of the next one, and headerend at
        // zero makes its head be parsed afresh.
        c.in.erase(0, used);
        c.headerend = 0;
        c.started = false;
        c.busy = true;
        // No more is read until the answer is out.
        watch(c.fd, 0, false);
        // The count includes this request, so with a limit of 1000 the 1000th answer says close.
        const bool keep = c.keepalive && ++c.served < limits.requests_per_connection;
        {
            std::lock_guard lock(jobsmutex);
            jobs.push_back({id, std::move(c.req), keep});
        }
        // Moving from req leaves its contents unspecified; a fresh one keeps this request's data
        // out of the next.
        c.req = httplib::Request{};
        jobsready.notify_one();
    }

    // Reads what the socket holds and then tries to take a request. It also runs on hang-ups and
    // errors, which epoll reports even with an empty event set, so a busy connection can be closed
    // here.
    void readable(unsigned long long id) {
        Connection& c = conns.at(id);
        char buf[65536];
        while (c.draining) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            c.drained += n > 0 ? static_cast<size_t>(n) : 0;
            // Draining ends when the client closes, on an error, or after four times the body
            // limit, 4 MiB by default; expire() ends it by time.
            if (n <= 0 || c.drained > 4 * limits.body_bytes) return closeconn(id);
        }
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                // A client that hangs up: what it sent half is dropped unread.
                closeconn(id);
                return;
            }
            c.in.append(buf, static_cast<size_t>(n));
            // A client that sends its headers and its body in two writes waits for this
            // side's acknowledgement before the second: it goes at once, not delayed.
            int yes = 1;
            ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &yes, sizeof yes);
            // Never more than one request within its limits is held for a connection
            // (chunk lines included).
            if (c.in.size() > limits.header_bytes + limits.body_bytes * 4) return refuse(id, 413);
            // Enough for one request of full size, 1064960 bytes by default. The rest stays in the
            // socket, and the level-triggered events bring it back later.
            if (c.in.size() > limits.header_bytes + limits.body_bytes) break;
        }
        take(id);
    }

    void finished() {
        std::vector<Done> list;
        {
            std::lock_guard lock(donemutex);
            // The swap keeps the lock short: workers can add answers while this list is being
            // sent.
            list.swap(done);
        }
        for (Done& d : list) {
            auto it = conns.find(d.id);
            // The client may have left while the worker was busy; its answer is then dropped.
            if (it == conns.end()) continue;
            Connection& c = it->second;
            c.busy = false;
            c.out += d.answer;
            if (!d.keepalive) c.closing = true;
            // A closing connection gets the time to read its answer, a kept one the time to send
            // its next request.
            c.deadline = Clock::now() + (c.closing ? limits.write : limits.idle);
            if (!flush(d.id)) continue;
            // The next request may already be in `in` with no new event to announce it, so it is
            // looked for here.
            take(d.id);
        }
    }

    // Connections past their deadline: a request that did not come whole in time is
    // answered 408; an idle one or an unread answer is closed.
    void expire() {
        const auto now = Clock::now();
        // Collected first, because closing erases from conns and would upset the loop over it.
        std::vector<unsigned long long> late;
        for (const auto& [id, c] : conns)
            if (!c.busy && c.deadline <= now) late.push_back(id);
        for (unsigned long long id : late) {
            Connection& c = conns.at(id);
            // Only a request begun and still unanswered gets 408; a connection already closing
            // must not get a second answer.
            if (c.started && !c.closing && !c.draining && c.out.empty())
                refuse(id, 408);
            else
                closeconn(id);
        }
    }

    // Sets up epoll and the workers, serves until stopping is set, then joins the workers. A
    // failed set-up returns before any thread is started, so nothing is left to join.
    bool loop() {
        epollfd = ::epoll_create1(EPOLL_CLOEXEC);
        wakefd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epollfd < 0 || wakefd < 0) return false;
        watch(listenfd, EPOLLIN, true);
        watch(wakefd, EPOLLIN, true);
        for (int i = 0; i < limits.workers; ++i)
            workers.emplace_back([this] { work(); });
        std::vector<epoll_event> events(256);
        while (!stopping) {
            // Waits at most 100 ms, so expire() checks the deadlines even when no event comes. An
            // interrupted wait gives -1, and the event loop below is skipped.
            const int n =
                ::epoll_wait(epollfd, events.data(), static_cast<int>(events.size()), 100);
            for (int i = 0; i < n; ++i) {
                const int fd = events[static_cast<size_t>(i)].data.fd;
                if (fd == listenfd) {
                    acceptall();
                } else if (fd == wakefd) {
                    uint64_t v = 0;
                    // Reading resets the counter; otherwise the level-triggered event would fire
                    // again at once. It comes before finished(), so an answer added later causes a
                    // new wake.
                    [[maybe_unused]] const ssize_t r = ::read(wakefd, &v, sizeof v);
                    finished();
                } else if (auto it = byfd.find(fd); it != byfd.end()) {
                    const unsigned long long id = it->second;
                    const uint32_t ev = events[static_cast<size_t>(i)].events;
                    // flush() may have closed the connection, and then its id must not go on to
                    // readable().
                    if ((ev & EPOLLOUT) && !flush(id)) continue;
                    if (ev & (EPOLLIN | EPOLLHUP | EPOLLERR)) readable(id);
                }
            }
            expire();
        }
        {
            // Taking the lock ensures that a worker which has just seen stopping unset is already
            // waiting, so it cannot miss this notice.
            std::lock_guard lock(jobsmutex);
            jobsready.notify_all();
        }
        for (std::thread& t : workers)
            t.join();
        return true;
    }
};

// Content-Length is written even for an empty body, so a client on a kept-open connection knows
// where the answer ends. An empty content type leaves that header out.
std::string httpanswer(int status, const std::string& contenttype, const std::string& body,
                       bool keepalive) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    if (!contenttype.empty()) out += "Content-Type: " + contenttype + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += keepalive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out + body;
}

HttpFront::HttpFront(HttpLimits limits, HttpHandler handler, HttpRefusal refusal)
    : impl_(new Impl) {
    impl_->limits = limits;
    impl_->handler = std::move(handler);
    impl_->refusal = std::move(refusal);
}

HttpFront::~HttpFront() {
    delete impl_;
}

bool HttpFront::listen(const std::string& host, int port, int& bound, std::string& error) {
    // Room for every connection the caps allow.
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &rl);
    }
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) {
        error = "cannot listen on " + host;
        return false;
    }
    // Only the first address found for the host is used.
    const int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    // A port already in use is refused rather than shared with another server.
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool ok = fd >= 0 && ::bind(fd, res->ai_addr, res->ai_addrlen) == 0 &&
                    ::listen(fd, impl_->limits.backlog) == 0;
    ::freeaddrinfo(res);
    if (!ok) {
        if (fd >= 0) ::close(fd);
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    // Read back from the socket, because with port 0 the system has chosen the number; the port's
    // place depends on the address family.
    bound = ntohs(sa.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
    impl_->listenfd = fd;
    return true;
}

bool HttpFront::run() {
    return impl_->loop();
}

void HttpFront::stop() {
    // The flag is set before the wake, so the loop finds it when it returns from epoll_wait.
    // Before run() there is no wakefd yet, and the flag alone keeps the loop from serving.
    impl_->stopping = true;
    if (impl_->wakefd >= 0) impl_->wake();
}

} // namespace rg
