// The guest clock: the 46.875 MHz count from the runtime's start time, the
// deterministic clock tied to the VI count, and the input-replay clock.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "dirura/memory.h"
#include "env.h"
#include "hostos/timers.h"
#include "hostos/vi.h"

namespace hostos {

namespace clock_state {

int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Taken during static initialisation, before main.
const int64_t start_ns = steady_now_ns();

double timescale() {
    static const double scale = [] {
        const std::string v = env::value("QV_TIMESCALE");
        if (v.empty()) return 1.0;
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        return (end != v.c_str() && d > 0.1 && d < 10.0) ? d : 1.0;
    }();
    return scale;
}

struct DetClock {
    bool on = false;
    bool quantised = false;
    int64_t bias = 0;
};
const DetClock& det_clock() {
    static const DetClock c = [] {
        DetClock d;
        const std::string v = env::value("QV_DET_CLOCK");
        d.on = !v.empty() && v != "0";
        d.quantised = v == "quant" || v == "2";
        const std::string b = env::value("QV_DET_CLOCK_BIAS");
        d.bias = b.empty() ? 0 : std::strtoll(b.c_str(), nullptr, 0);
        return d;
    }();
    return c;
}

std::mutex replay_mutex;
bool replay_on = false;
uint64_t replay_base = 0;
double replay_first = 0;
uint64_t replay_time = 0;
uint64_t replay_vi_at_sync = 0;
std::atomic<uint64_t> replay_sample_index{0};

}  // namespace clock_state

namespace cs = clock_state;

uint64_t host_ns_since_start() {
    const int64_t d = cs::steady_now_ns() - cs::start_ns;
    return d > 0 ? static_cast<uint64_t>(d) : 0;
}

uint64_t raw_count_at(uint64_t ns_since_start) {
    const uint64_t us = ns_since_start / 1000;
    const uint64_t count = us * 46875 / 1000;
    const double scale = cs::timescale();
    if (scale == 1.0) return count;
    return static_cast<uint64_t>(static_cast<double>(count) * scale);
}

uint64_t raw_count() { return raw_count_at(host_ns_since_start()); }

uint64_t count_to_ns(uint64_t due) {
    const double scale = cs::timescale();
    if (scale != 1.0) due = static_cast<uint64_t>(static_cast<double>(due) / scale);
    return due * 1000 / 46875 * 1000;
}

uint64_t osGetTime() {
    {
        std::lock_guard lock(cs::replay_mutex);
        if (cs::replay_on) return (get_vi_count() - cs::replay_vi_at_sync) * kCountsPerVi + cs::replay_time;
    }
    const auto& det = cs::det_clock();
    if (!det.on) return raw_count();
    const uint64_t vi = get_vi_count();
    uint64_t within = 0;
    if (!det.quantised) {
        const int64_t now_us = static_cast<int64_t>(host_ns_since_start() / 1000);
        int64_t d = now_us - static_cast<int64_t>(get_last_vi_time_us());
        if (d < 0) d = 0;
        if (d > 16667) d = 16667;
        within = static_cast<uint64_t>(d) * 46875 / 1000;
    }
    return vi * static_cast<uint64_t>(static_cast<int64_t>(kCountsPerVi) + det.bias) + within;
}

uint32_t get_count() { return static_cast<uint32_t>(osGetTime()); }

uint32_t virtual_to_physical(uint32_t address) {
    if (address >= 0x80000000u && address < 0xC0000000u) return address & 0x1FFFFFFF;
    return address;
}

void sync_replay_clock(double replay_seconds) {
    std::lock_guard lock(cs::replay_mutex);
    if (!cs::replay_on) {
        cs::replay_on = true;
        cs::replay_base = raw_count();
        cs::replay_first = replay_seconds;
    }
    cs::replay_time = cs::replay_base + static_cast<uint64_t>((replay_seconds - cs::replay_first) * 46875000.0);
    cs::replay_vi_at_sync = get_vi_count();
}

uint64_t get_replay_sample_index() { return cs::replay_sample_index.load(); }
void set_replay_sample_index(uint64_t index) { cs::replay_sample_index.store(index); }

uint64_t read_timer_u64(const uint8_t* rdram, uint32_t address) {
    uint64_t v;
    std::memcpy(&v, rdram + dirura::guest_offset(address), 8);
    return v;
}

void write_timer_u64(uint8_t* rdram, uint32_t address, uint64_t value) {
    std::memcpy(rdram + dirura::guest_offset(address), &value, 8);
}

}  // namespace hostos
