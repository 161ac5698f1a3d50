// The host event pump: pads plugged in and out, the cursor, the window's
// close, F11 and QV_AUTOQUIT ending the run, and the port's hot keys.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "dirura/runtime.h"
#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/input.h"

namespace qv {

namespace input_events_detail {

HotKeyActions g_actions;
bool g_autoquit_read = false;
std::optional<std::string> g_autoquit;
std::optional<Uint32> g_autoquit_start;

bool ask(bool (*fn)()) { return fn && fn(); }
void run(void (*fn)()) {
    if (fn) fn();
}

void quit_run() {
    run(g_actions.remember_window_geometry);
    hostos::quit();
}

void check_autoquit() {
    if (!g_autoquit_read) {
        g_autoquit_read = true;
        if (const char* v = hostos::platform::get_env("QV_AUTOQUIT")) g_autoquit = v;
    }
    if (!g_autoquit) return;
    const Uint32 now = SDL_GetTicks();
    if (!g_autoquit_start) g_autoquit_start = now;
    const long seconds = std::strtol(g_autoquit->c_str(), nullptr, 10);
    if (static_cast<uint64_t>(static_cast<Uint32>(now - *g_autoquit_start)) >= static_cast<uint64_t>(seconds) * 1000) {
        std::fprintf(stderr, "[QV] QV_AUTOQUIT=%s -> hostos::quit()\n", g_autoquit->c_str());
        quit_run();
    }
}

// The calibration keys with Ctrl held: (dx, dy, dsx, dsy).
void calibrate(SDL_Keycode key) {
    struct Step {
        SDL_Keycode key;
        float dx, dy, dsx, dsy;
    };
    static constexpr Step kSteps[] = {{SDLK_LEFT, -1, 0, 0, 0},      {SDLK_RIGHT, 1, 0, 0, 0},
                                      {SDLK_UP, 0, -1, 0, 0},        {SDLK_DOWN, 0, 1, 0, 0},
                                      {SDLK_HOME, 0, 0, -0.01f, 0},  {SDLK_END, 0, 0, 0.01f, 0},
                                      {SDLK_PAGEUP, 0, 0, 0, 0.01f}, {SDLK_PAGEDOWN, 0, 0, 0, -0.01f}};
    for (const Step& s : kSteps) {
        if (s.key == key && g_actions.calibrate_overlay) g_actions.calibrate_overlay(s.dx, s.dy, s.dsx, s.dsy);
    }
}

void key_down(const SDL_KeyboardEvent& e) {
    const SDL_Keycode key = e.keysym.sym;
    const bool debug = ask(g_actions.debug_levels_enabled);
    switch (key) {
        case SDLK_F1:
            if (ask(g_actions.developer_enabled) && !ask(g_actions.renderer_developer_mode)) {
                run(g_actions.request_inspector);
            }
            return;
        case SDLK_F2: run(g_actions.cycle_aspect); return;
        case SDLK_F3: run(g_actions.cycle_window_mode); return;
        case SDLK_F4: run(g_actions.cycle_msaa); return;
        case SDLK_F5:
        case SDLK_F6:
            if (debug) {
                const bool back = key == SDLK_F5;
                std::fprintf(stderr, back ? "[QV] F5 -> punto anterior\n" : "[QV] F6 -> punto siguiente\n");
                if (g_actions.step_point) g_actions.step_point(back ? -1 : 1, 1);
                return;
            }
            break;
        default: break;
    }
    if ((e.keysym.mod & (KMOD_LCTRL | KMOD_RCTRL)) && ask(g_actions.overlay_calibration_active)) {
        calibrate(key);
        return;
    }
    switch (key) {
        case SDLK_F7: run(g_actions.toggle_hud_capture); break;
        case SDLK_F8:
            run(g_actions.toggle_native_menu);
            std::fprintf(stderr, "[QV] F8 -> menu nativo %s\n",
                         ask(g_actions.native_menu_visible) ? "VISIBLE" : "oculto");
            break;
        case SDLK_F9: run(g_actions.toggle_interpolation); break;
        case SDLK_KP_PLUS:
        case SDLK_EQUALS:
            if (g_actions.adjust_map_crop) g_actions.adjust_map_crop(1);
            break;
        case SDLK_KP_MINUS:
        case SDLK_MINUS:
            if (g_actions.adjust_map_crop) g_actions.adjust_map_crop(-1);
            break;
        case SDLK_F12: run(g_actions.toggle_battle_watch); break;
        case SDLK_F11:
            std::fprintf(stderr, "[QV] F11 -> hostos::quit()\n");
            quit_run();
            break;
        case SDLK_HOME:
            if (debug) {
                std::fprintf(stderr, "[QV] Inicio -> punto 0\n");
                run(g_actions.reset_point);
            }
            break;
        case SDLK_PAGEDOWN:
        case SDLK_PAGEUP:
            if (debug) {
                const bool down = key == SDLK_PAGEDOWN;
                std::fprintf(stderr, down ? "[QV] AvPag -> +10\n" : "[QV] RePag -> -10\n");
                if (g_actions.step_point) g_actions.step_point(down ? 1 : -1, 10);
            }
            break;
        default: break;
    }
}

}  // namespace input_events_detail

namespace ie = input_events_detail;

void set_hot_key_actions(const HotKeyActions& actions) { ie::g_actions = actions; }

void handle_input_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: ie::quit_run(); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SDL_ShowCursor(0);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SDL_ShowCursor(1);
            break;
        case SDL_KEYDOWN: ie::key_down(event.key); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_IsGameController(event.cdevice.which))
                add_open_controller(SDL_GameControllerOpen(event.cdevice.which));
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
                remove_open_controller(pad);
            }
            break;
        default: break;
    }
}

void poll_input() {
    ie::check_autoquit();
    SDL_Event event{};
    while (SDL_PollEvent(&event)) handle_input_event(event);
}

void reset_input_events_for_tests() {
    ie::g_actions = {};
    ie::g_autoquit_read = false;
    ie::g_autoquit.reset();
    ie::g_autoquit_start.reset();
}

}  // namespace qv
