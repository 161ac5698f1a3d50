// A render device that makes nothing: a base for fakes that only report a
// description, capabilities and supported sample counts. Users link a target
// that carries prism's headers.
#pragma once

#include <memory>

#include "prism/prism.h"

namespace testkit {

class NullRenderDevice : public prism::RenderDevice {
public:
    std::unique_ptr<prism::RenderCommandQueue> createCommandQueue(prism::RenderCommandListType) override { return {}; }
    std::unique_ptr<prism::RenderBuffer> createBuffer(const prism::RenderBufferDesc&) override { return {}; }
    std::unique_ptr<prism::RenderTexture> createTexture(const prism::RenderTextureDesc&) override { return {}; }
    std::unique_ptr<prism::RenderSampler> createSampler(const prism::RenderSamplerDesc&) override { return {}; }
    std::unique_ptr<prism::RenderShader> createShader(const void*, uint64_t, const char*,
                                                      prism::RenderShaderFormat) override {
        return {};
    }
    std::unique_ptr<prism::RenderPipelineLayout> createPipelineLayout(const prism::RenderPipelineLayoutDesc&) override {
        return {};
    }
    std::unique_ptr<prism::RenderPipeline> createComputePipeline(const prism::RenderComputePipelineDesc&) override {
        return {};
    }
    std::unique_ptr<prism::RenderPipeline> createGraphicsPipeline(const prism::RenderGraphicsPipelineDesc&) override {
        return {};
    }
    std::unique_ptr<prism::RenderDescriptorSet> createDescriptorSet(const prism::RenderDescriptorSetDesc&) override {
        return {};
    }
    std::unique_ptr<prism::RenderFramebuffer> createFramebuffer(const prism::RenderFramebufferDesc&) override {
        return {};
    }
    std::unique_ptr<prism::RenderCommandFence> createCommandFence() override { return {}; }
    std::unique_ptr<prism::RenderCommandSemaphore> createCommandSemaphore() override { return {}; }
    std::unique_ptr<prism::RenderQueryPool> createQueryPool(uint32_t) override { return {}; }
    std::unique_ptr<prism::RenderPool> createPool(const prism::RenderPoolDesc&) override { return {}; }
    const prism::RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
    const prism::RenderDeviceDescription& getDescription() const override { return description; }
    prism::RenderSampleCounts getSampleCountsSupported(prism::RenderFormat) const override { return sampleCounts; }
    void waitIdle() const override {}

    prism::RenderDeviceCapabilities capabilities;
    prism::RenderDeviceDescription description;
    prism::RenderSampleCounts sampleCounts = 1;  // bit n: 2^n samples
};

}  // namespace testkit
