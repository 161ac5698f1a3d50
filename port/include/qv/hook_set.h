// The port's hooks on loadable game code, and the code-file loads that swap
// the game's overlays in the function map and put those hooks back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dirura/context.h"

namespace qv {

// ---- code_loads.cpp ----

// A code file of the game has been loaded for `dest`: every section the port
// loaded that overlaps the file's link range is unloaded, the file's section
// is loaded at its link address and the hook set is registered again. Files
// that are no code section are ignored.
void on_code_file_loaded(uint32_t file_id, uint32_t dest);
// The hooks on the game's two file loaders (boot segment, registered once).
void register_loader_hooks();
void hook_file_load(uint8_t* rdram, MipsContext* ctx);
void hook_file_load_second(uint8_t* rdram, MipsContext* ctx);
// Where the port last loaded the section of file-link row `row` (0 when not
// loaded), and a fresh start with nothing loaded (tests only).
uint32_t code_section_address(size_t row);
void reset_code_loads_for_tests();

// ---- hook_set.cpp ----

// Registers the port's hooks that sit on loadable code; again after every
// code-file load, since a load writes its section's functions over them.
void register_hook_set();
// The save capsule's save-screen set-up and frame handlers.
void hook_save_screen_setup(uint8_t* rdram, MipsContext* ctx);
void hook_save_screen(uint8_t* rdram, MipsContext* ctx);
// The field damage step: with the Ostrel mode the pending damage is hidden
// from it, so nothing is taken off the gauge.
void hook_field_damage(uint8_t* rdram, MipsContext* ctx);
// The Ostrel mode switch of the extras (the player cannot be hurt).
bool ostrel_mode_enabled();
void set_ostrel_mode_enabled(bool on);

}  // namespace qv
