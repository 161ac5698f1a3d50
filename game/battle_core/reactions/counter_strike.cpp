// The counter-strike: a fighter in action state 15 with its exchange flag B
// answers the opponent's grab or reaction with one of four counter sequences,
// chosen by what the opponent does and, for a grab, by where the fighter faces
// against the battle axis. At the sequence's contact frame it strikes the
// opponent, which waits a few frames and then starts its hit reaction; at the
// sequence's end the counter-striker turns back into its stance.
#include "battle/fighter/fighter_state.h"
#include "battle_core/hits/struck_states.h"
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/common.h"
#include "sym/main.h"

namespace game::battle_core {

namespace counter_strike_detail {

using battle::fighter::Fighter;

// counter_table rows.
inline constexpr uint32_t kRowSize = 12;
inline constexpr uint32_t kRowTurned = 0x00;    // u8, bits 6-7
inline constexpr uint32_t kRowPoint = 0x01;     // u8
inline constexpr uint32_t kRowFrame = 0x02;     // u16
inline constexpr uint32_t kRowAngle = 0x04;     // s16
inline constexpr uint32_t kRowSequence = 0x08;  // word
inline constexpr uint32_t kTurnedShiftInByte = 6;

// The opponent's action states: reactions 4 to 7 and the grab.
inline constexpr uint32_t kStateGrab = 8;
inline constexpr uint32_t kQuarterTurn = 0x800;
inline constexpr uint32_t kCounterState = 15, kStepModeCounter = 2;
// Model variants by the move gauges.
inline constexpr uint32_t kGaugeFloor = 100, kVariantFull = 4, kVariantHigh = 1;
// The contact's hit kind, sound and rumbles, and the victim's wait.
inline constexpr uint32_t kHitKind = 2, kContactSound = 948;
inline constexpr uint32_t kOwnRumbleStrength = 5, kOwnRumbleFrames = 7, kVictimRumbleStrength = 10,
                          kVictimRumbleFrames = 6;
inline constexpr uint32_t kVictimWaitFrames = 5, kVictimHitLevel = 3;
// The counter animation that ends in the other stance.
inline constexpr uint32_t kStanceSwapAnimation = 0x01900110;
inline constexpr uint32_t kStanceLowBit = 1u << combatant::kFlagStanceShift;

inline constexpr uint32_t kVec3Size = 12;

inline void set_step_mode(const Fighter& f, uint32_t mode) {
    f.change_flags(f.own, combatant::kFlagStepModeMask, mode << combatant::kFlagStepModeShift);
}
inline void point_position(const Fighter& f, uint32_t out, uint32_t row) {
    call(f.rdram, f.ctx, sym::model_get_point_position, out, f.list, f.node, f.g.u8(row + kRowPoint));
}

}  // namespace counter_strike_detail

// (fighter) -> the counter direction code 0-3 of the opponent's action state;
// for a grab, by the fighter's angle off its axis direction.
void func_8036B854_1326524(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_strike_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t own = records::own_record(g, fighter);
    const uint32_t state = g.u8(records::other_record(g, fighter) + combatant::kActionState);
    uint32_t code = 0;
    switch (state) {
        case 5: code = 2; break;
        case 6: code = 1; break;
        case 7: code = 3; break;
        case kStateGrab: {
            const uint32_t yaw = g.u16(records::root_of(g, fighter) + records::kRootYaw);
            const int32_t d = records::angle_signed(records::axis_direction(g, fighter) - yaw);
            const uint32_t u = static_cast<uint32_t>(d < 0 ? -d : d);
            if (struck::turned(g, own) == struck::kTurned01) {
                code = u <= kQuarterTurn ? 2 : 0;
            } else {
                code = static_cast<double>(u) > g.f64(sym::battle_core::counter_angle_bound) ? 3 : 1;
            }
            break;
        }
        default: code = 0; break;
    }
    g.ret(code);
}

// (fighter, list): starts the counter sequence of the direction code, turns
// the exchange round and, with a full or high move gauge, sets the model's
// variant.
void fighter_counter_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_strike_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t code = call(rdram, ctx, sym::battle_core::func_8036B854_1326524, f.process);
    f.side_flag(1);
    const uint32_t row = sym::battle_core::counter_table + kRowSize * code;
    g.w32(sym::battle_core::counter_entry_ptr, row);
    g.w16(f.node + records::kModelSeqState, records::kSeqStart);
    g.w32(f.node + records::kModelSequence, g.u32(row + kRowSequence));
    g.w8(records::kHitSideByte, g.u8(records::kHitSideByte) ^ 1);
    call(rdram, ctx, sym::battle::battle_bump_hit_counters);
    set_step_mode(f, kStepModeCounter);
    g.w8(f.own + combatant::kLinkCleared, 1);
    g.w8(f.own + combatant::kActionState, kCounterState);

    uint32_t variant = 0;
    if (g.u16(f.own + combatant::kMoveGaugeAtStart) >= kGaugeFloor) {
        const uint32_t second = g.u16(f.own + combatant::kMoveSecondGauge);
        const int32_t maximum = g.s16(f.own + combatant::kStaminaMax);
        if (second == (static_cast<uint32_t>(maximum) & 0xFFFF)) {
            variant = kVariantFull;
        } else if (static_cast<double>(second) >
                   static_cast<double>(maximum) * g.f64(sym::battle_core::counter_stamina_factor)) {
            variant = kVariantHigh;
        }
    }
    if (variant != 0) call(rdram, ctx, sym::kind_set_part19_fixed_with_sound, f.process, f.list, variant);
    f.go(sym::battle_core::fighter_counter_update);
}

// Handler (counter-striker, list): strikes the opponent at the sequence's
// contact frame, keeps the contact point, and at the sequence's end hands the
// follower bit over and turns back into its stance.
void fighter_counter_update(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_strike_detail;
    const Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t R = f.own, Q = f.other;
    const uint32_t opponent = records::opponent_of(g, f.process);
    const uint32_t row = g.u32(sym::battle_core::counter_entry_ptr);
    f.side_flag(1);

    if (g.u16(f.node + records::kModelSeqState) == records::kSeqPlaying &&
        g.u32(f.node + records::kModelAnimation) == g.u32(g.u32(row + kRowSequence)) &&
        g.u16(f.node + records::kModelFrame) ==
            (call(rdram, ctx, sym::frame_count_scale, g.u16(row + kRowFrame)) & 0xFFFF)) {
        GuestFrame p(ctx, kVec3Size);
        point_position(f, p.addr(), row);
        const uint32_t x = g.u32(p.addr()), y = g.u32(p.addr(4)), z = g.u32(p.addr(8));
        {
            GuestCall c(rdram, ctx);
            c.a(0, f.process).a(1, f.list).a(2, x).a(3, y).stack(4, z);
            g.w8(Q + combatant::kHitDirection, c.call(sym::battle_core::fighter_point_quadrant).v0());
        }
        g.w8(Q + combatant::kImpactByte, 1);
        {
            GuestCall c(rdram, ctx);
            c.a(0, opponent)
                .a(1, g.u32(R + combatant::kReferencePoint))
                .a(2, g.u32(R + combatant::kReferencePoint + 4))
                .a(3, g.u32(R + combatant::kReferencePoint + 8))
                .stack(4, kHitKind);
            c.call(sym::battle_core::hit_effect_spawn);
        }
        call(rdram, ctx, sym::battle::func_802264D0_10F03F0, f.process, kContactSound);
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, f.process, kOwnRumbleStrength, kOwnRumbleFrames);
        call(rdram, ctx, sym::battle::battle_actor_rumble_pulse, opponent, kVictimRumbleStrength, kVictimRumbleFrames);
        g.w8(Q + combatant::kHitLevel, 0);
        {
            records::OpponentObjects objects(rdram, ctx, f.process, opponent);
            GuestCall c(rdram, ctx);
            c.a(0, opponent).a(1, objects.list()).a(2, x).a(3, y).stack(4, z);
            g.w8(Q + combatant::kHitZone, c.call(sym::battle_core::fighter_point_height_zone).v0());
        }
        g.w8(sym::battle_core::counter_wait_count, 0);
        call(rdram, ctx, sym::process_goto, opponent, sym::battle_core::fighter_counter_victim_wait);
    }

    point_position(f, R + combatant::kReferencePoint, row);
    if (!struck::animate_sequence(f)) return;

    f.change_flags(R, combatant::kFlagFollower, 0);
    f.change_flags(Q, 0, combatant::kFlagFollower);
    const uint32_t turned = g.u8(row + kRowTurned) >> kTurnedShiftInByte;
    struck::set_turned(g, R, turned);
    set_step_mode(f, 0);
    const int32_t angle = g.s16(row + kRowAngle);
    if (turned != 0) {
        call(rdram, ctx, sym::battle_core::fighter_turn_reaction_start, f.process, f.list, static_cast<uint32_t>(angle),
             turned);
        return;
    }
    const uint32_t root = records::root_of(g, f.process);
    const int32_t turn = struck::mirrored(g, R) ? -angle : angle;
    g.w16(root + records::kRootYaw,
          (g.u16(root + records::kRootYaw) + static_cast<uint32_t>(turn)) & records::kAngleMask);
    if (g.u32(f.node + records::kModelAnimation) == kStanceSwapAnimation)
        g.w32(R + combatant::kFlags, g.u32(R + combatant::kFlags) ^ kStanceLowBit);
    f.go(sym::battle_core::strike_return_neutral);
}

// Handler (opponent, list): waits until a hit level is set or for five frames,
// then starts the hit reaction at level 3.
void fighter_counter_victim_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace counter_strike_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0(), list = g.a1();
    const uint32_t own = records::own_record(g, fighter);
    if (g.u8(own + combatant::kHitLevel) == 0) {
        const uint32_t count = (g.u8(sym::battle_core::counter_wait_count) + 1) & 0xFF;
        g.w8(sym::battle_core::counter_wait_count, count);
        if (count < kVictimWaitFrames) return;
    }
    g.w8(sym::battle_core::counter_wait_count, 0);
    g.w8(own + combatant::kHitLevel, kVictimHitLevel);
    call(rdram, ctx, sym::battle_core::fighter_hit_reaction_start, fighter, list, g.u8(own + combatant::kHitDirection),
         g.u8(own + combatant::kHitZone));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(func_8036B854_1326524, 0x1EC),
    QV_FN(fighter_counter_start, 0x17C),
    QV_FN(fighter_counter_update, 0x35C),
    QV_FN(fighter_counter_victim_wait, 0x80))
// clang-format on

}  // namespace game::battle_core
