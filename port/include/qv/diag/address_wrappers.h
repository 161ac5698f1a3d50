// The routines the lookup's per-address wrappers share.
#pragma once

#include <cstdint>

#include "dirura/context.h"

// Whole milliseconds since the first call (the t= of the [TL] and [LST] lines).
uint64_t get_trace_milliseconds();
// QV_TRCTRACE is set (read once).
bool is_trc_trace_enabled();

// A "[TL] ... CHAIN" line for a timeline check (slots 0-7) when its value
// changed, or on every call while the VI count is within 780-835.
void log_timeline_check(int slot, const char* label, uint32_t value, const uint8_t* rdram);
// A "[CHAIN]" line into "qv_chain.log", flushed.
void log_chain_event(const char* label, uint32_t a0, uint32_t a1, uint32_t extra);
// A "=== VENOM" record into "qv_venom.log" when a1 is one of the two disabled
// callbacks (at most 64 records).
void check_venom_callback(const char* label, const uint8_t* rdram, const MipsContext* ctx);
// An "[LST]" line for the list lookup of index a0.
void log_list_lookup(const uint8_t* rdram, const MipsContext* ctx, const char* label);
// A "[TL] ... SCENEFN" line under QV_LSTTRACE.
void log_scene_function(const char* label, const MipsContext* ctx);
// A "[DISP]" line into "qv_scheddisp.log", flushed.
void log_dispatch(const char* label, uint32_t handler, uint32_t target);
