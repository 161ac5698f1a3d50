// The boot segment's I/O routines: cartridge reads, controllers, rumble and
// the controller pak. Each is a game function at its guest address.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// Guest addresses of the routines that call one another.
inline constexpr uint32_t kSramHandleInitFn = 0x80001EA0;
inline constexpr uint32_t kPiDmaSyncFn = 0x80001F30;
inline constexpr uint32_t kRomReadFn = 0x80001FE8;
inline constexpr uint32_t kPadResetAutoRepeatFn = 0x800023A8;
inline constexpr uint32_t kPadAutoRepeatFn = 0x8000242C;
inline constexpr uint32_t kRumbleInitFn = 0x80002A94;
inline constexpr uint32_t kPakProbeFn = 0x80002BE0;
inline constexpr uint32_t kPakFindFn = 0x80002DBC;
inline constexpr uint32_t kPakFreeBlocksFn = 0x80003118;
inline constexpr uint32_t kPakDirectoryEntrySetFn = 0x800033CC;
inline constexpr uint32_t kPakDirectoryEntryClearFn = 0x80003550;

// The OS library's PI handle list (pi_handle_list.cpp).
void pi_link_handle(uint8_t* rdram, MipsContext* ctx);  // 0x80029580

// Cartridge reads (cart.cpp).
void cart_handles_init(uint8_t* rdram, MipsContext* ctx);  // 0x80001E70
void sram_handle_init(uint8_t* rdram, MipsContext* ctx);   // 0x80001EA0
void pi_dma_sync(uint8_t* rdram, MipsContext* ctx);        // 0x80001F30
void rom_read(uint8_t* rdram, MipsContext* ctx);           // 0x80001FE8
void sram_read(uint8_t* rdram, MipsContext* ctx);          // 0x80002028
void sram_write(uint8_t* rdram, MipsContext* ctx);         // 0x80002068

// Controllers (pad.cpp).
void pad_init(uint8_t* rdram, MipsContext* ctx);                   // 0x800020B0
void pad_read(uint8_t* rdram, MipsContext* ctx);                   // 0x800021B4
void pad_set_auto_repeat(uint8_t* rdram, MipsContext* ctx);        // 0x80002364
void pad_reset_auto_repeat(uint8_t* rdram, MipsContext* ctx);      // 0x800023A8
void pad_reset_auto_repeat_all(uint8_t* rdram, MipsContext* ctx);  // 0x800023EC
void pad_auto_repeat(uint8_t* rdram, MipsContext* ctx);            // 0x8000242C

// Thin pak calls (pak_os.cpp).
void pak_probe_all(uint8_t* rdram, MipsContext* ctx);      // 0x800024D0
void pak_init(uint8_t* rdram, MipsContext* ctx);           // 0x8000257C
void pak_repair_id(uint8_t* rdram, MipsContext* ctx);      // 0x800025C8
void pak_allocate_file(uint8_t* rdram, MipsContext* ctx);  // 0x8000260C
void pak_delete_file(uint8_t* rdram, MipsContext* ctx);    // 0x80002684
void pak_find_file(uint8_t* rdram, MipsContext* ctx);      // 0x800026E4
void pak_file_state(uint8_t* rdram, MipsContext* ctx);     // 0x80002750
void pak_num_files(uint8_t* rdram, MipsContext* ctx);      // 0x80002794
void pak_free_blocks(uint8_t* rdram, MipsContext* ctx);    // 0x800027D8
void pak_is_plug(uint8_t* rdram, MipsContext* ctx);        // 0x8000281C
void pak_read_file(uint8_t* rdram, MipsContext* ctx);      // 0x80002844
void pak_write_file(uint8_t* rdram, MipsContext* ctx);     // 0x800028A8

// Rumble (rumble.cpp).
void rumble_update(uint8_t* rdram, MipsContext* ctx);        // 0x8000290C
void rumble_init_all(uint8_t* rdram, MipsContext* ctx);      // 0x80002A04
void rumble_init(uint8_t* rdram, MipsContext* ctx);          // 0x80002A94
void rumble_start(uint8_t* rdram, MipsContext* ctx);         // 0x80002B44
void rumble_request_stop(uint8_t* rdram, MipsContext* ctx);  // 0x80002BAC

// Note operations (pak.cpp).
void func_80002BE0_37E0(uint8_t* rdram, MipsContext* ctx);  // probe
void func_80002D00_3900(uint8_t* rdram, MipsContext* ctx);  // init and repair
void func_80002DBC_39BC(uint8_t* rdram, MipsContext* ctx);  // find
void func_80002EF0_3AF0(uint8_t* rdram, MipsContext* ctx);  // create
void func_8000303C_3C3C(uint8_t* rdram, MipsContext* ctx);  // delete
void func_80003118_3D18(uint8_t* rdram, MipsContext* ctx);  // free blocks
void func_800031EC_3DEC(uint8_t* rdram, MipsContext* ctx);  // read
void func_800032E0_3EE0(uint8_t* rdram, MipsContext* ctx);  // write

// Note directory (pak_directory.cpp).
void pak_directory_entry_set(uint8_t* rdram, MipsContext* ctx);    // 0x800033CC
void pak_directory_entry_clear(uint8_t* rdram, MipsContext* ctx);  // 0x80003550
void pak_directory_read(uint8_t* rdram, MipsContext* ctx);         // 0x800035C4

}  // namespace game::boot
