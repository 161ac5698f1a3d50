// The game's sound on SDL's queued audio. The game's audio thread hands over
// one buffer per frame; the calls never overlap (the runtime lets one guest
// thread run at a time), and SDL's own thread plays the device queue. Nothing
// here waits for the device: a queue that grew too long loses the new buffer.
#include "qv/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "hostos/platform/platform.h"
#include "qv/port_state.h"
#include "qv/settings.h"

namespace qv {

namespace sdl_audio_detail {

constexpr uint32_t kMinRate = 4000;
constexpr uint32_t kMaxRate = 192000;
constexpr size_t kMaxSamples = 0x40000;
constexpr long kDumpLimit = 4 * 1024 * 1024;
constexpr int kVirtualCapReports = 20;
constexpr int kBufferReports = 40;
constexpr int kDropReports = 10;

using Clock = std::chrono::steady_clock;

// ---- environment ----

const char* env(const char* name) { return hostos::platform::get_env(name); }
bool set_and_not_empty(const char* name) {
    const char* v = env(name);
    return v && *v;
}
bool equals(const char* name, const char* text) {
    const char* v = env(name);
    return v && std::strcmp(v, text) == 0;
}
// A decimal number, or the default when unset or empty.
double number_or(const char* name, double fallback) {
    const char* v = env(name);
    if (!v || !*v) return fallback;
    return std::strtod(v, nullptr);
}

// The settings read once, on the first buffer.
struct OnceSettings {
    bool swap = true;
    bool sync = true;
    double target_ms = 50;
    double maxc = 0.03;
    bool no_clamp = false;
    double speed = 1.0;
    bool diag = false;
};

OnceSettings read_once_settings() {
    OnceSettings s;
    const char* no_swap = env("QV_AUDIO_NO_SWAP");
    s.swap = !(no_swap && *no_swap && std::strcmp(no_swap, "0") != 0);
    s.sync = !equals("QV_AI_SYNC", "0");
    s.target_ms = number_or("QV_AI_TARGET_MS", 50);
    s.maxc = number_or("QV_AI_MAXC", 0.03);
    const char* no_clamp = env("QV_AI_NOCLAMP");
    s.no_clamp = no_clamp && *no_clamp && std::strcmp(no_clamp, "0") != 0;
    const char* speed = env("QV_AI_SPEED");
    s.speed = speed ? std::strtod(speed, nullptr) : 1.0;
    s.diag = env("QV_DIAG") != nullptr;
    return s;
}

// ---- state ----

// The per-second statistics of QV_DIAG.
struct Statistics {
    bool started = false;
    Clock::time_point start;
    double last_report = -1;
    uint64_t calls = 0, samples = 0;
    uint64_t calls_then = 0, samples_then = 0, drops_then = 0;
};

struct Dump {
    bool tried = false;
    FILE* file = nullptr;
    long written = 0;
};

struct State {
    SDL_AudioDeviceID device = 0;
    double virtual_frames = 0;
    Clock::time_point last_drain = Clock::now();
    std::vector<int16_t> buffer;  // the buffer on its way out, reused
    AudioResampler resampler;
    float crossfeed_a = 0, crossfeed_b = 0;
    bool settings_read = false;
    OnceSettings settings;
    Dump dump;
    Statistics stats;
    int virtual_cap_reports = 0;
    int buffer_reports = 0;
    int drop_reports = 0;
    uint64_t report_calls = 0;
};

// One lock for the callbacks, so that a test or a second caller can never tear
// the state; the runtime's calls do not overlap, so it is never contended.
std::mutex g_mutex;
State g_state;
// Read by the menu-cue mixer from inside queue_samples, so without the lock.
std::atomic<uint32_t> g_output_rate{44100};
std::atomic<uint32_t> g_open_rate{0};
std::atomic<uint64_t> g_drops{0};
std::atomic<AudioMixer> g_mixer{nullptr};

const OnceSettings& settings() {
    if (!g_state.settings_read) {
        g_state.settings = read_once_settings();
        g_state.settings_read = true;
    }
    return g_state.settings;
}

bool rate_ok(uint32_t rate) { return rate >= kMinRate && rate <= kMaxRate; }

void drain_virtual_queue() {
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - g_state.last_drain).count();
    g_state.last_drain = now;
    g_state.virtual_frames -= g_output_rate.load() * dt * settings().speed;
    if (g_state.virtual_frames < 0) g_state.virtual_frames = 0;
}

bool open_device_locked(uint32_t rate) {
    if (g_state.device) SDL_CloseAudioDevice(g_state.device);
    g_state.device = 0;
    g_open_rate = 0;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;
    SDL_AudioSpec have;
    std::memset(&have, 0, sizeof have);
    // The samples are made at the requested rate, so SDL converts to whatever
    // the hardware runs at: a device left at its own rate would play them at
    // the wrong speed and pitch, and its queue would grow or starve.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        std::fprintf(stderr, "No audio device could be found: %s\n", SDL_GetError());
        return false;
    }
    g_state.device = device;
    g_open_rate = rate;
    SDL_PauseAudioDevice(device, 0);
    std::fprintf(stderr, "Audio device: pedido %u Hz; obtenido %d Hz, %d ch\n", rate, have.freq, have.channels);
    return true;
}

// Rounded half away from zero and saturated, in double precision.
int16_t round_saturate(double x) {
    if (x >= 32767.0) return 32767;
    const double y = std::max(x, -32768.0);
    return static_cast<int16_t>(y >= 0 ? std::trunc(y + 0.5) : std::trunc(y - 0.5));
}

// Truncated toward zero and saturated, in single precision.
int16_t saturate(float x) {
    if (x > 32767.0f) return 32767;
    if (x < -32768.0f) return -32768;
    return static_cast<int16_t>(x);
}

void dump_buffer(const int16_t* frames, size_t count) {
    const char* path = env("QV_AUDIODUMP");
    if (!path || !*path) return;
    Dump& d = g_state.dump;
    if (!d.tried) {
        d.tried = true;
        d.file = std::fopen(path, "wb");
        if (d.file) std::fprintf(stderr, "[AUD] dump en %s\n", path);
    }
    if (!d.file || d.written >= kDumpLimit) return;
    d.written += static_cast<long>(std::fwrite(frames, sizeof(int16_t), count, d.file) * sizeof(int16_t));
    std::fflush(d.file);
}

void write_statistics(size_t count) {
    Statistics& s = g_state.stats;
    s.calls++;
    s.samples += count;
    const auto now = Clock::now();
    if (!s.started) {
        s.started = true;
        s.start = now;
    }
    const double t = std::chrono::duration<double>(now - s.start).count();
    const uint64_t drops = g_drops.load();
    if (s.last_report < 0) {
        s.last_report = t;
        s.calls_then = 0;
        s.samples_then = 0;
        s.drops_then = drops;
        return;
    }
    const double dt = t - s.last_report;
    if (dt < 1.0) return;
    const uint32_t rate = g_output_rate.load();
    const size_t queued = SDL_GetQueuedAudioSize(g_state.device) / 4;
    const size_t reported = std::min<size_t>(queued, rate / 60);
    if (FILE* f = std::fopen("qv_audio.log", "a")) {
        std::fprintf(f, "t=%.2f calls/s=%.1f frames/s=%.0f queued=%zu reported=%zu drops/s=%.1f rate=%u dev=%u\n", t,
                     static_cast<double>(s.calls - s.calls_then) / dt,
                     static_cast<double>(s.samples - s.samples_then) * 0.5 / dt, queued, reported,
                     static_cast<double>(drops - s.drops_then) / dt, rate, g_open_rate.load());
        std::fclose(f);
    }
    s.calls_then = s.calls;
    s.samples_then = s.samples;
    s.drops_then = drops;
    s.last_report = t;
}

}  // namespace sdl_audio_detail

namespace sa = sdl_audio_detail;

// ---- arithmetic ----

size_t AudioResampler::run(const int16_t* frames, size_t n, double step) {
    const size_t capacity = 2 * n + 4;
    if (out_.size() < 2 * capacity) out_.resize(2 * capacity);
    size_t k = 0;
    for (size_t j = 0; j < n; j++) {
        const int16_t left = frames[2 * j], right = frames[2 * j + 1];
        while (phase_ < 1.0 && k < capacity) {
            out_[2 * k] = sa::round_saturate(previous_[0] + (left - previous_[0]) * phase_);
            out_[2 * k + 1] = sa::round_saturate(previous_[1] + (right - previous_[1]) * phase_);
            phase_ += step;
            k++;
        }
        previous_[0] = left;
        previous_[1] = right;
        phase_ -= 1.0;
    }
    return k;
}

double audio_rate_step(uint32_t queued_bytes, uint32_t rate, double target_ms, double maxc) {
    const double target = rate * target_ms / 1000.0;
    double error = target > 0 ? (queued_bytes * 0.25 - target) / target : 0.0;
    error = std::clamp(error, -1.0, 1.0);
    return 1.0 + maxc * error;
}

uint32_t audio_drop_limit(uint32_t rate, double max_ms) {
    // The limit is an int; a negative one compares as a huge unsigned one, so
    // nothing is dropped. Values beyond an int's range stop at its ends.
    const double limit = std::trunc(rate * 4.0 * max_ms / 1000.0);
    int bytes = 0;
    if (limit >= static_cast<double>(std::numeric_limits<int>::max())) {
        bytes = std::numeric_limits<int>::max();
    } else if (limit <= static_cast<double>(std::numeric_limits<int>::min())) {
        bytes = std::numeric_limits<int>::min();
    } else if (limit == limit) {
        bytes = static_cast<int>(limit);
    }
    return static_cast<uint32_t>(bytes);
}

void apply_audio_effects(int16_t* frames, size_t count) {
    const int volume = shared_audio_volume();
    const int mode = shared_audio_output_mode();
    if ((volume == 100 && mode == 0) || count < 2) return;
    const float v = static_cast<float>(volume) / 100.0f;
    float& a = sa::g_state.crossfeed_a;
    float& b = sa::g_state.crossfeed_b;
    for (size_t f = 0; f < count / 2; f++) {
        const float left = frames[2 * f], right = frames[2 * f + 1];
        float out_left, out_right;
        if (mode == 1) {
            out_left = out_right = v * ((left + right) * 0.5f);
        } else if (mode == 2) {
            a = a + (right - a) * 0.12f;
            b = b + (left - b) * 0.12f;
            out_left = v * (left + 0.35f * a);
            out_right = v * (right + 0.35f * b);
        } else {
            out_left = v * left;
            out_right = v * right;
        }
        frames[2 * f] = sa::saturate(out_left);
        frames[2 * f + 1] = sa::saturate(out_right);
    }
}

// ---- start-up ----

void init_audio() {
    get_audio_settings();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Aviso: audio SDL no inicializado (%s); el juego correra sin sonido\n", SDL_GetError());
        return;
    }
    std::printf("SDL Audio Driver: %s\n", SDL_GetCurrentAudioDriver());
    std::fflush(stdout);
}

bool open_audio(uint32_t rate) {
    std::lock_guard lock(sa::g_mutex);
    if (sa::set_and_not_empty("QV_NOAUDIO")) {
        std::fprintf(stderr, "QV_NOAUDIO=1: audio virtual (sin dispositivo)\n");
        return true;
    }
    if (!sa::rate_ok(rate)) {
        rate = sa::g_output_rate.load();
    } else {
        sa::g_output_rate = rate;
    }
    return sa::open_device_locked(rate);
}

bool open_audio_device(uint32_t rate) {
    std::lock_guard lock(sa::g_mutex);
    return sa::open_device_locked(rate);
}

// ---- callbacks ----

void set_frequency(uint32_t rate) {
    if (!sa::rate_ok(rate)) {
        std::fprintf(stderr, "[AUD] set_frequency ignorado: %u Hz\n", rate);
        return;
    }
    std::lock_guard lock(sa::g_mutex);
    if (rate == sa::g_output_rate.load()) return;
    sa::g_output_rate = rate;
    if (sa::g_state.device && sa::g_open_rate.load() != rate) sa::open_device_locked(rate);
}

void queue_samples(int16_t* samples, size_t count) {
    count_audio_queue();
    std::lock_guard lock(sa::g_mutex);
    sa::State& st = sa::g_state;
    const sa::OnceSettings& s = sa::settings();
    const uint32_t rate = sa::g_output_rate.load();

    if (!st.device) {
        sa::drain_virtual_queue();
        st.virtual_frames += static_cast<double>(count) * 0.5;
        if (!s.no_clamp) {
            const double limit = rate / 60.0;
            if (st.virtual_frames > limit) {
                if (sa::env("QV_VERBOSE") && st.virtual_cap_reports < sa::kVirtualCapReports) {
                    st.virtual_cap_reports++;
                    std::fprintf(stderr, "[AI ] cola virtual acotada: %.0f -> %.0f frames\n", st.virtual_frames, limit);
                }
                st.virtual_frames = limit;
            }
        }
        return;
    }

    const bool audiolog = sa::set_and_not_empty("QV_AUDIOLOG");
    if (count == 0 || count > sa::kMaxSamples) {
        if (audiolog) std::fprintf(stderr, "[AUD] queue_samples ignorado: count=%zu\n", count);
        return;
    }

    // The game writes a frame as one word with the left sample in its high
    // half; guest words are host-order words, so the right sample comes first.
    if (st.buffer.size() < count) st.buffer.resize(count);
    int16_t* out = st.buffer.data();
    if (s.swap) {
        for (size_t i = 0; i + 1 < count; i += 2) {
            out[i] = samples[i + 1];
            out[i + 1] = samples[i];
        }
        if (count % 2) out[count - 1] = samples[count - 1];
    } else {
        std::memcpy(out, samples, count * sizeof(int16_t));
    }
    if (AudioMixer mixer = sa::g_mixer.load()) mixer(out, count);
    apply_audio_effects(out, count);
    sa::dump_buffer(out, count);

    if (audiolog && st.buffer_reports < sa::kBufferReports) {
        st.buffer_reports++;
        std::fprintf(stderr, "[AUD] count=%zu bytes=%zu rate=%u device=%u\n", count, count * 2, rate,
                     sa::g_open_rate.load());
    }

    const uint32_t queued = SDL_GetQueuedAudioSize(st.device);
    if (queued > audio_drop_limit(rate, sa::number_or("QV_AI_MAX_MS", 150))) {
        sa::g_drops.fetch_add(1);
        if (audiolog && st.drop_reports < sa::kDropReports) {
            st.drop_reports++;
            std::fprintf(stderr, "[AUD] cola llena (%u bytes): se descarta buffer\n", queued);
        }
        return;
    }

    if (s.sync) {
        const double step = audio_rate_step(SDL_GetQueuedAudioSize(st.device), rate, s.target_ms, s.maxc);
        const size_t frames = st.resampler.run(out, count / 2, step);
        if (frames > 0) {
            SDL_QueueAudio(st.device, st.resampler.output().data(), static_cast<Uint32>(frames * 4));
        }
    } else {
        SDL_QueueAudio(st.device, out, static_cast<Uint32>(count * 2));
    }

    if (s.diag) sa::write_statistics(count);
}

size_t get_audio_frames_remaining() {
    std::lock_guard lock(sa::g_mutex);
    sa::State& st = sa::g_state;
    if (!st.device) {
        sa::drain_virtual_queue();
        return static_cast<size_t>(st.virtual_frames);
    }
    const size_t frames = SDL_GetQueuedAudioSize(st.device) / 4;
    const bool whole = sa::equals("QV_AI_QUEUE_REPORT", "full") || !sa::equals("QV_AI_REPORT_SDL", "0");
    const size_t cap = whole ? std::numeric_limits<size_t>::max() : sa::g_output_rate.load() / 60;
    const size_t result = std::min(frames, cap);
    if (sa::set_and_not_empty("QV_AUDIOLOG") && st.report_calls++ % 64 == 0) {
        std::fprintf(stderr, "[AUDQ] queued=%zu reported=%zu cap=%zu\n", frames, result, cap);
    }
    return result;
}

// ---- for the rest of the port ----

uint32_t audio_output_rate() {
    const uint32_t open = sa::g_open_rate.load();
    return open ? open : sa::g_output_rate.load();
}

uint64_t queue_samples_calls() { return get_audio_queue_count(); }
uint64_t audio_dropped_buffers() { return sa::g_drops.load(); }

void set_audio_mixer(AudioMixer mixer) { sa::g_mixer = mixer; }

void reset_audio_for_tests() {
    std::lock_guard lock(sa::g_mutex);
    if (sa::g_state.device) SDL_CloseAudioDevice(sa::g_state.device);
    if (sa::g_state.dump.file) std::fclose(sa::g_state.dump.file);
    sa::g_state = {};
    sa::g_output_rate = 44100;
    sa::g_open_rate = 0;
    sa::g_drops = 0;
    sa::g_mixer = nullptr;
}

uint32_t audio_device_for_tests() {
    std::lock_guard lock(sa::g_mutex);
    return sa::g_state.device;
}

}  // namespace qv
