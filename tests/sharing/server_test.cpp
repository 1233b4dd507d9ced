// The level server run as players run it: what it takes, what it refuses and stores nothing
// of, its limits, and what survives a restart.
#include "Editor/levelcodes.hpp"
#include "engine/sharing.hpp"
#include "levelserver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>

namespace rg {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::LevelFiles;

// Each test gets a folder of its own and a real server process whose database lies in that folder.
// Tests talk to the server over HTTP through request(), and feature() works on the same database
// file from a second process. A test calls startserver() itself, so it can choose the limits, or
// stop the server and start it again on what it stored.
class LevelServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test runs at the same time apart. A folder left
        // by an earlier run with the same id is cleared first, so the level counts start from
        // zero.
        dir = fs::temp_directory_path() /
              ("rulegrid_server_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The server stops first, since its database lies in the folder removed next.
        server.stop();
        fs::remove_all(dir);
    }
    // Both rates are given as 0 because most tests send more requests at once than the default
    // limits let through; passing {} brings those limits back. A second call opens the same
    // levels.db, which the restart test relies on.
    void startserver(const std::vector<std::string>& extra = {"--rate", "0", "--upload-rate",
                                                              "0"}) {
        ASSERT_TRUE(server.start((dir / "levels.db").string(), extra));
    }
    // A status of 0 with a null body means that no HTTP answer came at all.
    struct Reply {
        int status = 0;
        Json body;
    };
    // Anything but "GET" goes out as a POST with a JSON body, and a GET drops the body it was
    // given. Each call makes its own client, so no connection carries over from one request to the
    // next.
    Reply request(const std::string& method, const std::string& path,
                  const std::string& body = "") {
        httplib::Client cli(server.url());
        cli.set_read_timeout(10, 0);
        httplib::Result r =
            method == "GET" ? cli.Get(path) : cli.Post(path, body, "application/json");
        if (!r) return {};
        // With exceptions turned off, an answer that is no JSON gives a discarded value instead of
        // throwing, so the test can still check the status.
        return {r->status, Json::parse(r->body, nullptr, false)};
    }
    // Takes the thumbnail as raw PNG bytes and encodes it here. An empty one leaves the field out
    // of the request, which the server accepts.
    Reply upload(const LevelFiles& L, const std::string& thumbnail = "") {
        Json j = {{"ld", L.ld}, {"map", L.map}};
        if (!thumbnail.empty()) j["thumbnail"] = base64encode(thumbnail);
        return request("POST", "/api/1/levels", j.dump());
    }
    // The -1 marks an answer without a count, so that it can't pass for an empty server.
    long long levelcount() { return request("GET", "/api/1").body.value("levels", -1LL); }
    // Runs the binary's own command on the database while the server may have it open. It returns
    // the raw status of std::system as text: "0" is success, and on Linux an exit code of 1 reads
    // "256", so compare with "0" only. The tagline is put between single quotes for the shell and
    // must not contain one.
    std::string feature(const std::string& code, const std::string& tagline = "") {
        std::string cmd = std::string(RULEGRID_BINARY) + " serve --db '" +
                          (dir / "levels.db").string() + "' --feature " + code;
        if (!tagline.empty()) cmd += " --tagline '" + tagline + "'";
        return std::to_string(std::system((cmd + " 2>/dev/null").c_str()));
    }

    fs::path dir;
    test::LevelServerProcess server;
};

TEST_F(LevelServer, UploadGivesAFreshCodeAndFetchGivesTheLevelBackWhole) {
    startserver();
    const LevelFiles L = test::firstlevel();
    const std::string png = test::tinypng();
    std::set<std::string> codes;
    for (int i = 0; i < 20; ++i) {
        const Reply up = upload(L, png);
        ASSERT_EQ(up.status, 201) << up.body.dump();
        codes.insert(up.body["code"].get<std::string>());
    }
    ASSERT_EQ(codes.size(), 20u) << "one code per upload, never one twice";
    for (const std::string& code : codes)
        EXPECT_TRUE(islevelcode(code)) << code;
    // The set is sorted, so this is the lowest code and not the first upload; any would do, as all
    // 20 hold the same level.
    const std::string code = *codes.begin();
    const Reply got = request("GET", "/api/1/levels/" + code);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.body["ld"], L.ld);
    EXPECT_EQ(got.body["map"], L.map);
    // The upload sent no name, author or subtitle of its own: the server has to read them from the
    // level file's text.
    EXPECT_EQ(got.body["name"], "First steps");
    EXPECT_EQ(got.body["author"], "rulegrid");
    EXPECT_EQ(got.body["subtitle"], "Walk to the flag");
    EXPECT_EQ(base64decode(got.body["thumbnail"].get<std::string>()), png);
    EXPECT_EQ(levelcount(), 20);
}

// The cases run against one server and the count is taken after all of them, so a single stored
// level would show. In the table 400 is for a request of the wrong shape, 413 for size and 422 for
// content the server won't take.
TEST_F(LevelServer, RefusedUploadsSayWhyAndStoreNothing) {
    startserver();
    const LevelFiles good = test::firstlevel();
    // Adds lines to a level that is otherwise good, so the added lines alone can be the cause of
    // the refusal.
    auto withld = [&](const std::string& extra) { return LevelFiles{good.ld + extra, good.map}; };
    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* error;
    };
    // Unlike upload(), this takes the thumbnail already encoded, so a case can send text that is
    // not base64.
    auto body = [](const LevelFiles& L, std::optional<std::string> thumbnail = {}) {
        Json j = {{"ld", L.ld}, {"map", L.map}};
        if (thumbnail) j["thumbnail"] = *thumbnail;
        return j.dump();
    };
    const std::string b64png = base64encode(test::tinypng());
    std::string badcrc = test::tinypng();
    // A PNG opens with 8 bytes of signature, then 4 of length, 4 of type and 13 of header data: 8
    // + 4 + 4 + 13 = 29, the first byte of the check. The XOR with a value other than zero is sure
    // to change it.
    badcrc[29] = static_cast<char>(badcrc[29] ^ 0x55); // the header's check
    const std::vector<Case> cases = {
        {"not JSON", "{\"ld\": \"[general]", 400, "bad_request"},
        {"no map", Json{{"ld", good.ld}}.dump(), 400, "bad_request"},
        {"map of numbers", Json{{"ld", good.ld}, {"map", 3}}.dump(), 400, "bad_request"},
        {"map without its header", body({good.ld, "size 5 5\n"}), 422, "level_does_not_parse"},
        {"object off the playfield", body({good.ld, "rulegrid map 1\nsize 5 5\n9 9 0 right 1,0\n"}),
         422, "level_does_not_parse"},
        {"tile of no object", body({good.ld, "rulegrid map 1\nsize 5 5\n2 2 0 right 99,99\n"}), 422,
         "level_does_not_parse"},
        {"a sketch", body({"sketch\n[grid]\n.\n", good.map}), 422, "level_does_not_parse"},
        {"empty level file", body({"", good.map}), 422, "level_does_not_parse"},
        {"control character", body(withld("author2=a\\x01b\n")), 422, "level_does_not_parse"},
        {"music outside the folder", body(withld("music=../../../etc/passwd\n")), 422,
         "unsafe_name"},
        {"entrance to another folder", body(withld("[levels]\n0X=2\n0Y=2\n0file=../x\n")), 422,
         "unsafe_name"},
        {"sprite with a slash", body(withld("[tiles]\nobject001_image=a/b\n")), 422, "unsafe_name"},
        {"level special leaving the pack", body(withld("[specials]\n0data=level,..,0\n")), 422,
         "unsafe_name"},
        {"long name", body({"[general]\nname=" + std::string(200, 'n') + "\n", good.map}), 422,
         "text_too_long"},
        {"oversize level file", body(withld("[big]\nx=" + std::string(300 << 10, 'x') + "\n")), 413,
         "too_large"},
        {"oversize thumbnail",
         body(good, base64encode(test::tinypng(8, 8, SHARE_MAX_THUMBNAIL_BYTES))), 413,
         "thumbnail_too_large"},
        {"thumbnail of no PNG", body(good, base64encode("GIF89a not a png at all, not at all")),
         422, "bad_thumbnail"},
        {"thumbnail too wide", body(good, base64encode(test::tinypng(5000, 8))), 422,
         "bad_thumbnail"},
        {"thumbnail of a header alone", body(good, base64encode(test::headeronlypng())), 422,
         "bad_thumbnail"},
        {"thumbnail with a bad check", body(good, base64encode(badcrc)), 422, "bad_thumbnail"},
        {"thumbnail not base64", body(good, "@@@" + b64png), 400, "bad_request"},
    };
    // EXPECT rather than ASSERT lets the later cases run after one fails, and the case's name in
    // the message tells which it was.
    for (const Case& c : cases) {
        const Reply r = request("POST", "/api/1/levels", c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.dump();
        EXPECT_EQ(r.body.value("error", ""), c.error) << c.what;
    }
    // A body over the request limit is refused before it is read.
    const Reply huge =
        request("POST", "/api/1/levels", std::string(SHARE_MAX_REQUEST_BYTES + 10, ' '));
    // The body is all spaces and so no JSON either; 413 instead of 400 shows that its size is
    // judged before its content.
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(levelcount(), 0);
    // The same server still takes a good level.
    EXPECT_EQ(upload(good).status, 201);
    EXPECT_EQ(levelcount(), 1);
}

// Written on a plain socket because the HTTP client would send a length that matches its body.
TEST_F(LevelServer, TruncatedUploadStoresNothing) {
    startserver();
    const LevelFiles L = test::firstlevel();
    const std::string json = Json{{"ld", L.ld}, {"map", L.map}}.dump();
    // The client promises the whole body, sends half of it and hangs up.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string head = "POST /api/1/levels HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             "Content-Type: application/json\r\nContent-Length: " +
                             std::to_string(json.size()) + "\r\n\r\n";
    // The head gives the length of the whole JSON while only the first half follows.
    const std::string sent = head + json.substr(0, json.size() / 2);
    ASSERT_EQ(send(fd, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    // Closes the sending side alone: the server sees the end of the input instead of waiting for
    // the rest, and can still answer.
    shutdown(fd, SHUT_WR);
    char buf[512];
    // Reads until the server closes the connection or it fails, so the count below isn't taken
    // while the server is still busy with this request.
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
    close(fd);
    // A body cut short but whole as far as its length goes is no JSON.
    const Reply cut = request("POST", "/api/1/levels", json.substr(0, json.size() - 10));
    // The ten bytes cut off include the closing brace, so the length is right and the parser has
    // to refuse it.
    EXPECT_EQ(cut.status, 400);
    EXPECT_EQ(levelcount(), 0);
}

TEST_F(LevelServer, CodesAreCheckedAndUnknownOnesSaySo) {
    startserver();
    const std::string code = upload(test::firstlevel()).body["code"];
    std::string other = code;
    // Changes the first letter only, ABCD-1234 to BBCD-1234 for example, which keeps the form of a
    // code but names no level, as just one is stored.
    other[0] = other[0] == 'A' ? 'B' : 'A';
    for (const std::string& path : {"/api/1/levels/" + other, "/api/1/levels/" + other + "/win"}) {
        const Reply r = request(path.ends_with("win") ? "POST" : "GET", path, "{}");
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body.value("error", ""), "unknown_code") << path;
    }
    // Lower case, no dash, one character too many, and escaped text: none has the form of a code,
    // so the answer is 400 and not the 404 of a well-formed code that isn't stored.
    for (const std::string bad :
         {"abcd-1234", "ABCD1234", "ABCD-1234X", "%2E%2E", "'%20OR%201=1"}) {
        const Reply r = request("GET", "/api/1/levels/" + bad);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(r.body.value("error", ""), "bad_code") << bad;
    }
    // Wins and reports count once per player address.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(request("POST", "/api/1/levels/" + code + "/win", "{}").body["wins"], 1);
        EXPECT_EQ(request("POST", "/api/1/levels/" + code + "/report", "{\"reason\":\"rude\"}")
                      .body["reports"],
                  1);
    }
    // Fetching the level shows that the count was stored, not just returned in the reply to the
    // win.
    EXPECT_EQ(request("GET", "/api/1/levels/" + code).body["wins"], 1);
    EXPECT_EQ(request("POST", "/api/1/levels/" + code + "/report", "{\"reason\":7}").status, 400);
    EXPECT_EQ(request("GET", "/api/1/nothing").body.value("error", ""), "not_found");
}

// Eight levels are uploaded and seven featured, in order from 0 to 6. With six to a page the first
// holds 6 down to 1 and the second holds 0; level 7 must not appear.
TEST_F(LevelServer, FeaturedPagesNewestFirst) {
    startserver();
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(request("GET", "/api/1/featured").body,
              (Json{{"page", 0}, {"pages", 0}, {"levels", Json::array()}}));
    std::vector<std::string> codes;
    for (int i = 0; i < 8; ++i)
        codes.push_back(upload(test::numberedlevel(std::to_string(i))).body["code"]);
    EXPECT_NE(feature("ABCD-0000"), "0") << "an unknown code is not featured";
    EXPECT_NE(feature("nonsense"), "0");
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(feature(codes[i], i == 6 ? "The best one" : ""), "0");
    const Reply first = request("GET", "/api/1/featured?page=0");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["pages"], 2);
    ASSERT_EQ(first.body["levels"].size(), 6u);
    EXPECT_EQ(first.body["levels"][0]["code"], codes[6]);
    EXPECT_EQ(first.body["levels"][0]["tagline"], "The best one");
    EXPECT_EQ(first.body["levels"][0]["name"], "Level 6");
    EXPECT_EQ(first.body["levels"][5]["code"], codes[1]);
    const Reply second = request("GET", "/api/1/featured?page=1");
    ASSERT_EQ(second.body["levels"].size(), 1u);
    EXPECT_EQ(second.body["levels"][0]["code"], codes[0]);
    // A page past the end is an empty list and no error, while a negative or unreadable number is
    // refused.
    EXPECT_EQ(request("GET", "/api/1/featured?page=9").body["levels"].size(), 0u);
    EXPECT_EQ(request("GET", "/api/1/featured?page=-1").status, 400);
    EXPECT_EQ(request("GET", "/api/1/featured?page=x").status, 400);
}

TEST_F(LevelServer, FloodFromOneAddressIsHeldBack) {
    startserver({}); // the limits a server starts with
    const LevelFiles L = test::firstlevel();
    int created = 0, heldback = 0;
    for (int i = 0; i < 30; ++i) {
        const Reply r = upload(test::numberedlevel(std::to_string(i)));
        if (r.status == 201) ++created;
        if (r.status == 429) {
            ++heldback;
            EXPECT_EQ(r.body.value("error", ""), "too_many_requests");
        }
    }
    EXPECT_GT(created, 0);
    EXPECT_GT(heldback, 0);
    // An upload with no answer, or with any status but 201 and 429, would leave this sum short.
    EXPECT_EQ(created + heldback, 30);
    int answered = 0, refused = 0;
    const auto t0 = std::chrono::steady_clock::now();
    httplib::Client cli(server.url());
    for (int i = 0; i < 300; ++i) {
        auto r = cli.Get("/api/1/featured");
        if (r && r->status == 200) ++answered;
        if (r && r->status == 429) ++refused;
    }
    // The time is measured so that the bound fits a slow machine too: after half a second it is 40
    // + 10 + 2 = 52, the 2 being slack. A refusal is certain only if the 300 requests take less
    // than 13 seconds, since (300 - 40) / 20 = 13.
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(refused, 0);
    // The burst of 40 and 20 a second after it; the uploads above took their share first.
    EXPECT_LE(answered, 40 + static_cast<int>(secs * 20) + 2) << secs;
    // Nothing refused was stored.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause before this gives back about four requests at 20 a second. Without it the count
    // itself could be refused and come out as -1.
    EXPECT_EQ(levelcount(), created);
}

// Level text and thumbnail differ with each number, so levels mixed up after the restart would
// show as well as lost ones.
TEST_F(LevelServer, RestartKeepsEveryLevelEvenAfterACrash) {
    startserver();
    std::vector<std::pair<std::string, LevelFiles>> stored;
    for (int i = 0; i < 25; ++i) {
        LevelFiles L = test::numberedlevel(std::to_string(i));
        const Reply r = upload(L, test::tinypng(4, 4, static_cast<size_t>(i)));
        ASSERT_EQ(r.status, 201);
        stored.push_back({r.body["code"], L});
    }
    ASSERT_EQ(feature(stored[3].first, "kept"), "0");
    ASSERT_EQ(request("POST", "/api/1/levels/" + stored[3].first + "/win", "{}").status, 200);
    // SIGKILL can't be caught, so what the server has answered for must already be in the database
    // file.
    server.stop(SIGKILL); // no chance to tidy up
    startserver();
    EXPECT_EQ(levelcount(), 25);
    for (size_t i = 0; i < stored.size(); ++i) {
        const auto& [code, L] = stored[i];
        const Reply r = request("GET", "/api/1/levels/" + code);
        ASSERT_EQ(r.status, 200) << code;
        EXPECT_EQ(r.body["ld"], L.ld);
        EXPECT_EQ(r.body["map"], L.map);
        EXPECT_EQ(base64decode(r.body["thumbnail"].get<std::string>()), test::tinypng(4, 4, i));
    }
    const Reply featured = request("GET", "/api/1/featured");
    ASSERT_EQ(featured.body["levels"].size(), 1u);
    EXPECT_EQ(featured.body["levels"][0]["tagline"], "kept");
    EXPECT_EQ(featured.body["levels"][0]["wins"], 1);
    // A second restart, this time after a plain stop, checks that the database recovered from the
    // kill closes and opens again with nothing lost.
    server.stop();
    startserver();
    EXPECT_EQ(levelcount(), 25);
}

TEST_F(LevelServer, BadOptionsAndABusyPort) {
    const std::string bin = RULEGRID_BINARY;
    for (const std::string args :
         {"--port x", "--port 70000", "--port nan", "--port 1e9", "--rate -1", "--rate inf",
          "--upload-rate nan", "--bogus 1", "--db"}) {
        // If the server took the bad option it would keep running; timeout ends it after 10
        // seconds with code 124, so the check fails instead of hanging. Otherwise timeout passes
        // on the server's own exit code.
        const int st =
            std::system(("timeout 10 " + bin + " serve " + args + " 2>/dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(st), 2) << args;
    }
    startserver();
    // A separate database leaves the port as the only thing the two servers share, so the refusal
    // can't come from the file.
    const std::string db = (dir / "other.db").string();
    const int st =
        std::system(("timeout 10 " + bin + " serve --port " + std::to_string(server.port()) +
                     " --db '" + db + "' >/dev/null 2>&1")
                        .c_str());
    EXPECT_EQ(WEXITSTATUS(st), 2) << "the port is taken";
}

} // namespace
} // namespace rg
