// The pack, slot and custom level screens end to end: `rulegrid run --start` over a player
// folder (named by --home) with single levels and slots, a player's way from the title menu
// to a slot erased and to a single level won, and the second pack's levels won by the
// solutions beside them.
#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path FIXTURE = fs::path(RULEGRID_DATA_DIR) / ".." / "tests" / "app" / "packs_home";

class PacksRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("rulegrid_packs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(FIXTURE, home(), fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path home() const { return dir / "home"; }
    // `rulegrid run --start` with the player folder given by --home, $RULEGRID_HOME pointing
    // elsewhere: the option wins.
    nlohmann::json start(const std::string& keys) {
        const CommandResult r =
            runcommand("RULEGRID_HOME='" + (dir / "elsewhere").string() + "' env -u DISPLAY " +
                       RULEGRID_BINARY + " run --start --home '" + home().string() +
                       "' --json --keys '" + keys + "' 2>'" + (dir / "err").string() + "'");
        EXPECT_EQ(r.status, 0) << keys;
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    void write(const fs::path& rel, const std::string& text) {
        fs::create_directories((home() / rel).parent_path());
        std::ofstream(home() / rel, std::ios::binary) << text;
    }
    std::string read(const fs::path& rel) const {
        std::ifstream in(home() / rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static Strings funcs(const nlohmann::json& s) {
        Strings out;
        for (const auto& b : s["menu"]["buttons"])
            out.push_back(b["func"]);
        return out;
    }
    static Strings names(const nlohmann::json& s) {
        Strings out;
        for (const auto& b : s["menu"]["buttons"])
            out.push_back(b["name"]);
        return out;
    }
    fs::path dir;
};

TEST_F(PacksRun, StartListsThePacksAndCustomTheFixtureLevels) {
    const nlohmann::json packs = start("select");
    EXPECT_EQ(packs["menu"]["stack"], (Strings{"main", "start_new"}));
    EXPECT_EQ(names(packs),
              (Strings{"demo", "sidequests", "slot_change", "slot_rename", "remove", "return"}));
    const nlohmann::json singles = start("right,select,select");
    EXPECT_EQ(singles["menu"]["stack"], (Strings{"main", "playlevels", "playlevels_single"}));
    EXPECT_EQ(names(singles), (Strings{"return", "remove", "lastword", "openhouse", "stepping"}));
    EXPECT_EQ(funcs(singles)[4], "stepping,Stepping (ABCD-EFGH)");
    EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "--home names the player folder";
}

TEST_F(PacksRun, ASingleLevelFromThePlayerFolderIsPlayedMarkedWonAndLeftForItsList) {
    // The first level listed, played: the list makes way for it.
    const std::string way = "right,select,select,down,select,left,left,right,right,right,down";
    const nlohmann::json playing = start(way);
    EXPECT_TRUE(playing["menu"].is_null());
    EXPECT_EQ(playing["pack"], "levels");
    EXPECT_EQ(playing["current"], "lastword");
    // Won by its way: marked won in the slot, and once the win has shown, back on the list.
    const nlohmann::json won = start(way + ",down");
    EXPECT_NE(read("Saves/0qo.qo").find("[levels]\nlastword=3"), std::string::npos)
        << read("Saves/0qo.qo");
    EXPECT_EQ(won["menu"]["stack"], (Strings{"main", "playlevels", "playlevels_single"}));
    EXPECT_EQ(names(won), (Strings{"return", "remove", "lastword", "openhouse", "stepping"}));
    EXPECT_EQ(won["menu"]["cursorfunc"], "lastword,The last word of a ra...") << "the level won";
    EXPECT_TRUE(won["units"].empty()) << "play has ended";
    // From the list the next level plays as the first did.
    const nlohmann::json next = start(way + ",down,right,select");
    EXPECT_TRUE(next["menu"].is_null());
    EXPECT_EQ(next["current"], "openhouse");
}

TEST_F(PacksRun, SlotNamesShowAsWrittenWhereverTheyAreShown) {
    // Its "$", "#" and "@" are characters: no colour, no language text, no control icon.
    const std::string name = "a$1,2b #ret @u";
    write("settings.txt", "[slotnames]\n0=" + name + "\n");
    const auto texts = [](const nlohmann::json& s) {
        Strings out;
        for (const auto& t : s["texts"])
            out.push_back(t["text"]);
        return out;
    };
    const auto has = [](const Strings& all, const std::string& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    // The custom-level slot chooser's button, the hub's line and the pack chooser's heading.
    const nlohmann::json chooser = start("right,select,down,down,down,down,select");
    ASSERT_EQ(chooser["menu"]["stack"].back(), "slots_playlevels");
    EXPECT_EQ(chooser["menu"]["buttons"][0]["label"], "Slot 1 - " + name);
    const Strings hub = texts(start("right,select"));
    EXPECT_TRUE(std::any_of(hub.begin(), hub.end(), [&](const std::string& t) {
        return t.size() > name.size() && t.compare(t.size() - name.size(), name.size(), name) == 0;
    })) << nlohmann::json(hub).dump();
    EXPECT_TRUE(has(texts(start("select")), name));

    // A name typed for a slot is cleaned as the slot name entry cleans it ("#" and "@" go) and
    // kept to its 16 characters, so the next start still has it.
    const nlohmann::json named =
        start("select,down,down,right,select,type:Gold $1 #7 @ Rush Hour!");
    EXPECT_NE(read("settings.txt").find("0=Gold $1 7  Rush \n"), std::string::npos)
        << read("settings.txt");
    // Drawn in letter sprites, so lower case; its "$1" is drawn, not taken as a colour.
    EXPECT_TRUE(has(texts(named), "gold $1 7  rush")) << nlohmann::json(texts(named)).dump();
    EXPECT_TRUE(has(texts(start("select")), "gold $1 7  rush")) << "kept for the next start";
}

TEST_F(PacksRun, ErasingASlotAfterConfirmingKeepsTheOthers) {
    write("Saves/0qo.qo", "[demo]\n1level=3\n[demo_prize]\ntotal=1\n");
    write("Saves/1qo.qo", "[demo]\n1level=3\n[demo_prize]\ntotal=1\n");
    write("Saves/qo.qo", "[shared]\nkept=1\n");
    const std::string one = read("Saves/1qo.qo"), shared = read("Saves/qo.qo");
    // start, slot_change, erase, the first slot, then yes (the cursor starts on no).
    const std::string toconfirm = "select,down,down,select,down,down,down,down,select,select";
    const nlohmann::json confirm = start(toconfirm);
    EXPECT_EQ(confirm["menu"]["stack"].back(), "eraseconfirm");
    EXPECT_EQ(confirm["menu"]["cursorfunc"], "no");
    EXPECT_NE(read("Saves/0qo.qo").find("demo_prize"), std::string::npos) << "not before yes";
    const nlohmann::json erased = start(toconfirm + ",up,select");
    EXPECT_EQ(erased["menu"]["stack"].back(), "slots_erase");
    EXPECT_EQ(read("Saves/0qo.qo").find("demo"), std::string::npos) << read("Saves/0qo.qo");
    EXPECT_EQ(read("Saves/1qo.qo"), one);
    EXPECT_EQ(read("Saves/qo.qo"), shared);
}

TEST_F(PacksRun, TheSecondPacksLevelsAreWonByTheirSolutions) {
    const fs::path pack = fs::path(RULEGRID_DATA_DIR) / "Worlds" / "sidequests";
    for (const char* level : {"1level", "2level", "3level"}) {
        std::ifstream in(pack / (std::string(level) + ".solution"));
        std::string keys;
        std::getline(in, keys);
        const CommandResult r =
            runcommand(std::string("RULEGRID_HOME='") + home().string() + "' " + RULEGRID_BINARY +
                       " run '" + (pack / (std::string(level) + ".l")).string() +
                       "' --json --keys " + keys + " 2>/dev/null");
        ASSERT_EQ(r.status, 0) << level;
        const nlohmann::json s = nlohmann::json::parse(r.out);
        const Strings events = s["events"];
        EXPECT_NE(std::find(events.begin(), events.end(), "win"), events.end()) << level;
    }
}

} // namespace
