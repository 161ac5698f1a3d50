#include "lumo/render/shader_library.h"

#include "lumo/shaders/stored_programs.h"
#include "prism/descriptor_set_builder.h"

namespace Lumo {

namespace shader_library_detail {

// The raster programs' push constants (see raster.vert).
constexpr uint32_t rasterParamsSize = 80;
constexpr uint32_t rspProcessParamsSize = 16;
constexpr uint32_t videoInterfaceParamsSize = 16;

std::unique_ptr<prism::RenderShader> makeShader(prism::RenderDevice* device, const uint32_t* words, size_t size,
                                                const char* entry) {
    return device->createShader(words, size, entry, prism::RenderShaderFormat::SPIRV);
}

}  // namespace shader_library_detail

ShaderLibrary::ShaderLibrary(prism::RenderDevice* device) : device(device) {
    using namespace shader_library_detail;
    namespace S = Lumo::Shaders;

    prism::RenderDescriptorSetBuilder rsp;
    for (uint32_t b = 0; b < rspProcessBindingCount; b++) {
        if (b >= 12) {
            rsp.addReadWriteStructuredBuffer(b);
        } else {
            rsp.addStructuredBuffer(b);
        }
    }
    rspProcessSetDesc = std::make_unique<prism::RenderDescriptorSetDesc>(rsp.desc());
    prism::RenderPipelineLayoutDesc rspLayout;
    rspLayout.pushConstantRanges.push_back({0, 0, rspProcessParamsSize, prism::RenderShaderStageFlag::COMPUTE});
    rspLayout.descriptorSetDescs.push_back(*rspProcessSetDesc);
    rspProcessLayout = device->createPipelineLayout(rspLayout);
    rspProcessShader = makeShader(device, S::rspProcessCSSPIRV, S::rspProcessCSSPIRVSize, "CSMain");
    prism::RenderComputePipelineDesc computeDesc;
    computeDesc.pipelineLayout = rspProcessLayout.get();
    computeDesc.computeShader = rspProcessShader.get();
    computeDesc.threadGroupSizeX = 64;
    rspProcess = device->createComputePipeline(computeDesc);

    prism::RenderDescriptorSetBuilder raster;
    raster.addStructuredBuffer(0);
    raster.addStructuredBuffer(1);
    rasterSetDesc = std::make_unique<prism::RenderDescriptorSetDesc>(raster.desc());
    prism::RenderPipelineLayoutDesc rasterLayoutDesc;
    rasterLayoutDesc.pushConstantRanges.push_back({0, 0, rasterParamsSize, prism::RenderShaderStageFlag::GRAPHICS});
    rasterLayoutDesc.descriptorSetDescs.push_back(*rasterSetDesc);
    rasterLayout = device->createPipelineLayout(rasterLayoutDesc);
    rasterVertexShader = makeShader(device, S::rasterVSSPIRV, S::rasterVSSPIRVSize, "VSMain");
    rasterPixelShader = makeShader(device, S::rasterPSSPIRV, S::rasterPSSPIRVSize, "PSMain");

    prism::RenderSamplerDesc samplerDesc;
    samplerDesc.minFilter = samplerDesc.magFilter = prism::RenderFilter::NEAREST;
    samplerDesc.mipmapMode = prism::RenderMipmapMode::NEAREST;
    samplerDesc.addressU = samplerDesc.addressV = samplerDesc.addressW = prism::RenderTextureAddressMode::CLAMP;
    nearestSampler = device->createSampler(samplerDesc);
    prism::RenderDescriptorSetBuilder video;
    video.addTexture(0);
    video.addImmutableSampler(1, nearestSampler.get());
    videoInterfaceSetDesc = std::make_unique<prism::RenderDescriptorSetDesc>(video.desc());
    prism::RenderPipelineLayoutDesc videoLayoutDesc;
    videoLayoutDesc.pushConstantRanges.push_back({0, 0, videoInterfaceParamsSize, prism::RenderShaderStageFlag::PIXEL});
    videoLayoutDesc.descriptorSetDescs.push_back(*videoInterfaceSetDesc);
    videoInterfaceLayout = device->createPipelineLayout(videoLayoutDesc);
    fullScreenShader = makeShader(device, S::fullScreenVSSPIRV, S::fullScreenVSSPIRVSize, "VSMain");
    videoInterfaceShader =
        makeShader(device, S::videoInterfaceNearestPSSPIRV, S::videoInterfaceNearestPSSPIRVSize, "PSMain");
}

ShaderLibrary::~ShaderLibrary() = default;

const prism::RenderPipeline* ShaderLibrary::rasterPipeline(bool depthTest, bool depthWrite) {
    std::unique_ptr<prism::RenderPipeline>& slot = rasterPipelines[(depthTest ? 1 : 0) | (depthWrite ? 2 : 0)];
    if (slot == nullptr) {
        prism::RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = rasterLayout.get();
        desc.vertexShader = rasterVertexShader.get();
        desc.pixelShader = rasterPixelShader.get();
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

const prism::RenderPipeline* ShaderLibrary::videoInterfacePipeline(prism::RenderFormat format) {
    std::unique_ptr<prism::RenderPipeline>& slot = videoInterfacePipelines[format];
    if (slot == nullptr) {
        prism::RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = videoInterfaceLayout.get();
        desc.vertexShader = fullScreenShader.get();
        desc.pixelShader = videoInterfaceShader.get();
        desc.renderTargetFormats = {format};
        slot = device->createGraphicsPipeline(desc);
    }
    return slot.get();
}

}  // namespace Lumo
