#include "engine/httpclient.hpp"

#include <curl/curl.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace rg {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest a wait goes without looking at the cancel flag.
constexpr auto SLICE = 50ms;

bool cancelledby(const HttpCall& c) {
    return c.cancelled && c.cancelled->load();
}

HttpOutcome outcome(std::string error, std::string why) {
    HttpOutcome o;
    o.error = std::move(error);
    o.why = std::move(why);
    return o;
}

std::string seconds(std::chrono::milliseconds ms) {
    const long long n = ms.count();
    if (n % 1000 == 0) return std::to_string(n / 1000) + " s";
    return std::to_string(n) + " ms";
}

// What the answer brought so far, and which cap it went past.
struct Received {
    const HttpAnswerLimits* limits = nullptr;
    size_t headbytes = 0, headlines = 0;
    bool first = true;
    std::string body;
    std::string over; // why the answer was refused as too large
    std::string bad;  // why the answer's head was refused as not reading
    // Of the answer whose head is being read: its status, and its length as announced.
    int status = 0;
    std::string length;
    bool chunked = false, inbody = false;
};

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// What libcurl would read one way where the answer is ambiguous, or not at all: a body in a
// coding the game does not read, lengths that disagree, a length beside chunks (a sign of a
// split answer), a switch of protocols the game never asked for.
std::string doubtful(Received& r, std::string_view line) {
    if (r.inbody) return "";
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t space = line.find(' ');
        r.status = space == std::string_view::npos
                       ? 0
                       : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        r.length.clear();
        r.chunked = false;
        return r.status == 101 ? "the server switches to another protocol" : "";
    }
    if (trimmed(line).empty()) {
        r.inbody = r.status >= 200;
        return r.chunked && !r.length.empty() ? "the answer gives both a length and chunks" : "";
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return "";
    const std::string name = lowered(trimmed(line.substr(0, colon)));
    const std::string value = lowered(trimmed(line.substr(colon + 1)));
    if (name == "content-length") {
        if (!r.length.empty() && r.length != value) return "the answer gives two lengths";
        r.length = value;
    } else if (name == "transfer-encoding") {
        if (value != "chunked") return "the answer's body is coded as " + value;
        r.chunked = true;
    }
    return "";
}

// Each line of the head as it comes: the status lines of interim answers and the trailers of a
// chunked body count with the headers, so that neither can pile up without end.
size_t onheader(char* data, size_t size, size_t n, void* user) {
    auto& r = *static_cast<Received*>(user);
    const size_t bytes = size * n;
    const std::string_view line(data, bytes);
    r.headbytes += bytes;
    r.bad = doubtful(r, line);
    if (!r.bad.empty()) return 0;
    if (!r.first && line != "\r\n" && line != "\n") ++r.headlines;
    r.first = false;
    if (r.headbytes > r.limits->headbytes) {
        r.over = "the answer's headers are over " + std::to_string(r.limits->headbytes) + " bytes";
        return 0;
    }
    if (r.headlines > r.limits->headlines) {
        r.over = "the answer has over " + std::to_string(r.limits->headlines) + " header lines";
        return 0;
    }
    return bytes;
}

size_t onbody(char* data, size_t size, size_t n, void* user) {
    auto& r = *static_cast<Received*>(user);
    const size_t bytes = size * n;
    if (r.body.size() + bytes > r.limits->bodybytes) {
        r.over = "the answer is over " + std::to_string(r.limits->bodybytes) + " bytes";
        return 0;
    }
    r.body.append(data, bytes);
    return bytes;
}

std::string urlof(const HttpCall& c) {
    const bool v6 = c.host.find(':') != std::string::npos;
    return std::string(c.tls ? "https://" : "http://") + (v6 ? "[" + c.host + "]" : c.host) + ":" +
           std::to_string(c.port) + c.path;
}

struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    Easy() = default;
    Easy(const Easy&) = delete;
    Easy& operator=(const Easy&) = delete;
    ~Easy() {
        if (h) curl_easy_cleanup(h);
        curl_slist_free_all(headers);
    }
};

struct Multi {
    CURLM* m = curl_multi_init();
    CURL* added = nullptr;
    Multi() = default;
    Multi(const Multi&) = delete;
    Multi& operator=(const Multi&) = delete;
    ~Multi() {
        if (added) curl_multi_remove_handle(m, added);
        if (m) curl_multi_cleanup(m);
    }
};

long msleft(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<long>(std::max<long long>(left, 1));
}

// The request as libcurl makes it: HTTP/1.1 only, no redirect, no proxy, no decoding the game
// did not ask for, and over TLS the certificate and host checked as libcurl does by default.
void setup(const HttpCall& c, Easy& e, Received& r) {
    CURL* h = e.h;
    curl_easy_setopt(h, CURLOPT_URL, urlof(c).c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A lookup still running when the request is left is not waited for.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, e.error);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, msleft(c.deadline));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(static_cast<long>(c.connect_timeout.count()), msleft(c.deadline)));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onheader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onbody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(c.limits.bodybytes));
    e.headers = curl_slist_append(e.headers, "Accept: application/json");
    e.headers = curl_slist_append(e.headers, "Connection: close");
    // The body goes right after the head: no waiting for a "100 Continue" first.
    e.headers = curl_slist_append(e.headers, "Expect:");
    if (!c.body.empty() || c.method == "POST") {
        if (!c.contenttype.empty())
            e.headers = curl_slist_append(e.headers, ("Content-Type: " + c.contenttype).c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(c.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, c.body.data());
    }
    if (c.method != "GET" && c.method != "POST")
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, c.method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, e.headers);
}

// libcurl's result in the game's words.
HttpOutcome failure(const HttpCall& c, CURLcode code, const Easy& e, const Received& r,
                    Clock::time_point started) {
    const std::string said = e.error[0] ? e.error : curl_easy_strerror(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return outcome("bad_server", "the server's name " + c.host + " has no address");
    case CURLE_COULDNT_CONNECT:
        return outcome("refused", "nothing answers at " + c.host);
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(e.h, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0 && Clock::now() < c.deadline)
            return outcome("timeout", std::string("the server did not take the connection") +
                                          (c.tls ? " and its TLS handshake" : "") + " in " +
                                          seconds(c.connect_timeout));
        const auto total = std::chrono::round<std::chrono::milliseconds>(c.deadline - started);
        return outcome("timeout", std::string("no ") +
                                      (connected == 0 ? "connection" : "whole answer") +
                                      " within " + seconds(total) + "; the request is given up");
    }
    case CURLE_WRITE_ERROR:
        if (!r.bad.empty()) return outcome("bad_answer", r.bad);
        [[fallthrough]];
    case CURLE_FILESIZE_EXCEEDED:
        return outcome("too_large",
                       r.over.empty()
                           ? "the answer is over " + std::to_string(c.limits.bodybytes) + " bytes"
                           : r.over);
    // One header line past libcurl's own cap, however the server's bytes go on.
    case CURLE_OUT_OF_MEMORY:
        return outcome("too_large", "the answer has a header line longer than the client takes");
    case CURLE_PEER_FAILED_VERIFICATION:
        return outcome("bad_answer", "the server's certificate does not check: " + said);
    case CURLE_SSL_CONNECT_ERROR:
        return outcome("bad_answer", "the server does not speak TLS: " + said);
    case CURLE_SEND_ERROR:
        return outcome("bad_answer", "the server closed the connection while the request was sent");
    default:
        return outcome("bad_answer", "the answer does not read: " + said);
    }
}

// Runs the request in slices, so that a flag set while the server is silent ends it at once:
// libcurl's progress callback comes only about once a second while no byte moves.
HttpOutcome perform(const HttpCall& c, Easy& e, Received& r, Clock::time_point started) {
    Multi multi;
    if (!multi.m || curl_multi_add_handle(multi.m, e.h) != CURLM_OK)
        return outcome("bad_server", "the request cannot be set up");
    multi.added = e.h;
    for (;;) {
        if (cancelledby(c)) return outcome("cancelled", "the request was left");
        int running = 0;
        if (curl_multi_perform(multi.m, &running) != CURLM_OK)
            return outcome("bad_answer", "the request broke");
        if (running == 0) break;
        const int ms = static_cast<int>(std::chrono::milliseconds(SLICE).count());
        if (curl_multi_poll(multi.m, nullptr, 0, ms, nullptr) != CURLM_OK)
            return outcome("bad_answer", "the request broke");
    }
    int queued = 0;
    CURLcode code = CURLE_OK;
    while (CURLMsg* msg = curl_multi_info_read(multi.m, &queued))
        if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    if (code != CURLE_OK) return failure(c, code, e, r, started);
    long status = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &status);
    HttpOutcome o;
    o.status = static_cast<int>(status);
    o.body = std::move(r.body);
    return o;
}

// A write to a connection the server closed raises SIGPIPE, which would end the game: the
// request's thread holds it back and takes it up before it lets it through again.
struct HeldSigpipe {
    sigset_t pipe{}, before{};
    HeldSigpipe() {
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
    }
    HeldSigpipe(const HeldSigpipe&) = delete;
    HeldSigpipe& operator=(const HeldSigpipe&) = delete;
    ~HeldSigpipe() {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
};

} // namespace

HttpOutcome http_call(const HttpCall& c) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const HeldSigpipe held;
    const auto started = Clock::now();
    if (cancelledby(c)) return outcome("cancelled", "the request was left");
    if (started >= c.deadline) return outcome("timeout", "no time was left for the request");
    Easy e;
    if (!e.h) return outcome("bad_server", "the request cannot be set up");
    Received r;
    r.limits = &c.limits;
    setup(c, e, r);
    return perform(c, e, r, started);
}

} // namespace rg
