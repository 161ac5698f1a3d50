// The runtime's window callbacks on SDL: SDL's video start, the game window
// placed by the [video] settings, and the input poll of the wait loop.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#include "dirura/log.h"
#include "hostos/events.h"
#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/settings.h"
#include "qv/startup.h"

namespace qv {

// The renderer context's requests (qv/lumo_context.h, whose renderer headers
// do not mix with the X11 ones of SDL_syswm.h) that the video setters make.
void request_video_reapply();
void set_developer_mode(bool on);

namespace sdl_window_detail {

[[noreturn]] void fail(const char* what) {
    const std::string message = std::string(what) + SDL_GetError();
    show_error_message(message.c_str());
    hostos::platform::immediate_exit(1);
}

}  // namespace sdl_window_detail

hostos::GfxCallbacks::gfx_data_t create_gfx() {
    log_printf("create_gfx: initializing SDL\n");
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        sdl_window_detail::fail("Failed to initialize SDL2: ");
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    log_printf("create_gfx: SDL driver = %s\n", SDL_GetCurrentVideoDriver());
    return nullptr;
}

hostos::WindowHandle create_window(hostos::GfxCallbacks::gfx_data_t) {
    SDL_Window* window = open_game_window();
    if (window == nullptr) sdl_window_detail::fail("Failed to create window: ");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) sdl_window_detail::fail("Failed to get window WM info: ");
    // The renderer makes its surface for the SDL window itself.
    return hostos::WindowHandle{window, static_cast<uint32_t>(SDL_ThreadID())};
}

void update_gfx(hostos::GfxCallbacks::gfx_data_t) { poll_input(); }

void* get_game_window() { return game_window(); }

void apply_video_settings() {
    set_video_services({request_video_reapply, set_developer_mode});
    apply_video_settings_to_runtime();
}

}  // namespace qv
