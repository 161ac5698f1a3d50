// get_function runs on every guest call: a hit must cost a few nanoseconds.
#include <benchmark/benchmark.h>

#include <vector>

#include "dirura/lookup.h"

namespace {
void target(uint8_t*, MipsContext*) {}

void BM_GetFunctionHit(benchmark::State& state) {
    dirura::reset_lookup_for_tests();
    std::vector<uint32_t> addresses;
    for (uint32_t i = 0; i < 4096; i++) {
        const uint32_t a = 0x80000400u + i * 0x1F4u * 4u;
        register_function_override(a, target);
        addresses.push_back(a);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_function(addresses[i]));
        i = (i + 1) & 4095;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFunctionHit);

void BM_GetFunctionHitOutsideFlatRange(benchmark::State& state) {
    dirura::reset_lookup_for_tests();
    register_function_override(0x81000000u, target);
    for (auto _ : state) benchmark::DoNotOptimize(get_function(0x81000000u));
}
BENCHMARK(BM_GetFunctionHitOutsideFlatRange);
}  // namespace
