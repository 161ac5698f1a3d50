#include "lumo/app/timing.h"

#include <cmath>
#include <thread>

namespace Lumo {

int64_t currentTimestamp() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t elapsedMicroseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count() /
           1000;
}

void SleepEstimate::observe(double seconds) {
    if (seconds >= 0.002) return;
    count += 1;
    const double delta = seconds - mean;
    mean += delta / static_cast<double>(count);
    m2 += (seconds - mean) * delta;
    estimate = mean + 2.0 * std::sqrt(m2 / static_cast<double>(count - 1));
}

void sleepUntil(int64_t target) {
    thread_local SleepEstimate sleepEstimate;
    double remaining = static_cast<double>(target - currentTimestamp()) / 1e9;
    if (remaining < 0.0) return;
    while (remaining > sleepEstimate.estimate) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(start + std::chrono::microseconds(100));
        const double observed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        remaining -= observed;
        sleepEstimate.observe(observed);
    }
    while (currentTimestamp() < target) {
        // Spin for the last fraction of a millisecond.
    }
}

}  // namespace Lumo
