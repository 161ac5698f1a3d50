// The save note on a controller pak: one note of 0x3500 bytes, a 0x100-byte
// header with the directory of four slots, then the four save slots. These
// routines create the note, read and write its header, load, save and copy
// slots and tell whether a pak holds any saved game. Every one answers a pak
// status (0 done) and stops at the first failing step; work buffers come from
// the game heap and go back on every path.
#include "game/kit.h"
#include "save_bytes.h"
#include "sym/main.h"

namespace game::main::save_note {

namespace {

namespace sb = save_bytes;

constexpr uint32_t kNoteSize = 0x3500;
constexpr uint32_t kHeaderSize = 0x100;
constexpr uint32_t kHeaderChecksum = kHeaderSize - 1;
constexpr uint32_t kIdentifierSize = 13;
constexpr uint32_t kDirectoryAt = 0x10;
constexpr uint32_t kDirectorySize = 32;
constexpr uint32_t kEntrySize = 8;
constexpr uint32_t kSlotSize = sb::kSlotSize;
constexpr uint32_t kNote = 0;

// Pak statuses.
constexpr uint32_t kDone = 0;
constexpr uint32_t kNoPak = 1;
constexpr uint32_t kNewPak = 2;
constexpr uint32_t kDeviceError = 4;
constexpr uint32_t kNoteExists = 12;
constexpr uint32_t kNoSavedGame = 253;

// A pak number (1 or 2) names channel number - 1.
bool is_pak_number(uint32_t pak) { return pak == 1 || pak == 2; }

uint16_t slot_offset(uint32_t slot) { return static_cast<uint16_t>(kHeaderSize + slot * kSlotSize); }

uint32_t note_read(uint8_t* rdram, MipsContext* ctx, uint32_t ch, uint32_t offset, uint32_t size, uint32_t buf) {
    GuestCall c(rdram, ctx);
    c.a(0, ch).a(1, kNote).a(2, offset).a(3, size).stack(4, buf).call(sym::func_800031EC_3DEC);
    return c.v0() & 0xFF;
}

uint32_t note_write(uint8_t* rdram, MipsContext* ctx, uint32_t ch, uint32_t offset, uint32_t size, uint32_t buf) {
    GuestCall c(rdram, ctx);
    c.a(0, ch).a(1, kNote).a(2, offset).a(3, size).stack(4, buf).call(sym::func_800032E0_3EE0);
    return c.v0() & 0xFF;
}

// Runs fn(buf) on a zeroed work buffer from the heap and gives the buffer
// back; without a buffer nothing is run and the answer is a failure.
template <typename Fn>
uint32_t with_work_buffer(uint8_t* rdram, MipsContext* ctx, uint32_t size, Fn fn) {
    const uint32_t buf = call(rdram, ctx, sym::heap_alloc_zeroed, size);
    if (buf == 0) return kDeviceError;
    const uint32_t r = fn(buf);
    call(rdram, ctx, sym::heap_free, buf);
    return r;
}

// A header of zero bytes with the identifier, the directory (when given) and
// the checksum.
void header_build(const Guest& g, uint32_t buf, uint32_t identifier, uint32_t dir) {
    sb::zero(g, buf, kHeaderSize);
    sb::copy(g, buf, identifier, kIdentifierSize);
    if (dir != 0) sb::copy(g, buf + kDirectoryAt, dir, kDirectorySize);
    g.w8(buf + kHeaderChecksum, sb::sum(g, buf, kHeaderChecksum));
}

// Reads a slot into a work buffer and hands the buffer to a slot loader:
// slot_load_from_buffer(buf), or slot_unpack_attributes(mode, buf).
uint32_t slot_read_and_load(uint8_t* rdram, MipsContext* ctx, uint32_t ch, uint32_t slot, bool attributes,
                            uint32_t mode) {
    return with_work_buffer(rdram, ctx, kSlotSize, [&](uint32_t buf) {
        const uint32_t r = note_read(rdram, ctx, ch, slot_offset(slot), kSlotSize, buf);
        if (r != kDone) return r;
        const uint32_t loaded = attributes ? call(rdram, ctx, sym::slot_unpack_attributes, mode, buf)
                                           : call(rdram, ctx, sym::slot_load_from_buffer, buf);
        return loaded & 0xFF;
    });
}

}  // namespace

// A fresh header: the identifier and four empty entries.
void save_header_build_empty(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    header_build(g, g.a0(), sym::save_identifier, 0);
}

// A header holding the directory.
void save_header_build(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t dir = g.a0();
    const uint32_t buf = g.a1();
    header_build(g, buf, sym::save_identifier_c, dir);
}

// Checks a header's identifier and checksum and copies its directory; 14 and
// the directory untouched when either fails.
void save_header_parse(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t dir = g.a0();
    const uint32_t buf = g.a1();
    bool ok = true;
    for (uint32_t i = 0; i < kIdentifierSize; i++) ok = ok && g.u8(buf + i) == g.u8(sym::save_identifier_b + i);
    ok = ok && sb::sum(g, buf, kHeaderChecksum) == g.u8(buf + kHeaderChecksum);
    if (!ok) {
        g.ret(sb::kMismatch);
        return;
    }
    sb::copy(g, dir, buf + kDirectoryAt, kDirectorySize);
    g.ret(kDone);
}

// Creates the note, or re-initialises an existing one, with an empty
// directory. A note whose header cannot be written is deleted again.
void save_file_create(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    uint32_t r = call(rdram, ctx, sym::func_80002EF0_3AF0, ch, kNote, kNoteSize) & 0xFF;
    if (r == kDone || r == kNoteExists) {
        r = with_work_buffer(rdram, ctx, kHeaderSize, [&](uint32_t buf) {
            call(rdram, ctx, sym::save_header_build_empty, buf);
            const uint32_t written = note_write(rdram, ctx, ch, 0, kHeaderSize, buf);
            if (written != kDone) {
                GuestFrame frame(ctx, 8);
                if ((call(rdram, ctx, sym::func_80002DBC_39BC, ch, kNote, frame.addr()) & 0xFF) == kDone) {
                    call(rdram, ctx, sym::func_8000303C_3C3C, ch, g.u8(frame.addr()));
                }
            }
            return written;
        });
    }
    g.ret(r);
}

// Reads and checks the header of a channel's note into a directory.
void save_header_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    const uint32_t dir = g.a1();
    g.ret(with_work_buffer(rdram, ctx, kHeaderSize, [&](uint32_t buf) {
        const uint32_t r = note_read(rdram, ctx, ch, 0, kHeaderSize, buf);
        return r == kDone ? call(rdram, ctx, sym::save_header_parse, dir, buf) & 0xFF : r;
    }));
}

// Writes a header built from a directory, only into a ready controller pak.
void save_header_write(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    const uint32_t dir = g.a1();
    const uint32_t r = call(rdram, ctx, sym::func_80002BE0_37E0, ch) & 0xFF;
    if (r != kDone) {
        g.ret(r);
        return;
    }
    g.ret(with_work_buffer(rdram, ctx, kHeaderSize, [&](uint32_t buf) {
        call(rdram, ctx, sym::save_header_build, dir, buf);
        return note_write(rdram, ctx, ch, 0, kHeaderSize, buf);
    }));
}

// Reads a slot and restores the game from it. The directory is not consulted.
void slot_load(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    const uint32_t slot = g.a1() & 0xFF;
    g.ret(slot_read_and_load(rdram, ctx, ch, slot, false, 0));
}

// Writes the live game into a slot; the caller lists it in the directory.
void slot_save(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    const uint32_t slot = g.a1() & 0xFF;
    g.ret(with_work_buffer(rdram, ctx, kSlotSize, [&](uint32_t buf) {
        call(rdram, ctx, sym::slot_save_to_buffer, buf);
        return note_write(rdram, ctx, ch, slot_offset(slot), kSlotSize, buf);
    }));
}

// Reads a slot and restores only its character part (bit 0 of the mode: into
// the second character).
void slot_load_attributes(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t ch = g.a0() & 0xFF;
    const uint32_t slot = g.a1() & 0xFF;
    const uint32_t mode = g.a2() & 0xFF;
    g.ret(slot_read_and_load(rdram, ctx, ch, slot, true, mode));
}

// Copies a saved game with its directory entry from a slot of one pak to a
// slot of the same or the other pak, checksum byte and all. A target pak
// number other than 1 or 2 ends the copy after the source reads, with 0.
void slot_copy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t source = g.a0() & 0xFF;
    const uint32_t target = g.a1() & 0xFF;
    const uint32_t source_slot = g.a2() & 0xFF;
    const uint32_t target_slot = g.a3() & 0xFF;
    if (!is_pak_number(source)) {
        g.ret(kNoPak);
        return;
    }
    const uint32_t from_dir = sym::slot_copy_source_directory;
    const uint32_t to_dir = sym::slot_copy_target_directory;
    g.ret(with_work_buffer(rdram, ctx, kSlotSize, [&](uint32_t buf) {
        uint32_t r = call(rdram, ctx, sym::save_header_read, source - 1, from_dir) & 0xFF;
        if (r == kDone) r = note_read(rdram, ctx, source - 1, slot_offset(source_slot), kSlotSize, buf);
        if (r != kDone || !is_pak_number(target)) return r;
        r = call(rdram, ctx, sym::save_header_read, target - 1, to_dir) & 0xFF;
        if (r == kDone) {
            sb::copy(g, to_dir + kEntrySize * target_slot, from_dir + kEntrySize * source_slot, kEntrySize);
            r = call(rdram, ctx, sym::save_header_write, target - 1, to_dir) & 0xFF;
        }
        if (r == kDone) r = note_write(rdram, ctx, target - 1, slot_offset(target_slot), kSlotSize, buf);
        return r;
    }));
}

// Whether a pak holds a saved game: 253 when its directory lists none. A new
// pak seen on the first read is read once more.
void save_file_has_saves(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t pak = g.a0() & 0xFF;
    GuestFrame dir(ctx, kDirectorySize);
    // The header read leaves the directory as it is when it fails or, for a
    // pak number other than 1 or 2, without reading: it starts empty.
    sb::zero(g, dir.addr(), kDirectorySize);
    uint32_t r = call(rdram, ctx, sym::pak_header_read, pak, dir.addr()) & 0xFF;
    if (r == kNewPak) r = call(rdram, ctx, sym::pak_header_read, pak, dir.addr()) & 0xFF;
    if (r == kDone) {
        uint32_t in_use = 0;
        for (uint32_t i = 0; i < 4; i++) in_use += g.u8(dir.addr() + kEntrySize * i);
        if (in_use == 0) r = kNoSavedGame;
    }
    g.ret(r);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(slot_copy, 0x2A8),
    QV_FN(save_file_has_saves, 0x70),
    QV_FN(save_header_build_empty, 0xD0),
    QV_FN(save_header_parse, 0x15C),
    QV_FN(save_header_build, 0x138),
    QV_FN(save_file_create, 0xA4),
    QV_FN(save_header_read, 0x6C),
    QV_FN(save_header_write, 0x78),
    QV_FN(slot_load, 0x88),
    QV_FN(slot_save, 0x80),
    QV_FN(slot_load_attributes, 0xA0))
// clang-format on

}  // namespace game::main::save_note
