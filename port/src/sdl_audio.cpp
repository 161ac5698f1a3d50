// Sound output on SDL's queued audio (16-bit stereo).
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "hostos/platform/platform.h"
#include "qv/host_io.h"
#include "qv/input.h"
#include "qv/port_state.h"

namespace qv {

namespace sdl_audio_detail {

std::mutex g_mutex;
SDL_AudioDeviceID g_device = 0;
bool g_virtual = false;  // QV_NOAUDIO: time kept by a clock instead of a device
uint32_t g_rate = 48000;
// The virtual device's queue: frames queued, drained at the rate in real time.
double g_virtual_frames = 0;
std::chrono::steady_clock::time_point g_virtual_time;

bool rate_ok(uint32_t rate) { return rate >= 4000 && rate <= 192000; }

void drain_virtual() {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - g_virtual_time).count();
    g_virtual_time = now;
    g_virtual_frames -= elapsed * g_rate;
    if (g_virtual_frames < 0) g_virtual_frames = 0;
}

bool open_device_locked(uint32_t rate) {
    if (g_device) SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!g_device) {
        std::fprintf(stderr, "Aviso: no se pudo abrir el dispositivo de audio (%s)\n", SDL_GetError());
        return false;
    }
    g_rate = rate;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

}  // namespace sdl_audio_detail

void init_sdl_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::printf("Aviso: audio SDL no inicializado (%s); el juego correra sin sonido\n", SDL_GetError());
        return;
    }
    std::printf("SDL Audio Driver: %s\n", SDL_GetCurrentAudioDriver());
}

bool open_audio_device(uint32_t rate) {
    using namespace sdl_audio_detail;
    std::lock_guard lock(g_mutex);
    if (const char* off = hostos::platform::get_env("QV_NOAUDIO"); off && *off) {
        std::printf("QV_NOAUDIO=1: audio virtual (sin dispositivo)\n");
        g_virtual = true;
        g_virtual_time = std::chrono::steady_clock::now();
        if (rate_ok(rate)) g_rate = rate;
        return true;
    }
    if (!rate_ok(rate)) rate = g_rate;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return false;
    return open_device_locked(rate);
}

void queue_samples(int16_t* samples, size_t sample_count) {
    using namespace sdl_audio_detail;
    count_audio_queue();
    std::lock_guard lock(g_mutex);
    if (g_virtual) {
        drain_virtual();
        g_virtual_frames += static_cast<double>(sample_count) / 2;
        return;
    }
    if (!g_device) return;
    // The menu cues are mixed into a copy, never into the game's buffer.
    static thread_local std::vector<int16_t> out;
    out.assign(samples, samples + sample_count);
    mix_menu_sounds(out.data(), out.size());
    SDL_QueueAudio(g_device, out.data(), static_cast<Uint32>(sample_count * sizeof(int16_t)));
}

uint32_t get_output_sample_rate() {
    using namespace sdl_audio_detail;
    std::lock_guard lock(g_mutex);
    return g_rate;
}

size_t get_audio_frames_remaining() {
    using namespace sdl_audio_detail;
    std::lock_guard lock(g_mutex);
    size_t frames = 0;
    if (g_virtual) {
        drain_virtual();
        frames = static_cast<size_t>(g_virtual_frames);
    } else if (g_device) {
        frames = SDL_GetQueuedAudioSize(g_device) / 4;
    }
    const char* sdl_report = hostos::platform::get_env("QV_AI_REPORT_SDL");
    const char* queue_report = hostos::platform::get_env("QV_AI_QUEUE_REPORT");
    const bool capped =
        sdl_report && std::strcmp(sdl_report, "0") == 0 && !(queue_report && std::strcmp(queue_report, "full") == 0);
    if (capped && frames > g_rate / 60) frames = g_rate / 60;
    return frames;
}

void set_frequency(uint32_t rate) {
    using namespace sdl_audio_detail;
    if (!rate_ok(rate)) {
        std::fprintf(stderr, "[AUD] set_frequency ignorado: %u Hz\n", rate);
        return;
    }
    std::lock_guard lock(g_mutex);
    if (rate == g_rate) return;
    if (g_virtual || !g_device) {
        g_rate = rate;
        return;
    }
    open_device_locked(rate);
}

void prepare_menu_sounds() {
    set_menu_sound_rate_source(get_output_sample_rate);
    load_menu_sounds();
}

}  // namespace qv
