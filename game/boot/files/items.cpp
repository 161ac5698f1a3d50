// Items: ids below 0x8000 are files, ids 0x8000 to 0x8B89 are members of
// archive files. A loaded file's attachment list names items that are placed
// into its image; pictures among them are expanded by the picture decoder.
#include "boot/engine/frame.h"
#include "dirura/log.h"
#include "file_table.h"
#include "files.h"
#include "game/kit.h"

namespace game::boot {

namespace items_detail {

// The archive record holding an archive item: the last record whose first
// item id is not above the id. `next_first` receives the first id of the
// record after it (0 at the terminator). False when the id lies below every
// archive.
inline bool find_archive(const Guest& g, uint32_t id, uint32_t& rec, uint32_t& next_first) {
    uint32_t r = sym::item_archive_table;
    while (true) {
        const uint32_t first = g.u16(r);
        if (first == 0 || first > id) break;
        r += 4;
    }
    if (r == sym::item_archive_table) return false;
    rec = r - 4;
    next_first = g.u16(r);
    return true;
}

// Bytes that item_load_raw will write for an item of a stored size: a file
// item is loaded whole into its image (and an odd plain file rounds up).
inline uint32_t raw_write_size(uint8_t* rdram, MipsContext* ctx, uint32_t id, uint32_t stored) {
    if (id >= files_data::kFirstArchiveItem) return stored;
    const Guest g(rdram, ctx);
    if (!file_table::valid_id(id)) return 0;
    const uint32_t image = file_table::unpacked_size(g, id);
    const uint32_t transfer = (file_table::entry(g, id) & files_data::kCompressed) ? 0 : (stored + 1) & ~1u;
    return image > transfer ? image : transfer;
}

}  // namespace items_detail

// a0 = item id, a1 = where to store the cartridge offset, or 0.
// v0 = the item's size in bytes; 0 (offset 0) for an id past the last item.
void item_rom_location(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t out = g.a1();
    uint32_t off = 0;
    uint32_t size = 0;
    if (id < files_data::kFirstArchiveItem) {
        off = call(rdram, ctx, sym::file_rom_offset, id);
        size = call(rdram, ctx, sym::file_rom_end, id) - off;
    } else if (id < files_data::kItemEnd) {
        uint32_t rec, next_first;
        if (items_detail::find_archive(g, id, rec, next_first)) {
            const uint32_t archive = g.u16(rec + 2);
            const uint32_t start = call(rdram, ctx, sym::file_rom_offset, archive);
            const uint32_t end = call(rdram, ctx, sym::file_rom_end, archive);
            const uint32_t entry = sym::item_offset_table + (id - files_data::kFirstArchiveItem) * 4;
            const uint32_t w = g.u32(entry);
            const uint32_t next = g.u32(entry + 4);
            off = start + (w & files_data::kItemOffsetMask);
            const bool last_of_archive = next == 0 || (next_first != 0 && id + 1 >= next_first);
            size = last_of_archive ? end - off : next - w;
        }
    }
    if (out != 0) g.w32(out, off);
    g.ret(size);
}

// a0 = item id, a1 = destination: copies the item as stored (a file item
// through file_load). v0 = end of the data.
void item_load_raw(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t dest = g.a1();
    if (id >= files_data::kItemEnd) {
        g.ret(dest);
        return;
    }
    if (id < files_data::kFirstArchiveItem) {
        g.ret(call(rdram, ctx, sym::file_load, id, dest));
        return;
    }
    GuestFrame frame(ctx, 8);
    const uint32_t size = call(rdram, ctx, sym::item_rom_location, id, frame.addr());
    if (size == 0) {
        g.ret(dest);
        return;
    }
    g.w8(sym::cart_busy_flag, 1);
    call(rdram, ctx, sym::rom_read, g.u32(frame.addr()), dest, size);
    g.w8(sym::cart_busy_flag, 0);
    g.ret(dest + size);
}

// a0 = item id, a1 = destination: loads the item into scratch memory, then
// expands it (a picture) or copies it to the destination. Small items use a
// heap block, larger ones borrow a frame buffer while the frame-hold word is
// set; an item larger than the frame buffer gets a heap block of its size.
// v0 = 1 when a frame buffer served as scratch, 0 when a heap block did.
void item_load_unpacked(uint8_t* rdram, MipsContext* ctx) {
    namespace fd = files_data;
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    const uint32_t dest = g.a1();
    const uint32_t stored = call(rdram, ctx, sym::item_rom_location, id, 0);
    const uint32_t need = items_detail::raw_write_size(rdram, ctx, id, stored);

    uint32_t scratch = 0;
    bool borrowed = false;
    uint16_t saved_hold = 0;
    if (stored <= fd::kHeapScratchSize && need <= fd::kHeapScratchSize) {
        scratch = call(rdram, ctx, sym::heap_alloc, fd::kHeapScratchSize);
    } else {
        const uint32_t index = g.u16(frame::kScratchFrameIndex);
        const bool high = call(rdram, ctx, sym::memory_is_expanded) != 0;
        const uint32_t capacity = frame::color_image_size(high);
        if (need <= capacity) {
            scratch = frame::color_image_address(high, index);
            saved_hold = g.u16(sym::frame_hold_word);
            g.w16(sym::frame_hold_word, 1);
            borrowed = true;
        } else {
            scratch = call(rdram, ctx, sym::heap_alloc, need);
        }
    }
    if (scratch == 0) {
        log_printf("[files] item 0x%04X not loaded: no scratch block of %u bytes\n", id, need);
        g.ret(0);
        return;
    }

    const uint32_t end = call(rdram, ctx, sym::item_load_raw, id, scratch);
    uint32_t written = 0;
    if (g.u8(scratch) == 'P' && g.u8(scratch + 1) == 'I' && g.u8(scratch + 2) == 'C') {
        GuestFrame header(ctx, fd::kPicHeaderSize);
        call(rdram, ctx, sym::pic_open, scratch, header.addr());
        call(rdram, ctx, sym::pic_decode, scratch, dest, header.addr());
        written = g.u32(header.addr() + fd::kPicHeaderPictureSize);
    } else {
        written = end > scratch ? end - scratch : 0;
        for (uint32_t i = 0; i < written; i++) g.w8(dest + i, g.u8(scratch + i));
    }
    file_table::flush_loaded(rdram, ctx, dest, written);

    if (borrowed) {
        g.w16(sym::frame_hold_word, saved_hold);
    } else {
        call(rdram, ctx, sym::heap_free, scratch);
    }
    g.ret(borrowed ? 1 : 0);
}

// a0 = file id (low 16 bits), a1 = the file's load address: places every item
// of the file's attachment list. v0 = 1; 0 with nothing done when the file
// has no segment record.
void file_attachments_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0() & 0xFFFF;
    uint32_t rec = g.u32(sym::file_attachment_table + id * 4);
    uint32_t base;
    if (!file_table::attachment_base(g, id, g.a1(), base)) {
        g.ret(0);
        return;
    }
    for (; g.u32(rec) != 0; rec += 8) {
        call(rdram, ctx, sym::item_load_unpacked, g.u32(rec), base + g.u32(rec + 4));
    }
    g.ret(1);
}

// a0 = file id: low byte of the file's segment; 0 for id 0, 0xFF when no
// record matches.
void file_segment(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t id = g.a0();
    uint32_t seg;
    if (id == 0) {
        g.ret(0);
    } else if (file_table::segment(g, id, seg)) {
        g.ret(seg & 0xFF);
    } else {
        g.ret(0xFF);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(file_attachments_load, 0xD4),
    QV_FN(item_load_unpacked, 0x1C8),
    QV_FN(item_load_raw, 0xB0),
    QV_FN(item_rom_location, 0x184),
    QV_FN(file_segment, 0x60))
// clang-format on

}  // namespace game::boot
