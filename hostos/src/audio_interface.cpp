// The audio interface: buffers go straight to the host's output, and a
// two-entry model of the AI's DMA FIFO answers the queued length.
//
// The model is shared by the game's audio thread (set_next_buffer,
// get_length) and the VI Thread (the completion test), so one mutex guards it.
#include "hostos/audio_interface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "dirura/memory.h"
#include "env.h"
#include "hostos/callbacks.h"

namespace hostos {

namespace ai_state {

struct Buffer {
    int16_t* samples = nullptr;
    uint32_t sample_count = 0;  // 16-bit samples, both channels
};

std::mutex mutex;
Buffer current;
double current_start = 0;
bool playing = false;
Buffer pending;
bool has_pending = false;
bool completed = false;

std::atomic<uint32_t> output_rate{48000};
std::function<double()> test_clock;
ReportCap replace_reports(10);
ReportCap ignored_reports(20);
uint64_t get_length_calls = 0;

constexpr uint32_t kGuestDacRate = 0xA4500004;

double ai_now() {
    if (test_clock) return test_clock();
    static const auto first = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
}

double trace_ms() {
    static const auto first = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
}

bool fifo_mode() {
    static const bool on = [] {
        const bool fifo = !env::equals("QV_AI_FIFO", "0");
        std::fprintf(stderr, "[AI ] FIFO del AI %s (QV_AI_FIFO=%s)\n",
                     fifo ? "activo: longitud/DMA + evento al completar" : "desactivado (comportamiento antiguo)",
                     fifo ? "1" : "0");
        return fifo;
    }();
    return on;
}

double duration_of(const Buffer& b) {
    const uint32_t rate = output_rate.load();
    return rate ? b.sample_count * 0.5 / rate : 0.0;
}

void start_buffer(const Buffer& b, double now) {
    current = b;
    current_start = now;
    playing = true;
    if (env::is_set("QV_AUDIOLOG")) std::fprintf(stderr, "[AIF] t=%.3f start frames=%u\n", now, b.sample_count / 2);
}

// Advances the model to `now`; caller holds the mutex.
void pump(double now) {
    for (int pass = 0; pass < 8; pass++) {
        if (playing) {
            if (duration_of(current) > (now - current_start) + 1e-9) return;
            completed = true;
            if (has_pending) {
                const double end = current_start + duration_of(current);
                has_pending = false;
                start_buffer(pending, end);  // it follows the one before it without a gap
                continue;
            }
            playing = false;
            return;
        }
        if (has_pending) {
            has_pending = false;
            start_buffer(pending, now);
            completed = true;
            continue;
        }
        return;
    }
}

}  // namespace ai_state

namespace ai = ai_state;

void ai_set_frequency(uint32_t freq) {
    if (auto set = audio_callbacks().set_frequency) set(freq);
    ai::output_rate.store(freq);
}

uint32_t ai_output_rate() { return ai::output_rate.load(); }

uint32_t ai_get_length(uint8_t* rdram) {
    (void)rdram;
    uint32_t result = 0;
    const uint32_t rate = ai::output_rate.load();
    if (ai::fifo_mode()) {
        static const bool report_sdl = !env::equals("QV_AI_REPORT_SDL", "0");
        static const long long headroom_ms = env::integer("QV_AI_HEADROOM_MS", 30);
        static const long long len_offset = env::integer("QV_AI_LEN_OFFSET", 0);
        std::lock_guard lock(ai::mutex);
        const double now = ai::ai_now();
        ai::pump(now);
        if (report_sdl) {
            auto remaining = audio_callbacks().get_frames_remaining;
            const long long queued = remaining ? static_cast<long long>(remaining()) : 0;
            const long long headroom = headroom_ms * rate / 1000;
            result = queued > headroom ? static_cast<uint32_t>(4 * (queued - headroom)) : 0;
        } else if (ai::playing) {
            const double left = std::max(0.0, ai::duration_of(ai::current) - (now - ai::current_start));
            long long frames = std::llround(rate * left) + len_offset;
            if (frames < 0) frames = 0;
            result = static_cast<uint32_t>(4 * frames);
        }
    } else {
        auto remaining = audio_callbacks().get_frames_remaining;
        const uint32_t bytes = remaining ? static_cast<uint32_t>(4 * remaining()) : 100;
        const uint32_t frame = rate / 60;
        result = bytes > frame ? bytes - frame : 0;
    }
    if (env::verbose()) {
        std::lock_guard lock(ai::mutex);
        const uint64_t n = ++ai::get_length_calls;
        if (n % 64 == 0) {
            std::fprintf(stderr, "[AI ] t=%.0f get_length -> %u (n=%llu)\n", ai::trace_ms(), result,
                         static_cast<unsigned long long>(n));
        }
    }
    return result;
}

int32_t ai_set_next_buffer(uint8_t* rdram, uint32_t buffer, int32_t bytes) {
    const uint32_t dac = dirura::mem_u32(rdram, ai::kGuestDacRate);
    uint32_t rate;
    if (dac == 0 || dac == 0xFFFFFFFF) {
        const long long r = env::integer("QV_AI_RATE", 0);
        rate = r > 0 ? static_cast<uint32_t>(r) : 43200;
    } else {
        rate = static_cast<uint32_t>(std::llround(48681812.0 / (static_cast<double>(dac) + 1.0)));
    }
    if (rate != ai::output_rate.load() && rate >= 4000 && rate <= 192000) {
        std::fprintf(stderr, "[AI ] AI rate: dacrate=%u -> %u Hz\n", dac, rate);
        ai_set_frequency(rate);
    }
    if (bytes < 0 || bytes > 0x200000) {
        if (ai::ignored_reports.take()) {
            std::fprintf(stderr, "[AI ] set_next IGNORADO ptr=%08X bytes=%d (wrap del juego)\n", buffer, bytes);
        }
        return 0;
    }
    if (env::verbose()) {
        std::fprintf(stderr, "[AI ] t=%.0f set_next ptr=%08X bytes=%u rem=%u\n", ai::trace_ms(), buffer,
                     static_cast<uint32_t>(bytes), ai_get_length(rdram));
    }
    auto* samples = reinterpret_cast<int16_t*>(rdram + dirura::guest_offset(buffer));
    auto queue = audio_callbacks().queue_samples;
    if (!ai::fifo_mode()) {
        if (bytes >= 2 && queue) queue(samples, static_cast<size_t>(bytes) / 2);
        return 0;
    }
    if (bytes < 2) return 0;
    std::lock_guard lock(ai::mutex);
    const double now = ai::ai_now();
    if (env::is_set("QV_AUDIOLOG")) {
        const double left = ai::playing ? std::max(0.0, ai::duration_of(ai::current) - (now - ai::current_start)) : 0.0;
        std::fprintf(stderr, "[AIF] t=%.3f submit frames=%u (rem=%u cur=%d pend=%d)\n", now,
                     static_cast<uint32_t>(bytes) / 4, static_cast<uint32_t>(left * ai::output_rate.load()),
                     ai::playing ? 1 : 0, ai::has_pending ? 1 : 0);
    }
    if (queue) queue(samples, static_cast<size_t>(bytes) / 2);
    const ai::Buffer b{samples, static_cast<uint32_t>(bytes) / 2};
    if (!ai::playing) {
        ai::start_buffer(b, now);
    } else {
        if (ai::has_pending && ai::replace_reports.take()) {
            std::fprintf(stderr, "[AI ] FIFO lleno: se reemplaza el buffer pendiente\n");
        }
        ai::pending = b;
        ai::has_pending = true;
    }
    return 0;
}

bool ai_take_completion() {
    if (!ai::fifo_mode()) return true;
    std::lock_guard lock(ai::mutex);
    ai::pump(ai::ai_now());
    const bool done = ai::completed;
    ai::completed = false;
    return done;
}

void set_ai_clock_for_tests(std::function<double()> clock) {
    std::lock_guard lock(ai::mutex);
    ai::test_clock = std::move(clock);
}

void reset_audio_interface_for_tests() {
    std::lock_guard lock(ai::mutex);
    ai::current = {};
    ai::pending = {};
    ai::playing = ai::has_pending = ai::completed = false;
    ai::current_start = 0;
    ai::output_rate.store(48000);
    ai::replace_reports.reset();
    ai::ignored_reports.reset();
}

}  // namespace hostos
