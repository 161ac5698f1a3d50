// Port state that the diagnostics read: the guest memory base the game started
// with, and the progress counters the watchdogs judge a stall by.
#pragma once

#include <cstdint>

namespace qv {

// The guest memory base stored when the game starts; null before.
uint8_t* get_hook_rdram();
void set_hook_rdram(uint8_t* rdram);

// Controller reads (get_input calls) and audio buffers queued (queue_samples calls).
void count_input_poll();
uint64_t get_input_poll_count();
void count_audio_queue();
uint64_t get_audio_queue_count();
void reset_progress_counters_for_tests();

}  // namespace qv
