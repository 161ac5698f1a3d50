// What a landed blow or a paired-move impact sounds and feels like: the hit
// sound chosen by the floor under the fighter and the blow's strength with
// its rumble pulse, and the impact at a model point (the impact effect at the
// point's world position, the opponent's battle sound and a rumble pulse).
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace impact_feedback_detail {

// hit_sound_table: two rows of three u16 sound ids, row 1 for the floor kind
// the floor test reports as 1.
inline constexpr uint32_t kStrengths = 3;
inline constexpr uint32_t kSoundSize = 2;
// The extra sound of fighter kinds 244-246.
inline constexpr uint32_t kExtraSound = 558;
// The fixed member's sound and the two members' rumble.
inline constexpr uint32_t kFixedSound = 955;
inline constexpr uint32_t kPointRumble = 20, kPointRumbleFrames = 4;
inline constexpr uint32_t kFixedRumble = 15, kFixedRumbleFrames = 6;

// The impact at a model point: the record's impact byte, the impact effect
// at the point's world position, the sound as the opponent's and the rumble.
inline void impact_at_point(uint8_t* rdram, MipsContext* ctx, uint32_t sound, uint32_t strength, uint32_t frames) {
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), parts = g.a1(), model = g.a2(), record = g.a3();
    const uint32_t point = g.arg(4) & 0xFFFF;
    g.w8(record + combatant::kImpactByte, 1);
    GuestFrame v(ctx, 12);
    call(rdram, ctx, sym::model_get_point_position, v.addr(), parts, model, point);
    call(rdram, ctx, sym::battle_core::impact_effect_spawn, fighter, g.u32(v.addr()), g.u32(v.addr(4)),
         g.u32(v.addr(8)));
    call(rdram, ctx, sym::battle::battle_sound_for_opponent, fighter, sound & 0xFFFF);
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, fighter, strength, frames);
}

}  // namespace impact_feedback_detail

// (fighter, ignored, strength) -> the hit sound of the floor and the
// strength (taken modulo 3), sound 558 besides for kinds 244-246, and a rumble
// pulse of 5, 15 or 25 for 1, 3 or 5 frames.
void fighter_hit_sound_and_rumble(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_feedback_detail;
    Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t s = (g.a2() & 0xFF) % kStrengths;
    const uint32_t row = call(rdram, ctx, sym::common::ground_flag_b_get, fighter) == 1 ? 1 : 0;
    call(rdram, ctx, sym::sound_play, g.u16(sym::battle_core::hit_sound_table + kSoundSize * (kStrengths * row + s)));
    const uint32_t kind = g.u16(fighter + records::kProcKind);
    if (kind >= records::kKind244 && kind <= records::kKind246) call(rdram, ctx, sym::sound_play, kExtraSound);
    call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, fighter, 10 * s + 5, 2 * s + 1);
}

// (fighter, parts, model, record, point, sound) -> the impact at the point
// with the given sound and a rumble of 20 for 4 frames.
void fighter_impact_at_point(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_feedback_detail;
    const Guest g(rdram, ctx);
    impact_at_point(rdram, ctx, g.arg(5), kPointRumble, kPointRumbleFrames);
}

// (fighter, parts, model, record, point) -> the impact at the point with
// sound 955 and a rumble of 15 for 6 frames.
void fighter_impact_at_point_fixed(uint8_t* rdram, MipsContext* ctx) {
    using namespace impact_feedback_detail;
    impact_at_point(rdram, ctx, kFixedSound, kFixedRumble, kFixedRumbleFrames);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(fighter_impact_at_point, 0x78),
    QV_FN(fighter_impact_at_point_fixed, 0x78),
    QV_FN(fighter_hit_sound_and_rumble, 0xF8))
// clang-format on

}  // namespace game::battle_core
