#include "lumo/app/present_queue.h"

#include <algorithm>
#include <chrono>

#include "hostos/platform/platform.h"
#include "lumo/app/application_window.h"
#include "lumo/app/support_services.h"
#include "lumo/app/timing.h"
#include "lumo/app/workload_queue.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace present_queue_detail {

// Whether a drawn framebuffer matches a VI state of the history: the same
// image at the same place on screen.
bool matchesHistory(const Framebuffer& fb, const VIHistory::Entry& entry, const VI& vi) {
    const VI& old = entry.registers;
    return fb.addressStart == old.framebufferAddress() && fb.width == entry.value && fb.siz == old.pixelSizeCode() &&
           old.width == vi.width && old.hStart == vi.hStart && old.vStart == vi.vStart && old.xScale == vi.xScale &&
           old.yScale == vi.yScale;
}

}  // namespace present_queue_detail

DisplayFrameSource chooseDisplayFrame(uint32_t i, uint32_t& count, uint32_t sampleCount,
                                      const InterpolationProgress& r) {
    DisplayFrameSource choice;
    if (count == 1) {
        choice.posted = r.total;
        return choice;
    }
    if (sampleCount <= 1 && i == 0) return choice;  // the frame drawn into the framebuffer itself
    const uint32_t d = generatedFrameIndex(i, sampleCount);
    if (r.generated > d) {
        choice.posted = r.presented + 1;
    } else {
        count = std::min(i + 1, r.generated);
        choice.posted = r.total;
    }
    choice.kind = i < count ? DisplayFrameSource::Generated : DisplayFrameSource::Nothing;
    choice.targetIndex = d;
    return choice;
}

PresentQueue::PresentQueue() : FrameRing<PresentEntry>(0), presents(slots) {}

PresentQueue::~PresentQueue() { stop(); }

void PresentQueue::start(const PresentQueueExternal& external) {
    ext = external;
    outputPass = std::make_unique<VIOutputPass>();
    running = true;
    presentThread = std::thread([this] { presentLoop(); });
}

void PresentQueue::stop() {
    running = false;
    wakeAll();
    if (presentThread.joinable()) presentThread.join();
    wakePresentedWaiters();
}

void PresentQueue::waitUntilIdle() { std::lock_guard<std::mutex> lock(renderMutex); }

void PresentQueue::waitForFrame(uint64_t workloadId, uint64_t presentId) {
    if (ext.workloadQueue != nullptr) {
        ext.workloadQueue->waitForProcessedId(workloadId);
        ext.workloadQueue->waitUntilIdle();
    }
    if (running) waitForPresentedId(presentId);
    waitUntilIdle();
}

void PresentQueue::setDisplayRefreshRate(uint32_t rate) {
    if (ext.sharedResources == nullptr) return;
    std::lock_guard<std::mutex> lock(ext.sharedResources->configMutex);
    ext.sharedResources->displayRefreshRate = rate;
}

void PresentQueue::updateRefreshRate(uint32_t lastRefresh) {
    if (ext.window == nullptr) return;
    ext.window->detectRefreshRate();
    setDisplayRefreshRate(std::min(lastRefresh, ext.window->getRefreshRate()));
}

void PresentQueue::resizeSwapChain(bool& swapChainValid) {
    RenderWorker* worker = ext.worker;
    // An empty list drains the queue before the images go.
    worker->commandList->begin();
    worker->commandList->end();
    worker->execute();
    worker->wait();
    swapChainValid = ext.swapChain->resize();
    swapChainFramebuffers.clear();
    if (!swapChainValid) return;
    if (ext.sharedResources != nullptr) {
        SharedFrameResources& shared = *ext.sharedResources;
        std::lock_guard<std::mutex> lock(shared.configMutex);
        const uint32_t width = ext.swapChain->getWidth();
        const uint32_t height = ext.swapChain->getHeight();
        if (width != shared.swapChainWidth || height != shared.swapChainHeight) shared.sizeChanged = true;
        shared.swapChainWidth = width;
        shared.swapChainHeight = height;
    }
    while (releaseSemaphores.size() < ext.swapChain->getTextureCount()) {
        releaseSemaphores.push_back(ext.device->createCommandSemaphore());
    }
}

void PresentQueue::dropEntry(const PresentEntry& entry) {
    if (ext.sharedResources != nullptr) {
        SharedFrameResources& shared = *ext.sharedResources;
        {
            std::lock_guard<std::mutex> lock(shared.progressMutex);
            InterpolationProgress& r = shared.interpolationProgress[shared.progressSide];
            r.presented = r.total;
        }
        shared.progressCondition.notify_all();
    }
    markPresented(entry.presentId);
}

void PresentQueue::presentLoop() {
    hostos::platform::set_current_thread_name("Lumo Present");
    prism::RenderSwapChain* swapChain = ext.swapChain;
    const bool canShow = swapChain != nullptr && ext.device != nullptr && ext.worker != nullptr;
    bool swapChainValid = false;
    bool reportsRefreshRate = false;
    uint32_t lastRefresh = 0xFFFFFFFFu;
    if (canShow) {
        acquireSemaphore = ext.device->createCommandSemaphore();
        while (releaseSemaphores.size() < swapChain->getTextureCount()) {
            releaseSemaphores.push_back(ext.device->createCommandSemaphore());
        }
        waitBeforePresent = ext.device->getCapabilities().presentWait;
        reportsRefreshRate = ext.device->getCapabilities().displayTiming;
        swapChainValid = !swapChain->needsResize();
    }
    const auto isRunning = [this] { return running.load(); };
    while (running) {
        uint32_t e = 0;
        bool morePending = false;
        if (!take(isRunning, e, &morePending)) break;
        std::lock_guard<std::mutex> render(renderMutex);
        PresentEntry& entry = presents[e];
        if (canShow) {
            if (swapChain->needsResize() || !swapChainValid) {
                resizeSwapChain(swapChainValid);
                updateRefreshRate(lastRefresh);
            } else if (ext.window != nullptr && ext.window->detectWindowMoved()) {
                updateRefreshRate(lastRefresh);
            }
            if (reportsRefreshRate) {
                const uint32_t reported = swapChain->getRefreshRate();
                const uint32_t rate = reported == 0 ? 0xFFFFFFFFu : reported;
                if (rate != lastRefresh) {
                    const uint32_t windowRate = ext.window != nullptr ? ext.window->getRefreshRate() : rate;
                    setDisplayRefreshRate(std::min(rate, windowRate));
                    lastRefresh = rate;
                }
            }
        }
        const bool skip = morePending || !canShow || swapChain->isEmpty();
        if (ext.workloadQueue != nullptr) ext.workloadQueue->waitForProcessedId(entry.workloadId);
        if (!running) break;
        if (skip) {
            dropEntry(entry);
        } else {
            presentEntry(entry, swapChainValid);
        }
        if (!entry.paused) {
            if (!entry.changes.empty()) {
                std::lock_guard<std::mutex> lock(rdramMutex);
                entry.changes.clear();
            }
            complete();
        }
    }
    // A pending acquire is consumed before the swap chain goes.
    if (canShow && !swapChain->isEmpty()) {
        uint32_t index = 0;
        if (swapChain->acquireTexture(acquireSemaphore.get(), &index)) {
            prism::RenderCommandList& list = *ext.worker->commandList;
            list.begin();
            list.barriers(
                prism::RenderBarrierStage::NONE,
                prism::RenderTextureBarrier{swapChain->getTexture(index), prism::RenderTextureLayout::COLOR_WRITE});
            list.end();
            prism::RenderCommandSemaphore* waits[] = {acquireSemaphore.get()};
            const prism::RenderCommandList* lists[] = {&list};
            ext.worker->commandQueue->executeCommandLists(lists, waits, {}, ext.worker->commandFence.get());
            ext.worker->wait();
        }
    }
}

RenderTarget* PresentQueue::drawFromRDRAM(const PresentEntry& entry) {
    const VI& vi = entry.vi.registers;
    const VIOutputSize size = vi.outputSize();
    Framebuffer& fb = rdramFramebuffer;
    fb.addressStart = vi.framebufferAddress();
    fb.width = size.width;
    fb.height = size.height;
    fb.siz = static_cast<uint8_t>(vi.pixelSizeCode());
    if (fb.siz < 2 || entry.rdramCopy.size() < fb.imageBytes()) return nullptr;
    fb.addressEnd = fb.addressStart + fb.imageBytes();
    RenderWorker* worker = ext.worker;
    RenderTarget& target = ext.sharedResources->renderTargetManager->get(
        RenderTargetKey(fb.addressStart, fb.width, fb.siz, renderTargetUsageColor));
    target.resize(worker, fb.width, fb.height);
    target.resolutionScale = {1.0f, 1.0f};
    target.downsampleMultiplier = 1;
    target.misalignX = 0;
    if (fb.storage != nullptr) fb.storage->endFrame();
    worker->commandList->begin();
    target.clearColor(worker);
    PooledTexture* pooled = fb.uploadDirect(worker, directTexturePool, renderTargetUsageColor, 0,
                                            entry.rdramCopy.data(), fb.height, *ext.shaderLibrary);
    if (pooled != nullptr) target.copyFromTexture(worker, *pooled, fb.width, fb.height, 0, ext.shaderLibrary);
    worker->executeAndWait();
    directTexturePool.releaseAll();
    return target.isNull() ? nullptr : &target;
}

void PresentQueue::presentEntry(PresentEntry& entry, bool& swapChainValid) {
    using namespace present_queue_detail;
    SharedFrameResources& shared = *ext.sharedResources;
    prism::RenderSwapChain* swapChain = ext.swapChain;
    RenderWorker* worker = ext.worker;
    const uint32_t sampleCount = shared.sampleCount;
    std::array<float, 4> resolutionScale;
    uint32_t presentationMode = 0;
    bool useVISize = true;
    int32_t filtering = 1;
    uint32_t workloadRate = 0;
    uint32_t targetRate = 0;
    {
        std::lock_guard<std::mutex> lock(shared.configMutex);
        resolutionScale = shared.resolutionScale;
        presentationMode = shared.enhancementConfig.presentationMode;
        useVISize = shared.enhancementConfig.removeBlackBorders != 0;
        filtering = static_cast<int32_t>(shared.userConfig.filtering);
        workloadRate = shared.workloadRate;
        targetRate = shared.targetRate;
    }
    uint32_t side = 0;
    {
        std::lock_guard<std::mutex> lock(shared.progressMutex);
        side = shared.progressSide;
    }
    InterpolationProgress& r = shared.interpolationProgress[side];

    const VI& vi = entry.vi.registers;
    uint32_t count = 1;
    RenderTarget* target = nullptr;
    std::unique_lock<std::mutex> targetLock(shared.targetMutex, std::defer_lock);
    const VIOutputSize size = vi.outputSize();
    const bool showsImage = vi.type() != VI::typeBlank && vi.hStart != 0 && size.width != 0 && size.height != 0;
    if (!showsImage) {
        // Nothing is shown: the window keeps its picture.
        dropEntry(entry);
        return;
    }
    if (shared.framebufferManager != nullptr && shared.renderTargetManager != nullptr) {
        targetLock.lock();
        FramebufferManager& fbManager = *shared.framebufferManager;
        // The inspector's viewed pair shows its image in place of the VI's.
        const uint32_t shownAddress = entry.inspectorFlag ? entry.inspectorValue : vi.framebufferAddress();
        Framebuffer* viFb = presentFromRDRAM ? nullptr : fbManager.find(shownAddress);
        Framebuffer* shown = viFb;
        bool shownMarked = false;
        if (viFb != nullptr) {
            std::lock_guard<std::mutex> lock(shared.framebufferListMutex);
            for (uint32_t address : shared.drawnColorAddresses) {
                Framebuffer* h = fbManager.find(address);
                if (h == nullptr) continue;
                shared.presentedAddresses.erase(address);
                if (presentationMode == 1) {
                    bool matched = false;
                    for (const VIHistory::Entry& old : viHistory.entries) matched |= matchesHistory(*h, old, vi);
                    if (matched) shown = h;
                }
                if (h == shown) {
                    shared.presentedAddresses.insert(address);
                    break;
                }
            }
            shownMarked = shared.presentedAddresses.count(shown->addressStart) != 0;
        }
        if (shown != nullptr) {
            target = shared.renderTargetManager->find(
                RenderTargetKey(shown->addressStart, shown->width, shown->siz, renderTargetUsageColor));
            if (target != nullptr && target->isNull()) target = nullptr;
            if (!entry.paused && viHistory.current().registers.differs(vi)) viHistory.push(vi, viFb->width);
            if (shownMarked) {
                // The workload thread generates frames for it meanwhile,
                // holding the targets while it records.
                targetLock.unlock();
                std::lock_guard<std::mutex> lock(shared.progressMutex);
                count = std::max<uint32_t>(r.total, 1);
            }
        } else {
            target = drawFromRDRAM(entry);
            if (!entry.paused && viHistory.current().registers.differs(vi)) viHistory.push(vi, size.width);
        }
    }

    if (swapChainFramebuffers.empty() && swapChainValid) {
        for (uint32_t i = 0; i < swapChain->getTextureCount(); i++) {
            prism::RenderFramebufferDesc desc;
            desc.colorAttachments.push_back(swapChain->getTexture(i));
            swapChainFramebuffers.push_back(ext.device->createFramebuffer(desc));
        }
    }

    for (uint32_t i = 0; i < count; i++) {
        DisplayFrameSource choice;
        {
            std::unique_lock<std::mutex> lock(shared.progressMutex);
            if (count > 1 && (sampleCount > 1 || i > 0)) {
                const uint32_t d = generatedFrameIndex(i, sampleCount);
                shared.progressCondition.wait(
                    lock, [&] { return r.generated > d || (r.generated == d && r.stopped) || !running; });
            }
            choice = chooseDisplayFrame(i, count, sampleCount, r);
        }
        RenderTarget* source = nullptr;
        if (choice.kind == DisplayFrameSource::Own) {
            source = target;
        } else if (choice.kind == DisplayFrameSource::Generated &&
                   choice.targetIndex < shared.interpolationTargets.size()) {
            source = shared.interpolationTargets[choice.targetIndex].get();
        }
        const uint32_t c = choice.posted;
        bool acquired = false;
        uint32_t index = 0;
        if (i < count && swapChainValid) {
            swapChainValid = swapChain->acquireTexture(acquireSemaphore.get(), &index);
            acquired = swapChainValid;
        }
        if (acquired) {
            prism::RenderTexture* image = swapChain->getTexture(index);
            prism::RenderCommandList& list = *worker->commandList;
            list.begin();
            list.barriers(prism::RenderBarrierStage::GRAPHICS,
                          prism::RenderTextureBarrier{image, prism::RenderTextureLayout::COLOR_WRITE});
            list.setFramebuffer(swapChainFramebuffers[index].get());
            list.clearColor(0, prism::RenderColor(0.0f, 0.0f, 0.0f, 1.0f));
            if (source != nullptr) {
                prism::RenderTexture* texture = nullptr;
                prism::RenderTextureView* view = nullptr;
                uint32_t width = source->width;
                uint32_t height = source->height;
                if (source->downsampleMultiplier > 1) {
                    source->downsampleTarget(worker, ext.shaderLibrary);
                    texture = source->downsampledTexture.get();
                    view = nullptr;
                    width /= source->downsampleMultiplier;
                    height /= source->downsampleMultiplier;
                } else {
                    source->resolveTarget(worker, ext.shaderLibrary);
                    texture = source->getResolvedTexture();
                    view = source->getResolvedTextureView();
                }
                list.barriers(prism::RenderBarrierStage::GRAPHICS,
                              prism::RenderTextureBarrier{texture, prism::RenderTextureLayout::SHADER_READ});
                list.setFramebuffer(swapChainFramebuffers[index].get());
                VIOutputParams params;
                params.device = ext.device;
                params.commandList = &list;
                params.sourceTexture = texture;
                params.sourceView = view;
                params.swapChain = swapChain;
                params.shaderLibrary = ext.shaderLibrary;
                params.resScale = {source->resolutionScale[0], source->resolutionScale[1], 1.0f, 1.0f};
                params.downsample = source->downsampleMultiplier;
                params.sourceWidth = width;
                params.sourceHeight = height;
                params.filtering = filtering;
                params.vi = vi;
                params.useVISize = useVISize;
                outputPass->render(params);
            }
            if (RenderHookDraw draw = getRenderHookDraw(); draw != nullptr) {
                draw(&list, swapChainFramebuffers[index].get());
            }
            std::unique_lock<std::recursive_mutex> inspectorLock(inspectorMutex);
            if (inspector != nullptr) inspector->draw(&list, swapChainFramebuffers[index].get());
            list.barriers(prism::RenderBarrierStage::NONE,
                          prism::RenderTextureBarrier{image, prism::RenderTextureLayout::PRESENT});
            list.end();
            prism::RenderCommandSemaphore* waits[] = {acquireSemaphore.get()};
            prism::RenderCommandSemaphore* signals[] = {releaseSemaphores[index].get()};
            const prism::RenderCommandList* lists[] = {&list};
            worker->commandQueue->executeCommandLists(lists, waits, signals, worker->commandFence.get());
            worker->wait();
            inspectorLock.unlock();
        }
        if (targetLock.owns_lock()) targetLock.unlock();
        if (c != 0) {
            {
                std::lock_guard<std::mutex> lock(shared.progressMutex);
                r.presented = c;
            }
            shared.progressCondition.notify_all();
        }
        if (i == 0) markPresented(entry.presentId);
        if (acquired && swapChainValid) {
            if (lastPresentTime != 0 && targetRate != 0 && targetRate > workloadRate) {
                sleepUntil(static_cast<int64_t>(lastPresentTime + 1000000000ull / targetRate));
            }
            if (waitBeforePresent) swapChain->wait();
            lastPresentTime = static_cast<uint64_t>(currentTimestamp());
            prism::RenderCommandSemaphore* signals[] = {releaseSemaphores[index].get()};
            swapChainValid = swapChain->present(index, signals);
            presentTimer.logAndRestart();
        }
    }
    if (count == 0) markPresented(entry.presentId);
}

}  // namespace Lumo
