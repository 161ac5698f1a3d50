// The running game threads' register contexts, as the diagnostics see them,
// and the per-host-thread call rings.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "dirura/context.h"

namespace dirura {

struct CallRing16 {
    std::array<std::atomic<uint32_t>, 16> targets{};
    std::atomic<uint32_t> count{0};
};

struct ThreadContextSlot {
    std::atomic<MipsContext*> context{nullptr};
    std::atomic<uint32_t> thread_id{0xFFFFFFFF};
    std::atomic<uint8_t*> thread_record{nullptr};
    CallRing16 ring;
};

inline constexpr int kThreadContextSlots = 32;
extern std::array<ThreadContextSlot, kThreadContextSlots> thread_context_table;

// A {call target, caller sp} pair of the trace rings.
struct TraceEntry {
    uint32_t target;
    uint32_t sp;
};

// Per host thread state (thread-local).
struct HostThreadState {
    MipsContext* current_context = nullptr;
    CallRing16* call_ring = nullptr;
    std::array<TraceEntry, 96> ring96{};
    uint64_t ring96_count = 0;
    TraceEntry* ring64k = nullptr;  // 65536 entries, allocated on first use
    uint64_t ring64k_count = 0;
    // Set while the data-watch handler runs on this thread: a nested hit is
    // continued without a record.
    int data_watch_busy = 0;
};
inline thread_local HostThreadState tls_host_thread_state;
inline HostThreadState& host_thread_state() { return tls_host_thread_state; }

inline MipsContext*& current_context() { return host_thread_state().current_context; }

// Claims a free slot for a context; returns the slot index or -1 when all are taken.
int claim_thread_context_slot(MipsContext* ctx, uint32_t thread_id, uint8_t* record);
void release_thread_context_slot(int slot, MipsContext* ctx);

// Where the game's thread layer tells the entry routine which guest thread
// record (guest address) is running on the calling host thread.
using CurrentThreadRecordFn = uint32_t (*)();
void set_current_thread_record_provider(CurrentThreadRecordFn fn);
uint32_t current_thread_record_address();

}  // namespace dirura
