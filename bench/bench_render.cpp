#include "app/art.hpp"
#include "app/render.hpp"
#include "engine/engine.hpp"
#include "level/clears.hpp"
#include "level/units.hpp"
#include "turn/projection.hpp"
#include "turn/vision.hpp"

#include "benchgame.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

// A room of n units of the names, in rows of 50.
void fillroom(int n, const std::vector<const char*>& names) {
    rg::bench::startgame();
    rg::clearunits();
    for (int i = 0; i < n; ++i)
        rg::create(names[static_cast<size_t>(i) % names.size()], 1 + i % 50, 1 + (i / 50) % 40,
                   i % 4);
}

// Times frames drawn by the software renderer into a 1280 x 720 picture in memory, the art
// made by a first frame; `before` runs ahead of each frame.
void drawframes(benchmark::State& state, const std::function<void()>& before) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        rg::Art art(renderer);
        rg::Renderer view(renderer, art);
        before();
        view.draw(1280, 720, "benchmark");
        for (auto _ : state) {
            before();
            view.draw(1280, 720, "benchmark");
            SDL_RenderFlush(renderer);
            benchmark::DoNotOptimize(target->pixels);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// One frame of a 2000-unit room (objects, walls and words mixed).
void BM_RenderFrame(benchmark::State& state) {
    fillroom(static_cast<int>(state.range(0)), {"rock", "vazu", "wall", "text_vazu", "text_is",
                                                "text_you", "flag", "water", "grass", "key"});
    drawframes(state, [] {});
}
BENCHMARK(BM_RenderFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same room seen in the 3D view from a vazu in its middle: one frame is the projection of
// every unit and the drawing of those in view, far to near and shaped.
void BM_RenderFrame3D(benchmark::State& state) {
    fillroom(static_cast<int>(state.range(0)), {"rock", "wall", "water", "text_vazu", "text_is",
                                                "text_you", "flag", "grass", "tile", "key"});
    rg::visionmode(1, rg::create("vazu", 25, 20, 0).first);
    drawframes(state, [] { rg::extrarender(); });
}
BENCHMARK(BM_RenderFrame3D)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same view with no word tiles in the room: nothing solid stands near, so every object in
// view is drawn, floors and see-through sprites blended over each other.
void BM_RenderFrame3DOpen(benchmark::State& state) {
    fillroom(static_cast<int>(state.range(0)),
             {"rock", "wall", "water", "flag", "grass", "tile", "key", "rock", "water", "grass"});
    rg::visionmode(1, rg::create("vazu", 25, 20, 0).first);
    drawframes(state, [] { rg::extrarender(); });
}
BENCHMARK(BM_RenderFrame3DOpen)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
