// The game map and the current game.
#include <mutex>
#include <unordered_map>

#include "dirura/game.h"

namespace {
std::mutex g_game_map_mutex;
std::unordered_map<std::string, GameRegistration> g_game_map;
std::mutex g_game_mutex;
std::optional<std::string> g_current_game;
std::string g_current_mode;
}  // namespace

bool register_game(const GameRegistration& registration) {
    std::lock_guard lock(g_game_map_mutex);
    g_game_map.emplace(registration.game_id, registration);
    return true;
}

namespace dirura {

void start_game(const std::string& game_id, const std::string& game_mode) {
    std::lock_guard lock(g_game_mutex);
    g_current_mode = game_mode;
    g_current_game = game_id;
}

std::optional<GameRegistration> current_game_registration() {
    std::string id;
    {
        std::lock_guard lock(g_game_mutex);
        if (!g_current_game) return std::nullopt;
        id = *g_current_game;
    }
    std::lock_guard lock(g_game_map_mutex);
    auto it = g_game_map.find(id);
    if (it == g_game_map.end()) return std::nullopt;
    return it->second;
}

void reset_game_registry_for_tests() {
    std::scoped_lock lock(g_game_mutex, g_game_map_mutex);
    g_game_map.clear();
    g_current_game.reset();
    g_current_mode.clear();
}

}  // namespace dirura
