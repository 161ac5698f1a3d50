// The [video] settings and the runtime's graphics configuration: mappings,
// placement of the game window, setters (saved) and hot keys (not saved).
#include <SDL.h>

#include "hostos/events.h"
#include "settings_fixture.h"

namespace {

using hostos::renderer::GraphicsConfig;
using settingstest::SettingsFixture;

int g_reapplies = 0;
int g_developer_calls = 0;
bool g_developer_on = false;

class VideoSettingsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        hostos::set_graphics_config(GraphicsConfig{});
        g_reapplies = g_developer_calls = 0;
        qv::set_video_services({[] { g_reapplies++; },
                                [](bool on) {
                                    g_developer_calls++;
                                    g_developer_on = on;
                                }});
    }
    void TearDown() override {
        qv::set_video_services({});
        SettingsFixture::TearDown();
    }
};

TEST_F(VideoSettingsTest, Mappings) {
    const std::pair<const char*, int> aspects[] = {{"original", 0}, {"expand", 1}, {"auto", 1}, {"16:9", 2}, {"", 2}};
    for (const auto& [text, mode] : aspects) EXPECT_EQ(qv::aspect_mode_of(text), mode) << text;
    const std::pair<const char*, int> msaa[] = {{"off", 0}, {"none", 0}, {"0", 0},   {"2x", 1},
                                                {"4x", 2},  {"8x", 3},   {"16x", 3}, {"", 3}};
    for (const auto& [text, level] : msaa) EXPECT_EQ(qv::msaa_level_of(text), level) << text;
    struct Refresh {
        const char* fps;
        int mode, rate;
    };
    for (const Refresh& r : {Refresh{"", 1, 0}, Refresh{"nativo", 1, 0}, Refresh{"native", 1, 0},
                             Refresh{"144", 2, 144}, Refresh{"-3", 1, 0}, Refresh{"fast", 1, 0}}) {
        const qv::RefreshSetting got = qv::refresh_mode_of(r.fps);
        EXPECT_EQ(got.mode, r.mode) << r.fps;
        EXPECT_EQ(got.rate, r.rate) << r.fps;
    }
}

TEST_F(VideoSettingsTest, WindowPlacement) {
    constexpr int C = SDL_WINDOWPOS_CENTERED;
    struct Case {
        const char* name;
        const char* wm;
        const char* res;
        int win_w, win_h, win_x, win_y;
        int desktop_w, desktop_h;
        int w, h, x, y;
        bool windowed;
    };
    const Case cases[] = {
        {"res size", "windowed", "1920x1080", 0, 0, -1, -1, 1366, 768, 1920, 1080, C, C, true},
        {"default on a wide desktop", "windowed", "auto", 0, 0, -1, -1, 1366, 768, 1280, 720, C, C, true},
        {"default on a small desktop", "windowed", "auto", 0, 0, -1, -1, 1024, 600, 1024, 600, C, C, true},
        {"default, desktop unknown", "windowed", "auto", 0, 0, -1, -1, 0, 0, 1280, 720, C, C, true},
        {"remembered geometry", "windowed", "800x600", 1600, 900, 100, 40, 1920, 1080, 1600, 900, 100, 40, true},
        {"a negative coordinate drops the position", "windowed", "auto", 1600, 900, -1, 40, 1920, 1080, 1600, 900, C, C,
         true},
        {"half a geometry is none", "windowed", "auto", 1600, 0, 10, 10, 1920, 1080, 1280, 720, C, C, true},
        {"full screen covers the desktop", "fullscreen", "800x600", 1600, 900, 0, 0, 2560, 1440, 2560, 1440, C, C,
         false},
        {"full screen, desktop unknown", "borderless", "auto", 0, 0, -1, -1, 0, 0, 1280, 720, C, C, false},
    };
    for (const Case& c : cases) {
        qv::VideoSettings v;
        v.wm = c.wm;
        v.res = c.res;
        v.win_w = c.win_w;
        v.win_h = c.win_h;
        v.win_x = c.win_x;
        v.win_y = c.win_y;
        const qv::WindowPlacement p = qv::window_placement(v, c.desktop_w, c.desktop_h);
        EXPECT_EQ(p.width, c.w) << c.name;
        EXPECT_EQ(p.height, c.h) << c.name;
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(p.windowed, c.windowed) << c.name;
    }
}

TEST_F(VideoSettingsTest, StartUpConfigurationFollowsTheRecord) {
    GraphicsConfig before;
    before.api_option = 2;
    before.hr_option = 7;
    hostos::set_graphics_config(before);
    write("[video]\nwm = windowed\naspect = original\nmsaa = 2x\nfps = 75\ndeveloper = si\n");
    const std::string err = stderr_of([] { qv::apply_video_settings_to_runtime(); });
    EXPECT_EQ(err, "[VIDEO] wm=windowed res=auto aspect=original msaa=2x vsync=si fps=75\n");
    const GraphicsConfig c = hostos::get_graphics_config();
    EXPECT_EQ(c.wm_option, 0u);
    EXPECT_EQ(c.ar_option, 0u);
    EXPECT_EQ(c.msaa_option, 1u);
    EXPECT_EQ(c.rr_option, 2u);
    EXPECT_EQ(c.rr_manual_value, 75u);
    EXPECT_EQ(c.developer_mode, 1);
    EXPECT_EQ(c.api_option, 2u) << "other fields pass through";
    EXPECT_EQ(c.hr_option, 7u);

    qv::reset_settings_for_tests();
    std::filesystem::remove(config());
    stderr_of([] { qv::apply_video_settings_to_runtime(); });
    const GraphicsConfig d = hostos::get_graphics_config();
    EXPECT_EQ(d.wm_option, 1u);
    EXPECT_EQ(d.ar_option, 1u);
    EXPECT_EQ(d.msaa_option, 3u);
    EXPECT_EQ(d.rr_option, 1u);
    EXPECT_EQ(d.rr_manual_value, 0u);
    EXPECT_EQ(d.developer_mode, 0);
}

TEST_F(VideoSettingsTest, MenuSettersSaveHandOverAndLog) {
    EXPECT_EQ(stderr_of([] { qv::video_set_aspect("16:9", 16.0 / 9.0); }),
              "[VIDEO] RATIO -> aspect=16:9 target=1.778\n");
    EXPECT_EQ(hostos::get_graphics_config().ar_option, 2u);
    EXPECT_EQ(g_reapplies, 1);
    EXPECT_EQ(qv::get_video_settings().aspect_ratio, 16.0 / 9.0);

    EXPECT_EQ(stderr_of([] { qv::video_set_msaa("4x"); }), "[VIDEO] ANTIALIASING -> 4x\n");
    EXPECT_EQ(hostos::get_graphics_config().msaa_option, 2u);
    EXPECT_EQ(stderr_of([] { qv::video_set_fullscreen(false); }), "[VIDEO] P. COMPLETA -> wm=windowed\n");
    EXPECT_EQ(hostos::get_graphics_config().wm_option, 0u);
    EXPECT_EQ(stderr_of([] { qv::video_set_fps_limit(144); }), "[VIDEO] L\xC3\x8DMITE DE FPS -> 144\n");
    EXPECT_EQ(hostos::get_graphics_config().rr_option, 2u);
    EXPECT_EQ(hostos::get_graphics_config().rr_manual_value, 144u);
    EXPECT_EQ(stderr_of([] { qv::video_set_fps_limit(0); }), "[VIDEO] L\xC3\x8DMITE DE FPS -> nativo\n");
    EXPECT_EQ(hostos::get_graphics_config().rr_option, 1u);
    EXPECT_EQ(hostos::get_graphics_config().rr_manual_value, 0u);
    EXPECT_EQ(stderr_of([] { qv::video_set_resolution("1920x1080"); }), "[VIDEO] RESOLUCI\xC3\x93N -> 1920x1080\n");
    EXPECT_EQ(g_reapplies, 2);
    EXPECT_EQ(stderr_of([] { qv::video_set_show_fps(true); }), "[VIDEO] MOSTRAR FPS -> si\n");
    EXPECT_EQ(stderr_of([] { qv::video_set_developer(true); }), "[VIDEO] VENTANA DEBUG -> si\n");
    EXPECT_EQ(g_developer_calls, 1);
    EXPECT_TRUE(g_developer_on);

    EXPECT_EQ(text(),
              "[video]\nwm = windowed\nres = 1920x1080\naspect = 16:9\nmsaa = 4x\nvsync = si\nfps = nativo\n"
              "showfps = si\ndeveloper = si\nwin_w = 0\nwin_h = 0\nwin_x = -1\nwin_y = -1\n");
    // Read back at the next start.
    qv::reset_settings_for_tests();
    const qv::VideoSettings v = qv::get_video_settings();
    EXPECT_EQ(v.aspect_ratio, 16.0 / 9.0);
    EXPECT_EQ(v.res, "1920x1080");
    EXPECT_EQ(v.developer, "si");
}

TEST_F(VideoSettingsTest, HotKeysCycleForTheRunOnly) {
    write("[video]\naspect = 16:9\nmsaa = 8x\n");
    const std::string before = text();
    struct Step {
        const char* aspect;
        double ratio;
        uint32_t mode;
    };
    const Step steps[] = {{"expand", 16.0 / 9.0, 1},
                          {"4:3", 4.0 / 3.0, 2},
                          {"21:9", 7.0 / 3.0, 2},
                          {"original", 7.0 / 3.0, 0},
                          {"expand", 7.0 / 3.0, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(stderr_of(qv::video_cycle_aspect), std::string("[VIDEO] F2 -> aspect=") + s.aspect + "\n");
        EXPECT_EQ(qv::get_video_settings().aspect, s.aspect);
        EXPECT_EQ(qv::get_video_settings().aspect_ratio, s.ratio) << s.aspect;
        EXPECT_EQ(hostos::get_graphics_config().ar_option, s.mode) << s.aspect;
    }
    EXPECT_EQ(g_reapplies, 5);

    const std::pair<const char*, uint32_t> msaa[] = {{"off", 0}, {"2x", 1}, {"4x", 2}, {"8x", 3}, {"off", 0}};
    for (const auto& [value, level] : msaa) {
        EXPECT_EQ(stderr_of(qv::video_cycle_msaa), std::string("[VIDEO] F4 -> msaa=") + value + "\n");
        EXPECT_EQ(qv::get_video_settings().msaa, value);
        EXPECT_EQ(hostos::get_graphics_config().msaa_option, level);
    }
    qv::update_video_settings([](qv::VideoSettings& v) { v.msaa = "none"; });
    stderr_of(qv::video_cycle_msaa);
    EXPECT_EQ(qv::get_video_settings().msaa, "off");

    // F3 follows the runtime's configuration, not the record.
    qv::update_video_settings([](qv::VideoSettings& v) { v.wm = "windowed"; });
    GraphicsConfig full;
    full.wm_option = 1;
    hostos::set_graphics_config(full);
    EXPECT_EQ(stderr_of(qv::video_toggle_window_mode), "[VIDEO] F3 -> wm=windowed\n");
    EXPECT_EQ(hostos::get_graphics_config().wm_option, 0u);
    EXPECT_EQ(stderr_of(qv::video_toggle_window_mode), "[VIDEO] F3 -> wm=borderless\n");
    EXPECT_EQ(hostos::get_graphics_config().wm_option, 1u);
    EXPECT_EQ(qv::get_video_settings().wm, "borderless");

    EXPECT_EQ(text(), before) << "hot keys save nothing";
}

TEST_F(VideoSettingsTest, NoWindowNoGeometry) {
    qv::set_game_window(nullptr);
    qv::update_video_settings([](qv::VideoSettings& v) { v.wm = "windowed"; });
    qv::remember_window_geometry();
    EXPECT_FALSE(std::filesystem::exists(config()));
    int w = 0, h = 0;
    write("[video]\nres = 640x480\n");
    qv::reset_settings_for_tests();
    qv::windowed_size(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    qv::update_video_settings([](qv::VideoSettings& v) {
        v.win_w = 1000;
        v.win_h = 700;
    });
    qv::windowed_size(&w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
}

}  // namespace
