// Hardware events, RSP task routing and the runtime's service threads: the
// Gfx Thread (renderer context), the SP Task Thread (non-graphics RSP tasks)
// and the VI Thread (vi.h).
//
// Implemented in events.cpp (event table, task routing, the Gfx and SP Task
// Threads, start and join).
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "hostos/callbacks.h"
#include "hostos/renderer_context.h"
#include "hostos/rsp.h"

namespace hostos {

// Event numbers of the game's operating system.
inline constexpr uint32_t OS_EVENT_SP = 4;
inline constexpr uint32_t OS_EVENT_SI = 5;
inline constexpr uint32_t OS_EVENT_AI = 6;
inline constexpr uint32_t OS_EVENT_VI = 7;
inline constexpr uint32_t OS_EVENT_PI = 8;
inline constexpr uint32_t OS_EVENT_DP = 9;

// The event table of the game's library in guest memory (8 bytes per event).
inline constexpr uint32_t kGuestEventTable = 0x800CD5F0;

struct EventPair {
    uint32_t mq = 0;
    uint32_t msg = 0;
};

// --- Graphics actions (one variant consumed by the Gfx Thread) ---
struct SpTaskAction {
    OSTask task;
    uint32_t target;  // the submitting guest thread
};
struct ScreenUpdateAction {
    std::array<uint32_t, 14> vi_regs;
};
struct UpdateConfigAction {};
struct DummyWorkloadAction {
    uint32_t framebuffer;  // guest address of a placeholder frame buffer
};
using GfxAction = std::variant<SpTaskAction, ScreenUpdateAction, UpdateConfigAction, DummyWorkloadAction>;

// --- Guest-facing calls ---
void osSetEventMesg(uint8_t* rdram, uint32_t event, uint32_t mq, uint32_t msg);
EventPair get_event(uint32_t event);
void send_si_event();
void submit_rsp_task(uint8_t* rdram, uint32_t task);
void fire_sp_complete(uint32_t target);

// --- Graphics configuration ---
renderer::GraphicsConfig get_graphics_config();
void set_graphics_config(const renderer::GraphicsConfig& config);

// Queues an action for the Gfx Thread (the VI Thread's screen updates and
// placeholder frames go this way).
void queue_gfx_action(GfxAction action);

// The VI register block the renderer context reads (fourteen words, fixed
// address for the run), filled by the Gfx Thread before every update_screen.
std::array<uint32_t, 14>& vi_registers();

// --- Start and stop (the Game Start Thread and dirura::start) ---
// Starts the Gfx Thread and the SP Task Thread, waits until both are up, then
// starts the VI Thread. A failed renderer start is reported through
// report_error and throws std::runtime_error "Failed to initialize the renderer".
void start_event_threads(uint8_t* rdram, WindowHandle window);
// Joins the Gfx Thread, the VI Thread and the SP Task Thread, in this order.
void join_event_threads();

// --- Accessors ---
uint8_t* get_runtime_rdram();
double get_last_send_dl_ms();
double get_last_update_screen_ms();
uint32_t get_display_refresh_rate();
float get_resolution_scale();

// Takes the oldest queued graphics action without waiting (tests only).
bool take_gfx_action_for_tests(GfxAction& out);
// Forgets event pairs, queued actions and task targets (tests only).
void reset_events_for_tests();

}  // namespace hostos
