// The port's menu sound cues: six 48 kHz stereo 16-bit WAV files, mixed into
// the game's outgoing samples.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "dirura/log.h"
#include "qv/data_folder.h"
#include "qv/input.h"

namespace qv {

namespace menu_sounds_detail {

constexpr const char* kFiles[6] = {"menu-move.wav",      "menu-accept.wav",  "menu-back.wav",
                                   "torvex-correct.wav", "torvex-error.wav", "torvex-unlock.wav"};

struct Voice {
    const std::vector<int16_t>* cue;
    double position;  // in frames
};

std::mutex g_mutex;
bool g_loaded = false;
std::vector<int16_t> g_cues[6];  // interleaved left, right
std::vector<Voice> g_voices;
uint32_t (*g_rate_source)() = nullptr;

}  // namespace menu_sounds_detail

namespace ms = menu_sounds_detail;

void set_menu_sound_rate_source(uint32_t (*get_output_sample_rate)()) { ms::g_rate_source = get_output_sample_rate; }

void load_menu_sounds() {
    {
        std::lock_guard lock(ms::g_mutex);
        if (ms::g_loaded) return;
        ms::g_loaded = true;
    }
    const auto folder = get_data_folder() / "assets" / "sounds";
    std::vector<int16_t> cues[6];
    for (int i = 0; i < 6; i++) {
        const std::string path = (folder / ms::kFiles[i]).string();
        SDL_AudioSpec format;
        Uint8* data = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1, &format, &data, &length)) {
            log_printf("[sfx] no se pudo cargar '%s': %s\n", path.c_str(), SDL_GetError());
            continue;
        }
        if (format.freq == 48000 && format.channels == 2 && format.format == AUDIO_S16LSB) {
            cues[i].resize(length / 4 * 2);
            std::memcpy(cues[i].data(), data, cues[i].size() * sizeof(int16_t));
        } else {
            log_printf("[sfx] '%s' formato inesperado (freq=%d ch=%d fmt=0x%X)\n", ms::kFiles[i], format.freq,
                       format.channels, format.format);
        }
        SDL_FreeWAV(data);
    }
    log_printf("[sfx] listo: move=%zuB accept=%zuB back=%zuB torvex=%zu/%zu/%zuB\n", cues[0].size() * 2,
               cues[1].size() * 2, cues[2].size() * 2, cues[3].size() * 2, cues[4].size() * 2, cues[5].size() * 2);
    std::lock_guard lock(ms::g_mutex);
    for (int i = 0; i < 6; i++) ms::g_cues[i] = std::move(cues[i]);
}

void play_menu_sound(int index) {
    if (config_get_value("audio", "menusfx", "si") != "si") return;
    load_menu_sounds();
    if (static_cast<unsigned>(index) > 5) return;
    std::lock_guard lock(ms::g_mutex);
    if (ms::g_cues[index].empty()) return;
    ms::g_voices.push_back({&ms::g_cues[index], 0.0});
}

void mix_menu_sounds(int16_t* buffer, uint64_t count) {
    std::lock_guard lock(ms::g_mutex);
    if (!ms::g_loaded) return;
    const uint32_t rate = ms::g_rate_source ? ms::g_rate_source() : 48000;
    const double step = 48000.0 / rate;
    for (uint64_t f = 0; f < count / 2; f++) {
        for (auto it = ms::g_voices.begin(); it != ms::g_voices.end();) {
            const std::vector<int16_t>& cue = *it->cue;
            const double p = std::trunc(it->position);
            if (!(p < static_cast<double>(cue.size() / 2))) {
                it = ms::g_voices.erase(it);
                continue;
            }
            const auto frame = static_cast<size_t>(p);
            for (int ch = 0; ch < 2; ch++) {
                int16_t& out = buffer[2 * f + static_cast<uint64_t>(ch)];
                out = static_cast<int16_t>(std::clamp(out + cue[2 * frame + static_cast<size_t>(ch)], -32768, 32767));
            }
            it->position += step;
            ++it;
        }
    }
}

void reset_menu_sounds_for_tests() {
    std::lock_guard lock(ms::g_mutex);
    ms::g_loaded = false;
    for (auto& cue : ms::g_cues) cue.clear();
    ms::g_voices.clear();
    ms::g_rate_source = nullptr;
}

}  // namespace qv
