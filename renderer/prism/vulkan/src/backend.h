// The Vulkan back end's classes. Each file implements the group named in the
// comment above it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loader.h"
#include "prism/prism.h"
#include "prism/vulkan.h"
#include "prism/vulkan/range_allocator.h"
#include "vk.h"

namespace prism::vulkan {

class VulkanDevice;
class VulkanInterface;

// Writes one line "prism: <what>" to standard error.
void reportError(const char* format, ...);
const char* resultName(VkResult result);
// Whether an instance or device extension is among those listed (interface.cpp).
bool hasExtension(const std::vector<VkExtensionProperties>& extensions, const char* name);

// ---------------------------------------------------------------------------
// formats.cpp: conversions between the interface's values and Vulkan's

VkFormat toVk(RenderFormat format);
VkImageLayout toVk(RenderTextureLayout layout, bool depth);
VkSampleCountFlagBits toVkSamples(uint32_t sampleCount);
VkCompareOp toVk(RenderComparisonFunction function);
VkBlendFactor toVk(RenderBlend blend);
VkBlendOp toVk(RenderBlendOperation operation);
VkSamplerAddressMode toVk(RenderTextureAddressMode mode);
VkDescriptorType toVk(RenderDescriptorRangeType type);
VkShaderStageFlags toVkStages(RenderShaderStageFlags flags);
VkPipelineStageFlags2 toVkStages2(RenderBarrierStages stages);
RenderSampleCounts fromVkSamples(VkSampleCountFlags counts);

// ---------------------------------------------------------------------------
// memory.cpp: our GPU memory allocator

struct MemoryBlock;

struct Allocation {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint8_t* mapped = nullptr;  // null unless the memory is CPU-visible
    bool coherent = true;
    MemoryBlock* block = nullptr;  // null for a dedicated allocation
};

// Memory is taken from the device in blocks, one list per memory type and per
// kind of resource (buffers and images never share a block, so the
// buffer-image granularity never matters). Large requests get a block of their
// own. CPU-visible blocks stay mapped for their whole life. Buffers share the
// ownership of the allocator they came from, so a pool may be destroyed before
// its buffers: its memory goes back to the device with the last of them.
class MemoryAllocator {
public:
    MemoryAllocator(VulkanDevice* device, RangeAllocator::Strategy strategy, uint64_t blockSize);
    ~MemoryAllocator();

    bool allocate(const VkMemoryRequirements& requirements, RenderHeapType heapType, bool image, Allocation* out);
    void free(const Allocation& allocation);

    // Memory type for a heap type among `typeBits`; UINT32_MAX when none fits.
    uint32_t findMemoryType(uint32_t typeBits, RenderHeapType heapType) const;

private:
    // Device memory of a type, mapped for good when the type is CPU-visible.
    struct DeviceMemory {
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        bool coherent = false;
    };
    bool allocateDeviceMemory(uint32_t memoryType, uint64_t size, DeviceMemory* out);
    bool allocateDedicated(uint32_t memoryType, uint64_t size, Allocation* out);
    MemoryBlock* createBlock(uint32_t memoryType, bool image, uint64_t size);
    void destroyBlock(MemoryBlock* block);

    VulkanDevice* device_;
    RangeAllocator::Strategy strategy_;
    uint64_t blockSize_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<MemoryBlock>> blocks_;
};

// ---------------------------------------------------------------------------
// interface.cpp

class VulkanInterface final : public RenderInterface {
public:
    ~VulkanInterface() override;
    bool setup(const InterfaceOptions& options);

    std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
    const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities_; }
    std::vector<std::string> getDeviceNames() const override;

    void reportValidationMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity, const char* message);

    GlobalFunctions global;
    InstanceFunctions vki;
    VkInstance instance = VK_NULL_HANDLE;
    bool surfaceSupported = false;
    bool debugUtils = false;

private:
    InterfaceOptions options_;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    RenderInterfaceCapabilities capabilities_;
    std::vector<VkPhysicalDevice> physicalDevices_;
};

// ---------------------------------------------------------------------------
// device.cpp

struct HardwareQueue {
    VkQueue queue = VK_NULL_HANDLE;
    std::mutex mutex;  // Vulkan queues need external synchronisation
};

class VulkanDevice final : public RenderDevice {
public:
    VulkanDevice(VulkanInterface* renderInterface, VkPhysicalDevice physicalDevice);
    ~VulkanDevice() override;
    bool setup();

    std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
    std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;
    std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& desc) override;
    std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                               RenderShaderFormat format) override;
    std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& desc) override;
    std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& desc) override;
    std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) override;
    std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& desc) override;
    std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& desc) override;
    std::unique_ptr<RenderCommandFence> createCommandFence() override;
    std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
    std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
    std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& desc) override;
    const RenderDeviceCapabilities& getCapabilities() const override { return capabilities_; }
    const RenderDeviceDescription& getDescription() const override { return description_; }
    RenderSampleCounts getSampleCountsSupported(RenderFormat format) const override;
    void waitIdle() const override;

    std::unique_ptr<RenderBuffer> createBufferIn(const std::shared_ptr<MemoryAllocator>& memory,
                                                 const RenderBufferDesc& desc);
    void setObjectName(VkObjectType type, uint64_t handle, const std::string& name);
    VkFormatFeatureFlags bufferFeatures(VkFormat format) const;
    VkFormatFeatureFlags optimalFeatures(VkFormat format) const;

    VulkanInterface* renderInterface;
    VkPhysicalDevice physicalDevice;
    VkDevice device = VK_NULL_HANDLE;
    DeviceFunctions vk;
    VkPhysicalDeviceProperties properties = {};
    VkPhysicalDeviceMemoryProperties memoryProperties = {};
    uint32_t queueFamily = 0;
    std::vector<std::unique_ptr<HardwareQueue>> hardwareQueues;
    std::atomic<uint32_t> nextHardwareQueue{0};
    std::shared_ptr<MemoryAllocator> allocator;
    bool swapchainSupported = false;
    bool depthClampEnabled = false;
    bool anisotropyEnabled = false;
    bool mirrorClampToEdgeEnabled = false;
    bool updateAfterBindSampledImages = false;

private:
    RenderDeviceCapabilities capabilities_;
    RenderDeviceDescription description_;
};

// ---------------------------------------------------------------------------
// resources.cpp: buffers, textures, views, samplers, shaders

class VulkanBufferFormattedView final : public RenderBufferFormattedView {
public:
    ~VulkanBufferFormattedView() override;
    VulkanDevice* device = nullptr;
    VkBufferView view = VK_NULL_HANDLE;
};

class VulkanBuffer final : public RenderBuffer {
public:
    ~VulkanBuffer() override;
    void* map(uint32_t subresource, const RenderRange* readRange) override;
    void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
    std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
    void setName(const std::string& name) override;
    const RenderBufferDesc& getDesc() const override { return desc; }

    VulkanDevice* device = nullptr;
    std::shared_ptr<MemoryAllocator> allocator;  // set once the memory is taken
    VkBuffer buffer = VK_NULL_HANDLE;
    VkBufferUsageFlags usage = 0;
    Allocation allocation;
    RenderBufferDesc desc;
};

class VulkanTextureView final : public RenderTextureView {
public:
    ~VulkanTextureView() override;
    VulkanDevice* device = nullptr;
    VkImageView view = VK_NULL_HANDLE;
};

class VulkanTexture final : public RenderTexture {
public:
    ~VulkanTexture() override;
    std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) override;
    void setName(const std::string& name) override;
    const RenderTextureDesc& getDesc() const override { return desc; }
    RenderTextureLayout getLayout() const override { return layout.load(std::memory_order_relaxed); }

    VkImageView makeView(VkFormat viewFormat, VkImageViewType viewType, uint32_t firstMip, uint32_t mipCount) const;
    VkImageAspectFlags aspect() const { return depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT; }
    VkImageLayout vkLayout() const { return toVk(getLayout(), depth); }

    VulkanDevice* device = nullptr;
    VkImage image = VK_NULL_HANDLE;
    VkImageView defaultView = VK_NULL_HANDLE;  // every mip level, in the texture's format
    VkFormat format = VK_FORMAT_UNDEFINED;
    bool depth = false;
    bool ownsImage = true;  // swap-chain images belong to their swap chain
    Allocation allocation;
    RenderTextureDesc desc;
    std::atomic<RenderTextureLayout> layout{RenderTextureLayout::UNKNOWN};
};

class VulkanSampler final : public RenderSampler {
public:
    ~VulkanSampler() override;
    VulkanDevice* device = nullptr;
    VkSampler sampler = VK_NULL_HANDLE;
};

class VulkanShader final : public RenderShader {
public:
    ~VulkanShader() override;
    VulkanDevice* device = nullptr;
    VkShaderModule module = VK_NULL_HANDLE;
    std::string entryPointName;
};

class VulkanPool final : public RenderPool {
public:
    VulkanPool(VulkanDevice* device, const RenderPoolDesc& desc);
    std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;

    VulkanDevice* device;
    RenderHeapType heapType;
    std::shared_ptr<MemoryAllocator> allocator;
};

// ---------------------------------------------------------------------------
// descriptors.cpp: descriptor-set layouts, sets and pipeline layouts

// The Vulkan form of a descriptor-set description.
struct SetLayoutInfo {
    struct Range {
        uint32_t firstIndex;  // descriptor index of the range's first descriptor
        uint32_t count;
        uint32_t binding;
        RenderDescriptorRangeType type;
        bool immutable;
    };
    std::vector<Range> ranges;
    bool variableCount = false;
    bool updateAfterBind = false;
};

// Makes the layout of a description; records where each range lies.
VkDescriptorSetLayout createSetLayout(VulkanDevice* device, const RenderDescriptorSetDesc& desc, SetLayoutInfo* info);

class VulkanDescriptorSet final : public RenderDescriptorSet {
public:
    ~VulkanDescriptorSet() override;
    void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                   const RenderBufferStructuredView* structuredView,
                   const RenderBufferFormattedView* formattedView) override;
    void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout layout,
                    const RenderTextureView* textureView) override;
    void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;

    // The range holding a descriptor index, or null (with a message).
    const SetLayoutInfo::Range* findRange(uint32_t descriptorIndex, const char* operation) const;

    VulkanDevice* device = nullptr;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    SetLayoutInfo info;
    uint32_t boundlessSize = 0;
};

class VulkanPipelineLayout final : public RenderPipelineLayout {
public:
    ~VulkanPipelineLayout() override;
    VulkanDevice* device = nullptr;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::vector<VkDescriptorSetLayout> setLayouts;
    std::vector<RenderPushConstantRange> pushConstantRanges;
};

// ---------------------------------------------------------------------------
// pipelines.cpp

class VulkanPipeline final : public RenderPipeline {
public:
    ~VulkanPipeline() override;
    VulkanDevice* device = nullptr;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkPipelineBindPoint bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
};

class VulkanFramebuffer final : public RenderFramebuffer {
public:
    ~VulkanFramebuffer() override;
    uint32_t getWidth() const override { return width; }
    uint32_t getHeight() const override { return height; }

    VulkanDevice* device = nullptr;
    std::vector<const VulkanTexture*> colorTextures;
    std::vector<VkImageView> colorViews;
    const VulkanTexture* depthTexture = nullptr;
    VkImageView depthView = VK_NULL_HANDLE;
    bool depthReadOnly = false;
    uint32_t width = 0;
    uint32_t height = 0;
};

// ---------------------------------------------------------------------------
// commands.cpp: queues, command lists, fences, semaphores, query pools

class VulkanCommandFence final : public RenderCommandFence {
public:
    ~VulkanCommandFence() override;
    VulkanDevice* device = nullptr;
    VkSemaphore timeline = VK_NULL_HANDLE;
    std::mutex mutex;                       // orders signal values with their submissions
    std::atomic<uint64_t> lastSignaled{0};  // the value the latest submission signals
    // A submission meant to signal the fence was not made; the next wait
    // reports it (and clears it) instead of returning on stale results.
    std::atomic<bool> missedSignal{false};
};

class VulkanCommandSemaphore final : public RenderCommandSemaphore {
public:
    ~VulkanCommandSemaphore() override;
    VulkanDevice* device = nullptr;
    VkSemaphore semaphore = VK_NULL_HANDLE;
};

class VulkanQueryPool final : public RenderQueryPool {
public:
    ~VulkanQueryPool() override;
    void queryResults() override;
    const uint64_t* getResults() const override { return results.data(); }
    uint32_t getCount() const override { return static_cast<uint32_t>(results.size()); }

    VulkanDevice* device = nullptr;
    VkQueryPool pool = VK_NULL_HANDLE;
    std::vector<uint64_t> results;
};

class VulkanCommandList final : public RenderCommandList {
public:
    ~VulkanCommandList() override;
    bool begin() override;
    bool end() override;
    void barriers(RenderBarrierStages stages, std::span<const RenderBufferBarrier> bufferBarriers,
                  std::span<const RenderTextureBarrier> textureBarriers) override;
    void setPipeline(const RenderPipeline* pipeline) override;
    void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
    void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
    void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
    void setVertexBuffers(uint32_t startSlot, std::span<const RenderVertexBufferView> views,
                          std::span<const RenderInputSlot> inputSlots) override;
    void setIndexBuffer(const RenderIndexBufferView* view) override;
    void setViewports(std::span<const RenderViewport> viewports) override;
    void setScissors(std::span<const RenderRect> scissorRects) override;
    void setFramebuffer(const RenderFramebuffer* framebuffer) override;
    void clearColor(uint32_t attachmentIndex, RenderColor colorValue, std::span<const RenderRect> clearRects) override;
    void clearDepth(bool clearDepth, float depthValue, std::span<const RenderRect> clearRects) override;
    void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                       uint32_t startInstanceLocation) override;
    void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                              int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
    void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
    void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) override;
    void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) override;
    void copyTextureRegion(const RenderTextureCopyLocation& dstLocation, const RenderTextureCopyLocation& srcLocation,
                           uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) override;
    void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
    void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                              const RenderTexture* srcTexture, const RenderRect* srcRect) override;
    void discardTexture(const RenderTexture* texture) override;
    void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
    void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) override;

    VulkanDevice* device = nullptr;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    // Set by a successful end(), cleared by begin(): only such a list may be
    // submitted.
    std::atomic<bool> executable{false};

private:
    void beginRenderingIfNeeded();
    void endRenderingIfActive();
    void pushConstants(const VulkanPipelineLayout* layout, uint32_t rangeIndex, const void* data, uint32_t offset,
                       uint32_t size);

    const VulkanFramebuffer* framebuffer_ = nullptr;
    bool renderingActive_ = false;
    const VulkanPipelineLayout* graphicsLayout_ = nullptr;
    const VulkanPipelineLayout* computeLayout_ = nullptr;
};

class VulkanCommandQueue final : public RenderCommandQueue {
public:
    std::unique_ptr<RenderCommandList> createCommandList(RenderCommandListType type) override;
    std::unique_ptr<RenderSwapChain> createSwapChain(RenderWindow renderWindow, uint32_t textureCount,
                                                     RenderFormat format, uint32_t maxFrameLatency) override;
    bool executeCommandLists(std::span<const RenderCommandList* const> commandLists,
                             std::span<RenderCommandSemaphore* const> waitSemaphores,
                             std::span<RenderCommandSemaphore* const> signalSemaphores,
                             RenderCommandFence* signalFence) override;
    bool waitForCommandFence(RenderCommandFence* fence) override;
    RenderCommandListType getType() const override { return type; }

    VulkanDevice* device = nullptr;
    RenderCommandListType type = RenderCommandListType::UNKNOWN;
    HardwareQueue* hardwareQueue = nullptr;
};

// ---------------------------------------------------------------------------
// swapchain.cpp

class VulkanSwapChain final : public RenderSwapChain {
public:
    ~VulkanSwapChain() override;
    bool setup(VulkanCommandQueue* queue, RenderWindow window, uint32_t textureCount, RenderFormat format);

    bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override;
    bool present(uint32_t textureIndex, std::span<RenderCommandSemaphore* const> waitSemaphores) override;
    void wait() override {}
    bool resize() override;
    bool needsResize() const override;
    void setVsyncEnabled(bool vsyncEnabled) override;
    bool isVsyncEnabled() const override { return vsync_; }
    uint32_t getWidth() const override { return width_; }
    uint32_t getHeight() const override { return height_; }
    RenderTexture* getTexture(uint32_t textureIndex) override;
    uint32_t getTextureCount() const override { return static_cast<uint32_t>(textures_.size()); }
    RenderWindow getWindow() const override { return window_; }
    bool isEmpty() const override { return swapchain_ == VK_NULL_HANDLE; }
    uint32_t getRefreshRate() const override { return 0; }

private:
    // The window's drawable size now; 0 x 0 when it is minimised or hidden.
    bool windowExtent(uint32_t* width, uint32_t* height) const;
    void destroySwapchain();

    VulkanDevice* device_ = nullptr;
    VulkanCommandQueue* queue_ = nullptr;
    RenderWindow window_;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkFormat format_ = VK_FORMAT_UNDEFINED;
    RenderTextureDesc textureDesc_;
    uint32_t requestedTextureCount_ = 2;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool vsync_ = true;
    bool vsyncChanged_ = false;
    std::atomic<bool> outOfDate_{false};
    std::vector<std::unique_ptr<VulkanTexture>> textures_;
};

// window.cpp: whether a window is shown (an X11 window that is unmapped, as a
// minimised window is, shows nothing).
bool windowIsShown(const RenderWindow& window);

}  // namespace prism::vulkan
