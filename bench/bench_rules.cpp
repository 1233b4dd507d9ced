// The rule rebuild on generated levels: it runs twice in every turn, so it must stay cheap and
// grow with the number of word tiles, and a runaway stack must be refused quickly.
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "level/clears.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void startgame() {
    rg::EngineOptions o;
    o.log_to_stderr = false;
    o.room_width = 52;
    o.room_height = 42;
    o.user_root = "/tmp/rulegrid_bench";
    rg::engine_reset(o);
    rg::engine_boot();
    rg::worldinit();
}

// A sentence as cells; a cell lists the words stacked on it.
using Sentence = std::vector<std::vector<std::string>>;

const std::vector<Sentence>& patterns() {
    static const std::vector<Sentence> p = {
        {{"vazu"}, {"is"}, {"you"}},
        {{"rock"}, {"and"}, {"flag"}, {"is"}, {"push"}},
        {{"lonely"}, {"key"}, {"is"}, {"win"}, {"and"}, {"stop"}},
        {{"wall"}, {"on"}, {"rock"}, {"and"}, {"flag"}, {"is"}, {"stop"}},
        {{"door"}, {"is"}, {"not"}, {"push"}},
        {{"box"}, {"is", "is"}, {"sink", "hot"}},
        {{"not"}, {"skull"}, {"is"}, {"hot"}},
        {{"star"}, {"near"}, {"moon"}, {"and"}, {"facing"}, {"right"}, {"is"}, {"float"}},
        {{"grass"}, {"has"}, {"rock"}, {"and"}, {"ice"}},
    };
    return p;
}

size_t tilesof(const Sentence& s) {
    size_t n = 0;
    for (const auto& cell : s)
        n += cell.size();
    return n;
}

// Lays sentences reading right, a blank cell between them and a blank row between rows,
// until the level holds `tiles` word tiles; the last sentence is the shortest that fits.
void buildlevel(size_t tiles) {
    rg::clearunits();
    rg::engine().objects.collect();
    const int width = rg::g_load.roomsizex - 2;
    int x = 1, y = 1;
    size_t placed = 0, next = 0;
    while (placed < tiles) {
        const Sentence* s = &patterns()[next++ % patterns().size()];
        if (placed + tilesof(*s) > tiles) s = &patterns()[0];
        if (placed + tilesof(*s) > tiles) break;
        if (x + static_cast<int>(s->size()) > width + 1) {
            x = 1;
            y += 2;
        }
        for (const auto& cell : *s) {
            for (const std::string& word : cell)
                rg::create("text_" + word, x, y, 0);
            ++x;
        }
        placed += tilesof(*s);
        ++x;
    }
    // Objects of a few of the nouns, so that NOT subjects have names to spread over.
    for (const char* name : {"vazu", "rock", "flag", "key", "wall"})
        rg::create(name, 1, rg::g_load.roomsizey - 2, 0);
}

void rebuild() {
    rg::g_rules.updatecode = 1;
    rg::g_rules.HACK_INFINITY = 0;
    rg::code();
}

// The rebuild of a level with range(0) word tiles.
void BM_RebuildWordTiles(benchmark::State& state) {
    startgame();
    buildlevel(static_cast<size_t>(state.range(0)));
    rebuild();
    size_t n = 0;
    for (auto _ : state) {
        rebuild();
        benchmark::DoNotOptimize(rg::g_features.features.size());
        if (++n % 64 == 0) {
            state.PauseTiming();
            rg::engine().calls.clear();
            state.ResumeTiming();
        }
    }
    state.counters["rules"] = static_cast<double>(rg::g_features.features.size());
    state.counters["per_tile_ns"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RebuildWordTiles)->Arg(60)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

// Five stacked cells of six words: the reading count passes the limit and the level is
// refused as too complex.
void BM_RebuildVariantGuard(benchmark::State& state) {
    startgame();
    rg::clearunits();
    const std::vector<std::vector<std::string>> cells = {
        {"vazu", "rock", "flag", "key", "door", "wall"},
        {"is", "is", "is", "is", "is", "is"},
        {"you", "push", "win", "stop", "sink", "hot"},
        {"and", "and", "and", "and", "and", "and"},
        {"open", "shut", "weak", "move", "float", "melt"}};
    for (size_t c = 0; c < cells.size(); ++c)
        for (const std::string& w : cells[c])
            rg::create("text_" + w, static_cast<int>(c) + 1, 1, 0);
    for (auto _ : state) {
        rg::g_rules.destroylevel_check = false;
        rebuild();
        benchmark::DoNotOptimize(rg::g_rules.destroylevel_check);
        state.PauseTiming();
        rg::engine().calls.clear();
        state.ResumeTiming();
    }
    state.counters["destroyed"] = rg::g_rules.destroylevel_style == "toocomplex" ? 1 : 0;
}
BENCHMARK(BM_RebuildVariantGuard)->Unit(benchmark::kMicrosecond);

} // namespace
