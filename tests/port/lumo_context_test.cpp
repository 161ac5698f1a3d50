// The port's renderer context: the rules that turn the graphics configuration,
// the video values and the environment switches into the renderer's user
// configuration, the resolution scale, and the context's set-up results and
// chosen API through the API fallback (Direct3D 12 is absent here, Vulkan
// runs on lavapipe).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "hostos/events.h"
#include "hostos/rsp.h"
#include "qv/host_io.h"
#include "qv/lumo_context.h"

namespace {

using Config = Lumo::UserConfiguration;
using hostos::renderer::GraphicsConfig;

// Sets an environment variable for one scope (null unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old, hadValue = true;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (hadValue) {
            setenv(name, previous.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    const char* name;
    std::string previous;
    bool hadValue = false;
};

Config applied(const GraphicsConfig& config, const qv::VideoSettings& video = {}, uint32_t desktopHeight = 1080) {
    Config user;
    testing::internal::CaptureStderr();
    qv::apply_video_settings(user, config, video, desktopHeight);
    testing::internal::GetCapturedStderr();
    return user;
}

TEST(LumoContextSettingsTest, ResolutionRules) {
    struct Case {
        const char* res;
        Config::Resolution mode;
        double multiplier;
    };
    const Case cases[] = {
        {"original", Config::Resolution::Original, 2.0},  // the multiplier is kept
        {"4k", Config::Resolution::Manual, 9.0},
        {"1K", Config::Resolution::Manual, 2.0},
        {"k", Config::Resolution::Manual, 2.0},  // atoi 0 counts as 1
        {"3x", Config::Resolution::Manual, 3.0},
        {"0x", Config::Resolution::Manual, 1.0},
        {"40", Config::Resolution::Manual, 32.0},
        {"1280x720", Config::Resolution::Manual, 4.0},
        {"1920x1080", Config::Resolution::Manual, 6.0},
        {"auto", Config::Resolution::Manual, 4.0},  // 1080-line desktop
        {"0x0", Config::Resolution::Manual, 4.0},   // falls to the desktop rule
        {"", Config::Resolution::Manual, 4.0},
    };
    for (const Case& c : cases) {
        qv::VideoSettings video;
        video.res = c.res;
        const Config user = applied(GraphicsConfig(), video);
        EXPECT_EQ(user.resolution, c.mode) << '"' << c.res << '"';
        EXPECT_EQ(user.resolutionMultiplier, c.multiplier) << '"' << c.res << '"';
    }
    // QV_RES wins over the video value; a tiny desktop still gives 1.
    ScopedEnv res("QV_RES", "2x");
    EXPECT_EQ(applied(GraphicsConfig()).resolutionMultiplier, 2.0);
    ScopedEnv empty("QV_RES", "");
    qv::VideoSettings video;
    video.res = "auto";
    EXPECT_EQ(applied(GraphicsConfig(), video, 200).resolutionMultiplier, 1.0);
}

TEST(LumoContextSettingsTest, RefreshRateFromTheEnvironmentAndTheConfiguration) {
    struct Case {
        const char* env;
        Config::RefreshRate mode;
        int32_t target;
    };
    const Case cases[] = {
        {"manual:144", Config::RefreshRate::Manual, 144}, {"manual", Config::RefreshRate::Manual, 60},
        {"manual:0", Config::RefreshRate::Manual, 60},    {"Manual:90", Config::RefreshRate::Original, 60},
        {"dis", Config::RefreshRate::Original, 60},       {"display", Config::RefreshRate::Display, 60},
        {"displayed", Config::RefreshRate::Original, 60},
    };
    GraphicsConfig config;
    config.rr_option = 1;
    for (const Case& c : cases) {
        ScopedEnv env("QV_REFRESH_RATE", c.env);
        const Config user = applied(config);
        EXPECT_EQ(user.refreshRate, c.mode) << c.env;
        EXPECT_EQ(user.refreshRateTarget, c.target) << c.env;
    }
    ScopedEnv unset("QV_REFRESH_RATE", nullptr);
    config.rr_option = 2;
    config.rr_manual_value = 0;
    EXPECT_EQ(applied(config).refreshRateTarget, 60);
    config.rr_manual_value = 75;
    EXPECT_EQ(applied(config).refreshRate, Config::RefreshRate::Manual);
    EXPECT_EQ(applied(config).refreshRateTarget, 75);
    config.rr_option = 7;
    EXPECT_EQ(applied(config).refreshRate, Config::RefreshRate::Display);
    config.rr_option = 0;
    EXPECT_EQ(applied(config).refreshRate, Config::RefreshRate::Original);
}

TEST(LumoContextSettingsTest, ApiDeveloperAspectAndAntialiasing) {
    GraphicsConfig config;
    config.api_option = 2;
    EXPECT_EQ(applied(config).graphicsAPI, Config::GraphicsAPI::Vulkan);
    config.api_option = 9;
    EXPECT_EQ(applied(config).graphicsAPI, Config::GraphicsAPI::Automatic);
    {
        ScopedEnv api("QV_GRAPHICS_API", "D3D12");  // case matters
        EXPECT_EQ(applied(config).graphicsAPI, Config::GraphicsAPI::Automatic);
        ScopedEnv metal("QV_GRAPHICS_API", "metal");
        EXPECT_EQ(applied(config).graphicsAPI, Config::GraphicsAPI::Metal);
    }

    EXPECT_FALSE(applied(config).developerMode);
    {
        ScopedEnv off("QV_DEVELOPER", "0");
        EXPECT_FALSE(applied(config).developerMode);
        ScopedEnv on("QV_DEVELOPER", "yes");
        EXPECT_TRUE(applied(config).developerMode);
    }

    config.ar_option = 2;
    Config manual = applied(config);
    EXPECT_EQ(manual.aspectRatio, Config::AspectRatio::Manual);
    EXPECT_EQ(manual.extAspectTarget, 4.0 / 3.0);
    qv::VideoSettings wide;
    wide.aspect_ratio = 2.0;
    EXPECT_EQ(applied(config, wide).aspectTarget, 2.0);
    config.ar_option = 1;
    EXPECT_EQ(applied(config).extAspectRatio, Config::AspectRatio::Expand);

    const Config::Antialiasing expected[] = {Config::Antialiasing::None, Config::Antialiasing::MSAA2X,
                                             Config::Antialiasing::MSAA4X, Config::Antialiasing::MSAA8X,
                                             Config::Antialiasing::MSAA8X};
    for (uint32_t option = 0; option < 5; option++) {
        config.msaa_option = option;
        EXPECT_EQ(applied(config).antialiasing, expected[option]) << option;
    }
}

TEST(LumoContextReportTest, FrameRateSummaryEveryNReportsCountsTheReportsAtTarget) {
    qv::FrameRateSummary summary(3);
    EXPECT_EQ(summary.add(60.0, 60), "");
    EXPECT_EQ(summary.add(59.5, 60), "");  // half a frame short still counts
    EXPECT_EQ(summary.add(30.0, 60), "[qv-fps-sum] n=3 mean=49.8 min=30.0 max=60.0 at_target=2/3 (67%)");
    // Reports without a target never count as reached; the figures run on.
    EXPECT_EQ(summary.add(90.0, 0), "");
    EXPECT_EQ(summary.add(90.0, 0), "");
    EXPECT_EQ(summary.add(90.0, 0), "[qv-fps-sum] n=6 mean=69.9 min=30.0 max=90.0 at_target=2/6 (33%)");
}

TEST(LumoContextSettingsTest, ResolutionScaleAndRuntimeApiNumbers) {
    Config user;  // WindowIntegerScale
    EXPECT_EQ(qv::resolution_scale_for(user, 720), 3.0f);
    EXPECT_EQ(qv::resolution_scale_for(user, 721), 4.0f);
    EXPECT_EQ(qv::resolution_scale_for(user, 0), 1.0f);
    EXPECT_EQ(qv::resolution_scale_for(user, 100), 1.0f);
    user.resolution = Config::Resolution::Manual;
    user.resolutionMultiplier = 2.5;
    EXPECT_EQ(qv::resolution_scale_for(user, 720), 2.5f);
    user.resolution = Config::Resolution::Original;
    EXPECT_EQ(qv::resolution_scale_for(user, 720), 1.0f);

    hostos::renderer::GraphicsApi api{};
    ASSERT_TRUE(qv::runtime_api_for(Config::GraphicsAPI::D3D12, &api));
    EXPECT_EQ(api, hostos::renderer::GraphicsApi::d3d12);
    ASSERT_TRUE(qv::runtime_api_for(Config::GraphicsAPI::Automatic, &api));
    EXPECT_EQ(api, hostos::renderer::GraphicsApi::automatic);
    EXPECT_FALSE(qv::runtime_api_for(static_cast<Config::GraphicsAPI>(7), &api));
}

// Whole contexts without a window: the set-up result and chosen API of each
// API choice, then a working context's configuration updates.
class LumoContextSetupTest : public testing::Test {
protected:
    void SetUp() override {
        dataHome = std::filesystem::temp_directory_path() / ("qv-lumo-context-" + std::to_string(getpid()));
        std::filesystem::remove_all(dataHome);
        std::filesystem::create_directories(dataHome);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        unsetenv("LOCALAPPDATA");
        unsetenv("DISPLAY");  // no window: the application's own window cannot open
        hostos::set_graphics_config(GraphicsConfig());
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dataHome);
    }

    std::unique_ptr<hostos::renderer::RendererContext> create(std::string* errors) {
        testing::internal::CaptureStderr();
        auto context = qv::create_render_context(rdram.data(), hostos::WindowHandle{nullptr, 0}, false);
        *errors = testing::internal::GetCapturedStderr();
        return context;
    }

    std::filesystem::path dataHome;
    std::vector<uint8_t> rdram = std::vector<uint8_t>(0x800000);
};

TEST_F(LumoContextSetupTest, FailedSetUpsReportTheirResultAndApi) {
    struct Case {
        const char* api;
        hostos::renderer::SetupResult result;
        hostos::renderer::GraphicsApi chosen;
        const char* message;
    };
    const Case cases[] = {
        {"metal", hostos::renderer::SetupResult::graphics_api_not_supported, hostos::renderer::GraphicsApi::metal,
         "Metal is not supported on this platform. Please select a different Graphics API.\n"},
        {"d3d12", hostos::renderer::SetupResult::graphics_device_error, hostos::renderer::GraphicsApi::d3d12,
         "Unable to initialize graphics API.\n"},
    };
    for (const Case& c : cases) {
        ScopedEnv api("QV_GRAPHICS_API", c.api);
        std::string errors;
        auto context = create(&errors);
        EXPECT_FALSE(context->valid()) << c.api;
        EXPECT_EQ(context->get_setup_result(), c.result) << c.api;
        EXPECT_EQ(context->get_chosen_api(), c.chosen) << c.api;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Falling back"), std::string::npos) << errors;
        // An invalid context ignores the calls the runtime still makes.
        context->send_dummy_workload(hostos::DummyWorkloadAction{0});
        context->update_screen();
        context->shutdown();
    }
    // The data folder is made, the configuration file is not written.
    EXPECT_TRUE(std::filesystem::is_directory(dataHome / "quorvale"));
    EXPECT_FALSE(std::filesystem::exists(dataHome / "quorvale" / "lumo.json"));
}

TEST_F(LumoContextSetupTest, AutomaticFallsBackToVulkanAndTakesConfigurationChanges) {
    ScopedEnv api("QV_GRAPHICS_API", nullptr);
    ScopedEnv res("QV_RES", "3x");
    std::string errors;
    auto context = create(&errors);
    ASSERT_TRUE(context->valid()) << errors;
    EXPECT_EQ(context->get_setup_result(), hostos::renderer::SetupResult::success);
    EXPECT_EQ(context->get_chosen_api(), hostos::renderer::GraphicsApi::vulkan);
    EXPECT_NE(errors.find("Unable to initialize a D3D12 device. Falling back to Vulkan.\n"), std::string::npos)
        << errors;
    EXPECT_EQ(context->get_resolution_scale(), 3.0f);

    // Before any display list there is nothing to run again.
    context->send_dummy_workload(hostos::DummyWorkloadAction{0});

    GraphicsConfig old;
    EXPECT_FALSE(context->update_config(old, old));
    {
        ScopedEnv changed("QV_RES", "original");
        EXPECT_FALSE(context->update_config(old, old));  // unchanged: not applied
        EXPECT_EQ(context->get_resolution_scale(), 3.0f);
        GraphicsConfig next = old;
        next.rr_option = 1;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(context->update_config(old, next));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(context->get_resolution_scale(), 1.0f);
    }

    // The port's services: the HUD tools see each task's list, the overlay
    // readouts and the per-frame ticks run at each screen update, and a due
    // capture is taken (no window here, so it fails) and closed.
    struct Seen {
        std::vector<std::string> calls;
        uint32_t list = 0;
    };
    static Seen seen;
    seen = {};
    qv::ScreenUpdateServices services;
    services.hud_aspect_observer = [](uint8_t*, uint32_t list) { seen.calls.push_back("aspect"), seen.list = list; };
    services.hud_trace_observer = [](uint8_t*, uint32_t) { seen.calls.push_back("trace"); };
    services.menu_display_list_trace = [](uint8_t*, uint32_t) { seen.calls.push_back("menu"); };
    services.rewrite_hud_display_list = [](uint8_t*, uint32_t) -> uint32_t {
        seen.calls.push_back("rewrite");
        return 0;
    };
    services.set_fps_overlay = [](bool, int) { seen.calls.push_back("fps"); };
    services.language_cycle_tick = [] { seen.calls.push_back("language"); };
    services.native_menu_stale_tick = [] { seen.calls.push_back("menu-stale"); };
    services.capture_step = [](bool (*capture)(const char*)) {
        seen.calls.push_back(capture("qv_cap_0.bmp") ? "captured" : "capture-failed");
        return true;
    };
    qv::set_screen_update_services(services);
    hostos::OSTask task{};
    task.type = 1;
    task.data_ptr = 0x80000100;
    rdram[0x100] = 0xDF;  // the list's one command ends it
    context->send_dl(&task);
    EXPECT_EQ(seen.list, 0x80000100u);
    context->update_screen();
    qv::set_screen_update_services({});
    const std::vector<std::string> order = {"aspect", "trace",    "menu",       "rewrite",
                                            "fps",    "language", "menu-stale", "capture-failed"};
    EXPECT_EQ(seen.calls, order);

    // F9 flips between the display's rate and the game's.
    testing::internal::CaptureStderr();
    qv::toggle_interpolation();
    qv::toggle_interpolation();
    const std::string toggles = testing::internal::GetCapturedStderr();
    EXPECT_NE(toggles.find("[VIDEO] F9: interpolacion OFF\n[VIDEO] F9: interpolacion ON\n"), std::string::npos)
        << toggles;
    context->shutdown();
}

}  // namespace
