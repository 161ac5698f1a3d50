// Kind actors' part states and kind sounds: part 19 and parts 22 to 24 put on
// the kind's own state or a fixed one, the kind's state copied out, and the
// sound chosen by the actor's sound code and a variant, played at the actor.
#include "main/kinds/kind_actor.h"
#include "sym/common.h"

namespace game::main {

namespace part_states {
using namespace kind_actor;

constexpr uint32_t kTailMask = 0xE00000;  // parts 22 to 24
constexpr uint32_t kPart19Mask = 0x40000;
constexpr uint32_t kTailParts = 24;
constexpr uint32_t kPart19Parts = 20;
constexpr uint32_t kPart19Word = 4 * 19;  // in the per-part word array
constexpr uint32_t kNoPart19Kind = 87;
constexpr uint32_t kTailAnimation = 0x019100B3;  // model 0x191, clip 0xB3

constexpr uint32_t kLowRowSize = 10, kHighRowSize = 14;
constexpr uint32_t kHighCodes = 36;
constexpr uint32_t kLowVariants = 6;
constexpr float kVolumeScale = 1.5f;

// The kind's own part_anim_state for parts 19 and up, or 0 when the kind is
// not in the table or gives no state.
uint32_t kind_state(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    const Guest g(rdram, ctx);
    const uint32_t row = call(rdram, ctx, sym::kind_table_find, g.u16(process + kProcKind)) & 0xFF;
    if (row == kNotFound) return 0;
    return g.u32(sym::kind_table + kRowSize * row + kRowExtraState);
}

void set_parts(uint8_t* rdram, MipsContext* ctx, uint32_t list, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t mask) {
    GuestCall c(rdram, ctx);
    c.a(0, list).a(1, w0).a(2, w1).a(3, w2).stack(4, mask).call(sym::model_set_parts_vec3);
}

// The row of a sound table for a code: the first row naming it, else the
// closing row of code 0 that holds the default ids.
uint32_t sound_row(const Guest& g, uint32_t table, uint32_t row_size, uint32_t code) {
    uint32_t row = table;
    while (g.u16(row) != 0 && g.u16(row) != code) row += row_size;
    return row;
}

bool on_marked_floor(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    return call(rdram, ctx, sym::common::ground_is_marked_floor, process) != 0;
}

}  // namespace part_states

// (process, list, fixed) Parts 22 to 24 of a model of at least 24 parts on the
// kind's own state, or with the fixed flag on the fixed tail state, whose
// animation kinds 240 and 249 to 251 replace.
void kind_set_part_vec3(uint8_t* rdram, MipsContext* ctx) {
    using namespace part_states;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), fixed = g.a2() & 0xFF;
    if (g.u16(g.u32(process + kProcRecord) + kRecPartCount) < kTailParts) return;
    uint32_t w0, w1, w2;
    if (fixed == 0) {
        const uint32_t state = kind_state(rdram, ctx, process);
        if (state == 0) return;
        w0 = g.u32(state), w1 = g.u32(state + 4), w2 = g.u32(state + 8);
    } else {
        w0 = g.u32(sym::kind_fixed_state_tail);
        w1 = g.u32(sym::kind_fixed_state_tail + 4);
        w2 = g.u32(sym::kind_fixed_state_tail + 8);
        const uint32_t kind = g.u16(process + kProcKind);
        if (kind == 249 || kind == 250 || kind == 251 || kind == 240) w0 = kTailAnimation;
    }
    set_parts(rdram, ctx, list, w0, w1, w2, kTailMask);
}

// (process, list, fixed) Part 19 on the kind's own state, or with the fixed
// flag on the fixed part-19 state; nothing for a model of fewer than 20
// parts, a part 19 without mesh or kind 87.
void kind_set_part19_vec3(uint8_t* rdram, MipsContext* ctx) {
    using namespace part_states;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), fixed = g.a2() & 0xFF;
    const uint32_t record = g.u32(process + kProcRecord);
    if (g.u16(record + kRecPartCount) < kPart19Parts) return;
    if (g.s32(g.u32(record + kRecPartWords) + kPart19Word) < 0) return;
    if ((g.u16(process + kProcKind) & 0xFFF) == kNoPart19Kind) return;
    const uint32_t state = fixed != 0 ? sym::kind_fixed_state_part19 : kind_state(rdram, ctx, process);
    if (state == 0) return;
    set_parts(rdram, ctx, list, g.u32(state), g.u32(state + 4), g.u32(state + 8), kPart19Mask);
}

// (destination, process) Copies the kind's own part_anim_state; a kind
// without one leaves the destination as it is.
void kind_get_vec3(uint8_t* rdram, MipsContext* ctx) {
    using namespace part_states;
    Guest g(rdram, ctx);
    const uint32_t dest = g.a0(), process = g.a1();
    const uint32_t state = kind_state(rdram, ctx, process);
    if (state != 0) copy_state(g, dest, state);
}

// (process, variant) The sound of the actor's sound code for a variant,
// played at the actor's model; returns its id, 0 when none is played.
void kind_actor_sound_play(uint8_t* rdram, MipsContext* ctx) {
    using namespace part_states;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), variant = g.a1() & 0xFFFF;
    uint32_t code = g.u16(g.u32(process + kProcRecord) + kRecSound);
    uint32_t id;
    if (code < kHighCodes) {
        if (variant > kLowVariants) {
            g.ret(0);
            return;
        }
        if (code == 34 && on_marked_floor(rdram, ctx, process)) code = 35;
        const uint32_t slot = variant == 4 || variant == 6 ? 1 : (variant == 5 ? 2 : variant);
        id = g.u16(sound_row(g, sym::kind_sound_table_low, kLowRowSize, code) + 2 + 2 * slot);
    } else {
        if (variant == 0) {
            g.ret(0);
            return;
        }
        if ((code == 38 || code == 40 || code == 43 || code == 45) && on_marked_floor(rdram, ctx, process)) code++;
        id = g.u16(sound_row(g, sym::kind_sound_table_high, kHighRowSize, code) + 2 * variant);
    }
    if (id != 0) {
        const uint32_t model = g.u32(g.u32(process + kProcFirstObject) + kObjModel);
        GuestCall c(rdram, ctx);
        c.a(0, g.u32(model + kPartPosition)).a(1, g.u32(model + kPartPosition + 4));
        c.a(2, g.u32(model + kPartPosition + 8)).a(3, id).stackf(4, kVolumeScale);
        c.call(sym::common::sound_play_at);
    }
    g.ret(id);
}

// (process, list, variant) Part 19 on the fixed state, then the kind sound of
// the variant; returns the sound's id.
void kind_set_part19_fixed_with_sound(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1(), variant = g.a2() & 0xFFFF;
    call(rdram, ctx, sym::kind_set_part19_vec3, process, list, 1);
    g.ret(call(rdram, ctx, sym::kind_actor_sound_play, process, variant));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(kind_actor_sound_play, 0x254),
    QV_FN(kind_set_part19_fixed_with_sound, 0x34),
    QV_FN(kind_get_vec3, 0x54),
    QV_FN(kind_set_part_vec3, 0xFC),
    QV_FN(kind_set_part19_vec3, 0xE8))
// clang-format on

}  // namespace game::main
