// Game registration, the cartridge image and the selected game: what the
// runtime knows of the game it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dirura/context.h"

struct GameRegistration {
    uint64_t rom_hash = 0;      // XXH3-64 of the complete big-endian image
    std::string internal_name;  // compared with the image header's name at 0x20
    std::string display_name;   // shown in the game list; must not be empty
    std::string game_id;        // key of the game map; names the stored image
    std::string mod_game_id;    // mods are loaded for this id when non-empty
    uint32_t save_type = 0;
    // Left empty by this program; handed to the mod loader.
    const void* code_data = nullptr;
    size_t code_data_size = 0;
    bool code_data_flag = false;
    void (*decompress_callback)() = nullptr;
    bool call_decompress = false;
    gpr entrypoint_address = 0;
    dirura::GuestFn* entrypoint = nullptr;
    dirura::GuestFn* thread_create_callback = nullptr;
    void (*on_init_callback)(uint8_t* rdram, MipsContext* ctx) = nullptr;
};

// Stores a registration; a game id already present keeps its first one. An
// empty display name is reported and ends the process.
bool register_game(const GameRegistration& registration);

namespace dirura {

// ---- game_registry.cpp ----

// The runtime's data folder (the stored image, saves and mod folders live there).
void set_data_folder(const std::filesystem::path& folder);
std::filesystem::path get_data_folder();
std::filesystem::path get_mods_folder();

// The registration under a game id, and every registration.
std::optional<GameRegistration> find_game(const std::string& game_id);
std::vector<GameRegistration> registered_games();

// Selects the game to run (the game start waits for this).
void start_game(const std::string& game_id, const std::string& game_mode = {});

// The registration of the selected game, or nothing when no game is selected.
std::optional<GameRegistration> current_game_registration();
// The selected game's id; throws std::bad_optional_access when none is selected.
std::string current_game_id();
std::string current_game_mode();

// Game status: 0 nothing selected, 1 a game is selected, 2 quit before any game.
enum class GameStatus : int { none = 0, selected = 1, quit = 2 };
GameStatus game_status();
// The status word itself, shared with the operating-system layer's service
// threads (hostos::game_status) and waited on with std::atomic::wait.
std::atomic<uint32_t>& game_status_word();
// Blocks while the status is `none`; returns the new status.
GameStatus wait_for_game_status();
// Puts the status back to `none` (after a failed mod load).
void clear_game_status();
// True once a game was selected or a quit arrived.
bool is_game_started();
// Quit before a game: status none -> quit; clears the current game.
void quit_game_selection();

// The save type of the running game (copied from its registration at start).
void set_save_type(uint32_t save_type);
uint32_t get_save_type();
// True for the save types with SRAM (3 and 5).
bool sram_allowed();

// Games whose stored image was found valid by the runtime's start.
void add_game_with_valid_rom(const std::string& game_id);
bool game_has_valid_rom(const std::string& game_id);

// The guest address of the boot segment's entry, sign-extended.
gpr get_entrypoint_address();

// Clears every registration and the selection (tests only).
void reset_game_registry_for_tests();

// ---- rom.cpp ----

// Results of select_rom.
enum class RomCheck : int {
    good = 0,           // the digest matches; the stored image has been written
    unreadable = 1,     // empty, missing or unreadable file
    not_a_rom = 2,      // not a cartridge image, or far larger than any cartridge
    other_game = 3,     // a cartridge image of another game
    other_version = 5,  // the right game in another version or revision
    unknown_game = 6,   // no game is registered under the given id
    store_failed = 7,   // the image matches but the stored copy could not be written
};

// Files larger than this are refused without being read.
inline constexpr uint64_t kMaxRomFileSize = 64ull << 20;

// Pads to a multiple of 4 and converts an image of any of the three byte
// orders to big-endian in place. False when the first word is not one of the
// cartridge's.
bool normalize_rom_byte_order(std::vector<uint8_t>& image);

uint64_t rom_digest(const std::vector<uint8_t>& image);

// The stored, normalised image of a game in the data folder.
std::filesystem::path stored_rom_path(const std::string& game_id);

// Checks an image file against a registration and, when it matches, stores it.
RomCheck select_rom(const std::filesystem::path& path, const std::string& game_id);
// True when the game's stored image exists and matches; otherwise it is deleted.
bool check_stored_rom(const GameRegistration& game);
// Like check_stored_rom for the current game; on success the image becomes the
// cartridge that PI DMA serves.
bool load_stored_rom();

}  // namespace dirura
