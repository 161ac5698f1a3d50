#include "lumo/app/vi_output_pass.h"

#include <cmath>

#include "lumo/render/shader_library.h"

namespace Lumo {

void fitVIToOutput(uint32_t outputWidth, uint32_t outputHeight, const VI& vi, const std::array<float, 4>& resScale,
                   uint32_t downsample, bool useVISize, prism::RenderViewport& viewport, prism::RenderRect& scissor) {
    float c[2] = {320.0f, 240.0f};
    if (useVISize) {
        const VIOutputSize size = vi.outputSize();
        c[0] = static_cast<float>(size.width);
        c[1] = static_cast<float>(size.height);
    }
    const float divisor = static_cast<float>(downsample);
    const float d[2] = {resScale[0] * c[0] / divisor, resScale[1] * c[1] / divisor};
    const float s[2] = {static_cast<float>(outputWidth), static_cast<float>(outputHeight)};
    const float f = (d[0] / d[1] < s[0] / s[1]) ? s[1] / d[1] : s[0] / d[0];
    // The whole picture is shown: its corners (0, 0) and d mapped by
    // p -> (p - d / 2) * f + s / 2.
    const float x0 = (0.0f - d[0] / 2.0f) * f + s[0] / 2.0f;
    const float y0 = (0.0f - d[1] / 2.0f) * f + s[1] / 2.0f;
    const float x1 = (d[0] - d[0] / 2.0f) * f + s[0] / 2.0f;
    const float y1 = (d[1] - d[1] / 2.0f) * f + s[1] / 2.0f;
    viewport = {x0, y0, x1 - x0, y1 - y0, 0.0f, 1.0f};
    scissor = {static_cast<int32_t>(std::lroundf(x0)), static_cast<int32_t>(std::lroundf(y0)),
               static_cast<int32_t>(std::lroundf(x1)), static_cast<int32_t>(std::lroundf(y1))};
}

void fitVIToSwapChain(const prism::RenderSwapChain* swapChain, const VI& vi, const std::array<float, 4>& resScale,
                      uint32_t downsample, bool useVISize, prism::RenderViewport& viewport,
                      prism::RenderRect& scissor) {
    fitVIToOutput(swapChain->getWidth(), swapChain->getHeight(), vi, resScale, downsample, useVISize, viewport,
                  scissor);
}

VIOutputPass::VIOutputPass() = default;
VIOutputPass::~VIOutputPass() = default;

void VIOutputPass::render(const VIOutputParams& params) {
    ShaderLibrary& library = *params.shaderLibrary;
    prism::RenderCommandList& list = *params.commandList;
    const LibraryPipeline* pipeline = &library.videoInterfaceLinear;
    const prism::RenderSampler* chosen = library.linearSamplers.borderBorder.get();
    if (params.filtering == 0) {
        pipeline = &library.videoInterfaceNearest;
        chosen = library.nearestSamplers.borderBorder.get();
    } else if (params.filtering == 2) {
        pipeline = &library.videoInterfacePixel;
    }
    if (set == nullptr || sampler != chosen) {
        set = std::make_unique<VideoInterfaceDescriptorSet>(chosen, params.device);
        sampler = chosen;
    }
    set->set->setTexture(set->gInput, params.sourceTexture, prism::RenderTextureLayout::SHADER_READ, params.sourceView);

    prism::RenderViewport viewport;
    prism::RenderRect scissor;
    fitVIToSwapChain(params.swapChain, params.vi, params.resScale, params.downsample, params.useVISize, viewport,
                     scissor);
    list.setViewports(viewport);
    list.setScissors(scissor);
    list.setPipeline(pipeline->pipeline.get());
    list.setGraphicsPipelineLayout(pipeline->layout.get());
    list.setGraphicsDescriptorSet(set->set.get(), 0);

    // The picture's size in source pixels comes from the interface's own
    // output size whether or not it was used for fitting.
    const VIOutputSize size = params.vi.outputSize();
    const float divisor = static_cast<float>(params.downsample);
    const VideoInterfaceCB push{{params.resScale[0] * static_cast<float>(size.width) / divisor,
                                 params.resScale[1] * static_cast<float>(size.height) / divisor},
                                {static_cast<float>(params.sourceWidth), static_cast<float>(params.sourceHeight)},
                                params.vi.gamma()};
    list.setGraphicsPushConstants(0, &push);
    list.drawInstanced(3, 1, 0, 0);
}

}  // namespace Lumo
