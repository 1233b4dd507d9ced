// One full turn on generated levels of 200 to 8000 units: a key through command, the
// movement with its push chains, MOVE units and STOP walls, the end of the turn up to
// newundo; the same level played forward; the journal it keeps; the runaway guards, each
// reached by play; and a turn with half the units converting. Beside it, the movement alone,
// and the same levels walked once unit by unit, the floor any turn stands on.
#include "engine/boot.hpp"
#include "engine/engine.hpp"
#include "engine/level.hpp"
#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/load.hpp"
#include "level/syntax.hpp"
#include "level/undo.hpp"
#include "level/units.hpp"
#include "menus/text.hpp"
#include "turn/movement.hpp"

#include "heapcount.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <string>
#include <variant>
#include <vector>

namespace {

// A block of the level is ten cells by three; blocks sit side by side, nine or ten across.
// Every block's own rows come from `rows(block)`, so that blocks may differ in phase.
using BlockRows = std::vector<std::string> (*)(int block);
// Half the units converting every turn: rocks become flags and flags rocks. 26 units, 14 of
// them converting; dense enough that 8000 units fit in the largest room.
std::vector<std::string> convertblock(int) {
    return {"VRGRG..W..", ">GRGR..W..", "RGRGRGXXXX"};
}

struct Layout {
    BlockRows rows;
    int units;       // units of one block after its turn
    const char* top; // the rules
    int ruleunits;
};

// The level BM_Turn plays: a YOU unit with two rocks, a MOVE crab walking between a wall and a
// rock it pushed there, and a floor of stacked walls. The YOU unit pushes its rocks on the
// first "right" and then shuttles between two free cells; the crabs start at different places
// and facings, so that only a few of them turn at a wall in any one turn. It can be played
// forward for good: no mover is ever left blocked behind many others. 29 units, 4 of them
// moving in the first turn.
std::vector<std::string> plainblock(int block) {
    std::string crab = "W.......RW";
    crab[static_cast<size_t>(1 + block % 6)] = (block / 6) % 2 ? '<' : '>';
    return {"VRR.....WW", crab, "XXXXXXXXXX"};
}
// The interaction pass busy: the pushed rock sinks in water, a crab walks into a skull, a bat
// falls, a key spreads by MORE to the three free cells beside it. 28 units, 31 after the turn.
std::vector<std::string> busyblock(int) {
    return {"VR.A...W..", ">..K..B.E.", "XXXXXXXXXX"};
}
// The level that the mover guard wipes in its seventh forward turn at 2000 units: every YOU
// unit stands blocked behind its rocks while the crabs turn at their walls all at once.
std::vector<std::string> jamblock(int) {
    return {"VRR....W..", ">......W..", "WWWWWWWWWW"};
}

const Layout PLAIN{plainblock, 29, "viy.rip.cim.wiz", 12};
const Layout BUSY{busyblock, 31, "viy.rip.cim.wiz.ain.kid.bif.eio", 24};
const Layout JAM{jamblock, 16, "viy.rip.cim.wiz", 12};
const Layout CONVERTING{convertblock, 26, "viy.rig.gir.cim.wiz", 15};

// At most `units` units in all, the rule text included, also after the turn.
std::string levelsketch(int units, const Layout& layout) {
    const int blocks = std::max(1, (units - layout.ruleunits) / layout.units);
    const int across = std::min(blocks, units > 2000 ? 10 : 9);
    const int down = (blocks + across - 1) / across;
    std::string s =
        "sketch\n[legend]\n"
        "v = text_vazu\nr = text_rock\nc = text_crab\nw = text_wall\n"
        "i = text_is\ny = text_you\np = text_push\nm = text_move\nz = text_stop\n"
        "a = text_water\nn = text_sink\nk = text_skull\nd = text_defeat\n"
        "b = text_bat\nf = text_fall\ne = text_key\no = text_more\n"
        "V = vazu\nR = rock\n> = crab:right\n< = crab:left\nW = wall\n"
        "X = wall, wall\nA = water\nK = skull\nB = bat\nE = key\ng = text_flag\nG = flag\n"
        "[grid]\n";
    s += std::string(layout.top) + "\n...............\n";
    for (int by = 0; by < down; ++by) {
        std::vector<std::string> lines(3);
        for (int bx = 0; bx < across; ++bx) {
            const int b = by * across + bx;
            const std::vector<std::string> rows =
                b < blocks ? layout.rows(b) : std::vector<std::string>(3, "..........");
            for (size_t r = 0; r < 3; ++r)
                lines[r] += rows[r];
        }
        for (const std::string& line : lines)
            s += line + "\n";
    }
    return s;
}

// False when the sketch could not be read (a grid larger than the room allows, say).
bool startsketch(const std::string& sketch) {
    rg::EngineOptions o;
    o.log_to_stderr = false;
    o.record_calls = false;
    o.user_root = "/tmp/rulegrid_bench_turn";
    rg::engine_reset(o);
    rg::engine_boot();
    rg::engine_installlevelsteps();
    rg::worldinit();
    std::string error;
    auto level = rg::readlevelsource("bench.sketch", sketch, std::nullopt, error);
    if (level) rg::engine_playlevel(*level);
    // The trail sparkles are the host's to fade; a benchmark host never does, so they are off.
    rg::g_load.generaldata->values[rg::DISABLEPARTICLES] = 1;
    return level.has_value();
}

// False (and the benchmark fails) when the level could not be built or its start wiped it.
bool startlevel(int units, const Layout& layout = PLAIN) {
    const bool read = startsketch(levelsketch(units, layout));
    // The largest levels pass the unit limit on purpose: they measure how the turn grows.
    rg::g_load.unitlimit = std::max(rg::g_load.unitlimit, units);
    return read && !rg::g_units.units.empty();
}

bool startlevel(benchmark::State& state, const Layout& layout = PLAIN) {
    if (startlevel(static_cast<int>(state.range(0)), layout)) return true;
    state.SkipWithError("the level was not built, or its start wiped it");
    return false;
}

// The style of the wipe since the last look ("" for none); the host's event list is emptied.
std::string wipes() {
    std::string style;
    for (const std::string& e : rg::engine().events)
        if (e.compare(0, 8, "destroy:") == 0) style = e.substr(8).empty() ? "plain" : e.substr(8);
    rg::engine().events.clear();
    return style;
}

// The thread's own CPU time in seconds: other work on the machine does not count.
double cputime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double firstvazux() {
    for (const rg::ObjectRecord* u : rg::g_units.units)
        if (u->strings[rg::UNITNAME] == "vazu") return u->values[rg::XPOS];
    return -1;
}

// Times "right" through command up to newundo, undoing it untimed after each iteration so
// that every iteration plays the same turn. A turn that wiped the level fails the benchmark.
// "allocs" is the heap allocations of one timed turn, the first (which sizes the buffers a
// turn keeps) left out.
void timeturns(benchmark::State& state) {
    const size_t before = rg::g_units.units.size();
    size_t after = 0, allocations = 0, turns = 0;
    wipes();
    for (auto _ : state) {
        const size_t a0 = rg::bench::heapallocations();
        const double t0 = cputime();
        rg::command("right");
        const double t1 = cputime();
        if (turns++ > 0) allocations += rg::bench::heapallocations() - a0;
        state.SetIterationTime(t1 - t0);
        after = rg::g_units.units.size();
        if (const std::string style = wipes(); !style.empty()) {
            state.SkipWithError(("the turn wiped the level: " + style).c_str());
            break;
        }
        rg::engine_undo();
    }
    state.counters["units"] = static_cast<double>(before);
    state.counters["after"] = static_cast<double>(after);
    state.counters["allocs"] = turns > 1 ? static_cast<double>(allocations) / (turns - 1) : 0;
}

void turnargs(benchmark::internal::Benchmark* b) {
    b->Arg(200)->Arg(1000)->Arg(2000)->Arg(8000);
    b->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

// A key through command up to the end-of-turn newundo; the turn is undone, untimed, so that
// every iteration plays the same turn.
void BM_Turn(benchmark::State& state) {
    if (!startlevel(state)) return;
    const double before = firstvazux();
    rg::command("right");
    if (firstvazux() != before + 1) {
        state.SkipWithError("the turn did not move the player");
        return;
    }
    rg::engine_undo();
    timeturns(state);
}
BENCHMARK(BM_Turn)->Apply(turnargs);

// The same level played forward, "right" and "left" in turn, a thousand turns from the start;
// the journal grows as it does in play. "allocs" is the heap allocations of one turn once
// play has settled into its round (what the journal's growth costs, spread over the turns);
// "allocs_start" is that of one of the first hundred turns, in which the walkers first reach
// cells they never stood on.
void BM_TurnForward(benchmark::State& state) {
    if (!startlevel(state)) return;
    const size_t before = rg::g_units.units.size();
    const int start = 100;
    size_t allocations = 0, startallocations = 0;
    int turn = 0;
    wipes();
    for (auto _ : state) {
        const size_t a0 = rg::bench::heapallocations();
        const double t0 = cputime();
        rg::command(turn++ % 2 ? "left" : "right");
        const double t1 = cputime();
        (turn > start ? allocations : startallocations) += rg::bench::heapallocations() - a0;
        state.SetIterationTime(t1 - t0);
        if (const std::string style = wipes(); !style.empty()) {
            state.SkipWithError(("the level was wiped in forward play: " + style).c_str());
            break;
        }
        if (rg::g_units.units.size() != before) {
            state.SkipWithError("the level changed its units in forward play");
            break;
        }
    }
    state.counters["units"] = static_cast<double>(before);
    state.counters["allocs"] = turn > start ? static_cast<double>(allocations) / (turn - start) : 0;
    state.counters["allocs_start"] =
        static_cast<double>(startallocations) / std::max(1, std::min(turn, start));
}
BENCHMARK(BM_TurnForward)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same turn with the interaction pass busy: sinking, defeat, falling and MORE.
void BM_TurnInteractions(benchmark::State& state) {
    if (startlevel(state, BUSY)) timeturns(state);
}
BENCHMARK(BM_TurnInteractions)->Apply(turnargs);

// The same turn with half the units converting: ROCK IS FLAG and FLAG IS ROCK.
void BM_TurnConversion(benchmark::State& state) {
    if (startlevel(state, CONVERTING)) timeturns(state);
}
BENCHMARK(BM_TurnConversion)->Apply(turnargs);

// The movement alone (movecommand, its status pass included), to tell it from the passes at
// the end of the turn; those and the undo run untimed.
void BM_Move(benchmark::State& state) {
    if (!startlevel(state)) return;
    for (auto _ : state) {
        const double t0 = cputime();
        rg::movecommand(1, 0, 0, 1);
        const double t1 = cputime();
        state.SetIterationTime(t1 - t0);
        rg::host_update();
        rg::engine_undo();
    }
    state.counters["units"] = static_cast<double>(rg::g_units.units.size());
}
BENCHMARK(BM_Move)->Apply(turnargs);

// Every unit record read once: its cell, facing and name.
void BM_WalkUnits(benchmark::State& state) {
    if (!startlevel(state)) return;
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
    ->Arg(8000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The bytes malloc has handed out and not had back, as it counts them itself: its chunks,
// their headers and all, and the blocks it maps whole. What a journal holds is what this
// grows by, whatever its lines hold on the heap.
size_t heapinuse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The journal of a thousand forward turns on the 2000-unit level: what the heap grows by, per
// turn and per line. Each turn moves the YOU units and the crabs: a few hundred changes.
void BM_UndoMemory(benchmark::State& state) {
    size_t grown = 0, lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startlevel(2000);
        const size_t before = heapinuse();
        state.ResumeTiming();
        for (int turn = 0; turn < 1000; ++turn)
            rg::command(turn % 2 ? "left" : "right");
        state.PauseTiming();
        const size_t after = heapinuse();
        grown = after > before ? after - before : 0;
        lines = 0;
        for (const rg::UndoRecord& r : rg::g_undo.undobuffer)
            lines += r.lines.size();
        state.ResumeTiming();
    }
    state.counters["bytes_per_turn"] = static_cast<double>(grown) / 1000.0;
    state.counters["bytes_per_line"] = lines ? static_cast<double>(grown) / lines : 0;
    state.counters["lines_per_turn"] = static_cast<double>(lines) / 1000.0;
    state.counters["MB_1000_turns"] = static_cast<double>(grown) / 1e6;
    state.counters["line_slot"] = static_cast<double>(sizeof(rg::UndoLine));
}
BENCHMARK(BM_UndoMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The runaway guards, each reached by play ----------------------------------------------

// The timed turn of a guard, a function of its own so that a profile can collect it alone
// (callgrind --toggle-collect on its name): the untimed setup plays turns through command too.
[[gnu::noipa]] void guardturn(const char* key) {
    rg::command(key);
}

// Times the turn that reaches a guard: `setup` builds the level and plays up to it, untimed.
// A player has met the game's texts before a level runs away, so the language file is read
// then too: a fresh engine reads it at its first text, and every setup starts a fresh one.
template <typename Setup> void timeguard(benchmark::State& state, Setup setup, const char* key) {
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup();
        rg::langtext("main_start");
        state.ResumeTiming();
        guardturn(key);
        state.PauseTiming();
        left = rg::g_units.units.size();
        state.ResumeTiming();
    }
    if (left != 0) state.SkipWithError("the guard did not wipe the level");
    state.counters["left"] = static_cast<double>(left);
}

// The mover limit: the 2000-unit jam level in its seventh "right".
void BM_GuardMover(benchmark::State& state) {
    timeguard(
        state,
        [] {
            startlevel(2000, JAM);
            for (int turn = 0; turn < 6; ++turn)
                rg::command("right");
        },
        "right");
}
BENCHMARK(BM_GuardMover)->Unit(benchmark::kMillisecond);

// The unit limit: MORE keys fill a level of about 1900 units past 2000, and the turn that
// ends with more units than the limit wipes it. The setup plays forward up to that turn: the
// turn that wiped is undone and played again, timed.
void BM_GuardUnitLimit(benchmark::State& state) {
    timeguard(
        state,
        [] {
            startlevel(1950, BUSY);
            wipes();
            for (int turn = 0; turn < 20; ++turn) {
                rg::command("right");
                if (!wipes().empty()) {
                    rg::engine_undo();
                    return;
                }
            }
        },
        "right");
}
BENCHMARK(BM_GuardUnitLimit)->Unit(benchmark::kMillisecond);

// A level of guard cases: the legend, then the grid rows. Every row is padded to the width of
// the room, 100 cells.
std::string guardsketch(const char* legend, const std::vector<std::string>& rows) {
    std::string s = std::string("sketch\n[legend]\n") + legend + "[grid]\n";
    for (const std::string& r : rows)
        s += r + std::string(100 - r.size(), '.') + "\n";
    return s;
}

// The fall limit: the YOU unit pushes FALL into BAT IS, and 70 bats at the top of the room
// fall through its whole height, more steps than the limit allows.
void BM_GuardFall(benchmark::State& state) {
    std::vector<std::string> rows = {"..V", "..f", "bi.", "...", "viy", "..."};
    rows.push_back(std::string(10, '.') + std::string(70, 'B'));
    while (rows.size() < 100)
        rows.emplace_back();
    const std::string sketch =
        guardsketch("V = vazu\nB = bat\nb = text_bat\ni = text_is\nf = text_fall\nv = text_vazu\n"
                    "y = text_you\n",
                    rows);
    timeguard(
        state, [&] { startsketch(sketch); }, "down");
}
BENCHMARK(BM_GuardFall)->Unit(benchmark::kMillisecond);

// The rebuild limit: the YOU unit pushes WORD into ROCK IS, and the rock, now a word, spells
// ROCK IS NOT WORD, which undoes the rule that made it a word: every rebuild asks for
// another. 300 other word tiles stand in the level, so that each rebuild has work to do.
void BM_GuardRebuild(benchmark::State& state) {
    std::vector<std::string> rows = {"..V", "..o", "ri.", "...", "viy", "...", "Rino", "..."};
    for (int r = 0; r < 4; ++r) {
        std::string line;
        for (int k = 0; k < 25; ++k)
            line += r % 2 ? "eiz." : "wip.";
        rows.push_back(line);
        rows.emplace_back();
    }
    const std::string sketch =
        guardsketch("V = vazu\nR = rock\nr = text_rock\ni = text_is\no = text_word\nn = text_not\n"
                    "v = text_vazu\ny = text_you\ne = text_key\nz = text_stop\nw = text_wall\n"
                    "p = text_push\n",
                    rows);
    timeguard(
        state, [&] { startsketch(sketch); }, "down");
}
BENCHMARK(BM_GuardRebuild)->Unit(benchmark::kMillisecond);

} // namespace
