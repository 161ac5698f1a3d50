// The records of host functions that the program hands to the runtime
// (through RuntimeConfig and dirura::start), and where the runtime keeps them.
//
// dirura::start registers them in this order, each with its set_ function:
//   set_rsp_callbacks, set_renderer_callbacks, set_audio_callbacks,
//   set_input_callbacks, set_gfx_callbacks, set_events_callbacks,
//   set_error_callbacks, set_thread_callbacks.
// Every pointer may be null except RendererCallbacks::create_render_context,
// which the Gfx Thread needs. The records are copied whole under a lock; the
// getters return copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostos/rsp.h"

namespace hostos {

namespace renderer {
class RendererContext;
}

// The window the renderer draws into: the native window and the id of the
// thread that owns it. {nullptr, 0xFFFFFFFF} asks the runtime to create one
// through GfxCallbacks::create_window.
struct WindowHandle {
    void* window = nullptr;
    uint32_t thread_id = 0xFFFFFFFF;
};

struct RspCallbacks {
    // The microcode for a task record (host pointer into guest memory), or null.
    RspUcodeFunc* (*get_rsp_microcode)(const OSTask* task) = nullptr;
};

struct RendererCallbacks {
    // Mandatory: builds the renderer context on the Gfx Thread. The context
    // receives the address of the runtime's VI register block (vi_registers()).
    std::unique_ptr<renderer::RendererContext> (*create_render_context)(uint8_t* rdram, WindowHandle window,
                                                                        bool developer_mode) = nullptr;
    // Optional: display name of a graphics API number.
    std::string (*get_graphics_api_name)(uint32_t api) = nullptr;
};

struct AudioCallbacks {
    // Host pointer to 16-bit samples (both channels) and their count.
    void (*queue_samples)(int16_t* samples, size_t sample_count) = nullptr;
    // Sample frames still queued in the host's output.
    size_t (*get_frames_remaining)() = nullptr;
    void (*set_frequency)(uint32_t freq) = nullptr;
};

// Returned by get_connected_device_info: low 32 bits the device kind
// (0 none, 1 standard controller, other: another device), high 32 bits the
// pak kind (0 none, 1 rumble pak, other: another pak).
using ConnectedDeviceInfo = uint64_t;
inline constexpr uint32_t kDeviceNone = 0;
inline constexpr uint32_t kDeviceController = 1;
inline constexpr uint32_t kPakNone = 0;
inline constexpr uint32_t kPakRumble = 1;

struct InputCallbacks {
    void (*poll_input)() = nullptr;
    // One controller's buttons (console bit layout) and stick (-1..1).
    bool (*get_input)(int controller, uint16_t* buttons, float* x, float* y) = nullptr;
    void (*set_rumble)(int controller, bool on) = nullptr;
    ConnectedDeviceInfo (*get_connected_device_info)(int controller) = nullptr;
};

struct GfxCallbacks {
    using gfx_data_t = void*;
    gfx_data_t (*create_gfx)() = nullptr;
    WindowHandle (*create_window)(gfx_data_t data) = nullptr;
    void (*update_gfx)(gfx_data_t data) = nullptr;
};

struct EventsCallbacks {
    // Called by the VI Thread after every VI.
    void (*vi_callback)() = nullptr;
    // Called by the Gfx Thread once the renderer context came up.
    void (*gfx_init_callback)() = nullptr;
};

struct ErrorCallbacks {
    void (*show_error_message)(const char* message) = nullptr;
};

struct ThreadCallbacks {
    // Host thread name of a guest thread; receives a host pointer to the
    // guest thread record (translated address).
    std::string (*get_game_thread_name)(const uint8_t* thread_record) = nullptr;
};

// Registration (dirura::start) ...
void set_rsp_callbacks(const RspCallbacks& callbacks);
void set_renderer_callbacks(const RendererCallbacks& callbacks);
void set_audio_callbacks(const AudioCallbacks& callbacks);
void set_input_callbacks(const InputCallbacks& callbacks);
void set_gfx_callbacks(const GfxCallbacks& callbacks);
void set_events_callbacks(const EventsCallbacks& callbacks);
void set_error_callbacks(const ErrorCallbacks& callbacks);
void set_thread_callbacks(const ThreadCallbacks& callbacks);

// ... and the copies the services read.
RspCallbacks rsp_callbacks();
RendererCallbacks renderer_callbacks();
AudioCallbacks audio_callbacks();
InputCallbacks input_callbacks();
GfxCallbacks gfx_callbacks();
EventsCallbacks events_callbacks();
ErrorCallbacks error_callbacks();
ThreadCallbacks thread_callbacks();

// Clears every record (tests only).
void reset_callbacks_for_tests();

}  // namespace hostos
