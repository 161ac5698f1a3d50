// The renderer's developer window, "Game editor": the user, emulator and
// enhancement settings, the texture packs and dump, and the frame-time
// statistics.
// The widgets are drawn with Dear ImGui into the current interface frame;
// what the edits change is handed on by publishGameEditorEdits.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "lumo/app/configurations.h"
#include "lumo/app/file_picker.h"
#include "lumo/app/user_configuration.h"
#include "lumo/textures/file_system.h"

namespace Lumo {

class ProfilingTimer;
class ReplacementPacks;
class ShaderLibrary;
struct SharedFrameResources;

// What the window shows of the device and the running renderer.
struct GameEditorDevice {
    // The API the renderer runs on: 0 D3D12, 1 Vulkan, 2 Metal.
    uint32_t runningAPI = 1;
    // Sample counts the device offers for the colour and the depth target
    // formats (bit n: 2^n samples).
    uint32_t colorSampleCounts = 1;
    uint32_t depthSampleCounts = 1;
    bool sampleLocations = false;
    uint32_t vendorId = 0;
    uint64_t driverVersion = 0;
    bool raytracing = false;
    bool descriptorIndexing = false;
    bool scalarBlockLayout = false;
    bool presentWait = false;
    bool displayTiming = false;
    bool preferHDR = false;
    int32_t displayRefreshRate = 0;  // as the system reports it
    int32_t deviceRefreshRate = 0;   // as the device reports it (with display timing)
};

// A timer of the frame-time chart, by its label.
struct GameEditorTimer {
    const char* label;
    const ProfilingTimer* timer;
};

// One of the averages printed under the chart, with its format.
struct GameEditorAverage {
    const char* format;  // "Average ...: %fms (%.1f FPS)\n"
    const ProfilingTimer* timer;
};

// What the render statistics tab reads.
struct GameEditorStatistics {
    std::vector<GameEditorTimer> timers;
    std::vector<GameEditorAverage> averages;
    uint32_t specializedShaders = 0;
    std::atomic<bool>* ubershadersOnly = nullptr;  // null: not shown
    std::atomic<bool>* ubershadersVisible = nullptr;
    // The texture pool lines: shown when the packs are given.
    ReplacementPacks* replacementPacks = nullptr;
};

// Which groups of settings a frame of the window changed.
struct GameEditorEdits {
    bool user = false;         // any user setting but the two resolution groups
    bool resolution = false;   // resolution mode and multiplier, aspect ratio mode and target
    bool enhancement = false;  // enhancement settings counted as changes
    bool emulator = false;
};

// The antialiasing entries the combo lists: "None" always, the others when
// both target formats offer that sample count.
std::vector<UserConfiguration::Antialiasing> offeredAntialiasing(uint32_t colorSampleCounts,
                                                                 uint32_t depthSampleCounts);

// Whether the renderer could run on the API chosen in the settings here.
bool graphicsAPIAvailable(UserConfiguration::GraphicsAPI api);

// The settings kept by the window across frames.
struct GameEditorMemory {
    // The colour format on the first draw; -1: not drawn yet.
    int32_t firstColorFormat = -1;
    // The dialogs of the texture buttons. "Load packs" and "Load
    // directories" ask again after every choice and load what was chosen,
    // in order, once a question is cancelled.
    FilePicker picker;
    std::vector<ReplacementDirectory> chosenDirectories;
};

// What the "Textures" tab works on.
struct GameEditorTextures {
    ReplacementPacks* packs = nullptr;  // null: no pack controls
    std::string* dumpPath = nullptr;    // empty: dumping off
    std::set<uint64_t>* dumpedHashes = nullptr;
};

// Draws the "Configuration" tab's widgets (inside an open tab) and returns
// what they changed. A new hardware-resolve value goes to the shader
// library's flag at once.
GameEditorEdits drawConfigurationTab(UserConfiguration& user, EmulatorConfiguration& emulator,
                                     EnhancementConfiguration& enhancement, const GameEditorDevice& device,
                                     GameEditorMemory& memory, ShaderLibrary* shaderLibrary);

// Draws the "Textures" tab: the loaded pack paths, the single folder's
// defaults, the pack and dump buttons.
void drawTexturesTab(const GameEditorTextures& textures, GameEditorMemory& memory);

// Draws the "Render" tab's chart, averages, shader counts and device lines.
void drawRenderTab(const GameEditorStatistics& statistics, const GameEditorDevice& device);

// Hands the edits on: user or resolution edits request a save, normalise the
// user settings and copy them into the shared frame resources with their
// change flags; counted enhancement and emulator edits copy those records.
// The shared resources are written under their mutex; null skips them.
void publishGameEditorEdits(const GameEditorEdits& edits, UserConfiguration& user,
                            const EnhancementConfiguration& enhancement, const EmulatorConfiguration& emulator,
                            SharedFrameResources* shared, bool& saveConfigurationRequested);

}  // namespace Lumo
