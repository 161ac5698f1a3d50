// The state's side of presentation: every video-interface update decides
// whether the present thread gets a new entry, and in developer mode the
// configuration window is drawn into the interface frame.
#include <imgui.h>

#include "lumo/app/frame_ring.h"
#include "lumo/app/shared_frame_resources.h"
#include "lumo/interpret/present_hand_over.h"
#include "lumo/interpret/state.h"
#include "lumo/render/raster_shader_cache.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"

namespace Lumo {

namespace state_screen_detail {

constexpr size_t rdramBytes = 0x800000;

// The timers of the frame-time chart and of the averages under it.
GameEditorStatistics statisticsOf(State& s) {
    GameEditorStatistics statistics;
    const StateSetup& r = s.references;
    const FrameThreadStatistics& threads = r.frameThreads;
    const ProfilingTimer* presentTimer = threads.presentTimer;
    const ProfilingTimer* renderTimer = threads.renderTimer;
    const ProfilingTimer* gpuTimer = threads.gpuTimer;
    const ProfilingTimer* matchingTimer = threads.matchingTimer;
    const ProfilingTimer* workloadTimer = threads.workloadTimer;
    const GameEditorTimer chart[] = {
        {"Present", presentTimer},
        {"Renderer (CPU)", renderTimer},
        {"Renderer (GPU)", gpuTimer},
        {"Matching", matchingTimer},
        {"Workload", workloadTimer},
        {"Display List (API)", r.displayListIntervalTimer},
        {"Update Screen (API)", r.screenUpdateIntervalTimer},
        {"Display List (CPU)", &s.displayListTimer},
        {"Update Screen (VI Changed)", &s.viChangedTimer},
        {"Update Screen (CPU)", &s.screenUpdateTimer},
    };
    const GameEditorAverage averages[] = {
        {"Average Present (OS): %fms (%.1f FPS)\n", presentTimer},
        {"Average Renderer (CPU): %fms (%.1f FPS)\n", renderTimer},
        {"Average Renderer (GPU): %fms (%.1f FPS)\n", gpuTimer},
        {"Average Matching (CPU): %fms (%.1f FPS)\n", matchingTimer},
        {"Average Workload: %fms (%.1f FPS)\n", workloadTimer},
        {"Average Display List (API): %fms (%.1f FPS)\n", r.displayListIntervalTimer},
        {"Average Display List (CPU): %fms (%.1f FPS)\n", &s.displayListTimer},
        {"Average Update Screen (API): %fms (%.1f FPS)\n", r.screenUpdateIntervalTimer},
        {"Average Update Screen (VI Changed): %fms (%.1f FPS)\n", &s.viChangedTimer},
        {"Average Update Screen (CPU): %fms (%.1f FPS)\n", &s.screenUpdateTimer},
    };
    for (const GameEditorTimer& t : chart) {
        if (t.timer != nullptr) statistics.timers.push_back(t);
    }
    for (const GameEditorAverage& a : averages) {
        if (a.timer != nullptr) statistics.averages.push_back(a);
    }
    statistics.ubershadersOnly = threads.ubershadersOnly;
    statistics.ubershadersVisible = threads.ubershadersVisible;
    statistics.replacementPacks = r.replacementPacks;
    if (r.rasterShaderCache != nullptr) {
        statistics.specializedShaders = static_cast<uint32_t>(r.rasterShaderCache->shaderCount());
    }
    return statistics;
}

GameEditorDevice deviceOf(const State& s) {
    GameEditorDevice d;
    d.runningAPI = static_cast<uint32_t>(s.references.graphicsAPI);
    // The monitor's rate as the window found it, and the swap chain's.
    if (SharedFrameResources* shared = s.references.sharedResources) {
        std::lock_guard<std::mutex> lock(shared->configMutex);
        d.displayRefreshRate = static_cast<int32_t>(shared->displayRefreshRate);
    }
    if (s.references.swapChain != nullptr) {
        d.deviceRefreshRate = static_cast<int32_t>(s.references.swapChain->getRefreshRate());
    }
    if (s.references.device == nullptr) return d;
    const prism::RenderDeviceCapabilities& caps = s.references.device->getCapabilities();
    const prism::RenderDeviceDescription& description = s.references.device->getDescription();
    const bool hdr = s.references.shaderLibrary != nullptr && s.references.shaderLibrary->highColor;
    d.colorSampleCounts = s.references.device->getSampleCountsSupported(RenderTarget::colorBufferFormat(hdr));
    d.depthSampleCounts = s.references.device->getSampleCountsSupported(RenderTarget::depthBufferFormat());
    d.sampleLocations = caps.sampleLocations;
    d.vendorId = description.vendorId;
    d.driverVersion = description.driverVersion;
    d.raytracing = caps.raytracing;
    d.descriptorIndexing = caps.descriptorIndexing;
    d.scalarBlockLayout = caps.scalarBlockLayout;
    d.presentWait = caps.presentWait;
    d.displayTiming = caps.displayTiming;
    d.preferHDR = caps.preferHDR;
    return d;
}

}  // namespace state_screen_detail

void State::repeatPausedFrame() {
    PresentHandOver* queue = references.presentQueue;
    FrameRing<Workload>* workloads = references.workloadQueue;
    if (queue == nullptr || workloads == nullptr) return;
    PresentEntry* entry = queue->lastPublished();
    if (entry == nullptr) return;
    queue->waitForFrame(workloadCounter, presentCounter);
    Workload& last = workloads->slots[workloads->lastPublishedIndex()];
    stampWorkload(last, 1);
    last.repeat = true;
    const DebugView view = inspector != nullptr ? inspector->debugView() : DebugView{};
    entry->presentId = ++presentCounter;
    entry->workloadId = last.workloadId;
    entry->paused = true;
    entry->inspectorValue = view.viewFramebufferAddress;
    entry->inspectorFlag = view.viewFramebuffer >= 0;
    workloads->requeueLast();
    queue->repeatLastPresent();
}

void State::updateScreen(const VI& vi, bool fromFullSync) {
    using namespace state_screen_detail;
    PresentHandOver* queue = references.presentQueue;
    if (inspector != nullptr && inspector->paused() && !fromFullSync) {
        // The picture stays on the last recorded frame, rendered again with
        // what the inspector changes.
        if (references.userConfig != nullptr && references.userConfig->developerMode) inspect();
        repeatPausedFrame();
        // Resumed from the window just drawn: this update follows the game.
        if (inspector->paused()) return;
    }
    PresentEntry scratch;
    PresentEntry& entry = queue != nullptr ? queue->current() : scratch;
    entry.rdramCopy.clear();
    entry.changes.clear();
    const bool presentEarly = presentsEarly();

    ScreenUpdateContext context;
    context.rdram = rdram;
    context.rdramSize = rdramBytes;
    context.history = &viHistory;
    context.viChangedTimer = &viChangedTimer;
    context.screenUpdateTimer = &screenUpdateTimer;
    context.framebuffers = &framebufferManager;
    context.presentCounter = &presentCounter;
    context.workloadCounter = workloadCounter;
    RenderWorker* worker = references.directWorker;
    if (worker != nullptr && references.shaderLibrary != nullptr) {
        // The CPU wrote to the framebuffer the VI shows: its RDRAM image goes
        // up into the render target before the present thread draws it.
        context.recordFramebufferChanges = [this, worker, queue](Framebuffer& fb, PresentEntry& e) {
            std::unique_lock<std::mutex> lock;
            if (queue != nullptr) lock = std::unique_lock<std::mutex>(queue->renderLock());
            std::vector<Framebuffer*> changed = {&fb};
            std::vector<uint32_t> erase;
            const RAMSnapshotStore noSnapshots;
            worker->commandList->begin();
            framebufferManager.uploadRAMChanges(worker, changed, rdram, screenChangePool, *references.shaderLibrary,
                                                false, e.changes, erase);
            framebufferManager.recordOperations(worker, screenChangePool, noSnapshots, *references.shaderLibrary,
                                                references.textureCache, e.changes, renderTargetManager, {1.0f, 1.0f},
                                                0, workloadId);
            worker->commandList->end();
            worker->execute();
            worker->wait();
            // The upload ran: its textures serve the next update.
            screenChangePool.releaseAll();
        };
    }
    if (queue != nullptr) {
        context.publish = [this, queue](PresentEntry& e) {
            const DebugView view = inspector != nullptr ? inspector->debugView() : DebugView{};
            e.inspectorValue = view.viewFramebufferAddress;
            e.inspectorFlag = view.viewFramebuffer >= 0;
            queue->publishPresent();
        };
    }
    viState.update(vi, vi.width, fromFullSync, presentEarly, entry, context);
}

bool State::presentsEarly() const {
    if (references.enhancementConfig == nullptr ||
        references.enhancementConfig->presentationMode != static_cast<uint32_t>(PresentationMode::PresentEarly)) {
        return false;
    }
    return references.presentQueue == nullptr || !references.presentQueue->holdsEarlyPresent();
}

void State::inspect() {
    if (inspector == nullptr) return;
    UserConfiguration* user = references.userConfig;
    const uint32_t samples = user != nullptr ? user->msaaSampleCount() : 1;
    inspector->drawGameEditor(*this);
    // The window's frame is over and its locks are free: a new sample count
    // rebuilds the pipelines and targets that depend on it.
    if (user != nullptr && user->msaaSampleCount() != samples && references.multisamplingUpdate) {
        references.multisamplingUpdate();
    }
}

void State::renderGameEditor(const std::function<void()>& debuggerTab, bool selectDebugger) {
    using namespace state_screen_detail;
    // Drawn into the interface frame the presentation layer opened.
    if (ImGui::GetCurrentContext() == nullptr || references.userConfig == nullptr ||
        references.emulatorConfig == nullptr || references.enhancementConfig == nullptr) {
        return;
    }
    UserConfiguration& user = *references.userConfig;
    const GameEditorDevice device = deviceOf(*this);
    GameEditorEdits edits;
    if (ImGui::Begin("Game editor")) {
        if (ImGui::BeginTabBar("##tabs")) {
            if (ImGui::BeginTabItem("Configuration")) {
                edits = drawConfigurationTab(user, *references.emulatorConfig, *references.enhancementConfig, device,
                                             gameEditorMemory, references.shaderLibrary);
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Textures")) {
                drawTexturesTab({references.replacementPacks, &textureDumpPath, &textureLoadTracker.dumpedHashes},
                                gameEditorMemory);
                ImGui::EndTabItem();
            }
            if (debuggerTab &&
                ImGui::BeginTabItem("Debugger", nullptr, selectDebugger ? ImGuiTabItemFlags_SetSelected : 0)) {
                debuggerTab();
                ImGui::EndTabItem();
            }
            if (ImGui::BeginTabItem("Render")) {
                drawRenderTab(statisticsOf(*this), device);
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
    publishGameEditorEdits(edits, user, *references.enhancementConfig, *references.emulatorConfig,
                           references.sharedResources, saveConfigurationRequested);
}

}  // namespace Lumo
