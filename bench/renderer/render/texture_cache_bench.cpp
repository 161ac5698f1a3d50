// The texture cache's per-frame CPU work: keys of texture memory, lookups of
// every draw's textures and the eviction walk.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "lumo/render/texture_cache.h"

namespace {

std::array<uint8_t, 4096> patternTMEM() {
    std::array<uint8_t, 4096> tmem;
    for (size_t i = 0; i < tmem.size(); i++) tmem[i] = uint8_t(i * 13 + (i >> 7));
    return tmem;
}

// A 32x32 16-bit texture filling 2 KB, and a 64x32 8-bit palette texture.
void BM_HashTMEM(benchmark::State& state) {
    const auto tmem = patternTMEM();
    Lumo::LoadTile tile;
    const bool palette = state.range(0) != 0;
    tile.fmt = palette ? 2 : 0;
    tile.siz = palette ? 1 : 2;
    tile.line = 8;
    const uint16_t width = palette ? 64 : 32;
    const uint32_t tlut = palette ? 0x8000 : 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lumo::TextureCache::hashTMEM(tmem.data(), tile, width, 32, tlut, 5));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}
BENCHMARK(BM_HashTMEM)->Arg(0)->Arg(1);

// One frame of lookups over `n` cached textures, then the eviction walk.
void BM_UseAndEvict(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    Lumo::TextureCache cache;
    for (uint32_t i = 0; i < n; i++) {
        auto* t = new Lumo::Texture;
        t->width = t->height = 32;
        cache.textureMap.add(0x1000 + i, 0, t);
    }
    uint64_t frame = 1;
    std::vector<uint64_t> evicted;
    Lumo::TextureUse use;
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; i++) benchmark::DoNotOptimize(cache.useTexture(0x1000 + i, frame, use));
        cache.evictTextures(frame, evicted);
        frame++;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_UseAndEvict)->Arg(256)->Arg(4096);

}  // namespace
