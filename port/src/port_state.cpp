#include "qv/port_state.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<uint8_t*> g_hook_rdram{nullptr};
std::atomic<uint64_t> g_input_polls{0};
std::atomic<uint64_t> g_audio_queues{0};
}  // namespace

uint8_t* get_hook_rdram() { return g_hook_rdram.load(std::memory_order_acquire); }
void set_hook_rdram(uint8_t* rdram) { g_hook_rdram.store(rdram, std::memory_order_release); }

void count_input_poll() { g_input_polls.fetch_add(1, std::memory_order_relaxed); }
uint64_t get_input_poll_count() { return g_input_polls.load(std::memory_order_relaxed); }
void count_audio_queue() { g_audio_queues.fetch_add(1, std::memory_order_relaxed); }
uint64_t get_audio_queue_count() { return g_audio_queues.load(std::memory_order_relaxed); }
void reset_progress_counters_for_tests() {
    g_input_polls.store(0);
    g_audio_queues.store(0);
}

}  // namespace qv
