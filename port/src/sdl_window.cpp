// The game window on SDL.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "dirura/log.h"
#include "hostos/events.h"
#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/startup.h"

namespace qv {

namespace sdl_window_detail {

std::atomic<SDL_Window*> g_window{nullptr};

[[noreturn]] void fail(const char* what) {
    const std::string message = std::string(what) + SDL_GetError();
    show_error_message(message.c_str());
    hostos::platform::immediate_exit(1);
}

}  // namespace sdl_window_detail

hostos::GfxCallbacks::gfx_data_t create_gfx() {
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
#if defined(SDL_HINT_WINDOWS_DPI_AWARENESS)
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        sdl_window_detail::fail("Failed to initialize SDL2: ");
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    return nullptr;
}

hostos::WindowHandle create_window(hostos::GfxCallbacks::gfx_data_t) {
    SDL_DisplayMode mode;
    int width = 1280, height = 720;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        width = mode.w < width ? mode.w : width;
        height = mode.h < height ? mode.h : height;
    }
    SDL_Window* window = SDL_CreateWindow("Quorvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) sdl_window_detail::fail("Failed to create window: ");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) sdl_window_detail::fail("Failed to get window WM info: ");
    SDL_ShowCursor(SDL_DISABLE);
    sdl_window_detail::g_window.store(window);
    log_printf("create_window: window created OK\n");
    return hostos::WindowHandle{window, static_cast<uint32_t>(SDL_ThreadID())};
}

void update_gfx(hostos::GfxCallbacks::gfx_data_t) { poll_input(); }

void* get_game_window() { return sdl_window_detail::g_window.load(); }

void apply_video_settings() {
    // The [video] section's defaults: windowed, original aspect, no MSAA.
    hostos::renderer::GraphicsConfig config;
    hostos::set_graphics_config(config);
    log_printf("[VIDEO] wm=%s res=%s aspect=%s msaa=%s vsync=%s fps=%s\n", "windowed", "auto", "original", "none", "on",
               "original");
}

}  // namespace qv
