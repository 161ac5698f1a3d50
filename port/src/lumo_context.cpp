// The port's renderer context: the runtime's Gfx Thread drives the renderer
// application through it. The context fills the application's core record,
// turns the runtime's graphics configuration, the "[video]" values and the
// renderer's environment switches into the user configuration, runs every
// graphics task's display list and every VI update, and takes the requests
// the input and menu threads leave for the next screen update.
#include "qv/lumo_context.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dirura/log.h"
#include "hostos/events.h"
#include "hostos/platform/platform.h"
#include "hostos/renderer_context.h"
#include "hostos/rsp.h"
#include "lumo/app/application.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "qv/env_switch.h"
#include "qv/host_io.h"
#include "qv/overlay.h"
#include "qv/port_state.h"

#if defined(__linux__)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

// The X headers name macros after a set-up result and other words.
#ifdef Success
#undef Success
#endif
#ifdef None
#undef None
#endif

namespace qv {

namespace lumo_context_detail {

using GraphicsAPI = Lumo::UserConfiguration::GraphicsAPI;

// The port's stand-ins for the console memories and registers the renderer
// writes: the MI interrupt word (read by nobody: the runtime posts the DP
// completion itself), the DPC registers and the signal processor's memories.
struct CoreBlocks {
    std::array<uint8_t, 64> header{};
    std::array<uint8_t, 4096> dmem{};
    std::array<uint8_t, 4096> imem{};
    std::array<uint32_t, 9> registers{};  // MI interrupt, then the eight DPC registers
};

void checkInterrupts() {}

// Module state shared with the input and menu threads.
std::atomic<Lumo::Application*> currentApplication{nullptr};
std::atomic<void*> gameWindow{nullptr};
std::atomic<int> pendingDeveloperMode{-1};
std::atomic<int> pendingVsync{-1};
std::atomic<int> inspectorToggleRequest{0};
std::atomic<int> videoReapplyRequest{0};
std::atomic<bool> developerPanelOpen{false};
std::atomic<uint8_t> developerSnapshot{0};
std::atomic<uint64_t> displayListCount{0};
std::atomic<uint64_t> displayListsSinceReport{0};

// Set once at start-up, before the Gfx Thread runs.
ScreenUpdateServices services;

const char* nonEmptyEnv(const char* name) {
    const char* value = hostos::platform::get_env(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

bool allDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

GraphicsAPI apiFromSettings(const hostos::renderer::GraphicsConfig& config) {
    if (const char* env = nonEmptyEnv("QV_GRAPHICS_API")) {
        if (std::strcmp(env, "d3d12") == 0) return GraphicsAPI::D3D12;
        if (std::strcmp(env, "vulkan") == 0) return GraphicsAPI::Vulkan;
        if (std::strcmp(env, "metal") == 0) return GraphicsAPI::Metal;
        return GraphicsAPI::Automatic;
    }
    switch (config.api_option) {
        case 1: return GraphicsAPI::D3D12;
        case 2: return GraphicsAPI::Vulkan;
        case 3: return GraphicsAPI::Metal;
        default: return GraphicsAPI::Automatic;
    }
}

void applyRefreshRate(Lumo::UserConfiguration& user, const hostos::renderer::GraphicsConfig& config) {
    using RefreshRate = Lumo::UserConfiguration::RefreshRate;
    if (const char* env = nonEmptyEnv("QV_REFRESH_RATE")) {
        const std::string text = env;
        if (text == "display") {
            user.refreshRate = RefreshRate::Display;
        } else if (text.size() >= 6 && text.compare(0, 6, "manual") == 0) {
            user.refreshRate = RefreshRate::Manual;
            const size_t colon = text.find(':');
            const int target = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
            user.refreshRateTarget = target < 1 ? 60 : target;
        } else {
            user.refreshRate = RefreshRate::Original;
        }
        log_printf("Lumo: refresh rate mode = %s (env)\n", env);
        return;
    }
    switch (config.rr_option) {
        case 0: user.refreshRate = RefreshRate::Original; break;
        case 2:
            user.refreshRate = RefreshRate::Manual;
            user.refreshRateTarget = config.rr_manual_value < 1 ? 60 : static_cast<int32_t>(config.rr_manual_value);
            break;
        default: user.refreshRate = RefreshRate::Display; break;
    }
    log_printf("Lumo: refresh rate mode = %d target=%d\n", static_cast<int>(user.refreshRate), user.refreshRateTarget);
}

void setWindowFullScreen(Lumo::Application& application, uint32_t wm_option) {
    application.setFullScreen(wm_option == 1);
}

class LumoContext final : public hostos::renderer::RendererContext {
public:
    LumoContext(uint8_t* rdram, hostos::WindowHandle window) : rdram(rdram) {
        // The overlay's init hook runs during the application's set-up.
        register_overlay_render_hooks();
        gameWindow.store(window.window);
        Lumo::ApplicationCore core;
        core.window = window.window;
        core.header = blocks.header.data();
        core.rdram = rdram;
        core.dmem = blocks.dmem.data();
        core.imem = blocks.imem.data();
        core.miInterruptRegister = &blocks.registers[0];
        for (size_t i = 0; i < core.dpcRegisters.size(); i++) core.dpcRegisters[i] = &blocks.registers[1 + i];
        std::array<uint32_t, 14>& vi = hostos::vi_registers();
        for (size_t i = 0; i < vi.size(); i++) core.viRegisters[i] = &vi[i];
        core.checkInterrupts = checkInterrupts;
        Lumo::ApplicationConfiguration configuration;
        configuration.appId = "quorvale";
        configuration.useApplicationDataFolder = true;
        configuration.useConfigurationFile = false;
        application = std::make_unique<Lumo::Application>(core, configuration);
        currentApplication.store(application.get());

        const hostos::renderer::GraphicsConfig config = hostos::get_graphics_config();
        apply_video_settings(application->userConfig, config, get_video_settings(),
                             static_cast<uint32_t>(desktop_height()));
        developerSnapshot.store(config.developer_mode);
        application->enhancementConfig.forceBranch = true;

        log_printf("Lumo: calling app->setup(thread_id=%u)\n", window.thread_id);
        const Lumo::SetupResult result = application->setup(window.thread_id);
        const auto code = static_cast<int32_t>(result);
        if (code < 0 || code > 4) hostos::platform::immediate_exit(1);
        setup_result = static_cast<hostos::renderer::SetupResult>(code);
        if (!runtime_api_for(application->resolvedGraphicsAPI(), &chosen_api)) {
            std::fprintf(stderr, "Unhandled `Lumo::UserConfiguration::GraphicsAPI` ?\n");
            hostos::platform::immediate_exit(1);
        }
        log_printf("Lumo: setup_result=%d chosen_api=%d\n", code, static_cast<int>(chosen_api));
        if (result != Lumo::SetupResult::Success) {
            log_printf("Lumo: setup FAILED\n");
            destroyApplication();
            return;
        }
        log_printf("Lumo: setup SUCCESS\n");
        afterSetup(config);
    }

    ~LumoContext() override { destroyApplication(); }

    bool valid() override { return application != nullptr; }

    bool update_config(const hostos::renderer::GraphicsConfig& old_config,
                       const hostos::renderer::GraphicsConfig& new_config) override {
        if (old_config == new_config) return false;
        if (application == nullptr) return true;
        if (old_config.wm_option != new_config.wm_option) setWindowFullScreen(*application, new_config.wm_option);
        apply_video_settings(application->userConfig, new_config, get_video_settings(),
                             static_cast<uint32_t>(desktop_height()));
        application->updateUserConfig(true);
        if (old_config.msaa_option != new_config.msaa_option) application->updateMultisampling();
        return true;
    }

    void enable_present_early() override {
        if (application != nullptr) presentEarly();
    }

    void send_dl(const hostos::OSTask* task) override {
        displayListCount.fetch_add(1);
        displayListsSinceReport.fetch_add(1);
        if (application == nullptr) return;
        log_printf("Lumo: send_dl ucode=0x%x data_ptr=0x%x\n", task->ucode, task->data_ptr);
        uint32_t rewritten = 0;
        if (services.hud_aspect_observer != nullptr) services.hud_aspect_observer(rdram, task->data_ptr);
        if (services.hud_trace_observer != nullptr) services.hud_trace_observer(rdram, task->data_ptr);
        if (services.menu_display_list_trace != nullptr) services.menu_display_list_trace(rdram, task->data_ptr);
        if (services.rewrite_hud_display_list != nullptr) {
            rewritten = services.rewrite_hud_display_list(rdram, task->data_ptr);
        }
        const uint32_t list = (rewritten != 0 ? rewritten : task->data_ptr) & 0x3FFFFFF;
        application->state()->rsp->reset();
        application->interpreter()->selectMicrocode(task->ucode & 0x3FFFFFF, task->ucode_data & 0x3FFFFFF, true);
        application->processDisplayLists(rdram, list, 0, true);
        lastDisplayList = list;
    }

    void send_dummy_workload(const hostos::DummyWorkloadAction&) override {
        if (application == nullptr || lastDisplayList == 0) return;
        application->state()->rsp->reset();
        application->processDisplayLists(rdram, lastDisplayList, 0, true);
    }

    void update_screen() override {
        takeRequests();
        const auto now = std::chrono::steady_clock::now();
        const uint64_t presented = services.overlay_present_count != nullptr ? services.overlay_present_count() : 0;
        updateOverlayReadouts(now, presented);
        updateDeveloperPanel();
        if (services.language_cycle_tick != nullptr) services.language_cycle_tick();
        if (services.native_menu_stale_tick != nullptr) services.native_menu_stale_tick();
        dumpRdramOnce();
        reportFrameRate(now, presented);
        reportPairing(now);
        if (application != nullptr) application->updateScreen();
        if (services.capture_step != nullptr) services.capture_step(capture_window_bmp);
        takeGenerationCaptures(now);
    }

    void shutdown() override {
        if (application != nullptr) application->end();
    }

    uint32_t get_display_refresh_rate() const override {
        if (application == nullptr || application->sharedFrameResources() == nullptr) return 0;
        Lumo::SharedFrameResources& shared = *application->sharedFrameResources();
        std::lock_guard<std::mutex> lock(shared.configMutex);
        return shared.displayRefreshRate;
    }

    float get_resolution_scale() const override {
        if (application == nullptr) return 1.0f;
        uint32_t height = 0;
        if (Lumo::SharedFrameResources* shared = application->sharedFrameResources(); shared != nullptr) {
            std::lock_guard<std::mutex> lock(shared->configMutex);
            height = shared->swapChainHeight;
        }
        return resolution_scale_for(application->userConfig, height);
    }

private:
    void destroyApplication() {
        currentApplication.store(nullptr);
        application.reset();
    }

    void presentEarly() {
        application->enhancementConfig.presentationMode = static_cast<uint32_t>(Lumo::PresentationMode::PresentEarly);
        application->updateEnhancementConfig();
    }

    void afterSetup(const hostos::renderer::GraphicsConfig& config) {
        if (const char* folder = nonEmptyEnv("QV_TEXDUMP")) {
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            application->state()->textureDumpPath = folder;
            log_printf("[qv] QV_TEXDUMP: volcado de texturas activo -> %s\n", folder);
        }
        static const bool presentEarlyOn = [] {
            const char* value = hostos::platform::get_env("QV_PRESENT_EARLY");
            return value != nullptr && value[0] != '0';
        }();
        if (presentEarlyOn) {
            presentEarly();
            log_printf("Lumo: PresentEarly ON\n");
        }
        log_printf("Lumo: sampleLocations=%d\n", application->sampleLocationsSupported() ? 1 : 0);
        setWindowFullScreen(*application, config.wm_option);
        if (prism::RenderSwapChain* swapChain = application->swapChainObject(); swapChain != nullptr) {
            const bool vsync = get_video_settings().vsync != "no";
            swapChain->setVsyncEnabled(vsync);
            log_printf("Lumo: vsync=%d (%s)\n", vsync ? 1 : 0, vsync ? "si" : "no");
        }
    }

    // Each request is taken once, with an exchange.
    void takeRequests() {
        const int developer = pendingDeveloperMode.exchange(-1);
        if (developer >= 0 && application != nullptr) {
            application->userConfig.developerMode = developer != 0;
            log_printf("[qv] developerMode=%d (menu DEBUG)\n", developer);
        }
        if (inspectorToggleRequest.exchange(0) != 0 && application != nullptr &&
            application->userConfig.developerMode) {
            application->processDebugKey(0);
            log_printf("[qv] F1 -> Inspector (port)\n");
        }
        const int vsync = pendingVsync.exchange(-1);
        if (vsync >= 0 && application != nullptr && application->swapChainObject() != nullptr) {
            prism::RenderSwapChain* swapChain = application->swapChainObject();
            swapChain->setVsyncEnabled(vsync != 0);
            log_printf(
                "[qv] vsync=%d (menu GR\xC3\x81"
                "FICOS) real=%d\n",
                vsync, swapChain->isVsyncEnabled() ? 1 : 0);
        }
        if (videoReapplyRequest.exchange(0) != 0 && application != nullptr) {
            const VideoSettings video = get_video_settings();
            apply_video_settings(application->userConfig, hostos::get_graphics_config(), video,
                                 static_cast<uint32_t>(desktop_height()));
            application->updateUserConfig(true);
            log_printf("[qv] re-aplicado [video] (res=%s aspect=%s)\n", video.res.c_str(), video.aspect.c_str());
        }
    }

    // QV_DUMP_RDRAM_AT: the first 8 MiB of guest memory written once, that
    // many seconds after the first screen update.
    void dumpRdramOnce() {
        static const double dumpAt = [] {
            const char* value = nonEmptyEnv("QV_DUMP_RDRAM_AT");
            return value == nullptr ? -1.0 : std::atof(value);
        }();
        const auto now = std::chrono::steady_clock::now();
        if (!firstUpdate) firstUpdate = now;
        if (dumpAt < 0.0 || rdramDumped) return;
        const double seconds = std::chrono::duration<double>(now - *firstUpdate).count();
        if (seconds < dumpAt) return;
        rdramDumped = true;
        uint8_t* memory = get_hook_rdram();
        if (memory == nullptr) return;
        std::FILE* file = std::fopen("qv_rdram_dump.bin", "wb");
        if (file == nullptr) return;
        std::fwrite(memory, 1, 0x800000, file);
        std::fclose(file);
        log_printf("[QV] RDRAM volcada a qv_rdram_dump.bin (%.1fs)\n", seconds);
    }

    // The frame rate the overlay shows, measured over at least half a second
    // of presented frames.
    void updateOverlayReadouts(std::chrono::steady_clock::time_point now, uint64_t presented) {
        if (!fpsSince) {
            fpsSince = now;
            fpsPresentedThen = presented;
        }
        const double seconds = std::chrono::duration<double>(now - *fpsSince).count();
        if (seconds >= 0.5) {
            overlayFps = static_cast<int>(static_cast<double>(presented - fpsPresentedThen) / seconds + 0.5);
            fpsSince = now;
            fpsPresentedThen = presented;
        }
        if (services.set_fps_overlay != nullptr)
            services.set_fps_overlay(get_video_settings().showfps == "si", overlayFps);
        if (services.set_debug_level_overlay != nullptr) {
            const bool show = services.debug_levels_enabled != nullptr && services.debug_levels_enabled();
            services.set_debug_level_overlay(
                show, services.current_debug_level != nullptr ? services.current_debug_level() : 0);
        }
    }

    // The inspector open means the mouse belongs to it, not to the game.
    void updateDeveloperPanel() {
        const bool open = application != nullptr && application->inspectorOpen();
        if (developerPanelOpen.exchange(open) != open) {
            log_printf("[qv] panel de desarrollo %s; input de raton %s\n", open ? "ABIERTO" : "cerrado",
                       open ? "desactivado" : "activo");
        }
    }

    struct RateValues {
        uint32_t target = 0, vi = 0, swapChain = 0;
        int refresh = 0, vsync = 0;
    };
    RateValues rateValues() const {
        RateValues v;
        if (application == nullptr) return v;
        if (Lumo::SharedFrameResources* shared = application->sharedFrameResources(); shared != nullptr) {
            std::lock_guard<std::mutex> lock(shared->configMutex);
            v.target = shared->targetRate;
            v.vi = shared->workloadRate;
            v.swapChain = shared->displayRefreshRate;
        }
        v.refresh = static_cast<int>(application->userConfig.refreshRate);
        if (prism::RenderSwapChain* swapChain = application->swapChainObject(); swapChain != nullptr) {
            v.vsync = swapChain->isVsyncEnabled() ? 1 : 0;
        }
        return v;
    }

    // QV_FPS: screen updates and presented frames per second, about once a
    // second, with a summary every QV_FPS_SUM reports.
    void reportFrameRate(std::chrono::steady_clock::time_point now, uint64_t presented) {
        static const bool on = env_switch_set("QV_FPS");
        if (!on) return;
        static const uint64_t every = [] {
            const char* value = nonEmptyEnv("QV_FPS_SUM");
            const long n = value == nullptr ? 0 : std::atol(value);
            return n < 1 ? uint64_t{10} : static_cast<uint64_t>(n);
        }();
        if (!fpsSummary) fpsSummary.emplace(every);
        updatesSinceReport++;
        if (!reportSince) {
            reportSince = now;
            reportPresentedThen = presented;
            return;
        }
        const double seconds = std::chrono::duration<double>(now - *reportSince).count();
        if (seconds < 1.0) return;
        const double updateRate = static_cast<double>(updatesSinceReport) / seconds;
        const double presentRate = static_cast<double>(presented - reportPresentedThen) / seconds;
        const RateValues v = rateValues();
        log_printf(
            "[qv-fps] update=%.1f present=%.1f (target=%u vi=%u swapChain=%u refresh=%d vsync=%d) | %llu display "
            "lists (%.2fs)\n",
            updateRate, presentRate, v.target, v.vi, get_display_refresh_rate(), v.refresh, v.vsync,
            static_cast<unsigned long long>(displayListsSinceReport.exchange(0)), seconds);
        const std::string summary = fpsSummary->add(presentRate, v.target);
        if (!summary.empty()) log_printf("%s\n", summary.c_str());
        updatesSinceReport = 0;
        reportSince = now;
        reportPresentedThen = presented;
    }

    // QV_PAIRING: the interpolation hooks' totals at most once a second. The
    // matcher's own rates are not counted in this renderer and stay 0.
    void reportPairing(std::chrono::steady_clock::time_point now) {
        static const bool on = env_switch_set("QV_PAIRING");
        if (!on) return;
        if (pairingSince && std::chrono::duration<double>(now - *pairingSince).count() < 1.0) return;
        pairingSince = now;
        uint64_t fx = 0, gen = 0, groups = 0;
        if (services.interpolation_hook_totals != nullptr) services.interpolation_hook_totals(&fx, &gen, &groups);
        const RateValues v = rateValues();
        log_printf(
            "[qv-pair] frames=%.1f/s transforms=%.1f/s explicit_ids=%.1f/s groups_seen=%llu gen=%llu groups=%llu "
            "fx=%llu ignored=%.1f/s unpaired=%.1f/s unpaired_tagged=%.1f/s unpaired_moved=%.1f/s | gbi_enable=%llu "
            "extdisp=%llu matrixid=%llu extop=%02llX vcommon=%llu target=%u vi=%u swapChain=%u refresh=%d vsync=%d "
            "emitmat=[%s]\n",
            0.0, 0.0, 0.0, 0ull, static_cast<unsigned long long>(gen), static_cast<unsigned long long>(groups),
            static_cast<unsigned long long>(fx), 0.0, 0.0, 0.0, 0.0, 0ull, 0ull, 0ull, 0ull, 0ull, v.target, v.vi,
            get_display_refresh_rate(), v.refresh, v.vsync, "-");
    }

    // QV_GENCAP: a window capture at each new interpolation generation, at
    // most QV_CAPMAX of them, 120 ms apart.
    void takeGenerationCaptures(std::chrono::steady_clock::time_point now) {
        static const bool on = env_switch_set("QV_GENCAP");
        if (!on || services.take_generation_event == nullptr) return;
        static const int most = [] {
            const char* value = nonEmptyEnv("QV_CAPMAX");
            const int n = value == nullptr ? 0 : std::atoi(value);
            return n < 1 ? 80 : n;
        }();
        if (generationCaptures >= most) return;
        if (lastGenerationCapture && now - *lastGenerationCapture < std::chrono::milliseconds(120)) return;
        uint64_t generation = 0;
        if (!services.take_generation_event(&generation)) return;
        char name[64];
        std::snprintf(name, sizeof(name), "gencap_%03d_gen%llu.bmp", generationCaptures,
                      static_cast<unsigned long long>(generation));
        const bool ok = capture_window_bmp(name);
        log_printf("[qv-cap] auto %s: %s (pair=%d moved=%llu tagged=%llu unpaired=%llu gen=%llu)\n", name,
                   ok ? "ok" : "FALLO", 0, 0ull, 0ull, 0ull, static_cast<unsigned long long>(generation));
        generationCaptures++;
        lastGenerationCapture = now;
    }

    uint8_t* rdram;
    CoreBlocks blocks;
    std::unique_ptr<Lumo::Application> application;
    uint32_t lastDisplayList = 0;
    std::optional<std::chrono::steady_clock::time_point> firstUpdate;
    bool rdramDumped = false;
    std::optional<std::chrono::steady_clock::time_point> fpsSince;
    uint64_t fpsPresentedThen = 0;
    int overlayFps = 0;
    std::optional<std::chrono::steady_clock::time_point> reportSince;
    uint64_t reportPresentedThen = 0;
    uint64_t updatesSinceReport = 0;
    std::optional<FrameRateSummary> fpsSummary;
    std::optional<std::chrono::steady_clock::time_point> pairingSince;
    std::optional<std::chrono::steady_clock::time_point> lastGenerationCapture;
    int generationCaptures = 0;
};

}  // namespace lumo_context_detail

int resolution_multiplier_for(const std::string& res, uint32_t desktop_height) {
    using lumo_context_detail::allDigits;
    const size_t n = res.size();
    int v;
    int width = 0;
    int height = 0;
    if (n > 0 && (res.back() == 'k' || res.back() == 'K')) {
        v = std::max(std::atoi(res.c_str()), 1) * 540 / 240;
    } else if (n > 0 && res.back() == 'x') {
        v = std::atoi(res.substr(0, n - 1).c_str());
    } else if (n > 0 && allDigits(res)) {
        v = std::atoi(res.c_str());
    } else if (std::sscanf(res.c_str(), "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
        v = std::max((width + 160) / 320, (height + 120) / 240);
    } else {
        v = static_cast<int>(desktop_height / 240);
    }
    return std::clamp(v, 1, 32);
}

void apply_video_settings(Lumo::UserConfiguration& user, const hostos::renderer::GraphicsConfig& config,
                          const VideoSettings& video, uint32_t desktop_height) {
    using namespace lumo_context_detail;
    using Config = Lumo::UserConfiguration;
    user.graphicsAPI = apiFromSettings(config);
    user.developerMode = config.developer_mode != 0 || env_switch_set("QV_DEVELOPER");

    const char* resEnv = nonEmptyEnv("QV_RES");
    const std::string res = resEnv != nullptr ? resEnv : video.res;
    if (res == "original") {
        user.resolution = Config::Resolution::Original;
    } else {
        user.resolution = Config::Resolution::Manual;
        user.resolutionMultiplier = resolution_multiplier_for(res, desktop_height);
    }

    switch (config.ar_option) {
        case 1:
            user.aspectRatio = Config::AspectRatio::Expand;
            user.extAspectRatio = Config::AspectRatio::Expand;
            break;
        case 2: {
            const double target = video.aspect_ratio > 0.0 ? video.aspect_ratio : 4.0 / 3.0;
            user.aspectRatio = Config::AspectRatio::Manual;
            user.extAspectRatio = Config::AspectRatio::Manual;
            user.aspectTarget = target;
            user.extAspectTarget = target;
            break;
        }
        default:
            user.aspectRatio = Config::AspectRatio::Original;
            user.extAspectRatio = Config::AspectRatio::Original;
            break;
    }

    switch (config.msaa_option) {
        case 0: user.antialiasing = Config::Antialiasing::None; break;
        case 1: user.antialiasing = Config::Antialiasing::MSAA2X; break;
        case 2: user.antialiasing = Config::Antialiasing::MSAA4X; break;
        default: user.antialiasing = Config::Antialiasing::MSAA8X; break;
    }

    applyRefreshRate(user, config);

    log_printf(
        "Lumo userConfig: res=%s resolution=%d mult=%.2f aspectRatio=%d aspectTarget=%.3f extAspect=%d "
        "extAspectTarget=%.3f aa=%d samples=%u\n",
        res.c_str(), static_cast<int>(user.resolution), user.resolutionMultiplier, static_cast<int>(user.aspectRatio),
        user.aspectTarget, static_cast<int>(user.extAspectRatio), user.extAspectTarget,
        static_cast<int>(user.antialiasing), user.msaaSampleCount());
    std::fprintf(stderr,
                 "[VIDEO] aplicado: resolution=%d mult=%.2f aspectRatio=%d (target %.3f) msaa=%d (%u samples)\n",
                 static_cast<int>(user.resolution), user.resolutionMultiplier, static_cast<int>(user.aspectRatio),
                 user.aspectTarget, static_cast<int>(user.antialiasing), user.msaaSampleCount());
}

float resolution_scale_for(const Lumo::UserConfiguration& user, uint32_t swap_chain_height) {
    switch (user.resolution) {
        case Lumo::UserConfiguration::Resolution::WindowIntegerScale:
            if (swap_chain_height == 0) return 1.0f;
            return std::max(1.0f, static_cast<float>((swap_chain_height + 239u) / 240u));
        case Lumo::UserConfiguration::Resolution::Manual: return static_cast<float>(user.resolutionMultiplier);
        default: return 1.0f;
    }
}

bool runtime_api_for(Lumo::UserConfiguration::GraphicsAPI api, hostos::renderer::GraphicsApi* out) {
    using hostos::renderer::GraphicsApi;
    switch (api) {
        case Lumo::UserConfiguration::GraphicsAPI::D3D12: *out = GraphicsApi::d3d12; return true;
        case Lumo::UserConfiguration::GraphicsAPI::Vulkan: *out = GraphicsApi::vulkan; return true;
        case Lumo::UserConfiguration::GraphicsAPI::Metal: *out = GraphicsApi::metal; return true;
        case Lumo::UserConfiguration::GraphicsAPI::Automatic: *out = GraphicsApi::automatic; return true;
        default: return false;
    }
}

void set_developer_mode(bool on) {
    hostos::renderer::GraphicsConfig config = hostos::get_graphics_config();
    config.developer_mode = on ? 1 : 0;
    hostos::set_graphics_config(config);
    lumo_context_detail::pendingDeveloperMode.store(on ? 1 : 0);
}

void request_inspector_toggle() { lumo_context_detail::inspectorToggleRequest.store(1); }

void request_video_reapply() { lumo_context_detail::videoReapplyRequest.store(1); }

void set_vsync_setting(bool on) {
    update_video_settings([on](VideoSettings& video) { video.vsync = on ? "si" : "no"; });
    save_video_settings();
    lumo_context_detail::pendingVsync.store(on ? 1 : 0);
    std::fprintf(stderr, "[VIDEO] VSYNC -> %s\n", on ? "si" : "no");
}

void toggle_interpolation() {
    using RefreshRate = Lumo::UserConfiguration::RefreshRate;
    Lumo::Application* application = lumo_context_detail::currentApplication.load();
    if (application == nullptr) return;
    const bool display = application->userConfig.refreshRate != RefreshRate::Display;
    application->userConfig.refreshRate = display ? RefreshRate::Display : RefreshRate::Original;
    application->updateUserConfig(true);
    log_printf("[qv-video] interpolacion %s (F9)\n", display ? "ON (display)" : "OFF (original)");
    std::fprintf(stderr, "[VIDEO] F9: interpolacion %s\n", display ? "ON" : "OFF");
}

void set_screen_update_services(const ScreenUpdateServices& services) { lumo_context_detail::services = services; }

std::string FrameRateSummary::add(double presentRate, uint32_t targetRate) {
    reports++;
    sum += presentRate;
    least = std::min(least, presentRate);
    most = std::max(most, presentRate);
    if (targetRate != 0 && presentRate >= static_cast<double>(targetRate) - 0.5) atTarget++;
    if (reports % every != 0) return {};
    char line[192];
    std::snprintf(line, sizeof(line), "[qv-fps-sum] n=%llu mean=%.1f min=%.1f max=%.1f at_target=%llu/%llu (%.0f%%)",
                  static_cast<unsigned long long>(reports), sum / static_cast<double>(reports), least, most,
                  static_cast<unsigned long long>(atTarget), static_cast<unsigned long long>(reports),
                  100.0 * static_cast<double>(atTarget) / static_cast<double>(reports));
    return line;
}

bool is_developer_panel_open() { return lumo_context_detail::developerPanelOpen.load(); }

bool is_developer_mode() { return lumo_context_detail::developerSnapshot.load() != 0; }

uint64_t get_display_list_count() { return lumo_context_detail::displayListCount.load(); }

bool write_bmp(const char* path, int width, int height, const uint8_t* topDownBgrx) {
    if (width <= 0 || height <= 0) return false;
    const uint32_t rowBytes = 4u * static_cast<uint32_t>(width);
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&header](int offset, uint32_t value) {
        for (int i = 0; i < 4; i++) header[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(2, 54 + imageBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    header[26] = 1;   // planes
    header[28] = 32;  // bits per pixel
    put32(34, imageBytes);
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    for (int y = height - 1; ok && y >= 0; y--) {
        ok = std::fwrite(topDownBgrx + static_cast<size_t>(y) * rowBytes, 1, rowBytes, file) == rowBytes;
    }
    return std::fclose(file) == 0 && ok;
}

bool capture_sdl_window_bmp(void* window, const char* path) {
#if defined(__linux__)
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
    const int width = attributes.width;
    const int height = attributes.height;
    if (width <= 0 || height <= 0) return false;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned long value = XGetPixel(image, x, y);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(value & 0xFF);
            p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
            p[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
            p[3] = 0;
        }
    }
    XDestroyImage(image);
    return write_bmp(path, width, height, pixels.data());
#else
    (void)window;
    (void)path;
    return false;
#endif
}

bool capture_window_bmp(const char* path) {
    return capture_sdl_window_bmp(lumo_context_detail::gameWindow.load(), path);
}

std::unique_ptr<hostos::renderer::RendererContext> create_render_context(uint8_t* rdram, hostos::WindowHandle window,
                                                                         bool) {
    return std::make_unique<lumo_context_detail::LumoContext>(rdram, window);
}

}  // namespace qv
