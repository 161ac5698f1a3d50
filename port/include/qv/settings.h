// The port's settings: config.ini (its line grammar and the two rewrites that
// save a section), the [audio], [extras], [video] and [input] records kept in
// memory, the window's video settings and the hot keys that change them.
//
// The records are shared by the main thread, the game threads and the
// renderer's threads: every getter returns a copy taken under the record's
// lock and every change goes through a setter (or update_video_settings).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace qv {

// ---- config.ini ----

// One key and its value, as written into a section (first: key, second: value).
using ConfigPair = std::pair<std::string, std::string>;

// QV_PAD_CONFIG when set and not empty, else "config.ini" (relative to the
// working directory).
std::string config_path();
// A copy without leading and trailing space, tab, CR and LF.
std::string trim_config_text(const std::string& text);
// A..Z lowered; every other byte unchanged.
std::string to_lower_ascii(const std::string& text);
// The rewrites' header test: "[ name ]" with the name equal to the section,
// both compared in lower case.
bool config_header_matches(const std::string& line, const std::string& section);

// Reads the section opened by the exact header literal (for instance
// "[video]") and hands every "key = value" line of it, key and value trimmed
// and lower-cased, to the callback in file order. A missing file reads nothing.
void read_config_section(const char* header_literal,
                         const std::function<void(const std::string& key, const std::string& value)>& entry);

// Writes the pairs into the section (created when missing): a line with the
// same key, in any case, is replaced; the others go right after the header in
// list order. The file is replaced through a temporary file and a rename under
// one process-wide lock; a failed write leaves the old file whole and is
// reported on the error output and in the main log.
void config_set_value(const std::string& section, const std::vector<ConfigPair>& pairs);
// Deletes the section (its header and its lines up to the next header). A file
// without the section is left untouched.
void config_remove_section(const std::string& section);
// A value of the file (trimmed, a trailing "#" or ";" comment cut), or the
// fallback when the file, section or key is missing.
std::string config_get_value(const std::string& section, const std::string& key, const std::string& fallback);

// ---- settings records ----

struct AudioSettings {
    int32_t volume = 100;            // 0..100
    std::string output = "estereo";  // "mono", "auriculares"/"headphones"/"crossfeed", else stereo
    std::string menusfx = "si";      // menu sound cues
};

struct ExtrasSettings {
    std::string original_logos = "si";
    std::string persist = "no";
    std::string ostrel = "no";
    std::string advantage = "no";
    std::string infinite_power = "no";
    std::string infinite_stamina = "no";
    std::string debug_levels = "no";
};

struct VideoSettings {
    std::string wm = "borderless";  // "windowed": a window; else a borderless full-screen window
    std::string res = "auto";
    std::string aspect = "auto";
    std::string msaa = "8x";
    double aspect_ratio = 0.0;  // derived from aspect; 0 when no fixed ratio
    std::string vsync = "si";
    std::string fps = "nativo";
    std::string showfps = "no";
    std::string developer = "no";
    int32_t win_w = 0;
    int32_t win_h = 0;
    int32_t win_x = -1;
    int32_t win_y = -1;
};

// 1 for "mono"; 2 for "auriculares", "headphones" or "crossfeed"; else 0.
int audio_output_mode(const std::string& output);
// The fixed ratio of an aspect text ("4:3", "16:9", "16:10", "21:9" or a
// positive decimal number); 0 otherwise.
double aspect_ratio_of(const std::string& aspect);

// Defaults, then the file's section.
void load_audio_settings(AudioSettings& record);
void load_extras_settings(ExtrasSettings& record);
void load_video_settings(VideoSettings& record);

// The record, loaded on first use. get_audio_settings also refreshes the
// shared volume and output mode and logs "[AUDIO] volumen=..% salida=..".
AudioSettings get_audio_settings();
ExtrasSettings get_extras_settings();
VideoSettings get_video_settings();
// Changes the [video] record in place under its lock (nothing is saved).
void update_video_settings(const std::function<void(VideoSettings&)>& change);

// The values the sound path reads on every buffer (100 and 0 until the first
// get_audio_settings).
int shared_audio_volume();
int shared_audio_output_mode();

// Each writes its section from the record.
void save_audio_settings();
void save_extras_settings();
void save_video_settings();

void audio_set_volume(int volume);
void audio_set_output(const std::string& output);
void audio_set_menu_sfx(bool on);
void extras_set_original_logos(bool on);
void extras_set_persist(bool on);
void extras_set_ostrel_mode(bool on);
void extras_set_advantage(bool on);
void extras_set_infinite_power(bool on);
void extras_set_infinite_stamina(bool on);
void extras_set_debug_levels(bool on);

// The [input] vibration value ("no" by default).
void load_input_settings();
bool vibration_enabled();
void input_set_vibration(bool on);

// Forgets every loaded record and the shared audio values (tests only).
void reset_settings_for_tests();

// ---- window and video settings ----

// The renderer context's services the video setters call; each may be unset.
struct VideoServices {
    void (*request_video_reapply)() = nullptr;
    void (*set_developer_mode)(bool on) = nullptr;
};
void set_video_services(const VideoServices& services);

// "original" 0; "expand" or "auto" 1; else 2.
int aspect_mode_of(const std::string& aspect);
// "off", "none" or "0" 0; "2x" 1; "4x" 2; else 3.
int msaa_level_of(const std::string& msaa);
// Refresh mode (1 native, 2 manual) and rate (0 unless manual).
struct RefreshSetting {
    int mode = 1;
    int rate = 0;
};
RefreshSetting refresh_mode_of(const std::string& fps);

// Where the game window opens. x and y are SDL_WINDOWPOS_CENTERED when centred.
struct WindowPlacement {
    int width = 1280;
    int height = 720;
    int x = 0;
    int y = 0;
    bool windowed = true;
};
// desktop_w/h: display 0's desktop mode, 0 when SDL cannot tell.
WindowPlacement window_placement(const VideoSettings& video, int desktop_w, int desktop_h);

// The runtime's graphics configuration from the [video] record, and the
// "[VIDEO] wm=..." line.
void apply_video_settings_to_runtime();

void video_set_aspect(const std::string& aspect, double target_ratio);
void video_set_msaa(const std::string& msaa);
void video_set_fullscreen(bool on);
void video_set_fps_limit(int fps);
void video_set_resolution(const std::string& res);
void video_set_show_fps(bool on);
void video_set_developer(bool on);

// Hot keys (not saved): F2, F3 and F4.
void video_cycle_aspect();
void video_toggle_window_mode();
void video_cycle_msaa();

// The game window, once created (the geometry operations read it).
void set_game_window(SDL_Window* window);
SDL_Window* game_window();
// Creates the game window from the [video] record (null on failure, with
// SDL's error text left in SDL_GetError); stores it as the game window.
SDL_Window* open_game_window();
// In windowed mode, stores and saves the window's size and position when they
// changed.
void remember_window_geometry();
// The menu's exit: the geometry, then the runtime's quit.
void quit_from_menu();
// The window size for windowed mode.
void windowed_size(int* width, int* height);
// Display 0's desktop height, else its current mode's, else 1080.
int desktop_height();

}  // namespace qv
