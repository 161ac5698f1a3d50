// The VI Thread: a 60 Hz clock measured from the start time, screen updates
// and placeholder frames for the Gfx Thread, and the game's VI and AI events.
#include "hostos/vi.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "dirura/memory.h"
#include "env.h"
#include "event_traces.h"
#include "events_internal.h"
#include "hostos/audio_interface.h"
#include "hostos/callbacks.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/runtime.h"
#include "hostos/timers.h"
#include "vi_taps.h"

namespace hostos {

namespace vi_state {

std::atomic<uint64_t> vi_count{0};
std::atomic<uint64_t> iterations{0};
std::atomic<uint64_t> last_vi_time_us{0};

// The register copy is written by the VI Thread and read by others (traces,
// diagnostics): guarded.
std::mutex regs_mutex;
std::array<uint32_t, 14> regs{};

// Only the VI Thread touches these.
bool live = false;
struct Slot {
    bool has_mode = false;
    uint32_t framebuffer = 0;
    uint32_t control = 0;
};
Slot next_slot;
bool placeholder_toggle = false;
uint64_t ai_event_count = 0;

std::thread thread;

std::atomic<void (*)()> diag_check{nullptr};

enum Reg {
    status,
    origin,
    width,
    intr,
    current_line,
    burst,
    v_sync,
    h_sync,
    leap,
    h_start,
    v_start,
    v_burst,
    x_scale,
    y_scale
};

// The console's NTSC low-resolution non-interlaced 16-bit mode (field 0 values).
constexpr uint32_t kModeControl = 0x311E;
constexpr uint32_t kModeWidth = 320;
constexpr uint32_t kModeBurst = 0x03E52239;
constexpr uint32_t kModeVSync = 525;
constexpr uint32_t kModeHSync = 0x0C15;
constexpr uint32_t kModeLeap = 0x0C150C15;
constexpr uint32_t kModeHStart = 0x006C02EC;
constexpr uint32_t kModeXScale = 0x200;
constexpr uint32_t kModeOrigin = 640;
constexpr uint32_t kModeYScale = 0x400;
constexpr uint32_t kModeVStart = 0x002501FF;
constexpr uint32_t kModeVBurst = 0x000E0204;
constexpr uint32_t kModeVIntr = 2;

int vi_every() {
    static const int n = [] {
        const long long v = env::integer("QV_VI_EVERY", 1);
        const int every = v < 1 ? 1 : static_cast<int>(v);
        if (every >= 2) {
            std::fprintf(stderr, "[VI] QV_VI_EVERY=%d activo (entrega del evento VI al guest cada %d VI)\n", every,
                         every);
        }
        return every;
    }();
    return n;
}

void update_registers(uint8_t* rdram, bool game_started) {
    const uint32_t guest_status = dirura::mem_u32(rdram, kGuestViRegisters);
    std::lock_guard lock(regs_mutex);
    if (live || (game_started && guest_status != 0)) {
        if (guest_status != 0) {
            live = true;
            for (uint32_t i = 0; i < 14; i++) regs[i] = dirura::mem_u32(rdram, kGuestViRegisters + 4 * i);
        }
        return;
    }
    if (!next_slot.has_mode) return;
    regs[status] = next_slot.control;
    regs[origin] = virtual_to_physical(next_slot.framebuffer) + kModeOrigin;
    regs[width] = kModeWidth;
    regs[burst] = kModeBurst;
    regs[v_sync] = kModeVSync;
    regs[h_sync] = kModeHSync;
    regs[leap] = kModeLeap;
    regs[h_start] = kModeHStart;
    regs[x_scale] = kModeXScale;
    regs[intr] = kModeVIntr;
    regs[v_start] = kModeVStart;
    regs[v_burst] = kModeVBurst;
    regs[y_scale] = kModeYScale;
}

void deliver_events(uint8_t* rdram) {
    const uint64_t count = vi_count.load();
    EventPair ai{};
    events_state::with_events_locked([&](const EventPair& vi, const EventPair& ai_pair) {
        traces::event_line("vi-deliver-try", OS_EVENT_VI, vi.mq, vi.msg);
        if (vi.mq != 0) {
            const int every = vi_every();
            if (every == 1 || count % static_cast<uint64_t>(every) == 0) {
                send_event_message(vi.mq, vi.msg, false, EventKind::vi);
            }
        }
        traces::event_line("vi-deliver-ok", OS_EVENT_VI, vi.mq, vi.msg);
        vi_taps::run(rdram, count);
        ai = ai_pair;
    });
    if (ai.mq != 0) {
        const uint64_t before = ai_event_count++;
        if (before % 60 == 0 && env::verbose()) {
            std::fprintf(stderr, "[AIEV] fire n=%llu vis=%llu mq=%p\n", static_cast<unsigned long long>(before),
                         static_cast<unsigned long long>(count), reinterpret_cast<void*>(uintptr_t{ai.mq}));
        }
        if (ai_take_completion()) send_event_message(ai.mq, ai.msg, false, EventKind::ai);
    }
}

}  // namespace vi_state

namespace vs = vi_state;

uint64_t get_vi_count() { return vs::vi_count.load(std::memory_order_relaxed); }
uint64_t get_vi_iterations() { return vs::iterations.load(std::memory_order_relaxed); }
uint64_t get_last_vi_time_us() { return vs::last_vi_time_us.load(std::memory_order_relaxed); }

std::array<uint32_t, 14> get_vi_register_copy() {
    std::lock_guard lock(vs::regs_mutex);
    return vs::regs;
}

void vi_pass(uint8_t* rdram, uint64_t elapsed_ns) {
    vs::vi_count.store(60 * elapsed_ns / 1000000000ull + 1);
    vs::last_vi_time_us.store(elapsed_ns / 1000);
    const bool started = is_game_started();
    if (started) {
        if (auto check = vs::diag_check.load()) check();
    }
    if (!started) {
        const uint32_t fb = vs::placeholder_toggle ? kPlaceholderFramebuffer1 : kPlaceholderFramebuffer0;
        vs::placeholder_toggle = !vs::placeholder_toggle;
        vs::next_slot = {true, fb, vs::kModeControl};
        queue_gfx_action(DummyWorkloadAction{fb});
    }
    queue_gfx_action(ScreenUpdateAction{get_vi_register_copy()});
    vs::update_registers(rdram, started);
    if (started) vs::deliver_events(rdram);
    if (auto cb = events_callbacks().vi_callback) cb();
}

void set_vi_diag_check(void (*check)()) { vs::diag_check.store(check); }

void start_vi_thread(uint8_t* rdram) {
    if (vs::thread.joinable()) return;
    vs::thread = std::thread([rdram] {
        set_thread_name("VI Thread");
        set_native_thread_priority(4);
        while (!is_exiting()) {
            vs::iterations.fetch_add(1);
            const uint64_t now_us = host_ns_since_start() / 1000;
            uint64_t next_us = get_vi_count() * 1000000 / 60;
            if (next_us < now_us || next_us >= now_us + 2000000) next_us = now_us;
            if (next_us > now_us) {
                const uint64_t wait_ms = (next_us - now_us + 999) / 1000;
                std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
            }
            vi_pass(rdram, host_ns_since_start());
        }
    });
}

void join_vi_thread() {
    if (vs::thread.joinable()) vs::thread.join();
}

void reset_vi_for_tests() {
    vs::vi_count.store(0);
    vs::iterations.store(0);
    vs::last_vi_time_us.store(0);
    {
        std::lock_guard lock(vs::regs_mutex);
        vs::regs = {};
    }
    vs::live = false;
    vs::next_slot = {};
    vs::placeholder_toggle = false;
    vs::ai_event_count = 0;
    vs::diag_check.store(nullptr);
}

}  // namespace hostos
