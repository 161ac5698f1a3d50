// The binding layouts of the renderer's fixed programs: one record per
// descriptor set, which the shader library makes its pipeline layouts of and
// the passes make the sets they bind of. Plain descriptions over the rendering
// interface, with no device work of their own beyond making a set.
#pragma once

#include <cstdint>
#include <memory>

#include "prism/descriptor_set_builder.h"
#include "prism/prism.h"

namespace Lumo {

// A fixed binding layout. Made without a device it only describes the set
// (for pipeline layouts); with one it also owns a descriptor set of it.
struct LibraryDescriptorSet {
    void create(prism::RenderDevice* device) {
        if (device != nullptr) set = builder.create(device);
    }
    prism::RenderDescriptorSetBuilder builder;
    std::unique_ptr<prism::RenderDescriptorSet> set;
};

struct FbWriteBufferDescriptorSet : LibraryDescriptorSet {
    explicit FbWriteBufferDescriptorSet(prism::RenderDevice* device = nullptr) {
        gOutput = builder.addReadWriteFormattedBuffer(1);
        create(device);
    }
    uint32_t gOutput;
};

struct FbWriteTextureDescriptorSet : LibraryDescriptorSet {
    explicit FbWriteTextureDescriptorSet(prism::RenderDevice* device = nullptr) {
        gInput = builder.addTexture(0);
        create(device);
    }
    uint32_t gInput;
};

struct TextureDecodeDescriptorSet : LibraryDescriptorSet {
    explicit TextureDecodeDescriptorSet(prism::RenderDevice* device = nullptr) {
        TMEM = builder.addTexture(1);
        RGBA32 = builder.addReadWriteTexture(2);
        create(device);
    }
    uint32_t TMEM;
    uint32_t RGBA32;
};

struct RSPModifyDescriptorSet : LibraryDescriptorSet {
    explicit RSPModifyDescriptorSet(prism::RenderDevice* device = nullptr) {
        srcModifyPos = builder.addFormattedBuffer(1);
        screenPos = builder.addReadWriteStructuredBuffer(2);
        create(device);
    }
    uint32_t srcModifyPos;
    uint32_t screenPos;
};

struct FbChangesClearDescriptorSet : LibraryDescriptorSet {
    explicit FbChangesClearDescriptorSet(prism::RenderDevice* device = nullptr) {
        gOutputCount = builder.addReadWriteStructuredBuffer(0);
        create(device);
    }
    uint32_t gOutputCount;
};

struct FbChangesReadDescriptorSet : LibraryDescriptorSet {
    explicit FbChangesReadDescriptorSet(prism::RenderDevice* device = nullptr) {
        gNewInput = builder.addFormattedBuffer(1);
        gCurInput = builder.addFormattedBuffer(2);
        gOutputCount = builder.addReadWriteStructuredBuffer(3);
        create(device);
    }
    uint32_t gNewInput;
    uint32_t gCurInput;
    uint32_t gOutputCount;
};

struct FbChangesWriteDescriptorSet : LibraryDescriptorSet {
    explicit FbChangesWriteDescriptorSet(prism::RenderDevice* device = nullptr) {
        gOutputChangeColor = builder.addReadWriteTexture(0);
        gOutputChangeDepth = builder.addReadWriteTexture(1);
        gOutputChangeBoolean = builder.addReadWriteTexture(2);
        create(device);
    }
    uint32_t gOutputChangeColor;
    uint32_t gOutputChangeDepth;
    uint32_t gOutputChangeBoolean;
};

struct TextureCopyDescriptorSet : LibraryDescriptorSet {
    explicit TextureCopyDescriptorSet(prism::RenderDevice* device = nullptr) {
        gInput = builder.addTexture(1);
        create(device);
    }
    uint32_t gInput;
};

struct FbReinterpretDescriptorSet : LibraryDescriptorSet {
    explicit FbReinterpretDescriptorSet(prism::RenderDevice* device = nullptr) {
        gInputColor = builder.addTexture(1);
        gInputTLUT = builder.addTexture(2);
        gOutput = builder.addReadWriteTexture(3);
        create(device);
    }
    uint32_t gInputColor;
    uint32_t gInputTLUT;
    uint32_t gOutput;
};

struct RSPVertexTestZDescriptorSet : LibraryDescriptorSet {
    explicit RSPVertexTestZDescriptorSet(prism::RenderDevice* device = nullptr) {
        screenPos = builder.addStructuredBuffer(1);
        srcFaceIndices = builder.addStructuredBuffer(2);
        dstFaceIndices = builder.addReadWriteStructuredBuffer(3);
        create(device);
    }
    uint32_t screenPos;
    uint32_t srcFaceIndices;
    uint32_t dstFaceIndices;
};

struct RSPSmoothNormalDescriptorSet : LibraryDescriptorSet {
    explicit RSPSmoothNormalDescriptorSet(prism::RenderDevice* device = nullptr) {
        srcWorldPos = builder.addStructuredBuffer(1);
        srcCol = builder.addStructuredBuffer(2);
        srcFaceIndices = builder.addStructuredBuffer(3);
        dstWorldNorm = builder.addReadWriteStructuredBuffer(4);
        create(device);
    }
    uint32_t srcWorldPos, srcCol, srcFaceIndices, dstWorldNorm;
};

struct RSPWorldDescriptorSet : LibraryDescriptorSet {
    explicit RSPWorldDescriptorSet(prism::RenderDevice* device = nullptr) {
        srcPos = builder.addFormattedBuffer(1);
        srcVel = builder.addFormattedBuffer(2);
        srcNorm = builder.addFormattedBuffer(3);
        srcIndices = builder.addFormattedBuffer(4);
        worldMats = builder.addStructuredBuffer(5);
        invTWorldMats = builder.addStructuredBuffer(6);
        prevWorldMats = builder.addStructuredBuffer(7);
        dstPos = builder.addReadWriteStructuredBuffer(8);
        dstNorm = builder.addReadWriteStructuredBuffer(9);
        dstVel = builder.addReadWriteStructuredBuffer(10);
        create(device);
    }
    uint32_t srcPos, srcVel, srcNorm, srcIndices, worldMats, invTWorldMats, prevWorldMats, dstPos, dstNorm, dstVel;
};

struct HistogramClearDescriptorSet : LibraryDescriptorSet {
    explicit HistogramClearDescriptorSet(prism::RenderDevice* device = nullptr) {
        LuminanceHistogram = builder.addReadWriteByteAddressBuffer(0);
        create(device);
    }
    uint32_t LuminanceHistogram;
};

struct HistogramSetDescriptorSet : LibraryDescriptorSet {
    explicit HistogramSetDescriptorSet(prism::RenderDevice* device = nullptr) {
        LuminanceOutput = builder.addReadWriteTexture(1);
        create(device);
    }
    uint32_t LuminanceOutput;
};

struct HistogramAverageDescriptorSet : LibraryDescriptorSet {
    explicit HistogramAverageDescriptorSet(prism::RenderDevice* device = nullptr) {
        LuminanceHistogram = builder.addByteAddressBuffer(1);
        LuminanceOutput = builder.addReadWriteTexture(2);
        create(device);
    }
    uint32_t LuminanceHistogram;
    uint32_t LuminanceOutput;
};

struct LuminanceHistogramDescriptorSet : LibraryDescriptorSet {
    explicit LuminanceHistogramDescriptorSet(prism::RenderDevice* device = nullptr) {
        HDRTexture = builder.addTexture(1);
        LuminanceHistogram = builder.addReadWriteByteAddressBuffer(2);
        create(device);
    }
    uint32_t HDRTexture;
    uint32_t LuminanceHistogram;
};

struct FbChangesDrawDescriptorSet : LibraryDescriptorSet {
    explicit FbChangesDrawDescriptorSet(prism::RenderDevice* device = nullptr) {
        gColor = builder.addTexture(1);
        gDepth = builder.addTexture(2);
        gBoolean = builder.addTexture(3);
        create(device);
    }
    uint32_t gColor;
    uint32_t gDepth;
    uint32_t gBoolean;
};

// The inputs and outputs of the vertex pipeline's GPU half: one scalar per
// element in the formatted buffers, tight records in the structured ones.
struct RSPProcessDescriptorSet : LibraryDescriptorSet {
    explicit RSPProcessDescriptorSet(prism::RenderDevice* device = nullptr) {
        srcPos = builder.addFormattedBuffer(1);
        srcVel = builder.addFormattedBuffer(2);
        srcTc = builder.addFormattedBuffer(3);
        srcTcVel = builder.addFormattedBuffer(4);
        srcCol = builder.addFormattedBuffer(5);
        srcNorm = builder.addFormattedBuffer(6);
        srcViewProjIndices = builder.addFormattedBuffer(7);
        srcWorldIndices = builder.addFormattedBuffer(8);
        srcFogIndices = builder.addFormattedBuffer(9);
        srcLightIndices = builder.addFormattedBuffer(10);
        srcLightCounts = builder.addFormattedBuffer(11);
        srcLookAtIndices = builder.addFormattedBuffer(12);
        rspViewportVector = builder.addStructuredBuffer(13);
        rspFogVector = builder.addStructuredBuffer(14);
        rspLightVector = builder.addStructuredBuffer(15);
        rspLookAtVector = builder.addStructuredBuffer(16);
        viewProjTransforms = builder.addStructuredBuffer(17);
        worldTransforms = builder.addStructuredBuffer(18);
        dstPos = builder.addReadWriteStructuredBuffer(19);
        dstTc = builder.addReadWriteStructuredBuffer(20);
        dstCol = builder.addReadWriteStructuredBuffer(21);
        create(device);
    }
    uint32_t srcPos, srcVel, srcTc, srcTcVel, srcCol, srcNorm, srcViewProjIndices, srcWorldIndices, srcFogIndices,
        srcLightIndices, srcLightCounts, srcLookAtIndices;
    uint32_t rspViewportVector, rspFogVector, rspLightVector, rspLookAtVector, viewProjTransforms, worldTransforms;
    uint32_t dstPos, dstTc, dstCol;
};

// The picture the video interface shows, read through the one sampler given.
struct VideoInterfaceDescriptorSet : LibraryDescriptorSet {
    explicit VideoInterfaceDescriptorSet(const prism::RenderSampler* sampler, prism::RenderDevice* device = nullptr) {
        gInput = builder.addTexture(1);
        gSampler = builder.addImmutableSampler(2, sampler);
        create(device);
    }
    uint32_t gInput;
    uint32_t gSampler;
};

// A boundless array of textures (the raster programs' textures and TMEM
// images). Without descriptor indexing a device sees the array at its full
// upper bound, so such devices take the smaller bound the library chooses
// for them (ShaderLibrary::textureArrayUpperBound).
struct TextureArrayDescriptorSet : LibraryDescriptorSet {
    static constexpr uint32_t boundlessUpperBound = 8192;

    TextureArrayDescriptorSet(prism::RenderDevice* device, uint32_t textureCount,
                              uint32_t upperBound = boundlessUpperBound)
        : textureCount(textureCount) {
        gTextures = builder.addTexture(0, upperBound);
        builder.setBoundless(upperBound, textureCount);
        create(device);
    }
    uint32_t textureCount;
    uint32_t gTextures;
};

// The framebuffer renderer's per-pair set: its constants and the background
// depth that vertex tests read.
struct FramebufferDescriptorSet : LibraryDescriptorSet {
    explicit FramebufferDescriptorSet(prism::RenderDevice* device = nullptr) {
        FbParams = builder.addConstantBuffer(0);
        texture = builder.addTexture(1);
        gBackgroundDepth = builder.addTexture(2);
        create(device);
    }
    uint32_t FbParams;
    uint32_t texture;
    uint32_t gBackgroundDepth;
};

}  // namespace Lumo
