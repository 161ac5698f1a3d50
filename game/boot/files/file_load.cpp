// Game files by id: the file table, synchronous loads to a chosen
// destination, and the load lists that the main loop performs once per frame.
#include "dirura/log.h"
#include "file_table.h"
#include "files.h"
#include "game/kit.h"

namespace game::boot {

// a0 = file id, a1 = destination. Copies the file from the cartridge, decoding
// it when its entry says so, and clears the rest of its memory image.
// v0 = destination + unpacked size; 0, with nothing done, for an invalid id.
void file_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t dest = g.a1();
    if (!file_table::valid_id(id)) {
        g.ret(0);
        return;
    }
    const auto [word, off, packed, region_end] = file_table::placement(g, id, dest);
    g.w8(sym::cart_busy_flag, 1);
    uint32_t tail = dest;
    if (packed != 0) {
        if ((word & files_data::kCompressed) == 0) {
            const uint32_t n = (packed + 1) & ~1u;
            call(rdram, ctx, sym::rom_read, off, dest, n);
            tail = dest + n;
        } else {
            tail = call(rdram, ctx, sym::decode_stream, off, dest, packed);
            file_table::flush_loaded(rdram, ctx, dest, tail - dest);
        }
    }
    file_table::clear_tail(g, tail, region_end);
    g.w8(sym::cart_busy_flag, 0);
    g.ret(region_end);
}

// a0 = file id: loads at the file-load cursor rounded up to 8 and moves the
// cursor to the file's end. v0 = the load address. An invalid id loads
// nothing and leaves the cursor where it was.
void file_load_at_cursor(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t at = (g.u32(sym::file_load_cursor) + 7) & ~7u;
    const uint32_t end = call(rdram, ctx, sym::file_load, id, at);
    if (end != 0) g.w32(sym::file_load_cursor, end);
    g.ret(at);
}

// a0 = file id: loads into the shared load block (rounded up to 8).
void file_load_to_shared_block(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t at = (g.u32(files_data::shared_block) + 7) & ~7u;
    call(rdram, ctx, sym::file_load, id, at);
    g.ret(at);
}

// a0 = file id: loads into a new heap block of the file's unpacked size and
// enters it in the resource table. v0 = the block; 0 with nothing done for
// an invalid id or when the heap has no room.
void file_load_resource(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    if (!file_table::valid_id(id)) {
        g.ret(0);
        return;
    }
    const uint32_t size = file_table::unpacked_size(g, id);
    const uint32_t block = call(rdram, ctx, sym::heap_alloc, size);
    if (block == 0 && size != 0) {
        log_printf("[files] file %u not loaded: no heap block of %u bytes\n", id, size);
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::file_load, id, block);
    call(rdram, ctx, sym::resource_register, id & 0xFFFF, block);
    g.ret(block);
}

// a0 = file id, a1 = address: enters the file in the resource table, then
// loads it there. v0 = the address.
void file_load_registered(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t at = g.a1();
    call(rdram, ctx, sym::resource_register, id & 0xFFFF, at);
    call(rdram, ctx, sym::file_load, id, at);
    g.ret(at);
}

void file_rom_offset(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(file_table::rom_offset(g, g.a0() & 0xFFFF));
}

void file_rom_end(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(file_table::rom_offset(g, (g.a0() & 0xFFFF) + 1));
}

void file_unpacked_size(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(file_table::unpacked_size(g, g.a0()));
}

// a0 = file id: address of the resident file, -1 when it is not resident.
void resource_address(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = call(rdram, ctx, sym::resource_find_slot, g.a0() & 0xFFFF);
    g.ret(call(rdram, ctx, sym::resource_slot_address, slot));
}

// a0 = file id, a1 = a pointer into the file whose top byte names its segment.
void resource_pointer(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t offset = g.a1() & 0x00FFFFFF;
    g.ret(call(rdram, ctx, sym::resource_address, g.a0()) + offset);
}

// a0 = load list: kept for the next loading step. At most eight lists wait at
// a time; a further one is refused rather than written past the slots.
void load_list_register(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t n = g.u8(sym::load_list_count);
    if (n >= files_data::kLoadListSlots) {
        log_printf("[files] load list 0x%08X refused: %u lists already wait\n", g.a0(), n);
        return;
    }
    g.w32(sym::load_lists + n * 4, g.a0());
    g.w8(sym::load_list_count, n + 1);
}

namespace file_load_detail {

// True when the resource table has no free slot left.
inline bool resource_table_full(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t free = call(rdram, ctx, sym::resource_find_free_slot);
    return call(rdram, ctx, sym::resource_slot_id, free) != 0;
}

}  // namespace file_load_detail

// Performs and clears every registered load list: each record's file is
// loaded unless it is resident, then its attachments are placed.
void load_list_process(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    for (uint32_t slot = 0; slot < files_data::kLoadListSlots; slot++) {
        const uint32_t list_slot = sym::load_lists + slot * 4;
        uint32_t rec = g.u32(list_slot);
        if (rec == 0) continue;
        while (!file_load_detail::resource_table_full(rdram, ctx)) {
            const uint32_t word = g.u32(rec);
            const uint32_t id = word & 0xFFFF;
            if (static_cast<int32_t>(call(rdram, ctx, sym::resource_find_slot, id)) == -1) {
                const uint32_t arg = word & files_data::kListIdArgMask;
                const uint32_t dest = g.u32(rec + 4);
                uint32_t at;
                if (dest == files_data::kDestNewBlock) {
                    at = call(rdram, ctx, sym::file_load_resource, arg);
                } else if (dest == files_data::kDestSharedBlock) {
                    at = call(rdram, ctx, sym::file_load_to_shared_block, arg);
                } else {
                    at = call(rdram, ctx, sym::file_load_registered, arg, dest);
                }
                // A file that could not be placed gets no attachments.
                if (at != 0) call(rdram, ctx, sym::file_attachments_load, id, at);
            }
            if (word & files_data::kListLast) break;
            rec += 8;
        }
        g.w32(list_slot, 0);
    }
    g.w8(sym::load_list_count, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(load_list_register, 0x2C),
    QV_FN(load_list_process, 0x148),
    QV_FN(file_load_to_shared_block, 0x38),
    QV_FN(file_load_at_cursor, 0x40),
    QV_FN(file_load_resource, 0x7C),
    QV_FN(file_load_registered, 0x38),
    QV_FN(file_load, 0x19C),
    QV_FN(file_rom_offset, 0x28),
    QV_FN(file_rom_end, 0x2C),
    QV_FN(file_unpacked_size, 0x34),
    QV_FN(resource_address, 0x28),
    QV_FN(resource_pointer, 0x44))
// clang-format on

}  // namespace game::boot
