// One full turn on generated levels of 200, 1000 and 2000 units: a key through command, the
// movement with its push chains, MOVE units and STOP walls, the end of the turn up to
// newundo; also with the interaction pass busy, and with half the units converting. Beside it, the
// movement alone, and the same levels walked once unit by unit, the floor any turn stands on.
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "turn/movement.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// One block of the level, ten cells by three: a YOU unit pushing two rocks towards a wall, a
// MOVE unit walking towards another, and a row of walls below. 16 units, 4 of them moving.
const char* const BLOCK[] = {"VRR....W..", ">......W..", "WWWWWWWWWW"};
// The same with the interaction pass busy: the pushed rock sinks in water, a crab walks into
// a skull, a bat falls, a key spreads by MORE. 14 units.
const char* const BUSYBLOCK[] = {"VR.A...W..", ">..K..B.E.", "WWWWWWWWWW"};
// The same with half the units converting every turn: rocks become flags and flags rocks.
// 22 units, 12 of them converting.
const char* const CONVERTBLOCK[] = {"VRGRG..W..", ">GRGR..W..", "RGRGWWWWWW"};
constexpr int BLOCKS_ACROSS = 9;

struct Layout {
    const char* const* rows;
    int units;       // units of one block after its turn (MORE adds four)
    const char* top; // the rules
    int ruleunits;
};

const Layout PLAIN{BLOCK, 16, "viy.rip.cim.wiz", 12};
const Layout BUSY{BUSYBLOCK, 18, "viy.rip.cim.wiz.ain.kid.bif.eio", 24};
const Layout CONVERTING{CONVERTBLOCK, 22, "viy.rig.gir.cim.wiz", 15};

// At most `units` units in all, the rule text included, also after the turn: a level of more
// than 2000 is wiped.
std::string levelsketch(int units, const Layout& layout) {
    const int blocks = std::max(1, (units - layout.ruleunits) / layout.units);
    const int across = std::min(blocks, BLOCKS_ACROSS);
    const int down = (blocks + across - 1) / across;
    std::string s = "sketch\n[legend]\n"
                    "v = text_vazu\nr = text_rock\nc = text_crab\nw = text_wall\n"
                    "i = text_is\ny = text_you\np = text_push\nm = text_move\nz = text_stop\n"
                    "a = text_water\nn = text_sink\nk = text_skull\nd = text_defeat\n"
                    "b = text_bat\nf = text_fall\ne = text_key\no = text_more\n"
                    "V = vazu\nR = rock\n> = crab:right\nW = wall\nA = water\nK = skull\n"
                    "B = bat\nE = key\ng = text_flag\nG = flag\n[grid]\n";
    s += std::string(layout.top) + "\n...............\n";
    for (int by = 0; by < down; ++by)
        for (int r = 0; r < 3; ++r) {
            std::string line;
            for (int bx = 0; bx < across; ++bx)
                line += by * across + bx < blocks ? layout.rows[r] : "..........";
            s += line + "\n";
        }
    return s;
}

void startlevel(int units, const Layout& layout = PLAIN) {
    rg::EngineOptions o;
    o.log_to_stderr = false;
    o.record_calls = false;
    o.user_root = "/tmp/rulegrid_bench_turn";
    rg::engine_reset(o);
    rg::engine_boot();
    rg::engine_installlevelsteps();
    rg::worldinit();
    std::string error;
    auto level =
        rg::readlevelsource("bench.sketch", levelsketch(units, layout), std::nullopt, error);
    if (level) rg::engine_playlevel(*level);
    // The trail sparkles are the host's to fade; a benchmark host never does, so they are off.
    rg::g_load.generaldata->values[rg::DISABLEPARTICLES] = 1;
}

double firstvazux() {
    for (const rg::ObjectRecord* u : rg::g_units.units)
        if (u->strings[rg::UNITNAME] == "vazu") return u->values[rg::XPOS];
    return -1;
}

// Times "right" through command up to newundo, undoing it untimed after each iteration so
// that every iteration plays the same turn.
void timeturns(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rg::command("right");
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        rg::engine_undo();
    }
    state.counters["units"] = static_cast<double>(rg::g_units.units.size());
}

// A key through command up to the end-of-turn newundo; the turn is undone, untimed, so that
// every iteration plays the same turn.
void BM_Turn(benchmark::State& state) {
    startlevel(static_cast<int>(state.range(0)));
    const double before = firstvazux();
    rg::command("right");
    if (firstvazux() != before + 1) {
        state.SkipWithError("the turn did not move the player");
        return;
    }
    rg::engine_undo();
    timeturns(state);
}
BENCHMARK(BM_Turn)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same turn with the interaction pass busy: sinking, defeat, falling and MORE.
void BM_TurnInteractions(benchmark::State& state) {
    startlevel(static_cast<int>(state.range(0)), BUSY);
    timeturns(state);
}
BENCHMARK(BM_TurnInteractions)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same turn with half the units converting: ROCK IS FLAG and FLAG IS ROCK.
void BM_TurnConversion(benchmark::State& state) {
    startlevel(static_cast<int>(state.range(0)), CONVERTING);
    timeturns(state);
}
BENCHMARK(BM_TurnConversion)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The movement alone (movecommand, its status pass included), to tell it from the passes at
// the end of the turn; those and the undo run untimed.
void BM_Move(benchmark::State& state) {
    startlevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rg::movecommand(1, 0, 0, 1);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        rg::host_update();
        rg::engine_undo();
    }
    state.counters["units"] = static_cast<double>(rg::g_units.units.size());
}
BENCHMARK(BM_Move)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every unit record read once: its cell, facing and name.
void BM_WalkUnits(benchmark::State& state) {
    startlevel(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const rg::ObjectRecord* u : rg::g_units.units)
            sum += u->values[rg::XPOS] + u->values[rg::YPOS] + u->values[rg::DIR] +
                   static_cast<double>(u->strings[rg::UNITNAME].size());
        benchmark::DoNotOptimize(sum);
    }
    state.counters["units"] = static_cast<double>(rg::g_units.units.size());
}
BENCHMARK(BM_WalkUnits)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
