#include "lumo/render/world_vertex_processor.h"

#include "lumo/render_worker.h"

namespace Lumo {

namespace {

constexpr OutputBuffer worldOutputs[] = {OutputBufferWorldPositions, OutputBufferWorldNormals,
                                         OutputBufferWorldVelocities};

}  // namespace

WorldVertexProcessor::WorldVertexProcessor(prism::RenderDevice* device)
    : descriptorSet(std::make_unique<RSPWorldDescriptorSet>(device)) {}

void WorldVertexProcessor::setup(Workload& w, float prevFrameWeight, float curFrameWeight) {
    workload = &w;
    const uint64_t total = w.drawData.vertexCount();
    cb.vertexStart = static_cast<uint32_t>(w.outputUsed[OutputBufferWorldPositions] / 16);
    cb.vertexCount = total > cb.vertexStart ? static_cast<uint32_t>(total - cb.vertexStart) : 0;
    cb.prevFrameWeight = prevFrameWeight;
    cb.curFrameWeight = curFrameWeight;
    for (OutputBuffer output : worldOutputs) w.outputUsed[output] += uint64_t(cb.vertexCount) * 16;
    if (cb.vertexCount == 0) return;

    prism::RenderDescriptorSet& set = *descriptorSet->set;
    const RSPWorldDescriptorSet& d = *descriptorSet;
    bindFormattedBuffer(set, d.srcPos, w.drawBuffers[DrawBufferPositions], 0);
    bindFormattedBuffer(set, d.srcVel, w.drawBuffers[DrawBufferVelocities], 0);
    bindFormattedBuffer(set, d.srcNorm, w.drawBuffers[DrawBufferColors], 1);  // a lit vertex's colour bytes
    bindFormattedBuffer(set, d.srcIndices, w.drawBuffers[DrawBufferWorldIndices], 0);
    constexpr uint32_t matrix = sizeof(DrawMatrix);
    const auto matrices = [&](DrawBuffer slot) { return w.drawBuffers[slot].gpuBuffer.get(); };
    bindStructuredBuffer(set, d.worldMats, matrices(DrawBufferWorldTransforms), matrix);
    bindStructuredBuffer(set, d.invTWorldMats, matrices(DrawBufferWorldInverseTransposes), matrix);
    bindStructuredBuffer(set, d.prevWorldMats, matrices(DrawBufferPreviousWorldTransforms), matrix);
    const uint32_t outputs[] = {d.dstPos, d.dstNorm, d.dstVel};
    for (uint32_t i = 0; i < 3; i++) {
        bindStructuredBuffer(set, outputs[i], w.outputBuffers[worldOutputs[i]].gpuBuffer.get(), 16);
    }
}

void WorldVertexProcessor::record(RenderWorker* worker, ShaderLibrary* library) {
    if (workload == nullptr || cb.vertexCount == 0) return;
    prism::RenderCommandList& list = *worker->commandList;
    prism::RenderBufferBarrier before[3];
    prism::RenderBufferBarrier after[3];
    for (uint32_t i = 0; i < 3; i++) {
        prism::RenderBuffer* buffer = workload->outputBuffers[worldOutputs[i]].gpuBuffer.get();
        before[i] = {buffer, prism::RenderBufferAccess::WRITE};
        after[i] = {buffer, prism::RenderBufferAccess::READ};
    }
    list.barriers(prism::RenderBarrierStage::COMPUTE, before);
    list.setPipeline(library->rspWorld.pipeline.get());
    list.setComputePipelineLayout(library->rspWorld.layout.get());
    list.setComputePushConstants(0, &cb);
    list.setComputeDescriptorSet(descriptorSet->set.get(), 0);
    list.dispatch((cb.vertexCount + 63) / 64, 1, 1);
    list.barriers(prism::RenderBarrierStage::COMPUTE, after);
}

}  // namespace Lumo
