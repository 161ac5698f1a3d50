// Kind actors: the kind table's rows, the 20 actor slots with their
// model_animation records, the fields of an actor's process, and the game-state
// words of the two sides.
#pragma once

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::main::kind_actor {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

// game_state fields.
inline constexpr uint32_t kGameMode = gs(0x2C);         // u16
inline constexpr uint32_t kSideAInput = gs(0x9C);       // 32-byte input record
inline constexpr uint32_t kSideBInput = gs(0xBC);       // 32-byte input record
inline constexpr uint32_t kLivePtr = gs(0xDC);          // side A's actor process
inline constexpr uint32_t kPlayerObject = gs(0xE0);     // side A's first display object
inline constexpr uint32_t kOpponentFighter = gs(0xEC);  // side B's actor process
inline constexpr uint32_t kOpponentObject = gs(0xF0);   // side B's first display object
inline constexpr uint32_t kPartColour = gs(0xF32);      // 4 bytes: colour of the mesh parts
inline constexpr uint32_t kLiveModel = gs(0x444);       // side A's model_animation record
inline constexpr uint32_t kOpponentModel = gs(0x448);   // side B's model_animation record

// kind_table rows.
inline constexpr uint32_t kRowSize = 32;
inline constexpr uint32_t kRowPartWords = 0x00;   // word: per-part mesh indices
inline constexpr uint32_t kRowKind = 0x04;        // u16: 0xFFFF ends the table
inline constexpr uint32_t kRowByte75 = 0x06;      // u16, low byte kept
inline constexpr uint32_t kRowOffsets = 0x08;     // word: pointer-table entry of the part offsets
inline constexpr uint32_t kRowValues = 0x0C;      // word: entry of the per-part values, 0xFFFF none
inline constexpr uint32_t kRowPartCount = 0x10;   // u8
inline constexpr uint32_t kRowPartFlags = 0x11;   // u8: 1 part 6, 2 parts 19 and 6
inline constexpr uint32_t kRowAnimSet = 0x14;     // word
inline constexpr uint32_t kRowExtraState = 0x18;  // word: part_anim_state of parts 19 and up, or 0
inline constexpr uint32_t kRowSound = 0x1C;       // u16
inline constexpr uint32_t kKindEnd = 0xFFFF;
inline constexpr uint32_t kNotFound = 255;

// The actor slots.
inline constexpr uint32_t kSlots = 20;
inline constexpr uint32_t kRecordSize = 224;

// model_animation record of a kind actor.
inline constexpr uint32_t kRecProcess = 0x00;
inline constexpr uint32_t kRecPartWords = 0x04;
inline constexpr uint32_t kRecPartCount = 0x0C;  // u16
inline constexpr uint32_t kRecKindWord = 0x0E;   // u16: the whole kind word
inline constexpr uint32_t kRecOffsets = 0x10;
inline constexpr uint32_t kRecValues = 0x14;
inline constexpr uint32_t kRecControl = 0x18;    // u16
inline constexpr uint32_t kRecSound = 0x1A;      // u16
inline constexpr uint32_t kRecBodyState = 0x1C;  // part_anim_state
inline constexpr uint32_t kRecCleared = 0x28;    // 12 bytes
inline constexpr uint32_t kRecPart1Height = 0x34;
inline constexpr uint32_t kRecRole = 0x74;       // u8
inline constexpr uint32_t kRecRowByte = 0x75;    // u8
inline constexpr uint32_t kRecStateSet = 0x76;   // u8
inline constexpr uint32_t kRecByte9C = 0x9C;     // u8
inline constexpr uint32_t kRecFaceState = 0x9D;  // u8
inline constexpr uint32_t kRecFace9E = 0x9E;     // u16
inline constexpr uint32_t kRecFaceA0 = 0xA0;     // u16

// Body measures of the record (floats).
inline constexpr uint32_t kRecHeight = 0x50;
inline constexpr uint32_t kRecShoulder = 0x54;
inline constexpr uint32_t kRecArmA = 0x58;
inline constexpr uint32_t kRecArmB = 0x5C;
inline constexpr uint32_t kRecHip = 0x60;
inline constexpr uint32_t kRecLeg = 0x64;
inline constexpr uint32_t kRecWidth = 0x68;
inline constexpr uint32_t kRecDepthA = 0x6C;
inline constexpr uint32_t kRecDepthB = 0x70;

// Work-area fields of a kind actor's process.
inline constexpr uint32_t kProcFirstObject = 0x24;
inline constexpr uint32_t kProcFlags = 0x2C;
inline constexpr uint32_t kProcKind = 0x36;   // u16: kind number
inline constexpr uint32_t kProcSizeA = 0x4C;  // u8
inline constexpr uint32_t kProcSizeB = 0x4D;  // u8
inline constexpr uint32_t kProcSizeC = 0x4E;  // u8
inline constexpr uint32_t kProcFlags2 = 0x54;
inline constexpr uint32_t kProcRecord = 0x5C;
inline constexpr uint32_t kProcSlot = 0x60;        // u8
inline constexpr uint32_t kProcStartFlags = 0x61;  // u8
inline constexpr uint32_t kProcReady = 0x63;       // u8
inline constexpr uint32_t kProcBehaviour = 0x64;
inline constexpr uint32_t kProcInput = 0x68;
inline constexpr uint32_t kProcDisplayWord = 0x70;  // u16

inline constexpr uint32_t kSideFlags = 0x3E0;   // in the flag word +0x2C
inline constexpr uint32_t kOtherFlags = 0x1E1;  // in the second flag word +0x54

// Display objects and part model records.
inline constexpr uint32_t kObjMatrix = 0x1C;  // word: fixed-point matrix once drawn
inline constexpr uint32_t kObjProcess = 0x18;
inline constexpr uint32_t kObjModel = 0x2C;
inline constexpr uint32_t kPartPosition = 0x04;  // 3 floats
inline constexpr uint32_t kPartMesh = 0x28;      // word
inline constexpr uint32_t kPartState = 0x5C;     // part_anim_state

// The record of model-table id k, its two resource ids and its pointer table.
inline uint32_t model_record(const Guest& g, uint32_t id) { return g.u32(sym::model_table + 4 * (id - 1)); }
inline uint32_t model_first_id(const Guest& g, uint32_t record) { return g.u16(g.u32(record)); }
inline uint32_t model_second_id(const Guest& g, uint32_t record) { return g.u16(g.u32(record) + 2); }
inline uint32_t model_pointer(const Guest& g, uint32_t record, uint32_t index) {
    return g.u32(g.u32(record + 4) + 4 * index);
}

// Copies a 12-byte part_anim_state.
inline void copy_state(const Guest& g, uint32_t dest, uint32_t src) {
    for (uint32_t i = 0; i < 12; i += 4) g.w32(dest + i, g.u32(src + i));
}

}  // namespace game::main::kind_actor
