// PI DMA: the cartridge image and the cartridge save memory as the game's
// DMA transfers see them, and the save storage behind the save memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/context.h"

namespace dirura {

// ---- pi.cpp ----

// PI physical address map.
inline constexpr uint32_t kPiRomBase = 0x10000000;
inline constexpr uint32_t kPiSaveBase = 0x08000000;
// The PI handle of the cartridge that cart_rom_init fills.
inline constexpr uint32_t kCartHandleAddress = 0x80800000;

struct RomView {
    const uint8_t* data;
    size_t size;
};
// The cartridge image (big-endian, as in a ".z64" file).
RomView get_rom();
void set_rom_contents(std::vector<uint8_t> bytes);

// A PI transfer: direction 0 reads the device into guest memory at dram, any
// other value writes guest memory to the device. The completion message is
// posted to mq (a guest message queue address, 0 for none) in every case.
void do_dma(uint8_t* rdram, uint32_t mq, uint32_t dram, uint32_t device, uint32_t size, uint32_t direction);

// The ROM branch of do_dma with no trace, watch or message.
void do_rom_read(uint8_t* rdram, gpr dram, uint32_t cart_address, uint32_t size);

// Guest entry points of the game's PI calls.
void cart_rom_init(uint8_t* rdram, MipsContext* ctx);
void start_pi_dma_with_handle(uint8_t* rdram, MipsContext* ctx);
void start_pi_dma(uint8_t* rdram, MipsContext* ctx);

// Where completions go: the runtime's start installs a PI event message
// through the external messages of the operating-system layer; tests watch
// them here. Null drops them.
using PiCompletionFn = void (*)(uint8_t* rdram, uint32_t mq);
void set_pi_completion_sink(PiCompletionFn fn);

// ---- saves.cpp ----

// Save-memory size of a save type (0 when the type has none).
size_t save_buffer_size(uint32_t save_type);

// Sizes the save buffer for the current save type, reads the save file of the
// current game and starts the save thread.
void init_saving(uint8_t* rdram);
std::filesystem::path get_save_file_path();
// Switches to saves/<subfolder>/<name>.bin after any write in progress. The
// subfolder and name must stay inside the saves folder; false (and nothing
// changes) otherwise.
bool change_save_file(const std::string& subfolder, const std::string& name);
// Writes any save still pending, stops the save thread and joins it.
void join_save_thread();

// A copy of the save buffer (under the save mutex).
std::vector<uint8_t> save_buffer_copy();

// Counters for tests and diagnostics.
uint64_t save_file_writes();
uint64_t save_write_failures();

// Forgets the save state (tests only; the save thread must be joined).
void reset_saving_for_tests();

}  // namespace dirura
