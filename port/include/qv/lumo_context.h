// The port's renderer context: how the runtime's graphics configuration, the
// "[video]" values and the renderer's environment switches become the
// renderer's user configuration, and the requests the input and menu threads
// leave for the next screen update.
#pragma once

#include <cstdint>
#include <string>

#include "hostos/renderer_context.h"
#include "lumo/app/user_configuration.h"
#include "qv/settings.h"

namespace qv {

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

// The port's presentation services the context calls on the Gfx Thread: the
// HUD tools for each display list, the overlay's readouts, the per-frame
// ticks of the game features and the window captures. Each may be unset.
struct ScreenUpdateServices {
    void (*hud_aspect_observer)(uint8_t* rdram, uint32_t list) = nullptr;
    void (*hud_trace_observer)(uint8_t* rdram, uint32_t list) = nullptr;
    void (*menu_display_list_trace)(uint8_t* rdram, uint32_t list) = nullptr;
    // The guest address of a rewritten copy of the list, or 0 to keep it.
    uint32_t (*rewrite_hud_display_list)(uint8_t* rdram, uint32_t list) = nullptr;
    uint64_t (*overlay_present_count)() = nullptr;
    void (*set_fps_overlay)(bool show, int fps) = nullptr;
    void (*set_debug_level_overlay)(bool show, int level) = nullptr;
    bool (*debug_levels_enabled)() = nullptr;
    int (*current_debug_level)() = nullptr;
    void (*language_cycle_tick)() = nullptr;
    void (*native_menu_stale_tick)() = nullptr;
    // F7: when a requested capture is due, writes the window with `capture`,
    // logs the result and closes the capture.
    bool (*capture_step)(bool (*capture)(const char* path)) = nullptr;
    // The interpolation hooks' counters: effects, generations and groups.
    void (*interpolation_hook_totals)(uint64_t* fx, uint64_t* gen, uint64_t* groups) = nullptr;
    // True once per new generation, giving its number.
    bool (*take_generation_event)(uint64_t* generation) = nullptr;
};
void set_screen_update_services(const ScreenUpdateServices& services);

// The QV_FPS summary: every `every` reports, the mean, least and greatest
// present rates and how many reports reached the target rate (less half a
// frame; only reports with a target count). Returns the line to log, or an
// empty text between summaries.
class FrameRateSummary {
public:
    explicit FrameRateSummary(uint64_t every) : every(every) {}
    std::string add(double presentRate, uint32_t targetRate);

private:
    uint64_t every;
    uint64_t reports = 0;
    uint64_t atTarget = 0;
    double sum = 0.0;
    double least = 1e9;
    double most = 0.0;
};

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
