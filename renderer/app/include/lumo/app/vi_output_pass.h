// The last draw of every presented frame: the picture the console's video
// interface would show, already rendered at the internal resolution, drawn
// into the swap chain's image as one full-screen triangle, scaled to fit while
// keeping its aspect ratio, centred, filtered and given the interface's gamma.
// The present queue binds the swap chain's framebuffer, clears it to opaque
// black and moves the source into the shader-read layout before `render`.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "lumo/interpret/vi.h"
#include "prism/prism.h"

namespace Lumo {

class ShaderLibrary;
struct VideoInterfaceDescriptorSet;

struct VIOutputParams {
    prism::RenderDevice* device = nullptr;
    prism::RenderCommandList* commandList = nullptr;
    prism::RenderTexture* sourceTexture = nullptr;
    prism::RenderTextureView* sourceView = nullptr;
    prism::RenderSwapChain* swapChain = nullptr;  // gives the output size
    ShaderLibrary* shaderLibrary = nullptr;
    std::array<float, 4> resScale = {1.0f, 1.0f, 1.0f, 1.0f};  // x and y used
    uint32_t downsample = 1;  // the downsample multiplier when the downsampled copy is the source
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    int32_t filtering = 1;  // 0 nearest, 1 linear, 2 anti-aliased pixel scaling
    VI vi;
    bool useVISize = true;  // clear: the picture is taken as 320 x 240 for fitting
};

// The viewport and scissor that fit the picture into an output of the given
// size, centred, keeping its aspect ratio.
void fitVIToOutput(uint32_t outputWidth, uint32_t outputHeight, const VI& vi, const std::array<float, 4>& resScale,
                   uint32_t downsample, bool useVISize, prism::RenderViewport& viewport, prism::RenderRect& scissor);
void fitVIToSwapChain(const prism::RenderSwapChain* swapChain, const VI& vi, const std::array<float, 4>& resScale,
                      uint32_t downsample, bool useVISize, prism::RenderViewport& viewport, prism::RenderRect& scissor);

class VIOutputPass {
public:
    VIOutputPass();
    ~VIOutputPass();

    // Nearest filtering draws through the library's nearest border sampler,
    // linear and pixel scaling through its linear one. The sampler is fixed
    // in the set's layout, so the set is made again when it changes.
    void render(const VIOutputParams& params);

    // The set the last draw bound and the sampler it was made with.
    const VideoInterfaceDescriptorSet* descriptorSet() const { return set.get(); }
    const prism::RenderSampler* descriptorSampler() const { return sampler; }

private:
    std::unique_ptr<VideoInterfaceDescriptorSet> set;
    const prism::RenderSampler* sampler = nullptr;
};

}  // namespace Lumo
