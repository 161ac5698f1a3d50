// The watchdogs of QV_DIAG, one pass at a time. Each thread of
// start_diagnostic_threads owns one of these and calls tick() after every
// sleep (1 s; the stall sampler 250 ms) with the moment it woke.
#pragma once

#include <chrono>
#include <cstdint>

namespace watchdog {

using Clock = std::chrono::steady_clock;

// A progress counter (controller reads, audio buffers) and when it last moved.
struct Progress {
    uint64_t count;
    Clock::time_point since;
    // Takes the counter's value now; true, and the stall starts over, when it moved.
    bool advance(uint64_t value, Clock::time_point now) {
        if (value == count) return false;
        count = value;
        since = now;
        return true;
    }
    double stalled(Clock::time_point now) const { return std::chrono::duration<double>(now - since).count(); }
};

// The minimal RAM watchdog: dumps guest memory once per stall of the
// controller reads that lasts the hang limit.
class RamWatchdog {
public:
    RamWatchdog(double limit, Clock::time_point now);
    void tick(Clock::time_point now);

private:
    double limit_;
    Progress polls_;
    bool dumped_ = false;
};

// The hang watchdog: the flag watch, state snapshots, the forced dump and the
// dump of a stall of the controller reads or of the audio.
class HangWatchdog {
public:
    HangWatchdog(double limit, double force, double state_interval, Clock::time_point now);
    ~HangWatchdog();
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;
    void tick(Clock::time_point now);

private:
    void watch_flags(Clock::time_point now);

    double limit_, force_, state_interval_;
    const char* test_flag_;
    Clock::time_point started_, last_state_, flag_check_start_{};
    Progress polls_, audio_;
    bool dumped_ = false, forced_ = false, flag_known_ = false, flag_forced_ = false;
    uint16_t flag_a_ = 0, flag_b_ = 0;
    int state_fd_ = -1;
    long long state_bytes_ = 0;
};

// The stall sampler: up to 30 samples of the game threads per stall of the
// controller reads.
class StallSampler {
public:
    explicit StallSampler(Clock::time_point now);
    void tick(Clock::time_point now);

private:
    Progress polls_;
    int samples_ = 0;
};

}  // namespace watchdog
