// The per-game state that the display-list interpreter feeds: the models of
// the two graphics processors, the display-list call stack, the per-frame
// overrides of extended commands, the framebuffer bookkeeping, the timers, and
// the references to the application's objects handed over at set-up.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lumo/interpret/gbi.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/rsp.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/render_target_manager.h"

namespace prism {
// The GPU interface's device and swap chain (owned by the application).
class RenderDevice;
class RenderSwapChain;
}  // namespace prism

namespace Lumo {

class Application;
class ApplicationWindow;
class DisplayListInterpreter;
class RenderWorker;
class ShaderLibrary;
class BufferUploader;
class WorkloadQueue;
class PresentQueue;
class SharedFrameResources;
class RasterShaderCache;
class TextureCache;
struct EmulatorConfiguration;
struct EnhancementConfiguration;
struct UserConfiguration;

// Graphics API numbers.
enum class GraphicsAPI : uint32_t { D3D12 = 0, Vulkan = 1, Metal = 2 };

// The application's objects the state uses (not owned), in set-up order.
struct StateSetup {
    Application* application = nullptr;
    ApplicationWindow* window = nullptr;
    DisplayListInterpreter* interpreter = nullptr;
    prism::RenderDevice* device = nullptr;
    prism::RenderSwapChain* swapChain = nullptr;
    RenderWorker* directWorker = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    BufferUploader* drawDataUploader = nullptr;
    BufferUploader* recordUploader = nullptr;
    BufferUploader* tileUploader = nullptr;
    WorkloadQueue* workloadQueue = nullptr;
    PresentQueue* presentQueue = nullptr;
    SharedFrameResources* sharedResources = nullptr;
    RasterShaderCache* rasterShaderCache = nullptr;
    TextureCache* textureCache = nullptr;
    EmulatorConfiguration* emulatorConfig = nullptr;
    EnhancementConfiguration* enhancementConfig = nullptr;
    UserConfiguration* userConfig = nullptr;
    ProfilingTimer* displayListIntervalTimer = nullptr;
    ProfilingTimer* screenUpdateIntervalTimer = nullptr;
    GraphicsAPI graphicsAPI = GraphicsAPI::Vulkan;
};

class State {
public:
    // MI interrupt register bits.
    static constexpr uint32_t interruptSP = 0x01;
    static constexpr uint32_t interruptDP = 0x20;
    // Deepest display-list nesting followed; a deeper call ends the list.
    static constexpr size_t callStackLimit = 1024;
    // Bits 0 to 27: every state group.
    static constexpr uint32_t allChangeFlags = 0xFFFFFFF;

    State(uint8_t* rdram, uint32_t* miInterruptRegister, void (*checkInterrupts)());
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Stores the application's objects and sets up multisampling from the
    // user's antialiasing setting, as far as the device can honour it.
    void setup(const StateSetup& record);
    // Rebuilds what depends on the sample count after the antialiasing
    // setting changed (the application's queues are idle).
    void updateMultisampling();

    // --- Interrupts ---
    void raiseDPInterrupt();
    void raiseSPInterrupt();

    // --- Guest memory ---
    // Host pointer of an RDRAM offset (callers pass offsets already reduced).
    uint8_t* fromRDRAM(uint32_t address) const { return rdram + address; }

    // --- Display lists ---
    // Run before the first command of every display list or raw command range.
    void prepareDisplayList();
    // Completes the pending draw call (none is built yet).
    void flush() {}
    // False when the list nests deeper than callStackLimit.
    bool pushReturnAddress(DisplayListCursor cursor);
    // The caller's command, or null when the stack is empty.
    DisplayListCursor popReturnAddress();

    // --- Extended commands ---
    void setExtendedCommandByte(uint8_t byte);
    void disableExtendedCommands() { setExtendedCommandByte(0); }
    // Per-frame overrides; all reset at every full sync.
    void setDitherNoiseStrength(float strength) { ditherNoiseStrength = strength; }
    void setExtendedAddressing(bool enabled) { extendedAddressing = enabled; }
    void setRefreshRateOverride(uint16_t rate) { refreshRateOverride = rate; }
    void setRenderToRAMOverride(uint8_t value) { renderToRAMOverride = value; }
    // Quarter pixels.
    void setDrawOffset(int16_t x, int16_t y);
    void resetFrameOverrides();

    // --- Data model ---
    uint8_t* const rdram;
    uint32_t* const miInterruptRegister;
    void (*const checkInterrupts)();

    std::unique_ptr<RSP> rsp;
    std::unique_ptr<RDP> rdp;

    std::set<uint64_t> knownTextureHashes;
    std::set<uint64_t> dumpedTextureHashes;
    uint64_t dumpedTextureCount = 0;
    FramebufferManager framebufferManager;
    RenderTargetManager renderTargetManager;
    uint64_t workloadId = 0;
    uint32_t changeFlags = 0;
    bool projectionLights = false;
    std::vector<uint32_t> pendingOperationIndices;
    std::vector<DisplayListCursor> callStack;
    std::vector<Framebuffer*> changedFramebuffers;

    float sunIntensity = 1.5f;
    float sunDistance = 25000.0f;
    bool projectionSunLight = false;
    bool callLightOverride = false;
    uint32_t callLightValue = 0x3F800000;  // the bits of 1.0f

    uint32_t displayListAddress = 0;
    uint64_t displayListCount = 0;
    bool checkFramebuffersPending = true;
    uint32_t inspectedWorkload = 0;

    ProfilingTimer displayListTimer{120};
    ProfilingTimer screenUpdateTimer{120};
    ProfilingTimer viChangedTimer{120};

    std::string textureDumpPath;  // empty: dumping off
    bool saveConfigurationRequested = false;
    uint64_t workloadCounter = 0;
    uint64_t presentCounter = 0;
    int32_t readbackCounter = 0;
    int32_t msaaLevel = 0;

    StateSetup references;
    DisplayListInterpreter* interpreter = nullptr;

    // The words of the half commands.
    uint32_t rdpHalf1 = 0;
    uint32_t rdpHalf2 = 0;

    // Per-frame overrides.
    float drawOffsetX = 8092.0f;
    float drawOffsetY = 8092.0f;
    uint8_t drawOffsetReserved[8] = {};
    uint16_t refreshRateOverride = 0xFFFF;
    uint8_t renderToRAMOverride = 0xFF;
    bool vertexCountActive = false;
    float ditherNoiseStrength = 1.0f;
    bool extendedAddressing = false;

private:
    // The description for the current antialiasing setting and device.
    prism::RenderMultisampling currentMultisampling() const;
    // msaaLevel from the render targets' sample count (1, 2, 4, 8 -> 0 to 3).
    void updateMsaaLevel();

    bool callDepthReported = false;
};

}  // namespace Lumo
