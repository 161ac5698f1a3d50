// The guest-memory watch window of QV_WATCH_ADDR: every access through address
// translation or DMA inside it is written to "qv_watch.log" with the writer's
// registers and a host back trace, and with QV_WATCH_VENOM a deeper record of
// the callbacks the game's venom effect installs goes to "qv_venom.log".
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "dirura/context.h"

namespace qv::diag {

// The watch log's cap: a window that reached it is disarmed.
inline constexpr int kMaxWatchRecords = 500000;

// The load address of the module that holds the diagnostics (0 when unknown),
// looked up once. Host addresses in the logs are written relative to it.
uintptr_t get_image_base();
// A host address as the logs write it, relative to base; 0 when either is 0.
inline unsigned long long image_relative(uintptr_t address, uintptr_t base) {
    return base && address ? static_cast<unsigned long long>(address - base) : 0ull;
}

// Guest memory as the diagnostics read it: the block init_game was given,
// else the runtime's (null before guest memory exists).
uint8_t* diag_rdram();
void set_diag_rdram(uint8_t* rdram);

// A number as the QV_ variables write it: decimal, "0x" hexadecimal or
// leading-0 octal; text that is not a number reads as 0.
uint32_t parse_number(const char* text);

// Arms the window from QV_WATCH_ADDR and QV_WATCH_SIZE (64 bytes when unset
// or empty, at least 4) and prints "[WATCH] vigilando RDRAM ..." on stderr.
// Does nothing when QV_WATCH_ADDR is unset or empty.
void arm_watch_window();

// One hit of the window: tag "mem" (extra 0) or "dma" (extra = its size),
// the guest-memory offset and the host return address of the report.
void log_watch_hit(const char* tag, uint32_t offset, uint32_t extra, void* caller);

// "qv_venom.log", opened ("w") on first use and kept open; null when it
// cannot be opened. Shared with the venom callback check of the lookup's
// wrappers, which keeps its own count; take venom_log_mutex() around writes.
FILE* venom_log();
std::mutex& venom_log_mutex();

// The venom records' stack scan: "  stack-RA:", then the words from sp on
// (span bytes, below 0x80800000) that look like return addresses into the
// game's code, at most max_words of them, five to a line, and "\n".
void write_stack_return_addresses(FILE* f, const uint8_t* rdram, uint32_t sp, uint32_t span, int max_words);
// head and the context's last (at most 16) call targets on one line; nothing
// when its ring is empty.
void write_callring(FILE* f, const MipsContext* ctx, const char* head);

// The runtime's hooks for the watch window and the canaries (set by init_game).
void install_watch_hooks();

// Sets the watch log's record count (tests only).
void set_watch_record_count_for_tests(int records);
// Forgets the watch log and its count and disarms the window (tests only).
void reset_watch_window_for_tests();

}  // namespace qv::diag
