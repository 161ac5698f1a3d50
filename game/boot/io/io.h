// The boot segment's I/O routines: cartridge reads, controllers, rumble and
// the controller pak. Each is a game function at its guest address.
#pragma once

#include <cstdint>

#include "dirura/context.h"

namespace game::boot {

// The OS library's PI handle list (pi_handle_list.cpp).
void pi_link_handle(uint8_t* rdram, MipsContext* ctx);

// Cartridge reads (cart.cpp).
void cart_handles_init(uint8_t* rdram, MipsContext* ctx);
void sram_handle_init(uint8_t* rdram, MipsContext* ctx);
void pi_dma_sync(uint8_t* rdram, MipsContext* ctx);
void rom_read(uint8_t* rdram, MipsContext* ctx);
void sram_read(uint8_t* rdram, MipsContext* ctx);
void sram_write(uint8_t* rdram, MipsContext* ctx);

// Controllers (pad.cpp).
void pad_init(uint8_t* rdram, MipsContext* ctx);
void pad_read(uint8_t* rdram, MipsContext* ctx);
void pad_set_auto_repeat(uint8_t* rdram, MipsContext* ctx);
void pad_reset_auto_repeat(uint8_t* rdram, MipsContext* ctx);
void pad_reset_auto_repeat_all(uint8_t* rdram, MipsContext* ctx);
void pad_auto_repeat(uint8_t* rdram, MipsContext* ctx);

// Thin pak calls (pak_os.cpp).
void pak_probe_all(uint8_t* rdram, MipsContext* ctx);
void pak_init(uint8_t* rdram, MipsContext* ctx);
void pak_repair_id(uint8_t* rdram, MipsContext* ctx);
void pak_allocate_file(uint8_t* rdram, MipsContext* ctx);
void pak_delete_file(uint8_t* rdram, MipsContext* ctx);
void pak_find_file(uint8_t* rdram, MipsContext* ctx);
void pak_file_state(uint8_t* rdram, MipsContext* ctx);
void pak_num_files(uint8_t* rdram, MipsContext* ctx);
void pak_free_blocks(uint8_t* rdram, MipsContext* ctx);
void pak_is_plug(uint8_t* rdram, MipsContext* ctx);
void pak_read_file(uint8_t* rdram, MipsContext* ctx);
void pak_write_file(uint8_t* rdram, MipsContext* ctx);

// Rumble (rumble.cpp).
void rumble_update(uint8_t* rdram, MipsContext* ctx);
void rumble_init_all(uint8_t* rdram, MipsContext* ctx);
void rumble_init(uint8_t* rdram, MipsContext* ctx);
void rumble_start(uint8_t* rdram, MipsContext* ctx);
void rumble_request_stop(uint8_t* rdram, MipsContext* ctx);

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
void pak_directory_entry_set(uint8_t* rdram, MipsContext* ctx);
void pak_directory_entry_clear(uint8_t* rdram, MipsContext* ctx);
void pak_directory_read(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::boot
