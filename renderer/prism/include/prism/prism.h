// The rendering hardware interface under the renderer.
//
// Abstract classes made by a back end (Vulkan here; Direct3D 12 on Windows):
// an interface gives devices; a device makes queues, buffers, textures,
// samplers, shaders, pipeline layouts, pipelines, descriptor sets, fences,
// semaphores, framebuffers, query pools and memory pools; a queue makes command
// lists and swap chains and runs command lists. Objects are owned through
// std::unique_ptr and released by destroying them; an object must outlive the
// GPU work that uses it.
//
// Threads: a device may be used from several threads at once. A command list
// is recorded by one thread at a time. Queues serialise their submissions.
//
// Failures: creation operations return null, and recording, submission and
// waiting operations return false; each writes one line naming the failure to
// standard error.
//
// Texture layouts: a texture remembers the layout that the last barrier
// recorded for it left it in, and later barriers start from that layout. The
// layout is tracked at recording time, so command lists that touch the same
// texture must be submitted in the order they were recorded, whichever threads
// record them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "prism/formats.h"
#include "prism/types.h"

namespace prism {

class RenderCommandList;
class RenderCommandQueue;
class RenderCommandFence;
class RenderCommandSemaphore;
class RenderSwapChain;

// A formatted (typed) view of a buffer: each element read or written as one
// value of the view's format.
class RenderBufferFormattedView {
public:
    virtual ~RenderBufferFormattedView() = default;
};

class RenderBuffer {
public:
    virtual ~RenderBuffer() = default;
    // CPU pointer to the start of a CPU-visible buffer (upload or readback
    // heap); `readRange` names the bytes the CPU will read (null: all).
    virtual void* map(uint32_t subresource = 0, const RenderRange* readRange = nullptr) = 0;
    // `writtenRange` names the bytes the CPU wrote (null: all).
    virtual void unmap(uint32_t subresource = 0, const RenderRange* writtenRange = nullptr) = 0;
    virtual std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const RenderBufferDesc& getDesc() const = 0;

    RenderBufferReference at(uint64_t offset) const { return RenderBufferReference(this, offset); }
};

class RenderTextureView {
public:
    virtual ~RenderTextureView() = default;
};

class RenderTexture {
public:
    virtual ~RenderTexture() = default;
    virtual std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const RenderTextureDesc& getDesc() const = 0;
    // The layout the last recorded barrier left the texture in.
    virtual RenderTextureLayout getLayout() const = 0;
};

class RenderSampler {
public:
    virtual ~RenderSampler() = default;
};

class RenderShader {
public:
    virtual ~RenderShader() = default;
};

class RenderPipelineLayout {
public:
    virtual ~RenderPipelineLayout() = default;
};

class RenderPipeline {
public:
    virtual ~RenderPipeline() = default;
};

// Descriptors are written by descriptor index (see RenderDescriptorSetDesc).
// A set must not be written while GPU work that uses it is pending.
class RenderDescriptorSet {
public:
    virtual ~RenderDescriptorSet() = default;
    // Constant, structured, byte-address and formatted buffers. `bufferSize`
    // limits the bound range (all of the buffer from the view's first element
    // when it is the maximum); formatted ranges need `formattedView`.
    virtual void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize = UINT64_MAX,
                           const RenderBufferStructuredView* structuredView = nullptr,
                           const RenderBufferFormattedView* formattedView = nullptr) = 0;
    // `layout` is the layout the texture will be in when the GPU reads it.
    virtual void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout layout,
                            const RenderTextureView* textureView = nullptr) = 0;
    virtual void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) = 0;
};

class RenderFramebuffer {
public:
    virtual ~RenderFramebuffer() = default;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
};

// Signalled by queue submissions, waited on by the CPU. Each signal moves the
// fence on; a wait returns once every submission that signalled it so far has
// finished.
class RenderCommandFence {
public:
    virtual ~RenderCommandFence() = default;
};

// Orders GPU work between submissions and swap-chain operations: each signal
// is consumed by exactly one wait.
class RenderCommandSemaphore {
public:
    virtual ~RenderCommandSemaphore() = default;
};

// GPU timestamps; results are in nanoseconds.
class RenderQueryPool {
public:
    virtual ~RenderQueryPool() = default;
    // Fetches every query's result, waiting for the GPU work that writes them.
    virtual void queryResults() = 0;
    virtual const uint64_t* getResults() const = 0;
    virtual uint32_t getCount() const = 0;
};

// A memory pool from which buffers of its heap type are placed. Its buffers
// may outlive it: the pool's memory goes back with the last of them.
class RenderPool {
public:
    virtual ~RenderPool() = default;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) = 0;
};

class RenderCommandList {
public:
    virtual ~RenderCommandList() = default;

    // Recording. A list is begun, recorded, ended and then executed; beginning
    // it again is allowed once every submission of it has finished. False when
    // the list could not be reset, begun or ended: it cannot be executed then.
    virtual bool begin() = 0;
    virtual bool end() = 0;

    // Moves buffers to an access and textures to a layout, making the given
    // stages wait for all work recorded before.
    virtual void barriers(RenderBarrierStages stages, std::span<const RenderBufferBarrier> bufferBarriers,
                          std::span<const RenderTextureBarrier> textureBarriers) = 0;
    void barriers(RenderBarrierStages stages, const RenderBufferBarrier& barrier) {
        barriers(stages, {&barrier, 1}, {});
    }
    void barriers(RenderBarrierStages stages, const RenderTextureBarrier& barrier) {
        barriers(stages, {}, {&barrier, 1});
    }
    void barriers(RenderBarrierStages stages, std::span<const RenderTextureBarrier> textureBarriers) {
        barriers(stages, {}, textureBarriers);
    }
    void barriers(RenderBarrierStages stages, std::span<const RenderBufferBarrier> bufferBarriers) {
        barriers(stages, bufferBarriers, {});
    }

    // State.
    virtual void setPipeline(const RenderPipeline* pipeline) = 0;
    virtual void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
    // size 0: the whole range from `offset`.
    virtual void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                         uint32_t size = 0) = 0;
    virtual void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
    virtual void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
    virtual void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                          uint32_t size = 0) = 0;
    virtual void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
    virtual void setVertexBuffers(uint32_t startSlot, std::span<const RenderVertexBufferView> views,
                                  std::span<const RenderInputSlot> inputSlots = {}) = 0;
    virtual void setIndexBuffer(const RenderIndexBufferView* view) = 0;
    virtual void setViewports(std::span<const RenderViewport> viewports) = 0;
    void setViewports(const RenderViewport& viewport) { setViewports({&viewport, 1}); }
    virtual void setScissors(std::span<const RenderRect> scissorRects) = 0;
    void setScissors(const RenderRect& scissorRect) { setScissors({&scissorRect, 1}); }
    // The framebuffer later draws and clears go to (null: none).
    virtual void setFramebuffer(const RenderFramebuffer* framebuffer) = 0;

    // Work.
    virtual void clearColor(uint32_t attachmentIndex, RenderColor colorValue,
                            std::span<const RenderRect> clearRects = {}) = 0;
    virtual void clearDepth(bool clearDepth = true, float depthValue = 1.0f,
                            std::span<const RenderRect> clearRects = {}) = 0;
    virtual void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                               uint32_t startInstanceLocation) = 0;
    virtual void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                      uint32_t startIndexLocation, int32_t baseVertexLocation,
                                      uint32_t startInstanceLocation) = 0;
    virtual void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) = 0;

    // Transfers. Buffers must be in a state that allows copies (a barrier with
    // the copy stage); textures in COPY_SOURCE / COPY_DEST, or RESOLVE_SOURCE /
    // RESOLVE_DEST for resolves.
    virtual void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) = 0;
    virtual void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) = 0;
    virtual void copyTextureRegion(const RenderTextureCopyLocation& dstLocation,
                                   const RenderTextureCopyLocation& srcLocation, uint32_t dstX = 0, uint32_t dstY = 0,
                                   uint32_t dstZ = 0, const RenderBox* srcBox = nullptr) = 0;
    virtual void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
    virtual void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
    virtual void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                      const RenderTexture* srcTexture, const RenderRect* srcRect = nullptr) = 0;
    // The texture's contents become undefined; it stays in its layout.
    virtual void discardTexture(const RenderTexture* texture) = 0;

    // Queries.
    virtual void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) = 0;
    virtual void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) = 0;
};

class RenderSwapChain {
public:
    virtual ~RenderSwapChain() = default;
    // Acquires the next texture; `signalSemaphore` is signalled when it may be
    // written. False when the swap chain must be resized first.
    virtual bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) = 0;
    // Presents a texture in the PRESENT layout once the semaphores are signalled.
    virtual bool present(uint32_t textureIndex, std::span<RenderCommandSemaphore* const> waitSemaphores) = 0;
    // Waits for the display (present-wait capability); does nothing without it.
    virtual void wait() = 0;
    // Makes the swap chain again at the window's size. False when the window has
    // no area (minimised or hidden): the swap chain is then empty.
    virtual bool resize() = 0;
    virtual bool needsResize() const = 0;
    virtual void setVsyncEnabled(bool vsyncEnabled) = 0;
    virtual bool isVsyncEnabled() const = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual RenderTexture* getTexture(uint32_t textureIndex) = 0;
    virtual uint32_t getTextureCount() const = 0;
    virtual RenderWindow getWindow() const = 0;
    virtual bool isEmpty() const = 0;
    // The display's refresh rate when the displayTiming capability is set, else 0.
    virtual uint32_t getRefreshRate() const = 0;
};

class RenderCommandQueue {
public:
    virtual ~RenderCommandQueue() = default;
    virtual std::unique_ptr<RenderCommandList> createCommandList(RenderCommandListType type) = 0;
    virtual std::unique_ptr<RenderSwapChain> createSwapChain(RenderWindow renderWindow, uint32_t textureCount,
                                                             RenderFormat format, uint32_t maxFrameLatency) = 0;
    // False when the lists were not submitted (a list not ended, or the
    // submission failed); the fence then reports the failure to its next wait.
    virtual bool executeCommandLists(std::span<const RenderCommandList* const> commandLists,
                                     std::span<RenderCommandSemaphore* const> waitSemaphores = {},
                                     std::span<RenderCommandSemaphore* const> signalSemaphores = {},
                                     RenderCommandFence* signalFence = nullptr) = 0;
    bool executeCommandLists(const RenderCommandList* commandList, RenderCommandFence* signalFence = nullptr) {
        return executeCommandLists({&commandList, 1}, {}, {}, signalFence);
    }
    // False when the wait failed or a submission meant to signal the fence
    // since the last wait was not made: the work waited for has not run.
    virtual bool waitForCommandFence(RenderCommandFence* fence) = 0;
    virtual RenderCommandListType getType() const = 0;
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) = 0;
    virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) = 0;
    virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) = 0;
    virtual std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& desc) = 0;
    virtual std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                                       RenderShaderFormat format) = 0;
    virtual std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& desc) = 0;
    virtual std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) = 0;
    virtual std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& desc) = 0;
    virtual std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& desc) = 0;
    virtual std::unique_ptr<RenderCommandFence> createCommandFence() = 0;
    virtual std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() = 0;
    virtual std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) = 0;
    virtual std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& desc) = 0;
    virtual const RenderDeviceCapabilities& getCapabilities() const = 0;
    virtual const RenderDeviceDescription& getDescription() const = 0;
    virtual RenderSampleCounts getSampleCountsSupported(RenderFormat format) const = 0;
    // Blocks until the device has finished all submitted work.
    virtual void waitIdle() const = 0;
};

class RenderInterface {
public:
    virtual ~RenderInterface() = default;
    // The device whose name contains `preferredDeviceName`, or the best one when
    // the name is empty or matches none. Null when no device is usable.
    virtual std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName = {}) = 0;
    virtual const RenderInterfaceCapabilities& getCapabilities() const = 0;
    virtual std::vector<std::string> getDeviceNames() const = 0;
};

}  // namespace prism
