// Function call traces (QV_TRACE, QV_TRACE_RANGE): every lookup of a named
// guest function, or of an address inside a named range, is written to
// "qv_trace.log" with the caller's registers, fields of the object in a0,
// game-state words and a short host back trace.
#pragma once

#include <cstdint>

namespace qv::diag {

inline constexpr int kMaxTraceFunctions = 16;
inline constexpr int kMaxTraceRanges = 4;

struct TraceFunction {
    uint32_t address = 0;
    char label[32] = {};  // at most 31 characters
};
struct TraceRange {
    uint32_t start = 0;
    uint32_t length = 0;  // 0 in the variable means 0x10000
};

// "address:label" tokens split at ","; tokens without ":" are skipped.
int parse_trace_functions(const char* text, TraceFunction* out);
// "start:length" tokens, hexadecimal, split at ","; tokens without ":" are skipped.
int parse_trace_ranges(const char* text, TraceRange* out);

// Reads both variables once (init_game) and, when anything is traced, prints
// "[TRACE] ... vigilados" and hooks the runtime's lookup.
void init_call_traces();

// One lookup of a target (the lookup's hook).
void trace_call(uint32_t target);

// Forgets the lists, the log and the counters and unhooks the lookup (tests only).
void reset_call_traces_for_tests();

}  // namespace qv::diag
