// The field event-script language: a stream of 20-byte cells, an opcode word
// followed by its operand cells. Shared by the interpreter and its
// instructions.
#pragma once

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"

namespace game::field::script {

constexpr uint32_t kCell = 20;
constexpr uint32_t kOpcodeBase = 0x12340000;
constexpr uint32_t kEndWord = kOpcodeBase + 0x15;
constexpr uint32_t kInstructionCount = 0x3D;
// The last slot and point index a script may name.
constexpr uint32_t kLastIndex = 4;

// process_record work fields of the script's process.
constexpr uint32_t kSetCountdown = 0x90, kClearCountdown = 0x91, kCountdownFlag = 0x92;
constexpr uint32_t kPointer = 0x94, kPhase = 0x98, kStepCount = 0x9B, kFrameCounter = 0x9C, kPrevious = 0xA0;

// The script variables, as offsets from field_script_vars.
constexpr uint32_t kVarTracking = 0x00, kVarRefreshResult = 0x01, kVarMoved = 0x02;
constexpr uint32_t kVarC1 = 0x04, kVarC2 = 0x08, kVarC3 = 0x0C, kVarTrack = 0x10;
constexpr uint32_t kVarSoundCount = 0x30, kVarPointSoundCount = 0x32, kVarPointSoundAt = 0x34;
constexpr uint32_t kVarSoundId = 0x40, kVarPointSoundId = 0x42, kVarPointSoundSixth = 0x44, kVarPointSoundFifth = 0x48;
constexpr uint32_t kVarEye = 0x4C;
inline uint32_t var(uint32_t offset) { return sym::field::field_script_vars + offset; }

// The actor slots and point records in the game-state block.
constexpr uint32_t kActorSlots = sym::game_state + 0x1088, kActorSlotSize = 24;
constexpr uint32_t kPoints = sym::game_state + 0x104C, kPointSize = 12;
constexpr uint32_t kSlotProcess = 0x00, kSlotAnimation = 0x04, kSlotState = 0x08, kSlotEnded = 0x09;
constexpr uint32_t kSlotSelector = 0x0C, kSlotBlend = 0x10, kSlotYawStep = 0x14;
inline uint32_t actor_slot(uint32_t i) { return kActorSlots + kActorSlotSize * i; }
inline uint32_t point(uint32_t i) { return kPoints + kPointSize * i; }

// game_state words the language reads and writes.
constexpr uint32_t kCameraObject = sym::game_state + 0xE8;
constexpr uint32_t kAnimationMarker = sym::game_state + 0x354;
// process_record: first display object; display_object: model record;
// model record: position and yaw; camera record: eye, look-at and the third
// camera value.
constexpr uint32_t kFirstObject = 0x24, kModelRecord = 0x2C, kModelYaw = 0x12, kModelPosition = 0x04;
constexpr uint32_t kCameraEye = 0x30, kCameraLook = 0x3C, kCameraThird = 0x1C;

// How an instruction completes: go on in this call, end the call after it,
// run again next call, go on at another cell, the script's end, or a script
// that cannot run on.
enum class Done { next, yield, wait, jump, end, fail };

// Length in cells of instruction nn (1..0x3D), the opcode cell included.
uint32_t instruction_length(uint32_t nn);

// One instruction at cell s of the script run by a process.
struct ScriptOp {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t process;
    uint32_t s;
    uint32_t jump_to = 0;  // the cell a jump goes on at

    Guest g() const { return Guest(rdram, ctx); }
    uint32_t at(uint32_t k) const { return s + kCell * k; }
    uint32_t w(uint32_t k) const { return g().u32(at(k)); }
    uint8_t low8(uint32_t k) const { return g().u8(at(k) + 3); }
    uint16_t low16(uint32_t k) const { return g().u16(at(k) + 2); }
    float real(uint32_t k) const { return static_cast<float>(static_cast<int32_t>(w(k))) / 1000.0f; }
};

// The camera record: word +0x2C of the camera object.
inline uint32_t camera_record(const Guest& g) { return g.u32(g.u32(kCameraObject) + kModelRecord); }

// Runs instruction nn at op.s (every instruction but the flow and wait
// instructions of the interpreter itself).
Done run_instruction(ScriptOp& op, uint32_t nn);

}  // namespace game::field::script
