// Player files damaged by a crash, another program or random bytes: what reads is kept, the
// rest is copied aside before a write could drop it, and one line says so.
#include "../fixture.hpp"

#include "engine/level.hpp"
#include "engine/settings.hpp"
#include "engine/storefile.hpp"
#include "host/host.hpp"

namespace rg {
namespace {

TEST(StoreFile, UnreadLinesAreTheOnesAWriteWouldDrop) {
    struct Case {
        std::string text;
        std::vector<size_t> lines;
    } cases[] = {
        {"[a]\nk=v\n\n[b]\n", {}},
        {"k=v\n[a]\nk=v\n", {1}},
        {"[a]\nno separator\nk=v\n\x01\x02\xff\n", {2, 4}},
        {"[a]\nk=v" + std::string(1, '\0') + "x\n", {2}},
        {"[a\n]\n", {1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store_unreadlines(c.text), c.lines) << c.text;
}

class DamagedSettings : public GameTest {
  protected:
    // The options are copied out before the reset so the same ones go back in; the new boot then
    // reads settings.txt as the test left it.
    void restart() {
        EngineOptions o = engine().options;
        engine_reset(o);
        ids = engine_boot();
    }
    bool alerted(const std::string& text) const {
        const auto& log = engine().log;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(DamagedSettings, ACopyIsKeptAndWhatReadsIsUsed) {
    std::string junk;
    // 197 is odd, so any 256 bytes in a row hold each byte value once, NUL and newline included:
    // 11, 208, 149 and so on. The junk is the same on each run, so a failure repeats.
    for (int i = 0; i < 3000; ++i)
        junk.push_back(static_cast<char>((i * 197 + 11) % 256));
    const std::string text = "[keyboard]\nright=75\n[sharing]\nserver=http://127.0.0.1:9\n" + junk;
    writeuserfile("settings.txt", text);
    restart();
    EXPECT_EQ(settings_get("keyboard", "right"), "75");
    EXPECT_EQ(settings_get("sharing", "server"), "http://127.0.0.1:9");
    const auto copy = user / "settings.txt.damaged";
    ASSERT_TRUE(std::filesystem::exists(copy));
    // Binary mode leaves the bytes untranslated, so the comparison covers the junk as well as the
    // readable part.
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_TRUE(alerted("settings.txt has ")) << "one line names the file";
    EXPECT_TRUE(alerted("a copy is kept as "));
    // A whole file is left alone.
    std::filesystem::remove(copy);
    writeuserfile("settings.txt", "[keyboard]\nright=75\n");
    restart();
    // The first copy was removed before this boot, so one found here would have been made for the
    // whole file.
    EXPECT_FALSE(std::filesystem::exists(copy));
}

} // namespace
} // namespace rg

namespace rg {
namespace {

// A damaged level, language or pack file plays or loads with what reads of it, and one line
// names the file; a whole file says nothing.
TEST_F(DamagedSettings, ADamagedLevelLanguageOrPackFileIsNamedInOneLine) {
    std::string junk;
    for (int i = 0; i < 3000; ++i)
        junk.push_back(static_cast<char>((i * 197 + 11) % 256));
    std::ifstream in(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/10level.ld", std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(whole.empty());
    std::ifstream min(std::string(RULEGRID_DATA_DIR) + "/Worlds/demo/10level.l", std::ios::binary);
    const std::string map(std::istreambuf_iterator<char>(min), {});
    struct Case {
        std::string file, text;
        bool named;
    };
    // The second text stops three characters past the first newline at or after offset 20: with
    // that newline at 30, 34 characters are kept.
    const std::vector<Case> cases{
        {"Worlds/hurt/1level.ld", junk, true},
        {"Worlds/hurt/2level.ld", whole.substr(0, whole.find('\n', 20) + 4), true},
        {"Worlds/hurt/3level.ld", "[general]\nname=a" + std::string(1, '\0') + "b\n", true},
        {"Worlds/hurt/4level.ld", whole, false},
        {"Worlds/hurt/world_data.txt", junk, true},
        {"Worlds/hurt/Languages/lang_xx.txt", "[texts]\nyes=ja\n" + junk, true},
        {"Worlds/hurt/Languages/lang_yy.txt", "[texts]\nyes=ja\n", false},
    };
    for (const Case& c : cases) {
        writeuserfile(c.file, c.text);
        const std::string full = (user / c.file).string();
        engine().log.clear();
        if (c.file.ends_with(".ld")) {
            // Dropping the last letter turns 1level.ld into 1level.l, the map read with it. The
            // map is intact in each case, so only the .ld text differs.
            writeuserfile(c.file.substr(0, c.file.size() - 1), map);
            std::string error;
            EXPECT_TRUE(readlevel(full, error)) << c.file << ": " << error;
        } else {
            // Loading the file twice checks that a damaged one is still named once, not once per
            // load.
            host_setfile("probe", "Data/" + c.file);
            host_setfile("probe", "Data/" + c.file);
        }
        const auto& log = engine().log;
        const auto named = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(c.file) != std::string::npos;
        });
        EXPECT_EQ(named, c.named ? 1 : 0) << c.file << (log.empty() ? "" : ": " + log.back());
    }
}

} // namespace
} // namespace rg
