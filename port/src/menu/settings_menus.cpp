// The settings and extras screens of the port menu (language, graphics,
// sound, extras, controls): their items start from the settings records when
// the tree is built, and every change is stored at once through a setter.
// Also the cached extras flags the gameplay hooks read and the EXTRAS unlock.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "menu_detail.h"
#include "qv/lang.h"
#include "qv/menu.h"
#include "qv/settings.h"

namespace qv {

namespace menu_detail {

namespace {

// One [extras] flag as the gameplay hooks see it: loaded on first read, then
// changed only by its setter.
struct ExtrasFlag {
    std::atomic<uint8_t> value{0};
    std::atomic<bool> read{false};
    std::string ExtrasSettings::*field;
    void (*save)(bool on);

    bool get() {
        if (!read.exchange(true)) value.store(get_extras_settings().*field == "si" ? 1 : 0);
        return value.load() != 0;
    }
    void set(uint8_t on) {
        value.store(on);
        read.store(true);
        save(on != 0);
    }
    void forget() {
        value.store(0);
        read.store(false);
    }
};

ExtrasFlag g_ostrel{{}, {}, &ExtrasSettings::ostrel, extras_set_ostrel_mode};
ExtrasFlag g_advantage{{}, {}, &ExtrasSettings::advantage, extras_set_advantage};
ExtrasFlag g_infinite_power{{}, {}, &ExtrasSettings::infinite_power, extras_set_infinite_power};
ExtrasFlag g_infinite_stamina{{}, {}, &ExtrasSettings::infinite_stamina, extras_set_infinite_stamina};
ExtrasFlag g_debug_levels{{}, {}, &ExtrasSettings::debug_levels, extras_set_debug_levels};

std::atomic<bool> g_extras_unlocked{false};
std::atomic<uint8_t> g_game_loaded{0};

const char* const kRatioOptions[] = {"AUTO", "ORIGINAL", "4:3", "16:9", "16:10", "21:9"};
const char* const kAspectTexts[] = {"auto", "original", "4:3", "16:9", "16:10", "21:9"};
const double kAspectRatios[] = {0.0, 0.0, 4.0 / 3.0, 16.0 / 9.0, 1.6, 7.0 / 3.0};
const int kFpsLimits[] = {0, 30, 40, 60, 75, 90, 120, 144, 165, 240};

const char* const kResolutions43[] = {"640x480", "800x600", "1024x768", "1280x960", "1600x1200", "2048x1536"};
const char* const kResolutions169[] = {"1280x720", "1366x768", "1600x900", "1920x1080", "2560x1440", "3840x2160"};
const char* const kResolutions1610[] = {"1280x800", "1440x900", "1680x1050", "1920x1200", "2560x1600"};
const char* const kResolutions219[] = {"2560x1080", "3440x1440", "3840x1600"};

struct Binding {
    const char* label;
    const char* key;
};
const Binding kBindings[] = {
    {"UP/FORWARD", "axis_up"}, {"DOWN/BACK", "axis_down"},
    {"LEFT", "axis_left"},     {"RIGHT", "axis_right"},
    {"ACTION/ACCEPT", "a"},    {"MAP/BACK", "b"},
    {"CROUCH", "z"},           {"FIRST PERSON", "cdown"},
    {"MENU", "start"},         {"AIM", "r"},
    {"CAMERA HEIGHT", "cup"},  {"MENU UP", "dup"},
    {"MENU DOWN", "ddown"},    {"MENU LEFT", "dleft"},
    {"MENU RIGHT", "dright"},
};

int ratio_index_of(const std::string& aspect) {
    for (int i = 1; i < 6; i++) {
        if (aspect == kAspectTexts[i]) return i;
    }
    return 0;
}

// The number at the start of a text; -1 when it starts with none.
int leading_number(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
    long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = std::min(value * 10 + (c - '0'), 1000000L);
    }
    return static_cast<int>(value);
}

int fps_index_of(const std::string& fps) {
    if (fps.empty() || fps == "nativo" || fps == "native") return 0;
    const int n = leading_number(fps);
    for (int i = 1; i < 10; i++) {
        if (kFpsLimits[i] == n) return i;
    }
    return 0;
}

// RESOLUTION's options for a RATIO choice and the index the choice gives.
void set_resolution_options(MenuItem& resolution, int ratio) {
    resolution.options = {"AUTO", "ORIGINAL"};
    for (const std::string& r : resolutions_for_aspect(ratio)) resolution.options.push_back(r);
    resolution.index = ratio == 0 ? 0 : ratio == 1 ? 1 : 2;
}

MenuItem* find_item(MenuScreen* screen, uint32_t code) {
    if (screen == nullptr) return nullptr;
    for (MenuItem& it : screen->items) {
        if (it.code == code) return &it;
    }
    return nullptr;
}

const std::string* chosen_option(const MenuItem& it) {
    if (it.index < 0 || it.index >= static_cast<int>(it.options.size())) return nullptr;
    return &it.options[static_cast<size_t>(it.index)];
}

const char* si_no(bool on) { return on ? "SI" : "NO"; }

}  // namespace

void fill_language_screen(MenuScreen& s) {
    s.kind = ScreenKind::List;
    static const char* const kLabels[] = {"INGLÉS", "ESPAÑOL", "CATALÁN", "FRANCÉS", "ALEMÁN", "JAPONÉS"};
    const std::string current = current_language();
    const std::vector<std::string>& codes = menu_language_codes();
    for (size_t i = 0; i < codes.size(); i++) {
        MenuItem it = item(kLabels[i], ItemKind::Radio, 0);
        it.selected = current == codes[i] ? 1 : 0;
        s.items.push_back(std::move(it));
    }
}

void fill_graphics_screen(MenuScreen& s) {
    const VideoSettings video = get_video_settings();

    MenuItem ratio = item("RATIO", ItemKind::Choice, 61);
    ratio.options.assign(std::begin(kRatioOptions), std::end(kRatioOptions));
    ratio.index = ratio_index_of(video.aspect);

    MenuItem resolution = item("RESOLUTION", ItemKind::Choice, 62);
    set_resolution_options(resolution, ratio.index);
    const auto match = std::find(resolution.options.begin(), resolution.options.end(), video.res);
    if (match != resolution.options.end()) resolution.index = static_cast<int32_t>(match - resolution.options.begin());

    MenuItem msaa = item("ANTIALIASING", ItemKind::Choice, 57);
    msaa.options = {"x0", "x2", "x4", "x8"};
    msaa.index = msaa_level_of(video.msaa);
    msaa.compact = 1;

    MenuItem fps = item("FPS LIMIT", ItemKind::Choice, 55);
    fps.options = {"NATIVE", "30", "40", "60", "75", "90", "120", "144", "165", "240"};
    fps.index = fps_index_of(video.fps);

    s.items.push_back(std::move(ratio));
    s.items.push_back(std::move(resolution));
    s.items.push_back(yes_no("FULLSCREEN", 53, video.wm != "windowed"));
    s.items.push_back(std::move(msaa));
    s.items.push_back(yes_no("VSYNC", 54, video.vsync != "no"));
    s.items.push_back(std::move(fps));
    s.items.push_back(yes_no("SHOW FPS", 56, video.showfps == "si"));
}

void fill_sound_screen(MenuScreen& s) {
    const AudioSettings audio = get_audio_settings();

    MenuItem volume = item("VOLUME", ItemKind::Choice, 58);
    for (int v = 0; v <= 100; v += 10) volume.options.push_back(std::to_string(v) + "%");
    volume.index = std::clamp((int64_t{audio.volume} + 5) / 10, int64_t{0}, int64_t{10});

    MenuItem output = item("OUTPUT", ItemKind::Choice, 59);
    output.options = {"MONO", "STEREO", "HEADPHONES"};
    const int mode = audio_output_mode(audio.output);
    output.index = mode == 1 ? 0 : mode == 2 ? 2 : 1;
    output.compact = 1;

    s.items.push_back(std::move(volume));
    s.items.push_back(std::move(output));
    s.items.push_back(yes_no("MENU SFX", 60, audio.menusfx != "no"));
}

void fill_extras_screen(MenuScreen& s) {
    const ExtrasSettings extras = get_extras_settings();
    const VideoSettings video = get_video_settings();
    s.items.push_back(yes_no("MODO OSTREL", 46, extras.ostrel == "si"));
    s.items.push_back(item("SAVE EDIT", ItemKind::Link, 20));
    s.items.push_back(yes_no("DEBUG LEVELS", 50, extras.debug_levels == "si"));
    s.items.push_back(item("GO TO AREA", ItemKind::Link, 18));
    s.items.push_back(yes_no("POWER ∞", 48, extras.infinite_power == "si"));
    s.items.push_back(yes_no("STAMINA ∞", 49, extras.infinite_stamina == "si"));
    s.items.push_back(yes_no("ALWAYS ADVANTAGE", 47, extras.advantage == "si"));
    s.items.push_back(yes_no("KEEP EXTRAS", 44, extras.persist == "si"));
    s.items.push_back(yes_no("ORIGINAL LOGOS", 45, extras.original_logos == "si"));
    s.items.push_back(yes_no("DEBUG PANEL", 52, video.developer == "si"));
}

void fill_controls_screen(MenuScreen& s) {
    const MenuServices& services = state().services;
    for (const Binding& b : kBindings) {
        MenuItem it = item(b.label, ItemKind::Binding, 0);
        it.binding_key = b.key;
        it.binding_text = services.binding_label != nullptr ? services.binding_label(b.key) : "-";
        if (it.binding_text.empty()) it.binding_text = "-";
        s.items.push_back(std::move(it));
    }
    s.items.push_back(yes_no("VIBRATION", 42, vibration_enabled()));
    s.items.push_back(item("RESET", ItemKind::Action, 43));
}

void reset_settings_menus() {
    for (ExtrasFlag* f : {&g_ostrel, &g_advantage, &g_infinite_power, &g_infinite_stamina, &g_debug_levels})
        f->forget();
    g_extras_unlocked.store(false);
    g_game_loaded.store(0);
}

}  // namespace menu_detail

namespace md = menu_detail;

const std::vector<std::string>& menu_language_codes() {
    static const std::vector<std::string> codes = {"en", "es", "ca", "fr", "de", "ja"};
    return codes;
}

std::vector<std::string> resolutions_for_aspect(int choice) {
    std::vector<std::string> out;
    const auto add = [&out](const auto& list) { out.insert(out.end(), std::begin(list), std::end(list)); };
    switch (choice) {
        case 1:
        case 2: add(md::kResolutions43); break;
        case 3: add(md::kResolutions169); break;
        case 4: add(md::kResolutions1610); break;
        case 5: add(md::kResolutions219); break;
        default:
            add(md::kResolutions43);
            add(md::kResolutions169);
            add(md::kResolutions1610);
            add(md::kResolutions219);
            break;
    }
    return out;
}

void rebuild_resolution_choices() {
    MenuScreen* screen = find_menu_screen(kGraphicsScreen);
    MenuItem* ratio = md::find_item(screen, 61);
    MenuItem* resolution = md::find_item(screen, 62);
    if (ratio == nullptr || resolution == nullptr) return;
    md::set_resolution_options(*resolution, ratio->index);
}

bool apply_settings_item(const MenuItem& it) {
    const MenuServices& services = md::state().services;
    if (it.kind == ItemKind::Binding) {
        if (services.begin_binding_capture != nullptr) services.begin_binding_capture(it.binding_key);
        return true;
    }
    const int value = it.index;
    const bool on = value != 0;
    switch (it.code) {
        case 61: {
            const int v = value >= 0 && value < 6 ? value : 0;
            video_set_aspect(md::kAspectTexts[v], md::kAspectRatios[v]);
            const MenuItem* resolution = md::find_item(find_menu_screen(kGraphicsScreen), 62);
            if (resolution != nullptr) {
                if (const std::string* res = md::chosen_option(*resolution)) video_set_resolution(*res);
            }
            return true;
        }
        case 62:
            if (const std::string* res = md::chosen_option(it)) video_set_resolution(*res);
            return true;
        case 53: video_set_fullscreen(on); return true;
        case 57: {
            static const char* const kMsaa[] = {"off", "2x", "4x", "8x"};
            video_set_msaa(kMsaa[std::clamp(value, 0, 3)]);
            return true;
        }
        case 54:
            if (services.set_vsync != nullptr) services.set_vsync(on);
            return true;
        case 55: video_set_fps_limit(value >= 0 && value < 10 ? md::kFpsLimits[value] : 0); return true;
        case 56: video_set_show_fps(on); return true;
        case 58: audio_set_volume(std::clamp(value, 0, 10) * 10); return true;
        case 59: {
            static const char* const kOutputs[] = {"mono", "estereo", "auriculares"};
            audio_set_output(kOutputs[value >= 0 && value <= 2 ? value : 1]);
            return true;
        }
        case 60: audio_set_menu_sfx(on); return true;
        case 46:
            set_ostrel_mode(on);
            std::fprintf(stderr, "[ostrel] MODO OSTREL %s\n", on ? "SI (global)" : "NO");
            return true;
        case 47:
            set_advantage(on);
            std::fprintf(stderr, "[ostrel] VENTAJA %s\n", md::si_no(on));
            return true;
        case 48:
            set_infinite_power(on);
            std::fprintf(stderr, "[ostrel] PODER infinito %s\n", md::si_no(on));
            return true;
        case 49:
            set_infinite_stamina(on);
            std::fprintf(stderr, "[ostrel] RESISTENCIA infinita %s\n", md::si_no(on));
            return true;
        case 50:
            set_debug_levels(on);
            std::fprintf(stderr, "[ciclo] DEBUG NIVELES %s\n", md::si_no(on));
            return true;
        case 44: extras_set_persist(on); return true;
        case 45: extras_set_original_logos(on); return true;
        case 52: video_set_developer(on); return true;
        case 42: input_set_vibration(on); return true;
        case 43:
            if (services.reset_pad_mapping != nullptr) services.reset_pad_mapping();
            return true;
        default: return false;
    }
}

bool ostrel_mode_enabled() { return md::g_ostrel.get(); }
bool advantage_enabled() { return md::g_advantage.get(); }
bool infinite_power_enabled() { return md::g_infinite_power.get(); }
bool infinite_stamina_enabled() { return md::g_infinite_stamina.get(); }
bool debug_levels_enabled() { return md::g_debug_levels.get(); }

void set_ostrel_mode(uint8_t on) { md::g_ostrel.set(on); }
void set_advantage(uint8_t on) { md::g_advantage.set(on); }
void set_infinite_power(uint8_t on) { md::g_infinite_power.set(on); }
void set_infinite_stamina(uint8_t on) { md::g_infinite_stamina.set(on); }
void set_debug_levels(uint8_t on) { md::g_debug_levels.set(on); }

bool extras_visible() {
    if (md::g_extras_unlocked.load()) return true;
    const ExtrasSettings e = get_extras_settings();
    for (const std::string* v : {&e.persist, &e.ostrel, &e.advantage, &e.infinite_power, &e.infinite_stamina}) {
        if (*v == "si") return true;
    }
    return false;
}

bool extras_unlocked() { return md::g_extras_unlocked.load(); }

void unlock_extras() {
    if (md::g_extras_unlocked.exchange(true)) return;
    build_menu_tree();
    md::state().stack = {kMainScreen};
    refresh_continue_item();
}

void set_game_loaded(uint8_t loaded) {
    if (md::g_game_loaded.exchange(loaded) == loaded) return;
    std::fprintf(stderr, "[elegir-nivel] partida %s\n", loaded ? "cargada" : "no cargada");
}

bool game_loaded() { return md::g_game_loaded.load() != 0; }

}  // namespace qv
