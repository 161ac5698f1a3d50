// The placement record of a process: where the movement, turning and body
// collision routines read and write its position and yaw.
#pragma once

#include "game/kit.h"
#include "sym/main.h"

namespace game::main::placement {

inline constexpr uint32_t kFirstObject = 0x24;              // process: first display object
inline constexpr uint32_t kModelRecord = 0x2C;              // display object
inline constexpr uint32_t kSlotRecord = 0x30;               // display object
inline constexpr uint32_t kX = 0x04, kY = 0x08, kZ = 0x0C;  // floats of a record
inline constexpr uint32_t kYaw = 0x12;                      // s16 of a record, 13-bit angle
inline constexpr uint32_t kPlayerObject = sym::game_state + 0xE0;

inline uint32_t first_object(const Guest& g, uint32_t process) { return g.u32(process + kFirstObject); }

// The model record of the first display object.
inline uint32_t model_record(const Guest& g, uint32_t process) {
    return g.u32(first_object(g, process) + kModelRecord);
}

// The model record of the first display object, or its slot record when it
// has none.
inline uint32_t record(const Guest& g, uint32_t process) {
    const uint32_t object = first_object(g, process);
    const uint32_t model = g.u32(object + kModelRecord);
    return model != 0 ? model : g.u32(object + kSlotRecord);
}

// The player's model record.
inline uint32_t player_record(const Guest& g) { return g.u32(g.u32(kPlayerObject) + kModelRecord); }

// A 13-bit angle difference as a signed value in -4096..4095.
inline int32_t sext13(int32_t v) {
    const int32_t low = static_cast<int32_t>(static_cast<uint16_t>(v) & 0x1FFF);
    return (low & 0x1000) ? low - 0x2000 : low;
}

// The 13-bit angle of (first, second) on the ground plane.
inline uint32_t atan2_13(uint8_t* rdram, MipsContext* ctx, float first, float second) {
    return GuestCall(rdram, ctx).f12(first).f14(second).call(sym::angle_atan2).v0();
}

// The runtime's single-precision square root.
inline float sqrt_of(uint8_t* rdram, MipsContext* ctx, float v) {
    return GuestCall(rdram, ctx).f12(v).call(sym::math_sqrtf).f0();
}

}  // namespace game::main::placement
