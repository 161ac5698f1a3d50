// The port's window, input and sound on SDL, handed to the runtime as callbacks.
#pragma once

#include "dirura/context.h"

#include <cstddef>
#include <cstdint>

#include "hostos/callbacks.h"

namespace qv {

// ---- sdl_window.cpp ----
hostos::GfxCallbacks::gfx_data_t create_gfx();
hostos::WindowHandle create_window(hostos::GfxCallbacks::gfx_data_t data);
void update_gfx(hostos::GfxCallbacks::gfx_data_t data);
// The game window (an SDL_Window), null until create_window.
void* get_game_window();
// Applies the [video] settings to the runtime's graphics configuration.
void apply_video_settings();

// ---- input.cpp ----
void poll_input();
bool get_input(int controller, uint16_t* buttons, float* x, float* y);
void set_rumble(int controller, bool on);
hostos::ConnectedDeviceInfo get_connected_device_info(int controller);

// ---- sdl_audio.cpp ----
void init_sdl_audio();
bool open_audio_device(uint32_t rate);
void queue_samples(int16_t* samples, size_t sample_count);
size_t get_audio_frames_remaining();
void set_frequency(uint32_t rate);
// The sample rate of the opened device (or the configured one).
uint32_t get_output_sample_rate();
// Loads the menu sound cues, stepped to the output's rate.
void prepare_menu_sounds();

// ---- runtime_hooks.cpp ----
std::unique_ptr<hostos::renderer::RendererContext> create_render_context(uint8_t* rdram, hostos::WindowHandle window,
                                                                         bool developer_mode);
hostos::RspUcodeFunc* get_rsp_microcode(const hostos::OSTask* task);
std::string get_game_thread_name(const uint8_t* thread_record);
// The main loop's frame-pacing yield, and its installation for game code.
void port_frame_yield(uint8_t* rdram, MipsContext* ctx);
void install_frame_yield();

}  // namespace qv
