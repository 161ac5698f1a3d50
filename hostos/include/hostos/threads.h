// Guest threads on host threads, one running at a time under the run lock.
//
// Every guest thread runs on a host thread of its own; the one holding the run
// lock runs guest code, every other waits on its own semaphore. Control moves
// only at the calls below and at message sends and receives (messages.h).
//
// Implemented in threads.cpp (scheduling, thread lists, clean-up thread) and
// sched_log.cpp (the QV_DIAG scheduler log).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>

namespace hostos {

// Writes `line` as it stands into "qv_sched.log", through the handle the
// scheduler's own QV_DIAG lines use (the file is opened "w" by the first
// writer), flushed; nothing once the log reached its 16 MiB cap.
void sched_log_line(const char* line);

// Thrown on a guest thread to unwind its host thread when it is destroyed.
class thread_terminated : public std::exception {};

// Thrown on a guest thread that must hand over while the run queue is empty;
// the thread ends and the process goes on.
class no_threads_left : public std::runtime_error {
public:
    no_threads_left() : std::runtime_error("No threads left to run!\n") {}
};

// Guest thread record fields the runtime writes (guest offsets).
namespace guest_thread {
inline constexpr uint32_t kNext = 0;
inline constexpr uint32_t kPriority = 4;
inline constexpr uint32_t kQueue = 8;
inline constexpr uint32_t kState = 16;    // u16
inline constexpr uint32_t kId = 20;       // s32
inline constexpr uint32_t kContext = 32;  // 64-bit host pointer
inline constexpr uint32_t kSp = 40;       // s32: initial stack - 16
}  // namespace guest_thread

// The running-thread word of the game's operating-system library.
inline constexpr uint32_t kRunningThreadWord = 0x80049940;

// Thread list names: the run queue, or the guest address of a head word.
inline constexpr uint32_t kRunQueue = 0xFFFFFFFF;

// --- Operating-system calls (reached through the replacements) ---
void osCreateThread(uint8_t* rdram, uint32_t t, int32_t id, uint32_t entry, uint32_t arg, uint32_t stack,
                    int32_t priority);
void osStartThread(uint8_t* rdram, uint32_t t);
void destroy_thread(uint8_t* rdram, uint32_t t);
void stop_thread(uint8_t* rdram, uint32_t t);
int32_t get_thread_priority(uint32_t t);
void set_thread_priority(uint8_t* rdram, uint32_t t, int32_t priority);

// --- Scheduling points ---
void yield_to_ready_thread();
[[noreturn]] void idle_yield_loop();
void run_next_thread_and_wait();
// Inserts t into the run queue before its equals (state 1).
void queue_ready_thread(uint32_t t);

// --- The calling host thread ---
uint32_t get_current_thread();  // 0 outside guest threads
bool is_game_thread();
// Marks the calling thread as a game thread (the Game Start Thread does this).
void set_is_game_thread(bool on);
// Marks the calling thread as the Game Start Thread.
void set_is_start_thread(bool on);
bool is_start_thread();

// Releases / takes the run lock around host waits of a guest thread (no-ops
// when the thread does not hold / already holds it). release_run_lock closes
// the busy-time interval; acquire_run_lock stamps the resume time.
void release_run_lock();
void acquire_run_lock();
bool holds_run_lock();

// --- Accessors ---
uint64_t get_busy_time_ms();
double ms_since_resume();
struct ThreadSnapshot {
    int32_t id;
    uint16_t state;
    uint32_t queue;
    int32_t sp;
};
std::optional<ThreadSnapshot> get_thread_snapshot(uint32_t t);

// --- Thread lists (run queue = kRunQueue, else the guest address of a head word) ---
void thread_queue_insert(uint32_t list, uint32_t t, bool after_equals);
uint32_t thread_queue_pop(uint32_t list);
bool thread_queue_remove(uint32_t list, uint32_t t);
uint32_t thread_queue_peek(uint32_t list);
bool thread_queue_empty(uint32_t list);
// The list a thread is in (its queue field; 0 = none).
uint32_t thread_queue_of(uint32_t t);
void set_thread_queue_of(uint32_t t, uint32_t list);

// --- The thread clean-up thread (start sequence / end of dirura::start) ---
void start_thread_cleanup_thread();
void join_thread_cleanup_thread();

// Destroys every guest thread, joins their host threads and forgets the thread
// table, the context map and the run queue (tests only; the exit flag must be clear).
void reset_threads_for_tests();

}  // namespace hostos
