// The window the renderer presents into: an SDL window it creates or one the
// host made, the monitor's refresh rate, window moves, the switch between
// windowed and borderless full-screen mode, and the window's events handed
// to a listener through an SDL event filter.
#pragma once

#include <climits>
#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace Lumo {

// The monitor rate reported for a display mode: doubled when interlaced, and
// a rate ending in 9 raised by one (59 -> 60, 119 -> 120).
uint32_t reportedRefreshRate(uint32_t frequency, bool interlaced);

class ApplicationWindow {
public:
    class Listener {
    public:
        virtual bool wantsWindowMessages() = 0;
        // True when the event was consumed.
        virtual bool handleSdlEvent(SDL_Event* event) = 0;
        virtual bool handleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
        virtual ~Listener() = default;
    };

    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    ApplicationWindow() = default;
    ~ApplicationWindow();
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    // Creates a resizable 1280x720 window centred on the primary display.
    void setup(const char* title, Listener* listener);
    // Adopts the host's SDL window, whose events are pumped by `threadId`.
    void setup(SDL_Window* hostWindow, Listener* listener, uint32_t threadId);

    void detectRefreshRate();
    uint32_t getRefreshRate() const { return refreshRate; }
    // True when the window's top-left corner moved since the last call.
    bool detectWindowMoved();
    // Borderless full screen on the window's display, or back to the saved
    // windowed rectangle (maximised again when it was).
    void setFullScreen(bool on);
    // Installs the event filter once, when the listener wants the window's
    // events and the window is an SDL window.
    void setupSdlEventFilter();

    SDL_Window* windowHandle = nullptr;
    Listener* listener = nullptr;
    uint32_t refreshRate = 0;
    bool fullScreen = false;
    bool wasMaximized = false;
    int32_t lastX = INT_MAX;
    int32_t lastY = INT_MAX;
    // The window whose events reach the listener; null when they do not.
    SDL_Window* sdlWindow = nullptr;
    // The host may preset it together with the full-screen flag.
    Rect savedWindowedRect;

private:
    static int eventFilter(void* userData, SDL_Event* event);
    void routeMessages();

    int (*previousFilter)(void*, SDL_Event*) = nullptr;
    void* previousFilterData = nullptr;
    bool filterInstalled = false;
    bool ownsWindow = false;
};

}  // namespace Lumo
