// Controller 1's input written to a text file (QV_RECORD) and fed back from
// one (QV_REPLAY), with the replay's pacing and clock steering, and the frame
// logs that measure how regularly the game polls its controller.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/platform/platform.h"
#include "hostos/threads.h"
#include "hostos/timers.h"
#include "hostos/vi.h"
#include "qv/input.h"

namespace qv {

namespace input_replay_detail {

using Clock = std::chrono::steady_clock;

struct ReplaySample {
    double t;
    unsigned long long vi;
    uint16_t buttons;
    float x, y;
};

// Recording.
bool g_record_tried = false;
FILE* g_record = nullptr;

// Replay.
std::optional<std::vector<ReplaySample>> g_samples;
bool g_has_vi = false;
size_t g_index = 0;
size_t g_calls = 0;
bool g_first = true;
FILE* g_replay_log = nullptr;
std::optional<std::string> g_mode, g_sync, g_clock, g_pace;

// Pacing.
FILE* g_pace_log = nullptr;
bool g_pace_log_tried = false;
struct PaceStats {
    int ticks = 0;
    int late_count = 0;
    double late_sum = 0;
    double late_max = -1e9;
    double wait_total = 0;
    double work_total = 0;
    void reset() { *this = PaceStats{}; }
};
std::optional<Clock::time_point> g_pace_start;
long long g_vi_offset = 0;
PaceStats g_stats;
double g_last_wall = 0;
double g_last_report = 0;

// Frame logs.
FILE* g_tick_log = nullptr;
bool g_tick_log_tried = false;
FILE* g_slow_log = nullptr;
bool g_slow_log_tried = false;
std::optional<Clock::time_point> g_tick_prev, g_tick_report, g_tick_origin;
unsigned long long g_tick_prev_vi = 0;
std::optional<unsigned long long> g_tick_prev_busy;
unsigned long long g_tick_counts[5] = {};
double g_tick_max_dt = 0;
FILE* g_frame_log = nullptr;
bool g_frame_log_tried = false;
std::optional<Clock::time_point> g_frame_origin, g_frame_prev;
unsigned long long g_frame_prev_vi = 0, g_frame_prev_busy = 0;

const char* env(const char* name) { return hostos::platform::get_env(name); }
bool nonempty(const char* v) { return v && *v; }
const std::string& once(std::optional<std::string>& cache, const char* name) {
    if (!cache) {
        const char* v = env(name);
        cache = v ? v : "";
    }
    return *cache;
}
double secs(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }
FILE* open_once(FILE*& file, bool& tried, const char* path) {
    if (!tried) {
        tried = true;
        file = std::fopen(path, "w");
    }
    return file;
}

std::vector<ReplaySample> load_replay_file(const char* path) {
    std::vector<ReplaySample> samples;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Told apart by their number of fields: five (t, VI, buttons, x, y) or four (t, buttons, x, y).
        ReplaySample s{};
        std::istringstream fields(line);
        std::string field;
        size_t count = 0;
        while (fields >> field) count++;
        std::istringstream in_line(line);
        unsigned int buttons = 0;
        if (count == 5 && in_line >> s.t >> s.vi >> std::hex >> buttons >> std::dec >> s.x >> s.y) {
            g_has_vi = true;
        } else if (count != 4 || !(in_line >> s.t >> std::hex >> buttons >> std::dec >> s.x >> s.y)) {
            continue;
        }
        s.buttons = static_cast<uint16_t>(buttons);
        samples.push_back(s);
    }
    std::fprintf(stderr, "[REPLAY] %zu muestras de %s\n", samples.size(), path);
    return samples;
}

unsigned long long sample_vi(const ReplaySample& s) {
    return g_has_vi ? s.vi : static_cast<unsigned long long>(std::llround(s.t * 60.0));
}

void pace_vi(const ReplaySample& s, const ReplaySample& first, unsigned long long cur) {
    const auto now = Clock::now();
    if (!g_pace_start) {
        g_pace_start = now;
        g_vi_offset = static_cast<long long>(cur) - static_cast<long long>(sample_vi(first));
        std::fprintf(stderr, "[PACE] primer ciclo: cur_vi=%llu vis0=%llu off=%lld\n", cur, sample_vi(first),
                     g_vi_offset);
    }
    const long long target = static_cast<long long>(sample_vi(s)) + g_vi_offset;
    const auto wait_start = Clock::now();
    while (static_cast<long long>(hostos::get_vi_count()) < target) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double wait = secs(wait_start, Clock::now()) * 1000.0;
    const double u = secs(*g_pace_start, Clock::now());
    const double late = u - s.t;
    FILE* log = open_once(g_pace_log, g_pace_log_tried, "qv_pace.log");
    if (g_last_wall > 0 && u > g_last_wall) g_stats.work_total += (u - g_last_wall) * 1000.0 - wait;
    g_stats.wait_total += wait;
    g_last_wall = u;
    g_stats.ticks++;
    if (late > 0.005) g_stats.late_count++;
    g_stats.late_sum += late;
    g_stats.late_max = std::max(g_stats.late_max, late);
    if (log && u - g_last_report >= 1.0) {
        const double avg = g_stats.late_sum / g_stats.ticks;
        const int adj = static_cast<int>(std::clamp(std::round(avg * 60.0), -5.0, 5.0));
        g_vi_offset -= adj;
        std::fprintf(log,
                     "t=%.1f ticks=%d late_avg=%.2fms late_max=%.2fms llegadas_tarde=%d vi_off=%lld adj=%d "
                     "wait_avg=%.1fms work_avg=%.1fms\n",
                     u, g_stats.ticks, avg * 1000.0, g_stats.late_max * 1000.0, g_stats.late_count, g_vi_offset, adj,
                     g_stats.wait_total / g_stats.ticks, g_stats.work_total / g_stats.ticks);
        std::fflush(log);
        g_stats.reset();
        g_last_report = u;
    }
}

void pace_time(const ReplaySample& s) {
    if (!g_pace_start) g_pace_start = Clock::now();
    const double target = s.t;
    const double el = secs(*g_pace_start, Clock::now());
    if (el < target) {
        if (target - el > 0.003) {
            std::this_thread::sleep_for(std::chrono::duration<double>(target - el - 0.003));
        }
        while (secs(*g_pace_start, Clock::now()) < target) {
        }
    }
    const double u = secs(*g_pace_start, Clock::now());
    FILE* log = open_once(g_pace_log, g_pace_log_tried, "qv_pace.log");
    if (!log) return;
    g_stats.ticks++;
    if (target < el) g_stats.late_count++;
    const double late = u - target;
    g_stats.late_sum += late;
    g_stats.late_max = std::max(g_stats.late_max, late);
    if (u - g_last_report >= 1.0) {
        std::fprintf(log, "t=%.1f ticks=%d late_avg=%.2fms late_max=%.2fms llegadas_tarde=%d\n", u, g_stats.ticks,
                     g_stats.late_sum / g_stats.ticks * 1000.0, g_stats.late_max * 1000.0, g_stats.late_count);
        std::fflush(log);
        g_stats.reset();
        g_last_report = u;
    }
}

void record(double t, uint16_t buttons, float x, float y) {
    const char* path = env("QV_RECORD");
    if (!nonempty(path)) return;
    if (!g_record_tried) {
        g_record_tried = true;
        g_record = std::fopen(path, "w");
        if (g_record) {
            std::fprintf(stderr, "[RECORD] grabando input en '%s'\n", path);
        } else {
            std::fprintf(stderr, "[RECORD] ERROR: no se pudo abrir '%s' (ruta invalida o sin permiso)\n", path);
        }
    }
    if (!g_record) return;
    std::fprintf(g_record, "%.4f %llu %04X %.4f %.4f\n", t, static_cast<unsigned long long>(hostos::get_vi_count()),
                 buttons, x, y);
    std::fflush(g_record);
}

}  // namespace input_replay_detail

namespace ir = input_replay_detail;

void replay_next_sample(uint16_t* buttons, float* x, float* y) {
    using namespace input_replay_detail;
    if (!g_samples) g_samples = load_replay_file(env("QV_REPLAY"));
    const auto& samples = *g_samples;
    if (samples.empty()) return;
    const unsigned long long cur = hostos::get_vi_count();
    const bool vi_mode = once(g_mode, "QV_REPLAY_MODE") == "vi";
    const std::string& clock_text = once(g_clock, "QV_REPLAY_CLOCK");
    const bool clock = !clock_text.empty() && clock_text != "0";
    if (g_first) {
        g_first = false;
        const bool sync = once(g_sync, "QV_REPLAY_SYNC") == "vi";
        if (sync && g_has_vi) {
            while (g_index + 1 < samples.size() && samples[g_index].vi < cur) g_index++;
        }
        std::fprintf(stderr,
                     "[REPLAY] modo=%s sync=%d clock=%d muestras=%zu primer_vis=%llu primer_t=%.4f VI_actual=%llu\n",
                     vi_mode ? "vi" : "poll", sync ? 1 : 0, clock ? 1 : 0, samples.size(), sample_vi(samples[0]),
                     samples[0].t, cur);
    }
    if (vi_mode) {
        while (g_index + 1 < samples.size() && sample_vi(samples[g_index + 1]) <= cur) g_index++;
    }
    const size_t j = std::min(g_index, samples.size() - 1);
    hostos::set_replay_sample_index(j);
    if (clock) hostos::sync_replay_clock(samples[j].t);
    const std::string& pace = once(g_pace, "QV_REPLAY_PACE");
    if (g_has_vi && !pace.empty() && pace != "0") {
        if (pace == "vi") {
            pace_vi(samples[j], samples[0], cur);
        } else {
            pace_time(samples[j]);
        }
    }
    *buttons = samples[j].buttons;
    *x = samples[j].x;
    *y = samples[j].y;
    if (env("QV_REPLAYLOG")) {
        if (!g_replay_log) g_replay_log = std::fopen("qv_replay.log", "w");
        if (g_replay_log) {
            std::fprintf(g_replay_log, "%zu %llu %04X %.4f %.4f\n", g_calls, cur, *buttons, *x, *y);
            std::fflush(g_replay_log);
        }
    }
    g_calls++;
    if (!vi_mode && g_index + 1 < samples.size()) g_index++;
}

void replay_or_record(double t, uint16_t* buttons, float* x, float* y) {
    if (ir::nonempty(ir::env("QV_REPLAY"))) {
        replay_next_sample(buttons, x, y);
    } else {
        ir::record(t, *buttons, *x, *y);
    }
}

void run_frame_diagnostics() {
    using namespace input_replay_detail;
    const auto now = Clock::now();
    if (env("QV_DIAG") && open_once(g_tick_log, g_tick_log_tried, "qv_tick.log")) {
        const unsigned long long vi = hostos::get_vi_count();
        const unsigned long long busy = hostos::get_busy_time_ms();
        if (!g_tick_prev) {
            g_tick_prev = g_tick_report = g_tick_origin = now;
        } else {
            const unsigned long long dvi = vi - g_tick_prev_vi;
            g_tick_counts[std::min<unsigned long long>(dvi, 4)]++;
            const double dt = secs(*g_tick_prev, now) * 1000.0;
            g_tick_max_dt = std::max(g_tick_max_dt, dt);
            const unsigned long long dbusy =
                g_tick_prev_busy && busy >= *g_tick_prev_busy ? busy - *g_tick_prev_busy : 0;
            if (dt > 36.0 && open_once(g_slow_log, g_slow_log_tried, "qv_slow.log")) {
                std::fprintf(g_slow_log,
                             "t=%.1f dt=%.1fms dvi=%llu send_dl=%.1fms update_screen=%.1fms guest_busy=%llums "
                             "pending_ext=%llu\n",
                             secs(*g_tick_origin, now), dt, dvi, hostos::get_last_send_dl_ms(),
                             hostos::get_last_update_screen_ms(), dbusy,
                             static_cast<unsigned long long>(hostos::external_queue_size()));
                std::fflush(g_slow_log);
            }
            g_tick_prev = now;
            if (secs(*g_tick_report, now) >= 1.0) {
                const unsigned long long* c = g_tick_counts;
                std::fprintf(g_tick_log, "t=%.1f ticks=%llu d1=%llu d2=%llu d3=%llu d4+=%llu max_dt=%.1fms\n",
                             secs(*g_tick_origin, now), c[1] + c[2] + c[3] + c[4], c[1], c[2], c[3], c[4],
                             g_tick_max_dt);
                std::fflush(g_tick_log);
                for (int i = 1; i < 5; i++) g_tick_counts[i] = 0;
                g_tick_max_dt = 0;
                g_tick_report = now;
            }
        }
        g_tick_prev_vi = vi;
        g_tick_prev_busy = busy;
    }
    if (env("QV_FRAMELOG") && open_once(g_frame_log, g_frame_log_tried, "qv_framelog.log")) {
        const unsigned long long vi = hostos::get_vi_count();
        const unsigned long long busy = hostos::get_busy_time_ms();
        const bool first = !g_frame_origin;
        if (first) g_frame_origin = g_frame_prev = now;
        const unsigned long long dvi = first || vi < g_frame_prev_vi ? 0 : vi - g_frame_prev_vi;
        const unsigned long long dbusy = first || busy < g_frame_prev_busy ? 0 : busy - g_frame_prev_busy;
        std::fprintf(g_frame_log, "%.4f %.1f %llu %llu %llu\n", secs(*g_frame_origin, now),
                     secs(*g_frame_prev, now) * 1e6, vi, dvi, dbusy);
        std::fflush(g_frame_log);
        g_frame_prev = now;
        g_frame_prev_vi = vi;
        g_frame_prev_busy = busy;
    }
}

void reset_input_replay_for_tests() {
    using namespace input_replay_detail;
    for (FILE** f : {&g_record, &g_replay_log, &g_pace_log, &g_tick_log, &g_slow_log, &g_frame_log}) {
        if (*f) std::fclose(*f);
        *f = nullptr;
    }
    g_record_tried = g_pace_log_tried = g_tick_log_tried = g_slow_log_tried = g_frame_log_tried = false;
    g_samples.reset();
    g_has_vi = false;
    g_index = g_calls = 0;
    g_first = true;
    g_mode.reset();
    g_sync.reset();
    g_clock.reset();
    g_pace.reset();
    g_pace_start.reset();
    g_vi_offset = 0;
    g_stats.reset();
    g_last_wall = g_last_report = 0;
    g_tick_prev.reset();
    g_tick_report.reset();
    g_tick_origin.reset();
    g_tick_prev_busy.reset();
    std::fill(std::begin(g_tick_counts), std::end(g_tick_counts), 0ull);
    g_tick_max_dt = 0;
    g_frame_origin.reset();
    g_frame_prev.reset();
}

}  // namespace qv
