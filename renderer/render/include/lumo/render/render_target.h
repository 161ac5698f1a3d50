// A GPU image standing for one of the game's framebuffers in RDRAM: a colour
// or a depth image at the output resolution (the console's size times the
// resolution scale, multisampled when asked), with its single-sample resolved
// copy, the dummy colour attachment of a depth target and its framebuffer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "prism/prism.h"

namespace Lumo {

class RenderWorker;
class ShaderLibrary;
struct PooledTexture;
struct FbWriteTextureDescriptorSet;
struct TextureCopyDescriptorSet;
struct TextureDecodeDescriptorSet;

inline constexpr uint32_t renderTargetUsageColor = 1;
inline constexpr uint32_t renderTargetUsageDepth = 2;

// Which framebuffer a target stands for (16 bytes, hashed whole).
struct RenderTargetKey {
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t siz = 0;    // pixel size code: 0 4-bit, 1 8-bit, 2 16-bit, 3 32-bit
    uint32_t usage = 0;  // 1 colour, 2 depth, 0 none

    RenderTargetKey() = default;
    RenderTargetKey(uint32_t address, uint32_t width, uint32_t siz, uint32_t usage)
        : address(address), width(width), siz(siz), usage(usage) {}

    bool isNull() const { return width == 0 || usage == 0; }
    // XXH3-64 of the 16 bytes.
    uint64_t hash() const;
};
static_assert(sizeof(RenderTargetKey) == 16);

class RenderTarget {
public:
    RenderTarget(uint32_t address, uint32_t usage, const prism::RenderMultisampling& multisampling, bool usesHDR);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False when the images are already at least this large; else makes them
    // again at the larger of the current and the requested size in each
    // dimension (contents are lost) and returns true.
    bool resize(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight);
    void setupColor(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight);
    void setupDepth(RenderWorker* worker, uint32_t newWidth, uint32_t newHeight);
    void setupColorFramebuffer(RenderWorker* worker);
    void setupDepthFramebuffer(RenderWorker* worker);
    void setupDummy(RenderWorker* worker);
    void releaseTextures();

    // Clears the whole colour image to (0, 0, 0, 1) or the depth to 1.
    void clearColor(RenderWorker* worker);
    void clearDepth(RenderWorker* worker);
    // Brings the resolved image up to date when the main image has pixels it
    // lacks.
    // Draws the pixels the pooled texture's change mask marks over the target
    // at the smaller of the two scales, centred along the other axis, from
    // row `rowStart` on; the rest keep their rendered values.
    void copyFromTexture(RenderWorker* worker, PooledTexture& pooled, uint32_t n64Width, uint32_t n64Height,
                         uint32_t rowStart, ShaderLibrary* library);
    // The library's hardwareResolve picks the GPU's resolve, else the
    // library's resolve program draws the samples' average (a null library
    // means the GPU's resolve).
    void resolveTarget(RenderWorker* worker, ShaderLibrary* library);
    // Resolves the rectangle (0, 0, the smaller widths and heights) of a
    // multisampled source into this target's image and takes over its scale.
    void resolveFromTarget(RenderWorker* worker, RenderTarget* src, ShaderLibrary* library);
    // Draws the set's multisampled image over (x, y, w, h) of the resolved
    // image, or of the main image when there is none.
    void resolveWithShader(RenderWorker* worker, TextureCopyDescriptorSet* descriptorSet, int32_t x, int32_t y,
                           int32_t w, int32_t h, ShaderLibrary* library);
    // Reinterprets a depth source as this colour target or a colour source as
    // this depth target, through the console's words, over (x, y, w, h) in
    // target pixels; each sample of a multisampled source goes to the same
    // sample of this target (of the same sample count).
    void copyFromTarget(RenderWorker* worker, RenderTarget* src, int32_t x, int32_t y, int32_t w, int32_t h,
                        ShaderLibrary* library);
    void markForResolve() { resolveNeeded = true; }
    // Resolves if needed, then fills downsampledTexture (in the target's
    // colour format) with the averages of downsampleMultiplier-sized blocks
    // of the resolved image.
    void downsampleTarget(RenderWorker* worker, ShaderLibrary* library);
    bool isNull() const { return texture == nullptr; }
    bool isDepth() const { return usage == renderTargetUsageDepth; }

    prism::RenderTexture* getResolvedTexture() const {
        return resolvedTexture != nullptr ? resolvedTexture.get() : texture.get();
    }
    prism::RenderTextureView* getResolvedTextureView() const {
        return resolvedTextureView != nullptr ? resolvedTextureView.get() : textureView.get();
    }

    static prism::RenderFormat colorBufferFormat(bool usesHDR) {
        return usesHDR ? prism::RenderFormat::R16G16B16A16_UNORM : prism::RenderFormat::R8G8B8A8_UNORM;
    }
    static prism::RenderFormat depthBufferFormat() { return prism::RenderFormat::D32_FLOAT; }

    // The scale with its horizontal part adjusted so that the console width
    // becomes an even number of pixels (1 to 16384).
    static std::array<float, 2> fixResolutionScale(uint32_t width, std::array<float, 2> scale);
    struct ScaledSize {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t misalignX = 0;
    };
    // The target size of a console image at the scale, each side 1 to 16384,
    // and the horizontal alignment offset of the scaled image.
    static ScaledSize computeScaledSize(uint32_t width, uint32_t height, std::array<float, 2> scale);

    std::unique_ptr<prism::RenderTexture> texture;
    std::unique_ptr<prism::RenderTexture> resolvedTexture;
    std::unique_ptr<prism::RenderTextureView> textureView;
    std::unique_ptr<prism::RenderTextureView> resolvedTextureView;
    std::unique_ptr<prism::RenderTexture> dummyTexture;
    std::unique_ptr<prism::RenderFramebuffer> textureFramebuffer;
    // resolvedTexture as the only colour attachment (the shader resolve).
    std::unique_ptr<prism::RenderFramebuffer> resolvedFramebuffer;
    // texture as the input of a reinterpretation, of the shader resolve, and
    // the resolved image as the input of tile copies; each made on first use.
    std::unique_ptr<TextureCopyDescriptorSet> targetCopyDescriptorSet;
    std::unique_ptr<TextureCopyDescriptorSet> tileCopyDescriptorSet;
    std::unique_ptr<TextureCopyDescriptorSet> resolveDescriptorSet;
    // The resolved image as the input of read-backs; made on first use.
    std::unique_ptr<FbWriteTextureDescriptorSet> readbackDescriptorSet;
    // The image at the target size divided by downsampledMultiplier (0 when
    // there is none) and the set that fills it.
    std::unique_ptr<prism::RenderTexture> downsampledTexture;
    std::unique_ptr<TextureDecodeDescriptorSet> downsampleDescriptorSet;
    uint32_t downsampledMultiplier = 0;
    prism::RenderMultisampling multisampling;
    prism::RenderFormat format = prism::RenderFormat::UNKNOWN;
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t textureRevision = 0;
    uint32_t usage = 0;
    std::array<float, 2> resolutionScale = {1.0f, 1.0f};
    uint32_t downsampleMultiplier = 1;
    uint32_t misalignX = 0;
    uint32_t invMisalignX = 0;
    bool resolveNeeded = false;
    bool usesHDR = false;
};

}  // namespace Lumo
