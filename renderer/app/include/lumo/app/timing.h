// Clock readings and frame pacing.
#pragma once

#include <chrono>
#include <cstdint>

namespace Lumo {

// Steady-clock time in nanoseconds.
int64_t currentTimestamp();
// Whole microseconds from `since` to now.
int64_t elapsedMicroseconds(std::chrono::steady_clock::time_point since);

// Running estimate of how long a short sleep really takes (seconds): its mean
// plus two standard deviations over the sleeps observed so far.
struct SleepEstimate {
    double estimate = 0.0001;
    double mean = 0.0001;
    double m2 = 0.0;
    uint64_t count = 1;

    // Takes one observed sleep into account; sleeps of 2 ms or more are
    // outliers (the thread was descheduled) and are ignored.
    void observe(double seconds);
};

// Sleeps in short steps while the estimated cost of a step fits in the
// remaining time, then spins until the steady clock reaches `target` (ns).
// Each thread keeps its own estimate.
void sleepUntil(int64_t target);

}  // namespace Lumo
