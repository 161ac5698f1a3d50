// The guard chain: the guard level is taken from the held C buttons (C-right,
// then C-up, then C-down, else the fourth level), the fighter blends into the
// level's guard pose (levels 0 and 1, and 2 and 3, swapped in the mirrored
// stance), plays it to its end and returns to the battle flow. A fall, a
// battle phase of 10 or more or the battle overlay's hand-over leaves the
// chain at once; in phase 15 the fighter stays as it is.
#include "battle/actors/battle_actor.h"
#include "battle/fighter/fighter_state.h"
#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace guard_detail {

using battle::fighter::Fighter;

// Held buttons that choose the guard level.
inline constexpr uint32_t kCRight = 0x0001, kCUp = 0x0008, kCDown = 0x0004;
// Byte +0x32 of the record holds bits 15..8 of the flag word: the pair
// activity code (bits 7..5 of the byte), the guard level (bits 3..2) and the
// guard-state bits (bits 1..0).
inline constexpr uint32_t kGuardByte = combatant::kFlags + 2;
inline constexpr uint32_t kLevelShift = 2, kLevelMask = 0x0C, kStateMask = 0x03;
inline constexpr uint32_t kActivityKeep = 0x1F, kActivityGuard = 0x20;
inline constexpr uint32_t kStateRaised = 0x01, kStateKind285 = 0x02;
// Levels as whole bits 11..10 of the flag word.
inline constexpr uint32_t kFlagLevelShift = 10, kFlagLevelMask = 3;
// Battle phases: from 10 the overlay takes the fighter back; 15 freezes it.
inline constexpr uint32_t kPhaseResume = 10, kPhaseFrozen = 15;
inline constexpr uint32_t kHandOverToFlow = 5;
inline constexpr uint32_t kGuardBlend = 3;
inline constexpr uint32_t kGuardLevels = 4;

inline uint32_t level_from_buttons(uint32_t held) {
    if ((held & kCRight) != 0) return 0;
    if ((held & kCUp) != 0) return 1;
    if ((held & kCDown) != 0) return 2;
    return 3;
}

// The tests at the head of both handlers: true when the fighter has left the
// chain (its fall or the battle flow) or stays frozen in phase 15.
inline bool left_chain(const Fighter& f) {
    if (f.down()) {
        call(f.rdram, f.ctx, sym::battle::battle_fighter_fall, f.process, f.list);
        return true;
    }
    if (f.phase() >= kPhaseResume) {
        if (f.phase() != kPhaseFrozen) call(f.rdram, f.ctx, sym::battle::battle_fighter_end_pose, f.process, f.list);
        return true;
    }
    return false;
}
// The battle overlay's hand-over: true when it took the fighter.
inline bool handed_over(const Fighter& f) {
    if ((f.g.u16(f.own + combatant::kFlags) & 7) != kHandOverToFlow) return false;
    call(f.rdram, f.ctx, sym::battle::battle_fighter_link_join, f.process, 1);
    return true;
}
inline void turn_to_axis(const Fighter& f) {
    call(f.rdram, f.ctx, sym::battle::battle_actor_turn_to_axis, f.process, 0);
}
inline void body_code_clear(const Fighter& f) { f.g.w8(f.own + combatant::kBodyContactCode, 0); }

}  // namespace guard_detail

// Called (fighter, list) while the guard input is held: records the guard
// level of the held C buttons and starts the raise. A fighter of kind 285
// never guards: its guard-state bits become 2, its level and pair activity 0,
// and it goes straight back to the battle flow.
void guard_begin(uint8_t* rdram, MipsContext* ctx) {
    using namespace guard_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    const uint32_t byte = f.own + kGuardByte;
    if (f.kind() == battle::fighter::kKindSpecial285) {
        g.w8(byte, (g.u8(byte) & ~kStateMask & 0xFF) | kStateKind285);
        g.w8(byte, g.u8(byte) & kActivityKeep);
        g.w8(byte, g.u8(byte) & ~kLevelMask & 0xFF);
        f.go(sym::battle::battle_fighter_stand);
        return;
    }
    g.w8(f.own + combatant::kGestureState, 0);
    g.w8(f.own + combatant::kContactState, 0);
    g.w8(f.own + combatant::kContactActive, 0);
    g.wf32(f.own + combatant::kActionFactor, 1.0f);
    call(rdram, ctx, sym::battle_core::fighter_parts_clear_mark, f.process, f.list);

    const uint32_t pad = g.u32(f.process + battle::actor::kInputRecord);
    const uint32_t level = level_from_buttons(g.u16(pad + battle::actor::kInputHeld));
    g.w8(byte, (g.u8(byte) & ~kLevelMask & 0xFF) | (level << kLevelShift));

    call(rdram, ctx, sym::model_blend_reset, f.list, f.node);
    f.go(sym::battle_core::guard_raise);
}

// Handler (fighter, list): marks the guard raised (pair activity 1, guard
// state 1), turns to the axis and blends over 3 frames into the guard pose of
// the level, then holds it.
void guard_raise(uint8_t* rdram, MipsContext* ctx) {
    using namespace guard_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (left_chain(f) || handed_over(f)) return;
    const uint32_t byte = f.own + kGuardByte;
    g.w8(byte, (g.u8(byte) & ~kStateMask & 0xFF) | kStateRaised);
    g.w8(byte, (g.u8(byte) & kActivityKeep) | kActivityGuard);
    turn_to_axis(f);

    uint8_t poses[kGuardLevels];
    for (uint32_t i = 0; i < kGuardLevels; i++) poses[i] = g.u8(sym::battle_core::guard_poses + i);
    uint32_t level = (f.own_flags() >> kFlagLevelShift) & kFlagLevelMask;
    if (combatant::mirrored(g, f.own)) level ^= 1;
    if (f.blend(f.request(poses[level]), kGuardBlend)) f.go(sym::battle_core::guard_hold);
    body_code_clear(f);
}

// Handler (fighter, list): plays the guard pose to its end (turned to the
// axis), then lowers the guard (pair activity 0) and returns to the battle
// flow.
void guard_hold(uint8_t* rdram, MipsContext* ctx) {
    using namespace guard_detail;
    Guest g(rdram, ctx);
    const Fighter f(rdram, ctx, g.a0(), g.a1());
    if (left_chain(f)) return;
    turn_to_axis(f);
    if (handed_over(f)) return;
    if (f.step()) {
        const uint32_t byte = f.own + kGuardByte;
        g.w8(byte, g.u8(byte) & kActivityKeep);
        f.go(sym::battle::battle_fighter_stand);
    }
    body_code_clear(f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(guard_begin, 0x150),
    QV_FN(guard_raise, 0x1EC),
    QV_FN(guard_hold, 0x13C))
// clang-format on

}  // namespace game::battle_core
