// The controller road on SDL: controller 1 answered from the open game pads
// through the pad mapping, the keyboard, the mouse and the input scripts.
#include "qv/input.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "dirura/memory.h"
#include "dirura/pak.h"
#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/port_state.h"

namespace qv {

namespace input_detail {

using Clock = std::chrono::steady_clock;

// The open-pad list; the first entry is the active pad. Held from the scan
// until the caller is done with the handle.
std::recursive_mutex g_pads_mutex;
std::vector<SDL_GameController*> g_pads;
double g_next_open_attempt = 0;

PadMapping g_game;
PadMapping g_menu;
void default_keys(std::map<int, uint16_t>& keys);
std::map<int, uint16_t> g_keys = [] {
    std::map<int, uint16_t> keys;
    default_keys(keys);
    return keys;
}();
std::array<int, 4> g_axis_keys = {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D};
std::array<int, 4> g_axis_sources = {1, 2, 3, 4};

bool g_game_started = false;
std::optional<Clock::time_point> g_first_call;
bool g_logged_cfg = false;
std::optional<bool> g_padlog, g_dpad_to_stick, g_stick_to_dpad;
int g_logged_context = -1;  // 0 game, 1 menu
bool g_answered[4] = {};
uint64_t g_inlog_calls = 0, g_inlog_unchanged = 0;
uint16_t g_inlog_last = 0;

InputServices g_services;

constexpr uint32_t kMenuWord = 0x802690D0;
constexpr uint32_t kResourceSlots = 0x8008DFC0;

const char* env(const char* name) { return hostos::platform::get_env(name); }
bool env_set_nonempty(const char* name) {
    const char* v = env(name);
    return v && *v;
}
bool env_not_zero_once(std::optional<bool>& cache, const char* name) {
    if (!cache) {
        const char* v = env(name);
        cache = !(v && std::strcmp(v, "0") == 0);
    }
    return *cache;
}

double steady_seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

void default_keys(std::map<int, uint16_t>& keys) {
    const std::pair<int, uint16_t> defaults[] = {
        {SDL_SCANCODE_UP, button::DUP},       {SDL_SCANCODE_DOWN, button::DDOWN},  {SDL_SCANCODE_LEFT, button::DLEFT},
        {SDL_SCANCODE_RIGHT, button::DRIGHT}, {SDL_SCANCODE_H, button::Z},         {SDL_SCANCODE_J, button::A},
        {SDL_SCANCODE_K, button::B},          {SDL_SCANCODE_L, button::CDOWN},     {SDL_SCANCODE_I, button::R},
        {SDL_SCANCODE_R, button::CUP},        {SDL_SCANCODE_RETURN, button::START}};
    for (const auto& [sc, mask] : defaults) keys[sc] = mask;
}

uint16_t mapped_pad_buttons(SDL_GameController* pad, const PadMapping& m) {
    uint16_t buttons = 0;
    for (const auto& b : kPadFields) {
        if (SDL_GameControllerGetButton(pad, b.button)) buttons |= m.*b.field;
    }
    return buttons;
}

bool key_down(const Uint8* keys, int numkeys, int scancode) {
    return scancode > 0 && scancode < numkeys && keys[scancode];
}

float half(float v, bool positive) { return positive ? std::max(v, 0.0f) : std::max(-v, 0.0f); }

void log_inputs(uint16_t buttons, float x, float y) {
    if (!env_set_nonempty("QV_INLOG")) return;
    g_inlog_calls++;
    bool print = buttons != g_inlog_last;
    if (!print) print = (++g_inlog_unchanged % 128) == 0;
    if (!print) return;
    g_inlog_last = buttons;
    std::fprintf(stderr, "[IN] ctrl=%d call=%lu buttons=0x%04X x=%.3f y=%.3f (stick fijado a x=%.3f y=%.3f)\n", 0,
                 static_cast<unsigned long>(g_inlog_calls), buttons, x, y, x, y);
}

}  // namespace input_detail

namespace in = input_detail;

PadMapping& game_pad_mapping() { return in::g_game; }
PadMapping& menu_pad_mapping() { return in::g_menu; }
std::map<int, uint16_t>& key_bindings() { return in::g_keys; }
std::array<int, 4>& axis_keys() { return in::g_axis_keys; }
std::array<int, 4>& axis_sources() { return in::g_axis_sources; }

void set_default_bindings() {
    in::g_game = PadMapping{};
    in::g_menu = PadMapping{};
    in::g_keys.clear();
    in::default_keys(in::g_keys);
    in::g_axis_keys = {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D};
    in::g_axis_sources = {1, 2, 3, 4};
}

void seed_default_keys() { in::default_keys(in::g_keys); }

void set_input_services(const InputServices& services) { in::g_services = services; }

std::unique_lock<std::recursive_mutex> lock_open_controllers() {
    return std::unique_lock<std::recursive_mutex>(in::g_pads_mutex);
}

void add_open_controller(SDL_GameController* pad) {
    if (!pad) return;
    std::lock_guard lock(in::g_pads_mutex);
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (SDL_GameController* listed : in::g_pads) {
        if (listed == pad || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(listed)) == id) {
            SDL_GameControllerClose(pad);  // SDL counts opens: give this one back
            return;
        }
    }
    in::g_pads.push_back(pad);
}

void remove_open_controller(SDL_GameController* pad) {
    std::lock_guard lock(in::g_pads_mutex);
    auto it = std::find(in::g_pads.begin(), in::g_pads.end(), pad);
    if (it == in::g_pads.end()) return;
    SDL_GameControllerClose(*it);
    in::g_pads.erase(it);
}

size_t open_controller_count() {
    std::lock_guard lock(in::g_pads_mutex);
    return in::g_pads.size();
}

SDL_GameController* get_active_controller() {
    std::lock_guard lock(in::g_pads_mutex);
    auto& pads = in::g_pads;
    for (auto it = pads.begin(); it != pads.end();) {
        if (!SDL_GameControllerGetAttached(*it)) {
            SDL_GameControllerClose(*it);
            it = pads.erase(it);
        } else {
            ++it;
        }
    }
    if (!pads.empty()) return pads.front();
    const double now = in::steady_seconds();
    if (SDL_NumJoysticks() > 0 && now >= in::g_next_open_attempt) {
        in::g_next_open_attempt = now + 1.0;
        add_open_controller(SDL_GameControllerOpen(0));
    }
    return pads.empty() ? nullptr : pads.front();
}

const PadMapping& current_pad_mapping() {
    bool menu;
    const char* forced = in::env("QV_PAD_CONTEXT");
    const char c = forced ? forced[0] : '\0';
    if (c == 'M' || c == 'm') {
        menu = true;
    } else if (c == 'G' || c == 'J' || c == 'g' || c == 'j') {
        menu = false;
    } else {
        uint8_t* rdram = get_hook_rdram();
        if (rdram && dirura::mem_u32(rdram, in::kMenuWord) != 0) {
            menu = true;
        } else {
            if (!in::g_game_started && rdram) {
                int used = 0;
                for (uint32_t i = 0; i < 256 && used < 16; i++) {
                    if (dirura::mem_u16(rdram, in::kResourceSlots + 8 * i) != 0) used++;
                }
                if (used >= 16) in::g_game_started = true;
            }
            menu = !in::g_game_started;
        }
    }
    if (!in::g_padlog) in::g_padlog = in::env("QV_PADLOG") != nullptr;
    if (*in::g_padlog && in::g_logged_context != (menu ? 1 : 0)) {
        in::g_logged_context = menu ? 1 : 0;
        std::fprintf(stderr, "[PAD] contexto: %s\n", menu ? "menu" : "juego");
    }
    return menu ? in::g_menu : in::g_game;
}

uint16_t read_keyboard_buttons() {
    int numkeys = 0;
    const Uint8* keys = SDL_GetKeyboardState(&numkeys);
    uint16_t buttons = 0;
    for (const auto& [scancode, mask] : in::g_keys) {
        if (in::key_down(keys, numkeys, scancode)) buttons |= mask;
    }
    const bool panel = in::g_services.developer_panel_open && in::g_services.developer_panel_open();
    if (!panel) {
        const Uint32 mouse = SDL_GetMouseState(nullptr, nullptr);
        if (mouse & SDL_BUTTON_LMASK) buttons |= button::A;
        if (mouse & SDL_BUTTON_RMASK) buttons |= button::B;
    }
    return buttons | press_script_buttons();
}

uint16_t read_pad_buttons() {
    std::lock_guard lock(in::g_pads_mutex);
    SDL_GameController* pad = get_active_controller();
    return pad ? in::mapped_pad_buttons(pad, current_pad_mapping()) : 0;
}

bool get_input(int controller, uint16_t* buttons, float* x, float* y) {
    using namespace input_detail;
    if (controller != 0) {
        load_pad_mapping();
        get_active_controller();
        if (!g_first_call) g_first_call = Clock::now();
        *buttons = 0;
        *x = 0;
        *y = 0;
        return false;
    }
    count_input_poll();
    if (!g_first_call) g_first_call = Clock::now();
    run_frame_diagnostics();
    load_pad_mapping();
    if (!g_logged_cfg) {
        g_logged_cfg = true;
        const char* inv = env("QV_INVERT_Y");
        const char* res = env("QV_RES");
        std::fprintf(stderr, "[CFG] QV_INVERT_Y=%s QV_RES=%s\n", inv ? inv : "(no)", res ? res : "(auto)");
    }
    uint16_t b = read_keyboard_buttons();
    current_pad_mapping();
    float sx = 0, sy = 0;
    int pad_dx = 0, pad_dy = 0;
    {
        std::lock_guard lock(g_pads_mutex);
        if (SDL_GameController* pad = get_active_controller()) {
            const PadMapping& m = current_pad_mapping();
            b |= mapped_pad_buttons(pad, m);
            const float k = 3.0517578e-05f;
            const float lx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) * k;
            float ly = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) * k;
            const float rx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX) * k;
            const float ry_raw = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY) * k;
            float ry = ry_raw;
            if (!env_set_nonempty("QV_INVERT_Y")) {
                ly = -ly;
                ry = -ry;
            }
            for (int code : g_axis_sources) {
                switch (code) {
                    case 1: sy += half(ly, true); break;
                    case 2: sy -= half(ly, false); break;
                    case 3: sx -= half(lx, false); break;
                    case 4: sx += half(lx, true); break;
                    case 5: sy += half(ry, true); break;
                    case 6: sy -= half(ry, false); break;
                    case 7: sx -= half(rx, false); break;
                    case 8: sx += half(rx, true); break;
                    default: break;
                }
            }
            sx = std::clamp(sx, -1.0f, 1.0f);
            sy = std::clamp(sy, -1.0f, 1.0f);
            if (m.cstick) {
                if (rx <= -0.5f) b |= button::CLEFT;
                if (rx >= 0.5f) b |= button::CRIGHT;
                if (ry_raw <= -0.5f) b |= button::CUP;
            }
            pad_dy = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) -
                     SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            pad_dx = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                     SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        }
    }
    int numkeys = 0;
    const Uint8* keys = SDL_GetKeyboardState(&numkeys);
    const int ky = key_down(keys, numkeys, g_axis_keys[0]) - key_down(keys, numkeys, g_axis_keys[1]);
    const int kx = key_down(keys, numkeys, g_axis_keys[3]) - key_down(keys, numkeys, g_axis_keys[2]);
    if (kx != 0 || ky != 0) {
        sx = static_cast<float>(kx);
        sy = static_cast<float>(ky);
    }
    inject_stick(&b, &sx, &sy);
    const double t = std::chrono::duration<double>(Clock::now() - *g_first_call).count();
    replay_or_record(t, &b, &sx, &sy);
    mask_start(&b);
    if (env_not_zero_once(g_dpad_to_stick, "QV_DPAD_TO_STICK")) {
        const int dy = pad_dy + key_down(keys, numkeys, SDL_SCANCODE_UP) - key_down(keys, numkeys, SDL_SCANCODE_DOWN);
        const int dx =
            pad_dx + key_down(keys, numkeys, SDL_SCANCODE_RIGHT) - key_down(keys, numkeys, SDL_SCANCODE_LEFT);
        if (dx != 0 || dy != 0) {
            sx = static_cast<float>(dx);
            sy = static_cast<float>(dy);
        }
    }
    if (env_not_zero_once(g_stick_to_dpad, "QV_STICK_TO_DPAD")) {
        if (sy >= 0.5f) b |= button::DUP;
        if (sy <= -0.5f) b |= button::DDOWN;
        if (sx >= 0.5f) b |= button::DRIGHT;
        if (sx <= -0.5f) b |= button::DLEFT;
    }
    log_inputs(b, sx, sy);
    *buttons = b;
    *x = sx;
    *y = sy;
    return true;
}

void set_rumble(int, bool on) {
    std::lock_guard lock(in::g_pads_mutex);
    if (!get_active_controller()) return;
    for (SDL_GameController* pad : in::g_pads) {
        if (on) {
            SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, 5000);
        } else {
            SDL_GameControllerRumble(pad, 0, 0, 0);
        }
    }
}

hostos::ConnectedDeviceInfo get_connected_device_info(int controller) {
    const auto index = static_cast<uint32_t>(controller);
    if (index > 3) return 0;
    hostos::ConnectedDeviceInfo info = 0;
    if (index == 0) {
        const bool rumble = in::g_services.vibration_enabled && in::g_services.vibration_enabled();
        info = (uint64_t{rumble ? hostos::kPakRumble : hostos::kPakNone} << 32) | hostos::kDeviceController;
    }
    if (!in::g_answered[index]) {
        in::g_answered[index] = true;
        dirura::pak::pak_log("get_connected_device_info port=%d -> dev=%d pak=%d", controller,
                             static_cast<int>(info & 0xFFFFFFFF), static_cast<int>(info >> 32));
    }
    return info;
}

void reset_input_for_tests() {
    using namespace input_detail;
    {
        std::lock_guard lock(g_pads_mutex);
        for (SDL_GameController* pad : g_pads) SDL_GameControllerClose(pad);
        g_pads.clear();
        g_next_open_attempt = 0;
    }
    set_default_bindings();
    g_game_started = false;
    g_first_call.reset();
    g_logged_cfg = false;
    g_padlog.reset();
    g_dpad_to_stick.reset();
    g_stick_to_dpad.reset();
    g_logged_context = -1;
    std::fill(std::begin(g_answered), std::end(g_answered), false);
    g_inlog_calls = g_inlog_unchanged = 0;
    g_inlog_last = 0;
    g_services = {};
}

}  // namespace qv
