#include "lumo/render/framebuffer_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumo/render/color_conversion.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/viewport_rect.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace framebuffer_renderer_detail {

constexpr uint32_t cycleCopy = 2;
constexpr uint32_t cycleFill = 3;
constexpr uint32_t zCompare = 0x10;
constexpr uint32_t zUpdate = 0x20;
constexpr uint32_t zModeMask = 0xC00;
constexpr uint32_t zModeDecal = 0xC00;
constexpr uint32_t coverageSave = 0x100;
constexpr uint32_t ditherNoise = 2;

// A quarter-pixel edge in whole pixels, rounded up.
int32_t edge(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + 3) >> 2); }

uint32_t cycleType(uint32_t otherModeH) { return (otherModeH >> 20) & 3; }

bool rectEmpty(const prism::RenderRect& r) { return r.left >= r.right || r.top >= r.bottom; }

bool sameRect(const prism::RenderRect& a, const prism::RenderRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Where an edge with extended origin `origin` is anchored, in console pixels.
float scissorAnchor(uint32_t fbWidth, float extOrigin, uint16_t origin) {
    const int32_t centre = static_cast<int32_t>(fbWidth / 2);
    if (origin >= originNone) return static_cast<float>(centre);
    const int32_t screenEdge = static_cast<int32_t>(fbWidth * origin / 1024);
    return static_cast<float>(std::lroundf(centre * (1.0f - extOrigin) + screenEdge * extOrigin));
}

float viewportAnchor(uint32_t fbWidth, float extOrigin, uint16_t origin) {
    if (origin == originNone) return fbWidth * 0.5f;
    const int32_t centre = static_cast<int32_t>(fbWidth / 2);
    const int32_t screenEdge = static_cast<int32_t>(fbWidth * origin / 1024);
    return centre * (1.0f - extOrigin) + screenEdge * extOrigin;
}

// Snaps an edge anchored to a screen edge to the integer vertical scale `m`:
// up for the right screen edge, down for the others, then less the
// misalignment.
int32_t snapScissorEdge(int32_t value, uint16_t origin, int32_t m, int32_t misalign) {
    if (origin == 1024) return value + (m - value % m) % m - misalign;
    if (origin < originNone) return value - (value % m + misalign);
    return value;
}

float snapViewportEdge(float value, uint16_t origin, float u, float misalign) {
    if (origin >= originNone) return value;
    const float g = std::fmod(value, u);
    if (origin == 1024) return std::fmod(u - g, u) + value - misalign;
    return value - g - misalign;
}

// The viewport rectangle of a projection's viewport record, in quarter pixels.
FixedRect viewportRect(const DrawData& d, uint32_t index) {
    if (index >= d.rspViewportVector.size() || 4 * index + 3 >= d.clipRatios.size()) return FixedRect();
    return viewportRectangle(d.rspViewportVector[index], &d.clipRatios[4 * index]);
}

// Whether a rectangle reaches both horizontal edges of the pair's scissor.
bool spansScissor(const FixedRect& r, const FixedRect& pairScissor) {
    return r.ulx <= pairScissor.ulx && r.lrx >= pairScissor.lrx;
}

// The area a projection's draws cover: the union of their rectangles, or of
// their scissors for draws that carry no rectangle (triangles).
FixedRect scissorOf(const Projection& projection) {
    if (!projection.scissor.isNull()) return projection.scissor;
    if (!projection.rect.isNull()) return projection.rect;
    FixedRect area;
    for (const DrawCall& call : projection.drawCalls) {
        if (!call.scissor.isNull()) area.merge(call.scissor);
    }
    return area;
}

// The workload's draw tiles as the raster programs read them: each used
// tile's descriptor with the clamp box the call captured (a call with its
// texture off samples the upper-left texel only), then two zero records.
void buildRasterTiles(const Workload& w, const std::vector<RDPTile>* interpolated, std::vector<RasterTile>& out) {
    out.clear();
    const size_t n = std::min(w.drawCallTiles.size(), w.rdpTiles.size());
    out.reserve(n + 2);
    for (size_t i = 0; i < n; i++) {
        const DrawCallTile& t = w.drawCallTiles[i];
        if (t.used == 0) {
            out.push_back(RasterTile{});
            continue;
        }
        const RDPTile& g = w.rdpTiles[i];
        RasterTile r = rasterTileFrom(t.tile);
        r.lrs = static_cast<uint32_t>(g.lrs);
        r.lrt = static_cast<uint32_t>(g.lrt);
        if (interpolated != nullptr && i < interpolated->size()) {
            // A generated frame's coordinates, to the nearest quarter texel.
            const RDPTile& m = (*interpolated)[i];
            r.uls = static_cast<uint32_t>(std::lround(std::max(m.uls, 0.0f)));
            r.ult = static_cast<uint32_t>(std::lround(std::max(m.ult, 0.0f)));
            r.lrs = static_cast<uint32_t>(std::lround(std::max(m.lrs, 0.0f)));
            r.lrt = static_cast<uint32_t>(std::lround(std::max(m.lrt, 0.0f)));
        }
        r.cms = g.cms;
        r.cmt = g.cmt;
        out.push_back(r);
    }
    out.push_back(RasterTile{});
    out.push_back(RasterTile{});
}

// An upload of `count` elements of `stride` bytes from `data`, all of them.
BufferUpload wholeUpload(const void* data, uint64_t count, uint64_t stride, uint32_t flags, BufferPair& pair) {
    BufferUpload upload;
    upload.data = data;
    upload.end = count;
    upload.stride = stride;
    upload.bufferFlags = flags;
    upload.bufferPair = &pair;
    return upload;
}

bool samplesFramebuffer(const Workload& w, const DrawCall& call) {
    for (uint32_t t = call.tileIndex; t < call.tileIndex + call.tileCount && t < w.drawCallTiles.size(); t++) {
        if (w.drawCallTiles[t].framebufferTexture != 0) return true;
    }
    return false;
}

std::array<float, 4> fillClearValue(const DrawCall& call, bool hasColor, bool color32) {
    if (!hasColor) return {n64DepthToFloat(static_cast<uint16_t>(call.fillColor)), 0.0f, 0.0f, 0.0f};
    return color32 ? rgba8ToFloat4(call.fillColor) : rgba5551ToFloat4(static_cast<uint16_t>(call.fillColor));
}

// Whether a pair's scissor is within 10 % of the console's aspect ratio.
bool aspectAdjusts(const FixedRect& pairScissor, float nativeAspect) {
    const float w = static_cast<float>(pairScissor.right(true) - pairScissor.left(false));
    const float h = static_cast<float>(pairScissor.bottom(true) - pairScissor.top(false));
    return std::fabs(w / h / nativeAspect - 1.0f) < 0.1f;
}

// The rectangle trace: with QV_RECT_TRACE set (read once), every conversion
// of a pair's fills and draws is logged to "qv-rect.log" in the working folder.
bool rectTraceEnabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("QV_RECT_TRACE");
        return value != nullptr && value[0] != '\0' && value[0] != '0';
    }();
    return enabled;
}

// One line, written whole and flushed; nothing when the file cannot be opened.
__attribute__((format(printf, 1, 2))) void rectTrace(const char* format, ...) {
    static FILE* file = std::fopen("qv-rect.log", "a");
    if (file == nullptr) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(file, "%s\n", line);
    std::fflush(file);
}

}  // namespace framebuffer_renderer_detail

prism::RenderRect convertScissorRect(const FixedRect& rect, const ResolutionScale& resScale, uint32_t fbWidth,
                                     float ratio, float extOrigin, int32_t misalign, uint16_t leftOrigin,
                                     uint16_t rightOrigin) {
    using namespace framebuffer_renderer_detail;
    if (rect.isEmpty()) return {0, 0, 0, 0};
    const float leftAnchor = scissorAnchor(fbWidth, extOrigin, leftOrigin);
    const float rightAnchor = scissorAnchor(fbWidth, extOrigin, rightOrigin);
    prism::RenderRect out;
    out.left = static_cast<int32_t>(std::floor(resScale[0] * ((edge(rect.ulx) - leftAnchor) * ratio + leftAnchor)));
    out.right = static_cast<int32_t>(std::ceil(resScale[0] * ((edge(rect.lrx) - rightAnchor) * ratio + rightAnchor)));
    out.top = static_cast<int32_t>(std::lroundf(resScale[1] * edge(rect.uly)));
    out.bottom = static_cast<int32_t>(std::lroundf(resScale[1] * edge(rect.lry)));
    // A vertical scale below one half would make the snapping step zero.
    const int32_t m = std::max<int32_t>(1, static_cast<int32_t>(std::lroundf(resScale[1])));
    out.left = snapScissorEdge(out.left, leftOrigin, m, misalign);
    out.right = snapScissorEdge(out.right, rightOrigin, m, misalign);
    return out;
}

prism::RenderViewport convertViewportRect(const FixedRect& rect, const ResolutionScale& resScale, uint32_t fbWidth,
                                          float ratio, float extOrigin, float misalign, uint16_t leftOrigin,
                                          uint16_t rightOrigin) {
    using namespace framebuffer_renderer_detail;
    const float leftAnchor = viewportAnchor(fbWidth, extOrigin, leftOrigin);
    const float rightAnchor = viewportAnchor(fbWidth, extOrigin, rightOrigin);
    float x0 = std::round(resScale[0] * ((edge(rect.ulx) - leftAnchor) * ratio + leftAnchor));
    float x1 = std::round(resScale[0] * ((edge(rect.lrx) - rightAnchor) * ratio + rightAnchor));
    const float y0 = std::round(resScale[1] * edge(rect.uly));
    const float y1 = std::round(resScale[1] * edge(rect.lry));
    x0 = snapViewportEdge(x0, leftOrigin, resScale[1], misalign);
    x1 = snapViewportEdge(x1, rightOrigin, resScale[1], misalign);
    return {x0, y0, x1 - x0, y1 - y0, 0.0f, 1.0f};
}

float pairInverseRatio(const FixedRect& pairScissor, float nativeAspect, float targetAspect) {
    using framebuffer_renderer_detail::aspectAdjusts;
    const float aspectScale = aspectAdjusts(pairScissor, nativeAspect) ? targetAspect / nativeAspect : 1.0f;
    return 1.0f / aspectScale;
}

// Copies `bytes` of `data` into a host-visible buffer of the pass, made
// again when too small; an empty list still gets a buffer to bind.
void VertexTransformPass::fillRecords(HostRecords& records, const void* data, uint64_t bytes, uint32_t flags,
                                      prism::RenderFormat format) {
    if (records.buffer == nullptr || records.capacity < bytes) {
        records.view.reset();
        records.capacity = BufferUploader::capacityFor(bytes);
        records.buffer = library->device->createBuffer(prism::RenderBufferDesc::UploadBuffer(records.capacity, flags));
        if (format != prism::RenderFormat::UNKNOWN) records.view = records.buffer->createBufferFormattedView(format);
    }
    if (bytes > 0) {
        std::memcpy(records.buffer->map(), data, bytes);
        records.buffer->unmap();
    }
}

void VertexTransformPass::setup(Workload& w, float prevFrameWeight, float curFrameWeight, const BufferPair* lookAts) {
    workload = &w;
    const DrawData& d = w.drawData;
    const uint64_t start = w.outputUsed[OutputBufferPositions] / 16;
    const uint64_t total = d.vertexCount();
    process.vertexStart = static_cast<uint32_t>(start);
    process.vertexCount = total > start ? static_cast<uint32_t>(total - start) : 0;
    process.prevFrameWeight = prevFrameWeight;
    process.curFrameWeight = curFrameWeight;
    w.outputUsed[OutputBufferPositions] += uint64_t(process.vertexCount) * 16;
    w.outputUsed[OutputBufferTexcoords] += uint64_t(process.vertexCount) * 8;
    w.outputUsed[OutputBufferColors] += uint64_t(process.vertexCount) * 16;
    processSet.reset();
    modifyCount = 0;
    if (process.vertexCount == 0) return;
    processSet = std::make_unique<RSPProcessDescriptorSet>(library->device);
    prism::RenderDescriptorSet& set = *processSet->set;
    const auto formatted = [&](uint32_t binding, DrawBuffer input, size_t view) {
        bindFormattedBuffer(set, binding, w.drawBuffers[input], view);
    };
    formatted(processSet->srcPos, DrawBufferPositions, 0);
    formatted(processSet->srcVel, DrawBufferVelocities, 0);
    formatted(processSet->srcTc, DrawBufferTexcoords, 0);
    formatted(processSet->srcTcVel, DrawBufferTexcoordVelocities, 0);
    formatted(processSet->srcCol, DrawBufferColors, 0);
    formatted(processSet->srcNorm, DrawBufferColors, 1);
    formatted(processSet->srcViewProjIndices, DrawBufferViewProjIndices, 0);
    formatted(processSet->srcWorldIndices, DrawBufferWorldIndices, 0);
    formatted(processSet->srcFogIndices, DrawBufferFogIndices, 0);
    formatted(processSet->srcLightIndices, DrawBufferLightIndices, 0);
    formatted(processSet->srcLightCounts, DrawBufferLightCounts, 0);
    formatted(processSet->srcLookAtIndices, DrawBufferLookAtIndices, 0);

    // The light and look-at records are read straight from the host, the
    // look-at pairs of a generated frame from their GPU copy.
    constexpr uint32_t storage = prism::RenderBufferFlag::STORAGE;
    fillRecords(lightRecords, d.rspLightVector.data(), d.rspLightVector.size() * sizeof(RSPLight), storage,
                prism::RenderFormat::UNKNOWN);
    prism::RenderBuffer* lookAtBuffer = lookAts != nullptr ? lookAts->gpuBuffer.get() : nullptr;
    if (lookAtBuffer == nullptr) {
        fillRecords(lookAtRecords, d.rspLookAtVector.data(), d.rspLookAtVector.size() * sizeof(RSPLookAt), storage,
                    prism::RenderFormat::UNKNOWN);
        lookAtBuffer = lookAtRecords.buffer.get();
    }
    const auto structured = [&](uint32_t binding, prism::RenderBuffer* buffer, uint32_t stride) {
        bindStructuredBuffer(set, binding, buffer, stride);
    };
    structured(processSet->rspViewportVector, w.drawBuffers[DrawBufferViewport].gpuBuffer.get(), sizeof(RSPViewport));
    structured(processSet->rspFogVector, w.drawBuffers[DrawBufferFog].gpuBuffer.get(), sizeof(RSPFog));
    structured(processSet->rspLightVector, lightRecords.buffer.get(), sizeof(RSPLight));
    structured(processSet->rspLookAtVector, lookAtBuffer, sizeof(RSPLookAt));
    structured(processSet->viewProjTransforms, w.drawBuffers[DrawBufferViewProjTransforms].gpuBuffer.get(),
               sizeof(DrawMatrix));
    structured(processSet->worldTransforms, w.drawBuffers[DrawBufferWorldTransforms].gpuBuffer.get(),
               sizeof(DrawMatrix));
    structured(processSet->dstPos, w.outputBuffers[OutputBufferPositions].gpuBuffer.get(), 16);
    structured(processSet->dstTc, w.outputBuffers[OutputBufferTexcoords].gpuBuffer.get(), 8);
    structured(processSet->dstCol, w.outputBuffers[OutputBufferColors].gpuBuffer.get(), 16);

    const std::vector<uint32_t>& records = d.modifyPositions;
    modifyCount = static_cast<uint32_t>(records.size() / 2);
    if (modifyCount == 0) return;
    fillRecords(modifyRecords, records.data(), uint64_t(modifyCount) * 8, prism::RenderBufferFlag::FORMAT,
                prism::RenderFormat::R32_UINT);
    if (modifySet == nullptr) modifySet = std::make_unique<RSPModifyDescriptorSet>(library->device);
    const prism::RenderBufferStructuredView positions{16, 0};
    modifySet->set->setBuffer(modifySet->srcModifyPos, modifyRecords.buffer.get(), UINT64_MAX, nullptr,
                              modifyRecords.view.get());
    modifySet->set->setBuffer(modifySet->screenPos, w.outputBuffers[OutputBufferPositions].gpuBuffer.get(), UINT64_MAX,
                              &positions);
}

VertexTransformPass::~VertexTransformPass() {
    // The sets go before the buffers they name.
    modifySet.reset();
    processSet.reset();
}

void VertexTransformPass::record(RenderWorker* worker) {
    if (workload == nullptr || process.vertexCount == 0 || processSet == nullptr) return;
    prism::RenderCommandList& list = *worker->commandList;
    constexpr uint32_t streams = OutputBufferColors + 1;
    prism::RenderBufferBarrier before[streams];
    prism::RenderBufferBarrier after[streams];
    for (uint32_t i = 0; i < streams; i++) {
        before[i] = {workload->outputBuffers[i].gpuBuffer.get(), prism::RenderBufferAccess::WRITE};
        after[i] = {workload->outputBuffers[i].gpuBuffer.get(), prism::RenderBufferAccess::READ};
    }
    list.barriers(prism::RenderBarrierStage::COMPUTE, before);
    list.setPipeline(library->rspProcess.pipeline.get());
    list.setComputePipelineLayout(library->rspProcess.layout.get());
    list.setComputePushConstants(0, &process);
    list.setComputeDescriptorSet(processSet->set.get(), 0);
    list.dispatch((process.vertexCount + 63) / 64, 1, 1);
    list.barriers(prism::RenderBarrierStage::GRAPHICS, after);
    if (modifyCount == 0 || modifySet == nullptr) return;
    list.barriers(prism::RenderBarrierStage::COMPUTE, before[OutputBufferPositions]);
    list.setPipeline(library->rspModify.pipeline.get());
    list.setComputePipelineLayout(library->rspModify.layout.get());
    const RSPModifyCB modify{modifyCount};
    list.setComputePushConstants(0, &modify);
    list.setComputeDescriptorSet(modifySet->set.get(), 0);
    list.dispatch((modifyCount + 63) / 64, 1, 1);
    list.barriers(prism::RenderBarrierStage::GRAPHICS, after[OutputBufferPositions]);
}

FramebufferRenderer::FramebufferRenderer(RenderWorker* worker, ShaderLibrary* library)
    : library(library), device(worker->device), uploader(std::make_unique<BufferUploader>(worker->device)) {}

FramebufferRenderer::~FramebufferRenderer() = default;

void FramebufferRenderer::createDummyTargets(RenderWorker*, uint8_t viewUbershaders, float ditherNoiseStrength,
                                             const prism::RenderMultisampling& multisampling) {
    instructionList.clear();
    renderIndicesList.clear();
    rasterDrawList.clear();
    frameParams.viewUbershaders = viewUbershaders;
    frameParams.ditherNoiseStrength = ditherNoiseStrength;
    pairCounter = 0;
    runIndexOffset = 0;
    const bool highColor = library->highColor;
    if (dummyColorTexture == nullptr) {
        prism::RenderTextureDesc desc =
            prism::RenderTextureDesc::ColorTarget(4, 4, RenderTarget::colorBufferFormat(highColor));
        desc.multisampling = multisampling;
        dummyColorTexture = device->createTexture(desc);
        dummyColorTexture->setName("Framebuffer Renderer Color Dummy");
        dummyColorView = dummyColorTexture->createTextureView(
            prism::RenderTextureViewDesc::Texture2D(RenderTarget::colorBufferFormat(highColor)));
        dummyColorReady = false;
    }
    if (dummyDepthTexture == nullptr) {
        prism::RenderTextureDesc desc = prism::RenderTextureDesc::DepthTarget(4, 4, RenderTarget::depthBufferFormat());
        desc.multisampling = multisampling;
        dummyDepthTexture = device->createTexture(desc);
        dummyDepthTexture->setName("Framebuffer Renderer Depth Dummy");
        dummyDepthView = dummyDepthTexture->createTextureView(
            prism::RenderTextureViewDesc::Texture2D(RenderTarget::depthBufferFormat()));
        dummyDepthReady = false;
    }
}

void FramebufferRenderer::resetGPUResources() {
    dummyColorView.reset();
    dummyDepthView.reset();
    dummyColorTexture.reset();
    dummyDepthTexture.reset();
}

void FramebufferRenderer::recordFramebufferPair(const FramebufferPairParams& params) {
    using namespace framebuffer_renderer_detail;
    const Workload& w = *params.workload;
    const FramebufferPair& fbPair = w.fbPairs[params.pairIndex];

    pairCounter++;
    while (pairResources.size() < pairCounter) {
        PairResources r;
        r.paramsBuffer =
            device->createBuffer(prism::RenderBufferDesc::UploadBuffer(256, prism::RenderBufferFlag::CONSTANT));
        r.setA = std::make_unique<FramebufferDescriptorSet>(device);
        r.setB = std::make_unique<FramebufferDescriptorSet>(device);
        pairResources.push_back(std::move(r));
    }
    PairResources& pair = pairResources[pairCounter - 1];

    const FramebufferParams fbParams{
        {params.scaledWidth / params.resScale[0], params.scaledHeight / params.resScale[1]},
        {params.resScale[0], params.resScale[1]},
        params.misalign};
    std::memcpy(pair.paramsBuffer->map(), &fbParams, sizeof(fbParams));
    pair.paramsBuffer->unmap();
    RenderTarget* color = params.storage != nullptr ? params.storage->colorTarget : nullptr;
    RenderTarget* depth = params.storage != nullptr ? params.storage->depthTarget : nullptr;
    for (FramebufferDescriptorSet* set : {pair.setA.get(), pair.setB.get()}) {
        set->set->setBuffer(set->FbParams, pair.paramsBuffer.get(), sizeof(FramebufferParams));
        if (color != nullptr) {
            set->set->setTexture(set->texture, color->getResolvedTexture(), prism::RenderTextureLayout::SHADER_READ,
                                 color->getResolvedTextureView());
        } else {
            set->set->setTexture(set->texture, dummyColorTexture.get(), prism::RenderTextureLayout::SHADER_READ,
                                 dummyColorView.get());
        }
    }
    if (depth != nullptr && depth->texture != nullptr) {
        pair.setA->set->setTexture(pair.setA->gBackgroundDepth, depth->texture.get(),
                                   prism::RenderTextureLayout::DEPTH_READ, depth->textureView.get());
    } else {
        pair.setA->set->setTexture(pair.setA->gBackgroundDepth, dummyDepthTexture.get(),
                                   prism::RenderTextureLayout::DEPTH_READ, dummyDepthView.get());
    }
    pair.setB->set->setTexture(pair.setB->gBackgroundDepth, dummyDepthTexture.get(),
                               prism::RenderTextureLayout::DEPTH_READ, dummyDepthView.get());

    RasterUbershader* ubershader =
        params.rasterShaderCache != nullptr ? params.rasterShaderCache->getUbershader() : nullptr;
    workload = &w;
    if (ubershader != nullptr) {
        pipelineLayout = ubershader->pipelineLayout.get();
        noisePipelines[0] = ubershader->noiseAddPipeline.get();
        noisePipelines[1] = ubershader->noiseSubPipeline.get();
        noisePipelines[2] = ubershader->noiseSubAltPipeline.get();
    } else {
        // Without a shader cache the library's own raster pipelines draw
        // (shade and primitive colour only), in the same layout.
        pipelineLayout = library->rasterPipelineLayout();
        noisePipelines[0] = noisePipelines[1] = noisePipelines[2] = nullptr;
    }

    pair.runs.clear();
    pair.runEntries.clear();
    pair.storage = params.storage;
    pair.colorIs32Bit = fbPair.colorSiz == 3;
    pair.resScale[0] = params.resScale[0];
    pair.resScale[1] = params.resScale[1];

    const float invRatio = pairInverseRatio(fbPair.scissorArea, params.nativeAspect, params.targetAspect);
    const int adjust = aspectAdjusts(fbPair.scissorArea, params.nativeAspect) ? 1 : 0;
    const float renderWidth = params.fbWidth * params.resScale[0];
    const float renderHeight = static_cast<float>(params.scaledHeight);
    pair.viewport = {0.0f, 0.0f, renderWidth, renderHeight, 0.0f, 1.0f};

    // The first call's instance index: every call of the earlier pairs comes first.
    uint32_t instanceIndex = 0;
    for (uint32_t p = 0; p < params.pairIndex; p++) {
        for (uint32_t j = 0; j < w.fbPairs[p].projectionCount; j++) {
            instanceIndex += static_cast<uint32_t>(w.fbPairs[p].projections[j].drawCalls.size());
        }
    }

    std::vector<uint32_t> indices;
    uint32_t converted = 0;
    runIndex = -1;
    const float halfW = renderWidth / 2.0f;
    const float halfH = renderHeight / 2.0f;
    const float pixelX = 1.0f / renderWidth;
    const float pixelY = -1.0f / renderHeight;
    const float squeeze = params.resScale[1] / params.resScale[0];
    const float margin = halfW - params.fbWidth * params.resScale[1] / 2.0f;
    const bool hasColor = color != nullptr;

    for (uint32_t j = 0;
         j < fbPair.projectionCount && converted < params.callLimit && instanceIndex < params.frameCallLimit; j++) {
        const Projection& projection = fbPair.projections[j];
        const FixedRect projectionScissor = scissorOf(projection);
        if (projectionScissor.isNull()) {
            instanceIndex += static_cast<uint32_t>(projection.drawCalls.size());
            continue;
        }
        float screenScale[2] = {1.0f, 1.0f};
        float screenOffset[2] = {pixelX, pixelY};
        float projectionRatio = invRatio;
        prism::RenderViewport vp{};
        const bool threeD = projection.is3D();
        if (threeD) {
            const FixedRect vpRect = viewportRect(w.drawData, projection.transformIndex);
            const uint16_t origin = projection.transformIndex < w.drawData.viewportOrigins.size()
                                        ? w.drawData.viewportOrigins[projection.transformIndex]
                                        : originNone;
            const FixedRect out = projectionScissor.intersection(vpRect);
            const bool outEmpty = out.isEmpty();
            const bool spans = !outEmpty && spansScissor(out, fbPair.scissorArea);
            const bool wide = !outEmpty && out.height(true, true) < out.width(true, true);
            if (origin == originNone && spans && wide) {
                projectionRatio = 1.0f;
            } else {
                screenScale[0] = squeeze;
                screenOffset[0] = origin == originNone ? pixelX
                                                       : (origin * margin * (1.0f / 512.0f) * params.extOrigin +
                                                          (1.0f - params.extOrigin) * margin - margin) /
                                                                 halfW +
                                                             pixelX;
                if (projection.type == projectionOrthographic) screenOffset[0] -= params.misalign * 2.0f / renderWidth;
                projectionRatio = invRatio;
            }
            vp = convertViewportRect(vpRect, params.resScale, params.fbWidth, projectionRatio, params.extOrigin, 0.0f,
                                     origin, origin);
        }

        for (const DrawCall& call : projection.drawCalls) {
            if (converted >= params.callLimit || instanceIndex >= params.frameCallLimit) break;
            converted++;
            RenderIndices ri;
            ri.instanceIndex = instanceIndex++;
            ri.faceIndicesStart = call.faceIndicesStart;
            ri.rdpTileIndex = call.tileIndex;
            ri.rdpTileCount = call.tileCount;
            ri.highlightColor = call.highlightColor;
            renderIndicesList.push_back(ri);

            Instruction in;
            in.call = &call;
            in.screenScale[0] = screenScale[0];
            in.screenScale[1] = screenScale[1];
            in.screenOffset[0] = screenOffset[0];
            in.screenOffset[1] = screenOffset[1];
            const uint32_t otherL = call.otherModeL;
            const uint32_t cycle = cycleType(call.otherModeH);
            if (cycle == cycleFill) {
                in.kind = kindFill;
                // A highlighted fill clears to the highlight colour instead.
                const std::array<float, 4> clear = hasColor && call.highlightColor != 0
                                                       ? rgba8ToFloat4(call.highlightColor)
                                                       : fillClearValue(call, hasColor, pair.colorIs32Bit);
                std::copy(clear.begin(), clear.end(), in.fill.clear);
                const bool spans = spansScissor(call.rect, fbPair.scissorArea);
                const int32_t fillMisalign = spans ? 0 : static_cast<int32_t>(params.misalign);
                const float fillRatio = spans ? 1.0f : invRatio;
                const prism::RenderRect r =
                    convertScissorRect(call.rect, params.resScale, params.fbWidth, fillRatio, params.extOrigin,
                                       fillMisalign, call.rectOriginLeft, call.rectOriginRight);
                if (rectTraceEnabled()) {
                    const FixedRect& c = call.rect;
                    const FixedRect& ps = fbPair.scissorArea;
                    rectTrace(
                        "[qv-rect] FILL callRect=%d,%d..%d,%d pairScissor=%d,%d..%d,%d invRatio=%.4f misalign=%d "
                        "origins=%d/%d adjust=%d resScale=%.3f,%.3f extOrigin=%.3f fbWidth=%d",
                        c.ulx, c.uly, c.lrx, c.lry, ps.ulx, ps.uly, ps.lrx, ps.lry, fillRatio, fillMisalign,
                        call.rectOriginLeft, call.rectOriginRight, adjust, params.resScale[0], params.resScale[1],
                        params.extOrigin, static_cast<int>(params.fbWidth));
                    rectTrace("[qv-rect] FILL out=%d,%d..%d,%d (render px)", r.left, r.top, r.right, r.bottom);
                }
                // The console clips fills to the scissor as it does every rectangle.
                const prism::RenderRect s =
                    convertScissorRect(call.scissor, params.resScale, params.fbWidth, fillRatio, params.extOrigin,
                                       fillMisalign, call.scissorOriginLeft, call.scissorOriginRight);
                in.fill.rect[0] = std::max(r.left, s.left);
                in.fill.rect[1] = std::max(r.top, s.top);
                in.fill.rect[2] = std::min(r.right, s.right);
                in.fill.rect[3] = std::min(r.bottom, s.bottom);
            } else if (call.vertexTestMode == 1) {
                in.kind = kindVertexTest;
                in.vertexTest = RSPVertexTestZCB{{params.resScale[0], params.resScale[1]},
                                                 call.vertexTestIndex,
                                                 call.faceIndicesStart + 3,
                                                 runIndexOffset,
                                                 0};
                runIndex = static_cast<int32_t>(instructionList.size());
            } else if (call.vertexTestMode == 2) {
                in.kind = kindNone;
                runIndex = -1;
            } else {
                in.params = call.renderParams;
                const bool copy = cycle == cycleCopy;
                const bool depthTest = (otherL & zCompare) != 0 && (otherL & zModeMask) != zModeDecal && !copy;
                const bool depthWrite = (otherL & zUpdate) != 0 && !copy;
                const bool alphaAccumulate = (otherL & coverageSave) != 0;
                const SpecializedRasterShader* specialised =
                    (!params.ubershadersOnly && params.rasterShaderCache != nullptr)
                        ? params.rasterShaderCache->findShader(call.renderParams)
                        : nullptr;
                if (specialised != nullptr && specialised->pipeline != nullptr) {
                    in.pipeline = specialised->pipeline.get();
                } else if (ubershader != nullptr) {
                    in.pipeline = ubershader->getPipeline(depthTest, depthWrite, alphaAccumulate);
                } else {
                    in.pipeline = library->rasterPipeline(depthTest, depthWrite);
                }
                in.triangleCount = call.triangleCount;
                const bool inRun = runIndex >= 0;
                in.flags = inRun ? flagVertexTestIndices : 0;

                float ratio = invRatio;
                float misalign = 0.0f;
                if (threeD) {
                    in.kind = kindTriangles;
                    in.first = inRun ? runIndexOffset : call.faceIndicesStart;
                    ratio = projectionRatio;
                    if (projection.type == projectionOrthographic) misalign = params.misalign;
                } else if (projection.type == projectionRectangle) {
                    in.kind = kindRectangle;
                    in.first = call.rectVertexStart;
                    const uint8_t aspectMode = call.rectFlags & 3;
                    const bool regularOrigins = call.rectOriginLeft == originNone && call.rectOriginRight == originNone;
                    const bool covers = regularOrigins && spansScissor(call.rect, fbPair.scissorArea);
                    const bool fbTile = samplesFramebuffer(w, call);
                    if ((fbTile || covers || aspectMode == 1) && aspectMode != 2) {
                        ratio = 1.0f;
                        misalign = 0.0f;
                    } else {
                        ratio = invRatio;
                        misalign = params.misalign;
                    }
                    const prism::RenderViewport r =
                        convertViewportRect(call.rect, params.resScale, params.fbWidth, ratio, params.extOrigin,
                                            misalign, call.rectOriginLeft, call.rectOriginRight);
                    if (rectTraceEnabled()) {
                        const FixedRect& c = call.rect;
                        const FixedRect& ps = fbPair.scissorArea;
                        rectTrace(
                            "[qv-rect] RECT rect=%d,%d..%d,%d pairScissor=%d,%d..%d,%d rectOri=%d/%d cycle=%d "
                            "ext=%d invRatio=%.4f misalign=%.2f asp=%d adjust=%d resScale=%.3f,%.3f "
                            "extOrigin=%.3f fbWidth=%d regularOrigins=%d covers=%d",
                            c.ulx, c.uly, c.lrx, c.lry, ps.ulx, ps.uly, ps.lrx, ps.lry, call.rectOriginLeft,
                            call.rectOriginRight, static_cast<int>(call.otherModeH & 0x300000), call.vertexTestMode,
                            ratio, misalign, aspectMode, adjust, params.resScale[0], params.resScale[1],
                            params.extOrigin, static_cast<int>(params.fbWidth), regularOrigins ? 1 : 0, covers ? 1 : 0);
                        rectTrace("[qv-rect] RECT vpOut=%.1f,%.1f..%.1f,%.1f (render px)", r.x, r.y, r.x + r.width,
                                  r.y + r.height);
                    }
                    in.screenScale[0] = r.width / renderWidth;
                    in.screenScale[1] = r.height / renderHeight;
                    in.screenOffset[0] = (r.width / 2.0f + r.x - halfW) / halfW + pixelX;
                    in.screenOffset[1] = (halfH - (r.height / 2.0f + r.y)) / halfH + pixelY;
                    if (params.ditherNoise) {
                        const bool noise =
                            ((call.otherModeH >> 6) & 3) == ditherNoise && (otherL & (zCompare | zUpdate)) == 0;
                        if (noise) in.flags |= flagNoise;
                        if (params.negativeDitherNoise) in.flags |= flagNegativeNoiseOnly;
                    }
                } else if (projection.type == projectionScreenTriangles) {
                    in.kind = kindScreenTriangles;
                    in.first = call.rectVertexStart;
                }
                in.scissor =
                    convertScissorRect(call.scissor, params.resScale, params.fbWidth, ratio, params.extOrigin,
                                       static_cast<int32_t>(misalign), call.scissorOriginLeft, call.scissorOriginRight);
                if (threeD) {
                    in.scissor.left = std::max(in.scissor.left, static_cast<int32_t>(std::floor(vp.x)));
                    in.scissor.top = std::max(in.scissor.top, static_cast<int32_t>(std::floor(vp.y)));
                    in.scissor.right = std::min(in.scissor.right, static_cast<int32_t>(std::ceil(vp.x + vp.width)));
                    in.scissor.bottom = std::min(in.scissor.bottom, static_cast<int32_t>(std::ceil(vp.y + vp.height)));
                    if (inRun) {
                        instructionList[runIndex].vertexTest.indexCount += 3 * call.triangleCount;
                        runIndexOffset += 3 * call.triangleCount;
                    }
                }
                if (rectTraceEnabled()) {
                    const FixedRect& c = call.scissor;
                    const FixedRect& ps = fbPair.scissorArea;
                    rectTrace(
                        "[qv-rect] TRI type=%d callScissor=%d,%d..%d,%d pairScissor=%d,%d..%d,%d invRatio=%.4f "
                        "misalign=%.2f origins=%d/%d adjust=%d resScale=%.3f,%.3f extOrigin=%.3f fbWidth=%d",
                        static_cast<int>(projection.type), c.ulx, c.uly, c.lrx, c.lry, ps.ulx, ps.uly, ps.lrx, ps.lry,
                        ratio, misalign, call.scissorOriginLeft, call.scissorOriginRight, adjust, params.resScale[0],
                        params.resScale[1], params.extOrigin, static_cast<int>(params.fbWidth));
                    rectTrace("[qv-rect] TRI outScissor=%d,%d..%d,%d vpClip=%.1f,%.1f..%.1f,%.1f (render px)",
                              in.scissor.left, in.scissor.top, in.scissor.right, in.scissor.bottom, vp.x, vp.y,
                              vp.x + vp.width, vp.y + vp.height);
                }
            }
            indices.push_back(static_cast<uint32_t>(instructionList.size()));
            instructionList.push_back(in);
            rasterDrawList.push_back(rasterDrawFor(in, pair));
        }
    }
    if (!indices.empty()) {
        pair.runs.push_back(std::move(indices));
        pair.runEntries.push_back({static_cast<uint32_t>(pair.runs.size() - 1), 0});
    }
}

void FramebufferRenderer::prepareVertexTests(const Workload& w) {
    if (runIndexOffset == 0) return;
    const uint64_t bytes = uint64_t(runIndexOffset) * 4;
    if (vertexTestIndices.gpuBuffer == nullptr || vertexTestIndices.capacity < bytes) {
        vertexTestIndices.capacity = BufferUploader::capacityFor(bytes);
        vertexTestIndices.gpuBuffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(
            vertexTestIndices.capacity, prism::RenderBufferFlag::STORAGE | prism::RenderBufferFlag::UNORDERED_ACCESS |
                                            prism::RenderBufferFlag::INDEX));
    }
    if (vertexTestSet == nullptr) vertexTestSet = std::make_unique<RSPVertexTestZDescriptorSet>(device);
    const prism::RenderBufferStructuredView positions{16, 0};
    const prism::RenderBufferStructuredView words{4, 0};
    vertexTestSet->set->setBuffer(vertexTestSet->screenPos, w.outputBuffers[OutputBufferPositions].gpuBuffer.get(),
                                  UINT64_MAX, &positions);
    vertexTestSet->set->setBuffer(vertexTestSet->srcFaceIndices, w.drawBuffers[DrawBufferFaceIndices].gpuBuffer.get(),
                                  UINT64_MAX, &words);
    vertexTestSet->set->setBuffer(vertexTestSet->dstFaceIndices, vertexTestIndices.gpuBuffer.get(), UINT64_MAX, &words);
}

void FramebufferRenderer::submitDrawCallUploads(RenderWorker* worker) {
    using namespace framebuffer_renderer_detail;
    if (workload != nullptr) prepareVertexTests(*workload);
    constexpr uint32_t storage = prism::RenderBufferFlag::STORAGE;
    std::vector<BufferUpload> list = {
        wholeUpload(renderIndicesList.data(), renderIndicesList.size(), sizeof(RenderIndices), storage,
                    renderIndicesBuffer),
        wholeUpload(&frameParams, 1, sizeof(FrameParams), prism::RenderBufferFlag::CONSTANT, frameParamsBuffer),
        wholeUpload(rasterDrawList.data(), rasterDrawList.size(), sizeof(RasterDraw), storage, rasterDrawsBuffer)};
    if (workload != nullptr) {
        buildRasterTiles(*workload, interpolatedTiles, rasterTileList);
        list.push_back(
            wholeUpload(rasterTileList.data(), rasterTileList.size(), sizeof(RasterTile), storage, rasterTilesBuffer));
        if (interpolatedTilesCopy == nullptr) {
            const std::vector<RDPTile>& tiles = interpolatedTiles != nullptr ? *interpolatedTiles : workload->rdpTiles;
            list.push_back(wholeUpload(tiles.data(), tiles.size(), sizeof(RDPTile), storage, rdpTilesBuffer));
        }
        list.push_back(wholeUpload(workload->gpuTiles.data(), workload->gpuTiles.size(), sizeof(GPUTile), storage,
                                   gpuTilesBuffer));
    }
    uploader->submit(worker, list);
    updateTextureDescriptors();
    if (workload != nullptr) bindFrameSet(*workload);
}

void FramebufferRenderer::takeTextureSnapshot(TextureCache& cache) {
    {
        std::lock_guard<std::mutex> lock(cache.textureMapMutex);
        const TextureMap& map = cache.textureMap;
        snapshot.versions = map.versions;
        snapshot.textures = map.textures;
        snapshot.replacements = map.replacements;
        snapshot.freeSlots = map.freeSpaces;
        snapshot.textureCount = map.slotCount();
        snapshot.cacheVersion = map.mapVersion;
        snapshot.replacementsEnabled = map.replacementsEnabled;
    }
    extraTextureList.clear();
    extraTextureBarriers.clear();
}

void FramebufferRenderer::resolveDrawTiles(const DrawCallTile* tiles, size_t count, GPUTile* gpuTiles,
                                           FramebufferManager& framebufferManager, TextureCache& cache,
                                           uint64_t useStamp) {
    // Framebuffer copies take the slots the cache left free, then the ones
    // past its last texture.
    size_t freeSlot = 0;
    uint32_t nextSlot = snapshot.textureCount;
    for (size_t i = 0; i < count; i++) {
        const DrawCallTile& tile = tiles[i];
        if (!tile.used) continue;
        GPUTile& g = gpuTiles[i];
        if (!tile.framebufferTexture) {
            TextureUse use;
            cache.useTexture(tile.textureHash, useStamp, use);
            g.textureIndex = use.index;
            reportSlotPastArrays(use.index);
            g.tcScale[0] = g.ulScale[0] = use.scale[0];
            g.tcScale[1] = g.ulScale[1] = use.scale[1];
            std::copy_n(use.dimensions, 3, g.textureDimensions);
            g.texelShift[0] = g.texelShift[1] = 0;
            g.texelMask[0] = g.texelMask[1] = -1;
            g.flags = (use.hasReplacement ? tileFromTexture : 0u) |
                      (!use.hasReplacement && tile.fromFramebufferPartly ? tileRawTMEM : 0u) |
                      (use.hasMipmaps ? tileMipmaps : 0u) | (use.shiftHalf ? tileShiftHalf : 0u);
            continue;
        }
        const TileCopy* copy = framebufferManager.findTileCopy(tile.textureHash);
        if (copy == nullptr) continue;
        const float scaleS = float(copy->width) / float(std::max<uint16_t>(tile.framebufferWidth, 1));
        const float scaleT = float(copy->height) / float(std::max<uint16_t>(tile.framebufferHeight, 1));
        g.tcScale[0] = scaleS;
        g.tcScale[1] = scaleT;
        g.ulScale[0] = copy->ulScaleS ? scaleS : 1.0f;
        g.ulScale[1] = copy->ulScaleS ? scaleT : 1.0f;
        for (int axis = 0; axis < 2; axis++) {
            g.texelShift[axis] = static_cast<int32_t>(copy->texelShift[axis]);
            g.texelMask[axis] = static_cast<int32_t>(copy->texelMask[axis]);
        }
        const uint32_t slot = freeSlot < snapshot.freeSlots.size() ? snapshot.freeSlots[freeSlot++] : nextSlot++;
        if (copy->texture != nullptr) {
            extraTextureList.push_back({copy->texture.get(), slot});
            extraTextureBarriers.push_back({copy->texture.get(), prism::RenderTextureLayout::SHADER_READ});
        }
        g.textureIndex = slot;
        reportSlotPastArrays(slot);
        g.textureDimensions[0] = float(copy->width);
        g.textureDimensions[1] = float(copy->height);
        g.textureDimensions[2] = 1.0f;
        g.flags = (tile.framebufferTLUT ? 0u : tileFramebufferDirect) | tileFromTexture | tileFramebuffer;
    }
}

void FramebufferRenderer::reportSlotPastArrays(uint32_t slot) {
    const uint32_t bound = library->textureArrayUpperBound;
    if (slot < bound || slotPastArraysReported) return;
    slotPastArraysReported = true;
    std::fprintf(stderr,
                 "Framebuffer renderer: texture slot %u lies past the %u slots of the device's texture arrays; "
                 "draws sampling it read transparent black (reported once)\n",
                 slot, bound);
}

void FramebufferRenderer::createPlaceholders() {
    if (placeholderTexture != nullptr) return;
    constexpr uint32_t tmemBytes = 4096;
    placeholderTexture =
        device->createTexture(prism::RenderTextureDesc::Texture2D(1, 1, 1, prism::RenderFormat::R8G8B8A8_UNORM));
    placeholderTMEM =
        device->createTexture(prism::RenderTextureDesc::Texture1D(tmemBytes, 1, prism::RenderFormat::R8_UINT));
    placeholderUpload = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(tmemBytes));
    if (placeholderTexture == nullptr || placeholderTMEM == nullptr || placeholderUpload == nullptr) return;
    placeholderTexture->setName("Framebuffer Renderer Texture Placeholder");
    placeholderTMEM->setName("Framebuffer Renderer TMEM Placeholder");
    std::memset(placeholderUpload->map(), 0, tmemBytes);
    placeholderUpload->unmap();
    placeholdersReady = false;
}

void FramebufferRenderer::recordPlaceholders(prism::RenderCommandList& list) {
    if (placeholdersReady || placeholderUpload == nullptr) return;
    const prism::RenderTextureBarrier toCopy[] = {{placeholderTexture.get(), prism::RenderTextureLayout::COPY_DEST},
                                                  {placeholderTMEM.get(), prism::RenderTextureLayout::COPY_DEST}};
    list.barriers(prism::RenderBarrierStage::COPY, toCopy);
    list.copyTextureRegion(prism::RenderTextureCopyLocation::Subresource(placeholderTexture.get()),
                           prism::RenderTextureCopyLocation::PlacedFootprint(
                               placeholderUpload.get(), prism::RenderFormat::R8G8B8A8_UNORM, 1, 1, 1, 1));
    list.copyTextureRegion(prism::RenderTextureCopyLocation::Subresource(placeholderTMEM.get()),
                           prism::RenderTextureCopyLocation::PlacedFootprint(
                               placeholderUpload.get(), prism::RenderFormat::R8_UINT, 4096, 1, 1, 4096));
    const prism::RenderTextureBarrier toRead[] = {{placeholderTexture.get(), prism::RenderTextureLayout::SHADER_READ},
                                                  {placeholderTMEM.get(), prism::RenderTextureLayout::SHADER_READ}};
    list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, toRead);
    placeholdersReady = true;
}

void FramebufferRenderer::createTextureArrays(uint32_t capacity) {
    const uint32_t upperBound = library->textureArrayUpperBound;
    textureSet = std::make_unique<TextureArrayDescriptorSet>(device, capacity, upperBound);
    tmemSet = std::make_unique<TextureArrayDescriptorSet>(device, capacity, upperBound);
    // Without descriptor indexing the array has every slot of its upper
    // bound, and every slot a program may index must hold an image; with it
    // the array has the capacity's slots, partially bound.
    arraySlots = device->getCapabilities().descriptorIndexing ? std::min(capacity, upperBound) : upperBound;
    slotTextures.assign(arraySlots, nullptr);
    slotTMEM.assign(arraySlots, nullptr);
    for (uint32_t slot = 0; slot < arraySlots; slot++) setTextureSlot(slot, nullptr, nullptr);
}

void FramebufferRenderer::setTextureSlot(uint32_t slot, const prism::RenderTexture* texture,
                                         const prism::RenderTexture* tmem) {
    // Slots past the arrays are not written; their draws read nothing.
    if (slot >= arraySlots || placeholderTexture == nullptr) return;
    constexpr prism::RenderTextureLayout read = prism::RenderTextureLayout::SHADER_READ;
    // The raw bytes are read as a whole TMEM image: a shorter one is left out.
    if (tmem != nullptr && tmem->getDesc().width < 4096) tmem = nullptr;
    textureSet->set->setTexture(textureSet->gTextures + slot, texture != nullptr ? texture : placeholderTexture.get(),
                                read);
    tmemSet->set->setTexture(tmemSet->gTextures + slot, tmem != nullptr ? tmem : placeholderTMEM.get(), read);
    slotTextures[slot] = texture;
    slotTMEM[slot] = tmem;
}

void FramebufferRenderer::restoreTextureSlot(uint32_t slot) {
    const Texture* t = slot < snapshot.textureCount ? snapshot.textures[slot] : nullptr;
    if (t == nullptr) {
        setTextureSlot(slot, nullptr, nullptr);
        return;
    }
    const Texture* r = snapshot.replacements[slot];
    const prism::RenderTexture* image = t->texture.get();
    if (snapshot.replacementsEnabled && r != nullptr && r->texture != nullptr) image = r->texture.get();
    setTextureSlot(slot, image, t->tmem.get());
}

void FramebufferRenderer::updateTextureDescriptors() {
    createPlaceholders();
    const uint32_t upperBound = library->textureArrayUpperBound;
    // The slots past the cache's textures that this workload's tile copies
    // took must be in the arrays too.
    uint32_t used = snapshot.textureCount + 1;
    for (const ExtraTexture& extra : extraTextureList) used = std::max(used, extra.slot + 1);
    const uint32_t wanted = std::min(used, upperBound);
    if (textureSet == nullptr || textureSet->textureCount < wanted ||
        appliedReplacements != snapshot.replacementsEnabled) {
        if (textureSet == nullptr || textureSet->textureCount < wanted) {
            const uint32_t grown = (snapshot.textureCount * 3 + 3) / 2;
            createTextureArrays(std::min(std::max(grown, wanted), upperBound));
        }
        slotVersions.clear();
        appliedCacheVersion = 0;
        appliedReplacements = snapshot.replacementsEnabled;
    }
    // The last workload's tile copies give their slots back.
    for (uint32_t slot : lastExtraSlots) restoreTextureSlot(slot);
    lastExtraSlots.clear();
    slotVersions.resize(snapshot.textureCount, 0);
    if (snapshot.cacheVersion != appliedCacheVersion) {
        for (uint32_t i = 0; i < snapshot.textureCount; i++) {
            const int32_t version = static_cast<int32_t>(snapshot.versions[i]);
            if (version == slotVersions[i]) continue;
            slotVersions[i] = version;
            if (snapshot.textures[i] != nullptr) restoreTextureSlot(i);
        }
        appliedCacheVersion = snapshot.cacheVersion;
    }
    // Eviction leaves a slot's version as it was: a slot whose texture went
    // holds the placeholder again before the texture is freed.
    const uint32_t held = std::min(arraySlots, snapshot.textureCount);
    for (uint32_t i = 0; i < held; i++) {
        if (snapshot.textures[i] == nullptr && (slotTextures[i] != nullptr || slotTMEM[i] != nullptr)) {
            setTextureSlot(i, nullptr, nullptr);
        }
    }
    for (const ExtraTexture& extra : extraTextureList) {
        setTextureSlot(extra.slot, extra.texture, nullptr);
        if (extra.slot < slotVersions.size()) slotVersions[extra.slot] = 0;
        lastExtraSlots.push_back(extra.slot);
    }
}

void FramebufferRenderer::bindFrameSet(const Workload& w) {
    if (frameSet == nullptr) {
        frameSet = std::make_unique<FrameDescriptorSet>(*library, device->getCapabilities().raytracing, device);
    }
    if (textureSet == nullptr) updateTextureDescriptors();
    if (emptyBuffer == nullptr) {
        emptyBuffer =
            device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(256, prism::RenderBufferFlag::STORAGE));
    }
    prism::RenderDescriptorSet& set = *frameSet->set;
    // By descriptor index; the renderer's own buffers by binding.
    const auto bindIndex = [&](uint32_t index, const prism::RenderBuffer* buffer, uint32_t stride) {
        const prism::RenderBufferStructuredView view{stride, 0};
        set.setBuffer(index, buffer != nullptr ? buffer : emptyBuffer.get(), UINT64_MAX, &view);
    };
    const auto bind = [&](uint32_t binding, const prism::RenderBuffer* buffer, uint32_t stride) {
        bindIndex(frameSet->bindingIndex[binding], buffer, stride);
    };
    const auto drawBuffer = [&](DrawBuffer b) { return w.drawBuffers[b].gpuBuffer.get(); };
    set.setBuffer(frameSet->FrParams, frameParamsBuffer.gpuBuffer.get(), sizeof(FrameParams));
    bindIndex(frameSet->instanceRDPParams, drawBuffer(DrawBufferRDPParams), sizeof(RDPParams));
    const BufferPair& rdpTiles = interpolatedTilesCopy != nullptr ? *interpolatedTilesCopy : rdpTilesBuffer;
    bindIndex(frameSet->RDPTiles, rdpTiles.gpuBuffer.get(), sizeof(RDPTile));
    bindIndex(frameSet->GPUTiles, gpuTilesBuffer.gpuBuffer.get(), sizeof(GPUTile));
    bindIndex(frameSet->instanceRenderIndices, renderIndicesBuffer.gpuBuffer.get(), sizeof(RenderIndices));
    bindIndex(frameSet->DynamicRenderParams, drawBuffer(DrawBufferRenderParams), sizeof(RenderParams));
    bind(RasterBinding::Tiles, rasterTilesBuffer.gpuBuffer.get(), sizeof(RasterTile));
    bind(RasterBinding::Draws, rasterDrawsBuffer.gpuBuffer.get(), sizeof(RasterDraw));
}

void FramebufferRenderer::recordBufferUploads(RenderWorker* worker, const std::vector<BufferUploader*>& uploaders,
                                              VertexTransformPass* vertexTransform,
                                              WorldVertexProcessor* worldVertices) {
    prism::RenderCommandList& list = *worker->commandList;
    if (!dummyColorReady && dummyColorTexture != nullptr) {
        list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE,
                      prism::RenderTextureBarrier{dummyColorTexture.get(), prism::RenderTextureLayout::SHADER_READ});
        dummyColorReady = true;
    }
    if (!dummyDepthReady && dummyDepthTexture != nullptr) {
        list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE,
                      prism::RenderTextureBarrier{dummyDepthTexture.get(), prism::RenderTextureLayout::DEPTH_READ});
        dummyDepthReady = true;
    }
    recordPlaceholders(list);
    for (BufferUploader* u : uploaders) u->recordBarriersBefore(worker);
    uploader->recordBarriersBefore(worker);
    for (BufferUploader* u : uploaders) u->recordCopies(worker);
    uploader->recordCopies(worker);
    for (BufferUploader* u : uploaders) u->recordBarriersAfter(worker);
    if (vertexTransform != nullptr) vertexTransform->record(worker);
    if (worldVertices != nullptr) worldVertices->record(worker, library);
    uploader->recordBarriersAfter(worker);
    lastUploaders = uploaders;
    if (!extraTextureBarriers.empty()) {
        list.barriers(prism::RenderBarrierStage::GRAPHICS_AND_COMPUTE, extraTextureBarriers);
    }
}

void FramebufferRenderer::waitForUploaders() {
    uploader->wait();
    for (BufferUploader* u : lastUploaders) u->wait();
}

void FramebufferRenderer::bindPairState(prism::RenderCommandList& list, PairResources& pair) {
    pairStateBound = pipelineLayout != nullptr && frameSet != nullptr;
    if (pairStateBound) {
        list.setGraphicsPipelineLayout(pipelineLayout);
        list.setGraphicsDescriptorSet(frameSet->set.get(), 0);
        list.setGraphicsDescriptorSet(textureSet->set.get(), 1);
        list.setGraphicsDescriptorSet(tmemSet->set.get(), 2);
        list.setGraphicsDescriptorSet((readOnlyDepth ? pair.setA : pair.setB)->set.get(), 3);
    }
    list.setViewports(pair.viewport);
    boundKind = -1;
    boundIndexBuffer = -1;
    boundPipeline = nullptr;
    scissorBound = false;
}

void FramebufferRenderer::setDepthMode(RenderWorker* worker, PairResources& pair, bool readOnly) {
    if (readOnlyDepth == readOnly || pair.storage == nullptr || pair.storage->depthTarget == nullptr) return;
    prism::RenderCommandList& list = *worker->commandList;
    const prism::RenderTextureLayout layout =
        readOnly ? prism::RenderTextureLayout::DEPTH_READ : prism::RenderTextureLayout::DEPTH_WRITE;
    list.barriers(prism::RenderBarrierStage::GRAPHICS,
                  prism::RenderTextureBarrier{pair.storage->depthTarget->texture.get(), layout});
    list.setFramebuffer(readOnly ? pair.storage->readOnlyDepthFramebuffer.get() : pair.storage->framebuffer.get());
    readOnlyDepth = readOnly;
    // The pair's set follows: the depth target readable, or the dummy while it is written.
    if (pairStateBound) list.setGraphicsDescriptorSet((readOnly ? pair.setA : pair.setB)->set.get(), 3);
}

void FramebufferRenderer::recordRenderPass(RenderWorker* worker, uint32_t pairIndex) {
    if (pairIndex >= pairCounter) return;
    PairResources& pair = pairResources[pairIndex];
    if (pair.storage == nullptr) return;
    prism::RenderCommandList& list = *worker->commandList;
    thread_local std::vector<prism::RenderTextureBarrier> barriers;
    barriers.clear();
    if (pair.storage->colorTarget != nullptr) {
        barriers.push_back({pair.storage->colorTarget->texture.get(), prism::RenderTextureLayout::COLOR_WRITE});
    }
    if (pair.storage->depthTarget != nullptr) {
        barriers.push_back({pair.storage->depthTarget->texture.get(), prism::RenderTextureLayout::DEPTH_WRITE});
    }
    list.barriers(prism::RenderBarrierStage::GRAPHICS, barriers);
    list.setFramebuffer(pair.storage->framebuffer.get());
    readOnlyDepth = false;
    pairStateBound = false;
    for (const RunEntry& entry : pair.runEntries) {
        setDepthMode(worker, pair, false);
        recordInstructionRun(worker, pair, pair.runs[entry.runIndex]);
    }
}

void FramebufferRenderer::recordInstructionRun(RenderWorker* worker, PairResources& pair,
                                               const std::vector<uint32_t>& run) {
    using namespace framebuffer_renderer_detail;
    prism::RenderCommandList& list = *worker->commandList;
    RenderTarget* color = pair.storage->colorTarget;
    RenderTarget* depth = pair.storage->depthTarget;
    if (color != nullptr) bindPairState(list, pair);
    const prism::RenderBuffer* faceIndices = workload->drawBuffers[DrawBufferFaceIndices].gpuBuffer.get();
    const prism::RenderIndexBufferView indexViews[2] = {
        {prism::RenderBufferReference(faceIndices), workload->drawData.faceIndices.size() * 4,
         prism::RenderFormat::R32_UINT},
        {prism::RenderBufferReference(vertexTestIndices.gpuBuffer.get()), vertexTestIndices.capacity,
         prism::RenderFormat::R32_UINT}};
    // The three vertex streams: the transformed vertices for triangles, the
    // rectangle streams for rectangles and screen triangles.
    const BufferPair* triangleBuffers[RasterStream::Count] = {&workload->outputBuffers[OutputBufferPositions],
                                                              &workload->outputBuffers[OutputBufferTexcoords],
                                                              &workload->outputBuffers[OutputBufferColors]};
    const BufferPair* rectangleBuffers[RasterStream::Count] = {&workload->drawBuffers[DrawBufferRectPositions],
                                                               &workload->drawBuffers[DrawBufferRectTexcoords],
                                                               &workload->drawBuffers[DrawBufferRectColors]};
    const uint64_t streamVertices[2] = {workload->drawData.vertexCount(), workload->drawData.rectPositions.size() / 4};
    prism::RenderVertexBufferView streams[2][RasterStream::Count];
    bool streamsReady[2] = {true, true};
    for (uint32_t i = 0; i < RasterStream::Count; i++) {
        const BufferPair* pairs[2] = {triangleBuffers[i], rectangleBuffers[i]};
        for (uint32_t k = 0; k < 2; k++) {
            streams[k][i] = {prism::RenderBufferReference(pairs[k]->gpuBuffer.get()),
                             streamVertices[k] * rasterStreamStrides[i]};
            streamsReady[k] = streamsReady[k] && pairs[k]->gpuBuffer != nullptr;
        }
    }
    for (uint32_t index : run) {
        const Instruction& in = instructionList[index];
        switch (in.kind) {
            case kindTriangles:
            case kindScreenTriangles:
            case kindRectangle: {
                // Draws need the colour target and a pipeline; a depth-only pair has only fills.
                const int32_t indexChoice = (in.flags & flagVertexTestIndices) != 0 ? 1 : 0;
                const uint32_t streamChoice = in.kind == kindTriangles ? 0 : 1;
                if (color == nullptr || in.pipeline == nullptr || rectEmpty(in.scissor) ||
                    !streamsReady[streamChoice] ||
                    (in.kind == kindTriangles && indexViews[indexChoice].buffer.ref == nullptr)) {
                    break;
                }
                if (in.kind != boundKind || (in.kind == kindTriangles && indexChoice != boundIndexBuffer)) {
                    list.setVertexBuffers(0, streams[streamChoice]);
                    if (in.kind == kindTriangles) list.setIndexBuffer(&indexViews[indexChoice]);
                    boundKind = in.kind;
                    boundIndexBuffer = indexChoice;
                }
                if ((in.params.omL & zModeMask) == zModeDecal) {
                    setDepthMode(worker, pair, true);
                } else if ((in.params.omL & zUpdate) != 0) {
                    setDepthMode(worker, pair, false);
                }
                if (!scissorBound || !sameRect(in.scissor, boundScissor)) {
                    list.setScissors(in.scissor);
                    boundScissor = in.scissor;
                    scissorBound = true;
                }
                if (in.pipeline != boundPipeline) {
                    list.setPipeline(in.pipeline);
                    boundPipeline = in.pipeline;
                }
                const RasterParams push{
                    index, {}, {in.screenScale[0], in.screenScale[1]}, {in.screenOffset[0], in.screenOffset[1]}};
                list.setGraphicsPushConstants(0, &push, 0, sizeof(push));
                if (in.kind == kindTriangles) {
                    list.drawIndexedInstanced(3 * in.triangleCount, 1, in.first, 0, 0);
                } else {
                    list.drawInstanced(3 * in.triangleCount, 1, in.first, 0);
                }
                if ((in.flags & flagNoise) != 0) recordNoise(list, in);
                break;
            }
            case kindVertexTest: {
                if (depth == nullptr || vertexTestSet == nullptr) break;
                const RenderTarget* background = depth;
                setDepthMode(worker, pair, true);
                prism::RenderBuffer* indices = vertexTestIndices.gpuBuffer.get();
                list.barriers(prism::RenderBarrierStage::COMPUTE,
                              prism::RenderBufferBarrier{indices, prism::RenderBufferAccess::WRITE});
                const LibraryPipeline& test =
                    background->multisampling.sampleCount > 1 ? library->rspVertexTestZMS : library->rspVertexTestZ;
                list.setPipeline(test.pipeline.get());
                list.setComputePipelineLayout(test.layout.get());
                list.setComputePushConstants(0, &in.vertexTest);
                list.setComputeDescriptorSet(vertexTestSet->set.get(), 0);
                list.setComputeDescriptorSet(pair.setA->set.get(), 1);
                list.dispatch(1, 1, 1);
                list.barriers(prism::RenderBarrierStage::GRAPHICS,
                              prism::RenderBufferBarrier{indices, prism::RenderBufferAccess::READ});
                if (color != nullptr) bindPairState(list, pair);
                break;
            }
            case kindFill: {
                const prism::RenderRect r{in.fill.rect[0], in.fill.rect[1], in.fill.rect[2], in.fill.rect[3]};
                if (rectEmpty(r)) break;
                RenderTarget* target = color != nullptr ? color : depth;
                if (target == nullptr) break;
                const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(target->width) &&
                                   r.bottom == static_cast<int32_t>(target->height);
                const std::span<const prism::RenderRect> rects =
                    whole ? std::span<const prism::RenderRect>() : std::span<const prism::RenderRect>(&r, 1);
                if (color != nullptr) {
                    list.clearColor(
                        0, prism::RenderColor{in.fill.clear[0], in.fill.clear[1], in.fill.clear[2], in.fill.clear[3]},
                        rects);
                } else {
                    // A depth clear needs the writable depth framebuffer.
                    setDepthMode(worker, pair, false);
                    list.clearDepth(true, in.fill.clear[0], rects);
                }
                break;
            }
            default: break;
        }
    }
    if (color != nullptr) color->markForResolve();
    if (depth != nullptr) depth->markForResolve();
}

void FramebufferRenderer::recordNoise(prism::RenderCommandList& list, const Instruction& in) {
    const bool negativeOnly = (in.flags & flagNegativeNoiseOnly) != 0;
    const prism::RenderPipeline* passes[2] = {negativeOnly ? noisePipelines[2] : noisePipelines[0],
                                              negativeOnly ? nullptr : noisePipelines[1]};
    for (const prism::RenderPipeline* pipeline : passes) {
        if (pipeline == nullptr) continue;
        list.setPipeline(pipeline);
        list.drawInstanced(3 * in.triangleCount, 1, in.first, 0);
    }
    boundPipeline = nullptr;
}

RasterDraw FramebufferRenderer::rasterDrawFor(const Instruction& in, const PairResources& pair) const {
    RasterDraw d{};
    if (in.kind != kindTriangles && in.kind != kindScreenTriangles && in.kind != kindRectangle) return d;
    const DrawCall& call = *in.call;
    // Triangle positions are console pixels: the viewport in console pixels.
    d.resolution[0] = pair.viewport.width / pair.resScale[0];
    d.resolution[1] = pair.viewport.height / pair.resScale[1];
    d.pixelOffset[0] = 1.0f / pair.viewport.width;
    d.pixelOffset[1] = -1.0f / pair.viewport.height;
    d.kind =
        (in.kind == kindRectangle ? RasterKind::Rectangle : 0u) | (pair.colorIs32Bit ? RasterKind::Framebuffer32 : 0u);
    if (in.kind == kindRectangle) {
        // The rectangle's corners in render pixels, from its clip-space scale and offset.
        const float halfW = pair.viewport.width / 2.0f;
        const float halfH = pair.viewport.height / 2.0f;
        const float pixelX = 1.0f / pair.viewport.width;
        const float pixelY = -1.0f / pair.viewport.height;
        const float width = in.screenScale[0] * pair.viewport.width;
        const float height = in.screenScale[1] * pair.viewport.height;
        const float x = (in.screenOffset[0] - pixelX) * halfW + halfW - width / 2.0f;
        const float y = halfH - (in.screenOffset[1] - pixelY) * halfH - height / 2.0f;
        d.rect[0] = x;
        d.rect[1] = y;
        d.rect[2] = x + width;
        d.rect[3] = y + height;
        // The texture coordinates of the upper-left corner, and their steps
        // along the top edge (to the second vertex) and down the left edge
        // (to the third) spread over the rectangle's pixels. A flipped
        // rectangle steps t along the rows and s down them.
        const std::vector<float>& tc = workload->drawData.rectTexcoords;
        const size_t first = 2 * static_cast<size_t>(in.first);
        if (first + 5 < tc.size() && width > 0.0f && height > 0.0f) {
            const float alongX[2] = {(tc[first + 2] - tc[first]) / width, (tc[first + 3] - tc[first + 1]) / width};
            const float alongY[2] = {(tc[first + 4] - tc[first]) / height, (tc[first + 5] - tc[first + 1]) / height};
            const bool flipped = alongX[1] != 0.0f || alongY[0] != 0.0f;
            d.texStart[0] = tc[first];
            d.texStart[1] = tc[first + 1];
            d.texStep[0] = flipped ? alongY[0] : alongX[0];
            d.texStep[1] = flipped ? alongX[1] : alongY[1];
            if (flipped) d.kind |= RasterKind::Flipped;
        }
    }
    d.fillColor = call.fillColor;
    return d;
}

}  // namespace Lumo
