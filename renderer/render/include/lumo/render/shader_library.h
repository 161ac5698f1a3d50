// The renderer's stored GPU programs made into pipelines once per device:
// the vertex transform, the raster pipelines (one per depth mode) and the
// video-interface pass per output format.
#pragma once

#include <map>
#include <memory>

#include "prism/prism.h"

namespace Lumo {

class ShaderLibrary {
public:
    // Formats of the render targets the raster pipelines draw into.
    static constexpr prism::RenderFormat colorFormat = prism::RenderFormat::R8G8B8A8_UNORM;
    static constexpr prism::RenderFormat depthFormat = prism::RenderFormat::D32_FLOAT;
    // Bindings of the vertex transform's set (see rsp_process.comp).
    static constexpr uint32_t rspProcessBindingCount = 15;

    explicit ShaderLibrary(prism::RenderDevice* device);
    ~ShaderLibrary();

    // The raster pipeline with depth test and depth write as given.
    const prism::RenderPipeline* rasterPipeline(bool depthTest, bool depthWrite);
    // The video-interface pipeline drawing into targets of `format`.
    const prism::RenderPipeline* videoInterfacePipeline(prism::RenderFormat format);

    bool highColor = false;
    bool hardwareResolve = false;

    prism::RenderDevice* device;
    std::unique_ptr<prism::RenderDescriptorSetDesc> rspProcessSetDesc;
    std::unique_ptr<prism::RenderPipelineLayout> rspProcessLayout;
    std::unique_ptr<prism::RenderPipeline> rspProcess;
    std::unique_ptr<prism::RenderDescriptorSetDesc> rasterSetDesc;
    std::unique_ptr<prism::RenderPipelineLayout> rasterLayout;
    std::unique_ptr<prism::RenderDescriptorSetDesc> videoInterfaceSetDesc;
    std::unique_ptr<prism::RenderPipelineLayout> videoInterfaceLayout;
    std::unique_ptr<prism::RenderSampler> nearestSampler;

private:
    std::unique_ptr<prism::RenderShader> rspProcessShader;
    std::unique_ptr<prism::RenderShader> rasterVertexShader;
    std::unique_ptr<prism::RenderShader> rasterPixelShader;
    std::unique_ptr<prism::RenderShader> fullScreenShader;
    std::unique_ptr<prism::RenderShader> videoInterfaceShader;
    std::unique_ptr<prism::RenderPipeline> rasterPipelines[4];
    std::map<prism::RenderFormat, std::unique_ptr<prism::RenderPipeline>> videoInterfacePipelines;
};

}  // namespace Lumo
