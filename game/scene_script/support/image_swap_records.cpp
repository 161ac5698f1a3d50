// Image-swap records: each alternates one image of an actor's model between two
// states on a frame-counted pattern. A state names a model-table entry that is
// bound into the model record of the process's first display object; a record
// holds two sets of the two images, and the set may be switched at any time.
// The table holds ten records, numbered from 1.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace image_swap_records_detail {

namespace ss = sym::scene_script;

constexpr uint32_t kRecordSize = 68, kRecords = 10;

// Record words.
constexpr uint32_t kProcess = 0x00;
constexpr uint32_t kSetImages = 0x04;  // set s, state t: id at +0x04 + 16s + 8t, entry 4 further
constexpr uint32_t kBindMode = 0x24, kPattern = 0x28, kSetSelect = 0x2C, kEnabled = 0x30;
constexpr uint32_t kActive = 0x34, kPosition = 0x38, kState = 0x3C, kFramesLeft = 0x40;

// Process word: its first display object.
constexpr uint32_t kFirstObject = 0x24;

constexpr int32_t kPatternEnd = -1;

// The record of number n (1 to 10), or 0 for a number outside the table.
uint32_t record_of(uint32_t n) {
    if (n < 1 || n > kRecords) return 0;
    return ss::scene_image_swaps + kRecordSize * (n - 1);
}

bool has_object(const Guest& g, uint32_t record) { return g.u32(g.u32(record + kProcess) + kFirstObject) != 0; }

// Binds the image of state `state` of the set `set_select` (0 = set 0, else set
// 1) with the record's bind routine; a state other than 0 and 1, or a bind mode
// other than 1 and 2, binds nothing.
void bind(uint8_t* rdram, MipsContext* ctx, uint32_t record, uint32_t set_select, int32_t state) {
    Guest g(rdram, ctx);
    if (state != 0 && state != 1) return;
    const uint32_t images = record + kSetImages + (set_select != 0 ? 16 : 0) + 8 * static_cast<uint32_t>(state);
    uint32_t routine;
    switch (g.u32(record + kBindMode)) {
        case 1: routine = sym::model_bind_word40; break;
        case 2: routine = sym::model_bind_word44; break;
        default: return;
    }
    call(rdram, ctx, routine, g.u32(record + kProcess), g.u32(images), g.u32(images + 4));
}

}  // namespace image_swap_records_detail

// a0 process, a1/a2 set 0 state 0 id/entry, a3 set 0 state 1 id; stack words 4
// to 11: set 0 state 1 entry, set 1 state 0 id/entry, set 1 state 1 id/entry,
// bind mode, pattern index, set select. Appends an enabled record at the count;
// v0 = the new count, the record's number. Past the tenth record the count
// still rises but no record is written.
void scene_image_swap_register(uint8_t* rdram, MipsContext* ctx) {
    using namespace image_swap_records_detail;
    Guest g(rdram, ctx);
    const uint32_t number = g.u32(ss::scene_image_swap_count) + 1;
    const uint32_t r = record_of(number);
    if (r != 0) {
        g.w32(r + kProcess, g.a0());
        for (unsigned i = 0; i < 8; i++) g.w32(r + kSetImages + 4 * i, g.arg(1 + i));
        g.w32(r + kBindMode, g.arg(9));
        g.w32(r + kPattern, g.arg(10));
        g.w32(r + kSetSelect, g.arg(11));
        g.w32(r + kEnabled, 1);
        g.w32(r + kActive, 0);
        g.w32(r + kPosition, 0);
        g.w32(r + kState, static_cast<uint32_t>(-1));
        g.w32(r + kFramesLeft, 0);
    }
    g.w32(ss::scene_image_swap_count, number);
    g.ret(number);
}

// a0 record number. One frame: an active record binds its current image and
// counts its frames down; an inactive one chooses the next pattern entry.
void scene_image_swap_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace image_swap_records_detail;
    Guest g(rdram, ctx);
    const uint32_t r = record_of(g.a0());
    if (r == 0 || g.u32(r + kEnabled) == 0) return;
    if (g.u32(r + kActive) != 0) {
        if (!has_object(g, r)) return;
        bind(rdram, ctx, r, g.u32(r + kSetSelect), g.s32(r + kState));
        if (g.s32(r + kFramesLeft) == 1) {
            g.w32(r + kFramesLeft, 0);
            g.w32(r + kActive, 0);
        } else {
            g.w32(r + kFramesLeft, g.u32(r + kFramesLeft) - 1);
        }
        return;
    }
    const uint32_t list = g.u32(ss::scene_image_swap_patterns + 4 * g.u32(r + kPattern));
    uint32_t position = g.u32(r + kPosition);
    if (g.s32(list + 8 * position) == kPatternEnd) position = 0;
    const uint32_t entry = list + 8 * position;
    g.w32(r + kState, g.u32(entry));
    g.w32(r + kFramesLeft, g.u32(entry + 4));
    g.w32(r + kPosition, position + 1);
    g.w32(r + kActive, 1);
}

// a0 record number, a1 value. With a display object: enabled = a1, and a
// disabled record shows the state-0 image of its set at once.
void scene_image_swap_enable(uint8_t* rdram, MipsContext* ctx) {
    using namespace image_swap_records_detail;
    Guest g(rdram, ctx);
    const uint32_t r = record_of(g.a0());
    const uint32_t value = g.a1();
    if (r == 0 || !has_object(g, r)) return;
    g.w32(r + kEnabled, value);
    if (value == 0) bind(rdram, ctx, r, g.u32(r + kSetSelect), 0);
}

// a0 record number, a1 set. With a display object: selects the set and shows
// its state-0 image at once.
void scene_image_swap_select(uint8_t* rdram, MipsContext* ctx) {
    using namespace image_swap_records_detail;
    Guest g(rdram, ctx);
    const uint32_t r = record_of(g.a0());
    const uint32_t set = g.a1();
    if (r == 0 || !has_object(g, r)) return;
    g.w32(r + kSetSelect, set);
    bind(rdram, ctx, r, set, 0);
}

// Empties the table: count 0, every word of the ten records 0 except the
// pattern index and the current state, -1.
void scene_image_swap_reset(uint8_t* rdram, MipsContext* ctx) {
    using namespace image_swap_records_detail;
    Guest g(rdram, ctx);
    g.w32(ss::scene_image_swap_count, 0);
    for (uint32_t i = 0; i < kRecords; i++) {
        const uint32_t r = ss::scene_image_swaps + kRecordSize * i;
        for (uint32_t o = 0; o < kRecordSize; o += 4) g.w32(r + o, 0);
        g.w32(r + kPattern, static_cast<uint32_t>(-1));
        g.w32(r + kState, static_cast<uint32_t>(-1));
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_image_swap_register, 0xA0),
    QV_FN(scene_image_swap_step, 0x194),
    QV_FN(scene_image_swap_enable, 0xC0),
    QV_FN(scene_image_swap_select, 0xB4),
    QV_FN(scene_image_swap_reset, 0x224))
// clang-format on

}  // namespace game::scene_script
