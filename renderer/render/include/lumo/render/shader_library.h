// The renderer's stored GPU programs made into pipelines once per device, of
// the descriptor-set types in library_descriptor_sets.h (which the passes
// also use to make the sets they bind): the fixed pipelines in two halves,
// the common one and the one that depends on the sample count, and the
// first picture's vertex transform and raster pipelines (one per depth
// mode).
#pragma once

#include <cstddef>
#include <memory>

#include "lumo/render/library_descriptor_sets.h"
#include "prism/descriptor_set_builder.h"
#include "prism/prism.h"

namespace Lumo {

// Ten samplers named by their U and V address modes (wrap = repeat, mirror =
// mirrored repeat, clamp = clamp to edge, border = opaque black border).
struct SamplerSet {
    void setup(prism::RenderDevice* device, prism::RenderFilter filter, bool anisotropy);

    std::unique_ptr<prism::RenderSampler> wrapWrap, wrapMirror, wrapClamp, mirrorWrap, mirrorMirror, mirrorClamp,
        clampWrap, clampMirror, clampClamp, borderBorder;
};

// One fixed pipeline and its layout; both empty when not built.
struct LibraryPipeline {
    std::unique_ptr<prism::RenderPipeline> pipeline;
    std::unique_ptr<prism::RenderPipelineLayout> layout;
};

// Push constants of the fixed programs.
struct FbCommonCB {
    uint32_t offset[2];
    uint32_t resolution[2];
    uint32_t fmt;
    uint32_t siz;
    uint32_t ditherPattern;
    uint32_t ditherRandomSeed;
    uint32_t usesHDR;
};
static_assert(sizeof(FbCommonCB) == 36);

struct FbReinterpretCB {
    uint32_t resolution[2];
    float sampleScale;
    uint32_t srcSiz;
    uint32_t srcFmt;
    uint32_t dstSiz;
    uint32_t dstFmt;
    uint32_t tlutFormat;
    uint32_t ditherPattern;
    uint32_t ditherRandomSeed;
    uint32_t ditherOffset[2];
    uint32_t usesHDR;
};
static_assert(sizeof(FbReinterpretCB) == 52);

struct BoxFilterCB {
    int32_t Resolution[2];
    int32_t ResolutionScale[2];
    int32_t Misalignment[2];
};

// The raytracing parameters, one constant buffer; the post-process reads its
// resolution, motion blur and tone mapping.
struct RaytracingParams {
    float view[16], viewI[16], projection[16], projectionI[16], viewProj[16], prevViewProj[16];
    float cameraU[4], cameraV[4], cameraW[4], viewport[4], resolution[4], ambientBaseColor[4], ambientNoGIColor[4],
        eyeLightDiffuseColor[4], eyeLightSpecularColor[4];
    float pixelJitter[2];
    float fovRadians, nearDist, farDist, giDiffuseStrength, giBackgroundStrength, motionBlurStrength, tonemapExposure,
        tonemapWhite, tonemapBlack;
    uint32_t diSamples, giSamples, diReproject, giReproject, binaryLockMask, maxLights, motionBlurSamples, lightsCount,
        interleavedRastersCount;
    int32_t visualizationMode;
};
static_assert(offsetof(RaytracingParams, cameraU) == 384 && offsetof(RaytracingParams, pixelJitter) == 528);
static_assert(offsetof(RaytracingParams, tonemapBlack) == 568 && offsetof(RaytracingParams, diSamples) == 572);
static_assert(offsetof(RaytracingParams, visualizationMode) == 608);

struct BicubicCB {
    uint32_t InputResolution[2];
    uint32_t OutputResolution[2];
};
static_assert(sizeof(BicubicCB) == 16);

struct TextureCB {
    uint32_t TextureSize[2];
    float TexelSize[2];
};
static_assert(sizeof(TextureCB) == 16);

struct TextureDecodeCB {
    uint32_t Resolution[2];
    uint32_t fmt;
    uint32_t siz;
    uint32_t address;
    uint32_t stride;
    uint32_t tlut;
    uint32_t palette;
};
static_assert(sizeof(TextureDecodeCB) == 32);

struct RSPModifyCB {
    uint32_t modifyCount;
};

struct RSPVertexTestZCB {
    float resolutionScale[2];
    uint32_t vertexIndex;
    uint32_t srcIndexStart;
    uint32_t dstIndexStart;
    uint32_t indexCount;
};
static_assert(sizeof(RSPVertexTestZCB) == 24);

struct RSPSmoothNormalCB {
    uint32_t indexStart;
    uint32_t indexCount;
};

struct RSPWorldCB {
    uint32_t vertexStart;
    uint32_t vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};

struct HistogramAverageCB {
    uint32_t pixelCount;
    float minLuminance;
    float luminanceRange;
    float timeDelta;
    float tau;
};

struct HistogramSetCB {
    float luminanceValue;
};

struct LuminanceHistogramCB {
    uint32_t inputWidth;
    uint32_t inputHeight;
    float minLuminance;
    float oneOverLuminanceRange;
};

struct FbChangesDrawCommonCB {
    uint32_t Resolution[2];
};

struct RSPProcessCB {
    uint32_t vertexStart;
    uint32_t vertexCount;
    float prevFrameWeight;
    float curFrameWeight;
};
static_assert(sizeof(RSPProcessCB) == 16);

struct VideoInterfaceCB {
    float videoResolution[2];
    float textureResolution[2];
    float gamma;
};
static_assert(sizeof(VideoInterfaceCB) == 20);

struct RenderTargetCopyCB {
    uint32_t usesHDR;
};

struct TextureCopyCB {
    float uvScroll[2];
    float uvScale[2];
};

class ShaderLibrary {
public:
    // Formats of the render targets the raster pipelines draw into.
    static constexpr prism::RenderFormat colorFormat = prism::RenderFormat::R8G8B8A8_UNORM;
    static constexpr prism::RenderFormat depthFormat = prism::RenderFormat::D32_FLOAT;

    // The flags only; the two set-ups below build the pipelines.
    ShaderLibrary(bool usesHDR, bool usesHardwareResolve);
    // Everything at once for `device`, from the SPIR-V programs, with one
    // sample.
    explicit ShaderLibrary(prism::RenderDevice* device);
    ~ShaderLibrary();

    // The samplers and the common half, from the programs of the interface's
    // shader format (none for a format this build does not store); building
    // again replaces them.
    void setupCommonPipelines(prism::RenderInterface* renderInterface, prism::RenderDevice* device);
    // The half that depends on the render targets' sample count.
    void setupMultisamplingPipelines(prism::RenderInterface* renderInterface, prism::RenderDevice* device,
                                     const prism::RenderMultisampling& multisampling);
    // The same on the library's device and shader format.
    void setupCommonPipelines();
    void setupMultisamplingPipelines(const prism::RenderMultisampling& multisampling);

    // The colour format of the library's graphics pipelines.
    prism::RenderFormat targetColorFormat() const;
    // The raster pipeline with depth test and depth write as given, drawing
    // shade and primitive colours only, and its layout (the raster
    // programs' shared one).
    const prism::RenderPipeline* rasterPipeline(bool depthTest, bool depthWrite);
    const prism::RenderPipelineLayout* rasterPipelineLayout();

    bool highColor = false;
    bool hardwareResolve = false;
    // The upper bound of texture arrays in the library's layouts: boundless
    // with descriptor indexing, else an ordinary array small enough for the
    // per-stage limits.
    uint32_t textureArrayUpperBound = TextureArrayDescriptorSet::boundlessUpperBound;

    prism::RenderDevice* device;
    prism::RenderShaderFormat shaderFormat = prism::RenderShaderFormat::SPIRV;
    std::unique_ptr<prism::RenderPipelineLayout> rasterLayout;

    SamplerSet linearSamplers;
    SamplerSet nearestSamplers;
    LibraryPipeline bicubicScaling;
    LibraryPipeline boxFilter;
    LibraryPipeline boxFilterHighColor;  // boxFilter writing 16-bit channels
    LibraryPipeline compose;
    LibraryPipeline visualization;
    LibraryPipeline fbChangesClear;
    LibraryPipeline fbChangesDrawColor;
    LibraryPipeline fbChangesDrawDepth;
    LibraryPipeline fbChangesUpload;
    LibraryPipeline fbChangesUploadCompare;
    LibraryPipeline fbReinterpret;
    LibraryPipeline fbWriteColor;
    LibraryPipeline fbWriteDepth;
    LibraryPipeline fbWriteDepthMS;
    LibraryPipeline gaussianFilter;
    LibraryPipeline histogramAverage;
    LibraryPipeline histogramClear;
    LibraryPipeline histogramSet;
    LibraryPipeline idle;
    LibraryPipeline luminanceHistogram;
    LibraryPipeline postProcess;
    LibraryPipeline rspModify;
    // The whole vertex pipeline's GPU half, lights and texture generation
    // included (RSPProcessDescriptorSet).
    LibraryPipeline rspProcess;
    LibraryPipeline rspVertexTestZ;
    LibraryPipeline rspSmoothNormal;
    LibraryPipeline rspWorld;
    LibraryPipeline rspVertexTestZMS;
    LibraryPipeline textureDecode;
    LibraryPipeline textureCopy;
    LibraryPipeline textureResolve;
    LibraryPipeline rtCopyColorToDepth;
    LibraryPipeline rtCopyDepthToColor;
    // The copies from a multisampled input, each sample from its own; built
    // for sample counts 2, 4 and 8.
    LibraryPipeline rtCopyColorToDepthMS;
    LibraryPipeline rtCopyDepthToColorMS;
    // The video-interface output into the presentation format: through the
    // linear or the nearest border sampler, and the pixel-sharpened form.
    LibraryPipeline videoInterfaceLinear;
    LibraryPipeline videoInterfaceNearest;
    LibraryPipeline videoInterfacePixel;

private:
    // Takes the device and shader format of a set-up; the first picture's
    // pipelines are made with the first device.
    void useDevice(prism::RenderDevice* newDevice, prism::RenderShaderFormat format);
    void setupFirstPicture();

    std::unique_ptr<prism::RenderShader> rasterVertexShader;
    std::unique_ptr<prism::RenderShader> rasterPixelShader;
    std::unique_ptr<prism::RenderShader> fullScreenShader;
    std::unique_ptr<prism::RenderPipeline> rasterPipelines[4];
};

// Filters of one image into another; the sampler is the library's nearest
// clamped one, fixed in the layout.
struct FilterDescriptorSet : LibraryDescriptorSet {
    explicit FilterDescriptorSet(const ShaderLibrary& library, prism::RenderDevice* device = nullptr) {
        gInput = builder.addTexture(1);
        gOutput = builder.addReadWriteTexture(2);
        gSampler = builder.addImmutableSampler(3, library.nearestSamplers.clampClamp.get());
        create(device);
    }
    uint32_t gInput;
    uint32_t gOutput;
    uint32_t gSampler;
};

// The post-process inputs: the colour, its flow and the average luminance,
// read through the library's linear clamped sampler.
struct PostProcessDescriptorSet : LibraryDescriptorSet {
    explicit PostProcessDescriptorSet(const ShaderLibrary& library, prism::RenderDevice* device = nullptr) {
        RtParams = builder.addConstantBuffer(0);
        gInput = builder.addTexture(1);
        gFlow = builder.addTexture(2);
        gLumaAvg = builder.addTexture(3);
        gSampler = builder.addImmutableSampler(4, library.linearSamplers.clampClamp.get());
        create(device);
    }
    uint32_t RtParams, gInput, gFlow, gLumaAvg, gSampler;
};

// The images the lit picture is composed of, read through the library's
// linear clamped sampler; binding 1 is bound but not read.
struct ComposeDescriptorSet : LibraryDescriptorSet {
    explicit ComposeDescriptorSet(const ShaderLibrary& library, prism::RenderDevice* device = nullptr) {
        gSampler = builder.addImmutableSampler(0, library.linearSamplers.clampClamp.get());
        gUnused = builder.addTexture(1);
        gDiffuse = builder.addTexture(2);
        gDirectLight = builder.addTexture(3);
        gIndirectLight = builder.addTexture(4);
        gReflection = builder.addTexture(5);
        gRefraction = builder.addTexture(6);
        gTransparent = builder.addTexture(7);
        create(device);
    }
    uint32_t gSampler, gUnused, gDiffuse, gDirectLight, gIndirectLight, gReflection, gRefraction, gTransparent;
};

// The common first set of the raster programs and of the pipelines that show
// raytracing results: the draw records, the library's immutable samplers,
// the raytracing parameters and buffers, and the intermediate images.
// Binding 26, the acceleration structure, is present only with
// `raytracing`; binding 0 is left empty. `bindingIndex` holds the
// descriptor index of every binding (absent ones: `noBinding`).
struct FrameDescriptorSet : LibraryDescriptorSet {
    static constexpr uint32_t bindingCount = 68;
    static constexpr uint32_t noBinding = UINT32_MAX;

    FrameDescriptorSet(const ShaderLibrary& library, bool raytracing, prism::RenderDevice* device = nullptr);

    uint32_t bindingIndex[bindingCount];
    uint32_t FrParams, instanceRDPParams, RDPTiles, GPUTiles, instanceRenderIndices, DynamicRenderParams;
    uint32_t RtParams;
    uint32_t gShadingPosition, gShadingNormal, gShadingSpecular, gDiffuse, gInstanceId, gDirectLightAccum,
        gIndirectLightAccum, gReflection, gRefraction, gTransparent, gFlow, gReactiveMask, gLockMask, gDepth,
        gFilteredDirectLight, gFilteredIndirectLight;
};

}  // namespace Lumo
