// The editor's tutorials played through the built game from the title menu, as a player
// plays them: each reaches its end, and the game's notices stay in its log.
#include "journeys/journey.hpp"

#include <cstdlib>
#include <optional>

namespace {

// Keeps a variable of the environment out of the game's runs while it lives.
class Unset {
  public:
    explicit Unset(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        ::unsetenv(name);
    }
    ~Unset() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
    }
    Unset(const Unset&) = delete;
    Unset& operator=(const Unset&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Every tutorial of the help menu, pressed through its slides with select, ends back on the
// help menu, and nothing of it reaches standard error without RULEGRID_DEBUG.
TEST_F(Journey, EveryTutorialPlaysToItsEndWithNothingOnStandardError) {
    const Unset debug("RULEGRID_DEBUG");
    std::string keys;
    for (const char* func : {"editor", "editor_start_settings", "editor_settings_help"}) {
        freshhome();
        const nlohmann::json s = start(keys);
        const nlohmann::json* b = button(s, func);
        ASSERT_NE(b, nullptr) << func << "\n" << s.dump();
        keys += (keys.empty() ? "" : ",") + click(*b);
    }
    freshhome();
    const nlohmann::json help = start(keys);
    // The presses of select each tutorial's slides and waits take, the last one ending it.
    const int selects[] = {16, 16, 16, 16, 19, 8, 10, 14, 11, 9};
    for (int i = 1; i <= 10; ++i) {
        const std::string func = "editor_tutorial" + std::to_string(i);
        const nlohmann::json* b = button(help, func);
        ASSERT_NE(b, nullptr) << func;
        std::string played = keys + "," + click(*b);
        for (int n = 0; n < selects[i - 1]; ++n)
            played += ",select";
        freshhome();
        const nlohmann::json end = start(played);
        EXPECT_EQ(stack(end), stack(help)) << func << " ends on the help menu";
        EXPECT_NE(button(end, func), nullptr) << func << "\n" << end.dump();
        EXPECT_EQ(err(), "") << func;
    }
}

} // namespace
