// The kind actors' animation sequences: a chain of sequence entries, each bound
// to the model in turn with an optional blend into the next; the fighters' form
// of the step, and the words of the variant rows.
#include "game/kit.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::common::actors {

namespace {

// model_animation fields.
constexpr uint32_t kSeqAnimation = 0x5C;
constexpr uint32_t kSeqRequest = 0x1C, kSeqVariantRow = 0x75;
constexpr uint32_t kSeqEntry = 0x7C, kSeqState = 0x80, kSeqBlendFrames = 0x82;
// anim_sequence_entry fields.
constexpr uint32_t kSeqEntryFlags = 0x04, kSeqEntryBlend = 0x06, kSeqEntryNext = 0x08, kSeqEntryStart = 0x0C;
constexpr uint32_t kSeqMirrorBit = 0x10;
// The parts the bind state sets the request on.
constexpr uint32_t kSeqBindMask = 0x00E3FFFF;
// Sequence states.
constexpr uint32_t kSeqPlaying = 0, kSeqBind = 2, kSeqBlendCurrent = 3;
// The fighter records: live_ptr, the animation speed and the flag word whose
// bits 21-22 both set mean mirrored.
constexpr uint32_t kSeqLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kSeqFighterSpeed = 0x10, kSeqFighterFlags = 0x30;
// The variant rows and their three words.
constexpr uint32_t kSeqVariantRows = 10, kSeqVariantWords = 3;

// An animation_request passed by value: three words.
struct SeqRequest {
    uint32_t w[3];
};

// The request of one sequence entry at the given speed, the mirror bit flipped
// when mirrored.
SeqRequest seq_request(uint8_t* rdram, MipsContext* ctx, uint32_t entry, uint32_t speed, bool mirror) {
    const Guest g(rdram, ctx);
    const uint32_t id = g.u32(entry);
    const uint32_t flags = g.u16(entry + kSeqEntryFlags) ^ (mirror ? kSeqMirrorBit : 0);
    const uint32_t frame = call(rdram, ctx, sym::frame_count_scale, g.u16(entry + kSeqEntryStart)) & 0xFFFF;
    return {{id, (frame << 16) | flags, speed}};
}

// model_animate_ex toward the request over the given frames; true when done.
bool seq_blend(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t anim, const SeqRequest& r, uint32_t frames) {
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, anim).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, frames & 0xFFFF);
    return c.call(sym::model_animate_ex).v0() != 0;
}

}  // namespace

void actor_anim_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), speed = g.a2();
    const bool mirror = (g.a3() & 0xFF) != 0;
    const uint32_t anim = g.u32(process + kSeqAnimation);
    const uint32_t entry = g.u32(anim + kSeqEntry);
    const uint32_t next = g.u32(entry + kSeqEntryNext);
    uint32_t state = g.u16(anim + kSeqState);

    if (state == kSeqBind) {
        const SeqRequest r = seq_request(rdram, ctx, entry, speed, mirror);
        for (uint32_t i = 0; i < 3; i++) g.w32(anim + kSeqRequest + 4 * i, r.w[i]);
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, r.w[0]).a(2, r.w[1]).a(3, r.w[2]).stack(4, kSeqBindMask).call(sym::model_set_parts_vec3);
        g.w16(anim + kSeqState, kSeqPlaying);
        state = kSeqPlaying;
    }
    if (state == kSeqPlaying) {
        if (call(rdram, ctx, sym::model_animate, list, anim) == 0) {
            g.ret(0);
            return;
        }
        if (next == 0) {
            g.ret(1);
            return;
        }
        if (g.u16(entry + kSeqEntryBlend) == 0) {
            g.w32(anim + kSeqEntry, next);
            g.w16(anim + kSeqState, kSeqBind);
        } else {
            g.w16(anim + kSeqState, 1);
        }
        g.ret(0);
        return;
    }
    if (state == kSeqBlendCurrent) {
        const SeqRequest r = seq_request(rdram, ctx, entry, speed, mirror);
        if (seq_blend(rdram, ctx, list, anim, r, g.u16(anim + kSeqBlendFrames))) {
            g.w32(anim + kSeqEntry, entry);
            g.w16(anim + kSeqState, kSeqPlaying);
        }
        g.ret(0);
        return;
    }
    // Blending into the next entry.
    const SeqRequest r = seq_request(rdram, ctx, next, speed, mirror);
    if (seq_blend(rdram, ctx, list, anim, r, g.u16(entry + kSeqEntryBlend))) {
        g.w32(anim + kSeqEntry, next);
        g.w16(anim + kSeqState, kSeqPlaying);
    }
    g.ret(0);
}

// The fighter's form: speed and mirror from its combatant record.
void combatant_anim_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const bool use_speed = (g.a2() & 0xFF) != 0;
    const uint32_t record = fighter == g.u32(kSeqLivePtr) ? sym::combatant_a : sym::combatant_b;
    const uint32_t speed = use_speed ? g.u32(record + kSeqFighterSpeed) : f32_bits(1.0f);
    const uint32_t mirror = ((g.u32(record + kSeqFighterFlags) >> 21) & 3) == 3 ? 1 : 0;
    g.ret(call(rdram, ctx, sym::common::actor_anim_step, fighter, list, speed, mirror));
}

void actor_variant_word_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t anim = g.u32(g.a0() + kSeqAnimation);
    uint32_t index = g.a1() & 0xFF;
    if (index >= kSeqVariantWords) index = 0;
    uint32_t row = g.u8(anim + kSeqVariantRow);
    if (row >= kSeqVariantRows) {
        row = 0;
        g.w8(anim + kSeqVariantRow, 0);
    }
    g.ret(g.u32(g.u32(sym::common::actor_variant_table + 4 * row) + 4 * index));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(actor_anim_step, 0x238),
    QV_SHARED(fighter_sequence_step, 0x94, combatant_anim_step),
    QV_FN(actor_variant_word_get, 0x50))
// clang-format on

}  // namespace game::common::actors
