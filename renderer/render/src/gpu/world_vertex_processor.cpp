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
    const auto formatted = [&](uint32_t binding, DrawBuffer input, size_t view) {
        BufferPair& pair = w.drawBuffers[input];
        set.setBuffer(binding, pair.gpuBuffer.get(), UINT64_MAX, nullptr, pair.formattedViews.at(view).get());
    };
    formatted(descriptorSet->srcPos, DrawBufferPositions, 0);
    formatted(descriptorSet->srcVel, DrawBufferVelocities, 0);
    formatted(descriptorSet->srcNorm, DrawBufferColors, 1);  // the colour bytes of a lit vertex as a normal
    formatted(descriptorSet->srcIndices, DrawBufferWorldIndices, 0);
    const auto structured = [&](uint32_t binding, prism::RenderBuffer* buffer, uint32_t stride) {
        const prism::RenderBufferStructuredView view{stride, 0};
        set.setBuffer(binding, buffer, UINT64_MAX, &view);
    };
    constexpr uint32_t matrix = sizeof(DrawMatrix);
    structured(descriptorSet->worldMats, w.drawBuffers[DrawBufferWorldTransforms].gpuBuffer.get(), matrix);
    structured(descriptorSet->invTWorldMats, w.drawBuffers[DrawBufferWorldInverseTransposes].gpuBuffer.get(), matrix);
    structured(descriptorSet->prevWorldMats, w.drawBuffers[DrawBufferPreviousWorldTransforms].gpuBuffer.get(), matrix);
    structured(descriptorSet->dstPos, w.outputBuffers[OutputBufferWorldPositions].gpuBuffer.get(), 16);
    structured(descriptorSet->dstNorm, w.outputBuffers[OutputBufferWorldNormals].gpuBuffer.get(), 16);
    structured(descriptorSet->dstVel, w.outputBuffers[OutputBufferWorldVelocities].gpuBuffer.get(), 16);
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
