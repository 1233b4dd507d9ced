// The game's side of level sharing against a real level server on 127.0.0.1, and against
// servers that misbehave: requests run beside the frames, and every failure is an error
// code, never a crash.
#include "Editor/levelcodes.hpp"
#include "app/command.hpp"
#include "engine/frames.hpp"
#include "engine/run.hpp"
#include "engine/sharing.hpp"
#include "fixture.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "sharingfixture.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rg {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Helpers for the tests that start requests. The sharing_ calls only start a request; its outcome
// comes later as a ShareResult, so a test calls finish() or one() after each start. A result left
// untaken would be counted among those of the next call and fail the check in one().
class SharingClient : public SharingGame {
  protected:
    // Waits for the requests and returns what the frame driver took up.
    std::vector<ShareResult> finish() {
        // The 15 s bound keeps a request that never ends from hanging the run. A timeout is
        // recorded as a failure, and whatever has arrived is still returned.
        EXPECT_TRUE(sharing_wait(15s));
        return sharing_takeresults();
    }
    ShareResult one() {
        auto r = finish();
        EXPECT_EQ(r.size(), 1u);
        // ASSERT cannot be used in a function that returns a value, so the size check above does
        // not stop here. An empty result stands in then, because front() on an empty vector is
        // undefined.
        return r.empty() ? ShareResult{} : r.front();
    }
    // Names the file again before each read, so a test can call this without setting the file up,
    // also after it has switched players.
    std::string settings(const std::string& section, const std::string& key) {
        host_setfile("settings", "Data/settings.txt");
        return host_read("settings", section, key);
    }
    // The error code as kept in the engine's global state, apart from ShareResult::error. Tests
    // compare both, since a failure must show in each of them.
    std::string errorcode() { return g_load.editor2->strings[ERRORCODE]; }
    std::string uploadfirstlevel(const std::string& png = "") {
        makelevel("mine", "walk", test::firstlevel());
        if (!png.empty()) sharing_setthumbnailrenderer([png](const std::string&) { return png; });
        EXPECT_TRUE(sharing_upload("walk"));
        const ShareResult up = one();
        EXPECT_TRUE(up.ok) << up.error;
        return up.code;
    }
};

// One long story whose steps build on each other: the first player uploads, a second one fetches
// by the returned code, plays, wins, reports and saves. ASSERT is used where a later step would be
// meaningless without the earlier one.
TEST_F(SharingClient, UploadFromOnePlayerFetchSaveAndWinFromAnother) {
    startserver();
    const std::string png = test::tinypng(16, 16);
    std::string levelasked;
    sharing_setthumbnailrenderer([&](const std::string& level) {
        levelasked = level;
        return png;
    });
    makelevel("mine", "walk", test::firstlevel());
    ASSERT_TRUE(sharing_upload("walk"));
    // Checked before one() waits, so the renderer must already have run inside sharing_upload, and
    // with the level's file name, not its title "First steps".
    EXPECT_EQ(levelasked, "walk");
    const ShareResult up = one();
    ASSERT_TRUE(up.ok) << up.error;
    EXPECT_EQ(up.op, ShareOp::Upload);
    ASSERT_TRUE(islevelcode(up.code)) << up.code;
    // History entries are keyed by their index followed by the field, so 0code and 0name belong to
    // the same entry. Uploads are in section get_u, fetched levels in get_d.
    EXPECT_EQ(settings("get_u", "0code"), up.code);
    EXPECT_EQ(settings("get_u", "0name"), "First steps");
    // The upload result screen stores the code in the level's file.
    EXPECT_TRUE(storelevelcode("walk", up.code));
    EXPECT_NE(test::readtext(user / "Worlds/mine/walk.ld").find("levelcode=" + up.code),
              std::string::npos);

    // Another player types the code in lower case and without its dash.
    std::string typed = up.code;
    // The dash is at index 4, which the check by islevelcode above vouches for: "ABCD-1234"
    // becomes "ABCD1234", then "abcd1234" after the loop. The fetch has to turn this back into the
    // stored form.
    typed.erase(4, 1);
    for (char& c : typed)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The server is named again after the switch, so the fetch does not depend on the address
    // outliving the change of player.
    switchplayer(otherhome());
    sharing_setserver(server.url());
    ASSERT_TRUE(sharing_fetch(typed));
    const ShareResult got = one();
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.code, up.code);
    // The server hands back the text as it was uploaded. The levelcode line was stored in the
    // uploader's own file only after the upload, so it is not in this text; the fetch adds it to
    // the copy in Temp.
    EXPECT_EQ(got.level.ld, test::firstlevel().ld);
    EXPECT_EQ(got.level.map, test::firstlevel().map);
    EXPECT_EQ(got.level.name, "First steps");
    EXPECT_EQ(got.level.author, "rulegrid");
    EXPECT_EQ(got.level.subtitle, "Walk to the flag");
    EXPECT_EQ(got.level.thumbnail, png);
    // It is the temporary level now, its code stored in it, and it heads the history.
    const fs::path other = otherhome();
    EXPECT_NE(test::readtext(other / "Temp/temp.ld").find("levelcode=" + up.code),
              std::string::npos);
    EXPECT_EQ(test::readtext(other / "Temp/temp.l"), test::firstlevel().map);
    EXPECT_EQ(test::readtext(other / ("Temp/" + up.code + ".png")), png);
    EXPECT_EQ(settings("get_d", "0code"), up.code);
    EXPECT_EQ(settings("get_d", "total"), "1");
    ASSERT_TRUE(sharing_fetched());
    EXPECT_EQ(sharing_fetched()->name, "First steps");

    // Played without saving, headless, to its win.
    const CommandResult run =
        runcommand("RULEGRID_HOME='" + other.string() + "' " + RULEGRID_BINARY + " run '" +
                   (other / "Temp/temp.ld").string() + "' --keys " + test::FIRSTLEVEL_WIN +
                   " --json 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    const Json state = Json::parse(run.out);
    const auto events = state["events"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(events.begin(), events.end(), "win"), events.end()) << run.out;

    // Played here without saving: its first win is recorded on the server, once.
    engine_installlevelsteps();
    ASSERT_TRUE(sharing_playfetched());
    EXPECT_EQ(g_load.generaldata4->strings[LEVEL_DATABASEID], up.code);
    std::string keyerror;
    // Two more keys follow the winning ones, so the level gets input after its win. There must
    // still be a single Win result below.
    const auto keys = parsekeys(std::string(test::FIRSTLEVEL_WIN) + ",left,right", keyerror);
    ASSERT_TRUE(keys);
    for (const RunKey& k : *keys) {
        playkey(k);
        engine_advance(1);
    }
    // The win's request is started from the frames, so more of them run before finish() waits for
    // it and collects it.
    engine_advance(120);
    const auto wins = finish();
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].op, ShareOp::Win);
    EXPECT_TRUE(wins[0].ok) << wins[0].error;
    EXPECT_EQ(wins[0].count, 1);
    // Sent again by hand, the win is still answered with ok, but the count stays at 1: a repeat is
    // no error and changes nothing.
    ASSERT_TRUE(sharing_win(up.code));
    ShareResult win = one();
    EXPECT_TRUE(win.ok) << win.error;
    EXPECT_EQ(win.count, 1) << "a win counts once per player";
    ASSERT_TRUE(sharing_report(up.code));
    ShareResult report = one();
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.count, 1);

    // Saved, it joins the player's single levels under its code.
    const auto saved = sharing_savefetched();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, up.code);
    EXPECT_EQ(test::readtext(other / ("Worlds/levels/" + up.code + ".l")), test::firstlevel().map);
    EXPECT_NE(test::readtext(other / ("Worlds/levels/" + up.code + ".ld")).find("name=First steps"),
              std::string::npos);
    EXPECT_EQ(test::readtext(other / ("Worlds/levels/" + up.code + ".png")), png);
    std::string error;
    EXPECT_TRUE(readlevel((other / ("Worlds/levels/" + up.code + ".ld")).string(), error)) << error;
}

// Seven levels are featured and a page holds six, so there are two pages. The newest comes first:
// page 0 runs from codes[6] to codes[1], and page 1 has codes[0] alone.
TEST_F(SharingClient, FeaturedPagesFillTheListTheScreensRead) {
    startserver();
    EXPECT_EQ(host_getlevelcount(), 0);
    EXPECT_EQ(host_getpagecount(), 0);
    std::vector<std::string> codes;
    for (int i = 0; i < 7; ++i) {
        makelevel("mine", "l" + std::to_string(i), test::numberedlevel(std::to_string(i)));
        // Odd levels get a thumbnail and even ones none, so the list below has both kinds: level 6
        // without, level 5 with. i is captured by value because the renderer is kept after this
        // statement. It also makes each picture differ, which lets the check on level 5 tell it
        // from the others.
        sharing_setthumbnailrenderer([i](const std::string&) {
            return i % 2 ? test::tinypng(8, 8, static_cast<size_t>(i)) : "";
        });
        ASSERT_TRUE(sharing_upload("l" + std::to_string(i)));
        codes.push_back(one().code);
        // Featuring is done by a second process on the server's database file while the server
        // keeps running, so the server has to see the change without a restart.
        const std::string cmd = std::string(RULEGRID_BINARY) + " serve --db '" +
                                (user / "server.db").string() + "' --feature " + codes.back() +
                                " --tagline 'tag " + std::to_string(i) + "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    ASSERT_TRUE(sharing_featured(0));
    ShareResult page = one();
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(host_getpagecount(), 2);
    EXPECT_EQ(g_load.generaldata2->values[PAGECOUNT], 2);
    ASSERT_EQ(host_getlevelcount(), 6);
    const OnlineLevel first = host_getlistlevel(0);
    EXPECT_EQ(first.code, codes[6]);
    EXPECT_EQ(first.name, "Level 6");
    EXPECT_EQ(first.author, "rulegrid");
    EXPECT_EQ(first.subtitle, "Walk to the flag");
    EXPECT_EQ(first.tagline, "tag 6");
    EXPECT_EQ(first.thumbnail, "");
    const OnlineLevel second = host_getlistlevel(1);
    // In the list a thumbnail is the name of a picture in Temp, here the level's code, not the PNG
    // bytes that ShareResult carries. An empty name means there is no picture.
    EXPECT_EQ(second.thumbnail, codes[5]);
    EXPECT_EQ(test::readtext(user / ("Temp/" + codes[5] + ".png")), test::tinypng(8, 8, 5));
    // The list has indexes 0 to 5, so 6 is the first one past its end. An index out of range gives
    // an empty level.
    EXPECT_EQ(host_getlistlevel(6).code, "");
    EXPECT_EQ(host_getlistlevel(-1).code, "");

    // Paging on while a page loads: only the newest page asked for is shown.
    ASSERT_TRUE(sharing_featured(0));
    ASSERT_TRUE(sharing_featured(1));
    const auto results = finish();
    // Two requests were started but one result comes: the newer request replaces the older, whose
    // answer is not reported even as a failure. The list is replaced too, not added to, hence one
    // level and not seven.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].featured.page, 1);
    ASSERT_EQ(host_getlevelcount(), 1);
    EXPECT_EQ(host_getlistlevel(0).code, codes[0]);
}

// A server stopped before it listens would listen for ever.
void waitlistening(httplib::Server& svr) {
    // Gives up after 2000 polls of 1 ms, about two seconds, and returns without telling the caller
    // whether the server runs.
    for (int i = 0; i < 2000 && !svr.is_running(); ++i)
        std::this_thread::sleep_for(1ms);
}

TEST_F(SharingClient, RequestsRunBesideTheFrames) {
    // A server that takes its time: the game keeps drawing while it waits.
    httplib::Server slow;
    slow.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(400ms);
        res.set_content(R"({"page":0,"pages":0,"levels":[]})", "application/json");
    });
    // Binding happens on this thread so that the port is known before the client is pointed at it.
    // Listening blocks until stop(), so it needs a thread of its own.
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread t([&] { slow.listen_after_bind(); });
    waitlistening(slow);
    sharing_setserver("http://127.0.0.1:" + std::to_string(port));
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(sharing_featured(0));
    // Had the call waited for the answer, at least 400 ms would have passed; 300 ms lies below
    // that with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 300ms); // the server takes 400 ms
    EXPECT_TRUE(sharing_busy());
    const long frame0 = engine().clock.frame;
    engine_advance(10);
    EXPECT_EQ(engine().clock.frame, frame0 + 10);
    EXPECT_TRUE(sharing_takeresults().empty());
    // The frame driver takes the result up when it comes.
    while (sharing_busy() && std::chrono::steady_clock::now() - t0 < 5s) {
        // Frames must keep running in this loop, since it is they that take the result up. The 5 s
        // limit ends the loop if no answer comes.
        engine_advance(1);
        std::this_thread::sleep_for(5ms);
    }
    const auto results = sharing_takeresults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].error;
    slow.stop();
    t.join();
}

// A server that answers every request with what the test gives it.
class FakeServer {
  public:
    // Returns only once the server listens or the wait has run out, so a test can use url() right
    // away. The handler holds this, so the object has to stay where it was built.
    explicit FakeServer(std::function<void(httplib::Response&)> answer) {
        auto handle = [this, answer](const httplib::Request&, httplib::Response& res) {
            ++requests;
            answer(res);
        };
        svr_.Get(".*", handle);
        svr_.Post(".*", handle);
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        waitlistening(svr_);
    }
    ~FakeServer() {
        // stop() makes listen_after_bind return, which lets the join end. Destroying a thread that
        // was not joined would terminate the program.
        svr_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Atomic because the handlers count on the server's threads while the test reads it on its
    // own.
    std::atomic<int> requests{0};

  private:
    httplib::Server svr_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(SharingClient, MisbehavingServersAreFailuresWithAnErrorCode) {
    const std::string level =
        Json{{"code", "ABCD-1234"}, {"ld", test::firstlevel().ld}, {"map", test::firstlevel().map}}
            .dump();
    struct Case {
        const char* what;
        std::function<void(httplib::Response&)> answer;
        const char* error;
    };
    // The fetch below asks for ABCD-1234, so an answer meant to fail at a later check carries that
    // code. bad_answer is for an answer that is not what was asked for, bad_level for a level that
    // cannot be used.
    const std::vector<Case> cases = {
        {"not JSON", [](auto& r) { r.set_content("<html>hello</html>", "text/html"); },
         "bad_answer"},
        {"JSON cut short",
         [](auto& r) { r.set_content(R"({"code":"ABCD-1234","ld":")", "application/json"); },
         "bad_answer"},
        {"a JSON list", [](auto& r) { r.set_content("[1,2,3]", "application/json"); },
         "bad_answer"},
        {"another level's code",
         [](auto& r) {
             // This level would not parse either, so bad_answer instead of bad_level shows that
             // the code is compared first.
             r.set_content(Json{{"code", "WXYZ-0000"}, {"ld", "x"}, {"map", "y"}}.dump(),
                           "application/json");
         },
         "bad_answer"},
        {"a level that does not parse",
         [](auto& r) {
             r.set_content(
                 Json{{"code", "ABCD-1234"}, {"ld", "[general]\nname=x\n"}, {"map", "junk"}}.dump(),
                 "application/json");
         },
         "bad_level"},
        {"a level with a file name leaving its folder",
         [&](auto& r) {
             // The level is good but for the added music line, so the path leading out of the
             // folder is what gets it refused.
             r.set_content(Json{{"code", "ABCD-1234"},
                                {"ld", test::firstlevel().ld + "music=../../x\n"},
                                {"map", test::firstlevel().map}}
                               .dump(),
                           "application/json");
         },
         "bad_level"},
        {"too large",
         [](auto& r) {
             // Blanks are not a JSON value either; too_large instead of bad_answer shows that the
             // size is judged before the content.
             r.set_content(std::string(SHARE_MAX_ANSWER_BYTES + 100, ' '), "application/json");
         },
         "too_large"},
        {"an error status with its id",
         [](auto& r) {
             r.status = 404;
             r.set_content(R"({"error":"unknown_code"})", "application/json");
         },
         "unknown_code"},
        {"an error status with a strange id",
         [](auto& r) {
             // An id with such characters is not passed on to the screens. The status takes its
             // place: 500 gives server_500.
             r.status = 500;
             r.set_content(R"({"error":"<b>../x</b>"})", "application/json");
         },
         "server_500"},
    };
    for (const Case& c : cases) {
        FakeServer fake(c.answer);
        sharing_setserver(fake.url());
        ASSERT_TRUE(sharing_fetch("ABCD-1234")) << c.what;
        const ShareResult r = one();
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(errorcode(), c.error) << c.what;
        // A refused answer must leave no temporary level behind, whichever check refused it.
        EXPECT_FALSE(fs::exists(user / "Temp/temp.ld")) << c.what;
    }
    // Entries of a featured page without a well-formed code are left out.
    FakeServer page([](auto& r) {
        // Three entries: a code that is a path, a good code with a thumbnail that does not decode,
        // and a bare number. The second alone stays, with its thumbnail emptied, and the page as a
        // whole still counts as ok.
        r.set_content(Json{{"page", 0},
                           {"pages", 1},
                           {"levels",
                            {{{"code", "../../etc"}, {"name", "evil"}},
                             {{"code", "ABCD-1234"}, {"name", "fine"}, {"thumbnail", "!!"}},
                             7}}}
                          .dump(),
                      "application/json");
    });
    sharing_setserver(page.url());
    ASSERT_TRUE(sharing_featured(0));
    EXPECT_TRUE(one().ok);
    ASSERT_EQ(host_getlevelcount(), 1);
    EXPECT_EQ(host_getlistlevel(0).name, "fine");
    EXPECT_EQ(host_getlistlevel(0).thumbnail, "");
}

TEST_F(SharingClient, TimeoutsAndRefusals) {
    // Nothing listens on a port just given back.
    int freeport = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is 0, which asks the system for a free one; getsockname then tells
        // which it chose. The socket never listens, so a connection to that port is refused once
        // it is closed.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        freeport = ntohs(addr.sin_port);
        close(fd);
    }
    sharing_setserver("http://127.0.0.1:" + std::to_string(freeport));
    ASSERT_TRUE(sharing_fetch("ABCD-1234"));
    EXPECT_EQ(one().error, "refused");
    EXPECT_EQ(errorcode(), "refused");

    // A server that never answers, and one that answers a byte at a time.
    sharing_settimeout(400ms);
    httplib::Server silent;
    silent.Get("/api/1/featured", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json",
                                         [](size_t offset, httplib::DataSink& sink) {
                                             // A byte every 100 ms would keep restarting a timeout
                                             // counted from the last byte received. Only a limit
                                             // on the whole request ends this one after 400 ms.
                                             std::this_thread::sleep_for(100ms);
                                             sink.write(" ", 1);
                                             return offset < 100;
                                         });
    });
    // Routes are tried in order: this one takes the rest.
    silent.Get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1500ms);
        res.set_content("{}", "application/json");
    });
    const int port = silent.bind_to_any_port("127.0.0.1");
    std::thread t([&] { silent.listen_after_bind(); });
    waitlistening(silent);
    sharing_setserver("http://127.0.0.1:" + std::to_string(port));
    // false takes the fetch, which falls to the route that is silent for 1500 ms; true takes the
    // featured page, whose body trickles in.
    for (bool featured : {false, true}) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(featured ? sharing_featured(0) : sharing_fetch("ABCD-1234"));
        const ShareResult r = one();
        EXPECT_EQ(r.error, "timeout") << featured;
        // 1400 ms is less than the silent route's 1500 ms, so a client that sat out the answer
        // would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 1400ms) << featured;
    }
    silent.stop();
    t.join();

    // A server address of another form is no server.
    for (const char* bad : {"ftp://127.0.0.1:1", "127.0.0.1:80", "http://a b", "http://x/../y",
                            "http://127.0.0.1:80/path"}) {
        sharing_setserver(bad);
        // The call still returns true: a malformed address shows up as the request's result,
        // unlike a malformed code or a missing server, where the call itself returns false.
        ASSERT_TRUE(sharing_fetch("ABCD-1234")) << bad;
        EXPECT_EQ(one().error, "bad_server") << bad;
    }
}

TEST_F(SharingClient, CodeOfTheWrongFormMakesNoRequest) {
    FakeServer fake([](auto& r) { r.set_content("{}", "application/json"); });
    sharing_setserver(fake.url());
    // Near misses as well as paths: "AB#D1234" has the eight characters of a code typed without
    // its dash, and "ABCD-12\n4" the nine of a full one. Codes become file names such as
    // Temp/ABCD-1234.png, so none of these may pass.
    for (const char* bad : {"../../etc/passwd", "ABCD-12345", "ABC", "", "ABCD 1234", "AB#D1234",
                            "ABCD/1234", "ABCD-12\n4"}) {
        EXPECT_FALSE(sharing_fetch(bad)) << bad;
        EXPECT_FALSE(sharing_win(bad)) << bad;
        EXPECT_FALSE(sharing_report(bad)) << bad;
        for (const ShareResult& r : finish())
            EXPECT_EQ(r.error, "bad_code") << bad;
        EXPECT_EQ(errorcode(), "bad_code");
    }
    // The fake server counts each request before answering it, so zero means that none of the
    // three calls reached the network.
    EXPECT_EQ(fake.requests, 0);
    EXPECT_FALSE(fs::exists(user / "Temp"));
    // Typed forms of a good code are made well-formed.
    EXPECT_EQ(normalisecode("abcd1234"), "ABCD-1234");
    EXPECT_EQ(normalisecode("abcd-1234"), "ABCD-1234");
}

TEST_F(SharingClient, NoServerNamed) {
    // No server was started or set here. The call returns false, yet a result with the error is
    // still queued, so screens can handle it like a failed request.
    ASSERT_FALSE(sharing_fetch("ABCD-1234"));
    EXPECT_EQ(one().error, "no_server");
    // The settings name it when the command line does not.
    host_setfile("settings", "Data/settings.txt");
    host_store("settings", "sharing", "server", "http://127.0.0.1:9");
    EXPECT_EQ(sharing_server(), "http://127.0.0.1:9");
    // A server set directly goes before the one in the settings. The addresses are only compared;
    // no request is sent to them.
    sharing_setserver("http://127.0.0.1:10");
    EXPECT_EQ(sharing_server(), "http://127.0.0.1:10");
}

TEST_F(SharingClient, UploadRefusedBeforeSending) {
    FakeServer fake([](auto& r) { r.set_content(R"({"code":"ABCD-1234"})", "application/json"); });
    sharing_setserver(fake.url());
    // Names the world the upload looks in, since no level has been made yet in this test.
    g_load.generaldata->strings[WORLD] = "mine";
    EXPECT_FALSE(sharing_upload("missing"));
    EXPECT_EQ(one().error, "no_level");
    // A name that leads out of the world's folder gets the same error as a level that does not
    // exist.
    EXPECT_FALSE(sharing_upload("../../x"));
    EXPECT_EQ(one().error, "no_level");
    // The ld part is the good one, so it is the map that makes this level fail.
    makelevel("mine", "broken",
              {test::firstlevel().ld, "rulegrid map 1\nsize 3 3\n7 7 0 right 1,0\n"});
    EXPECT_FALSE(sharing_upload("broken"));
    EXPECT_EQ(one().error, "level_does_not_parse");
    EXPECT_EQ(fake.requests, 0);
    // A thumbnail that is no PNG is left out, not sent.
    makelevel("mine", "walk", test::firstlevel());
    sharing_setthumbnailrenderer([](const std::string&) { return std::string("not a png"); });
    EXPECT_TRUE(sharing_upload("walk"));
    const ShareResult r = one();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.code, "ABCD-1234");
    // An answer's code of the wrong form is no code.
    FakeServer liar([](auto& r) { r.set_content(R"({"code":"../../../x"})", "application/json"); });
    sharing_setserver(liar.url());
    EXPECT_TRUE(sharing_upload("walk"));
    EXPECT_EQ(one().error, "bad_answer");
}

TEST(SharingProtocol, Base64AndThumbnails) {
    // Lengths 0 to 4 go through every kind of padding. The last string needs its length given,
    // because it starts with a zero byte that would otherwise end it, and it has bytes above 127.
    for (const std::string& s :
         {std::string(""), std::string("f"), std::string("fo"), std::string("foo"),
          std::string("foob"), std::string("\0\xff\x80", 3)})
        EXPECT_EQ(base64decode(base64encode(s)), s);
    EXPECT_EQ(base64encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(base64encode("fo"), "Zm8=");
    // In turn: a length that is no multiple of four, a character outside the alphabet, too much
    // padding, then padding before a symbol, at the start, and in the middle of the text.
    for (const char* bad : {"Zm9", "Zm9v!mFy", "Z===", "Zm=v", "=m9v", "Zm8=Zm8="})
        EXPECT_FALSE(base64decode(bad)) << bad;
    EXPECT_TRUE(isthumbnail(test::tinypng()));
    EXPECT_FALSE(isthumbnail(test::tinypng(0, 8)));
    EXPECT_FALSE(isthumbnail(test::tinypng(2000, 8)));
    EXPECT_FALSE(isthumbnail(test::tinypng(8, 8, SHARE_MAX_THUMBNAIL_BYTES)));
    // Four bytes are only half of the PNG signature, so the check must cope with input shorter
    // than the header it reads.
    EXPECT_FALSE(isthumbnail("\x89PNG"));
}

} // namespace
} // namespace rg
