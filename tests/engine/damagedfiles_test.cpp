// Player files damaged by a crash, another program or random bytes: what reads is kept, the
// rest is copied aside before a write could drop it, and one line says so.
#include "../fixture.hpp"

#include "engine/settings.hpp"
#include "engine/storefile.hpp"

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
    for (int i = 0; i < 3000; ++i)
        junk.push_back(static_cast<char>((i * 197 + 11) % 256));
    const std::string text = "[keyboard]\nright=75\n[sharing]\nserver=http://127.0.0.1:9\n" + junk;
    writeuserfile("settings.txt", text);
    restart();
    EXPECT_EQ(settings_get("keyboard", "right"), "75");
    EXPECT_EQ(settings_get("sharing", "server"), "http://127.0.0.1:9");
    const auto copy = user / "settings.txt.damaged";
    ASSERT_TRUE(std::filesystem::exists(copy));
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_TRUE(alerted("settings.txt has ")) << "one line names the file";
    EXPECT_TRUE(alerted("a copy is kept as "));
    // A whole file is left alone.
    std::filesystem::remove(copy);
    writeuserfile("settings.txt", "[keyboard]\nright=75\n");
    restart();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

} // namespace
} // namespace rg
