// The trace log: timestamped diagnostic lines of the port's features in
// "qv_trace.log" of the data folder, kept across runs.
#pragma once

#if defined(__GNUC__)
#define QV_TRACE_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define QV_TRACE_PRINTF_LIKE(f, a)
#endif

namespace qv {

// Appends "[HH:MM:SS.mmm] " and the formatted text (the caller ends the line)
// to qv_trace.log, opened for appending on first use, and flushes. When the
// file cannot be opened nothing is written and the next call tries again.
// Returns the number of characters written, or -1 when nothing was written.
int trace_log_printf(const char* format, ...) QV_TRACE_PRINTF_LIKE(1, 2);

// Closes the trace file so the next line opens it again (tests only).
void reset_trace_log_for_tests();

}  // namespace qv
