// A clean game for tests: a fresh engine over the shipped content, with the player's files
// in a temporary folder, started up as the host starts it.
#pragma once

#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "level/load.hpp"
#include "rules/features.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace rg {

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        user = std::filesystem::temp_directory_path() /
               ("rulegrid_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
                info->name());
        std::filesystem::remove_all(user);
        std::filesystem::create_directories(user);
        EngineOptions o;
        o.user_root = user.string();
        o.log_to_stderr = false;
        configure(o);
        engine_reset(o);
        ids = engine_boot();
    }
    void TearDown() override { std::filesystem::remove_all(user); }
    // Tests change the engine's options here (room size, seed) before start-up.
    virtual void configure(EngineOptions&) {}
    // Writes a file under the player's folder, e.g. "Worlds/pack/world_data.txt".
    void writeuserfile(const std::string& rel, const std::string& text) {
        auto p = user / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::filesystem::path user;
    BootIds ids;
};

// A game with the host's level steps installed: play a sketch and look at its rules.
class SketchTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine_installlevelsteps();
        worldinit();
    }
    // Builds the level of a sketch; fails the test on a bad sketch.
    void play(const std::string& sketch) {
        std::string error;
        auto level = readlevelsource("test.sketch", sketch, std::nullopt, error);
        ASSERT_TRUE(level) << error;
        engine_playlevel(*level);
    }
    // The rules of the store as "target verb effect" plus " [cond params...]" per condition,
    // base rules left out, in store order.
    static std::vector<std::string> rules() {
        std::vector<std::string> out;
        for (const RulePtr& r : g_features.features) {
            if (std::find(r->tags.begin(), r->tags.end(), "base") != r->tags.end()) continue;
            std::string line = r->triple[0] + " " + r->triple[1] + " " + r->triple[2];
            for (const Condition& c : r->conds) {
                line += " [" + c.word;
                for (const std::string& p : c.params)
                    line += " " + p;
                line += "]";
            }
            out.push_back(line);
        }
        return out;
    }
};

} // namespace rg
