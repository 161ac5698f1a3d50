#include "lumo/render/framebuffer_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "lumo/render/color_conversion.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace framebuffer_renderer_detail {

// The raster programs' push constants (raster.vert).
struct RasterParams {
    float resolution[2];
    uint32_t kind;   // 0 triangles, 1 rectangle
    uint32_t flags;  // the call's RenderParams flags
    float rect[4];
    float primColor[4];
    float envColor[4];
    uint32_t ccL;
    uint32_t ccH;
    uint32_t omH;
    float primDepth;
};
static_assert(sizeof(RasterParams) == 80);

struct RSPProcessCB {
    uint32_t vertexStart;
    uint32_t vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};

// A quarter-pixel edge in whole pixels, rounded up.
int32_t edge(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 3) >> 2); }

prism::RenderRect pixelRect(const FixedRect& r, uint32_t width, uint32_t height) {
    if (r.isNull()) return {0, 0, 0, 0};
    prism::RenderRect out{edge(r.ulx), edge(r.uly), edge(r.lrx), edge(r.lry)};
    out.left = std::clamp(out.left, 0, static_cast<int32_t>(width));
    out.right = std::clamp(out.right, 0, static_cast<int32_t>(width));
    out.top = std::clamp(out.top, 0, static_cast<int32_t>(height));
    out.bottom = std::clamp(out.bottom, 0, static_cast<int32_t>(height));
    return out;
}

}  // namespace framebuffer_renderer_detail

void VertexTransformPass::setup(Workload& w) {
    workload = &w;
    vertexCount = w.drawData.vertexCount();
    descriptorSet = library->device->createDescriptorSet(*library->rspProcessSetDesc);
    const DrawBuffer inputs[12] = {DrawBufferPositions,          DrawBufferVelocities, DrawBufferTexcoords,
                                   DrawBufferTexcoordVelocities, DrawBufferColors,     DrawBufferViewProjIndices,
                                   DrawBufferWorldIndices,       DrawBufferFogIndices, DrawBufferViewProjTransforms,
                                   DrawBufferWorldTransforms,    DrawBufferViewport,   DrawBufferFog};
    const uint32_t strides[12] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, sizeof(RSPViewport), sizeof(RSPFog)};
    for (uint32_t i = 0; i < 12; i++) {
        const prism::RenderBufferStructuredView view{strides[i], 0};
        descriptorSet->setBuffer(i, w.drawBuffers[inputs[i]].gpuBuffer.get(), UINT64_MAX, &view);
    }
    const uint32_t outputStrides[3] = {16, 8, 16};
    for (uint32_t i = 0; i < OutputBufferCount; i++) {
        const prism::RenderBufferStructuredView view{outputStrides[i], 0};
        descriptorSet->setBuffer(12 + i, w.outputBuffers[i].gpuBuffer.get(), UINT64_MAX, &view);
    }
}

void VertexTransformPass::record(RenderWorker* worker) {
    using framebuffer_renderer_detail::RSPProcessCB;
    if (workload == nullptr || vertexCount == 0) return;
    prism::RenderCommandList& list = *worker->commandList;
    prism::RenderBufferBarrier before[OutputBufferCount];
    prism::RenderBufferBarrier after[OutputBufferCount];
    for (uint32_t i = 0; i < OutputBufferCount; i++) {
        before[i] = {workload->outputBuffers[i].gpuBuffer.get(), prism::RenderBufferAccess::WRITE};
        after[i] = {workload->outputBuffers[i].gpuBuffer.get(), prism::RenderBufferAccess::READ};
    }
    list.barriers(prism::RenderBarrierStage::COMPUTE, before);
    list.setPipeline(library->rspProcess.get());
    list.setComputePipelineLayout(library->rspProcessLayout.get());
    const RSPProcessCB constants{0, vertexCount, 0.0f, 1.0f};
    list.setComputePushConstants(0, &constants);
    list.setComputeDescriptorSet(descriptorSet.get(), 0);
    list.dispatch((vertexCount + 63) / 64, 1, 1);
    list.barriers(prism::RenderBarrierStage::GRAPHICS, after);
}

FramebufferRenderer::FramebufferRenderer(RenderWorker*, ShaderLibrary* library) : library(library) {}

FramebufferRenderer::~FramebufferRenderer() = default;

void FramebufferRenderer::startFrame() {
    frameFramebuffers.clear();
    frameDescriptorSets.clear();
}

void FramebufferRenderer::recordFramebufferPair(RenderWorker* worker, Workload& workload, uint32_t pairIndex,
                                                RenderTarget* color, RenderTarget* depth) {
    using namespace framebuffer_renderer_detail;
    FramebufferPair& pair = workload.fbPairs[pairIndex];
    prism::RenderCommandList& list = *worker->commandList;
    const uint32_t width = color->width;
    const uint32_t height = color->height;

    const prism::RenderTextureBarrier targets[] = {
        {color->texture.get(), prism::RenderTextureLayout::COLOR_WRITE},
        {depth->texture.get(), prism::RenderTextureLayout::DEPTH_WRITE},
    };
    list.barriers(prism::RenderBarrierStage::GRAPHICS, targets);
    prism::RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments.push_back(color->texture.get());
    framebufferDesc.depthAttachment = depth->texture.get();
    frameFramebuffers.push_back(library->device->createFramebuffer(framebufferDesc));
    list.setFramebuffer(frameFramebuffers.back().get());
    list.setViewports(prism::RenderViewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f});

    auto set = library->device->createDescriptorSet(*library->rasterSetDesc);
    const prism::RenderBufferStructuredView vec4View{16, 0};
    set->setBuffer(0, workload.outputBuffers[OutputBufferPositions].gpuBuffer.get(), UINT64_MAX, &vec4View);
    set->setBuffer(1, workload.outputBuffers[OutputBufferColors].gpuBuffer.get(), UINT64_MAX, &vec4View);
    prism::RenderDescriptorSet* rasterSet = set.get();
    frameDescriptorSets.push_back(std::move(set));

    const prism::RenderBuffer* indices = workload.drawBuffers[DrawBufferFaceIndices].gpuBuffer.get();
    const prism::RenderIndexBufferView indexView{
        prism::RenderBufferReference(indices), workload.drawData.faceIndices.size() * 4, prism::RenderFormat::R32_UINT};
    bool boundState = false;
    for (uint32_t p = 0; p < pair.projectionCount; p++) {
        const Projection& projection = pair.projections[p];
        for (const DrawCall& call : projection.drawCalls) {
            const prism::RenderRect scissor = pixelRect(call.scissor, width, height);
            const uint32_t cycleType = (call.otherModeH >> 20) & 3;
            if (cycleType == 3) {
                // Fill: a clear of the rectangle, limited to the scissor.
                prism::RenderRect r = pixelRect(call.rect, width, height);
                r.left = std::max(r.left, scissor.left);
                r.top = std::max(r.top, scissor.top);
                r.right = std::min(r.right, scissor.right);
                r.bottom = std::min(r.bottom, scissor.bottom);
                if (r.left >= r.right || r.top >= r.bottom) continue;
                const std::array<float, 4> c = pair.colorSiz == 3
                                                   ? rgba8ToFloat4(call.fillColor)
                                                   : rgba5551ToFloat4(static_cast<uint16_t>(call.fillColor));
                list.clearColor(0, prism::RenderColor{c[0], c[1], c[2], c[3]}, {&r, 1});
                continue;
            }
            if (scissor.left >= scissor.right || scissor.top >= scissor.bottom) continue;
            const bool depthTest =
                (call.otherModeL & 0x10) != 0 && (call.otherModeL & 0xC00) != 0xC00 && cycleType != 2;
            const bool depthWrite = (call.otherModeL & 0x20) != 0 && cycleType != 2;
            list.setPipeline(library->rasterPipeline(depthTest, depthWrite));
            if (!boundState) {
                list.setGraphicsPipelineLayout(library->rasterLayout.get());
                list.setGraphicsDescriptorSet(rasterSet, 0);
                list.setIndexBuffer(&indexView);
                boundState = true;
            }
            list.setScissors(scissor);
            RasterParams params{};
            params.resolution[0] = float(width);
            params.resolution[1] = float(height);
            std::memcpy(params.primColor, call.rdpParams.primColor, sizeof(params.primColor));
            std::memcpy(params.envColor, call.rdpParams.envColor, sizeof(params.envColor));
            params.flags = call.renderParams.flags;
            params.ccL = call.combineWord0;
            params.ccH = call.combineWord1;
            params.omH = call.otherModeH;
            params.primDepth = call.rdpParams.primDepth[0];
            if (projection.type == projectionRectangle) {
                params.kind = 1;
                params.rect[0] = float(edge(call.rect.ulx));
                params.rect[1] = float(edge(call.rect.uly));
                params.rect[2] = float(edge(call.rect.lrx));
                params.rect[3] = float(edge(call.rect.lry));
                list.setGraphicsPushConstants(0, &params);
                list.drawInstanced(6, 1, 0, 0);
            } else if (projection.type == projectionPerspective || projection.type == projectionOrthographic) {
                list.setGraphicsPushConstants(0, &params);
                list.drawIndexedInstanced(3 * call.triangleCount, 1, call.faceIndicesStart, 0, 0);
            }
        }
    }
}

}  // namespace Lumo
