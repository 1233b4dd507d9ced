// The rule rebuild on generated levels: it runs twice in every turn, so it must stay cheap and
// grow with the number of word tiles, and a runaway stack must be refused quickly.
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "level/clears.hpp"
#include "level/load.hpp"
#include "level/units.hpp"
#include "rules/features.hpp"
#include "rules/rules.hpp"

#include "benchgame.hpp"
#include "heapcount.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rg::bench::startgame;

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

// "allocs" is the heap allocations of one timed rebuild; an untimed one before sizes what the
// rebuild keeps.
void countallocs(benchmark::State& state, size_t before) {
    const auto n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["allocs"] = static_cast<double>(rg::bench::heapallocations() - before) / n;
}

// The rebuild of a level with range(0) word tiles.
void BM_RebuildWordTiles(benchmark::State& state) {
    startgame();
    buildlevel(static_cast<size_t>(state.range(0)));
    rebuild();
    size_t n = 0;
    const size_t allocs = rg::bench::heapallocations();
    for (auto _ : state) {
        rebuild();
        benchmark::DoNotOptimize(rg::g_features.features.size());
        if (++n % 64 == 0) {
            state.PauseTiming();
            rg::engine().calls.clear();
            state.ResumeTiming();
        }
    }
    countallocs(state, allocs);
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

// Lays each sentence on a row of its own, reading right; a word may be stacked ("a|b").
void laysentences(const std::vector<std::vector<std::string>>& sentences, int firstrow = 1) {
    int y = firstrow;
    for (const auto& words : sentences) {
        int x = 1;
        for (const std::string& cell : words) {
            size_t start = 0;
            while (start <= cell.size()) {
                size_t bar = cell.find('|', start);
                if (bar == std::string::npos) bar = cell.size();
                rg::create("text_" + cell.substr(start, bar - start), x, y, 0);
                start = bar + 1;
            }
            ++x;
        }
        ++y;
    }
}

// Object nouns of the catalogue, in class order.
std::vector<std::string> nouns(size_t count) {
    std::vector<std::string> out;
    for (const auto& [name, cls] : rg::g_load.unitreference) {
        if (out.size() == count) break;
        if (name == "level" || name.compare(0, 5, "text_") == 0) continue;
        if (rg::g_load.unitreference.count("text_" + name)) out.push_back(name);
    }
    return out;
}

void timedrebuilds(benchmark::State& state) {
    rebuild();
    const size_t allocs = rg::bench::heapallocations();
    for (auto _ : state) {
        rebuild();
        benchmark::DoNotOptimize(rg::g_features.features.size());
    }
    countallocs(state, allocs);
    state.counters["rules"] = static_cast<double>(rg::g_features.features.size());
}

// Sentences spelled by letters, with a second letter stacked on every cell so that each run
// has many readings.
void BM_RebuildLetters(benchmark::State& state) {
    startgame();
    rg::clearunits();
    const std::vector<std::string> lines = {"rockispush", "vazuisyou", "flagiswin", "wallisstop"};
    int y = 1;
    for (const std::string& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const int x = 1 + static_cast<int>(i);
            rg::create(std::string("text_") + line[i], x, y, 0);
            rg::create(std::string("text_") + static_cast<char>('a' + (i * 7) % 26), x, y, 0);
        }
        y += 2;
    }
    timedrebuilds(state);
}
BENCHMARK(BM_RebuildLetters)->Unit(benchmark::kMicrosecond);

// ALL IS PUSH spread over many nouns present in the level.
void BM_RebuildAllManyNouns(benchmark::State& state) {
    startgame();
    rg::clearunits();
    laysentences({{"all", "is", "push"}, {"all", "on", "rock", "is", "stop"}});
    const auto names = nouns(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < names.size(); ++i)
        rg::create(names[i], 1 + static_cast<int>(i % 50), 5 + static_cast<int>(i / 50), 0);
    timedrebuilds(state);
}
BENCHMARK(BM_RebuildAllManyNouns)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

// A MIMIC chain: each noun mimics the next, and the last has three rules to copy.
void BM_RebuildMimicChain(benchmark::State& state) {
    startgame();
    rg::clearunits();
    const auto names = nouns(12);
    std::vector<std::vector<std::string>> sentences;
    for (size_t i = 0; i + 1 < names.size(); ++i)
        sentences.push_back({names[i], "mimic", names[i + 1]});
    sentences.push_back({names.back(), "is", "push"});
    sentences.push_back({names.back(), "is", "float"});
    sentences.push_back({names.back(), "has", names.front()});
    laysentences(sentences);
    timedrebuilds(state);
}
BENCHMARK(BM_RebuildMimicChain)->Unit(benchmark::kMicrosecond);

// Nested groups: members, then groups of groups, then rules on the outermost.
void BM_RebuildNestedGroups(benchmark::State& state) {
    startgame();
    rg::clearunits();
    const auto names = nouns(10);
    std::vector<std::vector<std::string>> sentences;
    for (const std::string& n : names)
        sentences.push_back({n, "is", "group"});
    sentences.push_back({"group", "is", "group2"});
    sentences.push_back({"group2", "is", "group3"});
    sentences.push_back({"group3", "is", "push"});
    sentences.push_back({"group3", "near", "group2", "is", "stop"});
    laysentences(sentences);
    for (size_t i = 0; i < names.size(); ++i)
        rg::create(names[i], 30 + static_cast<int>(i), 20, 0);
    timedrebuilds(state);
}
BENCHMARK(BM_RebuildNestedGroups)->Unit(benchmark::kMicrosecond);

// More than 250 MIMIC copies: the guard refuses the level as too complex.
void BM_RebuildMimicGuard(benchmark::State& state) {
    startgame();
    rg::clearunits();
    const auto names = nouns(20);
    std::vector<std::vector<std::string>> sentences;
    for (size_t i = 1; i < names.size(); ++i)
        sentences.push_back({names[i], "mimic", names[0]});
    for (const char* p : {"push", "stop", "win", "sink", "hot", "melt", "open", "shut", "weak",
                          "float", "move", "tele", "pull", "swap", "safe"})
        sentences.push_back({names[0], "is", p});
    laysentences(sentences);
    for (auto _ : state) {
        rg::g_rules.destroylevel_check = false;
        rebuild();
        benchmark::DoNotOptimize(rg::g_rules.destroylevel_check);
    }
    state.counters["destroyed"] = rg::g_rules.destroylevel_style == "toocomplex" ? 1 : 0;
}
BENCHMARK(BM_RebuildMimicGuard)->Unit(benchmark::kMicrosecond);

} // namespace
