// Time-stamped loggers: the main log "qv.log" in the data folder, and the boot
// log of the game start (only when QV_BOOTLOG names a file). Neither adds a
// line feed: formats end with "\n".
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#if defined(__GNUC__)
#define QV_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define QV_PRINTF_LIKE(f, a)
#endif

void log_printf(const char* format, ...) QV_PRINTF_LIKE(1, 2);
void boot_log(const char* format, ...) QV_PRINTF_LIKE(1, 2);

namespace dirura::log {

// Writes "[HH:MM:SS.mmm] " for the current moment.
void write_timestamp(FILE* out);
// The stamp text for a moment given as 100-nanosecond ticks since 1970 (UTC).
std::string format_timestamp(long long ticks);

// Forgets the open main log (tests only: the next line opens the file again).
void reset_main_log_for_tests();

}  // namespace dirura::log
