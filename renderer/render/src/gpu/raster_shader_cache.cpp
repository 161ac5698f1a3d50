#include "lumo/render/raster_shader_cache.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "lumo/render/render_target.h"
#include "lumo/shaders/stored_programs.h"
#include "prism/descriptor_set_builder.h"

namespace Lumo {

namespace raster_cache_detail {

namespace S = Lumo::Shaders;

struct StoredModule {
    const uint32_t* words;
    size_t size;
};

// The specialisation modules by slot: 0 and 1 vertex (smooth only, with flat
// colour), 2 and 3 pixel smooth (single-sample, multisample), 8 and 9 pixel
// with flat colour. Slots 4 to 7 stay empty.
StoredModule storedModule(uint32_t slot) {
    switch (slot) {
        case 0: return {S::rasterSmoothVSSPIRV, S::rasterSmoothVSSPIRVSize};
        case 1: return {S::rasterFlatVSSPIRV, S::rasterFlatVSSPIRVSize};
        case 2: return {S::rasterSmoothPSSPIRV, S::rasterSmoothPSSPIRVSize};
        case 3: return {S::rasterSmoothMSPSSPIRV, S::rasterSmoothMSPSSPIRVSize};
        case 8: return {S::rasterFlatPSSPIRV, S::rasterFlatPSSPIRVSize};
        case 9: return {S::rasterFlatMSPSSPIRV, S::rasterFlatMSPSSPIRVSize};
        default: return {nullptr, 0};
    }
}

uint32_t vertexSlot(const RenderParams& params) { return (params.flags & RenderFlag::SmoothShading) != 0 ? 0 : 1; }

uint32_t pixelSlot(const RenderParams& params, bool multisample) {
    const bool smooth = (params.flags & RenderFlag::SmoothShading) != 0;
    return smooth ? (multisample ? 3 : 2) : (multisample ? 9 : 8);
}

// Names the calling thread and lowers it to the idle priority.
void nameIdleThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

// A post-blend noise pipeline: no depth, no culling, colour added to (or
// subtracted from) the target, its alpha kept.
std::unique_ptr<prism::RenderPipeline> createNoisePipeline(prism::RenderDevice* device,
                                                           const prism::RenderPipelineLayout* layout,
                                                           const prism::RenderShader* vertexShader,
                                                           const uint32_t* words, size_t size, bool subtract,
                                                           bool highColor,
                                                           const prism::RenderMultisampling& multisampling) {
    std::unique_ptr<prism::RenderShader> pixelShader =
        device->createShader(words, size, "PSMain", prism::RenderShaderFormat::SPIRV);
    if (pixelShader == nullptr) {
        return nullptr;
    }
    prism::RenderGraphicsPipelineDesc g;
    g.pipelineLayout = layout;
    g.vertexShader = vertexShader;
    g.pixelShader = pixelShader.get();
    g.primitiveTopology = prism::RenderPrimitiveTopology::TRIANGLE_LIST;
    setRasterVertexInput(g);
    g.cullMode = prism::RenderCullMode::NONE;
    g.depthEnabled = false;
    g.depthWriteEnabled = false;
    g.renderTargetFormats = {RenderTarget::colorBufferFormat(highColor)};
    g.depthTargetFormat = RenderTarget::depthBufferFormat();
    prism::RenderBlendDesc blend;
    blend.blendEnabled = true;
    blend.srcBlend = prism::RenderBlend::ONE;
    blend.dstBlend = prism::RenderBlend::ONE;
    blend.blendOp = subtract ? prism::RenderBlendOperation::REV_SUBTRACT : prism::RenderBlendOperation::ADD;
    blend.srcBlendAlpha = prism::RenderBlend::ZERO;
    blend.dstBlendAlpha = prism::RenderBlend::ONE;
    blend.blendOpAlpha = prism::RenderBlendOperation::ADD;
    g.renderTargetBlends = {blend};
    g.multisampling = multisampling;
    return device->createGraphicsPipeline(g);
}

}  // namespace raster_cache_detail

void setRasterVertexInput(prism::RenderGraphicsPipelineDesc& desc, bool texcoords) {
    using F = prism::RenderFormat;
    const F formats[RasterStream::Count] = {F::R32G32B32A32_FLOAT, F::R32G32_FLOAT, F::R32G32B32A32_FLOAT};
    const char* names[RasterStream::Count] = {"POSITION", "TEXCOORD", "COLOR"};
    desc.inputSlots.clear();
    desc.inputElements.clear();
    for (uint32_t i = 0; i < RasterStream::Count; i++) {
        if (i == RasterStream::Texcoord && !texcoords) continue;
        desc.inputSlots.push_back({i, rasterStreamStrides[i], prism::RenderInputSlotClassification::PER_VERTEX_DATA});
        desc.inputElements.push_back({names[i], 0, i, formats[i], i, 0});
    }
}

std::unique_ptr<prism::RenderPipeline> createRasterPipeline(const RasterPipelineDesc& desc) {
    prism::RenderGraphicsPipelineDesc g;
    g.pipelineLayout = desc.pipelineLayout;
    g.vertexShader = desc.vertexShader;
    g.pixelShader = desc.pixelShader;
    g.primitiveTopology = prism::RenderPrimitiveTopology::TRIANGLE_LIST;
    setRasterVertexInput(g);
    g.cullMode = desc.cullFront ? prism::RenderCullMode::FRONT : prism::RenderCullMode::NONE;
    g.depthClipEnabled = !desc.noDepthClip;
    g.depthEnabled = desc.depthTest || desc.depthWrite;
    g.depthWriteEnabled = desc.depthWrite;
    g.depthFunction = desc.depthTest ? prism::RenderComparisonFunction::LESS : prism::RenderComparisonFunction::ALWAYS;
    g.renderTargetFormats = {RenderTarget::colorBufferFormat(desc.highColor)};
    g.depthTargetFormat = RenderTarget::depthBufferFormat();
    // Off by default (source one, destination zero, all four channels);
    // blending weighs the first output against the target by the second
    // output's alpha, and accumulating alpha adds the target's alpha.
    prism::RenderBlendDesc blend;
    if (desc.blendWithTarget) {
        blend.blendEnabled = true;
        blend.srcBlend = prism::RenderBlend::SRC1_ALPHA;
        blend.dstBlend = prism::RenderBlend::INV_SRC1_ALPHA;
    }
    if (desc.alphaAccumulate) {
        blend.blendEnabled = true;
        blend.dstBlendAlpha = prism::RenderBlend::ONE;
    }
    g.renderTargetBlends = {blend};
    g.multisampling = desc.multisampling;
    g.specConstants = desc.specConstants;
    return desc.device->createGraphicsPipeline(g);
}

std::unique_ptr<prism::RenderPipelineLayout> createRasterPipelineLayout(prism::RenderDevice* device,
                                                                        const ShaderLibrary& library) {
    const FrameDescriptorSet frame(library, device->getCapabilities().raytracing);
    const TextureArrayDescriptorSet textures(nullptr, 0, library.textureArrayUpperBound);
    const FramebufferDescriptorSet framebuffer;
    prism::RenderPipelineLayoutDesc layoutDesc;
    layoutDesc.pushConstantRanges.push_back({0, 0, sizeof(RasterParams), prism::RenderShaderStageFlag::GRAPHICS});
    layoutDesc.descriptorSetDescs = {frame.builder.desc(), textures.builder.desc(), textures.builder.desc(),
                                     framebuffer.builder.desc()};
    return device->createPipelineLayout(layoutDesc);
}

RasterUbershader::RasterUbershader(prism::RenderDevice* device, prism::RenderShaderFormat format,
                                   const prism::RenderMultisampling& multisampling, const ShaderLibrary& library,
                                   uint32_t threadCount) {
    const bool highColor = library.highColor;
    namespace S = Lumo::Shaders;
    using raster_cache_detail::createNoisePipeline;
    if (format != prism::RenderShaderFormat::SPIRV) {
        // Only the SPIR-V programs are stored in this build.
        creationDone = true;
        return;
    }
    vertexShader = device->createShader(S::rasterUberVSSPIRV, S::rasterUberVSSPIRVSize, "VSMain", format);
    if (multisampling.sampleCount > 1) {
        pixelShader = device->createShader(S::rasterUberMSPSSPIRV, S::rasterUberMSPSSPIRVSize, "PSMain", format);
    } else {
        pixelShader = device->createShader(S::rasterUberPSSPIRV, S::rasterUberPSSPIRVSize, "PSMain", format);
    }

    pipelineLayout = createRasterPipelineLayout(device, library);

    const uint32_t threads = std::max<uint32_t>(1, threadCount);
    const uint32_t lists = std::min<uint32_t>(threads, variantCount);
    creationLists.resize(lists);
    for (uint32_t k = 0; k < variantCount; k++) {
        RasterPipelineDesc desc;
        desc.device = device;
        desc.pipelineLayout = pipelineLayout.get();
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.blendWithTarget = true;
        desc.noDepthClip = true;
        desc.depthTest = (k & 1) != 0;
        desc.depthWrite = (k & 2) != 0;
        desc.alphaAccumulate = (k & 4) != 0;
        desc.highColor = highColor;
        desc.multisampling = multisampling;
        desc.specConstants = {{rasterTextureSlotsConstant, library.textureArrayUpperBound}};
        creationLists[k % lists].push_back(desc);
    }
    // Variant 0 comes first and alone; the other threads start once it exists.
    for (uint32_t i = 0; i < lists; i++) {
        creationThreads.emplace_back([this, i] {
            if (i != 0) {
                std::unique_lock<std::mutex> lock(firstPipelineMutex);
                firstPipelineCondition.wait(lock, [this] { return firstPipelineDone; });
            }
            for (const RasterPipelineDesc& desc : creationLists[i]) {
                const uint32_t k =
                    (desc.depthTest ? 1 : 0) + (desc.depthWrite ? 2 : 0) + (desc.alphaAccumulate ? 4 : 0);
                std::unique_ptr<prism::RenderPipeline> pipeline = createRasterPipeline(desc);
                if (k == 0) {
                    std::lock_guard<std::mutex> lock(firstPipelineMutex);
                    pipelines[0] = std::move(pipeline);
                    firstPipelineDone = true;
                    firstPipelineCondition.notify_all();
                } else {
                    pipelines[k] = std::move(pipeline);
                }
            }
        });
    }
    // On this thread meanwhile, the post-blend noise: added, subtracted, or subtracted alone.
    noiseAddPipeline = createNoisePipeline(device, pipelineLayout.get(), vertexShader.get(), S::rasterNoiseAddPSSPIRV,
                                           S::rasterNoiseAddPSSPIRVSize, false, highColor, multisampling);
    noiseSubPipeline = createNoisePipeline(device, pipelineLayout.get(), vertexShader.get(), S::rasterNoiseSubPSSPIRV,
                                           S::rasterNoiseSubPSSPIRVSize, true, highColor, multisampling);
    noiseSubAltPipeline =
        createNoisePipeline(device, pipelineLayout.get(), vertexShader.get(), S::rasterNoiseSubAltPSSPIRV,
                            S::rasterNoiseSubAltPSSPIRVSize, true, highColor, multisampling);
}

RasterUbershader::~RasterUbershader() { waitForPipelineCreation(); }

const prism::RenderPipeline* RasterUbershader::getPipeline(bool depthTest, bool depthWrite,
                                                           bool alphaAccumulate) const {
    return pipelines[(depthTest ? 1 : 0) + (depthWrite ? 2 : 0) + (alphaAccumulate ? 4 : 0)].get();
}

void RasterUbershader::waitForPipelineCreation() {
    if (creationDone) {
        return;
    }
    for (std::thread& t : creationThreads) {
        t.join();
    }
    creationThreads.clear();
    creationLists.clear();
    vertexShader.reset();
    pixelShader.reset();
    creationDone = true;
}

SpecializedRasterShader::SpecializedRasterShader(prism::RenderDevice* device, const RenderParams& params,
                                                 const prism::RenderPipelineLayout* layout,
                                                 prism::RenderShaderFormat format,
                                                 const prism::RenderMultisampling& multisampling,
                                                 const SpirvModule* modules, uint32_t textureSlots)
    : params(params), device(device) {
    using namespace raster_cache_detail;
    if (format != prism::RenderShaderFormat::SPIRV) {
        return;
    }
    // One constant list and two output buffers per thread, reused.
    // The record's five words, and the length of the texture arrays.
    constexpr uint32_t constantCount = 6;
    thread_local std::vector<SpirvSpecConstant> constants(constantCount);
    thread_local std::vector<uint8_t> vertexWords;
    thread_local std::vector<uint8_t> pixelWords;
    const uint32_t values[constantCount] = {params.omL, params.omH, params.ccL, params.ccH, params.flags, textureSlots};
    static_assert(rasterTextureSlotsConstant == constantCount - 1);
    for (uint32_t i = 0; i < constantCount; i++) {
        constants[i].specId = i;
        constants[i].values.assign(1, values[i]);
    }
    const bool multisample = multisampling.sampleCount >= 2;
    const SpirvModule& vertexModule = modules[vertexSlot(params)];
    const SpirvModule& pixelModule = modules[pixelSlot(params, multisample)];
    if (!specializeSpirv(vertexModule, constants.data(), constantCount, vertexWords, true) ||
        !specializeSpirv(pixelModule, constants.data(), constantCount, pixelWords, true)) {
        return;
    }
    std::unique_ptr<prism::RenderShader> vertexShader =
        device->createShader(vertexWords.data(), vertexWords.size(), "VSMain", format);
    std::unique_ptr<prism::RenderShader> pixelShader =
        device->createShader(pixelWords.data(), pixelWords.size(), "PSMain", format);
    if (vertexShader == nullptr || pixelShader == nullptr) {
        return;
    }
    RasterPipelineDesc desc;
    desc.device = device;
    desc.pipelineLayout = layout;
    desc.vertexShader = vertexShader.get();
    desc.pixelShader = pixelShader.get();
    setRasterPipelineState(params, desc);
    desc.multisampling = multisampling;
    pipeline = createRasterPipeline(desc);
}

RasterShaderCache::RasterShaderCache(uint32_t threadCount, uint32_t pipelineThreadCount)
    : threadCount(std::max<uint32_t>(1, threadCount)), pipelineThreadCount(pipelineThreadCount) {
    busyThreads = int32_t(this->threadCount);
    for (uint32_t i = 0; i < this->threadCount; i++) {
        auto t = std::make_unique<BuildThread>();
        t->running = true;
        BuildThread* self = t.get();
        t->thread = std::thread([this, self] { compileLoop(self); });
        buildThreads.push_back(std::move(t));
    }
}

RasterShaderCache::~RasterShaderCache() {
    {
        std::lock_guard<std::mutex> lock(buildQueueMutex);
        for (auto& t : buildThreads) {
            t->running = false;
        }
        buildQueue.clear();
        buildQueueCondition.notify_all();
    }
    for (auto& t : buildThreads) {
        t->thread.join();
    }
    buildThreads.clear();
    builtShaders.clear();
    ubershader.reset();
}

void RasterShaderCache::setupUbershader(prism::RenderDevice* newDevice, prism::RenderShaderFormat newFormat,
                                        const ShaderLibrary& library,
                                        const prism::RenderMultisampling& newMultisampling) {
    using namespace raster_cache_detail;
    device = newDevice;
    format = newFormat;
    multisampling_ = newMultisampling;
    textureSlots_ = library.textureArrayUpperBound;
    auto next = std::make_unique<RasterUbershader>(device, format, multisampling_, library, pipelineThreadCount);
    ubershader = std::move(next);
    if (format == prism::RenderShaderFormat::SPIRV) {
        for (uint32_t slot = 0; slot < moduleSlotCount; slot++) {
            const StoredModule stored = storedModule(slot);
            if (stored.words != nullptr) {
                modules[slot].parse(stored.words, stored.size);
            }
        }
    }
}

void RasterShaderCache::submit(const RenderParams& params) {
    const uint64_t digest = renderParamsDigest(params);
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        bool& submitted = pendingDigests[digest];
        if (submitted) {
            return;
        }
        submitted = true;
    }
    {
        std::lock_guard<std::mutex> lock(buildQueueMutex);
        buildQueue.push_back(params);
    }
    buildQueueCondition.notify_all();
}

const SpecializedRasterShader* RasterShaderCache::findShader(const RenderParams& params) {
    const uint64_t digest = renderParamsDigest(params);
    std::lock_guard<std::mutex> lock(builtShadersMutex);
    auto it = builtShaders.find(digest);
    return it == builtShaders.end() ? nullptr : it->second.get();
}

size_t RasterShaderCache::shaderCount() {
    std::lock_guard<std::mutex> lock(builtShadersMutex);
    return builtShaders.size();
}

void RasterShaderCache::discardQueue() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(buildQueueMutex);
            buildQueue.clear();
            if (busyThreads <= 0) {
                return;
            }
        }
        std::this_thread::yield();
    }
}

void RasterShaderCache::clearShaders() {
    {
        std::lock_guard<std::mutex> lock(builtShadersMutex);
        builtShaders.clear();
    }
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingDigests.clear();
}

void RasterShaderCache::compileLoop(BuildThread* self) {
    raster_cache_detail::nameIdleThread("Lumo Shader");
    while (self->running) {
        RenderParams params;
        bool taken = false;
        {
            std::unique_lock<std::mutex> lock(buildQueueMutex);
            busyThreads--;
            buildQueueCondition.wait(lock, [&] { return !self->running || !buildQueue.empty(); });
            busyThreads++;
            if (self->running && !buildQueue.empty()) {
                params = buildQueue.front();
                buildQueue.pop_front();
                taken = true;
            }
        }
        if (!taken || device == nullptr || ubershader == nullptr) {
            continue;
        }
        auto shader = std::make_unique<SpecializedRasterShader>(device, params, ubershader->pipelineLayout.get(),
                                                                format, multisampling_, modules, textureSlots_);
        // A failed build is not stored: its draws keep the ubershader.
        if (shader->pipeline == nullptr) {
            continue;
        }
        std::lock_guard<std::mutex> lock(builtShadersMutex);
        builtShaders[renderParamsDigest(params)] = std::move(shader);
    }
}

}  // namespace Lumo
