// The game's client against servers on 127.0.0.1 that answer too slowly or too much: every
// request ends at its one deadline, the answer's headers included; an answer's headers are
// capped in number and size, so memory stays bounded; a request the player leaves ends at
// once. And one request alone against answers of every shape.
#include "engine/httpclient.hpp"
#include "engine/sharing.hpp"
#include "host/host.hpp"
#include "hostileserver.hpp"
#include "journeys/journey.hpp"
#include "level/editor_constants.hpp"
#include "sharingfixture.hpp"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace rg {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// ---- One request alone -----------------------------------------------------------------------

// Every way the answer can come is read to the same end: whole, or refused with the right word,
// the limits counted over the status line, the headers, interim answers and trailers.
TEST(HttpAnswerReading, AnswersAreReadOrRefusedWithinTheirLimits) {
    HttpAnswerLimits limits;
    limits.headbytes = 1024;
    limits.headlines = 8;
    limits.bodybytes = 64;
    auto headers = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "X-H" + std::to_string(i) + ": v\r\n";
        return s;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool closes; // the server closes after the bytes
        std::string error;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"a length", ok + "Content-Length: 2\r\n\r\n{}and more", false, "", 200, "{}"},
        {"chunks with extensions and trailers",
         "HTTP/1.1 201 Created\r\nTransfer-Encoding: Chunked\r\n\r\n2;x=1\r\n{\"\r\n3\r\na\":"
         "\r\n2\r\n1}\r\n0\r\nT: 1\r\n\r\n",
         false, "", 201, "{\"a\":1}"},
        {"up to the close, bare line feeds", "HTTP/1.0 404 Not Found\nServer: x\n\n{\"e\":1}", true,
         "", 404, "{\"e\":1}"},
        {"an interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\n" + ok + "content-length: 1\r\n\r\n1", false, "", 200, "1"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, "", 204, ""},
        {"headers up to their count", ok + headers(7) + "Content-Length: 0\r\n\r\n", false, "", 200,
         ""},
        {"still coming at the deadline", ok + "Content-Length: 5\r\n\r\n12", false, "timeout", 0,
         ""},
        {"cut short by the close", ok + "Content-Length: 5\r\n\r\n12", true, "bad_answer", 0, ""},
        {"one header too many", ok + headers(9) + "\r\n", false, "too_large", 0, ""},
        {"a header block over its bytes", ok + "X: " + std::string(1100, 'a') + "\r\n", false,
         "too_large", 0, ""},
        {"interim answers piling up", repeat("HTTP/1.1 100 Continue\r\nX: 1\r\n\r\n", 9), false,
         "too_large", 0, ""},
        {"trailers past the count", ok + "Transfer-Encoding: chunked\r\n\r\n0\r\n" + headers(9),
         false, "too_large", 0, ""},
        {"a length over the body's bytes", ok + "Content-Length: 65\r\n\r\n", false, "too_large", 0,
         ""},
        {"chunks over the body's bytes",
         ok + "Transfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') + "\r\n21\r\n" +
             std::string(33, 'a'),
         false, "too_large", 0, ""},
        {"a body over its bytes before the close", ok + "\r\n" + std::string(65, 'a'), false,
         "too_large", 0, ""},
        {"two lengths", ok + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
         "bad_answer", 0, ""},
        {"a length and chunks",
         ok + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", false,
         "bad_answer", 0, ""},
        {"a length below zero", ok + "Content-Length: -5\r\n\r\n", false, "bad_answer", 0, ""},
        {"a coding the game does not read",
         ok + "Transfer-Encoding: gzip, chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", false, "bad_answer", 0,
         ""},
        {"no status line", "<html>hello</html>\n", true, "bad_answer", 0, ""},
        {"a chunk size that does not read", ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         "bad_answer", 0, ""},
        {"a chunk longer than its size",
         ok + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", false, "bad_answer", 0, ""},
        {"an endless chunk size line",
         ok + "Transfer-Encoding: chunked\r\n\r\n" + std::string(300, '0'), false, "bad_answer", 0,
         ""},
        {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false, "bad_answer", 0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::HostileServer server([&](test::HostileServer& s, int) {
            s.readrequest();
            if (!s.write(c.bytes) || c.closes) return;
            while (!s.gone() && !s.stopping)
                std::this_thread::sleep_for(5ms);
        });
        HttpCall call;
        call.host = "127.0.0.1";
        call.port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
        call.deadline = Clock::now() + 400ms;
        call.limits = limits;
        const HttpOutcome o = http_call(call);
        EXPECT_EQ(o.error, c.error) << o.why;
        EXPECT_EQ(o.body, c.error.empty() ? c.body : "");
        if (c.error.empty()) {
            EXPECT_EQ(o.status, c.status);
        } else {
            EXPECT_FALSE(o.why.empty());
        }
    }
}

// ---- The client against hostile servers ------------------------------------------------------

class SharingHostile : public SharingGame {
  protected:
    ShareResult one() {
        EXPECT_TRUE(sharing_wait(20s));
        const auto r = sharing_takeresults();
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? ShareResult{} : r.front();
    }
    // The lines the sharing wrote to the log since `mark`.
    std::vector<std::string> loglines(size_t mark) const {
        std::vector<std::string> out;
        for (const HostCall& c : engine().calls.since(mark))
            if (c.fn == "host_print" && c.text(0).rfind("Level server ", 0) == 0)
                out.push_back(c.text(0));
        return out;
    }
    // Waits until the server's script for every connection it took has ended.
    static void settled(test::HostileServer& s) {
        for (int i = 0; i < 2000 && s.finished < s.connections; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(s.finished.load(), s.connections.load());
    }
};

// An answer that comes a byte at a time, in its headers or its body, or not at all, is given
// up at the request's deadline: the server gets out only the bytes its pace allows within the
// deadline, not the whole answer, and the log says so in one line.
TEST_F(SharingHostile, AnAnswerComingTooSlowlyIsGivenUpAtItsDeadline) {
    const auto deadline = 300ms, gap = 25ms;
    sharing_settimeout(deadline);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    struct Case {
        const char* what;
        std::string atonce, trickled;
    };
    const std::vector<Case> cases = {
        {"the headers a byte at a time", "",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Pad: " + std::string(120, 'a') + "\r\n\r\n{}"},
        {"the body a byte at a time", head, std::string(100, ' ')},
        {"chunks a byte at a time", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         repeat("1\r\n \r\n", 30)},
        {"nothing after the connection", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<size_t> trickled{0};
        test::HostileServer server([&](test::HostileServer& s, int) {
            s.readrequest();
            if (!s.write(c.atonce)) return;
            const size_t before = s.sent;
            s.trickle(c.trickled, gap);
            trickled = s.sent - before;
            while (!s.gone() && !s.stopping)
                std::this_thread::sleep_for(5ms);
        });
        sharing_setserver(server.url());
        const size_t mark = engine().calls.mark();
        const auto t0 = Clock::now();
        ASSERT_TRUE(sharing_fetch("ABCD-1234"));
        const ShareResult r = one();
        const auto took = Clock::now() - t0;
        settled(server);
        EXPECT_EQ(r.error, "timeout");
        EXPECT_GE(took, deadline);
        // The pace allows deadline / gap bytes; twice that and a few, for a loaded machine.
        EXPECT_LE(trickled.load(), 2 * static_cast<size_t>(deadline / gap) + 4);
        const auto lines = loglines(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(server.url()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("given up"), std::string::npos) << lines[0];
        EXPECT_FALSE(fs::exists(user / "Temp/temp.ld"));
    }
}

// A flood of headers, an endless header line, interim answers without end or a body past its
// limit is refused after the few KiB the caps allow: the server gets out only what the
// connection's buffers take, not the hundreds of MiB it meant to send.
TEST_F(SharingHostile, AFloodInTheAnswerIsRefusedUnread) {
    const size_t meant = 400u << 20;
    struct Case {
        const char* what;
        std::string head, block;
        const char* error;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::vector<Case> cases = {
        {"100,000 headers of 4 KB", ok, "X-Flood: " + std::string(4000, 'a') + "\r\n", "too_large"},
        {"one endless header line", ok + "X-Flood: ", std::string(65536, 'a'), "too_large"},
        {"interim answers without end", "", "HTTP/1.1 100 Continue\r\n\r\n", "too_large"},
        {"a body past its limit", ok + "\r\n", std::string(65536, ' '), "too_large"},
        {"chunks past the limit", ok + "Transfer-Encoding: chunked\r\n\r\n",
         "10000\r\n" + std::string(65536, ' ') + "\r\n", "too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::HostileServer server([&](test::HostileServer& s, int) {
            s.readrequest();
            if (!s.write(c.head)) return;
            for (size_t n = 0; n < meant && s.write(c.block); n += c.block.size()) {
            }
        });
        sharing_setserver(server.url());
        const size_t mark = engine().calls.mark();
        ASSERT_TRUE(sharing_fetch("ABCD-1234"));
        const ShareResult r = one();
        settled(server);
        EXPECT_EQ(r.error, c.error);
        EXPECT_LT(server.sent.load(), meant / 8);
        EXPECT_EQ(loglines(mark).size(), 1u);
    }
}

// A request the player no longer waits for ends at once, long before its deadline, and
// nothing of it is taken up.
TEST_F(SharingHostile, ADroppedRequestEndsAtOnce) {
    const auto deadline = 8s;
    sharing_settimeout(deadline);
    test::HostileServer server([](test::HostileServer& s, int) {
        s.readrequest();
        while (!s.gone() && !s.stopping)
            std::this_thread::sleep_for(5ms);
    });
    sharing_setserver(server.url());
    ASSERT_TRUE(sharing_fetch("ABCD-1234"));
    for (int i = 0; i < 2000 && server.connections == 0; ++i)
        std::this_thread::sleep_for(5ms);
    const auto t0 = Clock::now();
    sharing_drop(ShareOp::Fetch);
    EXPECT_FALSE(sharing_busy());
    settled(server); // the game closed its connection
    EXPECT_TRUE(sharing_wait(deadline));
    EXPECT_LT(Clock::now() - t0, deadline / 8);
    EXPECT_TRUE(sharing_takeresults().empty());
    EXPECT_EQ(g_load.editor2->strings[ERRORCODE], "");
}

// A certificate the system's authorities did not sign, made for the test: 127.0.0.1's own.
struct SelfSigned {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    SelfSigned(const SelfSigned&) = delete;
    SelfSigned& operator=(const SelfSigned&) = delete;
};

// Over https the server's certificate is checked: one the system's authorities did not sign
// is refused before anything is sent; a server that speaks no TLS fails, or is given up at the
// deadline when it says nothing.
TEST_F(SharingHostile, HttpsChecksTheServersCertificate) {
    sharing_settimeout(1500ms);
    SelfSigned self;
    httplib::SSLServer tls(self.cert, self.key);
    std::atomic<int> served{0};
    tls.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(R"({"page":0,"pages":0,"levels":[]})", "application/json");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    for (int i = 0; i < 2000 && !tls.is_running(); ++i)
        std::this_thread::sleep_for(1ms);
    sharing_setserver("https://127.0.0.1:" + std::to_string(port));
    const size_t mark = engine().calls.mark();
    ASSERT_TRUE(sharing_featured(0));
    const ShareResult r = one();
    EXPECT_EQ(r.error, "bad_answer");
    EXPECT_EQ(served.load(), 0);
    const auto lines = loglines(mark);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("certificate"), std::string::npos) << lines[0];
    tls.stop();
    t.join();

    sharing_settimeout(400ms);
    struct Case {
        const char* what;
        bool answers; // with plain HTTP, at once
        const char* error;
    };
    for (const Case& c :
         {Case{"a plain server", true, "bad_answer"}, Case{"a silent server", false, "timeout"}}) {
        SCOPED_TRACE(c.what);
        test::HostileServer plain([&](test::HostileServer& s, int) {
            if (c.answers) s.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
            while (!s.gone() && !s.stopping)
                std::this_thread::sleep_for(5ms);
        });
        std::string url = plain.url();
        url.insert(4, "s");
        sharing_setserver(url);
        ASSERT_TRUE(sharing_featured(0));
        EXPECT_EQ(one().error, c.error);
    }
}

// Headless, Escape right after the code is typed leaves the wait screen while the request
// runs: the run does not wait for the request first.
TEST_F(Journey, EscapeLeavesTheFetchsWaitScreenHeadless) {
    test::HostileServer server([](test::HostileServer& s, int) {
        s.readrequest();
        while (!s.gone() && !s.stopping)
            std::this_thread::sleep_for(5ms);
    });
    // A short deadline, from the player's settings.
    std::ofstream(dir / "home" / "settings.txt") << "[sharing]\ntimeout=400\n";
    const std::string args = "run --start --server " + server.url();
    std::string keys;
    for (const char* func : {"custom", "customlevels_play_get", "playlevels_get_code"}) {
        const nlohmann::json s = state(args, keys);
        const nlohmann::json* b = button(s, func);
        ASSERT_NE(b, nullptr) << func << "\n" << s.dump();
        keys += (keys.empty() ? "" : ",") + click(*b);
    }
    const nlohmann::json waiting = state(args, keys + ",type:ABCD-1234");
    ASSERT_FALSE(stack(waiting).empty());
    // Without Escape the run waits for the request, which ends at the deadline.
    EXPECT_EQ(stack(waiting).back(), "playlevels_get_fail");
    const nlohmann::json left = state(args, keys + ",type:ABCD-1234,escape");
    ASSERT_FALSE(stack(left).empty());
    EXPECT_EQ(stack(left).back(), "playlevels_getmenu");
    EXPECT_FALSE(fs::exists(dir / "home/Temp/temp.ld"));
}

} // namespace
} // namespace rg
