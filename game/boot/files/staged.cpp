// Staged loads: a file read a slice per frame within one byte budget, then its
// attachments placed within the same budget. The state lives in guest memory
// between the calls; only one staged load exists at a time.
#include "dirura/log.h"
#include "file_table.h"
#include "files.h"
#include "game/kit.h"

namespace game::boot {

// a0 = file id, a1 = destination (the same on every call for one file).
// v0 = 0 while the file is incomplete (and for an invalid id); the call that
// completes it returns destination + unpacked size.
void file_load_staged(uint8_t* rdram, MipsContext* ctx) {
    namespace sl = staged_load;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t dest = g.a1();
    if (!file_table::valid_id(id)) {
        g.ret(0);
        return;
    }
    const auto [word, off, packed, region_end] = file_table::placement(g, id, dest);
    const uint32_t rounded = (packed + 1) & ~1u;
    g.w8(sym::cart_busy_flag, 1);
    if (g.u8(sl::busy) == 0) {
        g.w8(sl::busy, 1);
        g.w32(sl::to_read, rounded);
        g.w32(sl::spent, rounded);
        g.w32(sl::slice_offset, word);
        g.w32(sl::slice_dest, dest);
    }

    uint32_t tail = dest;
    if (packed != 0) {
        if (word & files_data::kCompressed) {
            const uint32_t end = call(rdram, ctx, sym::decode_staged, off, dest, packed);
            if (end == 0) {
                g.w8(sym::cart_busy_flag, 0);
                g.ret(0);
                return;
            }
            g.w32(sl::spent, g.u32(staged_decode::out) - g.u32(staged_decode::call_start_out));
            tail = end;
        } else {
            const uint32_t budget = g.u32(sl::budget);
            const uint32_t left = g.u32(sl::to_read);
            const uint32_t slice_off = g.u32(sl::slice_offset);
            const uint32_t slice_dest = g.u32(sl::slice_dest);
            if (budget < left) {
                call(rdram, ctx, sym::rom_read, slice_off, slice_dest, budget);
                g.w32(sl::to_read, left - budget);
                g.w32(sl::slice_offset, slice_off + budget);
                g.w32(sl::slice_dest, slice_dest + budget);
                g.w8(sym::cart_busy_flag, 0);
                g.ret(0);
                return;
            }
            call(rdram, ctx, sym::rom_read, slice_off, slice_dest, left);
            tail = dest + rounded;
        }
    }
    file_table::clear_tail(g, tail, region_end);
    g.w8(sl::busy, 0);
    g.w8(sym::cart_busy_flag, 0);
    g.ret(region_end);
}

// a0 = file id: staged load into the shared load block (rounded up to 8),
// chosen on the first call. v0 = 0 until done, then the destination.
void staged_load_to_shared_block(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t dest = g.u32(staged_load::destination);
    if (dest == 0) {
        dest = (g.u32(files_data::shared_block) + 7) & ~7u;
        g.w32(staged_load::destination, dest);
    }
    const uint32_t done = call(rdram, ctx, sym::file_load_staged, g.a0(), dest);
    g.ret(done != 0 ? dest : 0);
}

// a0 = file id: staged load into a heap block of the file's unpacked size,
// allocated on the first call and entered in the resource table with a use
// count. v0 = 0 until done, then the block. While the heap has no room the
// load does not start.
void staged_load_resource(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    uint32_t dest = g.u32(staged_load::destination);
    if (dest == 0) {
        const uint32_t size = call(rdram, ctx, sym::file_unpacked_size, id);
        dest = call(rdram, ctx, sym::heap_alloc, size);
        if (dest == 0) {
            log_printf("[files] staged file %u waits: no heap block of %u bytes\n", id, size);
            g.ret(0);
            return;
        }
        g.w32(staged_load::destination, dest);
        call(rdram, ctx, sym::resource_register_counted, id & 0xFFFF, dest);
    }
    const uint32_t done = call(rdram, ctx, sym::file_load_staged, id, dest);
    g.ret(done != 0 ? dest : 0);
}

// a0 = file id, a1 = load address: places the file's attachment items while
// the room they take, with this frame's slice of the file, fits the budget.
// v0 = 0 while items remain, 1 when the list is done; 0 with nothing done when
// the file has no segment record.
void file_attachments_load_staged(uint8_t* rdram, MipsContext* ctx) {
    namespace sl = staged_load;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    if (g.u8(sl::attachments_busy) == 0) {
        g.w32(sl::attachment_cursor, g.u32(sym::file_attachment_table + id * 4));
    }
    uint32_t base;
    if (!file_table::attachment_base(g, id, g.a1(), base)) {
        g.ret(0);
        return;
    }
    g.w8(sl::attachments_busy, 1);
    const uint32_t budget = g.u32(sl::budget);
    uint32_t rec = g.u32(sl::attachment_cursor);
    const uint32_t first = base + g.u32(rec + 4);
    for (; g.u32(rec) != 0; rec += 8) {
        const uint32_t at = base + g.u32(rec + 4);
        const uint32_t cost = g.u32(sl::spent) + (at - first);
        if (budget < cost) {
            g.w32(sl::spent, 0);
            g.w32(sl::attachment_cursor, rec);
            g.ret(0);
            return;
        }
        call(rdram, ctx, sym::item_load_unpacked, g.u32(rec), at);
        g.w32(sl::attachment_cursor, rec + 8);
    }
    g.w8(sl::attachments_busy, 0);
    const uint32_t placed = g.u32(sl::spent) + (base + g.u32(rec + 4) - first);
    g.w32(sl::frame_bytes, g.u32(sl::frame_bytes) + placed);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(staged_load_to_shared_block, 0x64),
    QV_FN(staged_load_resource, 0x88),
    QV_FN(file_load_staged, 0x2A4),
    QV_FN(file_attachments_load_staged, 0x170))
// clang-format on

}  // namespace game::boot
