// The close-range move's two strikes. The strike at a hit frame counts the
// animation's repeats on every hit frame, lets the battle core apply the hit
// and plays the impact sound, and lets a repeating animation run out once the
// counter passes the repeat count. The timed strike plays the move's sound
// and starts the strike trail on the animation's first frame and lasts 60
// frames. Both end with the kind's vector on parts 19 and 20 of a model with
// more than 21 parts and hand the fighter to the strike's return handler.
#include "battle/fighter/fighter_state.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace close_move_strikes_detail {

using battle::fighter::Fighter;

inline constexpr uint32_t kAnimNear = 0x01910004, kAnim285Turned = 0x019100A1;
inline constexpr uint32_t kAnim328Second = 0x03200064, kAnimKind244 = 0x019100AF;
// Hit frames at speed 1.0.
inline constexpr uint32_t kHitFrame328 = 4, kHitFrame244 = 2, kHitFrameOther = 16;
// The point codes of the other strikes' hit: mirrored or plain animation.
inline constexpr uint32_t kPointMirrored = 29, kPointPlain = 28;
inline constexpr uint32_t kImpactSound = 934;
inline constexpr uint32_t kTimedSound5 = 261, kTimedSound6 = 262, kTimedSoundOther = 263;
inline constexpr int32_t kTimedFrames = 60;
// Parts 19 and 20 get the kind's vector when the model has more than 21 parts.
inline constexpr uint32_t kVectorParts = 0x180000, kVectorPartsAbove = 21;
inline constexpr uint32_t kKind285Variant = 1;

// The end of both strikes: the kind's vector on parts 19 and 20, then the
// strike's return handler.
inline void finish(const Fighter& f) {
    if (f.g.u16(f.node + records::kModelPartCount) > kVectorPartsAbove) {
        GuestFrame local(f.ctx, 16);
        call(f.rdram, f.ctx, sym::kind_get_vec3, local.addr(), f.process);
        GuestCall c(f.rdram, f.ctx);
        c.a(0, f.list).a(1, f.g.u32(local.addr())).a(2, f.g.u32(local.addr(4))).a(3, f.g.u32(local.addr(8)));
        c.stack(4, kVectorParts).call(sym::model_set_parts_vec3);
    }
    f.go(sym::battle_core::energy_strike_end);
}

}  // namespace close_move_strikes_detail

// Handler (fighter, list): the strike at the animation's hit frame, repeated
// by the record's repeat count.
void close_move_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_strikes_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    f.side_flag(1);

    const uint32_t animation = g.u32(f.node + records::kModelAnimation);
    const uint32_t hit_frame = animation == kAnim328Second ? kHitFrame328
                               : animation == kAnimKind244 ? kHitFrame244
                                                           : kHitFrameOther;
    if (f.at_frame_mark(hit_frame)) {
        const uint32_t count = (g.u8(f.own + combatant::kStrikeRepeat) + 1u) & 0xFF;
        g.w8(f.own + combatant::kStrikeRepeat, count);
        if (g.s8(f.own + combatant::kBlowRepeat) < static_cast<int32_t>(count))
            call(rdram, ctx, sym::model_flags_clear_0300, f.list, f.node + records::kModelAnimFlags);
        if (animation == kAnimNear || animation == kAnim285Turned) {
            call(rdram, ctx, sym::battle_core::energy_spawn_points_6_32, f.process, f.list);
        } else if (animation == kAnim328Second) {
            call(rdram, ctx, sym::battle_core::energy_spawn_points_12_9, f.process, f.list);
        } else {
            const bool mirrored = (g.u16(f.node + records::kModelAnimFlags) & records::kAnimMirrored) != 0;
            call(rdram, ctx, sym::battle_core::energy_spawn_at_point, f.process, f.list,
                 mirrored ? kPointMirrored : kPointPlain);
        }
        call(rdram, ctx, sym::sound_play, kImpactSound);
    }
    if (f.step()) finish(f);
}

// Handler (fighter, list): the timed strike of move indices 5 and above,
// 60 frames from the animation's first frame.
void close_move_timed_strike(uint8_t* rdram, MipsContext* ctx) {
    using namespace close_move_strikes_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    g.w8(f.own + combatant::kBodyContactCode, 0);
    f.side_flag(1);
    if (g.u16(f.node + records::kModelFrame) == 0) {
        g.w8(f.own + combatant::kHitMark, 0);
        if (f.kind() == records::kKind285)
            call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, kKind285Variant);
        const uint32_t move = g.u8(f.own + combatant::kMoveIndex);
        call(rdram, ctx, sym::sound_play, move == 5 ? kTimedSound5 : move == 6 ? kTimedSound6 : kTimedSoundOther);
        call(rdram, ctx, sym::battle_core::strike_trail_spawn, f.process, f.list);
        g.w16(f.own + combatant::kLyingCounter, kTimedFrames);
    }
    f.step();
    const int32_t left = g.s16(f.own + combatant::kLyingCounter) - 1;
    g.w16(f.own + combatant::kLyingCounter, static_cast<uint32_t>(left));
    if (static_cast<int16_t>(left) == 0) finish(f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(close_move_strike, 0x3F0),
    QV_FN(close_move_timed_strike, 0x170))
// clang-format on

}  // namespace game::battle_core
