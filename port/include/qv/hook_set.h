// The port's hooks on game functions: the hook set registered at game start
// and again after every code-file load, the helpers every hook body uses, and
// the code-file loads that swap the game's overlays in the function map.
//
// How an area adds its hooks: its start-up function (called by main before
// the game starts) hands each hook to set_port_hook with the guest address of
// its row; register_hook_set then registers it at that row's place in the
// order, under the row's condition, at game start and after every load.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "dirura/context.h"
#include "hostos/os_overrides.h"
#include "qv/env_switch.h"

namespace qv {

// ---- hooks/hook_registry.cpp (library qv_port_hooks) ----

// Runs the game's own body for a guest address (the function that the loaded
// section holds there, never the hook the map holds) with the caller's
// context. False, with the context untouched, when no loaded section has a
// function at the address.
bool call_game_body(uint32_t address, uint8_t* rdram, MipsContext* ctx);
// Runs the game's body on a copy of the caller's context whose a0.. are set
// from `args`, and answers the copy's v0; the caller's registers stay as
// they were. 0 when there is no body.
uint32_t call_game_body_on_copy(uint32_t address, uint8_t* rdram, const MipsContext* ctx,
                                std::initializer_list<uint32_t> args);
// The same with a fifth argument: the copy's sp goes 24 bytes down and the
// word at the new sp + 16 (the first stack argument) holds `fifth`.
uint32_t call_game_body_on_copy(uint32_t address, uint8_t* rdram, const MipsContext* ctx,
                                std::initializer_list<uint32_t> args, uint32_t fifth);

// One row of the hook set: the guest address the hook sits on and the
// environment switch it is registered under (null: always).
struct HookSetRow {
    uint32_t address;
    const char* condition;
};
inline constexpr size_t kHookSetRowCount = 48;
// The rows in registration order.
const std::array<HookSetRow, kHookSetRowCount>& hook_set_rows();

// Hands the port's hook for a hook-set row, or for process_goto (registered
// once at game start); null takes it back. False when the address is neither.
bool set_port_hook(uint32_t address, dirura::GuestFn* hook);
// The same, only when the row has no hook yet (the port's defaults).
bool set_default_port_hook(uint32_t address, dirura::GuestFn* hook);
// The hook handed for an address; null when none.
dirura::GuestFn* port_hook(uint32_t address);

// Registers, in row order, every hook-set row that has a hook and whose
// condition holds (conditions are read at each call). Called at game start
// and after each code-file load, since a section load writes its own
// functions over the hooks in its range. Registering again is harmless.
void register_hook_set();

// What the game-start registration takes from other areas.
// The logo screen's image pre-selection.
void set_logo_preselect(void (*step)());
void (*logo_preselect())();
// The accent-glyph hooks' registration.
void set_accent_hook_installer(void (*step)());
void (*accent_hook_installer())();
// The font trace hooks on font_map_char and font_load_glyph (QV_FONT_TRACE).
void set_font_trace_hooks(dirura::GuestFn* map_char, dirura::GuestFn* load_glyph);
dirura::GuestFn* font_trace_map_char_hook();
dirura::GuestFn* font_trace_load_glyph_hook();
// The file-select text step that follows each code-file load (blanks or
// restores the game's file-select texts).
void set_file_select_text_step(void (*step)(uint8_t* rdram));
void (*file_select_text_step())(uint8_t*);

// Forgets every hook and step handed over (tests only).
void reset_port_hooks_for_tests();

// ---- code_loads.cpp ----

// One row of the file-link table: a game file that holds code, the address
// its code was linked for and its size.
struct FileLinkRow {
    uint32_t file_id;
    uint32_t link;
    uint32_t size;
};
inline constexpr size_t kFileLinkRowCount = 91;
// Row r is the code section of section entry r + 1 (overlay index r).
extern const std::array<FileLinkRow, kFileLinkRowCount> FileLinkTable;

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

// ---- game_hooks.cpp ----

// Registers the pairs of an operating-system override table in table order,
// skipping those whose guest address is 0.
void register_os_override_pairs(const hostos::OsOverride* pairs, size_t count);

// ---- hook_set.cpp ----

// The interpolation hooks become the defaults of their rows.
void install_default_port_hooks();

}  // namespace qv
