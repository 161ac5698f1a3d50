// A battle fighter as every battle service reads it: the fighter process's
// work area, its animation node, its input record, the behaviour processes of
// a computer-driven fighter and the 12-byte animation request; and the rules
// by which a service finds its own record, the other fighter and a model.
// Offsets are from the start of each record; all data is big-endian.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "main/combatant/combatant_record.h"

namespace game::battle::actor {

// Fighter process (a process record of the process tree).
inline constexpr uint32_t kParent = 0x0C;       // word: parent process
inline constexpr uint32_t kMainHandler = 0x1C;  // word: the current state handler
inline constexpr uint32_t kFirstObject = 0x24;  // word: first display object
inline constexpr uint32_t kFighterKind = 0x36;  // u16
inline constexpr uint32_t kSideExtent = 0x4C;   // u8, whole units
inline constexpr uint32_t kFrontExtent = 0x4E;  // u8, whole units
inline constexpr uint32_t kNode = 0x5C;         // word: animation node
inline constexpr uint32_t kReady = 0x63;        // u8: non-zero once the model is set up
inline constexpr uint32_t kInputRecord = 0x68;  // word: the fighter's input record
inline constexpr uint32_t kObjectModel = 0x2C;  // word of a display object: its model record

// Model record.
inline constexpr uint32_t kModelX = 0x04, kModelY = 0x08, kModelZ = 0x0C;  // f32
inline constexpr uint32_t kModelYaw = 0x12;                                // s16, 13-bit angle

// Animation node.
inline constexpr uint32_t kNodePartCount = 0x0C;   // u16
inline constexpr uint32_t kNodeAnimation = 0x1C;   // u32: the current request's id (request at +0x1C..+0x27)
inline constexpr uint32_t kNodeFrame = 0x20;       // u16
inline constexpr uint32_t kNodeFlags = 0x22;       // u16
inline constexpr uint32_t kNodeSpeed = 0x24;       // f32
inline constexpr uint32_t kNodeSide = 0x74;        // u8: 0, 2 side-A roles; 1, 3 and above side-B roles
inline constexpr uint32_t kNodeKindList = 0x75;    // u8: list index 0-9 in battle_kind_lists
inline constexpr uint32_t kNodeNoAxisTurn = 0x9C;  // u8: 2 = the other fighter keeps its facing
inline constexpr uint32_t kNodeBox1 = 0xB0;        // 6 x f32: P1, P2
inline constexpr uint32_t kNodeBox2 = 0xC8;        // 6 x f32: P3, P4
inline constexpr uint32_t kAnimationMirrored = 0x10;

// Fighter input record (the controller record's layout).
inline constexpr uint32_t kInputHeld = 0x02;     // u16
inline constexpr uint32_t kInputPressed = 0x04;  // u16
inline constexpr uint32_t kInputStickX = 0x06;   // s16
inline constexpr uint32_t kInputStickY = 0x08;   // s16

// Behaviour process of a computer-driven fighter (grandchild of the fighter).
inline constexpr uint32_t kBehaviourCounter = 0x90;   // u8
inline constexpr uint32_t kBehaviourWait = 0x94;      // u8
inline constexpr uint32_t kBehaviourWords = 0x96;     // 3 x u16
inline constexpr uint32_t kBehaviourSteps = 0x9C;     // u32
inline constexpr uint32_t kBehaviourMode = 0xA0;      // u8
inline constexpr uint32_t kBehaviourState = 0xA1;     // u8: stored action state
inline constexpr uint32_t kBehaviourMove = 0xA2;      // u8: stored move index
inline constexpr uint32_t kBehaviourLimbs = 0xA3;     // u8
inline constexpr uint32_t kBehaviourCycles = 0xA4;    // u8
inline constexpr uint32_t kBehaviourKindMark = 0xA5;  // u8
inline constexpr uint32_t kBehaviourMark = 0xA8;      // u8
inline constexpr uint32_t kBehaviourNext = 0xB0;      // word: next handler

// battle_kind_lists: one list of 38 animation ids per list index.
inline constexpr uint32_t kKindLists = 10;
inline constexpr uint32_t kKindListEntries = 38;
inline constexpr uint32_t kNoRole = 255;

// Animation request (12 bytes).
inline constexpr uint32_t kRequestSize = 12;
inline constexpr uint32_t kRequestAnimation = 0x00;  // u32
inline constexpr uint32_t kRequestStart = 0x04;      // u16, always 0
inline constexpr uint32_t kRequestFlags = 0x06;      // u16
inline constexpr uint32_t kRequestSpeed = 0x08;      // f32

// The other fighter of a fighter process.
inline uint32_t other_fighter(const Guest& g, uint32_t fighter) {
    return fighter == g.u32(combatant::kLivePtr) ? g.u32(combatant::kOpponentFighterPtr) : g.u32(combatant::kLivePtr);
}
// The fighter a behaviour process drives: its grandparent.
inline uint32_t behaviour_fighter(const Guest& g, uint32_t behaviour) {
    return g.u32(g.u32(behaviour + kParent) + kParent);
}
// The root model record of a process.
inline uint32_t model_of(const Guest& g, uint32_t process) {
    return g.u32(g.u32(process + kFirstObject) + kObjectModel);
}
// Side B's model as the battle services reach it: through its animation node.
inline uint32_t opponent_model(const Guest& g) { return model_of(g, g.u32(g.u32(combatant::kOpponentActorRef))); }

}  // namespace game::battle::actor
