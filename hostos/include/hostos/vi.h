// The VI Thread: a 60 Hz clock from the start time, the VI count, screen
// updates and placeholder frames for the Gfx Thread, and the game's VI and AI
// event messages.
#pragma once

#include <array>
#include <cstdint>

namespace hostos {

// Guest VI registers (fourteen words from 0xA4400000).
inline constexpr uint32_t kGuestViRegisters = 0xA4400000;
// Placeholder frame buffers shown before a game starts.
inline constexpr uint32_t kPlaceholderFramebuffer0 = 0x80700000;
inline constexpr uint32_t kPlaceholderFramebuffer1 = 0x80725800;

uint64_t get_vi_count();
uint64_t get_vi_iterations();
uint64_t get_last_vi_time_us();
// A copy of the VI registers as the VI Thread last set them.
std::array<uint32_t, 14> get_vi_register_copy();

// One pass of the VI Thread after its pacing sleep, at `elapsed_ns` since the
// start time (the thread calls it; tests drive it directly).
void vi_pass(uint8_t* rdram, uint64_t elapsed_ns);

// The diagnostics' per-VI check (node watches and canary checks), run once per
// VI after a game has started. The diagnostics register it; null clears it.
void set_vi_diag_check(void (*check)());

void start_vi_thread(uint8_t* rdram);
void join_vi_thread();

// Forgets the VI state (tests only).
void reset_vi_for_tests();

}  // namespace hostos
