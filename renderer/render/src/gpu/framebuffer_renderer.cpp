#include "lumo/render/framebuffer_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// A 5-bit channel widened to 8 bits, as a colour.
float channel5(uint32_t v) { return static_cast<float>(v << 3 | v >> 2) / 255.0f; }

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
    frameFramebuffers.push_back(RenderTarget::makeFramebuffer(library->device, color, depth));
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
                prism::RenderColor clear;
                if (pair.colorSiz == 3) {
                    const uint32_t f = call.fillColor;
                    clear = {float(f >> 24) / 255.0f, float((f >> 16) & 0xFF) / 255.0f, float((f >> 8) & 0xFF) / 255.0f,
                             float(f & 0xFF) / 255.0f};
                } else {
                    const uint32_t f = call.fillColor & 0xFFFF;
                    clear = {channel5(f >> 11), channel5((f >> 6) & 0x1F), channel5((f >> 1) & 0x1F), float(f & 1)};
                }
                list.clearColor(0, clear, {&r, 1});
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

void FramebufferStorage::uploadRAM(RenderWorker* worker, RenderTarget& target, const uint8_t* rdram, uint32_t address,
                                   uint32_t width, uint32_t rows, uint8_t siz, uint8_t fmt) {
    if (width == 0 || rows == 0) return;
    const uint64_t size = uint64_t(width) * rows * 4;
    auto staging = worker->device->createBuffer(prism::RenderBufferDesc::UploadBuffer(size));
    auto* out = static_cast<uint8_t*>(staging->map());
    for (uint32_t y = 0; y < rows; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const uint32_t i = y * width + x;
            uint8_t* texel = out + uint64_t(i) * 4;
            if (siz == 3) {
                uint32_t word;
                std::memcpy(&word, rdram + address + i * 4, 4);
                texel[0] = uint8_t(word >> 24);
                texel[1] = uint8_t(word >> 16);
                texel[2] = uint8_t(word >> 8);
                texel[3] = uint8_t(word);
                continue;
            }
            uint16_t word;
            std::memcpy(&word, rdram + ((address + i * 2) ^ 2), 2);
            if (target.depth || fmt == 5) {
                const float z = n64DepthToFloat(word);
                std::memcpy(texel, &z, 4);
                continue;
            }
            auto widen = [](uint32_t v) { return uint8_t(v << 3 | v >> 2); };
            texel[0] = widen(word >> 11);
            texel[1] = widen((word >> 6) & 0x1F);
            texel[2] = widen((word >> 1) & 0x1F);
            texel[3] = (word & 1) ? 255 : 0;
        }
    }
    staging->unmap();
    const prism::RenderFormat format =
        target.depth ? prism::RenderFormat::D32_FLOAT : prism::RenderFormat::R8G8B8A8_UNORM;
    prism::RenderCommandList& list = *worker->commandList;
    list.barriers(prism::RenderBarrierStage::COPY,
                  prism::RenderTextureBarrier{target.texture.get(), prism::RenderTextureLayout::COPY_DEST});
    list.copyTextureRegion(
        prism::RenderTextureCopyLocation::Subresource(target.texture.get()),
        prism::RenderTextureCopyLocation::PlacedFootprint(staging.get(), format, width, rows, 1, width));
    stagingBuffers.push_back(std::move(staging));
}

void FramebufferStorage::recordReadback(RenderWorker* worker, RenderTarget& target, uint32_t width, uint32_t first,
                                        uint32_t end) {
    const uint32_t rows = end > first ? end - first : 0;
    auto buffer =
        worker->device->createBuffer(prism::RenderBufferDesc::ReadbackBuffer(uint64_t(width) * (rows ? rows : 1) * 4));
    if (rows > 0 && width > 0) {
        const prism::RenderFormat format =
            target.depth ? prism::RenderFormat::D32_FLOAT : prism::RenderFormat::R8G8B8A8_UNORM;
        prism::RenderCommandList& list = *worker->commandList;
        list.barriers(prism::RenderBarrierStage::COPY,
                      prism::RenderTextureBarrier{target.texture.get(), prism::RenderTextureLayout::COPY_SOURCE});
        list.barriers(prism::RenderBarrierStage::COPY,
                      prism::RenderBufferBarrier{buffer.get(), prism::RenderBufferAccess::WRITE});
        const prism::RenderBox box{0, first, 0, width, end, 1};
        list.copyTextureRegion(
            prism::RenderTextureCopyLocation::PlacedFootprint(buffer.get(), format, width, rows, 1, width),
            prism::RenderTextureCopyLocation::Subresource(target.texture.get()), 0, 0, 0, &box);
    }
    readbackBuffers.push_back(std::move(buffer));
}

void FramebufferStorage::writeReadbackToRAM(uint8_t* rdram, uint32_t address, uint32_t width, uint32_t first,
                                            uint32_t end, uint8_t siz, uint8_t fmt, uint32_t ditherMode) {
    static constexpr uint8_t magicSquare[16] = {0, 6, 1, 7, 4, 2, 5, 3, 3, 5, 2, 4, 7, 1, 6, 0};
    static constexpr uint8_t bayer[16] = {0, 4, 1, 5, 4, 0, 5, 1, 3, 7, 2, 6, 7, 3, 6, 2};
    if (readbackReadIndex >= readbackBuffers.size()) return;
    prism::RenderBuffer* buffer = readbackBuffers[readbackReadIndex++].get();
    if (end <= first || width == 0) return;
    const auto* in = static_cast<const uint8_t*>(buffer->map());
    for (uint32_t y = first; y < end; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* texel = in + (uint64_t(y - first) * width + x) * 4;
            const uint32_t i = y * width + x;
            if (siz == 3) {
                const uint32_t word =
                    uint32_t(texel[0]) << 24 | uint32_t(texel[1]) << 16 | uint32_t(texel[2]) << 8 | uint32_t(texel[3]);
                std::memcpy(rdram + address + i * 4, &word, 4);
                continue;
            }
            if (siz != 2) continue;
            uint16_t word;
            if (fmt == 5) {
                float z;
                std::memcpy(&z, texel, 4);
                word = depthToN64(z);
            } else if (fmt == 0) {
                const uint32_t cell = (y % 4) * 4 + (x % 4);
                const uint32_t dither = ditherMode == 0 ? magicSquare[cell] : ditherMode == 1 ? bayer[cell] : 0;
                auto narrow = [dither](uint8_t v) { return std::min<uint32_t>(v + dither, 255) >> 3; };
                word = uint16_t(narrow(texel[0]) << 11 | narrow(texel[1]) << 6 | narrow(texel[2]) << 1 |
                                ((texel[3] & 7) >> 2));
            } else {
                word = 0;
            }
            std::memcpy(rdram + ((address + i * 2) ^ 2), &word, 2);
        }
    }
    buffer->unmap(0, nullptr);
}

void FramebufferStorage::endFrame() {
    stagingBuffers.clear();
    readbackBuffers.clear();
    readbackReadIndex = 0;
}

uint16_t FramebufferStorage::depthToN64(float depth) {
    const float clamped = std::clamp(depth, 0.0f, 1.0f);
    const uint32_t z = static_cast<uint32_t>(std::nearbyint(clamped * 262143.0f));
    uint32_t e = 0;
    while (e < 7 && (z & (0x20000u >> e)) != 0) e++;
    const uint32_t m = (z >> (6 - std::min<uint32_t>(e, 6))) & 0x7FF;
    return static_cast<uint16_t>(e << 13 | m << 2);
}

float FramebufferStorage::n64DepthToFloat(uint16_t word) {
    static constexpr uint32_t shifts[8] = {6, 5, 4, 3, 2, 1, 0, 0};
    static constexpr uint32_t bases[8] = {0, 0x20000, 0x30000, 0x38000, 0x3C000, 0x3E000, 0x3F000, 0x3F800};
    const uint32_t e = word >> 13;
    const uint32_t m = (word >> 2) & 0x7FF;
    const uint32_t z = bases[e] + (m << shifts[e]);
    return static_cast<float>(z) * (1.0f / 262143.0f);
}

}  // namespace Lumo
