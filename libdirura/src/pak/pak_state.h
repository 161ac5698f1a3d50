// The controller pak's state and the bodies of its entry points, for the pak's
// own sources. Every function here expects the state's mutex to be held: the
// public entry points take it, and the self test runs inside one of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dirura/pak.h"

namespace dirura::pak::detail {

struct PakState {
    std::mutex mutex;
    std::vector<PakFileEntry> files;
    bool loaded = false;
    bool formatted = false;
    // Why the image on disk was found damaged; empty when it was not, or once
    // a copy of it has been set aside.
    std::string damage;
    bool self_test_running = false;
    bool self_test_done = false;
};
PakState& state();

std::filesystem::path pak_path();
void load();
bool save();
int find(const uint8_t* rdram, uint16_t company_code, uint32_t game_code, uint32_t name_ptr, uint32_t ext_ptr);
void ensure_loaded();
void self_test();
void dump(const uint8_t* rdram);

// Used bytes: the overhead and every file in use rounded up to 256 bytes
// (not capped); free bytes: what is left of the pak.
uint64_t used_bytes();
uint32_t free_bytes();
uint32_t files_in_use();

// Guest pointers of the pak calls: KSEG0/KSEG1 by their offset, physical
// addresses below 8 MiB as they are, anything else to the stray word.
uint32_t pak_offset(uint32_t address);
// The 32-bit word at a pointer's offset in host byte order (the file identity).
uint32_t host_word(const uint8_t* rdram, uint32_t address);

// The pak calls' bodies.
namespace calls {
void is_plug(uint8_t* rdram, MipsContext* ctx);
void init_pak(uint8_t* rdram, MipsContext* ctx);
void num_files(uint8_t* rdram, MipsContext* ctx);
void free_blocks(uint8_t* rdram, MipsContext* ctx);
void find_file(uint8_t* rdram, MipsContext* ctx);
void allocate_file(uint8_t* rdram, MipsContext* ctx);
void delete_file(uint8_t* rdram, MipsContext* ctx);
void file_state(uint8_t* rdram, MipsContext* ctx);
void read_write_file(uint8_t* rdram, MipsContext* ctx);
}  // namespace calls

}  // namespace dirura::pak::detail
