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

// The message shown when no candidate was accepted. `results` holds the
// select_rom code of each candidate, in list order. A candidate that matched
// but whose stored copy could not be written (code 7) gets its own message,
// naming the data folder; a build without an expected digest (0) says so and
// how to set it.
std::string rom_failure_message(const std::vector<std::filesystem::path>& candidates, const std::vector<int>& results,
                                uint64_t expected_digest, const std::string& expected_sha1,
                                const std::filesystem::path& data_folder);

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
