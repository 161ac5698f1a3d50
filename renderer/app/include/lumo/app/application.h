// The renderer application: opens the graphics device, owns the interpreter,
// the state and the objects they hand work to (render worker, uploader,
// shader library, workload queue, swap chain), runs the display lists of
// graphics tasks and shows the framebuffer the video interface points at.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lumo/app/application_window.h"
#include "lumo/app/configurations.h"
#include "lumo/app/graphics_device.h"
#include "lumo/app/present_queue.h"
#include "lumo/app/shared_frame_resources.h"
#include "lumo/app/user_configuration.h"
#include "lumo/app/workload_queue.h"
#include "lumo/interpret/profiling_timer.h"

namespace Lumo {

class DisplayListInterpreter;
class State;
class RenderWorker;
class BufferUploader;
class ShaderLibrary;
class TextureCache;
class ReplacementPacks;
class InspectorSession;

// What the host hands to the application: the window and the console's
// memory and registers.
struct ApplicationCore {
    void* window = nullptr;  // the host's SDL window; null: the application makes its own
    uint8_t* header = nullptr;
    uint8_t* rdram = nullptr;
    uint8_t* dmem = nullptr;
    uint8_t* imem = nullptr;
    uint32_t* miInterruptRegister = nullptr;
    // start, end, current, status, clock, buffer busy, pipe busy, TMEM
    std::array<uint32_t*, 8> dpcRegisters{};
    // status, origin, width, interrupt, current line, burst, V sync, H sync,
    // leap, H start, V start, V burst, X scale, Y scale
    std::array<uint32_t*, 14> viRegisters{};
    void (*checkInterrupts)() = nullptr;
};

struct ApplicationConfiguration {
    std::filesystem::path appId = "lumo";
    std::filesystem::path appDataPath;  // filled by the application
    bool useApplicationDataFolder = true;
    bool useConfigurationFile = true;
};

class Application : public ApplicationWindow::Listener {
public:
    Application(const ApplicationCore& core, const ApplicationConfiguration& configuration);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the device and makes everything the state needs.
    SetupResult setup(uint32_t threadId);
    // Runs a task's display list at `address`, or its raw rasteriser commands
    // up to `end` when the task is not a signal-processor list.
    void processDisplayLists(uint8_t* rdram, uint32_t address, uint32_t end, bool hle);
    // Per video-interface update: hands the registers to the present thread.
    void updateScreen();
    // Stops the frame threads, waits for the GPU and releases every GPU-side
    // component in a fixed order, calling the host's deinit hook after the
    // queues; the interpreter and the window stay until destruction. A
    // second call does nothing.
    void end();
    // F1 to F4: 0 the inspector, 1 nothing, 2 presenting from RDRAM, 3 the
    // replacement textures.
    void processDebugKey(int type);
    // Writes the configuration file when the application uses one; false when
    // nothing was written.
    bool saveConfiguration();
    // Hands the user or enhancement configuration to the frame threads.
    void updateUserConfig(bool discard);
    void updateEnhancementConfig();
    void setFullScreen(bool on);
    // Takes a changed antialiasing setting; nothing without programmable
    // sample positions.
    void updateMultisampling();

    bool wantsWindowMessages() override { return userConfig.developerMode; }
    bool handleSdlEvent(SDL_Event* event) override;
    bool handleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    State* state() { return stateObject.get(); }
    DisplayListInterpreter* interpreter() { return interpreterObject.get(); }
    SharedFrameResources* sharedFrameResources() { return sharedResources.get(); }
    TextureCache* textureCache() { return textureCacheObject.get(); }
    ReplacementPacks* replacementPacks() { return replacementPacksObject.get(); }
    prism::RenderSwapChain* swapChainObject() { return swapChain.get(); }
    ApplicationWindow* window() { return appWindow.get(); }
    WorkloadQueue* workloadQueueObject() { return workloadQueue.get(); }
    PresentQueue* presentQueueObject() { return presentQueue.get(); }
    prism::RenderDevice* device() { return graphics.device.get(); }
    UserConfiguration::GraphicsAPI resolvedGraphicsAPI() const { return graphics.resolvedAPI; }
    bool sampleLocationsSupported() const;
    // Tests only: lets a device without programmable sample positions take
    // antialiasing changes as one with them would.
    void assumeSampleLocationsForTesting(bool on) { sampleLocationsAssumed = on; }
    // Whether the inspector is open (read under the present queue's
    // inspector mutex); the host's developer panel follows it.
    bool inspectorOpen();

    ApplicationCore core;
    ApplicationConfiguration appConfig;
    UserConfiguration userConfig;
    EmulatorConfiguration emulatorConfig;
    EnhancementConfiguration enhancementConfig;
    ProfilingTimer displayListIntervalTimer{120};
    ProfilingTimer screenUpdateIntervalTimer{120};
    ApplicationPaths paths;
    bool inspectorOpened = false;

private:
    bool sampleLocationsAssumed = false;
    // Reads the configuration file, or writes it when it is missing or
    // damaged.
    void loadConfiguration();

    std::unique_ptr<ApplicationWindow> appWindow;
    GraphicsDeviceSetup graphics;
    std::unique_ptr<RenderWorker> directWorker;
    std::unique_ptr<RenderWorker> textureDirectWorker;
    std::unique_ptr<RenderWorker> textureCopyWorker;
    std::unique_ptr<RenderWorker> workloadWorker;
    std::unique_ptr<RenderWorker> presentWorker;
    std::unique_ptr<TextureCache> textureCacheObject;
    // Made after the cache and destroyed before it.
    std::unique_ptr<ReplacementPacks> replacementPacksObject;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    std::unique_ptr<BufferUploader> drawDataUploader;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    std::unique_ptr<SharedFrameResources> sharedResources;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<prism::RenderSwapChain> swapChain;
    std::unique_ptr<DisplayListInterpreter> interpreterObject;
    std::unique_ptr<State> stateObject;
    // The debugger's state and the state's link to the inspector; lives as
    // long as the state (destroyed after it).
    std::unique_ptr<InspectorSession> inspectorSession;
};

}  // namespace Lumo
