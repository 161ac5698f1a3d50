// Animation wrappers that run a model animation only while it is active, and
// the per-frame motion steps of a process: velocity, gravity and the model's
// displacement.
#include "main/object_api/model_table.h"

namespace game::main {

namespace motion_step_detail {
using namespace model_table_detail;
inline constexpr uint32_t kAnimActive = 0x78;  // u16 of a model animation record
inline constexpr uint32_t kMotionFlags = 0x2C, kStatus = 0x30;
inline constexpr uint32_t kMotionVelocity = 0x20, kMotionGravity = 0x40, kMotionDisplacement = 0x80;
inline constexpr uint32_t kStatusVerticalContact = 0x4;
inline constexpr uint32_t kGravity = 0x3E;   // u8: vertical speed lost per frame x 25
inline constexpr uint32_t kVelocity = 0x40;  // floats x, y, z
inline constexpr uint32_t kPosition = 0x04;  // floats x, y, z of a record
inline constexpr uint32_t kSceneLowByte = sym::game_state + 0x05;
inline constexpr uint32_t kDisplacement = sym::game_state + 0x438;       // floats x, y, z
inline constexpr uint32_t kPlayerStatusFlags = sym::game_state + 0xEF0;  // u16
inline constexpr uint32_t kFloorCode = sym::game_state + 0xEF6;          // u8
inline constexpr uint32_t kPlayerAirborne = 0x80;
inline constexpr uint32_t kFallFloorCode = 17;
inline constexpr float kTerminalSpeed = -10.0f;
inline constexpr float kMinimumFall = -0.5f, kSceneMinimumFall = -1.0f;

// Adds three floats to three floats, each sum in double precision.
inline void add_vec3(const Guest& g, uint32_t dst, uint32_t src) {
    for (uint32_t k = 0; k < 12; k += 4) {
        g.wf32(dst + k, static_cast<float>(static_cast<double>(g.f32(dst + k)) + static_cast<double>(g.f32(src + k))));
    }
}

// Gravity's first two steps; true when the terminal speed was reached.
inline bool fall(const Guest& g, uint32_t process) {
    const double lost = static_cast<double>(static_cast<float>(g.u8(process + kGravity))) / 25.0;
    const float vy = static_cast<float>(static_cast<double>(g.f32(process + kVelocity + 4)) - lost);
    g.wf32(process + kVelocity + 4, vy);
    if (vy < kTerminalSpeed) {
        g.wf32(process + kVelocity + 4, kTerminalSpeed);
        return true;
    }
    return false;
}

// With vertical contact a falling speed is at least `limit`.
inline void keep_minimum_fall(const Guest& g, uint32_t process, float limit) {
    const float vy = g.f32(process + kVelocity + 4);
    if ((g.u32(process + kStatus) & kStatusVerticalContact) != 0 && limit < vy && vy < 0.0f) {
        g.wf32(process + kVelocity + 4, limit);
    }
}

// Runs one animation call while the record is active; clears it at the end.
inline void animate_while_active(uint8_t* rdram, MipsContext* ctx, uint32_t step, bool extra_word) {
    Guest g(rdram, ctx);
    const uint32_t anim = g.a1();
    if (g.u16(anim + kAnimActive) == 0) {
        g.ret(0);
        return;
    }
    GuestCall c(rdram, ctx);
    const uint32_t list = g.a0(), v0 = g.a2(), v1 = g.a3(), v2 = g.arg(4), half = g.arg(5);
    c.a(0, list).a(1, anim).a(2, v0).a(3, v1).stack(4, v2).stack(5, half);
    if (extra_word) c.stack(6, g.arg(6));
    if (c.call(step).v0() != 0) {
        g.w16(anim + kAnimActive, 0);
        g.ret(0);
        return;
    }
    g.ret(1);
}
}  // namespace motion_step_detail

// (process) Position += velocity, when the velocity step is on.
void process_apply_velocity(uint8_t* rdram, MipsContext* ctx) {
    using namespace motion_step_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kMotionFlags) & kMotionVelocity) == 0) return;
    const uint32_t rec = model_or_slot_record(g, g.u32(process + kFirstObject));
    add_vec3(g, rec + kPosition, process + kVelocity);
}

// (scene number) -> 1 for the scenes whose contact fall is faster.
void scene_in_fall_set(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    switch (g.a0() & 0xFF) {
        case 12:
        case 17:
        case 20:
        case 23:
        case 25:
        case 26:
        case 37:
        case 40:
        case 70:
        case 75:
        case 76:
        case 80:
        case 81:
        case 91:
        case 93: g.ret(1); return;
        default: g.ret(0); return;
    }
}

// (process) Gravity with a minimum contact fall of -1.0 on the fall scenes'
// floor 17 while the player is grounded, else -0.5.
void process_apply_gravity_scene(uint8_t* rdram, MipsContext* ctx) {
    using namespace motion_step_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kMotionFlags) & kMotionGravity) == 0) return;
    if (fall(g, process)) return;
    float limit = kMinimumFall;
    if (call(rdram, ctx, sym::scene_in_fall_set, g.u8(kSceneLowByte)) == 1 &&
        (g.u16(kPlayerStatusFlags) & kPlayerAirborne) == 0 && g.u8(kFloorCode) == kFallFloorCode) {
        limit = kSceneMinimumFall;
    }
    keep_minimum_fall(g, process, limit);
}

// (process) Gravity: the vertical speed falls by the gravity byte / 25 down to
// -10; with vertical contact a falling speed is at least -0.5.
void process_apply_gravity(uint8_t* rdram, MipsContext* ctx) {
    using namespace motion_step_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kMotionFlags) & kMotionGravity) == 0) return;
    if (fall(g, process)) return;
    keep_minimum_fall(g, process, kMinimumFall);
}

// (process) The model animation's displacement added to the first display
// object's model record, when the displacement step is on.
void process_apply_displacement(uint8_t* rdram, MipsContext* ctx) {
    using namespace motion_step_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if ((g.u32(process + kMotionFlags) & kMotionDisplacement) == 0) return;
    const uint32_t rec = g.u32(g.u32(process + kFirstObject) + kModelRecord);
    add_vec3(g, rec + kPosition, kDisplacement);
}

// (list, animation, 12-byte value, 16-bit value) -> 1 while the animation runs.
void model_animate_while_active(uint8_t* rdram, MipsContext* ctx) {
    motion_step_detail::animate_while_active(rdram, ctx, sym::model_animate_ex, false);
}

// As model_animate_while_active, through the model step with an extra word.
void model_animate_step_while_active(uint8_t* rdram, MipsContext* ctx) {
    motion_step_detail::animate_while_active(rdram, ctx, sym::model_animate_blend, true);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(process_apply_velocity, 0xF8),
    QV_FN(scene_in_fall_set, 0x94),
    QV_FN(process_apply_gravity_scene, 0x1DC),
    QV_FN(process_apply_gravity, 0xE8),
    QV_FN(process_apply_displacement, 0x8C),
    QV_FN(model_animate_while_active, 0x74),
    QV_FN(model_animate_step_while_active, 0x7C))
// clang-format on

}  // namespace game::main
