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

namespace {

// One frame of a 2000-unit room (objects, walls and words mixed) drawn by the software
// renderer into a 1280 x 720 picture in memory, the art already made.
void BM_RenderFrame(benchmark::State& state) {
    rg::bench::startgame();
    rg::clearunits();
    const int n = static_cast<int>(state.range(0));
    const char* names[] = {"rock",     "vazu", "wall",  "text_vazu", "text_is",
                           "text_you", "flag", "water", "grass",     "key"};
    for (int i = 0; i < n; ++i)
        rg::create(names[i % 10], 1 + i % 50, 1 + (i / 50) % 40, i % 4);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        rg::Art art(renderer);
        rg::Renderer view(renderer, art);
        view.draw(1280, 720, "benchmark");
        for (auto _ : state) {
            view.draw(1280, 720, "benchmark");
            SDL_RenderFlush(renderer);
            benchmark::DoNotOptimize(target->pixels);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_RenderFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same room seen in the 3D view from a vazu in its middle: one frame is the projection of
// every unit and the drawing of those in view, far to near and shaped.
void BM_RenderFrame3D(benchmark::State& state) {
    rg::bench::startgame();
    rg::clearunits();
    const int n = static_cast<int>(state.range(0));
    const char* names[] = {"rock",     "wall", "water", "text_vazu", "text_is",
                           "text_you", "flag", "grass", "tile",      "key"};
    for (int i = 0; i < n; ++i)
        rg::create(names[i % 10], 1 + i % 50, 1 + (i / 50) % 40, i % 4);
    const rg::ObjectId camera = rg::create("vazu", 25, 20, 0).first;
    rg::visionmode(1, camera);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        rg::Art art(renderer);
        rg::Renderer view(renderer, art);
        rg::extrarender();
        view.draw(1280, 720, "benchmark");
        for (auto _ : state) {
            rg::extrarender();
            view.draw(1280, 720, "benchmark");
            SDL_RenderFlush(renderer);
            benchmark::DoNotOptimize(target->pixels);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_RenderFrame3D)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
