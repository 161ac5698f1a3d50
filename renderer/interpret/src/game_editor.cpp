#include "lumo/interpret/game_editor.h"

#include <imgui.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "lumo/app/shared_frame_resources.h"
#include "lumo/interpret/profiling_timer.h"
#include "lumo/render/replacement_packs.h"
#include "lumo/render/shader_library.h"

namespace Lumo {

namespace game_editor_detail {

constexpr const char* restartText = "You must restart the application for this change to be applied.";

// A combo over an enum's consecutive values; true when the value changed.
template <typename E>
bool enumCombo(const char* label, E& value, const char* const* names, int count) {
    int index = static_cast<int>(value);
    const bool changed = ImGui::Combo(label, &index, names, count);
    if (changed) value = static_cast<E>(index);
    return changed;
}

bool checkbox(const char* label, bool& value) { return ImGui::Checkbox(label, &value); }

// The enhancement record keeps some switches as words.
bool checkbox(const char* label, uint32_t& value) {
    bool b = value != 0;
    const bool changed = ImGui::Checkbox(label, &b);
    if (changed) value = b ? 1 : 0;
    return changed;
}

// The questions of the texture buttons, by request.
constexpr const char* loadPackRequest = "textures: load pack";
constexpr const char* loadDirectoryRequest = "textures: load directory";
constexpr const char* loadPacksRequest = "textures: load packs";
constexpr const char* loadDirectoriesRequest = "textures: load directories";
constexpr const char* dumpRequest = "textures: dump folder";

std::vector<FileFilter> packFilters() { return {FileFilter("RTZ Files", "rtz")}; }

// Hands the answers of the picker to the packs and the dump path.
void takeTextureAnswers(const GameEditorTextures& textures, GameEditorMemory& memory) {
    FilePicker& picker = memory.picker;
    ReplacementPacks* packs = textures.packs;
    std::filesystem::path chosen;
    if (picker.take(loadPackRequest, chosen) || picker.take(loadDirectoryRequest, chosen)) {
        if (packs != nullptr) packs->loadReplacementDirectory({chosen, ""});
    }
    if (picker.take(dumpRequest, chosen) && textures.dumpPath != nullptr) {
        *textures.dumpPath = chosen.string();
        if (textures.dumpedHashes != nullptr) textures.dumpedHashes->clear();
    }
    // The lists: every choice asks again; the cancelled question loads them.
    for (const char* request : {loadPacksRequest, loadDirectoriesRequest}) {
        if (picker.take(request, chosen)) {
            memory.chosenDirectories.push_back({chosen, ""});
            const bool folders = request == loadDirectoriesRequest;
            picker.open(folders ? FilePickerMode::Folder : FilePickerMode::Open,
                        folders ? std::vector<FileFilter>{} : packFilters(), request,
                        folders ? chosen.parent_path() : std::filesystem::path{});
        }
    }
    const std::string& open = picker.request();
    if (!memory.chosenDirectories.empty() && open != loadPacksRequest && open != loadDirectoriesRequest) {
        if (packs != nullptr) packs->loadReplacementDirectories(memory.chosenDirectories);
        memory.chosenDirectories.clear();
    }
}

}  // namespace game_editor_detail

std::vector<UserConfiguration::Antialiasing> offeredAntialiasing(uint32_t colorSampleCounts,
                                                                 uint32_t depthSampleCounts) {
    using AA = UserConfiguration::Antialiasing;
    std::vector<AA> offered = {AA::None};
    for (AA value : {AA::MSAA2X, AA::MSAA4X, AA::MSAA8X}) {
        const uint32_t count = sampleCountFromAntialiasing(value);
        if ((colorSampleCounts & count) != 0 && (depthSampleCounts & count) != 0) offered.push_back(value);
    }
    return offered;
}

bool graphicsAPIAvailable(UserConfiguration::GraphicsAPI api) {
    using API = UserConfiguration::GraphicsAPI;
    return api == API::Vulkan || api == API::Automatic;
}

GameEditorEdits drawConfigurationTab(UserConfiguration& user, EmulatorConfiguration& emulator,
                                     EnhancementConfiguration& enhancement, const GameEditorDevice& device,
                                     GameEditorMemory& memory, ShaderLibrary* shaderLibrary) {
    using namespace game_editor_detail;
    using U = UserConfiguration;
    GameEditorEdits edits;
    bool& userEdit = edits.user;
    bool& resolutionEdit = edits.resolution;
    if (memory.firstColorFormat < 0) memory.firstColorFormat = static_cast<int32_t>(user.internalColorFormat);

    ImGui::Text("User Configuration (persistent)");
    static const char* const apiNames[] = {"D3D12", "Vulkan", "Metal", "Automatic"};
    userEdit |= enumCombo("Graphics API", user.graphicsAPI, apiNames, 4);
    if (!graphicsAPIAvailable(user.graphicsAPI)) {
        ImGui::Text("This API is not available on this platform!");
    } else if (user.graphicsAPI != U::GraphicsAPI::Automatic &&
               static_cast<uint32_t>(user.graphicsAPI) != device.runningAPI) {
        ImGui::Text("%s", restartText);
    }

    static const char* const resolutionNames[] = {"Original", "Window Integer Scale", "Manual"};
    resolutionEdit |= enumCombo("Resolution Mode", user.resolution, resolutionNames, 3);
    if (user.resolution == U::Resolution::Manual) {
        resolutionEdit |= ImGui::InputDouble("Resolution Multiplier", &user.resolutionMultiplier, 0.0, 0.0, "%.6f");
    }
    userEdit |= ImGui::InputInt("Downsample Multiplier", &user.downsampleMultiplier, 1, 100);

    static const char* const antialiasingNames[] = {"None", "MSAA 2X", "MSAA 4X", "MSAA 8X"};
    ImGui::BeginDisabled(!device.sampleLocations);
    if (ImGui::BeginCombo("Antialiasing", antialiasingNames[static_cast<int>(user.antialiasing) & 3])) {
        for (U::Antialiasing value : offeredAntialiasing(device.colorSampleCounts, device.depthSampleCounts)) {
            const bool selected = value == user.antialiasing;
            if (ImGui::Selectable(antialiasingNames[static_cast<int>(value)], selected) && !selected) {
                user.antialiasing = value;
                userEdit = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();

    static const char* const filteringNames[] = {"Nearest", "Linear", "Pixel Scaling"};
    userEdit |= enumCombo("Filtering", user.filtering, filteringNames, 3);
    static const char* const aspectNames[] = {"Original", "Expand", "Manual"};
    resolutionEdit |= enumCombo("Aspect Ratio Mode", user.aspectRatio, aspectNames, 3);
    if (user.aspectRatio == U::AspectRatio::Manual) {
        resolutionEdit |= ImGui::InputDouble("Aspect Ratio", &user.aspectTarget, 0.0, 0.0, "%.6f");
    }
    userEdit |= enumCombo("Extended GBI Aspect Ratio Mode", user.extAspectRatio, aspectNames, 3);
    if (user.extAspectRatio == U::AspectRatio::Manual) {
        userEdit |= ImGui::InputDouble("Extended GBI Aspect Ratio", &user.extAspectTarget, 0.0, 0.0, "%.6f");
    }
    static const char* const upscaleNames[] = {"Original", "Scaled Only", "All"};
    userEdit |= enumCombo("Upscale 2D Mode", user.upscale2D, upscaleNames, 3);
    static const char* const refreshNames[] = {"Original", "Display", "Manual"};
    userEdit |= enumCombo("Refresh Rate Mode", user.refreshRate, refreshNames, 3);
    if (user.refreshRate == U::RefreshRate::Manual) {
        userEdit |= ImGui::InputInt("Refresh Rate Target", &user.refreshRateTarget, 1, 100);
    }
    static const char* const colorFormatNames[] = {"Standard", "High", "Automatic"};
    userEdit |= enumCombo("Color Format", user.internalColorFormat, colorFormatNames, 3);
    if (static_cast<int32_t>(user.internalColorFormat) != memory.firstColorFormat) ImGui::Text("%s", restartText);
    static const char* const resolveNames[] = {"Disabled", "Enabled", "Automatic"};
    if (enumCombo("Hardware Resolve", user.hardwareResolve, resolveNames, 3)) {
        userEdit = true;
        if (shaderLibrary != nullptr)
            shaderLibrary->hardwareResolve = user.hardwareResolve != U::HardwareResolve::Disabled;
    }
    userEdit |= checkbox("Three-Point Filtering", user.threePointFiltering);
    userEdit |= checkbox("High Performance State", user.idleWorkActive);

    ImGui::NewLine();
    ImGui::Text("Emulator Configuration (not persistent)");
    ImGui::Text("Dither");
    edits.emulator |= checkbox("Post Blend Noise", emulator.ditherNoise);
    edits.emulator |= checkbox("Post Blend Noise Negative", emulator.ditherNoiseNegative);
    ImGui::Text("Framebuffer");
    edits.emulator |= checkbox("Render to RAM", emulator.renderToRAM);
    edits.emulator |= checkbox("Copy with GPU", emulator.copyWithGPU);

    // Some enhancement switches act at once and are not counted as changes:
    // the shared copy follows with the next counted one.
    ImGui::NewLine();
    ImGui::Text("Enhancement Configuration (not persistent)");
    ImGui::Text("Framebuffer");
    checkbox("Reinterpretation Fix ULS", enhancement.reinterpretationFixULS);
    ImGui::Text("Presentation");
    static const char* const presentationNames[] = {"Console", "Skip Buffering", "Present Early"};
    edits.enhancement |= enumCombo("Mode##Presentation", enhancement.presentationMode, presentationNames, 3);
    edits.enhancement |= checkbox("Remove Black Borders", enhancement.removeBlackBorders);
    ImGui::Text("Rect");
    edits.enhancement |= checkbox("Fix LR with Scissor", enhancement.fixLRWithScissor);
    ImGui::Text("F3DEX");
    checkbox("Force Branch", enhancement.forceBranch);
    ImGui::Text("S2DEX");
    checkbox("Fix Bilerp Mismatch", enhancement.fixBilerpMismatch);
    checkbox("Framebuffer Fast Path", enhancement.framebufferFastPath);
    ImGui::Text("Textures");
    edits.enhancement |= checkbox("Scale LOD", enhancement.scaleLOD);
    return edits;
}

void drawTexturesTab(const GameEditorTextures& textures, GameEditorMemory& memory) {
    using namespace game_editor_detail;
    ReplacementPacks* packs = textures.packs;
    bool loaded = false;
    bool singleFolder = false;
    ReplacementConfiguration defaults;
    if (packs != nullptr) {
        // A snapshot: the operations below take the replacement lock themselves.
        std::lock_guard<std::mutex> lock(packs->cache.textureMapMutex);
        const ReplacementMap& map = packs->cache.textureMap.replacementMap;
        for (const ReplacementDirectory& d : map.directories) {
            ImGui::Text("Texture replacement path: %s", d.path.string().c_str());
        }
        loaded = !map.directories.empty();
        singleFolder = map.singleFolder;
        defaults = map.database.configuration;
    }
    if (loaded) {
        ImGui::BeginDisabled(!singleFolder);
        static const char* const shiftNames[] = {"None", "Half"};
        ReplacementShift shift =
            defaults.defaultShift == ReplacementShift::None ? ReplacementShift::None : ReplacementShift::Half;
        if (enumCombo("Default Shift", shift, shiftNames, 2)) packs->setReplacementDefaultShift(shift);
        static const char* const operationNames[] = {"Preload", "Stream", "Stall"};
        ReplacementOperation operation = defaults.defaultOperation == ReplacementOperation::Auto
                                             ? ReplacementOperation::Stream
                                             : defaults.defaultOperation;
        if (enumCombo("Default Operation", operation, operationNames, 3)) {
            packs->setReplacementDefaultOperation(operation);
        }
        if (operation != ReplacementOperation::Stream) {
            ImGui::Text("Operation modes other than 'Stream' are not good for performance.");
            ImGui::Text("Only set this if you know what you're doing!");
        }
        ImGui::EndDisabled();
        if (!singleFolder) {
            ImGui::Text("Properties can only be edited when loading a texture pack as a single directory.");
        }
    }

    // A negative height: the remaining height less 64 pixels.
    ImGui::BeginChild("##textureReplacements", ImVec2(0.0f, -64.0f));
    ImGui::EndChild();

    FilePicker& picker = memory.picker;
    if (packs != nullptr) {
        if (ImGui::Button("Load pack")) picker.open(FilePickerMode::Open, packFilters(), loadPackRequest);
        ImGui::SameLine();
        if (ImGui::Button("Load directory")) picker.open(FilePickerMode::Folder, {}, loadDirectoryRequest);
        ImGui::SameLine();
        if (ImGui::Button("Save directory")) packs->saveReplacementDatabase();
        ImGui::SameLine();
    }
    if (textures.dumpPath != nullptr) {
        if (textures.dumpPath->empty()) {
            if (ImGui::Button("Start dumping textures")) picker.open(FilePickerMode::Folder, {}, dumpRequest);
        } else if (ImGui::Button("Stop dumping textures")) {
            textures.dumpPath->clear();
        }
    }
    if (packs != nullptr) {
        if (singleFolder) {
            ImGui::SameLine();
            if (ImGui::Button("Remove unused entries")) packs->removeUnresolvedReplacementEntries();
        }
        if (loaded) {
            ImGui::SameLine();
            if (ImGui::Button("Unload textures")) packs->unloadReplacements();
        }
        const auto startList = [&](FilePickerMode mode, std::vector<FileFilter> filters, const char* request) {
            memory.chosenDirectories.clear();
            picker.open(mode, std::move(filters), request);
        };
        if (ImGui::Button("Load packs")) startList(FilePickerMode::Open, packFilters(), loadPacksRequest);
        ImGui::SameLine();
        if (ImGui::Button("Load directories")) startList(FilePickerMode::Folder, {}, loadDirectoriesRequest);
    }
    picker.draw();
    takeTextureAnswers(textures, memory);
}

void drawRenderTab(const GameEditorStatistics& statistics, const GameEditorDevice& device) {
    // The chart: one plot line per timer over the same frame, its samples
    // read from the ring's current position on.
    ImGui::Text("Frametimes (ms)");
    for (const GameEditorTimer& t : statistics.timers) {
        const std::vector<double>& values = t.timer->values();
        std::vector<float> samples(values.begin(), values.end());
        ImGui::PlotLines(t.label, samples.data(), static_cast<int>(samples.size()), static_cast<int>(t.timer->index()),
                         nullptr, 0.0f, FLT_MAX, ImVec2(0.0f, 40.0f));
    }
    for (const GameEditorAverage& a : statistics.averages) {
        const double average = a.timer->average();
        ImGui::Text(a.format, average, 1000.0 / average);
    }
    if (statistics.replacementPacks != nullptr) {
        const ReplacementPacks::MemoryStats pool = statistics.replacementPacks->getReplacementMemoryStats();
        constexpr double megabyte = 1.0 / (1024.0 * 1024.0);
        ImGui::Text("Texture Pool Used: %.1f MB\n", static_cast<double>(pool.usedBytes) * megabyte);
        ImGui::Text("Texture Pool Cached: %.1f MB\n", static_cast<double>(pool.cachedBytes) * megabyte);
        ImGui::Text("Texture Pool Limit: %1.f MB\n", static_cast<double>(pool.memoryBudget) * megabyte);
        ImGui::Text("Average Texture Stream: %fms\n",
                    static_cast<double>(statistics.replacementPacks->getAverageStreamingTime()) / 1000.0);
    }
    ImGui::Text("Specialized Shaders: %u", statistics.specializedShaders);
    // The workload thread reads these without a lock.
    const auto exchangedCheckbox = [](const char* label, std::atomic<bool>* flag) {
        if (flag == nullptr) return;
        bool value = flag->load();
        if (ImGui::Checkbox(label, &value)) flag->exchange(value);
    };
    exchangedCheckbox("Ubershaders Only", statistics.ubershadersOnly);
    exchangedCheckbox("Ubershaders Visible", statistics.ubershadersVisible);

    static const char* const apiLines[] = {"Graphics API: D3D12", "Graphics API: Vulkan", "Graphics API: Metal"};
    ImGui::Text("%s", device.runningAPI < 3 ? apiLines[device.runningAPI] : "Graphics API: Unknown");
    ImGui::Text("Display Refresh Rate (OS): %d\n", device.displayRefreshRate);
    if (device.displayTiming) ImGui::Text("Display Refresh Rate (RHI): %d\n", device.deviceRefreshRate);
    ImGui::Text("Vendor ID: 0x%08x", device.vendorId);
    ImGui::Text("Driver Version: 0x%016llx", static_cast<unsigned long long>(device.driverVersion));
    ImGui::Text("Raytracing: %d", device.raytracing ? 1 : 0);
    ImGui::Text("Sample Locations: %d", device.sampleLocations ? 1 : 0);
    ImGui::Text("Descriptor Indexing: %d", device.descriptorIndexing ? 1 : 0);
    ImGui::Text("Scalar Block Layout: %d", device.scalarBlockLayout ? 1 : 0);
    ImGui::Text("Present Wait: %d", device.presentWait ? 1 : 0);
    ImGui::Text("Display Timing: %d", device.displayTiming ? 1 : 0);
    ImGui::Text("Prefer HDR: %d", device.preferHDR ? 1 : 0);
}

void publishGameEditorEdits(const GameEditorEdits& edits, UserConfiguration& user,
                            const EnhancementConfiguration& enhancement, const EmulatorConfiguration& emulator,
                            SharedFrameResources* shared, bool& saveConfigurationRequested) {
    if (edits.user || edits.resolution) {
        saveConfigurationRequested = true;
        user.validate();
        if (shared != nullptr) {
            std::lock_guard<std::mutex> lock(shared->configMutex);
            shared->userConfig = user;
            shared->userConfigChanged = true;
            // Not applied yet: the workload thread marks it when it takes it.
            shared->userConfigApplied = false;
            // A new resolution rebuilds the targets; a rebuild still pending
            // is kept.
            shared->discardCaches = shared->discardCaches || edits.resolution;
        }
    }
    if (shared == nullptr) return;
    if (edits.enhancement) {
        std::lock_guard<std::mutex> lock(shared->configMutex);
        shared->enhancementConfig = enhancement;
    }
    if (edits.emulator) {
        std::lock_guard<std::mutex> lock(shared->configMutex);
        shared->emulatorConfig = emulator;
    }
}

}  // namespace Lumo
