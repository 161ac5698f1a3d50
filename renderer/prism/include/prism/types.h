// Plain description records of the rendering hardware interface: what the
// renderer hands to a device to make GPU objects, and the small records that
// command lists take. No graphics API appears here.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "prism/formats.h"

namespace prism {

class RenderBuffer;
class RenderTexture;
class RenderSampler;
class RenderShader;
class RenderPipelineLayout;

// ---------------------------------------------------------------------------
// Enumerations

enum class RenderShaderFormat : uint32_t { UNKNOWN = 0, DXIL = 1, SPIRV = 2 };

// The kind of work a queue and its command lists take.
enum class RenderCommandListType : uint32_t { UNKNOWN = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };

enum class RenderHeapType : uint32_t {
    UNKNOWN = 0,
    DEFAULT,   // device-local, not visible to the CPU
    UPLOAD,    // CPU-writable, read by the GPU
    READBACK,  // written by the GPU, CPU-readable
};

// Usage flags of a buffer (RenderBufferDesc::flags). Every buffer can be a copy
// source and destination.
namespace RenderBufferFlag {
enum : uint32_t {
    NONE = 0,
    VERTEX = 1u << 0,
    INDEX = 1u << 1,
    CONSTANT = 1u << 2,
    STORAGE = 1u << 3,           // structured and byte-address buffers
    FORMAT = 1u << 4,            // formatted (typed) views
    UNORDERED_ACCESS = 1u << 5,  // shader writes (read-write storage or formatted views)
    INDIRECT = 1u << 6,
};
}
using RenderBufferFlags = uint32_t;

// Usage flags of a texture (RenderTextureDesc::flags). Every texture can be
// sampled, copied from and copied to.
namespace RenderTextureFlag {
enum : uint32_t {
    NONE = 0,
    RENDER_TARGET = 1u << 0,
    DEPTH_TARGET = 1u << 1,
    STORAGE = 1u << 2,  // shader writes (read-write texture)
};
}
using RenderTextureFlags = uint32_t;

enum class RenderTextureDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D, TEXTURE_2D, TEXTURE_3D };
enum class RenderTextureViewDimension : uint32_t { UNKNOWN = 0, TEXTURE_1D, TEXTURE_2D, TEXTURE_3D };

// The layout a texture is in; barriers move textures between layouts.
enum class RenderTextureLayout : uint32_t {
    UNKNOWN = 0,  // contents undefined
    GENERAL,      // shader writes (read-write textures)
    SHADER_READ,
    COLOR_WRITE,
    DEPTH_WRITE,
    DEPTH_READ,  // read-only depth attachment that shaders may sample too
    COPY_SOURCE,
    COPY_DEST,
    RESOLVE_SOURCE,
    RESOLVE_DEST,
    PRESENT,
};

// Stages a barrier makes work wait for.
namespace RenderBarrierStage {
enum : uint32_t {
    NONE = 0,
    GRAPHICS = 1u << 0,
    COMPUTE = 1u << 1,
    COPY = 1u << 2,
    GRAPHICS_AND_COMPUTE = GRAPHICS | COMPUTE,
    ALL = GRAPHICS | COMPUTE | COPY,
};
}
using RenderBarrierStages = uint32_t;

namespace RenderBufferAccess {
enum : uint32_t { NONE = 0, READ = 1u << 0, WRITE = 1u << 1 };
}
using RenderBufferAccessBits = uint32_t;

namespace RenderShaderStageFlag {
enum : uint32_t {
    NONE = 0,
    VERTEX = 1u << 0,
    PIXEL = 1u << 1,
    COMPUTE = 1u << 2,
    GRAPHICS = VERTEX | PIXEL,
};
}
using RenderShaderStageFlags = uint32_t;

// Bit i set: a sample count of 2^i is supported (bit 0 = 1 sample).
using RenderSampleCounts = uint32_t;
namespace RenderSampleCount {
enum : uint32_t { COUNT_1 = 1, COUNT_2 = 2, COUNT_4 = 4, COUNT_8 = 8, COUNT_16 = 16, COUNT_32 = 32, COUNT_64 = 64 };
}

enum class RenderFilter : uint32_t { NEAREST = 0, LINEAR };
enum class RenderMipmapMode : uint32_t { NEAREST = 0, LINEAR };
enum class RenderTextureAddressMode : uint32_t { WRAP = 0, MIRROR, CLAMP, BORDER, MIRROR_ONCE };
enum class RenderBorderColor : uint32_t { TRANSPARENT_BLACK = 0, OPAQUE_BLACK, OPAQUE_WHITE };
enum class RenderComparisonFunction : uint32_t {
    NEVER = 0,
    LESS,
    EQUAL,
    LESS_EQUAL,
    GREATER,
    NOT_EQUAL,
    GREATER_EQUAL,
    ALWAYS,
};

enum class RenderPrimitiveTopology : uint32_t { POINT_LIST = 0, LINE_LIST, LINE_STRIP, TRIANGLE_LIST, TRIANGLE_STRIP };
enum class RenderCullMode : uint32_t { NONE = 0, FRONT, BACK };

enum class RenderBlend : uint32_t {
    ZERO = 0,
    ONE,
    SRC_COLOR,
    INV_SRC_COLOR,
    SRC_ALPHA,
    INV_SRC_ALPHA,
    DEST_ALPHA,
    INV_DEST_ALPHA,
    DEST_COLOR,
    INV_DEST_COLOR,
    SRC_ALPHA_SAT,
    BLEND_FACTOR,
    INV_BLEND_FACTOR,
    SRC1_COLOR,  // dual-source blending: the pixel program's second output
    INV_SRC1_COLOR,
    SRC1_ALPHA,
    INV_SRC1_ALPHA,
};
enum class RenderBlendOperation : uint32_t { ADD = 0, SUBTRACT, REV_SUBTRACT, MIN, MAX };

namespace RenderColorWriteEnable {
enum : uint8_t { RED = 1, GREEN = 2, BLUE = 4, ALPHA = 8, ALL = 15 };
}

enum class RenderInputSlotClassification : uint32_t { PER_VERTEX_DATA = 0, PER_INSTANCE_DATA };

enum class RenderDescriptorRangeType : uint32_t {
    UNKNOWN = 0,
    CONSTANT_BUFFER,
    FORMATTED_BUFFER,             // read-only typed buffer view
    READ_WRITE_FORMATTED_BUFFER,  // read-write typed buffer view
    TEXTURE,
    READ_WRITE_TEXTURE,
    SAMPLER,
    STRUCTURED_BUFFER,
    READ_WRITE_STRUCTURED_BUFFER,
    BYTE_ADDRESS_BUFFER,
    READ_WRITE_BYTE_ADDRESS_BUFFER,
    ACCELERATION_STRUCTURE,
};

enum class RenderDeviceVendor : uint32_t { UNKNOWN = 0, AMD = 0x1002, NVIDIA = 0x10DE, INTEL = 0x8086 };
enum class RenderDeviceType : uint32_t { UNKNOWN = 0, INTEGRATED, DISCRETE, VIRTUAL, CPU };

// ---------------------------------------------------------------------------
// Plain records

struct RenderRange {
    uint64_t begin = 0;
    uint64_t end = 0;
};

struct RenderRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct RenderBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 1;
};

struct RenderViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

struct RenderColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// A sample position in eighths of a pixel from the pixel's upper-left corner
// (0 to 7 on each axis; 4 is the pixel's centre).
struct RenderSampleLocation {
    int8_t x = 0;
    int8_t y = 0;
};

// Multisampling of a texture or pipeline: the sample count and, when enabled,
// custom sample positions (see RenderSampleLocation for their unit).
struct RenderMultisampling {
    uint32_t sampleCount = 1;
    RenderSampleLocation sampleLocations[16] = {};
    bool sampleLocationsEnabled = false;
};

struct RenderClearValue {
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderColor color;
    float depth = 1.0f;
    uint32_t stencil = 0;
};

struct RenderBufferDesc {
    uint64_t size = 0;
    RenderHeapType heapType = RenderHeapType::DEFAULT;
    RenderBufferFlags flags = RenderBufferFlag::NONE;

    static RenderBufferDesc DefaultBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::DEFAULT, flags};
    }
    static RenderBufferDesc UploadBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::UPLOAD, flags};
    }
    static RenderBufferDesc ReadbackBuffer(uint64_t size, RenderBufferFlags flags = RenderBufferFlag::NONE) {
        return {size, RenderHeapType::READBACK, flags};
    }
};

struct RenderTextureDesc {
    RenderTextureDimension dimension = RenderTextureDimension::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    RenderMultisampling multisampling;
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureFlags flags = RenderTextureFlag::NONE;
    const RenderClearValue* optimizedClearValue = nullptr;  // a hint; may be ignored

    static RenderTextureDesc Texture1D(uint32_t width, uint32_t mipLevels, RenderFormat format,
                                       RenderTextureFlags flags = RenderTextureFlag::NONE) {
        RenderTextureDesc d;
        d.dimension = RenderTextureDimension::TEXTURE_1D;
        d.width = width;
        d.mipLevels = mipLevels;
        d.format = format;
        d.flags = flags;
        return d;
    }
    static RenderTextureDesc Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels, RenderFormat format,
                                       RenderTextureFlags flags = RenderTextureFlag::NONE) {
        RenderTextureDesc d;
        d.dimension = RenderTextureDimension::TEXTURE_2D;
        d.width = width;
        d.height = height;
        d.mipLevels = mipLevels;
        d.format = format;
        d.flags = flags;
        return d;
    }
    static RenderTextureDesc ColorTarget(uint32_t width, uint32_t height, RenderFormat format,
                                         const RenderMultisampling& multisampling = {},
                                         RenderTextureFlags extraFlags = RenderTextureFlag::NONE) {
        RenderTextureDesc d = Texture2D(width, height, 1, format, RenderTextureFlag::RENDER_TARGET | extraFlags);
        d.multisampling = multisampling;
        return d;
    }
    static RenderTextureDesc DepthTarget(uint32_t width, uint32_t height, RenderFormat format,
                                         const RenderMultisampling& multisampling = {}) {
        RenderTextureDesc d = Texture2D(width, height, 1, format, RenderTextureFlag::DEPTH_TARGET);
        d.multisampling = multisampling;
        return d;
    }
};

struct RenderTextureViewDesc {
    RenderFormat format = RenderFormat::UNKNOWN;
    RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
    uint32_t mipLevels = std::numeric_limits<uint32_t>::max();  // all from mipSlice on
    uint32_t mipSlice = 0;

    static RenderTextureViewDesc Texture1D(RenderFormat format,
                                           uint32_t mipLevels = std::numeric_limits<uint32_t>::max()) {
        return {format, RenderTextureViewDimension::TEXTURE_1D, mipLevels, 0};
    }
    static RenderTextureViewDesc Texture2D(RenderFormat format,
                                           uint32_t mipLevels = std::numeric_limits<uint32_t>::max()) {
        return {format, RenderTextureViewDimension::TEXTURE_2D, mipLevels, 0};
    }
};

struct RenderSamplerDesc {
    RenderFilter minFilter = RenderFilter::LINEAR;
    RenderFilter magFilter = RenderFilter::LINEAR;
    RenderMipmapMode mipmapMode = RenderMipmapMode::LINEAR;
    RenderTextureAddressMode addressU = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressV = RenderTextureAddressMode::WRAP;
    RenderTextureAddressMode addressW = RenderTextureAddressMode::WRAP;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 16;
    bool anisotropyEnabled = false;
    bool comparisonEnabled = false;
    RenderComparisonFunction comparisonFunction = RenderComparisonFunction::LESS_EQUAL;
    RenderBorderColor borderColor = RenderBorderColor::OPAQUE_BLACK;
    float minLOD = 0.0f;
    float maxLOD = std::numeric_limits<float>::max();
};

// One range of a descriptor set: `count` descriptors of one kind starting at
// shader binding `binding`. Sampler ranges may name immutable samplers (one per
// descriptor), which are then built into the set's layout.
struct RenderDescriptorRange {
    RenderDescriptorRangeType type = RenderDescriptorRangeType::UNKNOWN;
    uint32_t count = 1;
    uint32_t binding = 0;
    std::vector<const RenderSampler*> immutableSamplers;
};

// A descriptor set's layout. Descriptors are addressed by their descriptor
// index: the number of descriptors of the ranges before theirs plus their
// position inside their range. When `lastRangeIsBoundless` is set, the last
// range's count is its upper bound and `boundlessRangeSize` the number of
// descriptors a set made from this description actually holds.
struct RenderDescriptorSetDesc {
    std::vector<RenderDescriptorRange> descriptorRanges;
    bool lastRangeIsBoundless = false;
    uint32_t boundlessRangeSize = 0;
};

struct RenderPushConstantRange {
    uint32_t index = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    RenderShaderStageFlags stageFlags = RenderShaderStageFlag::NONE;
};

struct RenderPipelineLayoutDesc {
    std::vector<RenderPushConstantRange> pushConstantRanges;
    std::vector<RenderDescriptorSetDesc> descriptorSetDescs;  // in set order
};

struct RenderSpecConstant {
    uint32_t index = 0;
    uint32_t value = 0;
};

struct RenderComputePipelineDesc {
    const RenderPipelineLayout* pipelineLayout = nullptr;
    const RenderShader* computeShader = nullptr;
    std::vector<RenderSpecConstant> specConstants;
    // The group size the program declares; recorded for dispatch arithmetic.
    uint32_t threadGroupSizeX = 1;
    uint32_t threadGroupSizeY = 1;
    uint32_t threadGroupSizeZ = 1;
};

struct RenderBlendDesc {
    bool blendEnabled = false;
    RenderBlend srcBlend = RenderBlend::ONE;
    RenderBlend dstBlend = RenderBlend::ZERO;
    RenderBlendOperation blendOp = RenderBlendOperation::ADD;
    RenderBlend srcBlendAlpha = RenderBlend::ONE;
    RenderBlend dstBlendAlpha = RenderBlend::ZERO;
    RenderBlendOperation blendOpAlpha = RenderBlendOperation::ADD;
    uint8_t renderTargetWriteMask = RenderColorWriteEnable::ALL;

    static RenderBlendDesc Copy() { return {}; }
    // colour = src.a * src + (1 - src.a) * dst; alpha = src.a + (1 - src.a) * dst.a
    static RenderBlendDesc AlphaBlend() {
        RenderBlendDesc d;
        d.blendEnabled = true;
        d.srcBlend = RenderBlend::SRC_ALPHA;
        d.dstBlend = RenderBlend::INV_SRC_ALPHA;
        d.srcBlendAlpha = RenderBlend::ONE;
        d.dstBlendAlpha = RenderBlend::INV_SRC_ALPHA;
        return d;
    }
};

struct RenderInputSlot {
    uint32_t index = 0;
    uint32_t stride = 0;
    RenderInputSlotClassification classification = RenderInputSlotClassification::PER_VERTEX_DATA;
};

// One vertex attribute. The semantic name serves back ends that bind by name;
// SPIR-V programs bind by location.
struct RenderInputElement {
    std::string semanticName;
    uint32_t semanticIndex = 0;
    uint32_t location = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t slotIndex = 0;
    uint32_t alignedByteOffset = 0;
};

struct RenderGraphicsPipelineDesc {
    const RenderPipelineLayout* pipelineLayout = nullptr;
    const RenderShader* vertexShader = nullptr;
    const RenderShader* pixelShader = nullptr;
    RenderPrimitiveTopology primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    RenderCullMode cullMode = RenderCullMode::NONE;
    bool depthClipEnabled = true;
    bool depthEnabled = false;
    bool depthWriteEnabled = false;
    RenderComparisonFunction depthFunction = RenderComparisonFunction::LESS;
    bool alphaToCoverageEnabled = false;
    std::vector<RenderFormat> renderTargetFormats;
    std::vector<RenderBlendDesc> renderTargetBlends;  // one per target; missing entries copy
    RenderFormat depthTargetFormat = RenderFormat::UNKNOWN;
    RenderMultisampling multisampling;
    std::vector<RenderInputSlot> inputSlots;
    std::vector<RenderInputElement> inputElements;
    std::vector<RenderSpecConstant> specConstants;
};

struct RenderBufferReference {
    const RenderBuffer* ref = nullptr;
    uint64_t offset = 0;

    RenderBufferReference() = default;
    RenderBufferReference(const RenderBuffer* buffer, uint64_t bufferOffset = 0) : ref(buffer), offset(bufferOffset) {}
};

struct RenderVertexBufferView {
    RenderBufferReference buffer;
    uint64_t size = 0;
};

struct RenderIndexBufferView {
    RenderBufferReference buffer;
    uint64_t size = 0;
    RenderFormat format = RenderFormat::R32_UINT;  // R16_UINT or R32_UINT
};

// How a structured buffer is seen by a shader: its element stride and the
// first element bound.
struct RenderBufferStructuredView {
    uint32_t structureByteStride = 0;
    uint32_t firstElement = 0;
};

struct RenderBufferBarrier {
    RenderBuffer* buffer = nullptr;
    RenderBufferAccessBits accessBits = RenderBufferAccess::READ;
};

struct RenderTextureBarrier {
    RenderTexture* texture = nullptr;
    RenderTextureLayout layout = RenderTextureLayout::UNKNOWN;
};

// Either a texture subresource or a buffer region laid out as an image (a
// placed footprint: `rowWidth` texels per row, `height` rows per slice).
struct RenderTextureCopyLocation {
    enum class Type : uint32_t { UNKNOWN = 0, SUBRESOURCE, PLACED_FOOTPRINT };

    Type type = Type::UNKNOWN;
    const RenderTexture* texture = nullptr;
    const RenderBuffer* buffer = nullptr;
    uint32_t mipLevel = 0;
    uint32_t arrayIndex = 0;
    uint64_t offset = 0;
    RenderFormat format = RenderFormat::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t rowWidth = 0;

    static RenderTextureCopyLocation Subresource(const RenderTexture* texture, uint32_t mipLevel = 0,
                                                 uint32_t arrayIndex = 0) {
        RenderTextureCopyLocation l;
        l.type = Type::SUBRESOURCE;
        l.texture = texture;
        l.mipLevel = mipLevel;
        l.arrayIndex = arrayIndex;
        return l;
    }
    static RenderTextureCopyLocation PlacedFootprint(const RenderBuffer* buffer, RenderFormat format, uint32_t width,
                                                     uint32_t height, uint32_t depth, uint32_t rowWidth,
                                                     uint64_t offset = 0) {
        RenderTextureCopyLocation l;
        l.type = Type::PLACED_FOOTPRINT;
        l.buffer = buffer;
        l.format = format;
        l.width = width;
        l.height = height;
        l.depth = depth;
        l.rowWidth = rowWidth;
        l.offset = offset;
        return l;
    }
};

struct RenderFramebufferDesc {
    std::vector<const RenderTexture*> colorAttachments;
    const RenderTexture* depthAttachment = nullptr;
    bool depthAttachmentReadOnly = false;
};

// A memory pool: buffers of one heap type placed in blocks of their own.
struct RenderPoolDesc {
    RenderHeapType heapType = RenderHeapType::UPLOAD;
    uint64_t blockSize = 0;  // 0: the back end's default
    bool useLinearAlgorithm = false;
};

// The window a swap chain presents to.
struct RenderWindow {
#if defined(_WIN32)
    void* hwnd = nullptr;
#else
    void* display = nullptr;   // X11 Display*
    unsigned long window = 0;  // X11 Window
#endif
};

struct RenderInterfaceCapabilities {
    RenderShaderFormat shaderFormat = RenderShaderFormat::UNKNOWN;
};

// What a device can do. Every field is reported as the device is: a feature the
// device or this layer lacks is false (or its real limit), never emulated.
struct RenderDeviceCapabilities {
    bool raytracing = false;
    bool sampleLocations = false;     // programmable sample positions
    bool descriptorIndexing = false;  // boundless, partially bound descriptor arrays
    bool scalarBlockLayout = false;
    bool presentWait = false;
    bool displayTiming = false;  // the swap chain reports the display's refresh rate
    bool preferHDR = false;
    bool dualSourceBlending = false;
    bool depthClampControl = false;  // depth clipping can be turned off per pipeline
    bool timestamps = false;
    bool resolveRegion = false;  // resolving a rectangle of a multisampled texture
    uint32_t maxSampledImagesPerStage = 0;
    uint32_t maxResourcesPerStage = 0;  // every descriptor but samplers, of all kinds together
    uint32_t maxStorageImagesPerStage = 0;
    uint32_t maxPushConstantsSize = 0;
    uint32_t queueCount = 0;  // distinct hardware queues command queues are spread over
};

struct RenderDeviceDescription {
    std::string name;
    RenderDeviceVendor vendor = RenderDeviceVendor::UNKNOWN;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
    uint64_t dedicatedVideoMemory = 0;
    RenderDeviceType type = RenderDeviceType::UNKNOWN;
};

}  // namespace prism
