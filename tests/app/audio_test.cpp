// The window's audio device: SDL's dummy driver stands in for a sound card; without a
// device the game goes on silently with one line in the log and nothing on standard error.
#include "app/audio.hpp"
#include "engine/sound.hpp"
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rg {
namespace {

class AudioTest : public GameTest {
  protected:
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        GameTest::TearDown();
    }
    static size_t nosound() {
        size_t n = 0;
        for (const std::string& line : engine().log)
            n += line.rfind("No sound: ", 0) == 0;
        return n;
    }
};

TEST_F(AudioTest, TheDeviceSwitchesTheMixerOnWhileItIsOpen) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        AudioDevice audio;
        EXPECT_TRUE(audio.open());
        EXPECT_TRUE(sound_enabled());
        host_playsound("roll"); // the device's thread takes it from here
        SDL_Delay(50);
    }
    EXPECT_FALSE(sound_enabled());
    EXPECT_EQ(nosound(), 0u);
}

TEST_F(AudioTest, WithoutADeviceTheGamePlaysOnSilently) {
    // A driver that does not exist, and the machine's own (on a machine without a sound
    // card its sound library has much to complain about).
    for (const char* driver : {"no_such_driver", ""}) {
        if (*driver)
            setenv("SDL_AUDIODRIVER", driver, 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        const size_t before = nosound();
        testing::internal::CaptureStderr();
        bool open = false;
        {
            AudioDevice audio;
            open = audio.open();
            host_playsound("push1");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << driver;
        EXPECT_FALSE(sound_enabled()) << driver;
        EXPECT_EQ(nosound() - before, open ? 0u : 1u) << driver;
        if (*driver) {
            EXPECT_FALSE(open);
        }
    }
}

} // namespace
} // namespace rg
