// The port's services for the program's start: the cartridge-image search,
// the version, the error message, the code sections and the game's start hook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {

// ---- rom_candidates.cpp ----

// True when the extension of the path's last component, lower-cased, is ".z64".
bool is_z64_file(const std::filesystem::path& path);
// The ".z64" regular files of <folder>/rom, then those of <folder>, each list
// sorted by path. A missing folder contributes nothing.
std::vector<std::filesystem::path> find_rom_candidates(const std::filesystem::path& program_folder);
// The same for the executable's folder.
std::vector<std::filesystem::path> find_rom_candidates();

// ---- version.cpp ----
const std::string& get_port_version_string();

// ---- error_message.cpp ----
// "Error: %s\n" on the error output, and a message box when the game window exists.
void show_error_message(const char* message);

// ---- game_hooks.cpp ----
// Hands the section table of the game code to the runtime.
void register_code_sections();
// The registration's on-start callback: keeps the guest memory base and
// registers the port's hooks.
void on_game_start(uint8_t* rdram);
void register_game_hooks();

}  // namespace qv
