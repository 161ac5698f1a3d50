#include "lumo/render/shader_library.h"

#include "lumo/render/raster_shader_cache.h"

#include <algorithm>
#include <cfloat>
#include <iterator>
#include "lumo/shaders/stored_programs.h"

#include "prism/descriptor_set_builder.h"

namespace Lumo {

namespace shader_library_detail {

// The raster programs' push constants (see raster.vert).
// The presentation format the video-interface pipelines write.
constexpr prism::RenderFormat presentFormat = prism::RenderFormat::B8G8R8A8_UNORM;
// What the raster programs' sets other than their two texture arrays take
// of a stage's sampled images and of its descriptors (samplers aside).
struct StageUse {
    uint32_t sampledImages = 0;
    uint32_t resources = 0;

    void add(const prism::RenderDescriptorSetDesc& desc) {
        using Type = prism::RenderDescriptorRangeType;
        for (const prism::RenderDescriptorRange& range : desc.descriptorRanges) {
            if (range.type == Type::SAMPLER || range.type == Type::ACCELERATION_STRUCTURE) continue;
            resources += range.count;
            if (range.type == Type::TEXTURE || range.type == Type::FORMATTED_BUFFER) sampledImages += range.count;
        }
    }
};

std::unique_ptr<prism::RenderShader> makeShader(prism::RenderDevice* device, const uint32_t* words, size_t size,
                                                const char* entry) {
    return device->createShader(words, size, entry, prism::RenderShaderFormat::SPIRV);
}

// A stored program in the form of `format`: this build stores SPIR-V only,
// so any other format gets no bytes.
std::unique_ptr<prism::RenderShader> makeShader(prism::RenderDevice* device, prism::RenderShaderFormat format,
                                                const uint32_t* words, size_t size, const char* entry) {
    if (format != prism::RenderShaderFormat::SPIRV) return device->createShader(nullptr, 0, entry, format);
    return device->createShader(words, size, entry, format);
}

// A layout of zero or one push-constant block (at offset 0, for `stage`) and
// the sets in order.
std::unique_ptr<prism::RenderPipelineLayout> makeLayout(
    prism::RenderDevice* device, uint32_t blockSize, prism::RenderShaderStageFlags stage,
    std::initializer_list<const prism::RenderDescriptorSetDesc*> sets) {
    prism::RenderPipelineLayoutDesc layoutDesc;
    if (blockSize != 0) {
        layoutDesc.pushConstantRanges.push_back({0, 0, blockSize, stage});
    }
    for (const prism::RenderDescriptorSetDesc* set : sets) {
        layoutDesc.descriptorSetDescs.push_back(*set);
    }
    return device->createPipelineLayout(layoutDesc);
}

// A compute pipeline of the stored program at `words` with one push-constant
// block of `blockSize` bytes (none when 0) and the sets in order.
void buildCompute(prism::RenderDevice* device, prism::RenderShaderFormat format, LibraryPipeline& out,
                  const uint32_t* words, size_t size, uint32_t blockSize,
                  std::initializer_list<const prism::RenderDescriptorSetDesc*> sets, uint32_t groupX, uint32_t groupY) {
    std::unique_ptr<prism::RenderPipelineLayout> layout =
        makeLayout(device, blockSize, prism::RenderShaderStageFlag::COMPUTE, sets);
    std::unique_ptr<prism::RenderShader> shader = makeShader(device, format, words, size, "CSMain");
    prism::RenderComputePipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.computeShader = shader.get();
    desc.threadGroupSizeX = groupX;
    desc.threadGroupSizeY = groupY;
    out.pipeline = device->createComputePipeline(desc);
    out.layout = std::move(layout);
}

// A graphics pipeline of the shared full-screen vertex program and the stored
// pixel program at `words`, with a pixel-stage block of `blockSize` bytes.
void buildGraphics(prism::RenderDevice* device, prism::RenderShaderFormat format, LibraryPipeline& out,
                   const prism::RenderShader* vertexShader, const uint32_t* words, size_t size, uint32_t blockSize,
                   std::initializer_list<const prism::RenderDescriptorSetDesc*> sets, prism::RenderFormat colorFormat,
                   bool depth, const prism::RenderMultisampling& multisampling, bool alphaBlend = false) {
    std::unique_ptr<prism::RenderPipelineLayout> layout =
        makeLayout(device, blockSize, prism::RenderShaderStageFlag::PIXEL, sets);
    std::unique_ptr<prism::RenderShader> shader = makeShader(device, format, words, size, "PSMain");
    prism::RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = layout.get();
    desc.vertexShader = vertexShader;
    desc.pixelShader = shader.get();
    desc.renderTargetFormats = {colorFormat};
    if (depth) {
        // Depth test "always", so that every pixel writes its depth.
        desc.depthTargetFormat = ShaderLibrary::depthFormat;
        desc.depthEnabled = true;
        desc.depthWriteEnabled = true;
        desc.depthFunction = prism::RenderComparisonFunction::ALWAYS;
    }
    desc.multisampling = multisampling;
    if (alphaBlend) desc.renderTargetBlends = {prism::RenderBlendDesc::AlphaBlend()};
    out.pipeline = device->createGraphicsPipeline(desc);
    out.layout = std::move(layout);
}

}  // namespace shader_library_detail

void SamplerSet::setup(prism::RenderDevice* device, prism::RenderFilter filter, bool anisotropy) {
    using Mode = prism::RenderTextureAddressMode;
    const auto make = [&](Mode u, Mode v) {
        prism::RenderSamplerDesc d;
        d.minFilter = d.magFilter = filter;
        d.mipmapMode = prism::RenderMipmapMode::LINEAR;
        d.addressU = u;
        d.addressV = v;
        d.addressW = Mode::CLAMP;
        d.mipLODBias = -0.25f;
        d.maxAnisotropy = 16;
        d.anisotropyEnabled = anisotropy;
        d.comparisonEnabled = false;
        d.borderColor = prism::RenderBorderColor::OPAQUE_BLACK;
        d.minLOD = 0.0f;
        d.maxLOD = FLT_MAX;
        return device->createSampler(d);
    };
    wrapWrap = make(Mode::WRAP, Mode::WRAP);
    wrapMirror = make(Mode::WRAP, Mode::MIRROR);
    wrapClamp = make(Mode::WRAP, Mode::CLAMP);
    mirrorWrap = make(Mode::MIRROR, Mode::WRAP);
    mirrorMirror = make(Mode::MIRROR, Mode::MIRROR);
    mirrorClamp = make(Mode::MIRROR, Mode::CLAMP);
    clampWrap = make(Mode::CLAMP, Mode::WRAP);
    clampMirror = make(Mode::CLAMP, Mode::MIRROR);
    clampClamp = make(Mode::CLAMP, Mode::CLAMP);
    borderBorder = make(Mode::BORDER, Mode::BORDER);
}

void ShaderLibrary::setupCommonPipelines() {
    using namespace shader_library_detail;
    namespace S = Lumo::Shaders;
    // The samplers come first: layouts embed them as immutable samplers.
    nearestSamplers.setup(device, prism::RenderFilter::NEAREST, false);
    linearSamplers.setup(device, prism::RenderFilter::LINEAR, true);
    fullScreenShader = makeShader(device, shaderFormat, S::fullScreenVSSPIRV, S::fullScreenVSSPIRVSize, "VSMain");

    const FbChangesClearDescriptorSet changesClear;
    buildCompute(device, shaderFormat, fbChangesClear, S::fbChangesClearCSSPIRV, S::fbChangesClearCSSPIRVSize, 0,
                 {&changesClear.builder.desc()}, 1, 1);
    const FbChangesReadDescriptorSet changesRead;
    const FbChangesWriteDescriptorSet changesWrite;
    buildCompute(device, shaderFormat, fbChangesUploadCompare, S::fbChangesUploadCompareCSSPIRV,
                 S::fbChangesUploadCompareCSSPIRVSize, sizeof(FbCommonCB),
                 {&changesRead.builder.desc(), &changesWrite.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, fbChangesUpload, S::fbChangesUploadCSSPIRV, S::fbChangesUploadCSSPIRVSize,
                 sizeof(FbCommonCB), {&changesRead.builder.desc(), &changesWrite.builder.desc()}, 8, 8);
    const FbReinterpretDescriptorSet reinterpret;
    buildCompute(device, shaderFormat, fbReinterpret, S::fbReinterpretCSSPIRV, S::fbReinterpretCSSPIRVSize,
                 sizeof(FbReinterpretCB), {&reinterpret.builder.desc()}, 8, 8);
    const FbWriteBufferDescriptorSet fbBuffer;
    const FbWriteTextureDescriptorSet fbTexture;
    buildCompute(device, shaderFormat, fbWriteColor, S::fbWriteColorCSSPIRV, S::fbWriteColorCSSPIRVSize,
                 sizeof(FbCommonCB), {&fbBuffer.builder.desc(), &fbTexture.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, fbWriteDepth, S::fbWriteDepthCSSPIRV, S::fbWriteDepthCSSPIRVSize,
                 sizeof(FbCommonCB), {&fbBuffer.builder.desc(), &fbTexture.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, fbWriteDepthMS, S::fbWriteDepthMSCSSPIRV, S::fbWriteDepthMSCSSPIRVSize,
                 sizeof(FbCommonCB), {&fbBuffer.builder.desc(), &fbTexture.builder.desc()}, 8, 8);
    const HistogramAverageDescriptorSet average;
    buildCompute(device, shaderFormat, histogramAverage, S::histogramAverageCSSPIRV, S::histogramAverageCSSPIRVSize,
                 sizeof(HistogramAverageCB), {&average.builder.desc()}, 8, 8);
    const HistogramClearDescriptorSet clear;
    buildCompute(device, shaderFormat, histogramClear, S::histogramClearCSSPIRV, S::histogramClearCSSPIRVSize, 0,
                 {&clear.builder.desc()}, 8, 8);
    const HistogramSetDescriptorSet setValue;
    buildCompute(device, shaderFormat, histogramSet, S::histogramSetCSSPIRV, S::histogramSetCSSPIRVSize,
                 sizeof(HistogramSetCB), {&setValue.builder.desc()}, 1, 1);
    const LuminanceHistogramDescriptorSet luminance;
    buildCompute(device, shaderFormat, luminanceHistogram, S::luminanceHistogramCSSPIRV,
                 S::luminanceHistogramCSSPIRVSize, sizeof(LuminanceHistogramCB), {&luminance.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, idle, S::idleCSSPIRV, S::idleCSSPIRVSize, 0, {}, 1, 1);
    const RSPModifyDescriptorSet modify;
    buildCompute(device, shaderFormat, rspModify, S::rspModifyCSSPIRV, S::rspModifyCSSPIRVSize, sizeof(RSPModifyCB),
                 {&modify.builder.desc()}, 64, 1);
    const RSPSmoothNormalDescriptorSet smoothNormal;
    buildCompute(device, shaderFormat, rspSmoothNormal, S::rspSmoothNormalCSSPIRV, S::rspSmoothNormalCSSPIRVSize,
                 sizeof(RSPSmoothNormalCB), {&smoothNormal.builder.desc()}, 64, 1);
    const RSPWorldDescriptorSet world;
    buildCompute(device, shaderFormat, rspWorld, S::rspWorldCSSPIRV, S::rspWorldCSSPIRVSize, sizeof(RSPWorldCB),
                 {&world.builder.desc()}, 64, 1);
    const TextureCopyDescriptorSet copy;
    buildGraphics(device, shaderFormat, textureCopy, fullScreenShader.get(), S::textureCopyPSSPIRV,
                  S::textureCopyPSSPIRVSize, sizeof(TextureCopyCB), {&copy.builder.desc()}, targetColorFormat(), false,
                  {});
    const ComposeDescriptorSet compose(*this);
    buildGraphics(device, shaderFormat, this->compose, fullScreenShader.get(), S::composePSSPIRV, S::composePSSPIRVSize,
                  0, {&compose.builder.desc()}, prism::RenderFormat::R32G32B32A32_FLOAT, false, {}, true);
    const TextureDecodeDescriptorSet decode;
    buildCompute(device, shaderFormat, boxFilter, S::boxFilterCSSPIRV, S::boxFilterCSSPIRVSize, sizeof(BoxFilterCB),
                 {&decode.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, boxFilterHighColor, S::boxFilterHighColorCSSPIRV,
                 S::boxFilterHighColorCSSPIRVSize, sizeof(BoxFilterCB), {&decode.builder.desc()}, 8, 8);
    const FilterDescriptorSet filter(*this);
    buildCompute(device, shaderFormat, bicubicScaling, S::bicubicScalingCSSPIRV, S::bicubicScalingCSSPIRVSize,
                 sizeof(BicubicCB), {&filter.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, gaussianFilter, S::gaussianFilterCSSPIRV, S::gaussianFilterCSSPIRVSize,
                 sizeof(TextureCB), {&filter.builder.desc()}, 8, 8);
    buildCompute(device, shaderFormat, textureDecode, S::textureDecodeCSSPIRV, S::textureDecodeCSSPIRVSize,
                 sizeof(TextureDecodeCB), {&decode.builder.desc()}, 8, 8);
    const RSPProcessDescriptorSet process;
    buildCompute(device, shaderFormat, rspProcess, S::rspProcessCSSPIRV, S::rspProcessCSSPIRVSize, sizeof(RSPProcessCB),
                 {&process.builder.desc()}, 64, 1);
    // The video-interface output: one program through either border sampler
    // fixed in its layout, and the pixel-sharpened program.
    const VideoInterfaceDescriptorSet linearVideo(linearSamplers.borderBorder.get());
    const VideoInterfaceDescriptorSet nearestVideo(nearestSamplers.borderBorder.get());
    buildGraphics(device, shaderFormat, videoInterfaceLinear, fullScreenShader.get(), S::videoInterfacePSSPIRV,
                  S::videoInterfacePSSPIRVSize, sizeof(VideoInterfaceCB), {&linearVideo.builder.desc()}, presentFormat,
                  false, {});
    buildGraphics(device, shaderFormat, videoInterfaceNearest, fullScreenShader.get(), S::videoInterfacePSSPIRV,
                  S::videoInterfacePSSPIRVSize, sizeof(VideoInterfaceCB), {&nearestVideo.builder.desc()}, presentFormat,
                  false, {});
    buildGraphics(device, shaderFormat, videoInterfacePixel, fullScreenShader.get(), S::videoInterfacePixelPSSPIRV,
                  S::videoInterfacePixelPSSPIRVSize, sizeof(VideoInterfaceCB), {&linearVideo.builder.desc()},
                  presentFormat, false, {});
}

FrameDescriptorSet::FrameDescriptorSet(const ShaderLibrary& library, bool raytracing, prism::RenderDevice* device) {
    std::fill(std::begin(bindingIndex), std::end(bindingIndex), noBinding);
    const auto add = [&](uint32_t binding, uint32_t index) {
        bindingIndex[binding] = index;
        return index;
    };
    FrParams = add(1, builder.addConstantBuffer(1));
    instanceRDPParams = add(2, builder.addStructuredBuffer(2));
    RDPTiles = add(3, builder.addStructuredBuffer(3));
    GPUTiles = add(4, builder.addStructuredBuffer(4));
    instanceRenderIndices = add(5, builder.addStructuredBuffer(5));
    DynamicRenderParams = add(6, builder.addStructuredBuffer(6));
    for (const SamplerSet* samplers : {&library.linearSamplers, &library.nearestSamplers}) {
        const uint32_t first = samplers == &library.linearSamplers ? 7 : 16;
        const prism::RenderSampler* nine[] = {
            samplers->wrapWrap.get(),   samplers->wrapMirror.get(),   samplers->wrapClamp.get(),
            samplers->mirrorWrap.get(), samplers->mirrorMirror.get(), samplers->mirrorClamp.get(),
            samplers->clampWrap.get(),  samplers->clampMirror.get(),  samplers->clampClamp.get()};
        for (uint32_t i = 0; i < 9; i++) add(first + i, builder.addImmutableSampler(first + i, nine[i]));
    }
    RtParams = add(25, builder.addConstantBuffer(25));
    if (raytracing) add(26, builder.addAccelerationStructure(26));
    for (uint32_t b = 27; b <= 35; b++) add(b, builder.addByteAddressBuffer(b));
    for (uint32_t b = 36; b <= 40; b++) add(b, builder.addStructuredBuffer(b));
    for (uint32_t b = 41; b <= 44; b++) add(b, builder.addReadWriteFormattedBuffer(b));
    for (uint32_t b = 45; b <= 66; b++) add(b, builder.addReadWriteTexture(b));
    add(67, builder.addTexture(67));
    gShadingPosition = bindingIndex[46];
    gShadingNormal = bindingIndex[47];
    gShadingSpecular = bindingIndex[48];
    gDiffuse = bindingIndex[49];
    gInstanceId = bindingIndex[50];
    gDirectLightAccum = bindingIndex[51];
    gIndirectLightAccum = bindingIndex[52];
    gReflection = bindingIndex[53];
    gRefraction = bindingIndex[54];
    gTransparent = bindingIndex[55];
    gFlow = bindingIndex[56];
    gReactiveMask = bindingIndex[57];
    gLockMask = bindingIndex[58];
    gDepth = bindingIndex[60];
    gFilteredDirectLight = bindingIndex[65];
    gFilteredIndirectLight = bindingIndex[66];
    create(device);
}

void ShaderLibrary::setupFirstPicture() {
    using namespace shader_library_detail;
    namespace S = Lumo::Shaders;

    rasterVertexShader = makeShader(device, S::rasterVSSPIRV, S::rasterVSSPIRVSize, "VSMain");
    rasterPixelShader = makeShader(device, S::rasterPSSPIRV, S::rasterPSSPIRVSize, "PSMain");
}

ShaderLibrary::ShaderLibrary(bool usesHDR, bool usesHardwareResolve)
    : highColor(usesHDR), hardwareResolve(usesHardwareResolve), device(nullptr) {}

ShaderLibrary::ShaderLibrary(prism::RenderDevice* device) : device(device) {
    useDevice(device, prism::RenderShaderFormat::SPIRV);
    setupCommonPipelines();
    setupMultisamplingPipelines({});
}

void ShaderLibrary::useDevice(prism::RenderDevice* newDevice, prism::RenderShaderFormat format) {
    device = newDevice;
    shaderFormat = format;
    // Without descriptor indexing every texture of an array counts against
    // the stage's sampled images and its descriptors: the two arrays of the
    // raster programs (and of `visualization`, which has their sets) share
    // what the frame and framebuffer sets leave of them.
    const prism::RenderDeviceCapabilities& capabilities = device->getCapabilities();
    textureArrayUpperBound = TextureArrayDescriptorSet::boundlessUpperBound;
    if (!capabilities.descriptorIndexing) {
        shader_library_detail::StageUse use;
        use.add(FrameDescriptorSet(*this, capabilities.raytracing).builder.desc());
        use.add(FramebufferDescriptorSet().builder.desc());
        const auto half = [](uint32_t limit, uint32_t used) { return limit > used ? (limit - used) / 2 : 0u; };
        textureArrayUpperBound =
            std::min({textureArrayUpperBound, half(capabilities.maxSampledImagesPerStage, use.sampledImages),
                      half(capabilities.maxResourcesPerStage, use.resources)});
        textureArrayUpperBound = std::max(textureArrayUpperBound, 1u);
    }
    if (rasterVertexShader == nullptr) setupFirstPicture();
}

void ShaderLibrary::setupCommonPipelines(prism::RenderInterface* renderInterface, prism::RenderDevice* newDevice) {
    useDevice(newDevice, renderInterface->getCapabilities().shaderFormat);
    setupCommonPipelines();
}

void ShaderLibrary::setupMultisamplingPipelines(prism::RenderInterface* renderInterface, prism::RenderDevice* newDevice,
                                                const prism::RenderMultisampling& multisampling) {
    useDevice(newDevice, renderInterface->getCapabilities().shaderFormat);
    setupMultisamplingPipelines(multisampling);
}

ShaderLibrary::~ShaderLibrary() = default;

prism::RenderFormat ShaderLibrary::targetColorFormat() const {
    return highColor ? prism::RenderFormat::R16G16B16A16_UNORM : prism::RenderFormat::R8G8B8A8_UNORM;
}

void ShaderLibrary::setupMultisamplingPipelines(const prism::RenderMultisampling& multisampling) {
    using namespace shader_library_detail;
    namespace S = Lumo::Shaders;
    fullScreenShader = makeShader(device, shaderFormat, S::fullScreenVSSPIRV, S::fullScreenVSSPIRVSize, "VSMain");
    const FbChangesDrawDescriptorSet changesDraw;
    buildGraphics(device, shaderFormat, fbChangesDrawColor, fullScreenShader.get(), S::fbChangesDrawColorPSSPIRV,
                  S::fbChangesDrawColorPSSPIRVSize, sizeof(FbChangesDrawCommonCB), {&changesDraw.builder.desc()},
                  targetColorFormat(), false, multisampling);
    buildGraphics(device, shaderFormat, fbChangesDrawDepth, fullScreenShader.get(), S::fbChangesDrawDepthPSSPIRV,
                  S::fbChangesDrawDepthPSSPIRVSize, sizeof(FbChangesDrawCommonCB), {&changesDraw.builder.desc()},
                  targetColorFormat(), true, multisampling);
    const TextureCopyDescriptorSet copy;
    buildGraphics(device, shaderFormat, rtCopyDepthToColor, fullScreenShader.get(), S::rtCopyDepthToColorPSSPIRV,
                  S::rtCopyDepthToColorPSSPIRVSize, sizeof(RenderTargetCopyCB), {&copy.builder.desc()},
                  targetColorFormat(), false, {});
    buildGraphics(device, shaderFormat, rtCopyColorToDepth, fullScreenShader.get(), S::rtCopyColorToDepthPSSPIRV,
                  S::rtCopyColorToDepthPSSPIRVSize, sizeof(RenderTargetCopyCB), {&copy.builder.desc()},
                  targetColorFormat(), true, {});
    const PostProcessDescriptorSet post(*this);
    buildGraphics(device, shaderFormat, postProcess, fullScreenShader.get(), S::postProcessPSSPIRV,
                  S::postProcessPSSPIRVSize, 0, {&post.builder.desc()}, targetColorFormat(), false, multisampling,
                  true);
    const FrameDescriptorSet frame(*this, device->getCapabilities().raytracing);
    const TextureArrayDescriptorSet textures(nullptr, 0, textureArrayUpperBound);
    const FramebufferDescriptorSet framebuffer;
    buildGraphics(
        device, shaderFormat, visualization, fullScreenShader.get(), S::visualizationPSSPIRV,
        S::visualizationPSSPIRVSize, 0,
        {&frame.builder.desc(), &textures.builder.desc(), &textures.builder.desc(), &framebuffer.builder.desc()},
        targetColorFormat(), false, multisampling, true);
    const RSPVertexTestZDescriptorSet vertexTest;
    buildCompute(device, shaderFormat, rspVertexTestZ, S::rspVertexTestZCSSPIRV, S::rspVertexTestZCSSPIRVSize,
                 sizeof(RSPVertexTestZCB), {&vertexTest.builder.desc(), &framebuffer.builder.desc()}, 1, 1);
    buildCompute(device, shaderFormat, rspVertexTestZMS, S::rspVertexTestZMSCSSPIRV, S::rspVertexTestZMSCSSPIRVSize,
                 sizeof(RSPVertexTestZCB), {&vertexTest.builder.desc(), &framebuffer.builder.desc()}, 1, 1);
    // The resolve and the copies from a multisampled input read it with a
    // fixed count: built only for the counts they are stored for, else left
    // as they were.
    struct Programs {
        const uint32_t* words;
        size_t size;
    };
    Programs resolve{}, colorToDepth{}, depthToColor{};
    switch (multisampling.sampleCount) {
        case 2:
            resolve = {S::textureResolve2xPSSPIRV, S::textureResolve2xPSSPIRVSize};
            colorToDepth = {S::rtCopyColorToDepth2xMSPSSPIRV, S::rtCopyColorToDepth2xMSPSSPIRVSize};
            depthToColor = {S::rtCopyDepthToColor2xMSPSSPIRV, S::rtCopyDepthToColor2xMSPSSPIRVSize};
            break;
        case 4:
            resolve = {S::textureResolve4xPSSPIRV, S::textureResolve4xPSSPIRVSize};
            colorToDepth = {S::rtCopyColorToDepth4xMSPSSPIRV, S::rtCopyColorToDepth4xMSPSSPIRVSize};
            depthToColor = {S::rtCopyDepthToColor4xMSPSSPIRV, S::rtCopyDepthToColor4xMSPSSPIRVSize};
            break;
        case 8:
            resolve = {S::textureResolve8xPSSPIRV, S::textureResolve8xPSSPIRVSize};
            colorToDepth = {S::rtCopyColorToDepth8xMSPSSPIRV, S::rtCopyColorToDepth8xMSPSSPIRVSize};
            depthToColor = {S::rtCopyDepthToColor8xMSPSSPIRV, S::rtCopyDepthToColor8xMSPSSPIRVSize};
            break;
        default: break;
    }
    if (resolve.words != nullptr) {
        buildGraphics(device, shaderFormat, rtCopyColorToDepthMS, fullScreenShader.get(), colorToDepth.words,
                      colorToDepth.size, sizeof(RenderTargetCopyCB), {&copy.builder.desc()}, targetColorFormat(), true,
                      multisampling);
        buildGraphics(device, shaderFormat, rtCopyDepthToColorMS, fullScreenShader.get(), depthToColor.words,
                      depthToColor.size, sizeof(RenderTargetCopyCB), {&copy.builder.desc()}, targetColorFormat(), false,
                      multisampling);
        buildGraphics(device, shaderFormat, textureResolve, fullScreenShader.get(), resolve.words, resolve.size,
                      sizeof(TextureCopyCB), {&copy.builder.desc()}, targetColorFormat(), false, {});
    }
}

const prism::RenderPipelineLayout* ShaderLibrary::rasterPipelineLayout() {
    // Made on first use: the frame set embeds the samplers of the common half.
    if (rasterLayout == nullptr) rasterLayout = createRasterPipelineLayout(device, *this);
    return rasterLayout.get();
}

const prism::RenderPipeline* ShaderLibrary::rasterPipeline(bool depthTest, bool depthWrite) {
    std::unique_ptr<prism::RenderPipeline>& slot = rasterPipelines[(depthTest ? 1 : 0) | (depthWrite ? 2 : 0)];
    if (slot == nullptr) {
        prism::RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = rasterPipelineLayout();
        desc.vertexShader = rasterVertexShader.get();
        desc.pixelShader = rasterPixelShader.get();
        setRasterVertexInput(desc, false);  // shade and primitive colour only: no texture coordinates
        desc.renderTargetFormats = {colorFormat};
        desc.depthTargetFormat = depthFormat;
        desc.depthEnabled = depthTest || depthWrite;
        desc.depthWriteEnabled = depthWrite;
        desc.depthFunction =
            depthTest ? prism::RenderComparisonFunction::LESS : prism::RenderComparisonFunction::ALWAYS;
        slot = device->createGraphicsPipeline(desc);
    }
    return slot.get();
}

}  // namespace Lumo
