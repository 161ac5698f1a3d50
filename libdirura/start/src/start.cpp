// The runtime's start (dirura::start), the Game Start Thread, the game start,
// the command-line game selection and the quit.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "dirura/game.h"
#include "dirura/heap.h"
#include "dirura/log.h"
#include "dirura/memory.h"
#include "dirura/mods.h"
#include "dirura/mods/events.h"
#include "dirura/mods/hooks.h"
#include "dirura/mods/linking.h"
#include "dirura/mods/native.h"
#include "dirura/pi.h"
#include "dirura/runtime.h"
#include "dirura/runtime_services.h"
#include "dirura/thread_context.h"
#include "hostos/audio_interface.h"
#include "hostos/events.h"
#include "hostos/messages.h"
#include "hostos/os_overrides.h"
#include "hostos/platform/fault.h"
#include "hostos/runtime.h"
#include "hostos/threads.h"
#include "hostos/timers.h"
#include "hostos/vi.h"

namespace dirura {

namespace start_detail {

constexpr uint32_t kModCodeBase = 0x81000000;
constexpr uint32_t kAudioRate = 48000;

struct GameStartArgs {
    uint8_t* rdram;
    hostos::WindowHandle window;
};

struct EntryCall {
    dirura::GuestFn* entry;
    uint8_t* rdram;
    MipsContext* ctx;
};

// A finished PI transfer: the PI event message through the external messages.
void post_pi_completion(uint8_t*, uint32_t mq) { hostos::send_event_message(mq, 0, false, hostos::EventKind::pi); }

void call_entry(void* arg) {
    auto* call = static_cast<EntryCall*>(arg);
    call->entry(call->rdram, call->ctx);
}

// Loads the enabled mods of a game into guest memory; false (after reporting
// the failures) when any failed. code_size receives the bytes their code took.
bool load_mods(const GameRegistration& game, uint8_t* rdram, uint32_t& code_size) {
    code_size = 0;
    if (game.mod_game_id.empty()) return true;
    std::lock_guard lock(mods::mods_mutex());
    auto& context = mods::mod_context();
    const auto failed = context.load_enabled_mods(game, current_game_mode(), rdram, kModCodeBase, code_size);
    if (failed.empty()) return true;
    std::string text = "Error loading mods:\n\n";
    for (const auto& f : failed) {
        const std::optional<mods::ModDetails> details = context.get_details_for_mod(f.mod_id);
        text += details ? details->display_name : f.mod_id;
        text += ": " + mods::mod_loading_error_text(f.error);
        if (!f.detail.empty()) text += " (" + f.detail + ")";
        text += "\n";
    }
    hostos::report_error(text);
    return false;
}

// One attempt to start the selected game; true ends the Game Start Thread.
bool game_start(uint8_t* rdram, MipsContext& ctx) {
    const GameStatus status = wait_for_game_status();
    if (status == GameStatus::quit) return true;

    if (!load_stored_rom()) {
        // A quit since the selection cleared the current game: nothing to load or run.
        if (!current_game_registration()) return true;
        // Running the game on a missing or damaged image would only crash later.
        hostos::report_error("Error opening stored ROM! Please restart this program.");
        hostos::exit_with_status(1, "game_start", __FILE__, __LINE__);
    }
    const std::optional<GameRegistration> game = current_game_registration();
    if (!game) return true;

    if (auto init_game = port_services().init_game) init_game(rdram, &ctx, game->entrypoint_address);
    if (game->on_init_callback) game->on_init_callback(rdram, &ctx);

    uint32_t mod_code_size = 0;
    if (!load_mods(*game, rdram, mod_code_size)) {
        clear_game_status();
        return false;
    }

    const uint32_t heap_start = kModCodeBase + mod_code_size;
    boot_log("init_heap at 0x%08X\n", heap_start);
    init_heap(rdram, heap_start);
    boot_log("init_heap done\n");

    set_save_type(game->save_type);
    init_saving(rdram);
    boot_log("init_saving done\n");

    boot_log("Calling entrypoint\n");
    current_context() = &ctx;
    EntryCall call{game->entrypoint, rdram, &ctx};
    hostos::platform::FaultInfo fault;
    if (hostos::platform::run_with_fault_guard(call_entry, &call, fault)) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(rdram);
        const auto address = reinterpret_cast<uintptr_t>(fault.address);
        const uint32_t n64 = static_cast<uint32_t>(address - base + 0x80000000u);
        boot_log("Entrypoint ACCESS VIOLATION\n");
        boot_log("Crash host IP = 0x%p\n", fault.instruction);
        boot_log("Crash host addr = 0x%p (valid RDRAM = %p..%p)\n", fault.address, static_cast<void*>(rdram),
                 static_cast<void*>(rdram + kGuestMemorySize));
        boot_log("Crash N64 addr = 0x%08X\n", n64);
        if (auto report_entry_crash = port_services().report_entry_crash) report_entry_crash(n64);
        hostos::exit_with_status(1, "game_start", __FILE__, __LINE__);
    }
    boot_log("Entrypoint returned\n");
    return true;
}

void game_start_thread(GameStartArgs* args_raw) {
    std::unique_ptr<GameStartArgs> args(args_raw);
    hostos::set_thread_name("Game Start Thread");
    hostos::set_is_game_thread(true);
    hostos::set_is_start_thread(true);
    try {
        hostos::start_event_threads(args->rdram, args->window);
    } catch (const std::exception&) {
        // The renderer's failure has been reported already.
        hostos::exit_with_status(1, "game_start_thread", __FILE__, __LINE__);
    }
    hostos::start_timer_thread(args->rdram);
    hostos::ai_set_frequency(kAudioRate);
    hostos::start_thread_cleanup_thread();

    // The game's entry function runs on this thread: an exception that reaches
    // here ends the program on the error path, as on any game thread.
    MipsContext ctx;
    try {
        while (!game_start(args->rdram, ctx)) {
        }
    } catch (const std::exception& e) {
        hostos::report_error(std::string("Game Start Thread ended by an exception: ") + e.what());
        hostos::exit_with_status(1, "game_start_thread", __FILE__, __LINE__);
    }
}

void print_game_list() {
    for (const auto& game : registered_games()) {
        std::fprintf(stderr, "\"%s\" (%s)%s\n", game.mod_game_id.c_str(), game.display_name.c_str(),
                     game_has_valid_rom(game.game_id) ? "" : " (No ROM)");
    }
}

void print_mode_list(const std::vector<mods::GameMode>& modes) {
    for (const auto& mode : modes) {
        if (!mode.visible) continue;
        std::fprintf(stderr, "\"%s\" (%s)%s\n", mode.id.c_str(), mode.name.c_str(),
                     mode.disabled() ? " (Disabled)" : "");
    }
}

// "--game" names a game by its mod game id; "--game-mode" one of its modes.
void handle_game_options(int argc, char** argv) {
    std::optional<std::string> game_arg, mode_arg;
    bool game_given = false, mode_given = false;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--game" || arg == "--game-mode") {
            std::optional<std::string> value;
            if (i + 1 < argc) value = argv[++i];
            if (arg == "--game") {
                game_given = true;
                game_arg = value;
            } else {
                mode_given = true;
                mode_arg = value;
            }
        }
    }
    std::optional<GameRegistration> chosen;
    if (game_given) {
        if (!game_arg) {
            std::fprintf(stderr, "No argument was specified for the game. Possible options are:\n");
            print_game_list();
        } else if (!game_arg->empty()) {
            for (const auto& game : registered_games()) {
                if (!game.mod_game_id.empty() && game.mod_game_id == *game_arg) chosen = game;
            }
            if (!chosen) {
                std::fprintf(stderr, "Game \"%s\" is not available. Possible options are:\n", game_arg->c_str());
                print_game_list();
            } else if (!game_has_valid_rom(chosen->game_id)) {
                std::fprintf(stderr,
                             "Game \"%s\" does not have a valid ROM. Please select a ROM on the launcher first.\n",
                             game_arg->c_str());
                chosen.reset();
            }
        }
    }
    std::string mode;
    if (mode_given) {
        std::vector<mods::GameMode> modes;
        if (chosen) {
            std::lock_guard lock(mods::mods_mutex());
            modes = mods::mod_context().game_modes(chosen->mod_game_id);
        }
        if (!mode_arg) {
            if (chosen) {
                std::fprintf(stderr, "No argument was specified for the game mode. Possible options are:\n");
                print_mode_list(modes);
            } else {
                std::fprintf(stderr,
                             "No argument was specified for the game mode. The game must be specified first to show "
                             "the options.\n");
            }
            chosen.reset();
        } else if (chosen) {
            bool found = false;
            for (const auto& m : modes) {
                if (!m.visible || m.id != *mode_arg) continue;
                if (m.disabled()) {
                    std::fprintf(stderr, "Game mode \"%s\" is disabled. Please enable it on the mods menu first.\n",
                                 mode_arg->c_str());
                } else {
                    found = true;
                }
                break;
            }
            if (!found) {
                std::fprintf(stderr, "Game mode \"%s\" is not available. Possible options are:\n", mode_arg->c_str());
                print_mode_list(modes);
                chosen.reset();
            }
            mode = *mode_arg;
        }
    }
    if (chosen) start_game(chosen->game_id, mode);
}

// The mods folders, the list file and the scan of the folder.
void prepare_mods() {
    mods::reset_live_dirurailer();
    const std::filesystem::path data = get_data_folder();
    for (const char* name : {"mods", "mod_config"}) {
        std::error_code ec;
        std::filesystem::create_directories(data / name, ec);
        if (ec)
            std::fprintf(stderr, "Cannot create the folder %s: %s\n", (data / name).string().c_str(),
                         ec.message().c_str());
    }
    auto& context = mods::mod_context();
    context.set_mods_config_path(data / "mods.json");
    context.set_mod_config_directory(data / "mod_config");
    std::vector<mods::ModOpenFailure> failures;
    {
        std::lock_guard lock(mods::mods_mutex());
        failures = context.scan_mod_folder(get_mods_folder());
    }
    for (const auto& failed : failures) {
        std::printf("Error opening mod %s: %s (%s)\n", failed.path.string().c_str(),
                    mods::mod_opening_error_text(failed.error).c_str(), failed.error_parameter.c_str());
    }
    // The user's choices, read once on this thread before any other uses them.
    context.load_mods_config();
}

}  // namespace start_detail

bool start(const RuntimeConfig& config) {
    using namespace start_detail;
    set_project_version(config.project_version);

    for (const auto& game : registered_games()) {
        if (check_stored_rom(game)) add_game_with_valid_rom(game.game_id);
    }

    hostos::set_rsp_callbacks(config.rsp);
    hostos::set_renderer_callbacks(config.renderer);
    hostos::set_audio_callbacks(config.audio);
    hostos::set_input_callbacks(config.input);
    hostos::set_gfx_callbacks(config.gfx);
    hostos::set_events_callbacks(config.events);
    hostos::set_error_callbacks(config.error);
    hostos::set_thread_callbacks(config.threads);

    hostos::GfxCallbacks::gfx_data_t gfx_data = config.gfx.create_gfx ? config.gfx.create_gfx() : nullptr;
    hostos::WindowHandle window = config.window_handle;
    if (window.window == nullptr && window.thread_id == 0xFFFFFFFF) {
        window = config.gfx.create_window ? config.gfx.create_window(gfx_data) : hostos::WindowHandle{};
    }

    hostos::set_requeue_set(config.requeue);
    prepare_mods();

    uint8_t* rdram = allocate_guest_memory();
    if (!rdram) {
        hostos::report_error("Failed to allocate memory!");
        return false;
    }

    // What the game layer needs of the operating-system layer.
    os_services().vi_count = hostos::get_vi_count;
    set_pi_completion_sink(post_pi_completion);
    hostos::set_pi_entries({.cart_rom_init = cart_rom_init,
                            .start_pi_dma = start_pi_dma,
                            .start_pi_dma_with_handle = start_pi_dma_with_handle});
    mods::register_export("dirura_alloc", dirura_alloc);
    mods::register_export("dirura_free", dirura_free);
    mods::register_mod_exports();
    mods::register_hook_return_exports();
    mods::install_hook_and_link_steps();
    mods::install_event_load_steps();
    mods::install_mod_code_load_step();

    std::thread start_thread(game_start_thread, new GameStartArgs{rdram, window});

    handle_game_options(config.argc, config.argv);

    while (!hostos::is_exiting()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (config.gfx.update_gfx) config.gfx.update_gfx(gfx_data);
    }
    hostos::signal_graphics_shutdown();

    start_thread.join();
    hostos::join_event_threads();
    hostos::join_thread_cleanup_thread();
    join_save_thread();
    return true;
}

}  // namespace dirura

namespace hostos {

void quit() {
    set_exiting();
    dirura::quit_game_selection();
}

}  // namespace hostos
