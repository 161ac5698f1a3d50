// The [audio], [extras], [video] and [input] records: read from config.ini on
// first use, kept for the run, changed by setters that save their section and
// log the change. Each record has its own lock; nothing else is held while a
// section is written.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "qv/settings.h"

namespace qv {

namespace settings_detail {

template <typename Record>
struct Guarded {
    std::mutex mutex;
    // Held from the copy of the record to the end of its section's rewrite, so
    // that two saves cannot write their copies in the wrong order.
    std::mutex save_mutex;
    Record record;
    bool loaded = false;
};

Guarded<AudioSettings>& audio() {
    static Guarded<AudioSettings> g;
    return g;
}
Guarded<ExtrasSettings>& extras() {
    static Guarded<ExtrasSettings> g;
    return g;
}
Guarded<VideoSettings>& video() {
    static Guarded<VideoSettings> g;
    return g;
}
// The [input] vibration value, read under a plain "loaded" mark.
struct InputValue {
    std::mutex mutex;
    std::string record = "no";
    bool loaded = false;
};
InputValue& input() {
    static InputValue g;
    return g;
}

std::atomic<int> g_volume{100};
std::atomic<int> g_output_mode{0};

const char* flag(bool on) { return on ? "si" : "no"; }

int clamp_volume(int volume) { return std::clamp(volume, 0, 100); }

// The record under its lock, loaded on first use.
template <typename Record, typename Load>
Record& loaded(Guarded<Record>& g, Load load) {
    if (!g.loaded) {
        load(g.record);
        g.loaded = true;
    }
    return g.record;
}

AudioSettings& audio_record() { return loaded(audio(), load_audio_settings); }
ExtrasSettings& extras_record() { return loaded(extras(), load_extras_settings); }
VideoSettings& video_record() { return loaded(video(), load_video_settings); }

// Sets one extras flag, saves the section, logs "<line> -> si/no".
void set_extra(std::string ExtrasSettings::*field, bool on, const char* label) {
    {
        std::lock_guard lock(extras().mutex);
        extras_record().*field = flag(on);
    }
    save_extras_settings();
    std::fprintf(stderr, "[EXTRAS] %s -> %s\n", label, flag(on));
}

}  // namespace settings_detail

namespace sd = settings_detail;

int audio_output_mode(const std::string& output) {
    if (output == "mono") return 1;
    if (output == "auriculares" || output == "headphones" || output == "crossfeed") return 2;
    return 0;
}

double aspect_ratio_of(const std::string& aspect) {
    if (aspect == "4:3") return 4.0 / 3.0;
    if (aspect == "16:9") return 16.0 / 9.0;
    if (aspect == "16:10") return 1.6;
    if (aspect == "21:9") return 7.0 / 3.0;
    if (aspect.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(aspect.c_str(), &end);
    return end != nullptr && *end == '\0' && value > 0.0 ? value : 0.0;
}

void load_audio_settings(AudioSettings& record) {
    record = AudioSettings{};
    read_config_section("[audio]", [&](const std::string& key, const std::string& value) {
        if (key == "volumen" || key == "volume") {
            record.volume = sd::clamp_volume(std::atoi(value.c_str()));
        } else if (key == "salida" || key == "output") {
            record.output = value;
        } else if (key == "menusfx") {
            record.menusfx = value;
        }
    });
}

void load_extras_settings(ExtrasSettings& record) {
    record = ExtrasSettings{};
    struct Key {
        const char* name;
        std::string ExtrasSettings::*field;
    };
    static const Key keys[] = {
        {"original_logos", &ExtrasSettings::original_logos},
        {"logos_originales", &ExtrasSettings::original_logos},
        {"persist", &ExtrasSettings::persist},
        {"mantener", &ExtrasSettings::persist},
        {"ostrel", &ExtrasSettings::ostrel},
        {"modo_ostrel", &ExtrasSettings::ostrel},
        {"advantage", &ExtrasSettings::advantage},
        {"ventaja", &ExtrasSettings::advantage},
        {"infinite_power", &ExtrasSettings::infinite_power},
        {"poder_infinito", &ExtrasSettings::infinite_power},
        {"infinite_stamina", &ExtrasSettings::infinite_stamina},
        {"resis_infinita", &ExtrasSettings::infinite_stamina},
        {"debug_levels", &ExtrasSettings::debug_levels},
        {"debug_niveles", &ExtrasSettings::debug_levels},
    };
    read_config_section("[extras]", [&](const std::string& key, const std::string& value) {
        for (const Key& k : keys) {
            if (key == k.name) record.*k.field = value;
        }
    });
}

void load_video_settings(VideoSettings& record) {
    record = VideoSettings{};
    struct Text {
        const char* name;
        std::string VideoSettings::*field;
    };
    static const Text texts[] = {
        {"wm", &VideoSettings::wm},
        {"res", &VideoSettings::res},
        {"msaa", &VideoSettings::msaa},
        {"vsync", &VideoSettings::vsync},
        {"fps", &VideoSettings::fps},
        {"showfps", &VideoSettings::showfps},
        {"developer", &VideoSettings::developer},
    };
    struct Number {
        const char* name;
        int32_t VideoSettings::*field;
    };
    static const Number numbers[] = {
        {"win_w", &VideoSettings::win_w},
        {"win_h", &VideoSettings::win_h},
        {"win_x", &VideoSettings::win_x},
        {"win_y", &VideoSettings::win_y},
    };
    read_config_section("[video]", [&](const std::string& key, const std::string& value) {
        if (key == "aspect") {
            record.aspect = value;
            record.aspect_ratio = aspect_ratio_of(value);
            return;
        }
        for (const Text& t : texts) {
            if (key == t.name) record.*t.field = value;
        }
        for (const Number& n : numbers) {
            if (key == n.name) record.*n.field = std::atoi(value.c_str());
        }
    });
}

AudioSettings get_audio_settings() {
    AudioSettings copy;
    {
        std::lock_guard lock(sd::audio().mutex);
        copy = sd::audio_record();
        sd::g_volume.store(copy.volume);
        sd::g_output_mode.store(audio_output_mode(copy.output));
    }
    std::fprintf(stderr, "[AUDIO] volumen=%d%% salida=%s\n", copy.volume, copy.output.c_str());
    return copy;
}

ExtrasSettings get_extras_settings() {
    std::lock_guard lock(sd::extras().mutex);
    return sd::extras_record();
}

VideoSettings get_video_settings() {
    std::lock_guard lock(sd::video().mutex);
    return sd::video_record();
}

void update_video_settings(const std::function<void(VideoSettings&)>& change) {
    std::lock_guard lock(sd::video().mutex);
    change(sd::video_record());
}

int shared_audio_volume() { return sd::g_volume.load(); }
int shared_audio_output_mode() { return sd::g_output_mode.load(); }

void save_audio_settings() {
    std::lock_guard saving(sd::audio().save_mutex);
    const AudioSettings a = get_audio_settings();
    config_set_value("audio", {{"volumen", std::to_string(a.volume)}, {"salida", a.output}, {"menusfx", a.menusfx}});
}

void save_extras_settings() {
    std::lock_guard saving(sd::extras().save_mutex);
    const ExtrasSettings e = get_extras_settings();
    config_set_value("extras", {{"original_logos", e.original_logos},
                                {"persist", e.persist},
                                {"ostrel", e.ostrel},
                                {"advantage", e.advantage},
                                {"infinite_power", e.infinite_power},
                                {"infinite_stamina", e.infinite_stamina},
                                {"debug_levels", e.debug_levels}});
}

void save_video_settings() {
    std::lock_guard saving(sd::video().save_mutex);
    const VideoSettings v = get_video_settings();
    config_set_value("video", {{"wm", v.wm},
                               {"res", v.res},
                               {"aspect", v.aspect},
                               {"msaa", v.msaa},
                               {"vsync", v.vsync},
                               {"fps", v.fps},
                               {"showfps", v.showfps},
                               {"developer", v.developer},
                               {"win_w", std::to_string(v.win_w)},
                               {"win_h", std::to_string(v.win_h)},
                               {"win_x", std::to_string(v.win_x)},
                               {"win_y", std::to_string(v.win_y)}});
}

void audio_set_volume(int volume) {
    get_audio_settings();
    const int v = sd::clamp_volume(volume);
    {
        std::lock_guard lock(sd::audio().mutex);
        sd::audio_record().volume = v;
        sd::g_volume.store(v);
    }
    save_audio_settings();
    std::fprintf(stderr, "[AUDIO] VOLUMEN -> %d%%\n", v);
}

void audio_set_output(const std::string& output) {
    get_audio_settings();
    {
        std::lock_guard lock(sd::audio().mutex);
        sd::audio_record().output = output;
        sd::g_output_mode.store(audio_output_mode(output));
    }
    save_audio_settings();
    std::fprintf(stderr, "[AUDIO] SALIDA -> %s\n", output.c_str());
}

void audio_set_menu_sfx(bool on) {
    get_audio_settings();
    {
        std::lock_guard lock(sd::audio().mutex);
        sd::audio_record().menusfx = sd::flag(on);
    }
    save_audio_settings();
    std::fprintf(stderr, "[AUDIO] MEN\xC3\x9A SFX -> %s\n", sd::flag(on));
}

void extras_set_original_logos(bool on) { sd::set_extra(&ExtrasSettings::original_logos, on, "LOGOS ORIGINALES"); }
void extras_set_persist(bool on) { sd::set_extra(&ExtrasSettings::persist, on, "MANTENER EXTRAS"); }
void extras_set_ostrel_mode(bool on) { sd::set_extra(&ExtrasSettings::ostrel, on, "MODO OSTREL"); }
void extras_set_advantage(bool on) { sd::set_extra(&ExtrasSettings::advantage, on, "VENTAJA"); }
void extras_set_infinite_power(bool on) { sd::set_extra(&ExtrasSettings::infinite_power, on, "PODER infinito"); }
void extras_set_infinite_stamina(bool on) {
    sd::set_extra(&ExtrasSettings::infinite_stamina, on, "RESISTENCIA infinita");
}
void extras_set_debug_levels(bool on) { sd::set_extra(&ExtrasSettings::debug_levels, on, "DEBUG NIVELES"); }

void load_input_settings() {
    std::lock_guard lock(sd::input().mutex);
    if (sd::input().loaded) return;
    sd::input().loaded = true;
    read_config_section("[input]", [](const std::string& key, const std::string& value) {
        if (key == "vibration" || key == "vibracion") sd::input().record = value;
    });
}

bool vibration_enabled() {
    load_input_settings();
    std::lock_guard lock(sd::input().mutex);
    return sd::input().record == "si";
}

void input_set_vibration(bool on) {
    load_input_settings();
    {
        std::lock_guard lock(sd::input().mutex);
        sd::input().record = sd::flag(on);
    }
    config_set_value("input", {{"vibration", sd::flag(on)}});
    std::fprintf(stderr, "[INPUT] VIBRACION -> %s\n", sd::flag(on));
}

void reset_settings_for_tests() {
    {
        std::lock_guard lock(sd::audio().mutex);
        sd::audio().loaded = false;
        sd::audio().record = AudioSettings{};
    }
    {
        std::lock_guard lock(sd::extras().mutex);
        sd::extras().loaded = false;
        sd::extras().record = ExtrasSettings{};
    }
    {
        std::lock_guard lock(sd::video().mutex);
        sd::video().loaded = false;
        sd::video().record = VideoSettings{};
    }
    {
        std::lock_guard lock(sd::input().mutex);
        sd::input().loaded = false;
        sd::input().record = "no";
    }
    sd::g_volume.store(100);
    sd::g_output_mode.store(0);
}

}  // namespace qv
