// Measures one recurring piece of work, or the interval between two events,
// and keeps the last N results (milliseconds) for charts and averages.
//
// Work timing: start/end around the work (several pairs add up), log once per
// frame, then reset. Interval timing: logAndRestart at each event; the first
// call logs 0.
#pragma once

#include <cstdint>
#include <vector>

namespace Lumo {

class ProfilingTimer {
public:
    explicit ProfilingTimer(uint32_t sampleCount);

    void start();
    void end();
    void log();
    void logValue(double milliseconds);
    void reset() { total = 0.0; }
    void logAndRestart();
    double average() const;
    uint32_t index() const { return nextIndex; }
    uint32_t size() const { return static_cast<uint32_t>(samples.size()); }
    const std::vector<double>& values() const { return samples; }

    // The same with the time given (steady-clock nanoseconds).
    void startAt(int64_t now) { startTime = now; }
    void endAt(int64_t now);
    void logAndRestartAt(int64_t now);

private:
    std::vector<double> samples;
    uint32_t nextIndex = 0;
    double total = 0.0;
    int64_t startTime = 0;  // 0 = not started
};

}  // namespace Lumo
