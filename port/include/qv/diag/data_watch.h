// Hardware data watchpoints (QV_DRWATCH): up to four guest words whose host
// addresses the processor watches in every thread of the process. A store
// that changes a word is written to "qv_drwatch.log" with the host instruction,
// a back trace, the running game thread's registers and every game thread's
// last calls. On Linux the watchpoints are perf breakpoint events, one set per
// thread, whose signal is handled on the alternate stack; where the system
// does not offer them the aid says so and the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::diag {

inline constexpr int kMaxDataWatchpoints = 4;

struct DataWatchpoint {
    uint32_t* host = nullptr;  // guest memory base + (guest address & 0x1FFFFFFF)
    uint32_t last = 0;         // the word's value when last seen
};

// Parses QV_DRWATCH (its first 255 characters): hexadecimal addresses split at
// ","; an address that is not a multiple of 4 is skipped; at most four.
// Fills host address and current value against the given guest memory.
int parse_data_watchpoints(const char* text, uint8_t* rdram, DataWatchpoint* out);

// init_game's step: arms the watchpoints of QV_DRWATCH in every thread and
// starts the thread that arms threads created later. Prints
// "[DRWATCH] %d watchpoint(s) de hardware armados" or, where the system has no
// working hardware breakpoints, "[DRWATCH] watchpoints de hardware no
// soportados (...)".
void arm_data_watchpoints(uint8_t* rdram);

// The watchpoints stored and whether the hardware accepted them.
int data_watchpoint_count();
bool data_watchpoints_active();

// The record of one hit on a slot at a host instruction address: compares the
// word with its last value and, when it changed, formats the "[DR]" record
// (the first one also snapshots guest memory for "qv_drwatch_rdram.bin").
// Runs inside the signal handler; returns the record's length, 0 when
// nothing is written.
size_t format_data_watch_hit(int slot, uintptr_t instruction, char* out, size_t size);

// Stores the watchpoints of a QV_DRWATCH value against guest memory and opens
// the log in the working folder, without the hardware (tests only).
int store_data_watchpoints_for_tests(uint8_t* rdram, const char* text);
// Writes the memory dump that a record left for the watcher (tests only).
void write_pending_data_watch_dump_for_tests();
// Installs the signal handler alone and returns its signal (tests only).
int install_data_watch_handler_for_tests();

}  // namespace qv::diag
