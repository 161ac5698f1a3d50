// The tables that tie sounds and steps to frames of an animation: each entry
// names an animation and two or three frames at its normal speed, compared
// with the current frame at the actor's frame scale. Only the first entry of
// an animation is ever used.
#include "anim_frames.h"
#include "game/kit.h"
#include "sym/common.h"

namespace game::common::sound {

namespace {

// An entry's frame fields start at +4; the step table's result is at +7, the
// sound tables' id at +8.
constexpr uint32_t kFrameTableFrames = 4, kFrameTableStepResult = 7, kFrameTableSoundId = 8;
constexpr uint32_t kFrameTableStepSize = 8, kFrameTableSoundSize = 12;
constexpr float kFramePairVolumeRaise = 1.5f;
constexpr uint32_t kFramePairIds = 4;

struct FrameTableMatch {
    uint32_t entry;  // the animation's entry, 0 when the table has none
    uint32_t field;  // 1-based number of the matching frame field, 0 for none
};

// Walks `table` to the first entry of the request's animation and compares the
// current frame with its `fields` frame fields of `width` bytes each.
FrameTableMatch frame_table_match(uint8_t* rdram, MipsContext* ctx, uint32_t request, uint32_t table,
                                  uint32_t entry_size, uint32_t width, uint32_t fields) {
    const Guest g(rdram, ctx);
    const uint32_t id = g.u32(request);
    const uint32_t frame = g.u16(request + kAnimFrameRequestFrame);
    const float scale = g.f32(request + kAnimFrameRequestScale);
    for (uint32_t entry = table;; entry += entry_size) {
        const uint32_t entry_id = g.u32(entry);
        if (entry_id == 0) return {0, 0};
        if (entry_id != id) continue;
        for (uint32_t i = 0; i < fields; i++) {
            const uint32_t at = entry + kFrameTableFrames + i * width;
            const uint32_t stored = width == 1 ? g.u8(at) : g.u16(at);
            if (anim_scaled_frame(rdram, ctx, stored, scale) == frame) return {entry, i + 1};
        }
        return {entry, 0};
    }
}

}  // namespace

void anim_step_lookup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.a0();
    const FrameTableMatch m =
        frame_table_match(rdram, ctx, request, sym::common::anim_step_table, kFrameTableStepSize, 1, 3);
    g.ret(m.field != 0 ? g.u8(m.entry + kFrameTableStepResult) : 0);
}

void anim_frame_sound_lookup(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.a0(), table = g.a1();
    const FrameTableMatch m = frame_table_match(rdram, ctx, request, table, kFrameTableSoundSize, 2, 2);
    g.ret(m.field != 0 ? g.u16(m.entry + kFrameTableSoundId) : 0);
}

void anim_frame_which(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.a0(), table = g.a1();
    g.ret(frame_table_match(rdram, ctx, request, table, kFrameTableStepSize, 1, 3).field);
}

// Frame 1 or 2 of the pair table gives the row's first or second id; frame 3
// plays the row's first id at once and gives the id after the row's second.
// The returned id is played by the caller at 1.5 times the volume factor.
void anim_sound_pair_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t request = g.a0(), x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t volume = g.arg(4), flag = g.arg(5);
    uint32_t ids[kFramePairIds];
    for (uint32_t i = 0; i < kFramePairIds; i++) ids[i] = g.u16(sym::common::anim_pair_sound_ids + 2 * i);
    const uint32_t m =
        call(rdram, ctx, sym::common::anim_frame_which, request, sym::common::anim_pair_frame_table) & 0xFF;
    if (m == 0) {
        g.ret(0);
        return;
    }
    const uint32_t row = flag & 1;
    if (m == 3) {
        GuestCall c(rdram, ctx);
        c.a(0, x).a(1, y).a(2, z).a(3, ids[2 * row]).stack(4, g.u32(volume)).call(sym::common::sound_play_at);
    }
    g.wf32(volume, static_cast<float>(static_cast<double>(g.f32(volume)) * static_cast<double>(kFramePairVolumeRaise)));
    // Frame 3 of the second row lies past the four ids: no further sound.
    const uint32_t index = 2 * row + m - 1;
    g.ret(index < kFramePairIds ? ids[index] : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(anim_step_lookup, 0x2C0),
    QV_FN(anim_frame_sound_lookup, 0x1F0),
    QV_FN(anim_frame_which, 0x2C4),
    QV_FN(anim_sound_pair_play, 0xF8))
// clang-format on

}  // namespace game::common::sound
