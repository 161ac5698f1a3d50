// Process-wide runtime state shared with the runtime's start, the error
// reporter and the host priority classes.
#include "hostos/runtime.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "dirura/game.h"
#include "dirura/runtime_services.h"
#include "hostos/callbacks.h"
#include "hostos/platform/platform.h"

namespace hostos {

namespace runtime_state {
std::atomic<bool> exiting{false};
std::atomic<uint8_t*> rdram{nullptr};
std::atomic<uint32_t> requeue{0x67};
moodycamel::LightweightSemaphore& graphics_shutdown() {
    static moodycamel::LightweightSemaphore sem(0, 10000);
    return sem;
}
}  // namespace runtime_state

bool is_exiting() { return runtime_state::exiting.load(std::memory_order_acquire); }
void set_exiting() { runtime_state::exiting.store(true, std::memory_order_release); }
void clear_exiting_for_tests() { runtime_state::exiting.store(false); }

std::atomic<uint32_t>& game_status() { return dirura::game_status_word(); }

void signal_graphics_shutdown() { runtime_state::graphics_shutdown().signal(); }
void wait_graphics_shutdown() { runtime_state::graphics_shutdown().wait(); }

uint8_t* runtime_rdram() { return runtime_state::rdram.load(std::memory_order_acquire); }
void set_runtime_rdram(uint8_t* rdram) { runtime_state::rdram.store(rdram, std::memory_order_release); }

void report_error(const std::string& message) { dirura::report_error(message); }

void exit_with_status(int status, const char* function, const char* file, int line) {
    dirura::exit_with_status(status, function, file, line);
}

void set_native_thread_priority(int priority_class) {
    if (priority_class < 0 || priority_class > 4) throw std::runtime_error("Invalid thread priority!");
}

void set_thread_name(const std::string& name) { hostos::platform::set_current_thread_name(name); }

void set_requeue_set(const bool (&requeue)[7]) {
    uint32_t bits = 0;
    for (int i = 0; i < 7; i++) bits |= requeue[i] ? (1u << i) : 0u;
    set_requeue_bits(bits);
}
void set_requeue_bits(uint32_t bits) { runtime_state::requeue.store(bits & 0x7F); }
uint32_t requeue_bits() { return runtime_state::requeue.load(std::memory_order_relaxed); }

}  // namespace hostos
