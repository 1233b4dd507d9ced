// The level sharing screens and the upload screens: what they show and build (cut texts,
// marks, cursor rows, page arrows, the history, the edition rules), and the player's way
// through them against a real level server on 127.0.0.1: upload from a level, fetch by code
// to play and to save, the featured pages, the report, and a refused connection.
#include "Editor/levelcodes.hpp"
#include "engine/buttons.hpp"
#include "engine/frames.hpp"
#include "engine/letters.hpp"
#include "engine/run.hpp"
#include "engine/run_menu.hpp"
#include "engine/run_packs.hpp"
#include "engine/sharing.hpp"
#include "engine/sharingflow.hpp"
#include "fixture.hpp"
#include "host/buttons.hpp"
#include "host/host.hpp"
#include "hostileserver.hpp"
#include "level/constants.hpp"
#include "level/editor_constants.hpp"
#include "level/stores.hpp"
#include "menus/menu.hpp"
#include "menus/sharingmenus.hpp"
#include "menus/uploadmenus.hpp"
#include "sharingfixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rg {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;
using Json = nlohmann::json;

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A port on 127.0.0.1 where nothing listens.
int closedport() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

class SharingScreens : public SharingGame {
  protected:
    // The game as it starts: the menus installed, the title menu at the bottom.
    void started() override {
        engine_installlevelsteps();
        menu_start();
    }
    // The current level, with the name, author and subtitle the editor shows of it.
    void makelevel(const std::string& pack, const std::string& level, const test::LevelFiles& L) {
        SharingGame::makelevel(pack, level, L);
        g_load.generaldata->strings[LEVELNAME] = "First steps";
        g_load.editor2->strings[AUTHOR] = "rulegrid";
        g_load.editor2->strings[SUBTITLE] = "Walk to the flag";
    }
    // Uploads a level straight to the server (no screens): its code.
    std::string serverupload(const test::LevelFiles& L, const std::string& png = "") {
        ShareConnection c;
        c.server = server.url();
        const ShareResult r = share_upload(c, L.ld, L.map, png);
        EXPECT_TRUE(r.ok) << r.error;
        return r.code;
    }
    void feature(const std::string& code, const std::string& tagline) {
        const std::string cmd = std::string(RULEGRID_BINARY) + " serve --db '" +
                                (user / "server.db").string() + "' --feature " + code +
                                " --tagline '" + tagline + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static std::string top() { return currentmenu(); }
    static Rows rows() { return menu_gridrows(); }
    // The visible button of the top menu with the function id, nullptr when none.
    static ObjectRecord* button(const std::string& func) {
        const MenuEntry* e = menufuncs_find(top());
        for (ObjectId id : host_getbutton(func))
            if (ObjectRecord* r = getobject(id);
                r && r->visible && e && r->strings[BUTTONID] == e->button)
                return r;
        return nullptr;
    }
    static bool disabled(const std::string& func) {
        const ObjectRecord* b = button(func);
        return b && b->values[BUTTON_DISABLED] == 1;
    }
    static void press(const std::string& func) {
        ObjectRecord* b = button(func);
        ASSERT_NE(b, nullptr) << func << " on " << top();
        EXPECT_TRUE(engine_pressbutton(b->fixed)) << func << " on " << top();
    }
    static void key(const std::string& k) { playkey(RunKey{k, 1}); }
    static void settle() {
        EXPECT_TRUE(sharing_wait(15s));
        engine_advance(1);
    }
    // Whether a text on screen holds `part` (letters may be drawn lower case).
    static bool shows(const std::string& part) {
        for (const ShownText& t : engine_shown_texts())
            if (lower(t.text).find(lower(part)) != std::string::npos) return true;
        return false;
    }
    static std::vector<const ObjectRecord*> objects(const std::string& cls) {
        std::vector<const ObjectRecord*> out;
        Engine& e = engine();
        for (ObjectId id : e.objects.ids(ObjectKind::Special))
            if (const ObjectRecord* r = e.objects.get(id); r && r->className == cls)
                out.push_back(r);
        return out;
    }
    static std::string cursorfunc() {
        const auto view = engine_menuview();
        return view && view->cursor ? view->cursor->func : "";
    }
    std::string settings(const std::string& section, const std::string& k) {
        host_setfile("settings", "Data/settings.txt");
        return host_read("settings", section, k);
    }
    void storesetting(const std::string& section, const std::string& k, const std::string& v) {
        host_setfile("settings", "Data/settings.txt");
        host_store("settings", section, k, v);
    }
};

// ---- What the screens show -------------------------------------------------------------------

TEST_F(SharingScreens, FeaturedTextsAreCutByBytes) {
    const struct {
        std::string name, shown;
    } names[] = {
        {std::string(30, 'n'), std::string(21, 'n') + "..."},
        {std::string(24, 'n'), std::string(24, 'n')},
        {std::string(25, 'n'), std::string(21, 'n') + "..."},
        {"", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(featuredname(c.name), c.shown) << c.name.size();
    EXPECT_EQ(featuredauthor(""), "No author");
    EXPECT_EQ(featuredauthor(std::string(30, 'a')), std::string(21, 'a') + "...");
    EXPECT_EQ(featuredtagline(std::string(72, 't')), std::string(72, 't'));
    EXPECT_EQ(featuredtagline(std::string(73, 't')), std::string(69, 't') + "...");
    // A name is never cut inside a character: "ü" is two bytes, the cut falls before it.
    const std::string accented = std::string(20, 'a') + "\xc3\xbc" + std::string(10, 'b');
    EXPECT_EQ(featuredname(accented), std::string(20, 'a') + "...");
}

TEST_F(SharingScreens, OnlineMarksComeFromTheRecordOnly) {
    host_setfile("save", savefilepath(0));
    const struct {
        std::string id, record;
        std::vector<int> kinds;
    } cases[] = {
        {"r1", "1,0,0,0,1", {0, 2}}, {"r2", "2,1,0,0,0", {1}}, {"r3", "1,1,1,1,1", {0, 1, 2, 3, 4}},
        {"r4", "x,1,y,,2", {1, 2}},  {"r5", "1", {0}},         {"r6", "", {}},
        {"", "1,1,1,1,1", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string code = "CODE-000" + std::to_string(n++);
        if (!c.id.empty()) host_store("save", "levels_won", code, c.id);
        if (!c.id.empty()) host_store("save", "levels_won", c.id, c.record);
        EXPECT_EQ(onlinemarkkinds(code), c.kinds) << c.id << ": " << c.record;
    }
}

TEST_F(SharingScreens, CodeHistoryListsFifteenAndPairsTheColumns) {
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        storesetting("get_d", n + "code", "DOWN-" + std::string(4 - n.size(), '0') + n);
        storesetting("get_d", n + "name", "down " + n);
    }
    storesetting("get_d", "total", "20");
    submenu("playlevels_getlist");
    ASSERT_EQ(top(), "playlevels_getlist");
    Rows r = rows();
    ASSERT_EQ(r.size(), 16u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"return"}));
    EXPECT_EQ(r[1], (std::vector<std::string>{"1a,DOWN-0000"}));
    EXPECT_EQ(r[15], (std::vector<std::string>{"15a,DOWN-0014"}));
    EXPECT_EQ(button("1a,DOWN-0000")->strings[BUTTONTEXT], "down 0, DOWN-0000");
    closemenu();

    storesetting("get_d", "total", "3");
    for (int i = 0; i < 5; ++i) {
        storesetting("get_u", std::to_string(i) + "code", "UPUP-000" + std::to_string(i));
        storesetting("get_u", std::to_string(i) + "name", "up");
    }
    storesetting("get_u", "total", "5");
    submenu("playlevels_getlist");
    r = rows();
    ASSERT_EQ(r.size(), 6u);
    for (size_t row = 1; row <= 3; ++row)
        EXPECT_EQ(r[row].size(), 2u) << row;
    EXPECT_EQ(r[4], (std::vector<std::string>{"4b,UPUP-0003"}));
    EXPECT_EQ(r[5], (std::vector<std::string>{"5b,UPUP-0004"}));
    closemenu();

    // A total that is no number lists nothing.
    storesetting("get_d", "total", "many");
    storesetting("get_u", "total", "");
    submenu("playlevels_getlist");
    EXPECT_EQ(rows(), (Rows{{"return"}}));
}

TEST_F(SharingScreens, SavingAFetchedLevelStopsAtTheLevelLimitOnEditionN) {
    for (int i = 0; i < SINGLE_LEVEL_LIMIT - 1; ++i)
        writeuserfile("Worlds/levels/" + std::to_string(i) + "level.l", "");
    const MenuExtra info(std::vector<std::string>{"Name", "Author", "Sub"});
    menu_setedition("n");
    submenu("playlevels_get_success", info);
    EXPECT_FALSE(disabled("get_save"));
    closemenu();
    writeuserfile("Worlds/levels/last.l", "");
    submenu("playlevels_get_success", info);
    EXPECT_TRUE(disabled("get_save"));
    EXPECT_EQ(rows(), (Rows{{"get_save"}, {"get_nosave"}, {"return"}}));
    closemenu();
    menu_setedition("");
    submenu("playlevels_get_success", info);
    EXPECT_FALSE(disabled("get_save")) << "only edition n has the limit";
    // The level's info shows as typed: inline codes stay plain.
    closemenu();
    submenu("playlevels_get_play", MenuExtra(std::vector<std::string>{"#yes", "@x", "Sub"}));
    EXPECT_TRUE(shows("#yes"));
    EXPECT_EQ(rows(), (Rows{{"get_play"}, {"get_levellist"}, {"editor_levellist"}, {"return"}}));
}

// The level's own texts show as the author typed them on every screen that shows them: a
// "$" in them is a character, not a colour code.
TEST_F(SharingScreens, TheLevelsOwnTextsShowAsTyped) {
    makelevel("mine", "walk", test::firstlevel());
    g_load.generaldata->strings[LEVELNAME] = "Cost $5 #yes";
    g_load.editor2->strings[AUTHOR] = "@me $0,3";
    g_load.editor2->strings[SUBTITLE] = "Sub $1,3 #x";
    const MenuExtra info(std::vector<std::string>{"Cost $5 #yes", "@me $0,3", "Sub $1,3 #x"});
    const struct {
        const char* menu;
        MenuExtra extra;
    } screens[] = {
        {"playlevels_get_success", info}, {"playlevels_get_play", info}, {"uploadlevel", {}}};
    for (const auto& c : screens) {
        submenu(c.menu, c.extra);
        for (const char* typed : {"Cost $5 #yes", "@me $0,3", "Sub $1,3 #x"})
            EXPECT_TRUE(shows(typed)) << c.menu << ": " << typed;
        closemenu();
    }
}

// The upload's result shows the code in capitals as the service gave it, and says that it
// was copied only once it was.
TEST_F(SharingScreens, TheUploadResultSaysCopiedOnlyAfterTheCopy) {
    makelevel("mine", "walk", test::firstlevel());
    const auto exact = [](const std::string& part) {
        for (const ShownText& t : engine_shown_texts())
            if (t.text.find(part) != std::string::npos) return true;
        return false;
    };
    submenu("upload_done", uploadresultextra({"too_many_requests", false, false}));
    EXPECT_FALSE(shows("clipboard")) << "a failure has nothing to copy";
    closemenu();
    submenu("upload_done", uploadresultextra({"ABCD-1234", true, false}));
    EXPECT_TRUE(exact("ABCD-1234"));
    EXPECT_FALSE(shows("clipboard"));
    press("copy");
    EXPECT_EQ(sharing_copied(), "ABCD-1234");
    EXPECT_EQ(top(), "upload_done");
    EXPECT_TRUE(shows("clipboard"));
    EXPECT_TRUE(exact("ABCD-1234"));
    EXPECT_EQ(cursorfunc(), "copy");
    press("return");
    EXPECT_EQ(top(), "main");
    // The code history shows its codes in capitals too, beside the level's name as typed.
    storesetting("get_u", "total", "1");
    storesetting("get_u", "0code", "WXYZ-9876");
    storesetting("get_u", "0name", "Cost $5");
    submenu("playlevels_getlist");
    const ObjectRecord* entry = button("1b,WXYZ-9876");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->strings[BUTTONTEXT], "Cost $5, WXYZ-9876");
    EXPECT_TRUE(entry->flags[BUTTON_USECUSTOMFONT]) << "drawn in the font that keeps capitals";
}

TEST_F(SharingScreens, ReportScreensAskWithTheCursorOnNoAndTellTheOutcome) {
    submenu("reportlevel_confirm");
    EXPECT_EQ(rows(), (Rows{{"yes"}, {"no"}}));
    EXPECT_EQ(cursorfunc(), "no");
    EXPECT_EQ(g_load.editor3->strings[ESCBUTTON], "no");
    key("escape");
    EXPECT_EQ(top(), "main") << "Escape answers no";
    const struct {
        MenuExtra result;
        const char* text; // nullptr: neither text
    } results[] = {
        {1, "The level is reported"}, {0, "could not be sent"}, {2, nullptr}, {{}, nullptr}};
    for (const auto& c : results) {
        submenu("reportlevel_result", c.result);
        EXPECT_EQ(shows("The level is reported"),
                  c.text && std::string(c.text) == "The level is reported");
        EXPECT_EQ(shows("could not be sent"), c.text && std::string(c.text) == "could not be sent");
        EXPECT_NE(button("return"), nullptr);
        press("return");
        EXPECT_EQ(top(), "main");
    }
}

TEST_F(SharingScreens, UploadResultScreenStoresWellFormedCodesUnlessToldNot) {
    makelevel("mine", "walk", test::firstlevel());
    const auto levelcode = [&] {
        const std::string ld = test::readtext(user / "Worlds/mine/walk.ld");
        const size_t at = ld.find("levelcode=");
        return at == std::string::npos ? std::string() : ld.substr(at + 10, 9);
    };
    // No record: a failure with an empty line and "copy" disabled.
    submenu("upload_done");
    EXPECT_TRUE(shows("The upload failed."));
    EXPECT_TRUE(disabled("copy"));
    EXPECT_EQ(rows(), (Rows{{"copy"}, {"return"}}));
    closemenu();
    const struct {
        UploadResult record;
        std::string stored;
    } cases[] = {
        {{"ABCD-1234", true, true}, ""},           // the tutorial's sample stores nothing
        {{"no such code", true, false}, ""},       // only a level code is stored
        {{"too_many_requests", false, false}, ""}, // a failure's text is no code
        {{"ABCD-1234", true, false}, "ABCD-1234"}, {{"WXYZ-9876", true, false}, "WXYZ-9876"},
    };
    for (const auto& c : cases) {
        submenu("upload_done", uploadresultextra(c.record));
        EXPECT_TRUE(shows(c.record.code));
        EXPECT_EQ(disabled("copy"), !c.record.success);
        EXPECT_EQ(levelcode(), c.stored) << c.record.code;
        closemenu();
    }
    // A record of texts as the tutorial gives it, and edition n without "copy".
    EXPECT_TRUE(readuploadresult(MenuExtra(std::vector<std::string>{"A", "true"})).success);
    EXPECT_FALSE(readuploadresult(MenuExtra(std::vector<std::string>{"A"})).success);
    menu_setedition("n");
    submenu("upload_done", uploadresultextra({"QQQQ-1111", true, true}));
    EXPECT_EQ(button("copy"), nullptr);
    EXPECT_FALSE(shows("clipboard"));
    EXPECT_EQ(rows(), (Rows{{"return"}}));
}

// The upload's wait screen holds Escape (the code must reach the level file); the others are
// left with it, back to the screen they were opened over.
TEST_F(SharingScreens, EscapeLeavesTheWaitScreensButTheUploads) {
    submenu("upload_do");
    key("escape");
    EXPECT_EQ(top(), "upload_do");
    closemenu();
    submenu("playlevels_getmenu");
    for (const char* wait : {"playlevels_get_wait", "playlevels_featured_wait"}) {
        submenu(wait);
        key("escape");
        EXPECT_EQ(top(), "playlevels_getmenu") << wait;
    }
    closemenu();
    submenu("uploadlevel");
    EXPECT_EQ(rows(), (Rows{{"yes"}, {"no"}}));
    key("escape");
    EXPECT_EQ(top(), "main");
}

// A wait screen left with Escape takes nothing of what its request brings, whether the
// answer comes after Escape or had come before the next frame: no later screen change, no
// file written, no history, no list.
TEST_F(SharingScreens, ALeftWaitScreenTakesNothingOfWhatArrivesAfter) {
    const std::string level = Json{{"code", "ABCD-1234"},
                                   {"ld", test::firstlevel().ld},
                                   {"map", test::firstlevel().map},
                                   {"thumbnail", base64encode(test::tinypng(8, 8))}}
                                  .dump();
    const std::string page = Json{{"page", 0},
                                  {"pages", 1},
                                  {"levels",
                                   {{{"code", "ABCD-1234"},
                                     {"name", "x"},
                                     {"thumbnail", base64encode(test::tinypng(8, 8))}}}}}
                                 .dump();
    for (bool featured : {false, true}) {
        for (bool answeredfirst : {false, true}) {
            SCOPED_TRACE(std::string(featured ? "featured" : "fetch") +
                         (answeredfirst ? ", answered before the frame" : ", answered after"));
            std::atomic<bool> release{answeredfirst};
            test::HostileServer server([&](test::HostileServer& s, int) {
                s.readrequest();
                while (!release && !s.stopping)
                    std::this_thread::sleep_for(5ms);
                const std::string& body = featured ? page : level;
                s.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body);
            });
            sharing_setserver(server.url());
            collapsemenu("main");
            submenu("playlevels_getmenu");
            if (featured) {
                press("playlevels_get_featured");
                EXPECT_EQ(top(), "playlevels_featured_wait");
            } else {
                press("playlevels_get_code");
                key("type:ABCD-1234");
                EXPECT_EQ(top(), "playlevels_get_wait");
            }
            if (answeredfirst) {
                // The answer is out and read before Escape; no frame has taken it up.
                for (int i = 0; i < 2000 && server.finished == 0; ++i)
                    std::this_thread::sleep_for(5ms);
                std::this_thread::sleep_for(100ms);
            }
            key("escape");
            EXPECT_EQ(top(), "playlevels_getmenu");
            release = true;
            EXPECT_TRUE(sharing_wait(5s));
            engine_advance(5);
            EXPECT_EQ(top(), "playlevels_getmenu");
            EXPECT_FALSE(fs::exists(user / "Temp/temp.ld"));
            EXPECT_FALSE(fs::exists(user / "Temp/ABCD-1234.png"));
            EXPECT_TRUE(settings("get_d", "0code").empty());
            EXPECT_EQ(host_getlevelcount(), 0);
            EXPECT_FALSE(sharing_fetched());
            EXPECT_EQ(g_load.editor2->strings[ERRORCODE], "");
        }
    }
}

// A server that sends its answer's headers a byte at a time is given up at the deadline:
// the fetch ends on its failure screen with "timeout", said once in the log.
TEST_F(SharingScreens, ATricklingServerEndsOnTheFailScreenAtTheDeadline) {
    sharing_settimeout(300ms);
    test::HostileServer server([](test::HostileServer& s, int) {
        s.readrequest();
        s.trickle("HTTP/1.1 200 OK\r\nX-Pad: " + std::string(400, 'a') + "\r\n\r\n{}", 20ms);
    });
    sharing_setserver(server.url());
    const size_t mark = engine().calls.mark();
    submenu("playlevels_getmenu");
    press("playlevels_get_code");
    key("type:ABCD-1234");
    settle();
    ASSERT_EQ(top(), "playlevels_get_fail");
    EXPECT_TRUE(shows("timeout"));
    size_t lines = 0;
    for (const HostCall& c : engine().calls.since(mark))
        lines += c.fn == "host_print" && c.text(0).find("given up") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// ---- Against a real server
// -----------------------------------------------------------------------

TEST_F(SharingScreens, UploadFetchPlayWinReportAndSave) {
    startserver();
    const std::string png = test::tinypng(16, 16);
    sharing_setthumbnailrenderer([&](const std::string&) { return png; });
    makelevel("mine", "walk", test::firstlevel());
    submenu("uploadlevel");
    EXPECT_TRUE(shows("First steps"));
    EXPECT_TRUE(shows("Walk to the flag"));
    press("yes");
    EXPECT_EQ(top(), "upload_do");
    settle();
    ASSERT_EQ(top(), "upload_done");
    const std::string code = settings("get_u", "0code");
    ASSERT_TRUE(islevelcode(code)) << code;
    EXPECT_TRUE(shows(code));
    EXPECT_NE(test::readtext(user / "Worlds/mine/walk.ld").find("levelcode=" + code),
              std::string::npos);
    press("copy");
    EXPECT_EQ(sharing_copied(), code);
    press("return");
    EXPECT_EQ(top(), "main");
    // Uploaded once, the level is asked about a second time.
    submenu("uploadlevel");
    press("yes");
    EXPECT_EQ(top(), "upload_do_ask");
    press("no");
    EXPECT_EQ(top(), "main");

    // Another player types the code without its dash and in lower case.
    switchplayer(otherhome());
    sharing_setserver(server.url());
    submenu("playlevels_getmenu");
    EXPECT_EQ(rows(), (Rows{{"return"}, {"playlevels_get_featured"}, {"playlevels_get_code"}}));
    press("playlevels_get_code");
    EXPECT_EQ(top(), CODE_ENTRY_MENU);
    std::string typed = lower(code);
    typed.erase(4, 1);
    key("type:" + typed);
    EXPECT_EQ(top(), "playlevels_get_wait");
    settle();
    ASSERT_EQ(top(), "playlevels_get_success");
    EXPECT_TRUE(shows("First steps"));
    EXPECT_TRUE(shows("rulegrid"));
    EXPECT_EQ(settings("get_d", "0code"), code);

    // Played without saving: an online level from the custom lists, its win recorded.
    press("get_nosave");
    EXPECT_EQ(top(), "ingame");
    EXPECT_EQ(g_load.editor->values[INEDITOR], 3);
    EXPECT_EQ(g_load.generaldata4->strings[LEVEL_DATABASEID], code);
    std::string keyerror;
    const auto wins = parsekeys(test::FIRSTLEVEL_WIN, keyerror);
    ASSERT_TRUE(wins);
    for (const RunKey& k : *wins) {
        playkey(k);
        engine_advance(1);
    }
    engine_advance(120);
    settle();
    host_setfile("save", savefilepath(0));
    const std::string record = host_read("save", "levels_won", code);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(host_read("save", "levels_won", record), "1,0,0,0,0");
    EXPECT_EQ(onlinemarkkinds(code), (std::vector<int>{0}));

    // The pause menu reports it.
    g_load.editor->values[INEDITOR] = 3;
    changemenu("ingame");
    key("escape");
    ASSERT_EQ(top(), "pause");
    EXPECT_FALSE(disabled("report"));
    press("report");
    ASSERT_EQ(top(), "reportlevel_confirm");
    press("yes");
    settle();
    ASSERT_EQ(top(), "reportlevel_result");
    EXPECT_TRUE(shows("The level is reported"));
    press("return");
    EXPECT_EQ(top(), "pause");

    // From the history, fetched again, saved and played from the single levels.
    collapsemenu("main");
    submenu("playlevels_getlist");
    EXPECT_EQ(rows(), (Rows{{"return"}, {"1a," + code}}));
    press("1a," + code);
    settle();
    ASSERT_EQ(top(), "playlevels_get_success");
    press("get_save");
    ASSERT_EQ(top(), "playlevels_get_play");
    EXPECT_EQ(test::readtext(otherhome() / ("Worlds/levels/" + code + ".l")),
              test::firstlevel().map);
    EXPECT_EQ(test::readtext(otherhome() / ("Worlds/levels/" + code + ".png")), png);
    press("get_play");
    EXPECT_EQ(top(), "ingame");
    EXPECT_FALSE(shows("The level is saved")) << "the screens make way for play";
    EXPECT_EQ(g_load.generaldata->strings[WORLD], "levels");
    EXPECT_EQ(g_load.generaldata4->strings[LEVEL_DATABASEID], code);
    // Back on the title menu the game no longer plays a level of the custom lists.
    key("escape");
    press("returnmain");
    EXPECT_EQ(top(), "main");
    EXPECT_EQ(g_load.editor->values[INEDITOR], 0);
}

// A single level whose file holds a level code plays as that online level from the single
// levels list, whatever its file is called: its title shows the code, the pause menu offers
// its report, and its win is marked. A level without a code is no online level then, even
// right after one.
TEST_F(SharingScreens, ASingleLevelWithACodePlaysAsItsOnlineLevel) {
    startserver();
    sharing_setserver(server.url());
    const std::string code = serverupload(test::firstlevel());
    ASSERT_TRUE(islevelcode(code)) << code;
    test::LevelFiles withcode = test::firstlevel(), plain = test::firstlevel();
    withcode.ld.replace(withcode.ld.find("[general]\n"), 10, "[general]\nlevelcode=" + code + "\n");
    for (const auto& [id, L] : {std::pair{"mine", withcode}, std::pair{"plain", plain}}) {
        writeuserfile(std::string("Worlds/levels/") + id + ".ld", L.ld);
        writeuserfile(std::string("Worlds/levels/") + id + ".l", L.map);
    }
    const auto pause = [&] {
        key("escape");
        EXPECT_EQ(top(), "pause");
    };
    std::string error;
    ASSERT_TRUE(packs_playsingle("mine", error)) << error;
    EXPECT_EQ(g_load.generaldata4->strings[LEVEL_DATABASEID], code);
    pause();
    EXPECT_FALSE(disabled("report"));
    EXPECT_TRUE(shows("(" + code + ")"));
    key("escape");
    const auto wins = parsekeys(test::FIRSTLEVEL_WIN, error);
    ASSERT_TRUE(wins);
    for (const RunKey& k : *wins) {
        playkey(k);
        engine_advance(1);
    }
    settle();
    EXPECT_EQ(onlinemarkkinds(code), (std::vector<int>{0}));
    engine_advance(240); // the win shows, then the list is back
    EXPECT_EQ(top(), "playlevels_single");

    ASSERT_TRUE(packs_playsingle("plain", error)) << error;
    EXPECT_EQ(g_load.generaldata4->strings[LEVEL_DATABASEID], "");
    pause();
    EXPECT_TRUE(disabled("report"));
}

TEST_F(SharingScreens, FeaturedPagesWithMarksArrowsAndThumbnails) {
    startserver();
    std::vector<std::string> codes;
    for (int i = 0; i < 7; ++i) {
        test::LevelFiles L = test::numberedlevel(std::to_string(i));
        if (i == 6) L.ld.replace(L.ld.find("name=Level 6"), 12, "name=" + std::string(30, 'L'));
        codes.push_back(serverupload(L, i % 2 ? test::tinypng() : ""));
        feature(codes.back(), i == 6 ? std::string(73, 't') : "line " + std::to_string(i));
    }
    // The newest featured comes first: codes[6] heads page one, codes[0] is alone on page two.
    host_setfile("save", savefilepath(0));
    host_store("save", "levels_won", codes[6], "rec6");
    host_store("save", "levels_won", "rec6", "1,0,0,0,1");
    host_store("save", "levels_won", codes[5], "rec5");
    host_store("save", "levels_won", "rec5", "2,1,0,0,0");
    // Another file bound meanwhile: the list reads the marks of the current slot.
    host_setfile("save", savefilepath(2));

    submenu("playlevels_getmenu");
    press("playlevels_get_featured");
    EXPECT_EQ(top(), "playlevels_featured_wait");
    settle();
    ASSERT_EQ(top(), "playlevels_featured");
    const std::string first = codes[6] + "," + std::string(21, 'L') + "...";
    const Rows arrows = {{"scroll_left2", "scroll_left", "scroll_right", "scroll_right2"}};
    Rows r = rows();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (std::vector<std::string>{"return"}));
    EXPECT_EQ(r[1], (std::vector<std::string>{first, codes[5] + ",Level 5"}));
    EXPECT_EQ(r[3], (std::vector<std::string>{codes[2] + ",Level 2", codes[1] + ",Level 1"}));
    EXPECT_EQ(r[4], arrows[0]);
    EXPECT_TRUE(disabled("scroll_left") && disabled("scroll_left2"));
    EXPECT_FALSE(disabled("scroll_right") || disabled("scroll_right2"));
    EXPECT_TRUE(shows("1/2"));
    EXPECT_TRUE(shows(std::string(69, 't') + "..."));
    EXPECT_EQ(g_load.editor3->values[MAXPAGE], 1);
    std::vector<int> kinds;
    for (const ObjectRecord* icon : objects("Hud_completionicon"))
        kinds.push_back(static_cast<int>(icon->values[ICON_DIRECTION]));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2})) << "won and converted; bonus only";
    const auto thumbs = objects("Editor_thumbnail_level");
    ASSERT_EQ(thumbs.size(), 6u);
    EXPECT_EQ(thumbs[0]->strings[BUTTONTEXT], "Data/Temp/" + codes[6] + ".png");
    EXPECT_TRUE(fs::exists(user / ("Temp/" + codes[5] + ".png")));

    EXPECT_EQ(cursorfunc(), "return") << "the list opens on its top row";
    // The cursor on the arrows presses "scroll_right" and stays on the arrows while the next
    // page loads and once it shows.
    g_load.editor2->values[MENU_YPOS] = 4;
    g_load.editor2->values[MENU_XPOS] = 2;
    key("select");
    EXPECT_EQ(top(), "playlevels_featured_wait");
    EXPECT_EQ(cursorfunc(), "scroll_right");
    settle();
    EXPECT_EQ(cursorfunc(), "scroll_right");
    ASSERT_EQ(top(), "playlevels_featured");
    EXPECT_EQ(rows(), (Rows{{"return"}, {codes[0] + ",Level 0"}, arrows[0]}));
    EXPECT_TRUE(disabled("scroll_right") && disabled("scroll_right2"));
    EXPECT_FALSE(disabled("scroll_left"));
    EXPECT_TRUE(shows("2/2"));
    EXPECT_EQ(objects("Editor_thumbnail_level").size(), 1u);

    // An entry fetches its level; the list stands beneath the found screen.
    press(codes[0] + ",Level 0");
    settle();
    ASSERT_EQ(top(), "playlevels_get_success");
    EXPECT_TRUE(shows("Level 0"));
    press("return");
    EXPECT_EQ(top(), "playlevels_featured");
    press("return");
    EXPECT_EQ(top(), "playlevels_getmenu");
    EXPECT_TRUE(objects("Editor_thumbnail_level").empty()) << "leaving the list clears them";
    EXPECT_TRUE(objects("Hud_completionicon").empty());
}

TEST_F(SharingScreens, EmptyFeaturedListShowsTitleAndReturnOnly) {
    startserver();
    submenu("playlevels_getmenu");
    press("playlevels_get_featured");
    settle();
    ASSERT_EQ(top(), "playlevels_featured");
    EXPECT_EQ(rows(), (Rows{{"return"}}));
    EXPECT_EQ(button("scroll_right"), nullptr);
}

TEST_F(SharingScreens, RefusalsAndBadCodesEndOnTheFailScreensWithTheirCode) {
    sharing_setserver("http://127.0.0.1:" + std::to_string(closedport()));
    submenu("playlevels_getmenu");
    press("playlevels_get_featured");
    settle();
    ASSERT_EQ(top(), "playlevels_featured_fail");
    EXPECT_TRUE(shows("refused"));
    EXPECT_EQ(cursorfunc(), "return");
    press("return");
    EXPECT_EQ(top(), "playlevels_getmenu");

    // A code of the wrong form is refused before any request.
    press("playlevels_get_code");
    key("type:ab/../12");
    settle();
    ASSERT_EQ(top(), "playlevels_get_fail");
    EXPECT_TRUE(shows("bad_code"));
    press("return");
    press("playlevels_get_code");
    key("type:ABCD-1234");
    settle();
    ASSERT_EQ(top(), "playlevels_get_fail");
    EXPECT_TRUE(shows("refused"));
    collapsemenu("main");

    makelevel("mine", "walk", test::firstlevel());
    submenu("uploadlevel");
    press("yes");
    settle();
    ASSERT_EQ(top(), "upload_done");
    EXPECT_TRUE(shows("The upload failed."));
    EXPECT_TRUE(shows("refused"));
    EXPECT_TRUE(disabled("copy"));
    EXPECT_EQ(test::readtext(user / "Worlds/mine/walk.ld").find("levelcode="), std::string::npos);
    EXPECT_TRUE(settings("get_u", "total").empty());
}

} // namespace
} // namespace rg
