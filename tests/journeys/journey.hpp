// A player's run of the built game: a fresh player folder, `rulegrid` with the options and
// keys a player has, and the JSON state it ends in.
#pragma once

#include "app/command.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class Journey : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("rulegrid_journey_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "home");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // An empty player folder again, as a new player has.
    void freshhome() {
        std::filesystem::remove_all(dir / "home");
        std::filesystem::create_directories(dir / "home");
    }
    // The game with these arguments, its standard error kept in err().
    CommandResult rulegrid(const std::string& args) { return rulegridin(dir / "home", args); }
    // The same in another player folder, its standard error kept beside it. A player has no
    // RULEGRID_DEBUG, so the game's notices stay in its log.
    static CommandResult rulegridin(const std::filesystem::path& home, const std::string& args) {
        return runcommand("RULEGRID_HOME='" + home.string() +
                          "' env -u DISPLAY -u WAYLAND_DISPLAY -u RULEGRID_DEBUG " +
                          RULEGRID_BINARY + " " + args + " 2>'" + home.string() + ".err'");
    }
    // A run's JSON state (null, with a failure, when the run failed).
    nlohmann::json state(const std::string& args, const std::string& keys) {
        return statein(dir / "home", args, keys);
    }
    // The same in another player folder, so journeys can run side by side.
    static nlohmann::json statein(const std::filesystem::path& home, const std::string& args,
                                  const std::string& keys) {
        std::string line = args + " --json";
        if (!keys.empty()) line += " --keys '" + keys + "'";
        const CommandResult r = rulegridin(home, line);
        std::ifstream in(home.string() + ".err");
        EXPECT_EQ(r.status, 0) << line << "\n"
                               << std::string(std::istreambuf_iterator<char>(in), {});
        return nlohmann::json::parse(r.out, nullptr, false);
    }
    nlohmann::json start(const std::string& keys) { return state("run --start", keys); }
    std::string err() {
        std::ifstream in((dir / "home").string() + ".err");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static const nlohmann::json* button(const nlohmann::json& s, const std::string& func) {
        if (!s.is_object() || !s["menu"].is_object()) return nullptr;
        for (const auto& b : s["menu"]["buttons"])
            if (b["func"] == func) return &b;
        return nullptr;
    }
    // The key that clicks the button where the JSON says it is.
    static std::string click(const nlohmann::json& b) {
        return "click:" + std::to_string(b["x"].get<int>()) + ":" +
               std::to_string(b["y"].get<int>());
    }
    static std::vector<std::string> stack(const nlohmann::json& s) {
        if (!s.is_object() || !s["menu"].is_object()) return {};
        return s["menu"]["stack"].get<std::vector<std::string>>();
    }
    std::filesystem::path dir;
};
