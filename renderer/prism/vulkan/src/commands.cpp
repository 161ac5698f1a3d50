// Queues, command lists, fences, semaphores and query pools.
#include <algorithm>

#include "backend.h"

namespace prism::vulkan {

// ---------------------------------------------------------------------------
// Queues

std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList(RenderCommandListType listType) {
    VkCommandPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.queueFamilyIndex = device->queueFamily;
    auto list = std::make_unique<VulkanCommandList>();
    list->device = device;
    list->type = listType == RenderCommandListType::UNKNOWN ? type : listType;
    // A pool per list lets each list be recorded on its own thread.
    VkResult result = device->vk.vkCreateCommandPool(device->device, &poolInfo, nullptr, &list->pool);
    if (result != VK_SUCCESS) {
        reportError("vkCreateCommandPool failed (%s)", resultName(result));
        list->pool = VK_NULL_HANDLE;
        return nullptr;
    }
    VkCommandBufferAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocateInfo.commandPool = list->pool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    result = device->vk.vkAllocateCommandBuffers(device->device, &allocateInfo, &list->commandBuffer);
    if (result != VK_SUCCESS) {
        reportError("vkAllocateCommandBuffers failed (%s)", resultName(result));
        return nullptr;
    }
    return list;
}

bool VulkanCommandQueue::executeCommandLists(std::span<const RenderCommandList* const> commandLists,
                                             std::span<RenderCommandSemaphore* const> waitSemaphores,
                                             std::span<RenderCommandSemaphore* const> signalSemaphores,
                                             RenderCommandFence* signalFence) {
    auto* fence = static_cast<VulkanCommandFence*>(signalFence);
    std::vector<VkCommandBuffer> buffers;
    for (const RenderCommandList* list : commandLists) {
        const auto* vulkanList = static_cast<const VulkanCommandList*>(list);
        if (!vulkanList->executable.load()) {
            reportError("a command list that was not ended cannot be executed");
            if (fence != nullptr) {
                fence->missedSignal.store(true);
            }
            return false;
        }
        buffers.push_back(vulkanList->commandBuffer);
    }
    std::vector<VkSemaphore> waits;
    std::vector<VkPipelineStageFlags> waitStages;
    for (RenderCommandSemaphore* semaphore : waitSemaphores) {
        waits.push_back(static_cast<VulkanCommandSemaphore*>(semaphore)->semaphore);
        waitStages.push_back(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT);
    }
    std::vector<VkSemaphore> signals;
    std::vector<uint64_t> signalValues;
    for (RenderCommandSemaphore* semaphore : signalSemaphores) {
        signals.push_back(static_cast<VulkanCommandSemaphore*>(semaphore)->semaphore);
        signalValues.push_back(0);
    }
    std::unique_lock<std::mutex> fenceLock;
    if (fence != nullptr) {
        // The value and the submission that signals it must keep their order
        // against other submissions that signal the same fence.
        fenceLock = std::unique_lock<std::mutex>(fence->mutex);
        signals.push_back(fence->timeline);
        signalValues.push_back(fence->lastSignaled.load() + 1);
    }
    VkTimelineSemaphoreSubmitInfo timelineInfo = {VK_STRUCTURE_TYPE_TIMELINE_SEMAPHORE_SUBMIT_INFO};
    timelineInfo.signalSemaphoreValueCount = static_cast<uint32_t>(signalValues.size());
    timelineInfo.pSignalSemaphoreValues = signalValues.data();
    VkSubmitInfo submit = {VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.pNext = &timelineInfo;
    submit.waitSemaphoreCount = static_cast<uint32_t>(waits.size());
    submit.pWaitSemaphores = waits.data();
    submit.pWaitDstStageMask = waitStages.data();
    submit.commandBufferCount = static_cast<uint32_t>(buffers.size());
    submit.pCommandBuffers = buffers.data();
    submit.signalSemaphoreCount = static_cast<uint32_t>(signals.size());
    submit.pSignalSemaphores = signals.data();
    VkResult result;
    {
        std::lock_guard<std::mutex> lock(hardwareQueue->mutex);
        result = device->vk.vkQueueSubmit(hardwareQueue->queue, 1, &submit, VK_NULL_HANDLE);
    }
    if (result != VK_SUCCESS) {
        reportError("vkQueueSubmit failed (%s)", resultName(result));
        if (fence != nullptr) {
            fence->missedSignal.store(true);
        }
        return false;
    }
    if (fence != nullptr) {
        fence->lastSignaled.store(signalValues.back());
    }
    return true;
}

bool VulkanCommandQueue::waitForCommandFence(RenderCommandFence* signalFence) {
    auto* fence = static_cast<VulkanCommandFence*>(signalFence);
    // The earlier submissions are still waited for, so that nothing they use
    // is released under them.
    const bool missed = fence->missedSignal.exchange(false);
    const uint64_t value = fence->lastSignaled.load();
    if (value == 0) {
        return !missed;
    }
    VkSemaphoreWaitInfo info = {VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO};
    info.semaphoreCount = 1;
    info.pSemaphores = &fence->timeline;
    info.pValues = &value;
    const VkResult result = device->vk.vkWaitSemaphores(device->device, &info, UINT64_MAX);
    if (result != VK_SUCCESS) {
        reportError("waiting for a command fence failed (%s)", resultName(result));
        return false;
    }
    return !missed;
}

VulkanCommandFence::~VulkanCommandFence() {
    if (timeline != VK_NULL_HANDLE) {
        device->vk.vkDestroySemaphore(device->device, timeline, nullptr);
    }
}

VulkanCommandSemaphore::~VulkanCommandSemaphore() {
    if (semaphore != VK_NULL_HANDLE) {
        device->vk.vkDestroySemaphore(device->device, semaphore, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Query pools

VulkanQueryPool::~VulkanQueryPool() {
    if (pool != VK_NULL_HANDLE) {
        device->vk.vkDestroyQueryPool(device->device, pool, nullptr);
    }
}

void VulkanQueryPool::queryResults() {
    const VkResult result = device->vk.vkGetQueryPoolResults(
        device->device, pool, 0, static_cast<uint32_t>(results.size()), results.size() * sizeof(uint64_t),
        results.data(), sizeof(uint64_t), VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    if (result != VK_SUCCESS) {
        reportError("reading timestamps failed (%s)", resultName(result));
        return;
    }
    const double period = device->properties.limits.timestampPeriod;
    for (uint64_t& value : results) {
        value = static_cast<uint64_t>(static_cast<double>(value) * period);
    }
}

// ---------------------------------------------------------------------------
// Command lists: recording state

VulkanCommandList::~VulkanCommandList() {
    if (pool != VK_NULL_HANDLE) {
        device->vk.vkDestroyCommandPool(device->device, pool, nullptr);
    }
}

bool VulkanCommandList::begin() {
    executable.store(false);
    framebuffer_ = nullptr;
    renderingActive_ = false;
    graphicsLayout_ = nullptr;
    computeLayout_ = nullptr;
    VkResult result = device->vk.vkResetCommandPool(device->device, pool, 0);
    if (result != VK_SUCCESS) {
        reportError("vkResetCommandPool failed (%s)", resultName(result));
        return false;
    }
    VkCommandBufferBeginInfo info = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // A list may be submitted again before its earlier submission finished.
    info.flags = VK_COMMAND_BUFFER_USAGE_SIMULTANEOUS_USE_BIT;
    result = device->vk.vkBeginCommandBuffer(commandBuffer, &info);
    if (result != VK_SUCCESS) {
        reportError("vkBeginCommandBuffer failed (%s)", resultName(result));
        return false;
    }
    return true;
}

bool VulkanCommandList::end() {
    endRenderingIfActive();
    // GPU writes become visible to the CPU once the submission's fence signals,
    // as readback memory promises.
    VkMemoryBarrier2 barrier = {VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
    VkDependencyInfo dependency = {VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &barrier;
    device->vk.vkCmdPipelineBarrier2(commandBuffer, &dependency);
    const VkResult result = device->vk.vkEndCommandBuffer(commandBuffer);
    if (result != VK_SUCCESS) {
        reportError("vkEndCommandBuffer failed (%s)", resultName(result));
        return false;
    }
    executable.store(true);
    return true;
}

void VulkanCommandList::beginRenderingIfNeeded() {
    if (renderingActive_ || framebuffer_ == nullptr) {
        return;
    }
    std::vector<VkRenderingAttachmentInfo> colors(framebuffer_->colorViews.size());
    for (size_t i = 0; i < colors.size(); ++i) {
        VkRenderingAttachmentInfo& color = colors[i];
        color.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        color.imageView = framebuffer_->colorViews[i];
        color.imageLayout = framebuffer_->colorTextures[i]->vkLayout();
        color.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        color.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    }
    VkRenderingAttachmentInfo depth = {VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkRenderingInfo info = {VK_STRUCTURE_TYPE_RENDERING_INFO};
    info.renderArea.extent = {framebuffer_->width, framebuffer_->height};
    info.layerCount = 1;
    info.colorAttachmentCount = static_cast<uint32_t>(colors.size());
    info.pColorAttachments = colors.data();
    if (framebuffer_->depthTexture != nullptr) {
        depth.imageView = framebuffer_->depthView;
        depth.imageLayout = framebuffer_->depthTexture->vkLayout();
        depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = framebuffer_->depthReadOnly ? VK_ATTACHMENT_STORE_OP_NONE : VK_ATTACHMENT_STORE_OP_STORE;
        info.pDepthAttachment = &depth;
    }
    device->vk.vkCmdBeginRendering(commandBuffer, &info);
    renderingActive_ = true;
}

void VulkanCommandList::endRenderingIfActive() {
    if (renderingActive_) {
        device->vk.vkCmdEndRendering(commandBuffer);
        renderingActive_ = false;
    }
}

void VulkanCommandList::barriers(RenderBarrierStages stages, std::span<const RenderBufferBarrier> bufferBarriers,
                                 std::span<const RenderTextureBarrier> textureBarriers) {
    if (bufferBarriers.empty() && textureBarriers.empty()) {
        return;
    }
    endRenderingIfActive();
    // Everything recorded before is waited for; the given stages wait.
    const VkPipelineStageFlags2 dstStages =
        stages == RenderBarrierStage::NONE ? VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT : toVkStages2(stages);
    std::vector<VkBufferMemoryBarrier2> buffers;
    buffers.reserve(bufferBarriers.size());
    for (const RenderBufferBarrier& barrier : bufferBarriers) {
        VkBufferMemoryBarrier2 b = {VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2};
        b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
        b.dstStageMask = dstStages;
        b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT;
        if (barrier.accessBits & RenderBufferAccess::WRITE) {
            b.dstAccessMask |= VK_ACCESS_2_MEMORY_WRITE_BIT;
        }
        b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.buffer = static_cast<VulkanBuffer*>(barrier.buffer)->buffer;
        b.offset = 0;
        b.size = VK_WHOLE_SIZE;
        buffers.push_back(b);
    }
    std::vector<VkImageMemoryBarrier2> images;
    images.reserve(textureBarriers.size());
    for (const RenderTextureBarrier& barrier : textureBarriers) {
        auto* texture = static_cast<VulkanTexture*>(barrier.texture);
        VkImageMemoryBarrier2 b = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
        b.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
        if (barrier.layout == RenderTextureLayout::PRESENT) {
            // Presentation waits on a semaphore, not on a stage.
            b.dstStageMask = VK_PIPELINE_STAGE_2_NONE;
            b.dstAccessMask = VK_ACCESS_2_NONE;
        } else {
            b.dstStageMask = dstStages;
            b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
        }
        b.oldLayout = texture->vkLayout();
        b.newLayout = toVk(barrier.layout, texture->depth);
        b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = texture->image;
        b.subresourceRange = {texture->aspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
        images.push_back(b);
        texture->layout.store(barrier.layout, std::memory_order_relaxed);
    }
    VkDependencyInfo dependency = {VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.bufferMemoryBarrierCount = static_cast<uint32_t>(buffers.size());
    dependency.pBufferMemoryBarriers = buffers.data();
    dependency.imageMemoryBarrierCount = static_cast<uint32_t>(images.size());
    dependency.pImageMemoryBarriers = images.data();
    device->vk.vkCmdPipelineBarrier2(commandBuffer, &dependency);
}

void VulkanCommandList::discardTexture(const RenderTexture* texture) {
    endRenderingIfActive();
    const auto* vulkanTexture = static_cast<const VulkanTexture*>(texture);
    const VkImageLayout layout = vulkanTexture->vkLayout();
    if (layout == VK_IMAGE_LAYOUT_UNDEFINED) {
        return;
    }
    // A transition from the undefined layout drops the contents.
    VkImageMemoryBarrier2 b = {VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    b.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    b.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    b.newLayout = layout;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = vulkanTexture->image;
    b.subresourceRange = {vulkanTexture->aspect(), 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    VkDependencyInfo dependency = {VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &b;
    device->vk.vkCmdPipelineBarrier2(commandBuffer, &dependency);
}

// ---------------------------------------------------------------------------
// Command lists: state

void VulkanCommandList::setPipeline(const RenderPipeline* pipeline) {
    const auto* vulkanPipeline = static_cast<const VulkanPipeline*>(pipeline);
    device->vk.vkCmdBindPipeline(commandBuffer, vulkanPipeline->bindPoint, vulkanPipeline->pipeline);
}

void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    computeLayout_ = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
    graphicsLayout_ = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::pushConstants(const VulkanPipelineLayout* layout, uint32_t rangeIndex, const void* data,
                                      uint32_t offset, uint32_t size) {
    if (layout == nullptr || rangeIndex >= layout->pushConstantRanges.size()) {
        reportError("push constants need a pipeline layout with range %u", rangeIndex);
        return;
    }
    const RenderPushConstantRange& range = layout->pushConstantRanges[rangeIndex];
    if (size == 0) {
        size = range.size - std::min(offset, range.size);
    }
    if (offset + size > range.size || size == 0) {
        reportError("push constants [%u, %u) fall outside range %u", offset, offset + size, rangeIndex);
        return;
    }
    device->vk.vkCmdPushConstants(commandBuffer, layout->layout, toVkStages(range.stageFlags), range.offset + offset,
                                  size, data);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
    pushConstants(computeLayout_, rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                 uint32_t size) {
    pushConstants(graphicsLayout_, rangeIndex, data, offset, size);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    if (computeLayout_ == nullptr) {
        reportError("a compute descriptor set needs a compute pipeline layout first");
        return;
    }
    const VkDescriptorSet set = static_cast<VulkanDescriptorSet*>(descriptorSet)->set;
    device->vk.vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, computeLayout_->layout, setIndex,
                                       1, &set, 0, nullptr);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
    if (graphicsLayout_ == nullptr) {
        reportError("a graphics descriptor set needs a graphics pipeline layout first");
        return;
    }
    const VkDescriptorSet set = static_cast<VulkanDescriptorSet*>(descriptorSet)->set;
    device->vk.vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, graphicsLayout_->layout,
                                       setIndex, 1, &set, 0, nullptr);
}

void VulkanCommandList::setVertexBuffers(uint32_t startSlot, std::span<const RenderVertexBufferView> views,
                                         std::span<const RenderInputSlot> inputSlots) {
    // Strides are part of the pipeline; the input slots are not needed here.
    std::vector<VkBuffer> buffers;
    std::vector<VkDeviceSize> offsets;
    for (const RenderVertexBufferView& view : views) {
        buffers.push_back(static_cast<const VulkanBuffer*>(view.buffer.ref)->buffer);
        offsets.push_back(view.buffer.offset);
    }
    if (!buffers.empty()) {
        device->vk.vkCmdBindVertexBuffers(commandBuffer, startSlot, static_cast<uint32_t>(buffers.size()),
                                          buffers.data(), offsets.data());
    }
}

void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView* view) {
    if (view == nullptr || view->buffer.ref == nullptr) {
        return;
    }
    device->vk.vkCmdBindIndexBuffer(
        commandBuffer, static_cast<const VulkanBuffer*>(view->buffer.ref)->buffer, view->buffer.offset,
        view->format == RenderFormat::R16_UINT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
}

void VulkanCommandList::setViewports(std::span<const RenderViewport> viewports) {
    std::vector<VkViewport> converted;
    for (const RenderViewport& v : viewports) {
        converted.push_back({v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth});
    }
    if (!converted.empty()) {
        device->vk.vkCmdSetViewport(commandBuffer, 0, static_cast<uint32_t>(converted.size()), converted.data());
    }
}

void VulkanCommandList::setScissors(std::span<const RenderRect> scissorRects) {
    std::vector<VkRect2D> converted;
    for (const RenderRect& r : scissorRects) {
        const int32_t left = std::max(r.left, 0);
        const int32_t top = std::max(r.top, 0);
        converted.push_back(
            {{left, top},
             {static_cast<uint32_t>(std::max(r.right - left, 0)), static_cast<uint32_t>(std::max(r.bottom - top, 0))}});
    }
    if (!converted.empty()) {
        device->vk.vkCmdSetScissor(commandBuffer, 0, static_cast<uint32_t>(converted.size()), converted.data());
    }
}

void VulkanCommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
    endRenderingIfActive();
    framebuffer_ = static_cast<const VulkanFramebuffer*>(framebuffer);
}

// ---------------------------------------------------------------------------
// Command lists: work

namespace commands_detail {

std::vector<VkClearRect> clearRects(std::span<const RenderRect> rects, uint32_t width, uint32_t height) {
    std::vector<VkClearRect> out;
    if (rects.empty()) {
        out.push_back({{{0, 0}, {width, height}}, 0, 1});
        return out;
    }
    for (const RenderRect& r : rects) {
        const int32_t left = std::clamp<int32_t>(r.left, 0, static_cast<int32_t>(width));
        const int32_t top = std::clamp<int32_t>(r.top, 0, static_cast<int32_t>(height));
        const int32_t right = std::clamp<int32_t>(r.right, left, static_cast<int32_t>(width));
        const int32_t bottom = std::clamp<int32_t>(r.bottom, top, static_cast<int32_t>(height));
        if (right > left && bottom > top) {
            out.push_back(
                {{{left, top}, {static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top)}}, 0, 1});
        }
    }
    return out;
}

}  // namespace commands_detail

void VulkanCommandList::clearColor(uint32_t attachmentIndex, RenderColor colorValue,
                                   std::span<const RenderRect> rects) {
    if (framebuffer_ == nullptr || attachmentIndex >= framebuffer_->colorViews.size()) {
        reportError("clearColor needs a framebuffer with colour attachment %u", attachmentIndex);
        return;
    }
    const auto converted = commands_detail::clearRects(rects, framebuffer_->width, framebuffer_->height);
    if (converted.empty()) {
        return;
    }
    beginRenderingIfNeeded();
    VkClearAttachment attachment = {};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = attachmentIndex;
    attachment.clearValue.color = {{colorValue.r, colorValue.g, colorValue.b, colorValue.a}};
    device->vk.vkCmdClearAttachments(commandBuffer, 1, &attachment, static_cast<uint32_t>(converted.size()),
                                     converted.data());
}

void VulkanCommandList::clearDepth(bool clearDepth, float depthValue, std::span<const RenderRect> rects) {
    if (!clearDepth) {
        return;
    }
    if (framebuffer_ == nullptr || framebuffer_->depthTexture == nullptr) {
        reportError("clearDepth needs a framebuffer with a depth attachment");
        return;
    }
    const auto converted = commands_detail::clearRects(rects, framebuffer_->width, framebuffer_->height);
    if (converted.empty()) {
        return;
    }
    beginRenderingIfNeeded();
    VkClearAttachment attachment = {};
    attachment.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
    attachment.clearValue.depthStencil = {depthValue, 0};
    device->vk.vkCmdClearAttachments(commandBuffer, 1, &attachment, static_cast<uint32_t>(converted.size()),
                                     converted.data());
}

void VulkanCommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                      uint32_t startVertexLocation, uint32_t startInstanceLocation) {
    beginRenderingIfNeeded();
    device->vk.vkCmdDraw(commandBuffer, vertexCountPerInstance, instanceCount, startVertexLocation,
                         startInstanceLocation);
}

void VulkanCommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                             uint32_t startIndexLocation, int32_t baseVertexLocation,
                                             uint32_t startInstanceLocation) {
    beginRenderingIfNeeded();
    device->vk.vkCmdDrawIndexed(commandBuffer, indexCountPerInstance, instanceCount, startIndexLocation,
                                baseVertexLocation, startInstanceLocation);
}

void VulkanCommandList::dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) {
    endRenderingIfActive();
    device->vk.vkCmdDispatch(commandBuffer, threadGroupCountX, threadGroupCountY, threadGroupCountZ);
}

// ---------------------------------------------------------------------------
// Command lists: transfers

void VulkanCommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer,
                                         uint64_t size) {
    if (size == 0) {
        return;
    }
    endRenderingIfActive();
    const VkBufferCopy region = {srcBuffer.offset, dstBuffer.offset, size};
    device->vk.vkCmdCopyBuffer(commandBuffer, static_cast<const VulkanBuffer*>(srcBuffer.ref)->buffer,
                               static_cast<const VulkanBuffer*>(dstBuffer.ref)->buffer, 1, &region);
}

void VulkanCommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
    const uint64_t size = std::min(dstBuffer->getDesc().size, srcBuffer->getDesc().size);
    copyBufferRegion(dstBuffer->at(0), srcBuffer->at(0), size);
}

void VulkanCommandList::copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                          const RenderTextureCopyLocation& srcLocation, uint32_t dstX, uint32_t dstY,
                                          uint32_t dstZ, const RenderBox* srcBox) {
    using Type = RenderTextureCopyLocation::Type;
    endRenderingIfActive();
    auto mipExtent = [](const VulkanTexture* texture, uint32_t mip) {
        const RenderTextureDesc& d = texture->desc;
        return VkExtent3D{std::max(d.width >> mip, 1u), std::max(d.height >> mip, 1u), std::max(d.depth >> mip, 1u)};
    };
    // A footprint's rows and slices are whole blocks: a compressed level
    // narrower than a block (2x2, 1x1) still takes one block row.
    auto roundUp = [](uint32_t value, uint32_t multiple) { return (value + multiple - 1) / multiple * multiple; };
    auto footprintRowLength = [&](const RenderTextureCopyLocation& l) {
        return roundUp(l.rowWidth, formatInfo(l.format).blockWidth);
    };
    auto footprintImageHeight = [&](const RenderTextureCopyLocation& l) {
        return roundUp(l.height, formatInfo(l.format).blockHeight);
    };
    if (dstLocation.type == Type::SUBRESOURCE && srcLocation.type == Type::PLACED_FOOTPRINT) {
        const auto* texture = static_cast<const VulkanTexture*>(dstLocation.texture);
        VkBufferImageCopy region = {};
        region.bufferOffset = srcLocation.offset;
        region.bufferRowLength = footprintRowLength(srcLocation);
        region.bufferImageHeight = footprintImageHeight(srcLocation);
        region.imageSubresource = {texture->aspect(), dstLocation.mipLevel, dstLocation.arrayIndex, 1};
        region.imageOffset = {static_cast<int32_t>(dstX), static_cast<int32_t>(dstY), static_cast<int32_t>(dstZ)};
        if (srcBox != nullptr) {
            // The box selects texels of the footprint: start the copy at its corner.
            const RenderFormatInfo& format = formatInfo(srcLocation.format);
            const uint64_t rowBytes = uint64_t(region.bufferRowLength / format.blockWidth) * format.bytesPerBlock;
            const uint64_t sliceBytes = rowBytes * (region.bufferImageHeight / format.blockHeight);
            region.bufferOffset += srcBox->front * sliceBytes + (srcBox->top / format.blockHeight) * rowBytes +
                                   (srcBox->left / format.blockWidth) * format.bytesPerBlock;
            region.imageExtent = {srcBox->right - srcBox->left, srcBox->bottom - srcBox->top,
                                  srcBox->back - srcBox->front};
        } else {
            region.imageExtent = {srcLocation.width, srcLocation.height, srcLocation.depth};
        }
        device->vk.vkCmdCopyBufferToImage(commandBuffer, static_cast<const VulkanBuffer*>(srcLocation.buffer)->buffer,
                                          texture->image, texture->vkLayout(), 1, &region);
    } else if (dstLocation.type == Type::PLACED_FOOTPRINT && srcLocation.type == Type::SUBRESOURCE) {
        const auto* texture = static_cast<const VulkanTexture*>(srcLocation.texture);
        VkBufferImageCopy region = {};
        region.bufferOffset = dstLocation.offset;
        region.bufferRowLength = footprintRowLength(dstLocation);
        region.bufferImageHeight = footprintImageHeight(dstLocation);
        region.imageSubresource = {texture->aspect(), srcLocation.mipLevel, srcLocation.arrayIndex, 1};
        if (srcBox != nullptr) {
            region.imageOffset = {static_cast<int32_t>(srcBox->left), static_cast<int32_t>(srcBox->top),
                                  static_cast<int32_t>(srcBox->front)};
            region.imageExtent = {srcBox->right - srcBox->left, srcBox->bottom - srcBox->top,
                                  srcBox->back - srcBox->front};
        } else {
            region.imageExtent = mipExtent(texture, srcLocation.mipLevel);
        }
        device->vk.vkCmdCopyImageToBuffer(commandBuffer, texture->image, texture->vkLayout(),
                                          static_cast<const VulkanBuffer*>(dstLocation.buffer)->buffer, 1, &region);
    } else if (dstLocation.type == Type::SUBRESOURCE && srcLocation.type == Type::SUBRESOURCE) {
        const auto* dst = static_cast<const VulkanTexture*>(dstLocation.texture);
        const auto* src = static_cast<const VulkanTexture*>(srcLocation.texture);
        VkImageCopy region = {};
        region.srcSubresource = {src->aspect(), srcLocation.mipLevel, srcLocation.arrayIndex, 1};
        region.dstSubresource = {dst->aspect(), dstLocation.mipLevel, dstLocation.arrayIndex, 1};
        region.dstOffset = {static_cast<int32_t>(dstX), static_cast<int32_t>(dstY), static_cast<int32_t>(dstZ)};
        if (srcBox != nullptr) {
            region.srcOffset = {static_cast<int32_t>(srcBox->left), static_cast<int32_t>(srcBox->top),
                                static_cast<int32_t>(srcBox->front)};
            region.extent = {srcBox->right - srcBox->left, srcBox->bottom - srcBox->top, srcBox->back - srcBox->front};
        } else {
            region.extent = mipExtent(src, srcLocation.mipLevel);
        }
        device->vk.vkCmdCopyImage(commandBuffer, src->image, src->vkLayout(), dst->image, dst->vkLayout(), 1, &region);
    } else {
        reportError("copyTextureRegion needs a texture on at least one side");
    }
}

void VulkanCommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    endRenderingIfActive();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    std::vector<VkImageCopy> regions;
    const uint32_t mips = std::min(dst->desc.mipLevels, src->desc.mipLevels);
    const uint32_t layers = std::min(dst->desc.arraySize, src->desc.arraySize);
    for (uint32_t mip = 0; mip < mips; ++mip) {
        VkImageCopy region = {};
        region.srcSubresource = {src->aspect(), mip, 0, layers};
        region.dstSubresource = {dst->aspect(), mip, 0, layers};
        region.extent = {std::max(src->desc.width >> mip, 1u), std::max(src->desc.height >> mip, 1u),
                         std::max(src->desc.depth >> mip, 1u)};
        regions.push_back(region);
    }
    device->vk.vkCmdCopyImage(commandBuffer, src->image, src->vkLayout(), dst->image, dst->vkLayout(),
                              static_cast<uint32_t>(regions.size()), regions.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
    resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr);
}

void VulkanCommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture* srcTexture, const RenderRect* srcRect) {
    endRenderingIfActive();
    const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
    const auto* src = static_cast<const VulkanTexture*>(srcTexture);
    VkImageResolve region = {};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstOffset = {static_cast<int32_t>(dstX), static_cast<int32_t>(dstY), 0};
    if (srcRect != nullptr) {
        region.srcOffset = {srcRect->left, srcRect->top, 0};
        region.extent = {static_cast<uint32_t>(std::max(srcRect->right - srcRect->left, 0)),
                         static_cast<uint32_t>(std::max(srcRect->bottom - srcRect->top, 0)), 1};
    } else {
        region.extent = {std::min(src->desc.width, dst->desc.width), std::min(src->desc.height, dst->desc.height), 1};
    }
    device->vk.vkCmdResolveImage(commandBuffer, src->image, src->vkLayout(), dst->image, dst->vkLayout(), 1, &region);
}

// ---------------------------------------------------------------------------
// Command lists: queries

void VulkanCommandList::resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex,
                                       uint32_t queryCount) {
    endRenderingIfActive();
    device->vk.vkCmdResetQueryPool(commandBuffer, static_cast<const VulkanQueryPool*>(queryPool)->pool, queryFirstIndex,
                                   queryCount);
}

void VulkanCommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
    device->vk.vkCmdWriteTimestamp(commandBuffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT,
                                   static_cast<const VulkanQueryPool*>(queryPool)->pool, queryIndex);
}

}  // namespace prism::vulkan
