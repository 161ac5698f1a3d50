// The settings menu's side of input: capturing a new key, pad button or stick
// direction for an action, the labels of the menu's rows, and the
// edge-detected buttons of the native menus.
#include <SDL.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "qv/input.h"

namespace qv {

namespace binding_capture_detail {

using Clock = std::chrono::steady_clock;

std::string g_action;
std::array<uint8_t, 512> g_keys{};
std::array<bool, 21> g_pad{};
Clock::time_point g_cooldown_end{};
uint16_t g_latch = 0;
FontServices g_font;

std::string upper(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string tidy(std::string name) {
    if (name == "RETURN" || name == "KP ENTER" || name == "KEYPAD ENTER") return "ENTER";
    if (name == "ESCAPE") return "ESC";
    return name;
}

std::string key_name_label(int scancode) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    if (key == SDLK_UNKNOWN) return "";
    return upper(SDL_GetKeyName(key));
}

std::string scancode_label(int scancode) { return upper(SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode))); }

bool font_can_show(const std::string& text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + len > text.size()) return false;
        uint32_t cp = len == 1 ? lead : lead & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; k++) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        uint16_t a = 0, b = 0;
        if (cp > 127) {
            if (!g_font.decompose_accented_char || !g_font.decompose_accented_char(cp, &a, &b)) return false;
        } else if (!g_font.ascii_to_game_glyph || !g_font.ascii_to_game_glyph(static_cast<char>(cp), &a)) {
            return false;
        }
        i += len;
    }
    return true;
}

void snapshot_keys() {
    int numkeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numkeys);
    for (int i = 0; i < 512; i++) g_keys[static_cast<size_t>(i)] = i < numkeys && state[i] ? 1 : 0;
}

void snapshot_pad() {
    const auto lock = lock_open_controllers();
    SDL_GameController* pad = get_active_controller();
    for (int b = 0; b < 21; b++) {
        g_pad[static_cast<size_t>(b)] =
            pad && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b));
    }
}

void end_capture() {
    g_cooldown_end = Clock::now() + std::chrono::milliseconds(250);
    g_action.clear();
}

// The first key down now, up at the snapshot, whose label the font can show; 0 for none.
int new_usable_key() {
    int numkeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numkeys);
    for (int sc = 0; sc < 512 && sc < numkeys; sc++) {
        if (state[sc] && !g_keys[static_cast<size_t>(sc)] && key_label_is_printable(sc)) return sc;
    }
    return 0;
}

}  // namespace binding_capture_detail

namespace bc = binding_capture_detail;

void set_font_services(const FontServices& services) { bc::g_font = services; }

std::string key_label(int scancode) {
    const std::string name = bc::key_name_label(scancode);
    if (bc::font_can_show(name)) return bc::tidy(name);
    return bc::tidy(bc::scancode_label(scancode));
}

bool key_label_is_printable(int scancode) { return bc::font_can_show(key_label(scancode)); }

void begin_binding_capture(const std::string& action) {
    bc::g_action = action;
    bc::snapshot_keys();
    bc::snapshot_pad();
    std::fprintf(stderr, "[PAD] captura para '%s' (ESC cancela)...\n", action.c_str());
}

void poll_binding_capture() {
    using namespace binding_capture_detail;
    if (g_action.empty()) return;
    int numkeys = 0;
    const Uint8* state = SDL_GetKeyboardState(&numkeys);
    if (SDL_SCANCODE_ESCAPE < numkeys && state[SDL_SCANCODE_ESCAPE]) {
        std::fprintf(stderr, "[PAD] captura cancelada\n");
        end_capture();
        return;
    }
    const std::string action = g_action;
    const auto pads = lock_open_controllers();
    if (const int slot = axis_slot_from_name(action); slot >= 0) {
        if (const int sc = new_usable_key()) {
            axis_keys()[static_cast<size_t>(slot)] = sc;
            save_key_bindings();
            std::fprintf(stderr, "[PAD] eje '%s' <- tecla %s\n", action.c_str(), key_label(sc).c_str());
            end_capture();
            return;
        }
        if (SDL_GameController* pad = get_active_controller()) {
            const auto axis = [pad](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(pad, a) / 32768.0f; };
            const float lx = axis(SDL_CONTROLLER_AXIS_LEFTX), ly = axis(SDL_CONTROLLER_AXIS_LEFTY);
            const float rx = axis(SDL_CONTROLLER_AXIS_RIGHTX), ry = axis(SDL_CONTROLLER_AXIS_RIGHTY);
            const bool tests[8] = {ly <= -0.6f, ly >= 0.6f, lx <= -0.6f, lx >= 0.6f,
                                   ry <= -0.6f, ry >= 0.6f, rx <= -0.6f, rx >= 0.6f};
            for (int i = 0; i < 8; i++) {
                if (!tests[i]) continue;
                axis_sources()[static_cast<size_t>(slot)] = i + 1;
                save_key_bindings();
                std::fprintf(stderr, "[PAD] eje '%s' <- mando %s\n", action.c_str(), stick_axis_label(i + 1).c_str());
                end_capture();
                return;
            }
        }
        snapshot_keys();
        return;
    }
    bool valid = false;
    const uint16_t mask = n64_button_from_name(action, &valid);
    if (!valid || mask == 0) {
        end_capture();
        return;
    }
    if (const int sc = new_usable_key()) {
        auto& keys = key_bindings();
        for (auto it = keys.begin(); it != keys.end();) {
            it = it->first != sc && it->second == mask ? keys.erase(it) : std::next(it);
        }
        keys[sc] = mask;
        save_key_bindings();
        std::fprintf(stderr, "[PAD] '%s' <- tecla %s\n", action.c_str(), key_label(sc).c_str());
        end_capture();
        return;
    }
    if (SDL_GameController* pad = get_active_controller()) {
        for (int b = 0; b < 21; b++) {
            if (!SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) ||
                g_pad[static_cast<size_t>(b)]) {
                continue;
            }
            uint16_t PadMapping::*target = nullptr;
            for (const PadField& f : kPadFields) {
                if (f.button == b) target = f.field;
            }
            for (PadMapping* m : {&game_pad_mapping(), &menu_pad_mapping()}) {
                for (const PadField& f : kPadFields) {
                    if (m->*f.field == mask) m->*f.field = 0;
                }
                if (target) m->*target = mask;
            }
            save_pad_mapping();
            std::fprintf(stderr, "[PAD] '%s' <- boton mando %d\n", action.c_str(), b);
            end_capture();
            return;
        }
    }
    snapshot_keys();
    snapshot_pad();
}

bool is_binding_capture_active() { return !bc::g_action.empty(); }
const std::string& get_binding_capture_action() { return bc::g_action; }
bool binding_capture_cooldown() { return bc::Clock::now() < bc::g_cooldown_end; }

std::string pad_binding_label(const std::string& action) {
    load_pad_mapping();
    if (const int slot = axis_slot_from_name(action); slot >= 0) {
        return stick_axis_label(axis_sources()[static_cast<size_t>(slot)]);
    }
    bool valid = false;
    const uint16_t mask = n64_button_from_name(action, &valid);
    if (!valid || mask == 0) return "-";
    const PadMapping& m = current_pad_mapping();
    for (const PadField& f : kPadFields) {
        if (m.*f.field == mask) return f.label;
    }
    if (m.cstick) {
        if (mask == button::CUP) return "C-ARRIBA";
        if (mask == button::CLEFT) return "C-IZQ";
        if (mask == button::CRIGHT) return "C-DER";
    }
    return "-";
}

std::string key_binding_label(const std::string& action) {
    load_pad_mapping();
    if (const int slot = axis_slot_from_name(action); slot >= 0)
        return key_label(axis_keys()[static_cast<size_t>(slot)]);
    bool valid = false;
    const uint16_t mask = n64_button_from_name(action, &valid);
    if (valid && mask != 0) {
        for (const auto& [sc, m] : key_bindings()) {
            if (m == mask) return key_label(sc);
        }
    }
    return "-";
}

std::string binding_sources_label(const std::string& action) {
    load_pad_mapping();
    bool valid = false;
    const uint16_t mask = n64_button_from_name(action, &valid);
    if (!valid || mask == 0) return "-";
    std::vector<std::string> names;
    const PadMapping& m = current_pad_mapping();
    for (const PadField& f : kPadFields) {
        if (m.*f.field == mask) names.emplace_back(f.label);
    }
    for (const auto& [sc, km] : key_bindings()) {
        if (km == mask) names.push_back(key_label(sc));
    }
    if (names.empty()) return "-";
    std::string out = names[0];
    for (size_t i = 1; i < names.size(); i++) out += " / " + names[i];
    return out;
}

uint16_t get_pressed_buttons() {
    const uint16_t cur = read_keyboard_buttons() | read_pad_buttons();
    const auto result = static_cast<uint16_t>(cur & ~bc::g_latch);
    bc::g_latch = cur;
    return result;
}

void update_button_latch() { bc::g_latch = read_keyboard_buttons() | read_pad_buttons(); }

void reset_binding_capture_for_tests() {
    bc::g_action.clear();
    bc::g_keys.fill(0);
    bc::g_pad.fill(false);
    bc::g_cooldown_end = {};
    bc::g_latch = 0;
    bc::g_font = {};
}

}  // namespace qv
