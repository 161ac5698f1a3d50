// Shows what the game asked the video interface to show. At every screen
// update the state fills the present entry at the write cursor and publishes
// it; the "Lumo Present" thread takes entries in order, waits until the
// workload that drew the picture was rendered, keeps the swap chain in
// shape, picks the framebuffer to show and, for each display frame (one, or
// the frames the workload thread generated), draws it into a swap-chain
// image through the VI output pass and presents. When entries pile up it
// drops all but the newest.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lumo/app/frame_ring.h"
#include "lumo/app/presented_id.h"
#include "lumo/app/shared_frame_resources.h"
#include "lumo/app/vi_output_pass.h"
#include "lumo/inspector/inspector.h"
#include "lumo/interpret/present_hand_over.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/interpret/screen_update.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_storage.h"
#include "prism/prism.h"

namespace Lumo {

class ApplicationWindow;
class RenderWorker;
class ShaderLibrary;
class WorkloadQueue;

// What the application hands over at start.
struct PresentQueueExternal {
    ApplicationWindow* window = nullptr;  // null: the refresh rate is the swap chain's alone
    prism::RenderDevice* device = nullptr;
    prism::RenderSwapChain* swapChain = nullptr;  // null: entries are consumed, nothing is shown
    RenderWorker* worker = nullptr;               // "Present Graphics"
    WorkloadQueue* workloadQueue = nullptr;
    SharedFrameResources* sharedResources = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    uint32_t graphicsAPI = 4;  // none until start
};

// Where display frame i of an entry's `count` frames comes from: the
// framebuffer's own target, an interpolation target the workload thread
// generated, or nothing (generation stopped before it).
struct DisplayFrameSource {
    enum Kind { Own, Generated, Nothing };
    Kind kind = Own;
    uint32_t targetIndex = 0;  // of a generated frame
    uint32_t posted = 0;       // the progress to post once shown; 0: none
};
// The generated frame that display frame i (i > 0, or any i with
// multisampling) waits for.
inline uint32_t generatedFrameIndex(uint32_t i, uint32_t sampleCount) { return sampleCount > 1 ? i : i - 1; }
// Display frame i, with the progress record as it is once that frame was
// generated or generation stopped; a stop lowers `count` to the frames made.
DisplayFrameSource chooseDisplayFrame(uint32_t i, uint32_t& count, uint32_t sampleCount,
                                      const InterpolationProgress& r);

class PresentQueue : public FrameRing<PresentEntry>, public PresentedId, public PresentHandOver {
public:
    PresentQueue();
    ~PresentQueue();
    PresentQueue(const PresentQueue&) = delete;
    PresentQueue& operator=(const PresentQueue&) = delete;

    void start(const PresentQueueExternal& external);
    // Stops and joins the thread; every waiter is released.
    void stop();

    // Called by the state after it filled the entry at the write cursor;
    // polls while the ring is full.
    void publishPresent() override { publish(); }
    void requeueLastPresent() { requeueLast(); }
    // Returns once no entry is being handled.
    void waitUntilIdle();
    PresentEntry& current() override { return slots[writeCursor]; }
    std::mutex& renderLock() override { return renderMutex; }
    // The paused inspector's repeats: both threads are waited for and
    // idle before the last entry is shown again.
    void waitForFrame(uint64_t workloadId, uint64_t presentId) override;
    PresentEntry* lastPublished() override { return &slots[lastPublishedIndex()]; }
    void repeatLastPresent() override { requeueLastPresent(); }
    // Showing from RDRAM, the screen updates present, never a full sync.
    bool holdsEarlyPresent() override { return presentFromRDRAM.load(); }

    // Shows one entry; clears `swapChainValid` when the swap chain failed.
    void presentEntry(PresentEntry& entry, bool& swapChainValid);

    std::array<PresentEntry, ringSize>& presents;
    PresentQueueExternal ext;
    std::thread presentThread;
    std::mutex renderMutex;
    // Guards `inspector`: made and destroyed by the first debug key, drawn
    // into every presented frame.
    std::recursive_mutex inspectorMutex;
    std::unique_ptr<InspectorHost> inspector;
    std::mutex rdramMutex;
    // Shows a framebuffer straight from the entry's RDRAM copy.
    Framebuffer rdramFramebuffer;
    FramebufferTexturePool directTexturePool;
    FramebufferTexturePool changeTexturePool;
    // Set: the VI framebuffer is never looked up among the render targets.
    std::atomic<bool> presentFromRDRAM{false};
    std::vector<std::unique_ptr<prism::RenderFramebuffer>> swapChainFramebuffers;
    std::unique_ptr<prism::RenderCommandSemaphore> acquireSemaphore;
    std::vector<std::unique_ptr<prism::RenderCommandSemaphore>> releaseSemaphores;
    std::unique_ptr<VIOutputPass> outputPass;
    ProfilingTimer presentTimer{120};
    uint64_t lastPresentTime = 0;  // steady-clock nanoseconds; 0: none yet
    VIHistory viHistory;
    bool waitBeforePresent = false;

private:
    void presentLoop();
    // Waits for the GPU, makes the swap chain again and notes its size.
    void resizeSwapChain(bool& swapChainValid);
    void setDisplayRefreshRate(uint32_t rate);
    // Detects the window's monitor rate again and takes the lower of it and
    // the swap chain's last reported rate.
    void updateRefreshRate(uint32_t lastRefresh);
    // Draws the entry's RDRAM copy into the render target of the VI
    // framebuffer; null when there is nothing to draw.
    RenderTarget* drawFromRDRAM(const PresentEntry& entry);
    // Marks the entry's frames all shown, without showing them.
    void dropEntry(const PresentEntry& entry);
};

}  // namespace Lumo
