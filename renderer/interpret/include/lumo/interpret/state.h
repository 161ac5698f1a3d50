// The per-game state that the display-list interpreter feeds: the models of
// the two graphics processors, the display-list call stack, the per-frame
// overrides of extended commands, the framebuffer bookkeeping, the timers, and
// the references to the application's objects handed over at set-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lumo/interpret/game_editor.h"
#include "lumo/interpret/gbi.h"
#include "lumo/interpret/inspector_link.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/interpret/rdp.h"
#include "lumo/interpret/reinterpretation.h"
#include "lumo/interpret/rsp.h"
#include "lumo/interpret/screen_update.h"
#include "lumo/interpret/vi.h"
#include "lumo/presets/state_presets.h"
#include "lumo/render/framebuffer_manager.h"
#include "lumo/render/framebuffer_renderer.h"
#include "lumo/render/render_target_manager.h"
#include "lumo/render/texture_load_tracker.h"

namespace prism {
// The GPU interface's device and swap chain (owned by the application).
class RenderDevice;
class RenderSwapChain;
}  // namespace prism

namespace Lumo {

// Whether the combiner words (the set-combine command's two words) read texel
// 0 or 1 in the cycle type of `otherModeH`. With `oneCycleAsSecond` a one-cycle
// combiner is read as the second cycle of two.
bool combinerUsesTexel(uint32_t combineWord0, uint32_t combineWord1, uint32_t otherModeH, uint8_t texel,
                       bool oneCycleAsSecond);

// The combiner's inputs in one enumeration for colour and one for alpha.
enum ColorInput : uint32_t {
    C_COMBINED = 0,
    C_TEXEL0 = 1,
    C_TEXEL1 = 2,
    C_PRIMITIVE = 3,
    C_SHADE = 4,
    C_ENVIRONMENT = 5,
    C_KEY_CENTER = 6,
    C_KEY_SCALE = 7,
    C_COMBINED_ALPHA = 8,
    C_TEXEL0_ALPHA = 9,
    C_TEXEL1_ALPHA = 10,
    C_PRIMITIVE_ALPHA = 11,
    C_SHADE_ALPHA = 12,
    C_ENV_ALPHA = 13,
    C_LOD_FRACTION = 14,
    C_PRIM_LOD_FRAC = 15,
    C_NOISE = 16,
    C_K4 = 17,
    C_K5 = 18,
    C_ONE = 19,
    C_ZERO = 20,
};
enum AlphaInput : uint32_t {
    A_COMBINED = 0,
    A_TEXEL0 = 1,
    A_TEXEL1 = 2,
    A_PRIMITIVE = 3,
    A_SHADE = 4,
    A_ENVIRONMENT = 5,
    A_LOD_FRACTION = 6,
    A_PRIM_LOD_FRAC = 7,
    A_ONE = 8,
    A_ZERO = 9,
};

// The raw value of one combiner slot in the unified enumerations.
uint32_t decodeColorInputA(uint32_t raw);
uint32_t decodeColorInputB(uint32_t raw);
uint32_t decodeColorInputC(uint32_t raw);
uint32_t decodeColorInputD(uint32_t raw);
uint32_t decodeAlphaInput(uint32_t raw);  // alpha A, B and D
uint32_t decodeAlphaInputC(uint32_t raw);
// Colour slot 0-3 (A, B, C, D) of the combine (first word in bits 0-31,
// second in 32-63) in the first or second cycle.
uint32_t decodeColorInput(uint64_t combine, uint32_t slot, bool secondCycle);

// What the blender does per cycle, and whether it behaves as the usual
// coverage or alpha blend; otherwise which fast path applies (0 none).
struct BlenderAnalysis {
    bool noBlend[2] = {};
    bool nonStandard[2] = {};
    bool readsMemory[2] = {};
    bool standard = true;
    uint32_t fastMode = 0;
};
// otherMode: L in bits 0-31, H in 32-63.
BlenderAnalysis analyzeBlender(uint64_t otherMode);

// True when sampling width x height texels of the tile reads past TMEM (half
// of it for 32-bit colour or a palette).
bool exceedsTMEM(const TileDescriptor& tile, uint16_t width, uint16_t height, uint32_t tlutMode);

// What the flags of a call's render parameters take from the settings.
struct RenderFlagSettings {
    bool threePointFiltering = false;
    int32_t upscale2D = 1;  // 0 original, 1 scaled only, 2 all
    bool scaleLOD = false;
    bool highColor = false;
    int32_t msaaLevel = 0;
};
// The flags of a call's render parameters in a projection of that type; the
// call's tiles are the workload's.
uint32_t renderParamsFlags(const DrawCall& call, uint32_t projectionType, const Workload& workload,
                           const RenderFlagSettings& settings);

class Application;
class ApplicationWindow;
class DisplayListInterpreter;
class RenderWorker;
class PresentHandOver;
struct SharedFrameResources;
class RasterShaderCache;
class TextureCache;
class ReplacementPacks;
struct EmulatorConfiguration;
struct EnhancementConfiguration;
struct UserConfiguration;

template <typename Slot>
class FrameRing;

// What the render statistics show of the application's workload and present
// threads; null: not shown.
struct FrameThreadStatistics {
    const ProfilingTimer* presentTimer = nullptr;
    const ProfilingTimer* renderTimer = nullptr;
    const ProfilingTimer* gpuTimer = nullptr;
    const ProfilingTimer* matchingTimer = nullptr;
    const ProfilingTimer* workloadTimer = nullptr;
    std::atomic<bool>* ubershadersOnly = nullptr;
    std::atomic<bool>* ubershadersVisible = nullptr;
};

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
    // The workload thread's ring: the state fills the slot at its write
    // cursor and publishes it at full sync.
    FrameRing<Workload>* workloadQueue = nullptr;
    PresentHandOver* presentQueue = nullptr;
    SharedFrameResources* sharedResources = nullptr;
    FrameThreadStatistics frameThreads;
    RasterShaderCache* rasterShaderCache = nullptr;
    TextureCache* textureCache = nullptr;
    ReplacementPacks* replacementPacks = nullptr;  // the configuration window's pack controls
    EmulatorConfiguration* emulatorConfig = nullptr;
    EnhancementConfiguration* enhancementConfig = nullptr;
    UserConfiguration* userConfig = nullptr;
    ProfilingTimer* displayListIntervalTimer = nullptr;
    ProfilingTimer* screenUpdateIntervalTimer = nullptr;
    GraphicsAPI graphicsAPI = GraphicsAPI::Vulkan;
    // The application's rebuild after the configuration window changed the
    // antialiasing sample count (run once the window's frame is over); null:
    // none.
    std::function<void()> multisamplingUpdate;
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
    // The same with the description the application chose.
    void updateMultisampling(const prism::RenderMultisampling& multisampling);

    // --- Interrupts ---
    void raiseDPInterrupt();
    void raiseSPInterrupt();

    // --- Guest memory ---
    // Host pointer of an RDRAM offset (callers pass offsets already reduced).
    uint8_t* fromRDRAM(uint32_t address) const { return rdram + address; }

    // --- Display lists ---
    // Run before the first command of every display list or raw command range.
    void prepareDisplayList();
    // --- Draw calls (state_draw.cpp) ---
    // Change-flag bits: one per state group.
    static constexpr uint32_t flagScissor = 5;
    static constexpr uint32_t flagCombine = 7;
    static constexpr uint32_t flagTexture = 8;
    static constexpr uint32_t flagOtherMode = 9;
    static constexpr uint32_t flagGeometryMode = 11;
    static constexpr uint32_t flagPrimColor = 12;
    static constexpr uint32_t flagEnvColor = 13;
    static constexpr uint32_t flagFogColor = 14;
    static constexpr uint32_t flagFillColor = 15;
    static constexpr uint32_t flagBlendColor = 16;
    static constexpr uint32_t flagLights = 18;
    static constexpr uint32_t flagFramebufferPair = 21;
    static constexpr uint32_t flagPrimDepth = 22;
    static constexpr uint32_t flagConvert = 23;
    static constexpr uint32_t flagKey = 24;
    static constexpr uint32_t flagObjRenderMode = 25;
    static constexpr uint32_t flagVertexTest = 26;
    static constexpr uint32_t flagExtendedFlags = 27;
    void markChanged(uint32_t bit) { changeFlags |= 1u << bit; }
    // Closes the pending draw call into the current framebuffer pair when it
    // holds triangles.
    void flush();
    // flush when any change flag is set; true when it did.
    bool flushOnChange();
    // Copies the changed state groups into the draw-call template.
    void updateDrawCall();
    // Appends the template's tile records to the workload: the texture
    // levels with LOD, else one or two by the texels the combiner reads.
    void captureTiles();
    // Ends the current framebuffer pair (reasons: 1-2 a load read the colour
    // or depth image, 3 colour image changed, 4 depth image changed, 5 full
    // sync). A pair is submitted once.
    void submitFramebufferPair(uint32_t reason);
    // Brackets the draw calls made for one texture operation (the background
    // handlers' replacement or framebuffer copy); 0 tracks nothing.
    void beginTrackedCalls(uint64_t operation);
    void endTrackedCalls();
    // Moves the pending framebuffer operations into the pair.
    void attachPendingOperations(FramebufferPair& pair);
    // The workload at the queue's write cursor.
    Workload& currentWorkload();

    // --- Full sync (state_full_sync.cpp) ---
    // Completes the workload: closes the last call and pair, fills the per-call
    // GPU records, uploads, renders to RAM when asked and hands it on.
    void fullSync();
    void stampWorkload(Workload& workload, uint8_t paused);
    // The entry of the register history showing an image the workload drew
    // (the last pair drawing into each image counts, unless it only faded it
    // with the blend colour), or -1: full sync presents it at once when the
    // game's frames are presented early.
    int32_t findEarlyPresent(const Workload& workload) const;

    // --- Texture resolution (state_textures.cpp) ---
    // Replays the loads the pair's calls recorded into TMEM, in call order,
    // and resolves their tile records; both cursors run over the workload.
    void replayLoads(Workload& workload, uint32_t pairIndex, uint32_t& loadCursor, uint32_t& tileCursor);
    // Gives a used tile record its texture: a replacement already chosen,
    // the RDRAM image when it reaches past TMEM, else the TMEM contents; new
    // textures go to the texture cache.
    void resolveTileTexture(Workload& workload, uint32_t tileIndex);
    // What the texture load tracker reads of this state.
    TextureLoadSource textureLoadSource() const;
    // The hash of the RDRAM image a tile samples past TMEM, and its bytes in
    // the console's order.
    uint64_t hashRDRAMTexture(const DrawCallTile& tile, std::vector<uint8_t>& bytes) const;

    // --- Screen update and configuration window (state_screen.cpp) ---
    void updateScreen(const VI& vi, bool fromFullSync);
    // The presentation mode asks to present early and the present queue
    // does not hold it off.
    bool presentsEarly() const;
    // The "Game editor" window; `debuggerTab` (when given) draws the body of
    // its "Debugger" tab, which comes to the front when `selectDebugger`.
    void renderGameEditor(const std::function<void()>& debuggerTab = {}, bool selectDebugger = false);
    // The inspector's frame: through the inspector when there is one.
    void inspect();
    // While paused: renders and shows the last workload again with the
    // inspector's current values.
    void repeatPausedFrame();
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

    // Texture hashes handed to the texture cache, and those dumped.
    TextureLoadTracker textureLoadTracker;
    FramebufferManager framebufferManager;
    RenderTargetManager renderTargetManager;
    std::unique_ptr<FramebufferRenderer> framebufferRenderer;
    std::unique_ptr<VertexTransformPass> vertexProcessor;
    uint64_t workloadId = 0;
    std::unique_ptr<RenderTarget> dummyDepthTarget;
    // The GPU framebuffers of render to RAM's (colour, depth) target pairs.
    std::unique_ptr<RenderFramebufferManager> renderFramebuffers;
    // The framebuffer copies converted for tiles in this frame.
    ReinterpretedTextures reinterpretedTextures;
    DrawCall drawCall;
    uint32_t changeFlags = 0;
    struct {
        uint32_t pairIndex = 0;
        uint32_t projectionIndex = 0;
        uint32_t callIndex = 0;
        uint32_t callCount = 0;
        uint64_t operation = 0;  // 0: nothing tracked
    } trackedCalls;
    bool projectionLights = false;
    std::vector<FramebufferOperation> pendingOperations;
    std::vector<uint32_t> pendingOperationIndices;
    std::vector<DisplayListCursor> callStack;
    std::vector<Framebuffer*> changedFramebuffers;

    float sunIntensity = 1.5f;
    float sunDistance = 25000.0f;
    bool projectionSunLight = false;
    bool callLightOverride = false;
    uint32_t callLightValue = 0x3F800000;  // the bits of 1.0f
    // The draw-call, material, light and scene presets and their editors.
    StatePresets presets;

    uint32_t displayListAddress = 0;
    uint64_t displayListCount = 0;
    bool checkFramebuffersPending = true;
    uint32_t inspectedWorkload = 0;
    // The last three register sets the video interface showed and the frame
    // intervals between them.
    VIHistory viHistory;
    // The registers of the last screen update and the counts between updates.
    ScreenUpdateState viState;
    // The upload textures of CPU writes to the shown framebuffer; only screen
    // updates use it (the workload thread has the framebuffer manager's).
    FramebufferTexturePool screenChangePool;
    // What the configuration window keeps across frames.
    GameEditorMemory gameEditorMemory;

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
    // The inspector (owned by the application); null: none.
    StateInspector* inspector = nullptr;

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
    // Full sync: the tile checks, the per-call GPU records and the default
    // materials of the workload's calls.
    void checkTiles(Workload& workload, bool developer);
    void buildCallRecords(Workload& workload, bool developer);
    void buildMaterials(Workload& workload);
    // Adds the RSP's lights to the projection's estimate of the scene light.
    void accumulateLights(Projection& projection);
    // Render to RAM: records and runs the GPU work of every pair of the
    // workload, then writes the pixels back into RDRAM.
    void renderToRAM(Workload& workload);
    // The description for the current antialiasing setting and device.
    prism::RenderMultisampling currentMultisampling() const;
    // msaaLevel from the render targets' sample count (1, 2, 4, 8 -> 0 to 3).
    void updateMsaaLevel();

    bool callDepthReported = false;
    // The workload filled when the application hands over no queue.
    Workload ownWorkload;
};

}  // namespace Lumo
