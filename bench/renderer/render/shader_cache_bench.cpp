// Raster shaders: specialising one stored pixel module for a draw's words,
// and the draw-time lookups of the shader cache once the shader exists (on
// lavapipe where it is installed).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/spirv_specializer.h"
#include "lumo/shaders/stored_programs.h"
#include "prism/vulkan.h"

namespace {

// An alpha-blended (prim - env) * shade + env, smooth shaded.
const Lumo::RenderParams blendedLerp{(3u << 5) | 4, (5u << 24) | (5u << 6) | (3u << 21) | (7u << 3) | (4u << 18) | 7,
                                     0x00404000, 0, 8};

void BM_SpecializeRasterPixelShader(benchmark::State& state) {
    namespace S = Lumo::Shaders;
    Lumo::SpirvModule module;
    if (!module.parse(S::rasterSmoothPSSPIRV, S::rasterSmoothPSSPIRVSize)) {
        state.SkipWithError("stored module does not parse");
        return;
    }
    const uint32_t words[5] = {blendedLerp.omL, blendedLerp.omH, blendedLerp.ccL, blendedLerp.ccH, blendedLerp.flags};
    std::vector<Lumo::SpirvSpecConstant> constants;
    for (uint32_t i = 0; i < 5; i++) constants.push_back({i, {words[i]}});
    std::vector<uint8_t> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Lumo::specializeSpirv(module, constants.data(), 5, out, true));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(S::rasterSmoothPSSPIRVSize));
}
BENCHMARK(BM_SpecializeRasterPixelShader);

struct CacheRig {
    std::unique_ptr<prism::RenderInterface> renderInterface;
    std::unique_ptr<prism::RenderDevice> device;
    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::RasterShaderCache> cache;
    bool ready = false;
};

CacheRig* rig() {
    static CacheRig* instance = [] {
        auto* r = new CacheRig;
        r->renderInterface = prism::createVulkanInterface();
        if (r->renderInterface == nullptr) return r;
        r->device = r->renderInterface->createDevice("llvmpipe");
        if (r->device == nullptr) return r;
        r->cache = std::make_unique<Lumo::RasterShaderCache>(1, 2);
        r->library = std::make_unique<Lumo::ShaderLibrary>(r->device.get());
        r->cache->setupUbershader(r->device.get(), prism::RenderShaderFormat::SPIRV, *r->library, {});
        r->cache->getUbershader()->waitForPipelineCreation();
        r->cache->submit(blendedLerp);
        for (int i = 0; i < 6000 && r->cache->findShader(blendedLerp) == nullptr; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        r->ready = r->cache->findShader(blendedLerp) != nullptr;
        return r;
    }();
    return instance;
}

// What the renderer does per draw once the shader exists: submit (already
// known, returns at once) and find.
void BM_ShaderCacheHit(benchmark::State& state) {
    CacheRig* r = rig();
    if (!r->ready) {
        state.SkipWithError("no Vulkan device or no specialised shader");
        return;
    }
    for (auto _ : state) {
        r->cache->submit(blendedLerp);
        benchmark::DoNotOptimize(r->cache->findShader(blendedLerp));
    }
}
BENCHMARK(BM_ShaderCacheHit);

}  // namespace
