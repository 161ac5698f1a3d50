// The game map, the selected game and the game status.
#include "dirura/game.h"
#include "dirura/runtime_services.h"
#include "runtime_state.h"

using dirura::detail::g_runtime;

namespace {
constexpr uint32_t word(dirura::GameStatus status) { return static_cast<uint32_t>(status); }
}  // namespace

bool register_game(const GameRegistration& registration) {
    if (registration.display_name.empty()) {
        dirura::report_error("Game display name was not set.");
        dirura::exit_with_status(1, "register_game", __FILE__, __LINE__);
    }
    {
        std::lock_guard lock(g_runtime.game_map_mutex);
        g_runtime.game_map.emplace(registration.game_id, registration);
    }
    if (!registration.mod_game_id.empty()) {
        std::lock_guard lock(g_runtime.mods_mutex);
        g_runtime.mod_context.register_game(registration.mod_game_id);
    }
    return true;
}

namespace dirura {

void set_data_folder(const std::filesystem::path& folder) { g_runtime.data_folder = folder; }
std::filesystem::path get_data_folder() { return g_runtime.data_folder; }
std::filesystem::path get_mods_folder() { return g_runtime.data_folder / "mods"; }

std::optional<GameRegistration> find_game(const std::string& game_id) {
    std::lock_guard lock(g_runtime.game_map_mutex);
    auto it = g_runtime.game_map.find(game_id);
    if (it == g_runtime.game_map.end()) return std::nullopt;
    return it->second;
}

std::vector<GameRegistration> registered_games() {
    std::lock_guard lock(g_runtime.game_map_mutex);
    std::vector<GameRegistration> out;
    out.reserve(g_runtime.game_map.size());
    for (const auto& [id, game] : g_runtime.game_map) out.push_back(game);
    return out;
}

void start_game(const std::string& game_id, const std::string& game_mode) {
    {
        std::lock_guard lock(g_runtime.game_mutex);
        g_runtime.current_game_mode = game_mode;
        g_runtime.current_game = game_id;
        game_status_word().store(word(GameStatus::selected));
        game_status_word().notify_all();
    }
    std::lock_guard lock(g_runtime.mods_mutex);
    g_runtime.mod_context.set_latest_game_mode(game_mode);
}

std::optional<GameRegistration> current_game_registration() {
    std::string id;
    {
        std::lock_guard lock(g_runtime.game_mutex);
        if (!g_runtime.current_game) return std::nullopt;
        id = *g_runtime.current_game;
    }
    return find_game(id);
}

std::string current_game_id() {
    std::lock_guard lock(g_runtime.game_mutex);
    return g_runtime.current_game.value();
}

std::string current_game_mode() {
    std::lock_guard lock(g_runtime.game_mutex);
    return g_runtime.current_game_mode;
}

std::atomic<uint32_t>& game_status_word() { return g_runtime.game_status; }

GameStatus game_status() { return static_cast<GameStatus>(game_status_word().load()); }

GameStatus wait_for_game_status() {
    game_status_word().wait(word(GameStatus::none));
    return game_status();
}

void clear_game_status() {
    game_status_word().store(word(GameStatus::none));
    game_status_word().notify_all();
}

bool is_game_started() { return game_status() != GameStatus::none; }

void quit_game_selection() {
    uint32_t expected = word(GameStatus::none);
    game_status_word().compare_exchange_strong(expected, word(GameStatus::quit));
    game_status_word().notify_all();
    std::lock_guard lock(g_runtime.game_mutex);
    g_runtime.current_game.reset();
}

void set_save_type(uint32_t save_type) { g_runtime.save_type.store(save_type); }
uint32_t get_save_type() { return g_runtime.save_type.load(); }
bool sram_allowed() {
    const uint32_t t = get_save_type();
    return t == 3 || t == 5;
}

void add_game_with_valid_rom(const std::string& game_id) {
    std::lock_guard lock(g_runtime.valid_rom_mutex);
    g_runtime.games_with_valid_rom.insert(game_id);
}

bool game_has_valid_rom(const std::string& game_id) {
    std::lock_guard lock(g_runtime.valid_rom_mutex);
    return g_runtime.games_with_valid_rom.count(game_id) != 0;
}

gpr get_entrypoint_address() { return sext32(0x80000400u); }

void reset_game_registry_for_tests() {
    {
        std::scoped_lock lock(g_runtime.game_mutex, g_runtime.game_map_mutex);
        g_runtime.game_map.clear();
        g_runtime.current_game.reset();
        g_runtime.current_game_mode.clear();
    }
    {
        std::lock_guard lock(g_runtime.valid_rom_mutex);
        g_runtime.games_with_valid_rom.clear();
    }
    game_status_word().store(word(GameStatus::none));
    g_runtime.save_type.store(0);
}

}  // namespace dirura
