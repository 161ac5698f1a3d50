// Compute and graphics pipelines, and framebuffers (attachment sets for
// dynamic rendering).
#include <algorithm>

#include "backend.h"

namespace prism::vulkan {

namespace pipelines_detail {

struct Specialization {
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> data;
    VkSpecializationInfo info = {};

    explicit Specialization(const std::vector<RenderSpecConstant>& constants) {
        for (size_t i = 0; i < constants.size(); ++i) {
            entries.push_back({constants[i].index, static_cast<uint32_t>(i * sizeof(uint32_t)), sizeof(uint32_t)});
            data.push_back(constants[i].value);
        }
        info.mapEntryCount = static_cast<uint32_t>(entries.size());
        info.pMapEntries = entries.data();
        info.dataSize = data.size() * sizeof(uint32_t);
        info.pData = data.data();
    }
    const VkSpecializationInfo* get() const { return entries.empty() ? nullptr : &info; }
};

VkPrimitiveTopology toVk(RenderPrimitiveTopology topology) {
    switch (topology) {
        case RenderPrimitiveTopology::POINT_LIST: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
        case RenderPrimitiveTopology::LINE_LIST: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
        case RenderPrimitiveTopology::LINE_STRIP: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
        case RenderPrimitiveTopology::TRIANGLE_LIST: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        case RenderPrimitiveTopology::TRIANGLE_STRIP: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    }
    return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
}

bool usesSecondSource(RenderBlend blend) {
    return blend == RenderBlend::SRC1_COLOR || blend == RenderBlend::INV_SRC1_COLOR ||
           blend == RenderBlend::SRC1_ALPHA || blend == RenderBlend::INV_SRC1_ALPHA;
}

}  // namespace pipelines_detail

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc& desc) {
    if (desc.pipelineLayout == nullptr || desc.computeShader == nullptr) {
        reportError("a compute pipeline needs a layout and a program");
        return nullptr;
    }
    const auto* shader = static_cast<const VulkanShader*>(desc.computeShader);
    pipelines_detail::Specialization specialization(desc.specConstants);
    VkComputePipelineCreateInfo info = {VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = shader->module;
    info.stage.pName = shader->entryPointName.c_str();
    info.stage.pSpecializationInfo = specialization.get();
    info.layout = static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->layout;
    auto pipeline = std::make_unique<VulkanPipeline>();
    pipeline->device = this;
    pipeline->bindPoint = VK_PIPELINE_BIND_POINT_COMPUTE;
    const VkResult result = vk.vkCreateComputePipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->pipeline);
    if (result != VK_SUCCESS) {
        reportError("vkCreateComputePipelines failed (%s)", resultName(result));
        pipeline->pipeline = VK_NULL_HANDLE;
        return nullptr;
    }
    return pipeline;
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) {
    using namespace pipelines_detail;
    if (desc.pipelineLayout == nullptr || desc.vertexShader == nullptr) {
        reportError("a graphics pipeline needs a layout and a vertex program");
        return nullptr;
    }
    if (desc.multisampling.sampleLocationsEnabled) {
        reportError("custom sample positions are not available on this device");
        return nullptr;
    }
    if (!desc.depthClipEnabled && !depthClampEnabled) {
        reportError("the device cannot turn depth clipping off");
        return nullptr;
    }
    const VkSampleCountFlagBits samples = toVkSamples(desc.multisampling.sampleCount);
    if (samples == 0) {
        reportError("%u samples is not a sample count", desc.multisampling.sampleCount);
        return nullptr;
    }
    const uint32_t targetCount = static_cast<uint32_t>(desc.renderTargetFormats.size());
    std::vector<VkFormat> colorFormats;
    std::vector<VkPipelineColorBlendAttachmentState> blendStates;
    bool dualSource = false;
    for (uint32_t i = 0; i < targetCount; ++i) {
        colorFormats.push_back(vulkan::toVk(desc.renderTargetFormats[i]));
        const RenderBlendDesc blend =
            i < desc.renderTargetBlends.size() ? desc.renderTargetBlends[i] : RenderBlendDesc{};
        VkPipelineColorBlendAttachmentState state = {};
        state.blendEnable = blend.blendEnabled;
        state.srcColorBlendFactor = vulkan::toVk(blend.srcBlend);
        state.dstColorBlendFactor = vulkan::toVk(blend.dstBlend);
        state.colorBlendOp = vulkan::toVk(blend.blendOp);
        state.srcAlphaBlendFactor = vulkan::toVk(blend.srcBlendAlpha);
        state.dstAlphaBlendFactor = vulkan::toVk(blend.dstBlendAlpha);
        state.alphaBlendOp = vulkan::toVk(blend.blendOpAlpha);
        state.colorWriteMask = blend.renderTargetWriteMask & 0xF;
        blendStates.push_back(state);
        if (blend.blendEnabled && (usesSecondSource(blend.srcBlend) || usesSecondSource(blend.dstBlend) ||
                                   usesSecondSource(blend.srcBlendAlpha) || usesSecondSource(blend.dstBlendAlpha))) {
            dualSource = true;
        }
    }
    if (dualSource && (!capabilities_.dualSourceBlending || targetCount != 1)) {
        reportError("dual-source blending needs the device's support and exactly one target");
        return nullptr;
    }

    pipelines_detail::Specialization specialization(desc.specConstants);
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    const auto* vertexShader = static_cast<const VulkanShader*>(desc.vertexShader);
    VkPipelineShaderStageCreateInfo stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stage.stage = VK_SHADER_STAGE_VERTEX_BIT;
    stage.module = vertexShader->module;
    stage.pName = vertexShader->entryPointName.c_str();
    stage.pSpecializationInfo = specialization.get();
    stages.push_back(stage);
    if (desc.pixelShader != nullptr) {
        const auto* pixelShader = static_cast<const VulkanShader*>(desc.pixelShader);
        stage.stage = VK_SHADER_STAGE_FRAGMENT_BIT;
        stage.module = pixelShader->module;
        stage.pName = pixelShader->entryPointName.c_str();
        stages.push_back(stage);
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    for (const RenderInputSlot& slot : desc.inputSlots) {
        bindings.push_back({slot.index, slot.stride,
                            slot.classification == RenderInputSlotClassification::PER_INSTANCE_DATA
                                ? VK_VERTEX_INPUT_RATE_INSTANCE
                                : VK_VERTEX_INPUT_RATE_VERTEX});
    }
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (const RenderInputElement& element : desc.inputElements) {
        attributes.push_back(
            {element.location, element.slotIndex, vulkan::toVk(element.format), element.alignedByteOffset});
    }
    VkPipelineVertexInputStateCreateInfo vertexInput = {VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo inputAssembly = {
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    inputAssembly.topology = pipelines_detail::toVk(desc.primitiveTopology);

    VkPipelineViewportStateCreateInfo viewport = {VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    VkPipelineRasterizationStateCreateInfo rasterization = {VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // Without clipping, depth is clamped to the viewport's range, as on the
    // other back end.
    rasterization.depthClampEnable = !desc.depthClipEnabled;
    rasterization.polygonMode = VK_POLYGON_MODE_FILL;
    rasterization.cullMode = desc.cullMode == RenderCullMode::FRONT  ? VK_CULL_MODE_FRONT_BIT
                             : desc.cullMode == RenderCullMode::BACK ? VK_CULL_MODE_BACK_BIT
                                                                     : VK_CULL_MODE_NONE;
    // Orientation is judged on screen with y going down, clockwise in front.
    rasterization.frontFace = VK_FRONT_FACE_CLOCKWISE;
    rasterization.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample = {VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = samples;
    multisample.alphaToCoverageEnable = desc.alphaToCoverageEnabled;

    VkPipelineDepthStencilStateCreateInfo depthStencil = {VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depthStencil.depthTestEnable = desc.depthEnabled;
    depthStencil.depthWriteEnable = desc.depthEnabled && desc.depthWriteEnabled;
    depthStencil.depthCompareOp = vulkan::toVk(desc.depthFunction);

    VkPipelineColorBlendStateCreateInfo colorBlend = {VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colorBlend.attachmentCount = targetCount;
    colorBlend.pAttachments = blendStates.data();

    const VkDynamicState dynamicStates[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    VkPipelineRenderingCreateInfo rendering = {VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = targetCount;
    rendering.pColorAttachmentFormats = colorFormats.data();
    rendering.depthAttachmentFormat = vulkan::toVk(desc.depthTargetFormat);

    VkGraphicsPipelineCreateInfo info = {VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.pNext = &rendering;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterization;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamic;
    info.layout = static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->layout;
    auto pipeline = std::make_unique<VulkanPipeline>();
    pipeline->device = this;
    pipeline->bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    const VkResult result =
        vk.vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline->pipeline);
    if (result != VK_SUCCESS) {
        reportError("vkCreateGraphicsPipelines failed (%s)", resultName(result));
        pipeline->pipeline = VK_NULL_HANDLE;
        return nullptr;
    }
    return pipeline;
}

VulkanPipeline::~VulkanPipeline() {
    if (pipeline != VK_NULL_HANDLE) {
        device->vk.vkDestroyPipeline(device->device, pipeline, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Framebuffers

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc& desc) {
    if (desc.colorAttachments.empty() && desc.depthAttachment == nullptr) {
        reportError("a framebuffer needs an attachment");
        return nullptr;
    }
    auto framebuffer = std::make_unique<VulkanFramebuffer>();
    framebuffer->device = this;
    framebuffer->depthReadOnly = desc.depthAttachmentReadOnly;
    framebuffer->width = UINT32_MAX;
    framebuffer->height = UINT32_MAX;
    auto attach = [&](const RenderTexture* attachment) -> VkImageView {
        const auto* texture = static_cast<const VulkanTexture*>(attachment);
        framebuffer->width = std::min(framebuffer->width, texture->desc.width);
        framebuffer->height = std::min(framebuffer->height, texture->desc.height);
        return texture->makeView(texture->format, VK_IMAGE_VIEW_TYPE_2D, 0, 1);
    };
    for (const RenderTexture* attachment : desc.colorAttachments) {
        if (attachment == nullptr) {
            reportError("a framebuffer's colour attachment is missing");
            return nullptr;
        }
        framebuffer->colorTextures.push_back(static_cast<const VulkanTexture*>(attachment));
        framebuffer->colorViews.push_back(attach(attachment));
        if (framebuffer->colorViews.back() == VK_NULL_HANDLE) {
            return nullptr;
        }
    }
    if (desc.depthAttachment != nullptr) {
        framebuffer->depthTexture = static_cast<const VulkanTexture*>(desc.depthAttachment);
        framebuffer->depthView = attach(desc.depthAttachment);
        if (framebuffer->depthView == VK_NULL_HANDLE) {
            return nullptr;
        }
    }
    return framebuffer;
}

VulkanFramebuffer::~VulkanFramebuffer() {
    for (VkImageView view : colorViews) {
        if (view != VK_NULL_HANDLE) {
            device->vk.vkDestroyImageView(device->device, view, nullptr);
        }
    }
    if (depthView != VK_NULL_HANDLE) {
        device->vk.vkDestroyImageView(device->device, depthView, nullptr);
    }
}

}  // namespace prism::vulkan
