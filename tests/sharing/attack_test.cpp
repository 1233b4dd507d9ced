// The level server under attack on this machine: slow and many clients, bodies and headers
// past their limits, malformed lengths. Others keep being served and every answer is JSON.
#include "engine/sharing.hpp"
#include "levelserver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace rg {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A raw connection to the server, from a loopback source address of its own when given.
struct Raw {
    int fd = -1;
    Raw(int port, const char* from = nullptr) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in src{};
            src.sin_family = AF_INET;
            inet_pton(AF_INET, from, &src.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Raw() {
        if (fd >= 0) ::close(fd);
    }
    Raw(const Raw&) = delete;
    bool send(const std::string& s) {
        return fd >= 0 &&
               ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }
    // What arrives within the time, until the server closes.
    std::string receive(int ms = 3000) {
        std::string out;
        char buf[4096];
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (fd >= 0) {
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  end - std::chrono::steady_clock::now())
                                                  .count());
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
            if (out.find("\r\n\r\n") != std::string::npos) {
                const auto cl = out.find("Content-Length: ");
                if (cl != std::string::npos &&
                    out.size() >= out.find("\r\n\r\n") + 4 + std::stoul(out.substr(cl + 16)))
                    break;
            }
        }
        return out;
    }
};

int status(const std::string& answer) {
    return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}
std::string errorid(const std::string& answer) {
    const auto at = answer.find("\r\n\r\n");
    if (at == std::string::npos) return "";
    const Json j = Json::parse(answer.substr(at + 4), nullptr, false);
    return j.is_object() ? j.value("error", "") : "";
}

class LevelServerAttack : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_attack_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(
            server.start((dir / "levels.db").string(), {"--rate", "0", "--upload-rate", "0"}));
        c.server = server.url();
        c.timeout = std::chrono::milliseconds(5000);
    }
    void TearDown() override {
        server.stop();
        fs::remove_all(dir);
    }
    fs::path dir;
    test::LevelServerProcess server;
    ShareConnection c;
};

// Fifty sockets trickle a byte every so often, from another loopback address, while a
// player uploads and fetches: the player is served at once and the address's connections
// past its cap are refused.
TEST_F(LevelServerAttack, TricklingClientsKeepNobodyElseWaiting) {
    std::vector<std::unique_ptr<Raw>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<Raw>(server.port(), "127.0.0.2"));
        slow.back()->send(i % 2 ? "G"
                                : "POST /api/1/levels HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& s : slow)
            s->send("E");
        const test::LevelFiles L = test::numberedlevel(std::to_string(round));
        const ShareResult up = share_upload(c, L.ld, L.map, "");
        ASSERT_TRUE(up.ok) << up.error;
        const ShareResult got = share_fetch(c, up.code);
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.level.ld, L.ld);
    }
    // Past the cap an address's connection is answered 429 and closed at once.
    int refused = 0;
    for (auto& s : slow) {
        pollfd p{s->fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            const std::string a = s->receive(200);
            EXPECT_EQ(status(a), 429) << a;
            EXPECT_EQ(errorid(a), "too_many_requests");
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 50);
}

// Bodies and headers past their limits, chunked or not, and malformed lengths get their
// status at once, with a JSON error.
TEST_F(LevelServerAttack, OversizeAndMalformedRequestsAreRefusedAtOnce) {
    const std::string post = "POST /api/1/levels HTTP/1.1\r\nHost: x\r\n";
    std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        chunked += "8000\r\n" + std::string(0x8000, ' ') + "\r\n";
    std::string manyheaders = "GET /api/1 HTTP/1.1\r\n";
    for (int i = 0; i < 1000; ++i)
        manyheaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        const char* error;
    } cases[] = {
        {"chunked body past 1 MiB", chunked, 413, "too_large"},
        {"announced body past 1 MiB", post + "Content-Length: 2000000\r\n\r\n", 413, "too_large"},
        {"negative length", post + "Content-Length: -5\r\n\r\n", 400, "bad_request"},
        {"length with letters", post + "Content-Length: 5x\r\n\r\n", 400, "bad_request"},
        {"two lengths", post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n{}", 400,
         "bad_request"},
        {"length and chunks", post + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400,
         "bad_request"},
        {"9000-byte path", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414,
         "uri_too_long"},
        {"a thousand headers", manyheaders + "\r\n", 431, "headers_too_large"},
        {"one header of 40 KB", "GET /api/1 HTTP/1.1\r\nX: " + std::string(40000, 'v') + "\r\n\r\n",
         431, "headers_too_large"},
        {"not HTTP", "HELLO\r\n\r\n", 400, "bad_request"},
    };
    for (const Case& k : cases) {
        Raw r(server.port());
        r.send(k.request);
        const std::string a = r.receive();
        EXPECT_EQ(status(a), k.status) << k.what << ": " << a.substr(0, 200);
        EXPECT_EQ(errorid(a), k.error) << k.what;
    }
    // A chunked upload within the limit is read whole.
    const test::LevelFiles L = test::firstlevel();
    const std::string body = Json{{"ld", L.ld}, {"map", L.map}}.dump();
    std::string ok = post + "Transfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 100) {
        const std::string part = body.substr(at, 100);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", part.size());
        ok += std::string(size) + "\r\n" + part + "\r\n";
    }
    Raw r(server.port());
    r.send(ok + "0\r\n\r\n");
    const std::string a = r.receive();
    EXPECT_EQ(status(a), 201) << a;
}

// A second request on a kept-open connection is answered without waiting on the first
// answer's acknowledgement: two answers come within the time of a few plain round trips.
TEST_F(LevelServerAttack, KeptOpenConnectionsAnswerWithoutDelay) {
    Raw r(server.port());
    const std::string get = "GET /api/1 HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(r.send(get));
    ASSERT_EQ(status(r.receive()), 200);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(r.send(get));
        ASSERT_EQ(status(r.receive()), 200);
    }
    const double each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20;
    // A delayed acknowledgement costs 40 ms a request; a fresh connection's first request
    // is the linear case of the same run.
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        Raw fresh(server.port());
        fresh.send("GET /api/1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        ASSERT_EQ(status(fresh.receive()), 200);
    }
    const double fresh =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count() / 20;
    EXPECT_LT(each, fresh * 4 + 0.002) << each << " s kept open, " << fresh << " s fresh";
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// A database with pages overwritten: the levels the server can no longer read answer
// `500 storage`, never "no such level", and the others are still served.
TEST_F(LevelServerAttack, DamagedStorageAnswersStorageNotUnknownCode) {
    std::vector<std::string> codes;
    for (int i = 0; i < 150; ++i) {
        const test::LevelFiles L = test::numberedlevel(std::to_string(i));
        const ShareResult up = share_upload(c, L.ld, L.map, "");
        ASSERT_TRUE(up.ok) << up.error;
        codes.push_back(up.code);
    }
    server.stop();
    const fs::path db = dir / "levels.db";
    const auto size = fs::file_size(db);
    ASSERT_GT(size, 40u * 4096);
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        std::string junk(4096, '\0');
        for (size_t i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>((i * 131 + 7) % 251);
        for (size_t page = 2; page * 4096 < size; page += 2) {
            f.seekp(static_cast<std::streamoff>(page * 4096));
            f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
        }
    }
    ASSERT_TRUE(server.start(db.string(), {"--rate", "0", "--upload-rate", "0"}));
    c.server = server.url();
    int storage = 0;
    for (const std::string& code : codes) {
        const ShareResult got = share_fetch(c, code);
        EXPECT_NE(got.error, "unknown_code") << code;
        if (!got.ok) {
            EXPECT_EQ(got.error, "storage") << code;
            ++storage;
        }
    }
    EXPECT_GT(storage, 0);
    // A featured page names the failure too.
    ShareResult page = share_featured(c, 0);
    EXPECT_TRUE(page.ok || page.error == "storage") << page.error;
}

} // namespace
} // namespace rg
