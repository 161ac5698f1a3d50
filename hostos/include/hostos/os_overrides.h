// The runtime's replacements of the game's operating-system entry points,
// bound by guest address. The port registers each pair with
// register_function_override when the game starts:
//
//   for (const auto& e : hostos::os_override_table) register_function_override(e.vram, e.func);
#pragma once

#include <array>
#include <cstdint>

#include "dirura/context.h"

namespace hostos {

struct OsOverride {
    uint32_t vram;
    dirura::GuestFn* func;
};

inline constexpr size_t kOsOverrideCount = 58;
extern const std::array<OsOverride, kOsOverrideCount> os_override_table;

// Registers every entry of the table in the function map.
void register_os_overrides();

// The cartridge entries (PI handle set-up and PI DMA) are served by the
// runtime's cartridge layer, which installs them here at start; the table's
// entries forward to them. Until then a call answers v0 = -1 with a message.
struct PiEntries {
    dirura::GuestFn* cart_rom_init = nullptr;             // guest 0x80032BE0
    dirura::GuestFn* start_pi_dma = nullptr;              // guest 0x8002BFA0
    dirura::GuestFn* start_pi_dma_with_handle = nullptr;  // guest 0x800304F0
};
void set_pi_entries(const PiEntries& entries);

// Forgets the reports counted so far, so that their cap starts again (tests only).
void reset_os_overrides_for_tests();

}  // namespace hostos
