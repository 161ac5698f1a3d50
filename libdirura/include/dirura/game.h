// Game registration: what the runtime knows of the game it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dirura/context.h"

struct GameRegistration {
    uint64_t rom_hash = 0;        // XXH3-64 of the complete big-endian image
    std::string internal_name;    // compared with the image header's name at 0x20
    std::string display_name;     // shown in the game list; must not be empty
    std::string game_id;          // key of the game map; names the stored image
    std::string mod_game_id;      // mods are loaded for this id when non-empty
    uint32_t save_type = 0;
    // Left empty by this program; handed to the mod loader.
    const void* code_data = nullptr;
    size_t code_data_size = 0;
    bool code_data_flag = false;
    void (*decompress_callback)() = nullptr;
    bool call_decompress = false;
    gpr entrypoint_address = 0;
    recomp_func_t* entrypoint = nullptr;
    recomp_func_t* thread_create_callback = nullptr;
    void (*on_init_callback)(uint8_t* rdram, MipsContext* ctx) = nullptr;
};

// Stores a registration; a game id already present keeps its first one.
bool register_game(const GameRegistration& registration);

namespace dirura {

// Selects the game to run (the game start waits for this).
void start_game(const std::string& game_id, const std::string& game_mode = {});

// The registration of the selected game, or nothing when no game is selected.
std::optional<GameRegistration> current_game_registration();

// Clears every registration and the selection (tests only).
void reset_game_registry_for_tests();

}  // namespace dirura
