// The level server under load: eight clients upload and fetch on kept-open connections, the
// figure a player group's server has to reach (requests a second).
#include "../tests/sharing/levelserver.hpp"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

namespace {

namespace fs = std::filesystem;

// One server process and one database file serve all iterations. Each iteration starts its client
// threads anew, so the time includes thread start and connecting.
void BM_ServerUploadAndFetchKeptOpen(benchmark::State& state) {
    constexpr int CLIENTS = 8, PAIRS = 100;
    // The process id keeps two runs at once out of each other's directory.
    const fs::path dir =
        fs::temp_directory_path() / ("rulegrid_bench_server_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    rg::test::LevelServerProcess server;
    if (!server.start((dir / "levels.db").string(), {"--rate", "0", "--upload-rate", "0"})) {
        state.SkipWithError("the server did not start");
        return;
    }
    const auto [ld, map] = rg::test::firstlevel();
    std::atomic<int> failures{0};
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int k = 0; k < CLIENTS; ++k) {
            clients.emplace_back([&, k] {
                httplib::Client cli("127.0.0.1", server.port());
                cli.set_keep_alive(true);
                for (int i = 0; i < PAIRS; ++i) {
                    // The trailing number makes every body within an iteration different: client 3
                    // at i = 4 sends 304, in a range of 0 to 799. The next iteration sends the
                    // same 800 bodies again, and they must still answer 201.
                    const std::string body = nlohmann::json{
                        {"ld", ld},
                        {"map", map + "# " + std::to_string(k * PAIRS + i) +
                                    "\n"}}.dump();
                    auto up = cli.Post("/api/1/levels", body, "application/json");
                    // A failed upload leaves no code to fetch, so its pair counts as one failure
                    // and the client goes on.
                    if (!up || up->status != 201) {
                        ++failures;
                        continue;
                    }
                    const auto code =
                        nlohmann::json::parse(up->body, nullptr, false).value("code", "");
                    auto got = cli.Get("/api/1/levels/" + code);
                    if (!got || got->status != 200) ++failures;
                }
            });
        }
        // Joining inside the timed loop makes an iteration last as long as its slowest client.
        for (std::thread& t : clients)
            t.join();
    }
    server.stop();
    fs::remove_all(dir);
    if (failures > 0) state.SkipWithError("requests failed");
    // Two requests a pair: 3 iterations * 8 * 100 * 2 = 4800, divided by the elapsed time.
    state.counters["requests_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * CLIENTS * PAIRS * 2, benchmark::Counter::kIsRate);
}
// Wall time is needed because the work runs in the client threads and the server process, which
// the main thread's CPU time leaves out.
BENCHMARK(BM_ServerUploadAndFetchKeptOpen)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
