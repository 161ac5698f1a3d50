// The guest clock (46.875 MHz count and 64-bit time) and the guest's timers,
// run by the Timer Thread.
//
// Implemented in clock.cpp (count, time, deterministic and replay clocks) and
// timers.cpp (set_timer, the timer scheduler and the Timer Thread).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>

namespace hostos {

inline constexpr uint64_t kCountsPerSecond = 46875000;
inline constexpr uint64_t kCountsPerVi = 781250;

// Nanoseconds on the steady clock from the runtime's start time.
uint64_t host_ns_since_start();

// --- The clock ---
// Raw count at a moment given as nanoseconds since the start time.
uint64_t raw_count_at(uint64_t ns_since_start);
uint64_t raw_count();
uint32_t get_count();
uint64_t osGetTime();
// Host moment (ns since start) at which the raw count reaches `due`.
uint64_t count_to_ns(uint64_t due);

uint32_t virtual_to_physical(uint32_t address);

// Input-replay pacing.
void sync_replay_clock(double replay_seconds);
uint64_t get_replay_sample_index();
void set_replay_sample_index(uint64_t index);

// Guest timer record (guest offsets).
namespace guest_timer {
inline constexpr uint32_t kInterval = 8;  // 64-bit, host-native
inline constexpr uint32_t kValue = 16;    // due count, 64-bit, host-native
inline constexpr uint32_t kQueue = 24;
inline constexpr uint32_t kMessage = 28;
}  // namespace guest_timer

uint64_t read_timer_u64(const uint8_t* rdram, uint32_t address);
void write_timer_u64(uint8_t* rdram, uint32_t address, uint64_t value);

// --- Timers ---
// Arms a timer (guest record) and hands it to the Timer Thread. Returns 0.
int32_t set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t mq, uint32_t msg);

// The active timers, ordered by due count then address. Owned by one thread;
// the Timer Thread drives it with the real clock, tests with their own.
class TimerScheduler {
public:
    using FireFn = std::function<void(uint32_t timer, uint32_t mq, uint32_t msg)>;
    explicit TimerScheduler(uint8_t* rdram) : rdram_(rdram) {}
    void add(uint32_t timer);
    void remove(uint32_t timer);
    bool empty() const { return active_.empty(); }
    size_t size() const { return active_.size(); }
    // Host moment (ns since start) of the earliest timer; call only when not empty.
    uint64_t next_due_ns() const;
    // Fires the earliest timer if it is due at `now_ns`, re-arming a periodic
    // one from the raw count at now_ns. True when one fired.
    bool fire_one(uint64_t now_ns, const FireFn& fire);

private:
    uint8_t* rdram_;
    std::set<std::pair<uint64_t, uint32_t>> active_;
};

// Hands the Timer Thread a removal of the timer: it stops firing once the
// removal is processed (tests only; nothing in the program stops a timer).
void stop_timer_for_tests(uint32_t timer);

// Starts the Timer Thread (detached; it runs until the process ends).
void start_timer_thread(uint8_t* rdram);

}  // namespace hostos
