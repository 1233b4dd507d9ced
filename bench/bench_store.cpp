#include "engine/storefile.hpp"

#include <benchmark/benchmark.h>

namespace {

// A level file's worth of keys read back from text: the cost of binding a store.
void BM_StoreParse(benchmark::State& state) {
    rg::StoreDocument doc;
    for (int i = 0; i < 400; ++i)
        doc.set("tiles", "object" + std::to_string(i) + "_name", "name with = and [x]");
    const std::string text = doc.serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(rg::StoreDocument::parse(text));
}
BENCHMARK(BM_StoreParse);

} // namespace
