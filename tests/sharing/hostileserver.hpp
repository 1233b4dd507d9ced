// A level server of the tests' own on 127.0.0.1 that answers as a hostile one would: each
// connection it takes gets what the test's script writes, at the pace the script sets, and it
// counts the bytes it got out before the game went away.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace rg::test {

class HostileServer {
  public:
    // What the server does with one connection; it may stop early when write() says the
    // game has gone.
    using Script = std::function<void(HostileServer& s, int fd)>;

    explicit HostileServer(Script script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(listen_, 16);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileServer() {
        stopping = true;
        thread_.join();
        ::close(listen_);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Writes all of `bytes`; false once the game has closed its end (or the test ends).
    bool write(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size() && !stopping) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            if (p.revents & (POLLERR | POLLHUP)) return false;
            const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
            sent += static_cast<size_t>(n);
        }
        return at == bytes.size();
    }
    // Writes the bytes one at a time, `gap` apart; false once the game has gone.
    bool trickle(const std::string& bytes, std::chrono::milliseconds gap) {
        for (char c : bytes) {
            if (!write(std::string(1, c)) || gone()) return false;
            std::this_thread::sleep_for(gap);
        }
        return true;
    }
    // Whether the game has closed its end of the connection.
    bool gone() const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0 || (p.revents & POLLHUP);
    }
    // Reads the request's head, so the game is past sending when the answer starts.
    void readrequest() {
        std::string got;
        char buf[4096];
        while (got.find("\r\n\r\n") == std::string::npos && !stopping) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return;
            got.append(buf, static_cast<size_t>(n));
        }
    }

    std::atomic<size_t> sent{0};       // bytes got out, over all connections
    std::atomic<int> connections{0};   // connections taken
    std::atomic<int> finished{0};      // connections whose script has run to its end
    std::atomic<bool> stopping{false}; // the test is over: scripts end

  private:
    void serve() {
        while (!stopping) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            fd_ = ::accept(listen_, nullptr, nullptr);
            if (fd_ < 0) continue;
            ++connections;
            script_(*this, fd_);
            ::close(fd_);
            ++finished;
        }
    }

    Script script_;
    int listen_ = -1;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace rg::test
