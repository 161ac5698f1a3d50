// The runtime's process-wide objects of the game layer (private to libdirura).
//
// They are members of one object defined in runtime_state.cpp, so they are
// built before main in the order listed here; none is created lazily.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cassert>

#include <concurrentqueue/concurrentqueue.h>
#include <concurrentqueue/lightweightsemaphore.h>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/runtime_version.h"

namespace dirura::detail {

inline constexpr int kSemaphoreSpins = 10000;

struct SaveState {
    moodycamel::LightweightSemaphore write_requests{0, kSemaphoreSpins};
    moodycamel::LightweightSemaphore swap_pending{0, kSemaphoreSpins};
    moodycamel::LightweightSemaphore swap_ready{0, kSemaphoreSpins};
    std::mutex mutex;  // guards buffer and path
    std::vector<uint8_t> buffer;
    std::filesystem::path path;
};

struct RuntimeState {
    std::filesystem::path data_folder;

    std::mutex game_mutex;  // guards the current game and mode
    std::optional<std::string> current_game;
    std::string current_game_mode;

    std::mutex game_map_mutex;
    std::unordered_map<std::string, GameRegistration> game_map{8};

    std::mutex mods_mutex;  // guards every call into the mod context
    mods::ModContext mod_context;

    ProjectVersion project_version;

    std::mutex valid_rom_mutex;
    std::unordered_set<std::string> games_with_valid_rom{8};

    std::vector<uint8_t> rom;  // the cartridge image PI DMA serves

    SaveState save;
    std::string save_folder_name = "saves";

    std::atomic<uint32_t> save_type{0};

    std::atomic<uint32_t> game_status{0};  // a GameStatus
};

extern RuntimeState g_runtime;

}  // namespace dirura::detail
