// Process-wide state of the runtime that the service threads share with the
// runtime's start (dirura::start, hostos::quit, the Game Start Thread).
//
// Who does what:
//   - hostos::quit (written with dirura::start) calls set_exiting() and moves
//     game_status() from 0 to 2 with a compare-and-exchange, then notifies;
//     dirura::start_game stores 1 and notifies. The Game Start Thread waits on
//     game_status() with std::atomic::wait.
//   - The service loops (Gfx Thread, VI Thread, thread clean-up, scheduler
//     hand-overs) poll is_exiting().
//   - dirura::start calls signal_graphics_shutdown() once after its update
//     loop; the Gfx Thread waits for it before it shuts the renderer down.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace hostos {

// The exit flag: set once by hostos::quit; read without a lock.
bool is_exiting();
void set_exiting();
void clear_exiting_for_tests();

// Game status: 0 nothing selected, 1 a game is selected, 2 quit before any game.
inline constexpr uint32_t kGameNone = 0;
inline constexpr uint32_t kGameSelected = 1;
inline constexpr uint32_t kGameQuitEarly = 2;
std::atomic<uint32_t>& game_status();
// True when the game status is not 0 (the VI Thread's "a game has started").
inline bool is_game_started() { return game_status().load() != kGameNone; }

// The graphics-shutdown semaphore (count 0 at start).
void signal_graphics_shutdown();
void wait_graphics_shutdown();

// The guest memory base of the run (stored by start_event_threads; tests set it).
uint8_t* runtime_rdram();
void set_runtime_rdram(uint8_t* rdram);

// Prints the message and a line feed on the error output, then hands it to
// ErrorCallbacks::show_error_message when registered. Does not end the process.
void report_error(const std::string& message);

// Prints "Exiting with exit status '%i'. Function %s, at file %s:%i" on the
// error output and ends the process at once (no static destructors).
[[noreturn]] void exit_with_status(int status, const char* function, const char* file, int line);

// Host priority classes of the service threads (0..4: the Gfx and SP Task
// Threads ask for 1, the Timer Thread 3, the VI Thread 4). Classes 0..4 change
// nothing on this platform; any other throws std::runtime_error
// "Invalid thread priority!".
void set_native_thread_priority(int priority_class);

// Names the calling host thread.
void set_thread_name(const std::string& name);

// The requeue set: bit i decides whether an event message of kind i that finds
// its guest queue full is kept and retried (set) or dropped. dirura::start
// folds RuntimeConfig's seven booleans into it with set_requeue_set.
enum class EventKind : uint32_t { timer = 0, dl_stage = 1, si = 2, ai = 3, vi = 4, pi = 5, other = 6 };
void set_requeue_set(const bool (&requeue)[7]);
void set_requeue_bits(uint32_t bits);
uint32_t requeue_bits();

}  // namespace hostos
