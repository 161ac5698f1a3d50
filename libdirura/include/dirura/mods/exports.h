// The functions the runtime exports to mods (dependency "*"): configuration
// values, the mod's version and paths, the save file and dependency states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dirura/context.h"

namespace dirura::mods {

// The longest string read from guest memory; a string without a 0 byte
// within it is cut there.
inline constexpr size_t kMaxGuestStringLength = 4096;

// Reads the bytes at successive guest addresses up to the first 0 byte, at
// most max_length of them, and stops early where guest memory ends.
std::string read_guest_string(const uint8_t* rdram, uint32_t address, size_t max_length = kMaxGuestStringLength);
// Copies the string and a 0 byte into a new dirura heap block (length + 16
// rounded down to 16) and returns its guest address; 0 when the heap has no
// room.
uint32_t copy_string_to_guest_heap(uint8_t* rdram, const std::string& text);

// The ten exports, under their own names.
void dirura_get_config_u32(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_get_config_double(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_get_config_string(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_free_config_string(uint8_t* rdram, MipsContext* ctx);
void dirura_get_mod_version(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_change_save_file(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_get_save_file_path(uint8_t* rdram, MipsContext* ctx);
void dirura_get_mod_folder_path(uint8_t* rdram, MipsContext* ctx);
void dirura_get_mod_file_path(uint8_t* rdram, MipsContext* ctx, size_t mod_index);
void dirura_is_dependency_met(uint8_t* rdram, MipsContext* ctx, size_t mod_index);

// Adds the ten names to their registries (a name already present keeps its
// first function).
void register_mod_api_exports();

}  // namespace dirura::mods
