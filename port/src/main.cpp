// Program entry: prepares the process, finds and validates the cartridge
// image, and hands control to the runtime, which returns when the game ends.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "dirura/game.h"
#include "dirura/log.h"
#include "dirura/lookup.h"
#include "dirura/runtime.h"
#include "hostos/platform/platform.h"
#include "qv/accent.h"
#include "qv/area_title.h"
#include "qv/audio.h"
#include "qv/data_folder.h"
#include "qv/diag/crash.h"
#include "qv/diag/diag.h"
#include "qv/extras.h"
#include "qv/font.h"
#include "qv/host_io.h"
#include "qv/hud.h"
#include "qv/input.h"
#include "qv/interp.h"
#include "qv/lang.h"
#include "qv/lumo_context.h"
#include "qv/menu.h"
#include "qv/menu_driver.h"
#include "qv/overlay.h"
#include "qv/runtime_services.h"
#include "qv/saves/point_cycle.h"
#include "qv/screens.h"
#include "qv/settings.h"
#include "qv/startup.h"
#include "qv/text.h"
#include "qv/watch.h"

#ifndef QV_ROM_XXH3
#define QV_ROM_XXH3 0x0000000000000000
#endif
#ifndef QV_ROM_SHA1
#define QV_ROM_SHA1 "0000000000000000000000000000000000000000"
#endif

namespace {

constexpr uint64_t kRomDigest = QV_ROM_XXH3;
constexpr const char* kRomSha1 = QV_ROM_SHA1;
constexpr const char* kGameId = "qv.us";

// The boot segment's entry, through the lookup: the game start loads its
// section before it calls the entry.
void boot_entry(uint8_t* rdram, MipsContext* ctx) { get_function(0x80000400)(rdram, ctx); }

void on_start(uint8_t* rdram, MipsContext*) { qv::on_game_start(rdram); }

// The port's services the renderer context calls on the Gfx Thread.
void register_screen_update_services() {
    qv::ScreenUpdateServices s;
    s.overlay_present_count = qv::overlay_frame_count;
    s.set_fps_overlay = qv::overlay_set_fps_readout;
    s.set_debug_level_overlay = qv::overlay_set_index_readout;
    s.hud_aspect_observer = qv::scissor_snap_full_frame;
    s.hud_trace_observer = qv::hud_trace_display_list;
    s.menu_display_list_trace = qv::menu_dl_trace;
    s.rewrite_hud_display_list = qv::hud_rewrite_display_list;
    s.capture_step = qv::hud_capture_step;
    s.interpolation_hook_totals = [](uint64_t* fx, uint64_t* gen, uint64_t* groups) {
        const qv::InterpCounters counters = qv::interp_counters();
        *fx = counters.fx_node_groups;
        *gen = qv::camera_generation();
        *groups = counters.dispatcher_groups;
    };
    s.take_generation_event = qv::take_camera_cut;
    s.language_cycle_tick = qv::language_cycle_tick;
    s.debug_levels_enabled = qv::debug_levels_enabled;
    s.current_debug_level = qv::point_cycle_index;
    s.native_menu_stale_tick = qv::hide_stale_menu_overlay;
    qv::set_screen_update_services(s);
}

// What the hot keys run.
void register_hot_keys() {
    qv::HotKeyActions a;
    a.developer_enabled = [] { return qv::get_video_settings().developer == "si"; };
    a.renderer_developer_mode = qv::is_developer_mode;
    a.request_inspector = qv::request_inspector_toggle;
    a.cycle_aspect = qv::video_cycle_aspect;
    a.cycle_window_mode = qv::video_toggle_window_mode;
    a.cycle_msaa = qv::video_cycle_msaa;
    a.remember_window_geometry = qv::remember_window_geometry;
    a.toggle_hud_capture = qv::hud_capture_toggle;
    a.adjust_map_crop = qv::hud_adjust_map_crop;
    a.toggle_interpolation = qv::toggle_interpolation;
    a.debug_levels_enabled = qv::debug_levels_enabled;
    a.step_point = qv::point_cycle_step;
    a.reset_point = qv::point_cycle_reset;
    a.toggle_battle_watch = qv::toggle_battle_watch;
    a.calibrate_overlay = qv::calibrate_overlay;
    a.overlay_calibration_active = qv::overlay_calibration_active;
    a.toggle_native_menu = qv::toggle_game_menu;
    a.native_menu_visible = qv::is_game_menu_visible;
    qv::set_hot_key_actions(a);
}

// The game font's checks that the key labels of binding capture are judged by.
void register_font_services() {
    qv::FontServices f;
    f.ascii_to_game_glyph = [](char c, uint16_t* glyph) {
        const qv::GameGlyph g = qv::ascii_to_game_glyph(static_cast<unsigned char>(c));
        if (g.ok && glyph != nullptr) *glyph = static_cast<uint16_t>(g.glyph);
        return g.ok;
    };
    f.decompose_accented_char = [](uint32_t code_point, uint16_t* base, uint16_t* accent) {
        const qv::AccentedChar a = qv::decompose_accented_char(code_point);
        if (a.ok && base != nullptr) *base = static_cast<uint16_t>(a.base_glyph);
        if (a.ok && accent != nullptr) *accent = static_cast<uint16_t>(a.mark);
        return a.ok;
    };
    qv::set_font_services(f);
}

// What the port's menu model asks of the input, the renderer context and the
// save-edit menus.
void register_menu_services() {
    qv::MenuServices menu;
    menu.binding_label = qv::binding_sources_label;
    menu.pad_binding_label = qv::pad_binding_label;
    menu.key_binding_label = qv::key_binding_label;
    menu.begin_binding_capture = qv::begin_binding_capture;
    menu.reset_pad_mapping = qv::reset_pad_mapping;
    menu.set_vsync = qv::set_vsync_setting;
    menu.refresh_save_edit_screens = qv::refresh_save_edit_screens;
    qv::set_menu_services(menu);

    qv::MenuDriverServices d;
    d.get_pressed_buttons = qv::get_pressed_buttons;
    d.update_button_latch = qv::update_button_latch;
    d.binding_capture_active = qv::is_binding_capture_active;
    d.poll_binding_capture = qv::poll_binding_capture;
    d.begin_binding_capture = qv::begin_binding_capture;
    d.binding_capture_cooldown = qv::binding_capture_cooldown;
    d.binding_capture_action = qv::get_binding_capture_action;
    d.play_menu_sound = qv::play_menu_sound;
    d.pad_binding_label = qv::pad_binding_label;
    d.key_binding_label = qv::key_binding_label;
    d.blank_file_select_text = qv::blank_file_select_text;
    d.set_port_save_screen_active = qv::set_port_save_screen_active;
    d.take_game_menu_change = qv::take_game_menu_change;
    d.apply_save_edit_effect = qv::apply_save_edit_effect;
    d.area_title_goto = qv::area_title_on_process_goto;
    d.logo_goto = qv::logo_screen_goto;
    d.battle_watch_goto = qv::battle_watch_goto_trace;
    d.area_title_active = qv::area_title_active;
    qv::set_menu_driver_services(d);
    qv::set_watch_services({qv::is_port_save_screen_active, qv::is_game_menu_visible});
    qv::set_screens_services({&qv::get_pressed_buttons, &qv::update_button_latch, &qv::play_menu_sound});
}

// The port's hooks on game functions, handed to the hook set before the game
// starts.
void install_port_hooks() {
    qv::register_text_table_initialiser();
    set_file_decode_hook(qv::hook_file_decode);
    qv::install_accent_hooks();
    qv::install_menu_driver_hooks();
    qv::install_watch_hooks();
    qv::install_area_title_hooks();
    qv::install_screens_hooks();
    qv::install_extras_hooks();
}

const char* env_or_dash(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v ? v : "-";
}

}  // namespace

int main(int argc, char** argv) {
    namespace hp = hostos::platform;
    qv::register_runtime_services();

    // 1. The guest clock's defaults.
    if (!hp::get_env("QV_DET_CLOCK")) hp::set_env("QV_DET_CLOCK", "1");
    if (!hp::get_env("QV_DET_CLOCK_BIAS")) hp::set_env("QV_DET_CLOCK_BIAS", "15625");
    log_printf("[qv-env] tick: QV_DET_CLOCK=%s QV_DET_CLOCK_BIAS=%s\n", env_or_dash("QV_DET_CLOCK"),
               env_or_dash("QV_DET_CLOCK_BIAS"));

    // 2-5. Crash filter, timer resolution, data folder and saves folder.
    if (hp::get_env("QV_CRASH_LOG")) install_crash_filter();
    hp::raise_timer_resolution();
    const std::filesystem::path data_folder = qv::get_data_folder();
    dirura::set_data_folder(data_folder);
    qv::create_saves_folder();

    // 6.
    log_printf("=== Quorvale Dirura starting ===\n");
    log_printf("version %s\n", qv::get_port_version_string().c_str());
    log_printf("app folder: %s\n", data_folder.string().c_str());
    log_printf("argc=%d argv0=%s\n", argc, argc >= 1 ? argv[0] : "?");

    // 7. The game.
    GameRegistration game;
    game.rom_hash = kRomDigest;
    game.internal_name = "Quorvale";
    game.display_name = "Quorvale";
    game.game_id = kGameId;
    game.save_type = 0;
    game.entrypoint_address = dirura::get_entrypoint_address();
    game.entrypoint = boot_entry;
    game.on_init_callback = on_start;
    register_game(game);

    // 8-9. The cartridge image.
    const std::string game_id = kGameId;
    const std::vector<std::filesystem::path> candidates = qv::find_rom_candidates();
    log_printf("rom candidates: %zu\n", candidates.size());
    const std::filesystem::path* winner = nullptr;
    std::vector<int> results;
    for (const auto& candidate : candidates) {
        log_printf("probando ROM: %s\n", candidate.string().c_str());
        const auto result = dirura::select_rom(candidate, game_id);
        log_printf("  select_rom -> %d (0=Good)\n", static_cast<int>(result));
        results.push_back(static_cast<int>(result));
        if (result == dirura::RomCheck::good) {
            winner = &candidate;
            break;
        }
    }
    if (!winner) {
        qv::show_error_message(qv::rom_failure_message(candidates, results, kRomDigest, kRomSha1, data_folder).c_str());
        log_printf("ROM validation FAILED\n");
        return 1;
    }

    // 10.
    log_printf("ROM validated OK: %s\n", winner->string().c_str());
    qv::register_code_sections();
    log_printf("overlays registered\n");

    // 11. The runtime's configuration.
    dirura::RuntimeConfig config;
    config.argc = argc;
    config.argv = argv;
    config.project_version = {0, 7, 3, ""};
    config.window_handle = {nullptr, 0xFFFFFFFF};
    config.rsp.get_rsp_microcode = qv::get_rsp_microcode;
    config.renderer.create_render_context = qv::create_render_context;
    register_screen_update_services();
    register_hot_keys();
    register_font_services();
    register_menu_services();
    install_port_hooks();
    config.audio = {qv::queue_samples, qv::get_audio_frames_remaining, qv::set_frequency};
    config.input = {qv::poll_input, qv::get_input, qv::set_rumble, qv::get_connected_device_info};
    qv::set_input_services({qv::vibration_enabled, qv::is_developer_panel_open});
    config.gfx = {qv::create_gfx, qv::create_window, qv::update_gfx};
    config.error.show_error_message = qv::show_error_message;
    config.threads.get_game_thread_name = qv::get_game_thread_name;
    const bool requeue[7] = {true, true, true, false, false, true, true};
    for (int i = 0; i < 7; i++) config.requeue[i] = requeue[i];

    // 12-13. Sound and video.
    qv::init_audio();
    qv::open_audio(48000);
    qv::prepare_menu_sounds();
    log_printf("audio reset done\n");
    qv::apply_video_settings();

    // 14-16. The game.
    log_printf("calling dirura::start_game (before start)\n");
    dirura::start_game(game_id, "");
    log_printf("start_game issued\n");
    if (hp::get_env("QV_DIAG")) start_diagnostic_threads();
    log_printf("calling dirura::start\n");
    const bool started = dirura::start(config);
    log_printf("dirura::start returned\n");
    // The runtime has reported why it could not start.
    if (!started) hp::immediate_exit(1);
    log_printf("cierre: salida directa (sin teardown grafico)\n");
    hp::immediate_exit(0);
}
