// Model part words: the kind and data words of a model's selected parts,
// saved, overridden and restored for a whole process, and the display words
// that mark one or two of its parts.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "ui_object.h"

namespace game::main::model_parts {

namespace {

using namespace ui;

// Model record words of a part.
inline constexpr uint32_t kKindWord = 0x24, kDataWord = 0x30, kDisplayWord = 0x34;
inline constexpr uint32_t kKindFlag = 0x100;
inline constexpr uint32_t kSegmented = 0x40000000;  // bit 30 of a display or data word
// The model-table record: word +4 the entry array, u16 +12 the part count.
inline constexpr uint32_t kEntries = 4, kPartCount = 12;
inline constexpr uint32_t kPadHeld = 2, kPadBitR = 0x10;

// Calls body(i, object) for each part of the process in chain order, with i
// a byte counter as the game keeps it.
template <typename Body>
void each_part(const Guest& g, uint32_t process, Body body) {
    uint32_t i = 0;
    for (uint32_t o = g.u32(process + kProcessFirstObject); o != 0; o = g.u32(o + kObjectNext), i = (i + 1) & 0xFF) {
        body(i, o);
    }
}

// Whether part i is selected: its entry word of the model-table record is
// not negative.
bool selected(const Guest& g, uint32_t process, uint32_t i) {
    const uint32_t entries = g.u32(g.u32(process + kProcessModelRecord) + kEntries);
    return g.s32(entries + 4 * i) >= 0;
}

uint32_t model_of(const Guest& g, uint32_t object) { return g.u32(object + kObjectModel); }

// Display words for the first and the second marked part.
void mark(const Guest& g, uint32_t process, uint32_t first, uint32_t first_word, uint32_t second) {
    each_part(g, process, [&](uint32_t i, uint32_t o) {
        if (i == first) g.w32(model_of(g, o) + kDisplayWord, first_word | kSegmented);
        if (i == second) g.w32(model_of(g, o) + kDisplayWord, sym::highlight_view_dl | kSegmented);
    });
}

}  // namespace

// (process) Saves the kind words of the selected parts.
void process_models_save_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    each_part(g, process, [&](uint32_t i, uint32_t o) {
        if (selected(g, process, i)) g.w32(sym::model_kind_save_table + 4 * i, g.u32(model_of(g, o) + kKindWord));
    });
}

// (process, data word) Flags the selected parts' kind words and gives them
// the data word.
void process_models_override(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), data = g.a1();
    each_part(g, process, [&](uint32_t i, uint32_t o) {
        if (!selected(g, process, i)) return;
        const uint32_t model = model_of(g, o);
        g.w32(model + kKindWord, g.u32(model + kKindWord) | kKindFlag);
        g.w32(model + kDataWord, data);
    });
}

// (process) Restores the selected parts' saved kind words and their kinds'
// data words (part 1's with bit 30 set), then makes every object white.
void process_models_restore(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    each_part(g, process, [&](uint32_t i, uint32_t o) {
        if (!selected(g, process, i)) return;
        g.w32(model_of(g, o) + kKindWord, g.u32(sym::model_kind_save_table + 4 * i));
        uint32_t data = call(rdram, ctx, sym::func_8000C3B0_CFB0, o);
        if (i == 1) data |= kSegmented;
        g.w32(model_of(g, o) + kDataWord, data);
    });
    GuestCall(rdram, ctx).a(0, process).a(1, 0xFF).a(2, 0xFF).a(3, 0xFF).stack(4, 0xFF).call(sym::process_set_rgb);
}

// (process or 0, table index, first part, second part) -> 0 without a
// process, else 1. The first part shows the display word of the table, the
// second the highlight; the second wins when both name one part.
void process_parts_mark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = lo8(g.a1()), first = g.a2(), second = g.a3();
    if (process == 0) {
        g.ret(0);
        return;
    }
    mark(g, process, first, g.u32(sym::part_display_table + 4 * index), second);
    g.ret(1);
}

// (process or 0, table index) -> as process_parts_mark, on the first and the
// last part of the process's model.
void process_parts_mark_ends(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = lo8(g.a1());
    if (process == 0) {
        g.ret(0);
        return;
    }
    const uint32_t last = (g.u16(g.u32(process + kProcessModelRecord) + kPartCount) - 1) & 0xFF;
    g.ret(call(rdram, ctx, sym::process_parts_mark, process, index, 0, last));
}

// (process or 0, first part, second part) -> 0 without a process, else 1.
// Both parts show the highlight.
void process_parts_mark_pair(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), first = lo8(g.a1()), second = lo8(g.a2());
    if (process == 0) {
        g.ret(0);
        return;
    }
    mark(g, process, first, sym::highlight_view_dl, second);
    g.ret(1);
}

// (process or 0) -> 0 without a process, else 1. Clears every part's display
// word.
void process_parts_unmark(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (process == 0) {
        g.ret(0);
        return;
    }
    each_part(g, process, [&](uint32_t, uint32_t o) { g.w32(model_of(g, o) + kDisplayWord, 0); });
    g.ret(1);
}

// (process) -> the first object while the first controller's R is not held,
// else 0. A debugging remnant: with R held it walks the chain and keeps
// nothing.
void process_object_count_probe(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t first = g.u32(g.a0() + kProcessFirstObject);
    g.ret((g.u16(sym::pad_record + kPadHeld) & kPadBitR) != 0 ? 0 : first);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_object_count_probe, 0x40),
    QV_FN(process_models_save_kind, 0x5C),
    QV_FN(process_models_restore, 0xEC),
    QV_FN(process_models_override, 0x5C),
    QV_FN(process_parts_mark, 0xAC),
    QV_FN(process_parts_mark_ends, 0x50),
    QV_FN(process_parts_mark_pair, 0x84),
    QV_FN(process_parts_unmark, 0x38))
// clang-format on

}  // namespace game::main::model_parts
