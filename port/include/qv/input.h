// The port's controller road: the host's game pads, keyboard and mouse turned
// into the console's controller 1, with the pad mapping of config.ini, the
// scripted presses, recording and replay, the binding capture of the settings
// menu, the event pump with its hot keys, and the menu sound cues.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Console button bits.
namespace button {
inline constexpr uint16_t A = 0x8000, B = 0x4000, Z = 0x2000, START = 0x1000;
inline constexpr uint16_t DUP = 0x0800, DDOWN = 0x0400, DLEFT = 0x0200, DRIGHT = 0x0100;
inline constexpr uint16_t L = 0x0020, R = 0x0010;
inline constexpr uint16_t CUP = 0x0008, CDOWN = 0x0004, CLEFT = 0x0002, CRIGHT = 0x0001;
}  // namespace button

// Console buttons given by the SDL game-controller buttons, in field order.
struct PadMapping {
    uint16_t a = button::A, b = button::B, x = button::Z, y = button::CDOWN;
    uint16_t lb = button::L, rb = button::R, back = button::B, start = button::START;
    uint16_t dup = button::DUP, ddown = button::DDOWN, dleft = button::DLEFT, dright = button::DRIGHT;
    bool cstick = true;  // the right stick gives C-UP, C-LEFT and C-RIGHT
};

// The twelve pad buttons of a PadMapping, in field order: the field's key in
// config.ini, its label in the settings menu, the SDL button and the field.
struct PadField {
    const char* key;
    const char* label;
    SDL_GameControllerButton button;
    uint16_t PadMapping::*field;
};
inline constexpr PadField kPadFields[12] = {
    {"a", "A", SDL_CONTROLLER_BUTTON_A, &PadMapping::a},
    {"b", "B", SDL_CONTROLLER_BUTTON_B, &PadMapping::b},
    {"x", "X", SDL_CONTROLLER_BUTTON_X, &PadMapping::x},
    {"y", "Y", SDL_CONTROLLER_BUTTON_Y, &PadMapping::y},
    {"lb", "LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, &PadMapping::lb},
    {"rb", "RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &PadMapping::rb},
    {"back", "BACK", SDL_CONTROLLER_BUTTON_BACK, &PadMapping::back},
    {"start", "START", SDL_CONTROLLER_BUTTON_START, &PadMapping::start},
    {"dup", "D-UP", SDL_CONTROLLER_BUTTON_DPAD_UP, &PadMapping::dup},
    {"ddown", "D-DOWN", SDL_CONTROLLER_BUTTON_DPAD_DOWN, &PadMapping::ddown},
    {"dleft", "D-LEFT", SDL_CONTROLLER_BUTTON_DPAD_LEFT, &PadMapping::dleft},
    {"dright", "D-RIGHT", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &PadMapping::dright},
};

// ---- input.cpp: the controller road ----
// The two mapping contexts, the keyboard bindings (scancode -> buttons) and
// the stick's keys and pad half-axes (slots up, down, left, right).
PadMapping& game_pad_mapping();
PadMapping& menu_pad_mapping();
std::map<int, uint16_t>& key_bindings();
std::array<int, 4>& axis_keys();
std::array<int, 4>& axis_sources();
// Puts the eleven default keys into key_bindings (overwriting their masks).
void seed_default_keys();
// Puts every binding back to its default (no file is read or written).
void set_default_bindings();

// The open-pad list's lock: held while a pad handle from it is in use.
std::unique_lock<std::recursive_mutex> lock_open_controllers();
SDL_GameController* get_active_controller();
void add_open_controller(SDL_GameController* pad);
// Closes and removes a listed pad (the device-removed event).
void remove_open_controller(SDL_GameController* pad);
size_t open_controller_count();
const PadMapping& current_pad_mapping();
uint16_t read_keyboard_buttons();
uint16_t read_pad_buttons();
// The port's services the road asks about; each may be left unset.
struct InputServices {
    bool (*vibration_enabled)() = nullptr;
    bool (*developer_panel_open)() = nullptr;
};
void set_input_services(const InputServices& services);
// Clears the road's state: pads closed, defaults, caches and first-call marks.
void reset_input_for_tests();

// ---- pad_mapping.cpp: the mapping file ----
std::string pad_config_path();
void load_pad_mapping();
void save_pad_mapping();
void save_key_bindings();
void reset_pad_mapping();
std::vector<std::pair<std::string, std::string>> pad_mapping_entries(const PadMapping& m);
void apply_pad_mapping_entry(PadMapping& m, const std::string& key, const std::string& value, bool* accepted);
// Button names: valid is false for an unknown name; "none", "nada" and "" are 0.
uint16_t n64_button_from_name(const std::string& name, bool* valid);
std::string n64_button_name(uint16_t mask);
int stick_axis_from_label(const std::string& label);
std::string stick_axis_label(int code);
std::string scancode_config_name(int scancode);
int scancode_from_config_name(const std::string& name);
int axis_slot_from_name(const std::string& name);
void reset_pad_mapping_for_tests();

// ---- config_file.cpp: lines of config.ini ----
void config_set_value(const std::string& section, const std::vector<std::pair<std::string, std::string>>& entries);
void config_remove_section(const std::string& section);
// The [input] value vibration is "si".
bool vibration_enabled();
// A value of the file (trimmed), or the fallback when the file, section or key is missing.
std::string config_get_value(const std::string& section, const std::string& key, const std::string& fallback);

// ---- input_script.cpp: scripted presses and stick injection ----
struct PressStep {
    double time;
    uint16_t mask;
};
uint16_t parse_button_list(const char* text);
std::vector<PressStep> load_press_script();
uint16_t press_script_buttons();
void inject_stick(uint16_t* buttons, float* x, float* y);
void mask_start(uint16_t* buttons);
void reset_input_script_for_tests();

// ---- input_replay.cpp: recording, replay and frame logs ----
void replay_next_sample(uint16_t* buttons, float* x, float* y);
// get_input's step 9: replays when QV_REPLAY is set, else records when QV_RECORD is.
void replay_or_record(double t, uint16_t* buttons, float* x, float* y);
void run_frame_diagnostics();
void reset_input_replay_for_tests();

// ---- binding_capture.cpp: binding capture, labels and the menu latch ----
void begin_binding_capture(const std::string& action);
void poll_binding_capture();
bool is_binding_capture_active();
const std::string& get_binding_capture_action();
bool binding_capture_cooldown();
std::string pad_binding_label(const std::string& action);
std::string key_binding_label(const std::string& action);
std::string binding_sources_label(const std::string& action);
uint16_t get_pressed_buttons();
void update_button_latch();
std::string key_label(int scancode);
bool key_label_is_printable(int scancode);
// The game font's character checks the labels are judged by; unset, no key is printable.
struct FontServices {
    bool (*ascii_to_game_glyph)(char c, uint16_t* glyph) = nullptr;
    bool (*decompose_accented_char)(uint32_t code_point, uint16_t* base, uint16_t* accent) = nullptr;
};
void set_font_services(const FontServices& services);
void reset_binding_capture_for_tests();

// ---- input_events.cpp: the event pump and hot keys ----
// The actions the hot keys run; each may be left unset (the key then does nothing).
struct HotKeyActions {
    bool (*developer_enabled)() = nullptr;  // [video] developer is "si"
    bool (*renderer_developer_mode)() = nullptr;
    void (*request_inspector)() = nullptr;
    void (*cycle_aspect)() = nullptr;
    void (*cycle_window_mode)() = nullptr;
    void (*cycle_msaa)() = nullptr;
    bool (*debug_levels_enabled)() = nullptr;
    void (*step_point)(int direction, int stride) = nullptr;
    void (*reset_point)() = nullptr;
    bool (*overlay_calibration_active)() = nullptr;
    void (*calibrate_overlay)(float dx, float dy, float dsx, float dsy) = nullptr;
    void (*toggle_hud_capture)() = nullptr;
    void (*toggle_native_menu)() = nullptr;
    bool (*native_menu_visible)() = nullptr;
    void (*toggle_interpolation)() = nullptr;
    void (*adjust_map_crop)(int step) = nullptr;
    void (*toggle_battle_watch)() = nullptr;
    void (*remember_window_geometry)() = nullptr;
};
void set_hot_key_actions(const HotKeyActions& actions);
void handle_input_event(const SDL_Event& event);
void reset_input_events_for_tests();

// ---- menu_sounds.cpp: the menu sound cues ----
void load_menu_sounds();
void play_menu_sound(int index);
void mix_menu_sounds(int16_t* buffer, uint64_t count);
// The output rate the cues are stepped to (the audio device's).
void set_menu_sound_rate_source(uint32_t (*get_output_sample_rate)());
void reset_menu_sounds_for_tests();

}  // namespace qv
