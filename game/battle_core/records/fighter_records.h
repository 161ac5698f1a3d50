// The records every part of the battle core shares: the fighter process and
// its model record as the battle core reads them, the own/other rule by which
// a handler finds its records and its opponent, the animation request and the
// animation-sequence entry, the work-area fields of the core's effect owners,
// the battle core's own variables and the game-state fields it reads and
// writes. Offsets are from the start of the record named; data is big-endian.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core::records {

// Fighter process (a process_record).
inline constexpr uint32_t kProcParent = 0x0C;       // word: parent process (of a child process)
inline constexpr uint32_t kProcHandler = 0x1C;      // word: main handler, changed only by process_goto
inline constexpr uint32_t kProcFirstObject = 0x24;  // word: first display object
inline constexpr uint32_t kProcKind = 0x36;         // u16: fighter kind
inline constexpr uint32_t kProcModel = 0x5C;        // word: the fighter's model record
inline constexpr uint32_t kProcPad = 0x68;          // word: the fighter's pad_record
// pad_record fields (u16) and buttons.
inline constexpr uint32_t kPadHeld = 0x02, kPadPressed = 0x04;
inline constexpr uint32_t kButtonA = 0x8000, kButtonZ = 0x2000;

// Fighter kinds with branches of their own.
inline constexpr uint32_t kKind86 = 86, kKind87 = 87, kKind90 = 90, kKind91 = 91, kKind244 = 244, kKind245 = 245,
                          kKind246 = 246, kKind249 = 249, kKind252 = 252, kKind285 = 285, kKind328 = 328;

// A display object's model record (word +0x2C): the root transform of the
// fighter's first object and the part record of every listed object.
inline constexpr uint32_t kObjectModel = 0x2C;
inline constexpr uint32_t kObjectShown = 0x22;                          // u8 of a display object: 1 shown, 0 hidden
inline constexpr uint32_t kRootX = 0x04, kRootY = 0x08, kRootZ = 0x0C;  // f32
inline constexpr uint32_t kRootYaw = 0x12;                              // s16, 13-bit angle
inline constexpr uint32_t kRootLightList = 0x34;                        // word, bit 30 set; 0 none
// Part record fields.
inline constexpr uint32_t kPartFlagsWord = 0x24;  // word: bit 8 set by the silhouette effect
inline constexpr uint32_t kPartDrawTag = 0x30;    // word: tagged pointer of the draw routines
inline constexpr uint32_t kPartLightList = 0x34;  // word
inline constexpr uint32_t kPartFrameTime = 0x50;  // f32: 0.0 after model_reset_part_frames
inline constexpr uint32_t kPartFlags = 0x6C;      // u16: bit 0x0200 marks a strike's parts
inline constexpr uint32_t kPartStrikeMark = 0x0200;
inline constexpr uint32_t kPartColour = 72, kPartAlpha = 75, kPartColour2 = 76;  // bytes

// Model record (model_animation, the fighter's word +0x5C).
inline constexpr uint32_t kModelPartCount = 0x0C;  // u16; kind 87 drops from 20 to 19
inline constexpr uint32_t kModelKind = 0x0E;       // u16: low 12 bits pick the attachment points
inline constexpr uint32_t kModelRequest = 0x1C;    // the current animation_request (12 bytes)
inline constexpr uint32_t kModelAnimation = 0x1C;  // u32
inline constexpr uint32_t kModelFrame = 0x20;      // u16
inline constexpr uint32_t kModelAnimFlags = 0x22;  // u16
inline constexpr uint32_t kModelSpeed = 0x24;      // f32
inline constexpr uint32_t kModelReach50 = 0x50, kModelReach54 = 0x54, kModelReach58 = 0x58, kModelReach5C = 0x5C,
                          kModelReach60 = 0x60;                  // f32 reach values
inline constexpr uint32_t kModelClearance = 0x68;                // f32: times 4.0 for the wall probes
inline constexpr uint32_t kModelWallDistance2 = 0x6C;            // f32: wall contact of kind 2
inline constexpr uint32_t kModelWallDistance1 = 0x70;            // f32: wall contact of kind 1
inline constexpr uint32_t kModelSide = 0x74;                     // u8: 3 and 0 are tested
inline constexpr uint32_t kModelPartsReset = 0x76;               // u8: 1 once the parts' frames were reset
inline constexpr uint32_t kModelSequence = 0x7C;                 // word: the current animation-sequence entry
inline constexpr uint32_t kModelSeqState = 0x80;                 // u16
inline constexpr uint32_t kModelSeqParam = 0x82;                 // u16: blend steps or continuation frame
inline constexpr uint32_t kModelSeqResult = 0x84;                // u8
inline constexpr uint32_t kModelState = 0x9C;                    // u8: 1 and 2 become 3 when the fighter is hit
inline constexpr uint32_t kModelRefX = 0xA4, kModelRefZ = 0xAC;  // f32: reference point of the wall test
inline constexpr uint32_t kModelDirections = 0xB0;               // f32 vectors +0xB0..+0xDC
// Sequence states.
inline constexpr uint32_t kSeqPlaying = 0, kSeqStart = 2, kSeqBlend = 3;
// Reaction starts blend over 10 steps, counter starts over 0.
inline constexpr uint32_t kSeqBlendReaction = 10, kSeqBlendCounter = 0;
// Animation flags.
inline constexpr uint32_t kAnimOnce = 0x0001, kAnimBackward = 0x0002, kAnimMirrored = 0x0010, kAnimLoop = 0x0100,
                          kAnim0200 = 0x0200;

// animation_request (12 bytes, passed by value as three words).
inline constexpr uint32_t kRequestSize = 12;
inline constexpr uint32_t kRequestAnimation = 0x00;  // u32
inline constexpr uint32_t kRequestFrame = 0x04;      // u16
inline constexpr uint32_t kRequestFlags = 0x06;      // u16
inline constexpr uint32_t kRequestSpeed = 0x08;      // f32

// Animation-sequence entry (what model +0x7C points at).
inline constexpr uint32_t kEntryAnimation = 0x00;  // u32
inline constexpr uint32_t kEntryFlags = 0x04;      // u16
inline constexpr uint32_t kEntryBlend = 0x06;      // u16: blend count; the kind state an action resumes with
inline constexpr uint32_t kEntryNext = 0x08;       // word: next entry, 0 last; itself loops
inline constexpr uint32_t kEntryFrame = 0x0C;      // u16: start frame

// Effect owners: effects spawned (raised by effect_spawn) and ended.
inline constexpr uint32_t kOwnerEnded = 0x4C;    // u16; bit 15 ends the owner at once
inline constexpr uint32_t kOwnerSpawned = 0x4E;  // u16
// Screen processes: frame counter and listed-object count.
inline constexpr uint32_t kScreenFrames = 0xB0;   // s16
inline constexpr uint32_t kScreenObjects = 0xAB;  // u8

// Game-state fields of the battle core (offsets from sym::game_state).
inline constexpr uint32_t kMoveCamerasOn = sym::game_state + 0x1B;      // u8
inline constexpr uint32_t kStatusLightsOn = sym::game_state + 0x1C;     // u8
inline constexpr uint32_t kCameraHolder = sym::game_state + 0xB0;       // word
inline constexpr uint32_t kCameraObject = sym::game_state + 0xE8;       // word
inline constexpr uint32_t kSideFlagA = sym::game_state + 0x230;         // u8
inline constexpr uint32_t kSideFlagB = sym::game_state + 0x231;         // u8
inline constexpr uint32_t kProbeSurface = sym::game_state + 0x35C;      // 3 x f32
inline constexpr uint32_t kProbeContact = sym::game_state + 0x380;      // 3 x f32
inline constexpr uint32_t kLearnGateRecord = sym::game_state + 0x448;   // word: its byte +0x74 must be 3
inline constexpr uint32_t kFighterGap = sym::game_state + 0xB90;        // f32
inline constexpr uint32_t kBattleDistance = sym::game_state + 0xB94;    // f32: on the ground plane
inline constexpr uint32_t kBattleAxis = sym::game_state + 0xB98;        // u16
inline constexpr uint32_t kSceneLight = sym::game_state + 0xF20;        // 9 x u8
inline constexpr uint32_t kHitSideByte = sym::game_state + 0x1030;      // u8: 1 when combatant_b acts
inline constexpr uint32_t kBattlePhaseByte = sym::game_state + 0x1031;  // u8
inline constexpr uint32_t kSideBAmountsOff = sym::game_state + 0x1033;  // u8: bit 3 zeroes side B's amounts
inline constexpr uint32_t kHitPosition = sym::game_state + 0x1038;      // 3 x f32
inline constexpr uint32_t kMoveCameraPtr = sym::game_state + 0x1118;    // word
// Battle phases.
inline constexpr uint32_t kPhaseGetUp = 5, kPhaseFrozen = 15;
static_assert(kBattlePhaseByte == sym::battle_phase && kHitSideByte == sym::battle_acting_side);
static_assert(kBattleAxis == sym::battle_axis);

// Angles: 13 bits, 0x2000 a full turn.
inline constexpr uint32_t kAngleMask = 0x1FFF, kHalfTurn = 0x1000;
// A 13-bit angle difference sign-extended.
inline constexpr int32_t angle_signed(uint32_t a) {
    const int32_t v = static_cast<int32_t>(a & kAngleMask);
    return v >= static_cast<int32_t>(kHalfTurn) ? v - 0x2000 : v;
}

// A field of a record's flag word: its bits under `mask`, shifted down; the
// store keeps the other bits.
inline uint32_t flag_field(const Guest& g, uint32_t record, uint32_t mask, uint32_t shift) {
    return (g.u32(record + combatant::kFlags) & mask) >> shift;
}
inline void set_flag_field(const Guest& g, uint32_t record, uint32_t mask, uint32_t shift, uint32_t v) {
    const uint32_t a = record + combatant::kFlags;
    g.w32(a, (g.u32(a) & ~mask) | ((v << shift) & mask));
}

// Whether a record's down bits (29-30 of the flag word) are set.
inline bool down_bits(const Guest& g, uint32_t record) {
    return (g.u32(record + combatant::kFlags) & combatant::kFlagDownMask) != 0;
}

// Own and other: the live fighter's record is combatant_a, every other
// fighter's combatant_b; the opponent of the live fighter is the opponent
// fighter, the opponent of any other fighter the live one.
inline bool is_side_a(const Guest& g, uint32_t fighter) { return fighter == g.u32(combatant::kLivePtr); }
inline uint32_t own_record(const Guest& g, uint32_t fighter) { return combatant::record_of(g, fighter); }
inline uint32_t other_record(const Guest& g, uint32_t fighter) {
    return combatant::other_record(own_record(g, fighter));
}
inline uint32_t opponent_of(const Guest& g, uint32_t fighter) {
    return is_side_a(g, fighter) ? g.u32(combatant::kOpponentFighterPtr) : g.u32(combatant::kLivePtr);
}
// A fighter's axis direction: the battle axis for the live fighter, the
// reverse for the other.
inline uint32_t axis_direction(const Guest& g, uint32_t fighter) {
    return (g.u16(kBattleAxis) + (is_side_a(g, fighter) ? 0 : kHalfTurn)) & kAngleMask;
}
inline uint32_t model_of(const Guest& g, uint32_t fighter) { return g.u32(fighter + kProcModel); }
inline uint32_t root_of(const Guest& g, uint32_t fighter) {
    return g.u32(g.u32(fighter + kProcFirstObject) + kObjectModel);
}

// Work on the opponent's display objects: lists them into the shared array
// for the scope and lists the own process again when the scope ends, so that
// the array holds the handler's own objects when it returns.
class OpponentObjects {
public:
    OpponentObjects(uint8_t* rdram, MipsContext* ctx, uint32_t own, uint32_t opponent)
        : rdram_(rdram), ctx_(ctx), own_(own) {
        call(rdram_, ctx_, sym::process_list_objects, opponent);
    }
    ~OpponentObjects() { call(rdram_, ctx_, sym::process_list_objects, own_); }
    OpponentObjects(const OpponentObjects&) = delete;
    OpponentObjects& operator=(const OpponentObjects&) = delete;
    static constexpr uint32_t list() { return sym::process_object_list; }

private:
    uint8_t* rdram_;
    MipsContext* ctx_;
    uint32_t own_;
};

}  // namespace game::battle_core::records
