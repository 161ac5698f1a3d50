#include "lumo/interpret/profiling_timer.h"

#include <numeric>

#include "lumo/app/timing.h"

namespace Lumo {

namespace profiling_timer_detail {
// Whole microseconds, as milliseconds.
double wholeMicrosecondsAsMs(int64_t nanoseconds) { return static_cast<double>(nanoseconds / 1000) / 1000.0; }
}  // namespace profiling_timer_detail

ProfilingTimer::ProfilingTimer(uint32_t sampleCount) : samples(sampleCount, 0.0) {}

void ProfilingTimer::start() { startAt(currentTimestamp()); }
void ProfilingTimer::end() { endAt(currentTimestamp()); }
void ProfilingTimer::logAndRestart() { logAndRestartAt(currentTimestamp()); }

void ProfilingTimer::endAt(int64_t now) {
    total += profiling_timer_detail::wholeMicrosecondsAsMs(now - startTime);
    startTime = 0;
}

void ProfilingTimer::log() { logValue(total); }

void ProfilingTimer::logValue(double milliseconds) {
    if (samples.empty()) return;
    samples[nextIndex] = milliseconds;
    nextIndex = (nextIndex + 1) % static_cast<uint32_t>(samples.size());
}

void ProfilingTimer::logAndRestartAt(int64_t now) {
    if (startTime == 0) {
        total = 0.0;
        startTime = now;
    }
    total += profiling_timer_detail::wholeMicrosecondsAsMs(now - startTime);
    logValue(total);
    total = 0.0;
    startTime = now;
}

double ProfilingTimer::average() const {
    if (samples.empty()) return 0.0;
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

}  // namespace Lumo
