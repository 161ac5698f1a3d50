// Crash and hang reports: the top-level fault filter (QV_CRASH_LOG), the
// report of a fault under the game's entry function, and the watchdog threads
// of QV_DIAG.
#pragma once

#include <cstdint>

#include "dirura/context.h"
#include "hostos/platform/fault.h"
#include "hostos/platform/platform.h"

// ---- crash.cpp ----

// Installs crash_exception_filter as the handler of faults nothing catches.
void install_crash_filter();
// Writes the SEGV lines on the error output and, for the first fault of the
// process, the report in "qv_crash.log"; the process ends afterwards.
void crash_exception_filter(const hostos::platform::FaultInfo& fault);

// Appends the entry crash report for a guest address to "qv_crash.log" (once per process).
void report_entry_crash(uint32_t n64_address);

// The first 8 MiB of guest memory and the RSP data memory into dump files
// named after the prefix; the outcome goes to the log.
void dump_guest_memory(int log_fd, const char* prefix);
// The calling thread's guest registers ("[CRASH] guest ..." lines).
void write_guest_register_dump(int fd);
// Four "[HANG]" lines of a context's registers.
void write_context_register_lines(int fd, int index, uint32_t thread_id, const MipsContext* ctx);
// Return addresses into the boot and main segments found above a guest sp.
void write_stack_scan(int fd, uint32_t sp);

// printf into a report file.
void report_printf(int fd, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// ---- watchdog.cpp ----

// Starts and detaches the RAM watchdog, the hang watchdog and the stall sampler.
void start_diagnostic_threads();
