#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "level/clears.hpp"
#include "level/load.hpp"
#include "level/undo.hpp"
#include "level/unitmap.hpp"
#include "level/units.hpp"

#include "benchgame.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using rg::bench::startgame;

// Registering a level of 2000 units: the registry, the unit map and the colours.
void BM_Register2000Units(benchmark::State& state) {
    startgame();
    for (auto _ : state) {
        state.PauseTiming();
        rg::clearunits();
        rg::engine().objects.collect();
        state.ResumeTiming();
        for (int i = 0; i < 2000; ++i)
            rg::create("rock", 1 + i % 50, 1 + i / 50, 0);
        benchmark::DoNotOptimize(rg::g_units.units.size());
    }
}
BENCHMARK(BM_Register2000Units)->Unit(benchmark::kMillisecond);

// Registering N units on one cell and removing them again, oldest first: each costs the same
// however many units share the cell.
void BM_OneCellRegisterAndRemove(benchmark::State& state) {
    startgame();
    const int n = static_cast<int>(state.range(0));
    std::vector<rg::ObjectId> ids;
    ids.reserve(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        rg::clearunits();
        rg::engine().objects.collect();
        ids.clear();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            ids.push_back(rg::create("rock", 5, 5, 0).first);
        for (rg::ObjectId id : ids)
            rg::delete_(id, 0, 0, false, true);
        benchmark::DoNotOptimize(rg::g_unitmap.unitmap.size());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_OneCellRegisterAndRemove)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Undoing a journal of 500 turns, each of which moved 20 units one cell.
void BM_UndoLongJournal(benchmark::State& state) {
    startgame();
    for (auto _ : state) {
        state.PauseTiming();
        rg::clearunits();
        rg::engine().objects.collect();
        std::vector<rg::ObjectId> ids;
        for (int i = 0; i < 20; ++i)
            ids.push_back(rg::create("rock", 1 + i, 1, 0).first);
        rg::newundo();
        for (int turn = 0; turn < 500; ++turn) {
            for (size_t i = 0; i < ids.size(); ++i)
                rg::update(ids[i], 1 + static_cast<int>(i), 1 + (turn + 1) % 40, 3);
            rg::newundo();
        }
        state.ResumeTiming();
        while (rg::undo() == 1) {
        }
        benchmark::DoNotOptimize(rg::g_undo.undobuffer.size());
    }
}
BENCHMARK(BM_UndoLongJournal)->Unit(benchmark::kMillisecond);

} // namespace
