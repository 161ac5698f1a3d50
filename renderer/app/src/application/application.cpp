#include "lumo/app/application.h"

#include "lumo/app/support_services.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/render_target.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render/shader_library.h"
#include "lumo/render/texture_cache.h"
#include "lumo/render_worker.h"
#include "prism/sdl_window.h"

// The X headers behind the SDL window name a macro after a set-up result.
#ifdef Success
#undef Success
#endif
#ifdef None
#undef None
#endif

namespace Lumo {

namespace application_detail {
constexpr prism::RenderFormat swapChainFormat = prism::RenderFormat::B8G8R8A8_UNORM;
// The least the replacement textures may keep in video memory.
constexpr uint64_t minimumReplacementBudget = 512ull * 1024 * 1024;
}  // namespace application_detail

Application::Application(const ApplicationCore& core, const ApplicationConfiguration& configuration)
    : core(core), appConfig(configuration) {
    if (appConfig.useApplicationDataFolder) appConfig.appDataPath = localAppDataPath(appConfig.appId);
    paths = ApplicationPaths(appConfig.appDataPath);
    // A folder that cannot be examined or made raises its file-system error.
    if (!paths.base.empty() && !std::filesystem::is_directory(paths.base)) {
        std::filesystem::create_directories(paths.base);
    }
}

Application::~Application() {
    end();
    // The window goes first (its message hook with it), then the interpreter.
    appWindow.reset();
    interpreterObject.reset();
}

SetupResult Application::setup(uint32_t threadId) {
    if (!loadDynamicLibraries()) {
        std::fprintf(stderr,
                     "Failed to load dynamic libraries. Make sure the dependencies are next to the Plugin's DLL.\n");
        return SetupResult::DynamicLibrariesNotFound;
    }
    loadConfiguration();

    appWindow = std::make_unique<ApplicationWindow>();
    if (core.window != nullptr) {
        appWindow->setup(static_cast<SDL_Window*>(core.window), this, threadId);
    } else {
        appWindow->setup("Lumo", this);
    }
    appWindow->detectRefreshRate();

    const SetupResult result = createGraphicsDevice(userConfig, graphics);
    if (result != SetupResult::Success) return result;
    prism::RenderDevice* device = graphics.device.get();
    if (RenderHookInit init = getRenderHookInit(); init != nullptr) init(graphics.renderInterface.get(), device);
    directWorker = std::make_unique<RenderWorker>(device, "Framebuffer Graphics", prism::RenderCommandListType::DIRECT);
    textureDirectWorker =
        std::make_unique<RenderWorker>(device, "Texture Direct", prism::RenderCommandListType::DIRECT);
    textureCopyWorker = std::make_unique<RenderWorker>(device, "Texture Copy", prism::RenderCommandListType::COPY);
    workloadWorker = std::make_unique<RenderWorker>(device, "Workload Graphics", prism::RenderCommandListType::DIRECT);
    presentWorker = std::make_unique<RenderWorker>(device, "Present Graphics", prism::RenderCommandListType::DIRECT);

    // Antialiasing the device cannot give the colour and the depth targets
    // alike falls back to none before anything is built for it.
    const uint32_t samples = userConfig.msaaSampleCount();
    if ((device->getSampleCountsSupported(RenderTarget::colorBufferFormat(graphics.usesHDR)) & samples) == 0 ||
        (device->getSampleCountsSupported(RenderTarget::depthBufferFormat()) & samples) == 0) {
        userConfig.antialiasing = UserConfiguration::Antialiasing::None;
    }
    shaderLibrary = std::make_unique<ShaderLibrary>(device);
    shaderLibrary->hardwareResolve = graphics.hardwareResolve;
    // A run that starts antialiased draws its targets at the state's sample
    // count from the first frame: the sample-count pipelines follow it.
    const prism::RenderMultisampling startMultisampling =
        makeMultisampling(userConfig.msaaSampleCount(), device->getCapabilities().sampleLocations);
    if (startMultisampling.sampleCount > 1) shaderLibrary->setupMultisamplingPipelines(startMultisampling);
    const uint32_t threadsAvailable = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t streamThreads = std::max(1u, threadsAvailable / 4);
    textureCacheObject = std::make_unique<TextureCache>(textureDirectWorker.get(), textureCopyWorker.get(),
                                                        streamThreads, shaderLibrary.get());
    const uint64_t videoMemory = device->getDescription().dedicatedVideoMemory;
    textureCacheObject->setReplacementMemoryBudget(
        std::max(videoMemory / 3 * 2, application_detail::minimumReplacementBudget));
    replacementPacksObject = std::make_unique<ReplacementPacks>(*textureCacheObject, streamThreads);
    drawDataUploader = std::make_unique<BufferUploader>(device);
    workloadQueue = std::make_unique<WorkloadQueue>();
    presentQueue = std::make_unique<PresentQueue>();
    sharedResources = std::make_unique<SharedFrameResources>();

    if (appWindow->windowHandle != nullptr) {
        prism::RenderWindow window;
        if (prism::windowFromSdl(appWindow->windowHandle, &window)) {
            const uint32_t textureCount = userConfig.displayBuffering == 1 ? 3 : 2;
            swapChain = presentWorker->commandQueue->createSwapChain(window, textureCount,
                                                                     application_detail::swapChainFormat, 2);
        }
        if (swapChain == nullptr) std::fprintf(stderr, "[Lumo] No swap chain for the window: nothing is shown\n");
    }

    interpreterObject = std::make_unique<DisplayListInterpreter>();
    stateObject = std::make_unique<State>(core.rdram, core.miInterruptRegister, core.checkInterrupts);
    interpreterObject->setState(stateObject.get());
    StateSetup record;
    record.application = this;
    record.interpreter = interpreterObject.get();
    record.device = device;
    record.swapChain = swapChain.get();
    record.directWorker = directWorker.get();
    record.shaderLibrary = shaderLibrary.get();
    record.textureCache = textureCacheObject.get();
    record.replacementPacks = replacementPacksObject.get();
    record.drawDataUploader = drawDataUploader.get();
    record.workloadQueue = workloadQueue.get();
    record.presentQueue = presentQueue.get();
    record.sharedResources = sharedResources.get();
    record.frameThreads.presentTimer = &presentQueue->presentTimer;
    record.frameThreads.renderTimer = &workloadQueue->renderTimer;
    record.frameThreads.gpuTimer = &workloadQueue->gpuTimer;
    record.frameThreads.matchingTimer = &workloadQueue->matchingTimer;
    record.frameThreads.workloadTimer = &workloadQueue->workloadTimer;
    record.frameThreads.ubershadersOnly = &workloadQueue->ubershadersOnly;
    record.frameThreads.ubershadersVisible = &workloadQueue->ubershadersVisible;
    record.emulatorConfig = &emulatorConfig;
    record.enhancementConfig = &enhancementConfig;
    record.userConfig = &userConfig;
    record.displayListIntervalTimer = &displayListIntervalTimer;
    record.screenUpdateIntervalTimer = &screenUpdateIntervalTimer;
    record.graphicsAPI = GraphicsAPI::Vulkan;
    // An antialiasing change made in the configuration window.
    record.multisamplingUpdate = [this] { updateMultisampling(); };
    stateObject->setup(record);
    inspectorSession =
        std::make_unique<InspectorSession>(&presentQueue->inspectorMutex, &presentQueue->inspector, &inspectorOpened);
    stateObject->inspector = inspectorSession.get();
    inspectorSession->onCreateDrawCallMod = [state = stateObject.get()](const DrawCallKey& key) {
        state->presets.drawCallEditor.startFromDrawCall(key);
    };

    {
        std::lock_guard<std::mutex> lock(sharedResources->configMutex);
        sharedResources->userConfig = userConfig;
        sharedResources->emulatorConfig = emulatorConfig;
        sharedResources->enhancementConfig = enhancementConfig;
        if (swapChain != nullptr) {
            sharedResources->swapChainWidth = swapChain->getWidth();
            sharedResources->swapChainHeight = swapChain->getHeight();
        }
        sharedResources->displayRefreshRate = appWindow->getRefreshRate();
    }
    sharedResources->framebufferManager = &stateObject->framebufferManager;
    sharedResources->renderTargetManager = &stateObject->renderTargetManager;
    sharedResources->sampleCount = stateObject->renderTargetManager.multisampling.sampleCount;
    sharedResources->usesHDR = stateObject->renderTargetManager.usesHDR;

    WorkloadQueueExternal workloadExt;
    workloadExt.device = device;
    workloadExt.worker = workloadWorker.get();
    workloadExt.uploaderA = drawDataUploader.get();
    workloadExt.presentQueue = presentQueue.get();
    workloadExt.sharedResources = sharedResources.get();
    workloadExt.shaderLibrary = shaderLibrary.get();
    workloadExt.textureCache = textureCacheObject.get();
    workloadExt.graphicsAPI = static_cast<uint32_t>(GraphicsAPI::Vulkan);
    workloadExt.rdram = core.rdram;
    workloadQueue->start(workloadExt);

    PresentQueueExternal presentExt;
    presentExt.window = appWindow.get();
    presentExt.device = device;
    presentExt.swapChain = swapChain.get();
    presentExt.worker = presentWorker.get();
    presentExt.workloadQueue = workloadQueue.get();
    presentExt.sharedResources = sharedResources.get();
    presentExt.shaderLibrary = shaderLibrary.get();
    presentExt.graphicsAPI = static_cast<uint32_t>(GraphicsAPI::Vulkan);
    presentQueue->start(presentExt);
    return SetupResult::Success;
}

void Application::processDisplayLists(uint8_t* rdram, uint32_t address, uint32_t end, bool hle) {
    if (stateObject == nullptr) return;
    displayListIntervalTimer.logAndRestart();
    if (stateObject->inspector != nullptr && stateObject->inspector->paused()) {
        // The picture stays; the game goes on as if the list had run.
        *core.miInterruptRegister |= State::interruptDP;
        if (hle) *core.miInterruptRegister |= State::interruptSP;
        if (core.checkInterrupts != nullptr) core.checkInterrupts();
        return;
    }
    if (hle) {
        interpreterObject->processDisplayList(address, reinterpret_cast<DisplayListCursor>(rdram + address));
    } else {
        interpreterObject->processRawCommands(address, reinterpret_cast<const uint32_t*>(rdram + address),
                                              end == 0 ? nullptr : reinterpret_cast<const uint32_t*>(rdram + end));
    }
}

void Application::updateScreen() {
    if (appWindow != nullptr) appWindow->setupSdlEventFilter();
    screenUpdateIntervalTimer.logAndRestart();
    if (stateObject == nullptr || presentQueue == nullptr) return;
    for (const uint32_t* reg : core.viRegisters) {
        if (reg == nullptr) return;
    }
    VI vi;
    uint32_t* fields[VI::registerCount] = {&vi.status, &vi.origin, &vi.width,  &vi.intr,  &vi.current,
                                           &vi.burst,  &vi.vSync,  &vi.hSync,  &vi.leap,  &vi.hStart,
                                           &vi.vStart, &vi.vBurst, &vi.xScale, &vi.yScale};
    for (uint32_t i = 0; i < VI::registerCount; i++) *fields[i] = *core.viRegisters[i];
    vi.origin &= 0xFFFFFF;
    vi.width &= 0xFFF;
    // The state decides whether the picture changed and fills the entry.
    stateObject->updateScreen(vi, false);
}

void Application::end() {
    // Both frame threads stop before anything they use goes: the present
    // thread first, since it waits for the workloads; then the GPU finishes
    // what they submitted.
    if (presentQueue != nullptr) presentQueue->stop();
    if (workloadQueue != nullptr) workloadQueue->stop();
    if (graphics.device != nullptr) graphics.device->waitIdle();
    const bool deviceMade = graphics.device != nullptr;

    stateObject.reset();
    workloadQueue.reset();
    presentQueue.reset();
    // The host's hook pairs with its init hook, which only runs once a
    // device exists; a second end finds no device and calls nothing.
    if (deviceMade) {
        if (RenderHookDeinit deinit = getRenderHookDeinit(); deinit != nullptr) deinit();
    }
    drawDataUploader.reset();
    sharedResources.reset();
    // The packs' stream threads stop before the cache they fill.
    replacementPacksObject.reset();
    textureCacheObject.reset();
    directWorker.reset();
    textureDirectWorker.reset();
    textureCopyWorker.reset();
    swapChain.reset();
    workloadWorker.reset();
    presentWorker.reset();
    shaderLibrary.reset();
    graphics.device.reset();
    graphics.renderInterface.reset();
}

}  // namespace Lumo
