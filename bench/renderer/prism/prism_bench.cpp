// Throughput of the Vulkan back end (on lavapipe where it is installed):
// buffer uploads and command-list round trips.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "lumo/shaders/stored_programs.h"
#include "prism/prism.h"
#include "prism/vulkan.h"

namespace {

using namespace prism;

struct Gpu {
    std::unique_ptr<RenderInterface> renderInterface;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCommandQueue> queue;
    std::unique_ptr<RenderCommandList> list;
    std::unique_ptr<RenderCommandFence> fence;

    void submitAndWait() {
        list->end();
        queue->executeCommandLists(list.get(), fence.get());
        queue->waitForCommandFence(fence.get());
    }
};

Gpu* gpu() {
    static Gpu* instance = [] {
        auto* g = new Gpu;
        g->renderInterface = createVulkanInterface();
        if (g->renderInterface == nullptr) return g;
        g->device = g->renderInterface->createDevice("llvmpipe");
        if (g->device == nullptr) return g;
        g->queue = g->device->createCommandQueue(RenderCommandListType::DIRECT);
        g->list = g->queue->createCommandList(RenderCommandListType::DIRECT);
        g->fence = g->device->createCommandFence();
        return g;
    }();
    return instance;
}

// CPU copy into an upload buffer, GPU copy into a device-local buffer, wait.
void BM_BufferUpload(benchmark::State& state) {
    Gpu* g = gpu();
    if (g->device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    std::vector<uint8_t> data(size, 0x5A);
    auto staging = g->device->createBuffer(RenderBufferDesc::UploadBuffer(size));
    auto target = g->device->createBuffer(RenderBufferDesc::DefaultBuffer(size, RenderBufferFlag::STORAGE));
    for (auto _ : state) {
        std::memcpy(staging->map(), data.data(), size);
        staging->unmap();
        g->list->begin();
        g->list->barriers(RenderBarrierStage::COPY, RenderBufferBarrier{target.get(), RenderBufferAccess::WRITE});
        g->list->copyBufferRegion(target->at(0), staging->at(0), size);
        g->list->barriers(RenderBarrierStage::ALL, RenderBufferBarrier{target.get(), RenderBufferAccess::READ});
        g->submitAndWait();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_BufferUpload)->Arg(64 << 10)->Arg(1 << 20)->Arg(16 << 20)->UseRealTime();

// One small command list recorded, submitted and waited for: the cost of a
// synchronous render-worker round trip.
void BM_CommandListRoundTrip(benchmark::State& state) {
    Gpu* g = gpu();
    if (g->device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    auto source = g->device->createBuffer(RenderBufferDesc::UploadBuffer(256));
    auto target = g->device->createBuffer(RenderBufferDesc::DefaultBuffer(256));
    for (auto _ : state) {
        g->list->begin();
        g->list->barriers(RenderBarrierStage::COPY, RenderBufferBarrier{target.get(), RenderBufferAccess::WRITE});
        g->list->copyBufferRegion(target->at(0), source->at(0), 256);
        g->submitAndWait();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandListRoundTrip)->UseRealTime();

// Recording only: a list of N compute dispatches with their state, never
// submitted; reports dispatches recorded per second.
void BM_RecordDispatches(benchmark::State& state) {
    Gpu* g = gpu();
    if (g->device == nullptr) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    auto layout = g->device->createPipelineLayout({});
    auto shader = g->device->createShader(Lumo::Shaders::idleCSSPIRV, Lumo::Shaders::idleCSSPIRVSize, "CSMain",
                                          RenderShaderFormat::SPIRV);
    RenderComputePipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.computeShader = shader.get();
    auto pipeline = g->device->createComputePipeline(desc);
    const int64_t count = state.range(0);
    for (auto _ : state) {
        g->list->begin();
        for (int64_t i = 0; i < count; ++i) {
            g->list->setPipeline(pipeline.get());
            g->list->setComputePipelineLayout(layout.get());
            g->list->dispatch(1, 1, 1);
        }
        g->list->end();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RecordDispatches)->Arg(1000)->UseRealTime();

}  // namespace
