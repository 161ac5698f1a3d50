// The port's renderer context: how the runtime's graphics configuration, the
// "[video]" values and the renderer's environment switches become the
// renderer's user configuration, and the requests the input and menu threads
// leave for the next screen update.
#pragma once

#include <cstdint>
#include <string>

#include "hostos/renderer_context.h"
#include "lumo/app/user_configuration.h"

namespace qv {

// The "[video]" values the renderer context reads.
struct VideoSettings {
    std::string wm = "windowed";  // "windowed": windowed
    std::string res = "auto";
    std::string aspect = "original";
    std::string vsync = "si";  // "no": off
    std::string showfps = "no";
    double aspect_ratio = 0.0;  // derived from aspect; 0 when none
};

// The "[video]" values in use.
VideoSettings& video_settings();

// The height of the desktop display mode of display 0, else of its current
// mode, else 1080.
uint32_t get_desktop_height();

// The resolution multiplier chosen for a "[video]" res text (or QV_RES) other
// than "original", clamped to 1..32.
int resolution_multiplier_for(const std::string& res, uint32_t desktop_height);

// Writes the user configuration from the graphics configuration, the video
// values and the environment (QV_GRAPHICS_API, QV_DEVELOPER, QV_RES,
// QV_REFRESH_RATE), logging what was applied.
void apply_video_settings(Lumo::UserConfiguration& user, const hostos::renderer::GraphicsConfig& config,
                          const VideoSettings& video, uint32_t desktop_height);

// The rendered resolution's scale for the user configuration and the swap
// chain's height.
float resolution_scale_for(const Lumo::UserConfiguration& user, uint32_t swap_chain_height);

// The runtime's number of a resolved renderer API; false for an unknown one.
bool runtime_api_for(Lumo::UserConfiguration::GraphicsAPI api, hostos::renderer::GraphicsApi* out);

// Requests from the input and menu threads, taken by the next screen update.
void set_developer_mode(bool on);
void request_inspector_toggle();
void request_video_reapply();
void set_vsync_setting(bool on);
void toggle_interpolation();
bool is_developer_panel_open();
bool is_developer_mode();
uint64_t get_display_list_count();

// Writes the game window's client area (the one handed to the renderer
// context) as a 32-bit bottom-up BMP file; true when the file was written.
bool capture_window_bmp(const char* path);
// The same for a given SDL window.
bool capture_sdl_window_bmp(void* window, const char* path);
// Writes `width` x `height` pixels (B, G, R, unused bytes; rows top down)
// as a 32-bit BMP file with its rows bottom up.
bool write_bmp(const char* path, int width, int height, const uint8_t* topDownBgrx);

}  // namespace qv
