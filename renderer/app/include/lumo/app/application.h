// The renderer application: opens the graphics device, owns the interpreter,
// the state and the objects they hand work to (render worker, uploader,
// shader library, workload queue, swap chain), runs the display lists of
// graphics tasks and shows the framebuffer the video interface points at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// What the host hands to the application: the window and the console's
// memory and registers.
struct ApplicationCore {
    void* window = nullptr;  // the SDL window; null: no presentation
    uint8_t* rdram = nullptr;
    uint32_t* miInterruptRegister = nullptr;
    // status, origin, width, interrupt, current line, burst, V sync, H sync,
    // leap, H start, V start, V burst, X scale, Y scale
    std::array<uint32_t*, 14> viRegisters{};
    void (*checkInterrupts)() = nullptr;
};

struct ApplicationConfiguration {
    std::string appId;
    bool useConfigurationFile = false;
};

class Application {
public:
    Application(const ApplicationCore& core, const ApplicationConfiguration& configuration);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the device and makes everything the state needs.
    SetupResult setup(uint32_t threadId);
    // Runs a task's display list at `address`, or its raw rasteriser commands
    // up to `end` when the task is not a signal-processor list.
    void processDisplayLists(uint8_t* rdram, uint32_t address, uint32_t end, bool hle);
    // Per video-interface update: hands the registers to the present thread.
    void updateScreen();
    // Waits for the GPU and the workload thread; the application stays valid.
    void end();

    State* state() { return stateObject.get(); }
    DisplayListInterpreter* interpreter() { return interpreterObject.get(); }

    ApplicationCore core;
    ApplicationConfiguration appConfig;
    UserConfiguration userConfig;
    EmulatorConfiguration emulatorConfig;
    EnhancementConfiguration enhancementConfig;
    ProfilingTimer displayListIntervalTimer{120};
    ProfilingTimer screenUpdateIntervalTimer{120};

private:
    GraphicsDeviceSetup graphics;
    std::unique_ptr<RenderWorker> directWorker;
    std::unique_ptr<RenderWorker> workloadWorker;
    std::unique_ptr<RenderWorker> presentWorker;
    std::unique_ptr<ShaderLibrary> shaderLibrary;
    std::unique_ptr<BufferUploader> drawDataUploader;
    std::unique_ptr<WorkloadQueue> workloadQueue;
    std::unique_ptr<SharedFrameResources> sharedResources;
    std::unique_ptr<PresentQueue> presentQueue;
    std::unique_ptr<prism::RenderSwapChain> swapChain;
    std::unique_ptr<DisplayListInterpreter> interpreterObject;
    std::unique_ptr<State> stateObject;
};

}  // namespace Lumo
