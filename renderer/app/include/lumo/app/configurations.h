// Renderer settings kept for the run only (edited in the configuration window
// and copied to the shared frame resources on change), and the application's
// data paths.
#pragma once

#include <cstdint>
#include <filesystem>

namespace Lumo {

struct EmulatorConfiguration {
    bool ditherNoise = true;           // "Post Blend Noise"
    bool ditherNoiseNegative = false;  // "Post Blend Noise Negative"
    bool renderToRAM = true;           // "Render to RAM"
    bool copyWithGPU = true;           // "Copy with GPU"
};

enum class PresentationMode : uint32_t {
    Console = 0,        // "Console"
    SkipBuffering = 1,  // "Skip Buffering"
    PresentEarly = 2,   // "Present Early"
};

struct EnhancementConfiguration {
    uint32_t reinterpretationFixULS = 1;  // "Reinterpretation Fix ULS" (a bool)
    uint32_t presentationMode = static_cast<uint32_t>(PresentationMode::SkipBuffering);
    uint32_t removeBlackBorders = 1;  // "Remove Black Borders" (a bool)
    bool fixLRWithScissor = true;     // "Fix LR with Scissor"
    bool forceBranch = false;         // "Force Branch"
    bool fixBilerpMismatch = true;    // "Fix Bilerp Mismatch"
    bool framebufferFastPath = true;  // "Framebuffer Fast Path"
    bool scaleLOD = false;            // "Scale LOD"
};

// The application's files below one base folder; all empty for an empty base.
struct ApplicationPaths {
    std::filesystem::path base;
    std::filesystem::path games;          // base/"games"
    std::filesystem::path configuration;  // base/"lumo.json"
    std::filesystem::path imguiSettings;  // base/"lumo-imgui.ini"
    std::filesystem::path log;            // base/"lumo.log"

    ApplicationPaths() = default;
    explicit ApplicationPaths(const std::filesystem::path& baseFolder);
};

// The user's local application-data folder joined with `name`; empty when the
// folder cannot be worked out.
std::filesystem::path localAppDataPath(const std::filesystem::path& name);

}  // namespace Lumo
