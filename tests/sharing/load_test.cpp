// A bounded load on one level server: eight players upload and fetch two hundred levels each
// at the same time, and every level comes back byte for byte.
#include "Editor/levelcodes.hpp"
#include "engine/sharing.hpp"
#include "levelserver.hpp"

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>

namespace rg {
namespace {

namespace fs = std::filesystem;

// Client threads run upload and fetch round trips against one server process and add to shared
// results: atomic counters for failures and mismatches, and a mutex-guarded code set and first
// error text. The main thread joins them all before it reads any of these. The checks then cover
// errors, content, unique codes and total time.
TEST(SharingLoad, EightClientsUploadAndFetchTwoHundredLevelsEach) {
    constexpr int CLIENTS = 8, LEVELS = 200;
    // The process id keeps runs at the same time out of each other's database.
    const fs::path dir = fs::temp_directory_path() / ("rulegrid_load_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    test::LevelServerProcess server;
    // The address limits are for players; this load comes from one address on purpose.
    ASSERT_TRUE(server.start((dir / "levels.db").string(), {"--rate", "0", "--upload-rate", "0"}));
    ShareConnection c;
    c.server = server.url();
    c.timeout = std::chrono::milliseconds(20000);

    std::atomic<int> errors{0}, mismatches{0};
    std::mutex m;
    std::set<std::string> codes;
    std::string firsterror;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    for (int k = 0; k < CLIENTS; ++k) {
        // k is copied because the loop changes it; the locals captured by reference outlive the
        // threads, which are joined below.
        clients.emplace_back([&, k] {
            for (int i = 0; i < LEVELS; ++i) {
                const test::LevelFiles L =
                    test::numberedlevel(std::to_string(k) + "-" + std::to_string(i));
                // Levels 0, 4, 8 and so on carry a picture, 50 per client; the others must come
                // back with an empty thumbnail.
                const std::string png =
                    i % 4 == 0 ? test::tinypng(8, 8, static_cast<size_t>(i)) : "";
                const ShareResult up = share_upload(c, L.ld, L.map, png);
                if (!up.ok) {
                    ++errors;
                    std::lock_guard lock(m);
                    if (firsterror.empty()) firsterror = "upload: " + up.error;
                    continue;
                }
                const ShareResult got = share_fetch(c, up.code);
                if (!got.ok) {
                    ++errors;
                    std::lock_guard lock(m);
                    if (firsterror.empty()) firsterror = "fetch: " + got.error;
                    continue;
                }
                if (got.level.ld != L.ld || got.level.map != L.map || got.level.thumbnail != png)
                    ++mismatches;
                // Locked only after both requests, so clients never wait for each other's network
                // calls.
                std::lock_guard lock(m);
                codes.insert(up.code);
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // 2 * 8 * 200 = 3200, the full count even when a failed upload skipped its fetch.
    const int requests = 2 * CLIENTS * LEVELS;
    std::cout << "[ load     ] " << requests << " requests in " << secs
              << " s: " << static_cast<int>(requests / secs) << " requests a second\n";
    ::testing::Test::RecordProperty("requests_per_second", static_cast<int>(requests / secs));
    EXPECT_EQ(errors, 0) << firsterror;
    EXPECT_EQ(mismatches, 0);
    // The set drops duplicates, so a repeated code or a failed round trip leaves fewer than 1600.
    EXPECT_EQ(codes.size(), static_cast<size_t>(CLIENTS * LEVELS)) << "every code is new";
    EXPECT_LT(secs, 60);
    server.stop();
    fs::remove_all(dir);
}

} // namespace
} // namespace rg
