// The host's callback records, each copied whole under one lock.
#include "hostos/callbacks.h"

#include <mutex>

#include "dirura/runtime_services.h"

namespace hostos {

namespace callbacks_store {
std::mutex mutex;
RspCallbacks rsp;
RendererCallbacks renderer;
AudioCallbacks audio;
InputCallbacks input;
GfxCallbacks gfx;
EventsCallbacks events;
ErrorCallbacks error;
ThreadCallbacks thread;

template <typename T>
void store(T& slot, const T& value) {
    std::lock_guard lock(mutex);
    slot = value;
}
template <typename T>
T load(const T& slot) {
    std::lock_guard lock(mutex);
    return slot;
}
}  // namespace callbacks_store

namespace cs = callbacks_store;

void set_rsp_callbacks(const RspCallbacks& c) { cs::store(cs::rsp, c); }
void set_renderer_callbacks(const RendererCallbacks& c) { cs::store(cs::renderer, c); }
void set_audio_callbacks(const AudioCallbacks& c) { cs::store(cs::audio, c); }
void set_input_callbacks(const InputCallbacks& c) { cs::store(cs::input, c); }
void set_gfx_callbacks(const GfxCallbacks& c) { cs::store(cs::gfx, c); }
void set_events_callbacks(const EventsCallbacks& c) { cs::store(cs::events, c); }
// The runtime's error path (report_error) shows its messages through this callback.
void set_error_callbacks(const ErrorCallbacks& c) {
    cs::store(cs::error, c);
    dirura::set_error_sink(c.show_error_message);
}
void set_thread_callbacks(const ThreadCallbacks& c) { cs::store(cs::thread, c); }

RspCallbacks rsp_callbacks() { return cs::load(cs::rsp); }
RendererCallbacks renderer_callbacks() { return cs::load(cs::renderer); }
AudioCallbacks audio_callbacks() { return cs::load(cs::audio); }
InputCallbacks input_callbacks() { return cs::load(cs::input); }
GfxCallbacks gfx_callbacks() { return cs::load(cs::gfx); }
EventsCallbacks events_callbacks() { return cs::load(cs::events); }
ErrorCallbacks error_callbacks() { return cs::load(cs::error); }
ThreadCallbacks thread_callbacks() { return cs::load(cs::thread); }

void reset_callbacks_for_tests() {
    std::lock_guard lock(cs::mutex);
    cs::rsp = {};
    cs::renderer = {};
    cs::audio = {};
    cs::input = {};
    cs::gfx = {};
    cs::events = {};
    cs::error = {};
    cs::thread = {};
    dirura::set_error_sink(nullptr);
}

}  // namespace hostos
