// The window and the [video] settings: the runtime's graphics configuration
// made from the record, the settings menu's setters (saved), the F2, F3 and F4
// hot keys (for the run only), the game window's placement and the geometry
// remembered when the program closes in windowed mode.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "dirura/log.h"
#include "dirura/runtime.h"
#include "hostos/events.h"
#include "qv/settings.h"

namespace qv {

namespace video_detail {

std::mutex g_services_mutex;
VideoServices g_services;
std::atomic<SDL_Window*> g_window{nullptr};

VideoServices services() {
    std::lock_guard lock(g_services_mutex);
    return g_services;
}

void request_reapply() {
    if (auto f = services().request_video_reapply) f();
}

// Takes the runtime's configuration, lets the change edit it, hands it back.
template <typename Change>
void change_graphics_config(Change change) {
    hostos::renderer::GraphicsConfig config = hostos::get_graphics_config();
    change(config);
    hostos::set_graphics_config(config);
}

void apply_refresh(hostos::renderer::GraphicsConfig& config, const std::string& fps) {
    const RefreshSetting refresh = refresh_mode_of(fps);
    config.rr_option = static_cast<uint32_t>(refresh.mode);
    config.rr_manual_value = static_cast<uint32_t>(refresh.rate);
}

// Display 0's desktop mode; false when SDL cannot tell or reports no size.
bool desktop_mode(int* width, int* height, int* refresh) {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    if (mode.w <= 0 || mode.h <= 0) return false;
    *width = mode.w;
    *height = mode.h;
    if (refresh != nullptr) *refresh = mode.refresh_rate;
    return true;
}

// "<w>x<h>" with both numbers positive.
bool parse_size(const std::string& text, int* width, int* height) {
    int w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

// 1280 x 720, each side limited to the desktop's when the desktop is known.
void default_windowed_size(int desktop_w, int desktop_h, int* width, int* height) {
    *width = 1280;
    *height = 720;
    if (desktop_w > 0 && desktop_h > 0) {
        *width = std::min(*width, desktop_w);
        *height = std::min(*height, desktop_h);
    }
}

}  // namespace video_detail

namespace vd = video_detail;

void set_video_services(const VideoServices& services) {
    std::lock_guard lock(vd::g_services_mutex);
    vd::g_services = services;
}

int aspect_mode_of(const std::string& aspect) {
    if (aspect == "original") return 0;
    if (aspect == "expand" || aspect == "auto") return 1;
    return 2;
}

int msaa_level_of(const std::string& msaa) {
    if (msaa == "off" || msaa == "none" || msaa == "0") return 0;
    if (msaa == "2x") return 1;
    if (msaa == "4x") return 2;
    return 3;
}

RefreshSetting refresh_mode_of(const std::string& fps) {
    if (fps.empty() || fps == "nativo" || fps == "native") return {1, 0};
    const int rate = std::atoi(fps.c_str());
    if (rate > 0) return {2, rate};
    return {1, 0};
}

WindowPlacement window_placement(const VideoSettings& video, int desktop_w, int desktop_h) {
    WindowPlacement p;
    p.windowed = video.wm == "windowed";
    p.x = p.y = SDL_WINDOWPOS_CENTERED;
    const bool desktop_known = desktop_w > 0 && desktop_h > 0;
    if (!p.windowed) {
        if (desktop_known) {
            p.width = desktop_w;
            p.height = desktop_h;
        }
        return p;
    }
    if (video.win_w > 0 && video.win_h > 0) {
        p.width = video.win_w;
        p.height = video.win_h;
        if (video.win_x >= 0 && video.win_y >= 0) {
            p.x = video.win_x;
            p.y = video.win_y;
        }
        return p;
    }
    if (!vd::parse_size(video.res, &p.width, &p.height)) {
        vd::default_windowed_size(desktop_w, desktop_h, &p.width, &p.height);
    }
    return p;
}

void apply_video_settings_to_runtime() {
    const VideoSettings v = get_video_settings();
    vd::change_graphics_config([&](hostos::renderer::GraphicsConfig& config) {
        config.wm_option = v.wm == "windowed" ? 0 : 1;
        config.ar_option = static_cast<uint32_t>(aspect_mode_of(v.aspect));
        config.msaa_option = static_cast<uint32_t>(msaa_level_of(v.msaa));
        vd::apply_refresh(config, v.fps);
        config.developer_mode = v.developer == "si" ? 1 : 0;
    });
    std::fprintf(stderr, "[VIDEO] wm=%s res=%s aspect=%s msaa=%s vsync=%s fps=%s\n", v.wm.c_str(), v.res.c_str(),
                 v.aspect.c_str(), v.msaa.c_str(), v.vsync.c_str(), v.fps.c_str());
}

void video_set_aspect(const std::string& aspect, double target_ratio) {
    update_video_settings([&](VideoSettings& v) {
        v.aspect = aspect;
        v.aspect_ratio = target_ratio;
    });
    vd::change_graphics_config(
        [&](hostos::renderer::GraphicsConfig& c) { c.ar_option = static_cast<uint32_t>(aspect_mode_of(aspect)); });
    vd::request_reapply();
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] RATIO -> aspect=%s target=%.3f\n", aspect.c_str(), target_ratio);
}

void video_set_msaa(const std::string& msaa) {
    update_video_settings([&](VideoSettings& v) { v.msaa = msaa; });
    vd::change_graphics_config(
        [&](hostos::renderer::GraphicsConfig& c) { c.msaa_option = static_cast<uint32_t>(msaa_level_of(msaa)); });
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] ANTIALIASING -> %s\n", msaa.c_str());
}

void video_set_fullscreen(bool on) {
    const char* wm = on ? "borderless" : "windowed";
    update_video_settings([&](VideoSettings& v) { v.wm = wm; });
    vd::change_graphics_config([&](hostos::renderer::GraphicsConfig& c) { c.wm_option = on ? 1 : 0; });
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] P. COMPLETA -> wm=%s\n", wm);
}

void video_set_fps_limit(int fps) {
    const std::string text = fps <= 0 ? "nativo" : std::to_string(fps);
    update_video_settings([&](VideoSettings& v) { v.fps = text; });
    vd::change_graphics_config([&](hostos::renderer::GraphicsConfig& c) { vd::apply_refresh(c, text); });
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] L\xC3\x8DMITE DE FPS -> %s\n", text.c_str());
}

void video_set_resolution(const std::string& res) {
    update_video_settings([&](VideoSettings& v) { v.res = res; });
    vd::request_reapply();
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] RESOLUCI\xC3\x93N -> %s\n", res.c_str());
}

void video_set_show_fps(bool on) {
    update_video_settings([&](VideoSettings& v) { v.showfps = on ? "si" : "no"; });
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] MOSTRAR FPS -> %s\n", on ? "si" : "no");
}

void video_set_developer(bool on) {
    update_video_settings([&](VideoSettings& v) { v.developer = on ? "si" : "no"; });
    if (auto set = vd::services().set_developer_mode) {
        set(on);
    } else {
        vd::change_graphics_config([&](hostos::renderer::GraphicsConfig& c) { c.developer_mode = on ? 1 : 0; });
    }
    save_video_settings();
    std::fprintf(stderr, "[VIDEO] VENTANA DEBUG -> %s\n", on ? "si" : "no");
}

void video_cycle_aspect() {
    static const char* const order[] = {"original", "expand", "4:3", "21:9"};
    std::string next;
    update_video_settings([&](VideoSettings& v) {
        next = "expand";
        for (size_t i = 0; i < 4; i++) {
            if (v.aspect == order[i]) next = order[(i + 1) % 4];
        }
        v.aspect = next;
        if (next == "4:3") v.aspect_ratio = 4.0 / 3.0;
        if (next == "21:9") v.aspect_ratio = 7.0 / 3.0;
    });
    vd::change_graphics_config(
        [&](hostos::renderer::GraphicsConfig& c) { c.ar_option = static_cast<uint32_t>(aspect_mode_of(next)); });
    vd::request_reapply();
    std::fprintf(stderr, "[VIDEO] F2 -> aspect=%s\n", next.c_str());
}

void video_cycle_msaa() {
    static const char* const order[] = {"off", "2x", "4x", "8x"};
    std::string next;
    update_video_settings([&](VideoSettings& v) {
        next = "off";
        for (size_t i = 0; i < 4; i++) {
            if (v.msaa == order[i]) next = order[(i + 1) % 4];
        }
        v.msaa = next;
    });
    vd::change_graphics_config(
        [&](hostos::renderer::GraphicsConfig& c) { c.msaa_option = static_cast<uint32_t>(msaa_level_of(next)); });
    std::fprintf(stderr, "[VIDEO] F4 -> msaa=%s\n", next.c_str());
}

void video_toggle_window_mode() {
    hostos::renderer::GraphicsConfig config = hostos::get_graphics_config();
    const bool to_window = config.wm_option == 1;
    const char* wm = to_window ? "windowed" : "borderless";
    config.wm_option = to_window ? 0 : 1;
    update_video_settings([&](VideoSettings& v) { v.wm = wm; });
    hostos::set_graphics_config(config);
    std::fprintf(stderr, "[VIDEO] F3 -> wm=%s\n", wm);
}

void set_game_window(SDL_Window* window) { vd::g_window.store(window); }

SDL_Window* game_window() { return vd::g_window.load(); }

SDL_Window* open_game_window() {
    const VideoSettings video = get_video_settings();
    log_printf("create_window: creating SDL window\n");
    int desktop_w = 0, desktop_h = 0, refresh = 0;
    if (vd::desktop_mode(&desktop_w, &desktop_h, &refresh)) {
        log_printf("Video: desktop %dx%d @ %d Hz\n", desktop_w, desktop_h, refresh);
    }
    const WindowPlacement p = window_placement(video, desktop_w, desktop_h);
    log_printf("Video: ventana %dx%d @ (%d,%d) wm=%s\n", p.width, p.height, p.x, p.y, video.wm.c_str());
    SDL_Window* window = SDL_CreateWindow("Quorvale", p.x, p.y, p.width, p.height,
                                          p.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS);
    if (window == nullptr) return nullptr;
    set_game_window(window);
    log_printf("create_window: window created OK\n");
    SDL_ShowCursor(SDL_DISABLE);
    return window;
}

void remember_window_geometry() {
    SDL_Window* window = game_window();
    if (window == nullptr || get_video_settings().wm != "windowed") return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    if (w <= 0 || h <= 0) return;
    bool changed = false;
    update_video_settings([&](VideoSettings& v) {
        changed = v.win_w != w || v.win_h != h || v.win_x != x || v.win_y != y;
        if (!changed) return;
        v.win_w = w;
        v.win_h = h;
        v.win_x = x;
        v.win_y = y;
    });
    if (!changed) return;
    save_video_settings();
    log_printf("[VIDEO] geometria de ventana recordada: %dx%d @ (%d,%d)\n", w, h, x, y);
}

void quit_from_menu() {
    remember_window_geometry();
    log_printf("[qv] cierre solicitado (menu SALIR)\n");
    hostos::quit();
}

void windowed_size(int* width, int* height) {
    const VideoSettings v = get_video_settings();
    if (v.win_w > 0 && v.win_h > 0) {
        *width = v.win_w;
        *height = v.win_h;
        return;
    }
    if (vd::parse_size(v.res, width, height)) return;
    int desktop_w = 0, desktop_h = 0;
    vd::desktop_mode(&desktop_w, &desktop_h, nullptr);
    vd::default_windowed_size(desktop_w, desktop_h, width, height);
}

int desktop_height() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 1080;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) return mode.h;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.h > 0) return mode.h;
    return 1080;
}

}  // namespace qv
