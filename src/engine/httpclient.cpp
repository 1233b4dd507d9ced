#include "engine/httpclient.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace rg {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest a wait goes without looking at the cancel flag.
constexpr auto SLICE = 50ms;

struct Socket {
    int fd = -1;
    Socket() = default;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// The connection as the request sees it: the socket, or TLS over it.
struct Channel {
    int fd = -1;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() {
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
    }
    // Bytes moved; 0 when the server closed; -1 when the socket must first be ready for
    // `want`; -2 when the connection broke.
    long io(bool reading, char* data, size_t n, short& want) {
        if (!ssl) {
            const ssize_t r = reading ? ::recv(fd, data, n, 0) : ::send(fd, data, n, MSG_NOSIGNAL);
            if (r >= 0) return r;
            want = reading ? POLLIN : POLLOUT;
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
        }
        const int size = static_cast<int>(std::min<size_t>(n, 1 << 20));
        const int r = reading ? SSL_read(ssl, data, size) : SSL_write(ssl, data, size);
        if (r > 0) return r;
        return tlsstate(SSL_get_error(ssl, r), want);
    }
    // What an unfinished TLS call waits for, as io() answers.
    static long tlsstate(int error, short& want) {
        if (error == SSL_ERROR_WANT_READ) want = POLLIN;
        if (error == SSL_ERROR_WANT_WRITE) want = POLLOUT;
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return -1;
        return error == SSL_ERROR_ZERO_RETURN ? 0 : -2;
    }
};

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

// The addresses of a name. A name that is no address is looked up in a thread of its own, so
// that a slow resolver cannot keep the request past its deadline: the thread is left to end
// by itself when the request gives up.
struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int rc = 0;
    addrinfo* result = nullptr;
    Lookup() = default;
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    ~Lookup() {
        if (result) freeaddrinfo(result);
    }
};

std::shared_ptr<Lookup> lookup(const HttpCall& c, HttpOutcome& failed) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    const std::string port = std::to_string(c.port);
    auto found = std::make_shared<Lookup>();
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    if (getaddrinfo(c.host.c_str(), port.c_str(), &numeric, &found->result) == 0) return found;
    found->result = nullptr;
    std::thread([found, host = c.host, port, hints] {
        addrinfo* result = nullptr;
        const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        std::lock_guard lock(found->m);
        found->rc = rc;
        found->result = result;
        found->done = true;
        found->cv.notify_all();
    }).detach();
    std::unique_lock lock(found->m);
    while (!found->done) {
        if (cancelledby(c)) {
            failed = outcome("cancelled", "the request was left");
            return nullptr;
        }
        if (Clock::now() >= c.deadline) {
            failed = outcome("timeout", "the server's name was not found in time");
            return nullptr;
        }
        found->cv.wait_until(lock, std::min(c.deadline, Clock::now() + SLICE));
    }
    if (found->rc != 0 || !found->result) {
        failed = outcome("bad_server", "the server's name " + c.host + " has no address");
        return nullptr;
    }
    return found;
}

enum class Wait { Ready, Late, Cancelled, Broken };

// Waits for the socket to be ready for `events` until `until`, looking at the cancel flag.
Wait waitfor(const HttpCall& c, int fd, short events, Clock::time_point until) {
    for (;;) {
        if (cancelledby(c)) return Wait::Cancelled;
        const auto now = Clock::now();
        if (now >= until) return Wait::Late;
        const auto slice = std::min<Clock::duration>(until - now, SLICE);
        const int ms =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno != EINTR) return Wait::Broken;
        if (n > 0) return Wait::Ready;
    }
}

HttpOutcome late(const HttpCall& c, Clock::time_point started, const char* what) {
    return outcome("timeout", std::string("no ") + what + " within " +
                                  seconds(std::chrono::round<std::chrono::milliseconds>(c.deadline -
                                                                                        started)) +
                                  "; the request is given up");
}

// Connects to the first address that takes the connection.
HttpOutcome connectto(const HttpCall& c, const addrinfo* list, Socket& s,
                      Clock::time_point started) {
    HttpOutcome last = outcome("refused", "nothing answers at " + c.host);
    for (const addrinfo* a = list; a; a = a->ai_next) {
        Socket tried;
        tried.fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (tried.fd < 0) continue;
        if (::connect(tried.fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) continue;
            const auto until = std::min(c.deadline, Clock::now() + c.connect_timeout);
            const Wait w = waitfor(c, tried.fd, POLLOUT, until);
            if (w == Wait::Cancelled) return outcome("cancelled", "the request was left");
            if (w == Wait::Late) {
                if (Clock::now() >= c.deadline) return late(c, started, "connection");
                last = outcome("timeout", "the server did not take the connection in " +
                                              seconds(c.connect_timeout));
                continue;
            }
            int error = 0;
            socklen_t len = sizeof error;
            if (w != Wait::Ready ||
                ::getsockopt(tried.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
                continue;
        }
        const int one = 1;
        ::setsockopt(tried.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        s.fd = tried.fd;
        tried.fd = -1;
        return {};
    }
    return last;
}

std::string requesttext(const HttpCall& c) {
    const bool v6 = c.host.find(':') != std::string::npos;
    std::string host = v6 ? "[" + c.host + "]" : c.host;
    if (c.port != (c.tls ? 443 : 80)) host += ":" + std::to_string(c.port);
    std::string text = c.method + " " + c.path + " HTTP/1.1\r\nHost: " + host +
                       "\r\nAccept: application/json\r\nConnection: close\r\n";
    if (!c.body.empty() || c.method == "POST") {
        if (!c.contenttype.empty()) text += "Content-Type: " + c.contenttype + "\r\n";
        text += "Content-Length: " + std::to_string(c.body.size()) + "\r\n";
    }
    return text + "\r\n" + c.body;
}

// Waits for what an unfinished call wants, or gives the failure that ends the request.
std::optional<HttpOutcome> waitmore(const HttpCall& c, int fd, short want,
                                    Clock::time_point started, const char* what) {
    const Wait w = waitfor(c, fd, want, c.deadline);
    if (w == Wait::Cancelled) return outcome("cancelled", "the request was left");
    if (w == Wait::Late) return late(c, started, what);
    if (w == Wait::Broken) return outcome("bad_answer", "the connection broke");
    return std::nullopt;
}

// TLS over the connected socket: the server's certificate must check against the system's
// authorities and name the host.
HttpOutcome handshake(const HttpCall& c, Channel& ch, Clock::time_point started) {
    ch.ctx = SSL_CTX_new(TLS_client_method());
    if (!ch.ctx || SSL_CTX_set_default_verify_paths(ch.ctx) != 1)
        return outcome("bad_server", "TLS cannot be set up");
    SSL_CTX_set_min_proto_version(ch.ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(ch.ctx, SSL_VERIFY_PEER, nullptr);
    // A server that closes without saying so ends its answer as a plain connection would.
    SSL_CTX_set_options(ch.ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    ch.ssl = SSL_new(ch.ctx);
    if (!ch.ssl || SSL_set_fd(ch.ssl, ch.fd) != 1)
        return outcome("bad_server", "TLS cannot be set up");
    in6_addr ip{};
    const bool address = inet_pton(AF_INET, c.host.c_str(), &ip) == 1 ||
                         inet_pton(AF_INET6, c.host.c_str(), &ip) == 1;
    if (address) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ch.ssl), c.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ch.ssl, c.host.c_str());
        SSL_set1_host(ch.ssl, c.host.c_str());
    }
    for (;;) {
        ERR_clear_error();
        const int r = SSL_connect(ch.ssl);
        if (r == 1) return {};
        short want = POLLIN;
        if (Channel::tlsstate(SSL_get_error(ch.ssl, r), want) != -1) {
            const long verified = SSL_get_verify_result(ch.ssl);
            if (verified != X509_V_OK)
                return outcome("bad_answer", std::string("the server's certificate does not "
                                                         "check: ") +
                                                 X509_verify_cert_error_string(verified));
            return outcome("bad_answer", "the server does not speak TLS");
        }
        if (auto failed = waitmore(c, ch.fd, want, started, "TLS handshake")) return *failed;
    }
}

// Sends the whole request. A connection that breaks meanwhile is read all the same: the
// server may have answered already.
HttpOutcome sendrequest(const HttpCall& c, Channel& ch, Clock::time_point started, bool& broken) {
    std::string text = requesttext(c);
    size_t sent = 0;
    while (sent < text.size()) {
        short want = POLLOUT;
        const long n = ch.io(false, text.data() + sent, text.size() - sent, want);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n == -1) {
            if (auto failed = waitmore(c, ch.fd, want, started, "room to send the request")) {
                if (failed->error != "bad_answer") return *failed;
                broken = true;
                return {};
            }
        } else {
            broken = true;
            return {};
        }
    }
    return {};
}

HttpOutcome readanswer(const HttpCall& c, Channel& ch, Clock::time_point started) {
    HttpAnswerReader reader(c.limits);
    char buffer[16384];
    while (reader.state() == HttpAnswerReader::State::Reading) {
        short want = POLLIN;
        const long n = ch.io(true, buffer, sizeof buffer, want);
        if (n > 0) {
            reader.feed(std::string_view(buffer, static_cast<size_t>(n)));
        } else if (n == 0) {
            reader.finish();
        } else if (n == -1) {
            if (auto failed = waitmore(c, ch.fd, want, started, "whole answer")) return *failed;
        } else {
            return outcome("bad_answer", "the connection broke before the answer was whole");
        }
    }
    if (reader.state() == HttpAnswerReader::State::Failed)
        return outcome(reader.error(), reader.why());
    HttpOutcome o;
    o.status = reader.status();
    o.body = reader.body();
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

HttpOutcome exchange(const HttpCall& c, Clock::time_point started) {
    HttpOutcome failed;
    const std::shared_ptr<Lookup> found = lookup(c, failed);
    if (!found) return failed;
    Socket s;
    HttpOutcome o = connectto(c, found->result, s, started);
    if (!o.error.empty()) return o;
    Channel ch;
    ch.fd = s.fd;
    if (c.tls) {
        o = handshake(c, ch, started);
        if (!o.error.empty()) return o;
    }
    bool broken = false;
    o = sendrequest(c, ch, started, broken);
    if (!o.error.empty()) return o;
    o = readanswer(c, ch, started);
    if (broken && o.error == "bad_answer")
        o.why = "the server closed the connection while the request was sent";
    return o;
}

} // namespace

HttpOutcome http_call(const HttpCall& c) {
    const HeldSigpipe held;
    return exchange(c, Clock::now());
}

} // namespace rg
