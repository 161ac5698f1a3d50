// The runtime's diagnostics: data watches, call rings, per-address traces, the
// overlay log and the listing of thread contexts.
//
// Everything here is off unless its QV_ switch is set; the always-on parts
// (the call rings) are kept cheap.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dirura/context.h"
#include "dirura/thread_context.h"

// True when QV_DIAG is set (read once).
bool is_diag_enabled();

// A "[WATCH]" line for an access inside the armed window ("mem" or "dma").
void log_watch_hit(const char* kind, uint32_t offset, uint32_t length);

// Reports a store into the armed watch window or a QV_CANARY range.
void report_canary_write(uint32_t address, uint32_t value, const char* tag);

// Stores a call target in the calling thread's 16-entry call ring, if it has one.
inline void push_call_ring(uint32_t target) {
    if (auto* ring = dirura::host_thread_state().call_ring) {
        const uint32_t n = ring->count.load(std::memory_order_relaxed);
        ring->targets[n & 15].store(target, std::memory_order_relaxed);
        ring->count.store(n + 1, std::memory_order_release);
    }
}

// Stores a call target and the caller's sp in the thread's 96- and 65536-entry rings.
void push_trace_rings(uint32_t target, uint32_t sp);

// Number of targets recorded in the calling thread's 65536-entry ring, and a
// dump of its last n entries.
uint64_t call_ring_count();
void call_ring_dump(FILE* out, uint64_t n);

// Per-address call trace (QV_TRACE, QV_TRACE_RANGE).
extern bool g_trace_calls_enabled;
void trace_call_slow(uint32_t target);
inline void trace_call(uint32_t target) {
    if (g_trace_calls_enabled) trace_call_slow(target);
}

// True when the address is listed in QV_FUNC_OWNER.
bool is_function_owner_traced(uint32_t address);
bool any_function_owner_traced();

// printf-style lines into "qv_ovl.log" (QV_DIAG only).
void log_overlay_event(const char* format, ...);

MipsContext* get_current_context();
uint32_t get_current_ra();
uint32_t get_current_sp();
double get_elapsed_seconds();

struct ThreadContextInfo {
    MipsContext* context;
    uint32_t thread_id;
    uint8_t* thread_record;
};
int list_thread_contexts(ThreadContextInfo* out, int max_count);
// The last (at most 16) call targets of a context, oldest first.
int copy_call_ring(const MipsContext* ctx, uint32_t* out);
