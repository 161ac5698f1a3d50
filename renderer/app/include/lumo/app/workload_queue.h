// Carries finished frames of display-list work from the thread that
// interprets display lists to the GPU. The state fills the workload at the
// write cursor and publishes it at every full sync; the "Lumo Workload"
// thread takes published workloads in order, decides how many display frames
// each yields (one, or several generated frames when the target refresh rate
// exceeds the game's), renders them and posts their progress to the present
// queue. The "Lumo Idle" thread keeps the GPU busy with a trivial dispatch
// while no frame is recorded, when the user asks for it.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "lumo/app/configurations.h"
#include "lumo/app/frame_ring.h"
#include "lumo/app/interpolated_upload.h"
#include "lumo/app/presented_id.h"
#include "lumo/app/shared_frame_resources.h"
#include "lumo/app/transform_matcher.h"
#include "lumo/app/user_configuration.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_renderer.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/workload.h"

namespace prism {
class RenderDevice;
class RenderQueryPool;
}  // namespace prism

namespace Lumo {

class BufferUploader;
class RasterShaderCache;
class RenderWorker;
class ShaderLibrary;
class TextureCache;

// What the application hands over at start.
struct WorkloadQueueExternal {
    prism::RenderDevice* device = nullptr;
    RenderWorker* worker = nullptr;  // "Workload Graphics"
    BufferUploader* uploaderA = nullptr;
    BufferUploader* uploaderB = nullptr;
    BufferUploader* uploaderC = nullptr;
    PresentedId* presentQueue = nullptr;
    SharedFrameResources* sharedResources = nullptr;
    RasterShaderCache* rasterShaderCache = nullptr;
    TextureCache* textureCache = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    uint32_t graphicsAPI = 4;  // none until start
    // The console's memory, for the rows of a framebuffer the GPU has not
    // drawn yet.
    const uint8_t* rdram = nullptr;
};

// The display parameters derived for each workload.
struct FrameParameters {
    std::array<float, 4> resolutionScale{1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t downsampleMultiplier = 1;
    float nativeAspect = 1.0f;
    float targetAspect = 1.0f;
    float aspectScale = 1.0f;
    float extendedAspectPercentage = 1.0f;
    uint32_t targetRate = 0;  // frames per second; 0: no generated frames
    bool ditherNoise = false;
    bool negativeDitherNoise = false;
};

// The frame parameters for a VI output of `viWidth` x `viHeight` with the
// given settings and swap chain; `previous` supplies nothing but is the
// record the thread keeps between workloads.
FrameParameters deriveFrameParameters(const UserConfiguration& user, const EmulatorConfiguration& emulator,
                                      uint32_t swapChainWidth, uint32_t swapChainHeight, uint32_t displayRefreshRate,
                                      uint32_t viWidth, uint32_t viHeight);

// How many display frames each workload yields and at which weights: two
// running tick counters advance by the target rate per workload and by the
// game rate per frame shown.
struct FrameGeneration {
    int64_t targetTicks = 0;
    int64_t sourceTicks = 0;
    uint32_t lastGameRate = 0;
    uint32_t lastTargetRate = 0;
    bool waitedLastTime = false;

    // The frame count of a workload and the time of one frame (seconds).
    uint32_t count(bool generate, uint32_t gameRate, uint32_t targetRate, double& frameTime);
    // The weights of the next generated frame; moves the source ticks on.
    void nextWeights(uint32_t gameRate, uint32_t targetRate, float& previousWeight, float& currentWeight);
    // The source ticks of frames not shown.
    void skip(uint32_t gameRate, uint32_t frames) { sourceTicks += int64_t(gameRate) * frames; }
};

// What one framebuffer pair is drawn into.
struct PairTargets {
    Framebuffer* colorFb = nullptr;
    Framebuffer* depthFb = nullptr;
    uint32_t colorWidth = 0;
    uint32_t colorHeight = 0;
    uint32_t scaledWidth = 0;
    uint32_t scaledHeight = 0;
    uint32_t misalignmentX = 0;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    RenderTarget* colorTarget = nullptr;
    RenderTarget* depthTarget = nullptr;
    std::array<float, 4> resolutionScale{1.0f, 1.0f, 0.0f, 0.0f};
    RenderFramebufferKey fbKey;
};

// The arguments of one rendered frame.
struct FrameRender {
    float currentWeight = 1.0f;
    float previousWeight = 0.0f;
    float frameTime = 0.0f;
    RenderTargetKey displayKey;
    int32_t selectedPair = -1;
    RenderTarget* frameTarget = nullptr;
    uint32_t frameIndex = 0;
    // The matched transforms of this game frame and the one before; null
    // when nothing was matched.
    const TransformFrame* currentFrame = nullptr;
    const TransformFrame* previousFrame = nullptr;
    // What the matching handed over: vertex and coordinate deltas on their
    // way to the GPU, tile and look-at records written.
    bool uploadsPending = false;
    bool tilesChanged = false;
    bool vectorsChanged = false;
};

class WorkloadQueue : public FrameRing<Workload> {
public:
    // Every slot is reset for the first frame.
    WorkloadQueue();
    ~WorkloadQueue();
    WorkloadQueue(const WorkloadQueue&) = delete;
    WorkloadQueue& operator=(const WorkloadQueue&) = delete;

    // Copies the hand-over record, makes the GPU objects when there is a
    // device, and starts the workload thread and then the idle thread.
    void start(const WorkloadQueueExternal& external);
    // The GPU objects of the workload passes, when the hand-over record has
    // a device.
    void createGPUObjects();
    // Stops and joins both threads; every waiter is released.
    void stop();

    // Called by the state after it finalised the slot at the write cursor;
    // polls while the ring is full.
    void publishWorkload() { publish(); }
    // Makes the thread render the slot published last again (pause).
    void requeueLastWorkload() { requeueLast(); }
    // Returns once no slot is being processed.
    void waitUntilIdle();
    // Blocks until the thread processed workload `id` or stopped.
    void waitForProcessedId(uint64_t id);
    // On a change of the sample count: drops what depends on it.
    void releaseGPUResources();

    Workload& current() { return slots[writeCursor]; }
    uint64_t currentProcessedId();

    // Makes a new transform frame current for slot `c` (a repeated slot
    // keeps its own) and groups its projections.
    void selectTransformFrame(uint32_t c);
    // Matches the current transform frame with the previous one; the deltas
    // go to the GPU and `frame` receives the frames and what was handed over.
    void matchTransformFrame(FrameRender& frame);
    // One display frame of slot `index` (workload passes).
    void renderWorkload(uint32_t index, const FrameRender& frame);
    // Fills pairTargets for pair `index` of the slot being rendered; false
    // when the pair drew nothing.
    bool prepareFramebufferPair(uint32_t index);
    // Copies what the other kind of target drew last into `target` over the
    // record's last write, through the console's words, and forgets it.
    void reinterpret(RenderTarget& target, Framebuffer& record);
    // Before a pair draws into `target`: cleared when the pair clears the
    // image, else given what the other kind drew last; then the rows not yet
    // taken from RDRAM are drawn into it.
    void prepareTarget(RenderTarget& target, Framebuffer& record, bool cleared, uint8_t fmt);
    // The pair's resolution scale, the frame's for a pair that drew nothing.
    std::array<float, 2> pairScale(uint32_t index);

    std::array<Workload, ringSize>& workloads;
    WorkloadQueueExternal ext;
    uint64_t processedWorkloadId = 0;
    uint64_t lastPresentIdSeen = 0;
    std::mutex processedMutex;
    std::condition_variable processedCondition;
    std::thread workloadThread;
    std::thread idleThread;
    bool idleActive = false;
    std::mutex idleMutex;
    std::condition_variable idleCondition;
    std::mutex idleWorkMutex;
    std::mutex renderMutex;
    std::atomic<bool> running{false};
    std::atomic<bool> ubershadersOnly{false};
    std::atomic<bool> ubershadersVisible{false};
    std::unique_ptr<FramebufferRenderer> framebufferRenderer;
    std::unique_ptr<RenderFramebufferManager> renderFramebufferManager;
    // The interpolated data of generated frames and their uploaders.
    TileUpload tileUpload;
    LookAtUpload lookAtUpload;
    WorldTransformUpload worldTransformUpload;
    TransformUpload transformUpload;
    std::unique_ptr<VertexTransformPass> vertexTransformPass;
    std::unique_ptr<WorldVertexProcessor> worldVertexProcessor;
    std::unique_ptr<RenderTarget> dummyDepthTarget;
    std::unique_ptr<prism::RenderQueryPool> queryPool;
    ProfilingTimer renderTimer{120};
    ProfilingTimer gpuTimer{120};
    ProfilingTimer matchingTimer{120};
    ProfilingTimer workloadTimer{120};
    // The transforms of the game frame shown and of the one before; they
    // swap roles for every new workload.
    std::array<TransformFrame, 2> transformFrames;
    uint32_t previousFrameIndex = 1;
    uint32_t currentFrameIndex = 0;
    TransformMatcher transformMatcher;

    // Kept by the workload thread between slots.
    FrameParameters frameParameters;
    FrameGeneration generation;
    PairTargets pairTargets;
    uint32_t renderingSlot = 0;

private:
    void workloadLoop();
    void idleLoop();
    // One slot: waits, derives, counts and renders its frames.
    void processSlot(uint32_t c);
    void updateFrameParameters(const Workload& workload);
};

}  // namespace Lumo
