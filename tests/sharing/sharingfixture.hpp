// A game for the sharing tests: a real level server on demand, a second player in a folder
// of their own, and the level files of a player's pack.
#pragma once

#include "engine/sharing.hpp"
#include "fixture.hpp"
#include "level/constants.hpp"
#include "levelserver.hpp"

#include <chrono>
#include <filesystem>

namespace rg {

class SharingGame : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        sharing_reset();
        sharing_settimeout(std::chrono::milliseconds(5000));
        started();
    }
    void TearDown() override {
        sharing_reset();
        server.stop();
        GameTest::TearDown();
        std::filesystem::remove_all(otherhome());
    }
    // What a suite adds each time the game starts (the first player's and the second's).
    virtual void started() {}
    void startserver() {
        ASSERT_TRUE(
            server.start((user / "server.db").string(), {"--rate", "0", "--upload-rate", "0"}));
        sharing_setserver(server.url());
    }
    std::filesystem::path otherhome() const { return user.string() + "_other"; }
    // The game starts again for another player, in a folder of their own.
    void switchplayer(const std::filesystem::path& home) {
        std::filesystem::create_directories(home);
        EngineOptions o;
        o.user_root = home.string();
        o.log_to_stderr = false;
        engine_reset(o);
        engine_boot();
        started();
    }
    // Puts a level into the player's pack and makes it the current level.
    void makelevel(const std::string& pack, const std::string& level, const test::LevelFiles& L) {
        writeuserfile("Worlds/" + pack + "/" + level + ".ld", L.ld);
        writeuserfile("Worlds/" + pack + "/" + level + ".l", L.map);
        g_load.generaldata->strings[WORLD] = pack;
        g_load.generaldata->strings[CURRLEVEL] = level;
    }

    test::LevelServerProcess server;
};

} // namespace rg
