// What the attack start chain, the strike handlers and the strike endings
// share: the fields of the fighter's record, animation node, core move row
// and animation steps that a strike reads and writes, and the small rules
// every strike handler applies (the acting side, the strike speed, a frame
// number of the move row scaled by the animation speed).
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core::strikes {

// combatant_record fields of a strike (u8 unless noted), besides those of
// combatant_record.h: there kContactValue (+0x2F4) holds the strike progress
// and kBodyContactCode (+0x392) is 4 while a strike handler runs, else 0.
inline constexpr uint32_t kGuardHold = 0x2DB;       // with action state 13: contacts are blocked
inline constexpr uint32_t kApproachColumn = 0x2DC;  // 0 near, 1 middle, 2 far
inline constexpr uint32_t kPowerUpFlag = 0x2DD;     // cleared when an attack begins
inline constexpr uint32_t kReactionLevel = 0x2F8;
inline constexpr uint32_t kStrikeReference = 0x314;  // 3 x f32: the strike's reference point
inline constexpr uint32_t kHitQuarter = 0x320;       // on the struck record
inline constexpr uint32_t kContactLatch = 0x32C;     // set once per strike
inline constexpr uint32_t kComboHitsDone = 0x375;
inline constexpr uint32_t kComboHitsPlanned = 0x376;
inline constexpr uint32_t kTurnInRequest = 0x391;
inline constexpr uint32_t kSnapshotRequest = 0x393;  // on the opposing record
inline constexpr uint32_t kWhiffMark = 0x394;
// The power snapshot of the attack (u16): 100 and above is full power.
inline constexpr uint32_t kFullPower = 100;
// Action states a strike tests.
inline constexpr uint32_t kStateMoves62To64 = 8, kStateCombo9 = 9, kStateCombo10 = 10, kStateGuard = 13,
                          kStateCounter = 15;
// The contact stage from which a contact is made.
inline constexpr uint32_t kContactMade = 2;

// model_animation fields (the fighter process's word +0x5C).
inline constexpr uint32_t kNodeAnimation = 0x1C;    // u32: the playing animation id
inline constexpr uint32_t kNodeFrame = 0x20;        // u16
inline constexpr uint32_t kNodeFlags = 0x22;        // u16
inline constexpr uint32_t kNodeSpeed = 0x24;        // f32
inline constexpr uint32_t kNodeSide = 0x74;         // u8
inline constexpr uint32_t kNodeStep = 0x7C;         // word: the current anim_step
inline constexpr uint32_t kNodeSequencer = 0x80;    // u16: 0 animate, 1 hold, 2 load, 3 blend
inline constexpr uint32_t kNodeBlendFrames = 0x82;  // u16
inline constexpr uint32_t kNodeFollowKind = 0x84;   // u8: 1 normal, 2 whiff recovery, 4 blocked recoil
inline constexpr uint32_t kSequencerAnimate = 0, kSequencerLoad = 2, kSequencerBlend = 3;
inline constexpr uint32_t kFollowNormal = 1, kFollowWhiff = 2, kFollowBlocked = 4;

// anim_step fields.
inline constexpr uint32_t kStepHold = 0x06;  // u16
inline constexpr uint32_t kStepNext = 0x08;  // word

// core_move_rows row fields.
inline constexpr uint32_t kRowLimbClass = 0x01;    // u8
inline constexpr uint32_t kRowFlipMask = 0x02;     // u8: follow-through kinds that flip the stance
inline constexpr uint32_t kRowWindowFirst = 0x04;  // u16
inline constexpr uint32_t kRowWindowLast = 0x06;   // u16
inline constexpr uint32_t kRowStrikeBlend = 0x08;  // u16: blend length into the strike
inline constexpr uint32_t kRowStrikeStep = 0x10;   // word: the strike's first anim_step
inline constexpr uint32_t kRowFollowStep = 0x14;   // word
inline constexpr uint32_t kRowWhiffStep = 0x18;    // word
inline constexpr uint32_t kRowBlockedStep = 0x1C;  // word

// battle_move_table row field: the contact spheres' size in percent (u16).
inline constexpr uint32_t kMoveContactSize = 0x12;

// Moves below this one strike at the record's first speed.
inline constexpr uint32_t kFirstFastMove = 14;

// The strike camera: its switch and the process of the one that runs.
inline constexpr uint32_t kStrikeCameraAllowed = sym::game_state + 0x1B;  // u8
inline constexpr uint32_t kStrikeCamera = sym::game_state + 0x1118;       // word
inline constexpr uint32_t kCameraLength = 0x5C;                           // u16 of the camera process

// The acting side of a fighter: 0 for the live fighter, else 1.
inline uint32_t acting_side_of(const Guest& g, uint32_t fighter) {
    return fighter == g.u32(combatant::kLivePtr) ? 0 : 1;
}

// A frame number of the move row scaled by the animation's speed and rounded
// as the animation sequencer rounds a step's start frame.
inline uint32_t row_frame(uint8_t* rdram, MipsContext* ctx, uint32_t node, uint32_t frames) {
    const Guest g(rdram, ctx);
    const float scaled = static_cast<float>(frames) * g.f32(node + kNodeSpeed);
    const uint32_t n = static_cast<uint32_t>(trunc_to_s32(scaled)) & 0xFFFF;
    return call(rdram, ctx, sym::frame_count_scale, n) & 0xFFFF;
}

// The strike speed: the first speed for moves below 14, the second from 14
// on, the record's speed factor when that one is 0.0.
inline float strike_speed(const Guest& g, uint32_t record) {
    const uint32_t move = g.u8(record + combatant::kMoveIndex);
    float speed = g.f32(record + (move < kFirstFastMove ? combatant::kEffectRate : combatant::kStartRate));
    if (speed == 0.0f) speed = g.f32(record + combatant::kMotionRate);
    return speed;
}

}  // namespace game::battle_core::strikes
