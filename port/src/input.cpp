// Input on SDL: the event pump with the quit keys, and the controllers.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "dirura/runtime.h"
#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/port_state.h"

namespace qv {

namespace input_detail {

std::mutex g_mutex;
std::vector<SDL_GameController*> g_controllers;
bool g_answered[4] = {};

// The console's button bits for the standard controller layout.
struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr ButtonBit kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, 0x8000},
    {SDL_CONTROLLER_BUTTON_B, 0x4000},
    {SDL_CONTROLLER_BUTTON_START, 0x1000},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0800},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0400},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0200},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0100},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0020},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0010},
};

void check_autoquit() {
    static const char* setting = hostos::platform::get_env("QV_AUTOQUIT");
    if (!setting || !*setting) return;
    static const auto first = std::chrono::steady_clock::now();
    static bool done = false;
    const double limit = std::strtod(setting, nullptr);
    if (done || std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count() < limit) return;
    done = true;
    std::fprintf(stderr, "[QV] QV_AUTOQUIT=%s -> hostos::quit()\n", setting);
    hostos::quit();
}

}  // namespace input_detail

void poll_input() {
    using namespace input_detail;
    check_autoquit();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: hostos::quit(); break;
            case SDL_KEYDOWN:
                if (event.key.keysym.scancode == SDL_SCANCODE_F11) hostos::quit();
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                    std::lock_guard lock(g_mutex);
                    g_controllers.push_back(c);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                std::lock_guard lock(g_mutex);
                for (auto it = g_controllers.begin(); it != g_controllers.end(); ++it) {
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        g_controllers.erase(it);
                        break;
                    }
                }
                break;
            }
            default: break;
        }
    }
}

bool get_input(int controller, uint16_t* buttons, float* x, float* y) {
    using namespace input_detail;
    count_input_poll();
    *buttons = 0;
    *x = 0;
    *y = 0;
    if (controller != 0) return true;
    std::lock_guard lock(g_mutex);
    for (SDL_GameController* c : g_controllers) {
        for (const auto& b : kButtons) {
            if (SDL_GameControllerGetButton(c, b.button)) *buttons |= b.bit;
        }
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384) *buttons |= 0x2000;  // Z
        const float ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32768.0f;
        const float ay = -SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32768.0f;
        if (ax * ax + ay * ay > *x * *x + *y * *y) {
            *x = ax;
            *y = ay;
        }
    }
    return true;
}

void set_rumble(int, bool on) {
    using namespace input_detail;
    std::lock_guard lock(g_mutex);
    for (SDL_GameController* c : g_controllers)
        SDL_GameControllerRumble(c, on ? 0xFFFF : 0, on ? 0xFFFF : 0, on ? 5000 : 0);
}

hostos::ConnectedDeviceInfo get_connected_device_info(int controller) {
    using namespace input_detail;
    // Port 0 holds a controller with a controller pak; the others are empty.
    constexpr uint32_t kControllerPak = 2;
    const hostos::ConnectedDeviceInfo info =
        controller == 0 ? (uint64_t{kControllerPak} << 32) | hostos::kDeviceController : 0;
    if (controller >= 0 && controller < 4) {
        std::lock_guard lock(g_mutex);
        if (!g_answered[controller]) {
            g_answered[controller] = true;
            std::fprintf(stderr, "[PAD] puerto %d: dispositivo=%u pak=%u\n", controller,
                         static_cast<unsigned>(info & 0xFFFFFFFF), static_cast<unsigned>(info >> 32));
        }
    }
    return info;
}

}  // namespace qv
