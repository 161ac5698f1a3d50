// Controller-pak note directory: the notes of one controller's pak, with their
// names converted to the game's two-byte text codes, for the pak screens.
#include "io.h"
#include "pak_calls.h"

namespace game::boot {

namespace pak_directory_detail {
inline uint32_t name_field(uint32_t dir, uint32_t n) { return dir + offsetof(PakDirectory, names) + 33 * n; }
inline uint32_t ext_field(uint32_t dir, uint32_t n) { return dir + offsetof(PakDirectory, extensions) + 9 * n; }
inline uint32_t blocks_field(uint32_t dir, uint32_t n) { return dir + offsetof(PakDirectory, blocks) + n; }

// Converts `count` pak characters at `src` into text codes at `dst`, then a
// zero byte. Codes past the table show as blanks.
void convert(const Guest& g, uint32_t src, uint32_t dst, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t c = g.u8(src + i);
        uint8_t hi = kBlankText, lo = kBlankText;
        if (c < kPakCharCount) {
            hi = static_cast<uint8_t>(g.u16(sym::pak_char_table + 4 * c));
            lo = static_cast<uint8_t>(g.u16(sym::pak_char_table + 4 * c + 2));
        }
        g.w8(dst + 2 * i, hi);
        g.w8(dst + 2 * i + 1, lo);
    }
    g.w8(dst + 2 * count, 0);
}

void blank(const Guest& g, uint32_t dst, uint32_t count) {
    for (uint32_t i = 0; i < 2 * count; i++) g.w8(dst + i, kBlankText);
    g.w8(dst + 2 * count, 0);
}
}  // namespace pak_directory_detail

// (note index, directory) Fills the note's display fields from its state.
void pak_directory_entry_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_directory_detail;
    Guest g(rdram, ctx);
    const uint32_t n = g.a0() & 0xFF;
    const uint32_t dir = g.a1();
    const uint32_t state = dir + sizeof(PakNoteState) * n;
    convert(g, state + offsetof(PakNoteState, name), name_field(dir, n), kPakNameChars);
    convert(g, state + offsetof(PakNoteState, extension), ext_field(dir, n), kPakExtChars);
    g.w8(blocks_field(dir, n), g.u32(state + offsetof(PakNoteState, size)) >> 8);
}

// (note index, directory) Blanks the note's display fields.
void pak_directory_entry_clear(uint8_t* rdram, MipsContext* ctx) {
    using namespace pak_directory_detail;
    Guest g(rdram, ctx);
    const uint32_t n = g.a0() & 0xFF;
    const uint32_t dir = g.a1();
    blank(g, name_field(dir, n), kPakNameChars);
    blank(g, ext_field(dir, n), kPakExtChars);
    g.w8(blocks_field(dir, n), 0);
}

// (controller, directory) Reads the note list of the controller's pak. A pak
// that fails the probe gives sixteen blank notes and the probe's status; the
// note states are then left as they were.
void pak_directory_read(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t k = g.a0() & 0xFF;
    const uint32_t dir = g.a1();
    const uint32_t status = call(rdram, ctx, sym::func_80002BE0_37E0, k);
    if (status != kPakOk) {
        for (uint32_t n = 0; n < kPakNotes; n++) call(rdram, ctx, sym::pak_directory_entry_clear, n, dir);
        g.w8(dir + offsetof(PakDirectory, free_blocks), 0);
        g.w8(dir + offsetof(PakDirectory, status), status);
        return;
    }
    for (uint32_t n = 0; n < kPakNotes; n++) {
        const uint32_t r = pak_calls::file_state(rdram, ctx, k, n, dir + sizeof(PakNoteState) * n);
        call(rdram, ctx, r == os::kPfsOk ? sym::pak_directory_entry_set : sym::pak_directory_entry_clear, n, dir);
    }
    GuestFrame f(ctx, 8);
    call(rdram, ctx, sym::func_80003118_3D18, k, f.addr());
    g.w8(dir + offsetof(PakDirectory, status), kPakOk);
    g.w8(dir + offsetof(PakDirectory, free_blocks), g.u8(f.addr()));
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(pak_directory_entry_set, 0x184),
    QV_FN(pak_directory_entry_clear, 0x74),
    QV_FN(pak_directory_read, 0x10C))
// clang-format on

}  // namespace game::boot
