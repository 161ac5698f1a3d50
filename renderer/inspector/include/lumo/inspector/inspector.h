// The renderer's inspector: the debugger's own state (pause, what the next
// frames show, the free camera, the selected draw call), the "Debugger" tab
// of the developer window over the last recorded workload, the right-click
// picking popup, the body of one draw call, and the host of the interface
// library (its context, window and GPU back ends) that the present queue owns.
//
// Everything here runs on the thread that interprets display lists, inside
// the host's interface frame and under the present queue's inspector mutex;
// the workload and present threads only see the copies stamped into
// workloads and present entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lumo/app/file_picker.h"
#include "lumo/interpret/inspector_link.h"
#include "lumo/render/workload.h"

struct ImGuiContext;
struct SDL_Window;
union SDL_Event;

namespace prism {
class RenderDevice;
class RenderSwapChain;
class RenderCommandList;
class RenderFramebuffer;
}  // namespace prism

namespace Lumo {

struct VI;
class FramebufferManager;
class TextureCache;
class ShaderLibrary;
class State;
class ReplacementPacks;
class TextureReplacementPanel;
struct DrawCallKey;

// A draw call's position in a workload.
struct CallIndices {
    uint32_t pair = 0;
    uint32_t projection = 0;
    uint32_t call = 0;
    bool operator==(const CallIndices&) const = default;
};

// The next value of the debugger's colour sequence: state = state * 1664525 +
// 1013904223; the low 24 bits of the new state over 2^24.
float nextDebugRandom(uint32_t& state);

// Highlight colours (RGBA8 as packFloat4ToRGBA8 packs them, alpha 0.5).
uint32_t hoverHighlightColor();
// By how many of the call's `tileCount` tiles use a native sampler.
uint32_t nativeSamplerHighlightColor(uint32_t tileCount, uint32_t nativeCount);
// By the transform group id of the call's transform index.
uint32_t transformGroupHighlightColor(uint32_t groupId, uint32_t transformIndex);

// The draw call at `c`, or null when the workload has no such call.
DrawCall* findDrawCall(Workload& workload, const CallIndices& c);
// Gives the hover colour to the calls of a pair (projection -1: all its
// projections) or of one projection's calls [first, first + count).
void highlightPair(Workload& workload, uint32_t pair);
void highlightProjection(Workload& workload, uint32_t pair, uint32_t projection);
void highlightCalls(Workload& workload, uint32_t pair, uint32_t projection, uint32_t first, uint32_t count);

// A zeroed draw-call key.
std::shared_ptr<DrawCallKey> makeDrawCallKey();

// The rectangle the presentation shows the VI output in within a window of
// the given size (centred, keeping its aspect ratio): left, top, width,
// height.
void fitVIOutputRect(uint32_t outputWidth, uint32_t outputHeight, float windowWidth, float windowHeight,
                     float (&rect)[4]);

// The tile records of a call (its range of the workload's tile list, cut to
// the list).
uint32_t callTileCount(const Workload& workload, const DrawCall& call);

// What the tab body and the draw-call body work on.
struct DebuggerTabContext {
    const VI* vi = nullptr;
    Workload* workload = nullptr;
    FramebufferManager* framebufferManager = nullptr;
    TextureCache* textureCache = nullptr;          // null: no texture lookups
    ReplacementPacks* replacementPacks = nullptr;  // null: no pack loaded
    TextureReplacementPanel* panel = nullptr;      // the tab pass's panel
    ShaderLibrary* shaderLibrary = nullptr;        // null: no shader dumps
    DrawCallKey* drawCallKey = nullptr;            // filled by "Create draw call mod"
    bool* createMod = nullptr;
};

// The statistics line block of the tab.
struct FrameStatistics {
    uint32_t drawCalls = 0;
    uint32_t triangles = 0;
    uint32_t framebufferPairs = 0;
    uint32_t rdramSynchronizations = 0;
};

class DebuggerState {
public:
    DebuggerState();

    int32_t selectedLoadOperation = -1;
    int32_t selectedTextureTile = -1;
    CallIndices selected;
    CallIndices hovered;
    // Whether the popup hovers `hovered` this frame ((0, 0, 0) is also the
    // first call of every frame).
    bool hovering = false;
    bool selectionPending = false;
    std::vector<CallIndices> candidates;
    bool paused = false;
    DebugView view;
    float interpolationWeight = 1.0f;
    InspectorCamera camera;
    bool viewTransformGroups = false;
    bool viewNativeSamplers = false;
    // The file dialogs of the tab (TMEM and shader dumps, replacements).
    FilePicker filePicker;

    // The tab body (the caller has opened the "Debugger" tab item).
    void drawDebuggerTab(const VI& vi, Workload& workload, FramebufferManager& framebufferManager,
                         TextureCache* textureCache, DrawCallKey& drawCallKey, bool& createMod);
    void drawDebuggerTab(const DebuggerTabContext& context);

    // The controls of the first section (pause, view, weight, checkboxes),
    // the statistics and colour pass, and the free-camera checkbox.
    FrameStatistics colorPass(Workload& workload);
    void enableFreeCamera(const Workload& workload, uint32_t pair, uint32_t projection);

    // Right click on the picture at (x, y) in pixels of the VI output image.
    void pickDrawCalls(Workload& workload, float x, float y);
    // Every frame before the window: the candidates popup; true when a
    // selection is pending (the "Debugger" tab comes to the front).
    bool drawCallPopup(Workload& workload);

    // The body of the open "Call #" header of call `c`.
    void drawCallBody(const DebuggerTabContext& context, const CallIndices& c);
    // Fills `key` from the call (tile hashes of its first eight tiles,
    // combiner, other modes, geometry mode).
    static void fillDrawCallKey(const Workload& workload, const DrawCall& call, DrawCallKey& key);

    // What the frame tree asks while a selection is pending: whether a
    // header is to be forced open (true) or closed (false).
    bool selectsPair(uint32_t pair) const { return pair == selected.pair; }
    bool selectsProjection(uint32_t pair, uint32_t projection) const {
        return pair == selected.pair && projection == selected.projection;
    }

    // Copies the view block, weight and camera into a workload.
    void stamp(Workload& workload) const;

private:
    void drawLoadOperation(const Workload& workload, uint32_t index);
    void drawTextureTile(const DebuggerTabContext& context, const DrawCall& call, uint32_t index, int32_t defaultShift);
    // The dumps started by the buttons and finished when the picker answers.
    void finishDumps();

    std::vector<uint8_t> pendingTMEM;
    std::string pendingShaderText;
};

// The host of the interface library: made on F1 and destroyed by the next.
class InspectorHost {
public:
    // `window` null: no platform back end (events are not fed); `device`
    // null: nothing is drawn.
    InspectorHost(prism::RenderDevice* device, prism::RenderSwapChain* swapChain, uint32_t graphicsAPI,
                  SDL_Window* window);
    ~InspectorHost();
    InspectorHost(const InspectorHost&) = delete;
    InspectorHost& operator=(const InspectorHost&) = delete;

    // The frame bracket (the thread that interprets display lists).
    void newFrame();
    void endFrame();
    // Records the last finished frame's draw data into the bound framebuffer
    // (the present thread).
    void draw(prism::RenderCommandList* commandList, prism::RenderFramebuffer* framebuffer);
    // Feeds an event; true when the interface takes it.
    bool handleSdlEvent(SDL_Event* event);
    // The interface's layout file; an empty path keeps "imgui.ini".
    static void setIniPath(const std::filesystem::path& path);

    ImGuiContext* context() const { return imguiContext; }
    // Whether the interface wants the mouse or the keyboard this frame.
    bool wantsMouse() const;
    bool wantsKeyboard() const;
    // The display size the frames are built for.
    void setDisplaySize(float width, float height);

private:
    struct Renderer;
    ImGuiContext* imguiContext = nullptr;
    ImGuiContext* previousContext = nullptr;
    SDL_Window* window = nullptr;
    bool platformBackend = false;
    std::mutex frameMutex;
    std::unique_ptr<Renderer> renderer;
};

// The state's side of the inspector: the debugger state and the frame of the
// "Game editor" window with its "Debugger" tab. Lives as long as the state.
class InspectorSession : public StateInspector {
public:
    // `hostMutex` guards `*host` (the present queue's inspector and mutex);
    // `justCreated` is the application's inspector-opened flag.
    InspectorSession(std::recursive_mutex* hostMutex, std::unique_ptr<InspectorHost>* host, bool* justCreated);

    bool paused() const override { return debugger.paused; }
    void stamp(Workload& workload) const override { debugger.stamp(workload); }
    DebugView debugView() const override { return debugger.view; }
    void drawGameEditor(State& state) override;

    // Maps a window position into pixels of the VI output image (through the
    // rectangle the presentation shows it in); false outside the picture.
    static bool windowToVIOutput(const VI& vi, float windowWidth, float windowHeight, float x, float y, float& outX,
                                 float& outY);

    DebuggerState debugger;
    // The key "Create draw call mod" filled last, and who starts a
    // draw-call preset from it (null: nobody).
    std::shared_ptr<DrawCallKey> drawCallKey;
    std::function<void(const DrawCallKey&)> onCreateDrawCallMod;

private:
    std::recursive_mutex* hostMutex;
    std::unique_ptr<InspectorHost>* host;
    bool* justCreated;
    float lastMouse[2] = {};
};

}  // namespace Lumo
