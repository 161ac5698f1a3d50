// The runtime's diagnostics: data watches, call rings, per-address traces, the
// overlay log and the listing of thread contexts.
//
// Everything here is off unless its QV_ switch is set; the always-on parts
// (the call rings) are kept cheap. The watch log, the canary reports and the
// call traces belong to the diagnostics above the runtime: the runtime calls
// them through the hooks below, which the diagnostics set when they arm.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

#include "dirura/context.h"
#include "dirura/thread_context.h"

namespace dirura {

// A hit of the armed watch window: tag "mem" or "dma", the guest-memory
// offset, the DMA size (0 for "mem") and the host return address of the
// runtime's report.
using WatchHitHook = void (*)(const char* tag, uint32_t offset, uint32_t extra, void* caller);
// A word that the runtime's message queues store on a queue's behalf; returns
// 1 when it lies in a watched range, else 0. The word is stored either way.
using CanaryWriteHook = int (*)(uint32_t address, uint32_t value, const char* tag, void* caller);
// Every function lookup, before the function map is searched.
using TraceCallHook = void (*)(uint32_t target);

void set_watch_hit_hook(WatchHitHook hook);
void set_canary_write_hook(CanaryWriteHook hook);
// A null hook turns the per-lookup test off again.
void set_trace_call_hook(TraceCallHook hook);

}  // namespace dirura

// True when QV_DIAG is set (read once).
bool is_diag_enabled();

// Reports an access inside the armed watch window ("mem" or "dma"). Without a
// hook it writes a short "[WATCH]" line into "qv_watch.log".
void log_watch_hit(const char* kind, uint32_t offset, uint32_t length);

// Reports a store into the armed watch window or a canary range; 1 when it
// was one. Without a hook nothing is watched and it returns 0.
int report_canary_write(uint32_t address, uint32_t value, const char* tag);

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
// dump of its last n entries ("   call -> 0x%08X sp=%08X" lines).
uint64_t call_ring_count();
void call_ring_dump(FILE* out, uint64_t n);

// How many entries the calling thread's 65536-entry ring holds (at most
// 65536), and its last min(n, held) entries, oldest first, as
// "0x%08X %08X" lines (target, sp). A negative n writes nothing.
uint32_t get_long_ring_count();
void dump_long_ring(FILE* out, int n);

// Per-address call trace (QV_TRACE, QV_TRACE_RANGE): off until the
// diagnostics set their hook.
extern std::atomic<bool> g_trace_calls_enabled;
void trace_call_slow(uint32_t target);
inline void trace_call(uint32_t target) {
    if (g_trace_calls_enabled.load(std::memory_order_relaxed)) [[unlikely]]
        trace_call_slow(target);
}

// True when the address is listed in QV_FUNC_OWNER (parsed once, on the first
// question).
bool is_function_owner_traced(uint32_t address);
bool any_function_owner_traced();
// The QV_FUNC_OWNER form: the first 511 characters split at ",", each token
// read as hexadecimal (0 when it is not a number), at most 16 kept in order.
// Returns how many were stored.
inline constexpr int kMaxFunctionOwners = 16;
int parse_function_owners(const char* text, uint32_t (&out)[kMaxFunctionOwners]);

// printf-style lines into "qv_ovl.log" (QV_DIAG only). Returns the number of
// characters written (0 when off, unopenable or past the log's 8 MiB cap).
int log_overlay_event(const char* format, ...);

// "qv_disp.log", opened ("w") on first use and kept open; null when it cannot
// be opened. One handle for every writer (the lookup's QV_MQLOG_ALL trace and
// the port's process-loop wrapper); take dispatch_log_mutex() around a record.
FILE* dispatch_log();
std::mutex& dispatch_log_mutex();

MipsContext* get_current_context();
uint32_t get_current_ra();
uint32_t get_current_sp();
double get_elapsed_seconds();

struct ThreadContextInfo {
    MipsContext* context;
    uint32_t thread_id;
    uint8_t* thread_record;
};
// The occupied slots of the thread-context table, in slot order, at most max_count.
int list_thread_contexts(ThreadContextInfo* out, int max_count);
int list_thread_contexts(MipsContext** contexts, uint32_t* ids, int max_count);
int list_thread_contexts_and_threads(MipsContext** contexts, uint32_t* ids, uint8_t** records, int max_count);
// The last (at most 16) call targets of a context, oldest first; at most max
// of them are written. Returns how many the ring holds (not how many were
// written), 0 when no slot holds the context.
int copy_call_ring(const MipsContext* ctx, uint32_t* out, int max = 16);

// One line per occupied slot: "      tid=%d sp=%08X last:" and its last calls.
// The text form writes into a fixed buffer (no allocation, usable from a
// signal handler) and returns the length written.
size_t format_thread_contexts(char* out, size_t size);
void dump_thread_contexts(FILE* out);
