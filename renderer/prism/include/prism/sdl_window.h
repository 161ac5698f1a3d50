// The swap-chain window of an SDL window. Header only: the including target
// links SDL2.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "prism/types.h"

namespace prism {

// False when SDL cannot give the window's system handle (or it is of a kind
// the back ends do not present to).
inline bool windowFromSdl(SDL_Window* sdlWindow, RenderWindow* out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info)) {
        return false;
    }
#if defined(_WIN32)
    if (info.subsystem != SDL_SYSWM_WINDOWS) return false;
    out->hwnd = info.info.win.window;
#elif defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return false;
    out->display = info.info.x11.display;
    out->window = static_cast<unsigned long>(info.info.x11.window);
#else
    return false;
#endif
    return true;
}

}  // namespace prism
