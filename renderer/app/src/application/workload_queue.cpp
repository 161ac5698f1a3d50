#include "lumo/app/workload_queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "hostos/platform/platform.h"
#include "lumo/app/timing.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace workload_queue_detail {

using Clock = std::chrono::steady_clock;

int64_t microsecondsSince(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count();
}

// A pair whose colour image can be on screen: 16 or 32-bit pixels.
bool isDisplayCandidate(const FramebufferPair& pair) { return pair.colorSiz == 2 || pair.colorSiz == 3; }

}  // namespace workload_queue_detail

FrameParameters deriveFrameParameters(const UserConfiguration& user, const EmulatorConfiguration& emulator,
                                      uint32_t swapChainWidth, uint32_t swapChainHeight, uint32_t displayRefreshRate,
                                      uint32_t viWidth, uint32_t viHeight) {
    FrameParameters p;
    uint32_t referenceHeight = 240;
    if (viHeight != 0) {
        p.nativeAspect = static_cast<float>(viWidth) / static_cast<float>(viHeight);
        referenceHeight = std::max<uint32_t>(viHeight, 60);
    } else {
        p.nativeAspect = 4.0f / 3.0f;
    }
    const bool swapChainKnown = swapChainWidth != 0 && swapChainHeight != 0;
    switch (user.aspectRatio) {
        case UserConfiguration::AspectRatio::Expand:
            p.targetAspect =
                swapChainKnown
                    ? std::max(p.nativeAspect, static_cast<float>(swapChainWidth) / static_cast<float>(swapChainHeight))
                    : p.nativeAspect;
            break;
        case UserConfiguration::AspectRatio::Manual: p.targetAspect = static_cast<float>(user.aspectTarget); break;
        default: p.targetAspect = p.nativeAspect; break;
    }
    p.aspectScale = p.targetAspect / p.nativeAspect;
    switch (user.extAspectRatio) {
        case UserConfiguration::AspectRatio::Expand: p.extendedAspectPercentage = 1.0f; break;
        case UserConfiguration::AspectRatio::Manual: {
            p.extendedAspectPercentage = 0.0f;
            if (swapChainKnown) {
                const float g = static_cast<float>(user.extAspectTarget) - p.nativeAspect;
                const float d = p.targetAspect - p.nativeAspect;
                if (g > 0.0f && d > 0.0f) p.extendedAspectPercentage = std::clamp(g / d, 0.0f, 1.0f);
            }
            break;
        }
        default: p.extendedAspectPercentage = 0.0f; break;
    }
    float scale = 1.0f;
    if (user.resolution == UserConfiguration::Resolution::WindowIntegerScale) {
        if (swapChainHeight != 0) {
            const uint32_t steps = (swapChainHeight + referenceHeight - 1) / referenceHeight;
            scale = static_cast<float>(std::max<uint32_t>(1, steps));
        }
    } else if (user.resolution == UserConfiguration::Resolution::Manual) {
        scale = static_cast<float>(user.resolutionMultiplier);
    }
    p.resolutionScale = {scale * p.aspectScale, scale, 0.0f, 0.0f};
    p.downsampleMultiplier = static_cast<uint32_t>(std::max<int32_t>(user.downsampleMultiplier, 1));
    switch (user.refreshRate) {
        case UserConfiguration::RefreshRate::Display: p.targetRate = displayRefreshRate; break;
        case UserConfiguration::RefreshRate::Manual:
            p.targetRate = static_cast<uint32_t>(std::max<int32_t>(user.refreshRateTarget, 0));
            if (displayRefreshRate != 0 && displayRefreshRate < p.targetRate) p.targetRate = displayRefreshRate;
            break;
        default: p.targetRate = 0; break;
    }
    p.ditherNoise = emulator.ditherNoise;
    p.negativeDitherNoise = emulator.ditherNoiseNegative;
    return p;
}

uint32_t FrameGeneration::count(bool generate, uint32_t gameRate, uint32_t targetRate, double& frameTime) {
    if (!generate || gameRate != lastGameRate || targetRate != lastTargetRate) {
        targetTicks = 0;
        sourceTicks = 0;
        lastGameRate = gameRate;
        lastTargetRate = targetRate;
    }
    if (!generate) {
        frameTime = gameRate == 0 ? 1.0 / 30.0 : 1.0 / gameRate;
        return 1;
    }
    targetTicks += targetRate;
    int64_t n = (targetTicks - sourceTicks) / static_cast<int64_t>(gameRate);
    frameTime = 1.0 / targetRate;
    if (n > 1 && waitedLastTime) {
        sourceTicks += gameRate;
        n--;
        waitedLastTime = false;
    }
    return static_cast<uint32_t>(std::max<int64_t>(n, 0));
}

void FrameGeneration::nextWeights(uint32_t gameRate, uint32_t targetRate, float& previousWeight, float& currentWeight) {
    const auto weight = [&] {
        const double ticks = static_cast<double>(int64_t(targetRate) - targetTicks + sourceTicks);
        return static_cast<float>(std::clamp(ticks / targetRate, 0.0, 1.0));
    };
    previousWeight = weight();
    sourceTicks += gameRate;
    currentWeight = weight();
}

WorkloadQueue::WorkloadQueue() : FrameRing<Workload>(ringSize - 1), workloads(slots) {
    for (Workload& w : workloads) w.reset(0);
}

WorkloadQueue::~WorkloadQueue() { stop(); }

void WorkloadQueue::start(const WorkloadQueueExternal& external) {
    ext = external;
    createGPUObjects();
    running = true;
    workloadThread = std::thread([this] { workloadLoop(); });
    idleThread = std::thread([this] { idleLoop(); });
}

void WorkloadQueue::createGPUObjects() {
    if (ext.device == nullptr || ext.worker == nullptr || ext.shaderLibrary == nullptr) return;
    vertexTransformPass = std::make_unique<VertexTransformPass>(ext.shaderLibrary);
    worldVertexProcessor = std::make_unique<WorldVertexProcessor>(ext.device);
    framebufferRenderer = std::make_unique<FramebufferRenderer>(ext.worker, ext.shaderLibrary);
    renderFramebufferManager = std::make_unique<RenderFramebufferManager>(ext.device);
    queryPool = ext.device->createQueryPool(2);
    for (InterpolatedUpload* upload : std::initializer_list<InterpolatedUpload*>{
             &transformUpload, &worldTransformUpload, &tileUpload, &lookAtUpload}) {
        upload->createUploader(ext.device);
    }
}

void WorkloadQueue::selectTransformFrame(uint32_t c) {
    // A repeated workload keeps the frame it was matched in; a new one
    // makes the current frame the previous one.
    const std::vector<uint32_t>& shown = transformFrames[currentFrameIndex].workloadIndices;
    if (!workloads[c].repeat || (!shown.empty() && shown.front() != c)) {
        previousFrameIndex = currentFrameIndex;
        currentFrameIndex ^= 1;
    }
    transformMatcher.buildFrameGroups(transformFrames[currentFrameIndex], workloads.data(), &c, 1);
}

void WorkloadQueue::matchTransformFrame(FrameRender& frame) {
    matchingTimer.reset();
    matchingTimer.start();
    FrameMatchResult matched;
    TransformFrame& current = transformFrames[currentFrameIndex];
    transformMatcher.processFrame(current, workloads.data(), transformFrames[previousFrameIndex], matched);
    frame.uploadsPending = ext.worker != nullptr && ext.uploaderB != nullptr &&
                           TransformMatcher::submitDeltaUploads(workloads.data(), matched, ext.worker, ext.uploaderB);
    frame.tilesChanged = matched.tilesChanged;
    frame.vectorsChanged = matched.vectorsChanged;
    matchingTimer.end();
    matchingTimer.log();
}

void WorkloadQueue::stop() {
    running = false;
    wakeAll();
    { std::lock_guard<std::mutex> lock(idleMutex); }
    idleCondition.notify_all();
    // A workload thread waiting for its present is released by the present
    // queue's own stop; one waiting for presented frames by this wake-up.
    if (ext.sharedResources != nullptr) {
        { std::lock_guard<std::mutex> lock(ext.sharedResources->progressMutex); }
        ext.sharedResources->progressCondition.notify_all();
    }
    if (workloadThread.joinable()) workloadThread.join();
    if (idleThread.joinable()) idleThread.join();
    { std::lock_guard<std::mutex> lock(processedMutex); }
    processedCondition.notify_all();
}

void WorkloadQueue::waitUntilIdle() { std::lock_guard<std::mutex> lock(renderMutex); }

void WorkloadQueue::waitForProcessedId(uint64_t id) {
    std::unique_lock<std::mutex> lock(processedMutex);
    processedCondition.wait(lock, [&] { return processedWorkloadId >= id || !running; });
}

uint64_t WorkloadQueue::currentProcessedId() {
    std::lock_guard<std::mutex> lock(processedMutex);
    return processedWorkloadId;
}

void WorkloadQueue::releaseGPUResources() {
    if (renderFramebufferManager != nullptr) renderFramebufferManager->reset();
    dummyDepthTarget.reset();
    if (framebufferRenderer != nullptr) framebufferRenderer->resetGPUResources();
}

void WorkloadQueue::workloadLoop() {
    hostos::platform::set_current_thread_name("Lumo Workload");
    const auto isRunning = [this] { return running.load(); };
    while (running) {
        uint32_t c = 0;
        if (!take(isRunning, c)) break;
        processSlot(c);
    }
}

void WorkloadQueue::updateFrameParameters(const Workload& workload) {
    SharedFrameResources& shared = *ext.sharedResources;
    bool sizeChanged = false;
    bool discard = false;
    bool configChanged = false;
    bool idleWork = false;
    {
        std::lock_guard<std::mutex> lock(shared.configMutex);
        sizeChanged = shared.sizeChanged;
        shared.sizeChanged = false;
        frameParameters = deriveFrameParameters(shared.userConfig, shared.emulatorConfig, shared.swapChainWidth,
                                                shared.swapChainHeight, shared.displayRefreshRate,
                                                workload.viOutputWidth, workload.viOutputHeight);
        shared.resolutionScale[0] = frameParameters.resolutionScale[0];
        shared.resolutionScale[1] = frameParameters.resolutionScale[1];
        shared.targetRate = frameParameters.targetRate;
        discard = shared.discardCaches;
        shared.discardCaches = false;
        configChanged = shared.userConfigChanged;
        idleWork = shared.userConfig.idleWorkActive;
    }
    if (discard || sizeChanged) {
        {
            std::unique_lock<std::mutex> lock(shared.progressMutex);
            shared.progressCondition.wait(lock, [&] {
                const InterpolationProgress& r = shared.interpolationProgress[shared.progressSide];
                return r.presented >= r.generated || !running;
            });
        }
        std::lock_guard<std::mutex> lock(shared.framebufferListMutex);
        if (renderFramebufferManager != nullptr) renderFramebufferManager->reset();
        if (shared.renderTargetManager != nullptr) shared.renderTargetManager->destroyAll();
        // The records stay (the state holds them); the targets they were
        // drawn into are gone, so their rows come from RDRAM again when the
        // targets are made anew, and the tile copies of the old targets go.
        if (shared.framebufferManager != nullptr) shared.framebufferManager->destroyTileCopies();
        shared.interpolationTargets.clear();
    }
    if (configChanged) {
        {
            std::lock_guard<std::mutex> lock(idleMutex);
            idleActive = idleWork;
        }
        idleCondition.notify_all();
    }
}

void WorkloadQueue::processSlot(uint32_t c) {
    using namespace workload_queue_detail;
    std::lock_guard<std::mutex> render(renderMutex);
    Workload& workload = workloads[c];
    if (ext.presentQueue != nullptr) ext.presentQueue->waitForPresentedId(workload.presentId);
    if (!running) return;
    const Clock::time_point startTime = Clock::now();
    workloadTimer.start();

    SharedFrameResources* shared = ext.sharedResources;
    if (shared != nullptr) updateFrameParameters(workload);
    selectTransformFrame(c);

    // The framebuffers this workload drew, newest first, and the one on
    // screen among them.
    RenderTargetKey displayKey;
    int32_t selectedPair = -1;
    if (shared != nullptr) {
        std::lock_guard<std::mutex> lock(shared->framebufferListMutex);
        shared->drawnColorAddresses.clear();
        shared->drawnColorSet.clear();
        for (uint32_t j = workload.fbPairCount; j-- > 0;) {
            const FramebufferPair& pair = workload.fbPairs[j];
            if (pair.drawnArea.isEmpty() || shared->drawnColorSet.count(pair.colorAddress) != 0) continue;
            shared->drawnColorSet.insert(pair.colorAddress);
            if (!isDisplayCandidate(pair)) continue;
            shared->drawnColorAddresses.push_back(pair.colorAddress);
            if (displayKey.isNull() && shared->presentedAddresses.count(pair.colorAddress) != 0) {
                displayKey = RenderTargetKey(pair.colorAddress, pair.colorWidth, pair.colorSiz, renderTargetUsageColor);
                selectedPair = static_cast<int32_t>(j);
            }
        }
    }

    const uint32_t targetRate = frameParameters.targetRate;
    const uint32_t gameRate = workload.gameRate;
    // What every frame of this workload shares: the matched transforms.
    FrameRender matched;
    matched.currentFrame = &transformFrames[currentFrameIndex];
    matched.previousFrame = &transformFrames[previousFrameIndex];
    if (targetRate != 0) matchTransformFrame(matched);
    const bool generate =
        targetRate != 0 && !workload.repeat && gameRate != 0 && targetRate > gameRate && !displayKey.isNull();
    double frameTime = 0.0;
    const uint32_t n = generation.count(generate, gameRate, targetRate, frameTime);
    const uint32_t sampleCount = shared != nullptr ? shared->sampleCount : 1;

    bool flipped = false;
    InterpolationProgress* record = nullptr;
    InterpolationProgress* previousRecord = nullptr;
    if (shared != nullptr) {
        {
            std::lock_guard<std::mutex> lock(shared->configMutex);
            shared->workloadRate = gameRate;
        }
        std::unique_lock<std::mutex> lock(shared->progressMutex);
        if (workload.presentId != lastPresentIdSeen) {
            shared->progressSide ^= 1;
            lastPresentIdSeen = workload.presentId;
            flipped = true;
        } else if (generate) {
            shared->progressCondition.wait(lock, [&] {
                const InterpolationProgress& r = shared->interpolationProgress[shared->progressSide];
                return r.presented == 0 || r.presented >= r.generated || !running;
            });
        }
        record = &shared->interpolationProgress[shared->progressSide];
        previousRecord = &shared->interpolationProgress[shared->progressSide ^ 1];
        *record = {0, 0, n, false};
    }

    if (shared != nullptr && generate && ext.worker != nullptr) {
        const uint32_t needed = sampleCount > 1 ? n : n - 1;
        while (shared->interpolationTargets.size() < needed) {
            const RenderTargetManager& manager = *shared->renderTargetManager;
            shared->interpolationTargets.push_back(std::make_unique<RenderTarget>(
                displayKey.address, renderTargetUsageColor, makeMultisampling(1, false), manager.usesHDR));
        }
    }

    const int64_t interval = gameRate == 0 ? 0 : 1000000 / static_cast<int64_t>(gameRate);
    const int64_t elapsed0 = microsecondsSince(startTime);
    const int64_t budget = interval - elapsed0;
    const int64_t perFrameBudget = n == 0 ? 0 : budget / static_cast<int64_t>(n);
    int64_t renderTimeSum = 0;
    int64_t framesRendered = 0;
    bool stop = false;
    bool late = false;
    uint32_t j = 0;
    for (uint32_t i = 0; i < n && !stop; i++) {
        if (i > 0 && interval != 0) {
            const int64_t t = microsecondsSince(startTime) - elapsed0;
            const int64_t average = framesRendered == 0 ? 0 : renderTimeSum / framesRendered;
            if (t > static_cast<int64_t>(i) * perFrameBudget || average + t > budget) {
                generation.skip(gameRate, 1);
                late = true;
                continue;
            }
        }
        FrameRender frame = matched;
        frame.frameTime = static_cast<float>(frameTime);
        frame.displayKey = displayKey;
        frame.selectedPair = selectedPair;
        if (generate) {
            generation.nextWeights(gameRate, targetRate, frame.previousWeight, frame.currentWeight);
        }
        if (workload.paused) {
            // A paused inspector's re-render takes its weight from the inspector.
            frame.currentWeight = workload.pausedWeight;
            frame.previousWeight = 1.0f - workload.pausedWeight;
        }
        const bool toTarget = generate && (sampleCount > 1 || i > 0);
        if (toTarget && shared != nullptr) {
            if (flipped) {
                std::unique_lock<std::mutex> lock(shared->progressMutex);
                if (previousRecord->generated != 0 && j < previousRecord->generated && previousRecord->presented <= j) {
                    shared->progressCondition.wait(lock, [&] { return previousRecord->presented > j || !running; });
                    generation.waitedLastTime = true;
                }
            }
            if (j < shared->interpolationTargets.size()) frame.frameTarget = shared->interpolationTargets[j].get();
            frame.frameIndex = j;
            j++;
        }
        const Clock::time_point frameStart = Clock::now();
        renderWorkload(c, frame);
        renderTimeSum += microsecondsSince(frameStart);
        framesRendered++;
        if (i == 0) {
            {
                std::lock_guard<std::mutex> lock(processedMutex);
                processedWorkloadId = workload.workloadId;
            }
            processedCondition.notify_all();
        }
        if (toTarget && shared != nullptr) {
            stop = i + 1 < n && newerPending();
            {
                std::lock_guard<std::mutex> lock(shared->progressMutex);
                record->stopped = stop;
                record->generated++;
                if (stop) generation.skip(gameRate, n - i - 1);
            }
            shared->progressCondition.notify_all();
        }
    }
    if (framesRendered == 0) {
        // Every frame was dropped: the workload still counts as processed.
        {
            std::lock_guard<std::mutex> lock(processedMutex);
            processedWorkloadId = workload.workloadId;
        }
        processedCondition.notify_all();
    }
    if (shared != nullptr) {
        if (late && !stop) {
            {
                std::lock_guard<std::mutex> lock(shared->progressMutex);
                record->stopped = true;
            }
            shared->progressCondition.notify_all();
        }
        std::lock_guard<std::mutex> lock(shared->configMutex);
        if (shared->userConfigChanged) {
            shared->userConfigApplied = true;
            shared->userConfigChanged = false;
        }
    }
    if (!workload.repeat) complete();
    workloadTimer.end();
    workloadTimer.log();
    workloadTimer.reset();
}

void WorkloadQueue::idleLoop() {
    hostos::platform::set_current_thread_name("Lumo Idle");
    while (running) {
        {
            std::unique_lock<std::mutex> lock(idleMutex);
            idleCondition.wait(lock, [&] { return idleActive || !running; });
        }
        if (!running) break;
        std::unique_lock<std::mutex> work(idleWorkMutex, std::try_to_lock);
        if (work.owns_lock() && ext.worker != nullptr && ext.shaderLibrary != nullptr &&
            ext.shaderLibrary->idle.pipeline != nullptr) {
            prism::RenderCommandList& list = *ext.worker->commandList;
            list.begin();
            list.setPipeline(ext.shaderLibrary->idle.pipeline.get());
            list.setComputePipelineLayout(ext.shaderLibrary->idle.layout.get());
            list.dispatch(1, 1, 1);
            list.end();
            ext.worker->execute();
            ext.worker->wait();
        }
        if (work.owns_lock()) work.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace Lumo
