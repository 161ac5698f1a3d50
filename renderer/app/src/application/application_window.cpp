#include "lumo/app/application_window.h"

#include <SDL.h>

#include <cstdio>

namespace Lumo {

uint32_t reportedRefreshRate(uint32_t frequency, bool interlaced) {
    uint32_t rate = interlaced ? frequency * 2 : frequency;
    if (rate % 10 == 9) rate += 1;
    return rate;
}

ApplicationWindow::~ApplicationWindow() {
    if (filterInstalled) SDL_SetEventFilter(previousFilter, previousFilterData);
    if (ownsWindow && windowHandle != nullptr) SDL_DestroyWindow(windowHandle);
}

void ApplicationWindow::setup(const char* title, Listener* windowListener) {
    constexpr int width = 1280;
    constexpr int height = 720;
    SDL_DisplayMode desktop{};
    int left = SDL_WINDOWPOS_CENTERED;
    int top = SDL_WINDOWPOS_CENTERED;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        left = (desktop.w - width) / 2;
        top = (desktop.h - height) / 2;
    }
    windowHandle = SDL_CreateWindow(title, left, top, width, height, SDL_WINDOW_RESIZABLE);
    ownsWindow = windowHandle != nullptr;
    sdlWindow = windowHandle;
    listener = windowListener;
    routeMessages();
}

void ApplicationWindow::setup(SDL_Window* hostWindow, Listener* windowListener, uint32_t) {
    windowHandle = hostWindow;
    listener = windowListener;
    routeMessages();
}

void ApplicationWindow::routeMessages() {
    // Events reach the listener only through the SDL window's filter; an
    // adopted window is taken only when the listener wants them at set-up.
    if (listener == nullptr || !listener->wantsWindowMessages() || sdlWindow != nullptr) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) sdlWindow = windowHandle;
}

void ApplicationWindow::detectRefreshRate() {
    if (windowHandle == nullptr) return;
    const int display = SDL_GetWindowDisplayIndex(windowHandle);
    if (display < 0) {
        std::fprintf(stderr, "GetMonitorInfo failed.\n");
        return;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) {
        std::fprintf(stderr, "EnumDisplaySettings failed.\n");
        return;
    }
    if (mode.refresh_rate > 0) refreshRate = reportedRefreshRate(static_cast<uint32_t>(mode.refresh_rate), false);
}

bool ApplicationWindow::detectWindowMoved() {
    if (windowHandle == nullptr) return false;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(windowHandle, &x, &y);
    if (x == lastX && y == lastY) return false;
    lastX = x;
    lastY = y;
    return true;
}

void ApplicationWindow::setFullScreen(bool on) {
    if (on == fullScreen) return;
    if (windowHandle != nullptr) {
        if (on) {
            wasMaximized = (SDL_GetWindowFlags(windowHandle) & SDL_WINDOW_MAXIMIZED) != 0;
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(windowHandle, &x, &y);
            SDL_GetWindowSize(windowHandle, &w, &h);
            savedWindowedRect = {x, y, x + w, y + h};
            SDL_SetWindowFullscreen(windowHandle, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowFullscreen(windowHandle, 0);
            if (wasMaximized) {
                SDL_MaximizeWindow(windowHandle);
            } else {
                const Rect& r = savedWindowedRect;
                if (r.right > r.left && r.bottom > r.top) {
                    SDL_SetWindowPosition(windowHandle, r.left, r.top);
                    SDL_SetWindowSize(windowHandle, r.right - r.left, r.bottom - r.top);
                }
                SDL_RestoreWindow(windowHandle);
            }
        }
    }
    fullScreen = on;
}

void ApplicationWindow::setupSdlEventFilter() {
    if (filterInstalled || sdlWindow == nullptr || listener == nullptr || !listener->wantsWindowMessages()) return;
    SDL_EventFilter previous = nullptr;
    void* previousData = nullptr;
    if (SDL_GetEventFilter(&previous, &previousData) == SDL_TRUE) {
        previousFilter = previous;
        previousFilterData = previousData;
    }
    SDL_SetEventFilter(eventFilter, this);
    filterInstalled = true;
}

int ApplicationWindow::eventFilter(void* userData, SDL_Event* event) {
    auto* window = static_cast<ApplicationWindow*>(userData);
    if (window->listener != nullptr && window->listener->handleSdlEvent(event)) return 0;
    if (window->previousFilter != nullptr) return window->previousFilter(window->previousFilterData, event);
    return 1;
}

}  // namespace Lumo
