// Cutting to a slot of the camera block (eye and look-at, field of view,
// roll) and releasing the camera once a shot is done.
#include <cmath>

#include "camera_block.h"
#include "view_points.h"

namespace game::main::camera_slot {

using namespace camera;

// (slot) Puts the slot's eye and look-at on the view. v0 = 0, or -1 (the view
// left alone) when they lie closer together than the smallest distance.
void camera_apply_slot_position(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t i = 4 * (g.a0() & 0xFF);
    const float dx = g.f32(kSlotAtX + i) - g.f32(kSlotEyeX + i);
    const float dy = g.f32(kSlotAtY + i) - g.f32(kSlotEyeY + i);
    const float dz = g.f32(kSlotAtZ + i) - g.f32(kSlotEyeZ + i);
    const float dist = guest_sqrt(rdram, ctx, dz * dz + (dy * dy + dx * dx));
    if (static_cast<double>(std::fabs(dist)) < g.D(sym::camera_slot_min_distance)) {
        g.ret(static_cast<uint32_t>(-1));
        return;
    }
    const uint32_t view = view_record(g);
    const uint32_t eye[3] = {kSlotEyeX, kSlotEyeY, kSlotEyeZ}, at[3] = {kSlotAtX, kSlotAtY, kSlotAtZ};
    for (uint32_t k = 0; k < 3; k++) {
        g.w32(view + kEye + 4 * k, g.u32(eye[k] + i));
        g.w32(view + kLookAt + 4 * k, g.u32(at[k] + i));
    }
    g.ret(0);
}

// (slot) Puts the slot's field of view on the view. v0 = 0, or -1 (the view
// left alone) for a field of view of 0 or less or at the upper limit or more.
void camera_apply_slot_fov(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const float fov = g.f32(kSlotFov + 4 * (g.a0() & 0xFF));
    if (0.0f < fov && static_cast<double>(fov) < g.D(sym::camera_slot_fov_limit)) {
        g.wf32(view_record(g) + kFov, fov);
        g.ret(0);
        return;
    }
    g.ret(static_cast<uint32_t>(-1));
}

// (slot) Turns the view's up vector to the slot's roll, when it has one.
// v0 = 0.
void camera_apply_slot_roll(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const int16_t roll = g.s16(kSlotRoll + 2 * (g.a0() & 0xFF));
    if (roll != kNoRoll) rebuild_up(rdram, ctx, roll);
    g.ret(0);
}

// (slot) Cuts to the slot: its eye and look-at with this frame's shake, its
// field of view, and its roll, or the roll the camera had when it has none.
void camera_apply_slot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t slot = g.a0() & 0xFF;
    const int16_t roll_before = present_roll(rdram, ctx);
    call(rdram, ctx, sym::camera_apply_slot_position, slot);
    const uint32_t view = view_record(g);
    const float shake = g.f32(kShakeOffset);
    g.wf32(view + kEye + 4, g.f32(view + kEye + 4) + shake);
    g.wf32(view + kLookAt + 4, g.f32(view + kLookAt + 4) + shake);
    g.wf32(kShakeOffset, 0.0f);
    call(rdram, ctx, sym::camera_apply_slot_fov, slot);
    rebuild_up(rdram, ctx, roll_before);
    if (g.s16(kSlotRoll + 2 * slot) != kNoRoll) call(rdram, ctx, sym::camera_apply_slot_roll, slot);
}

// Ends the shot and frees the camera; the control heading follows the view
// unless a camera zone's shot is recorded.
void camera_shot_release(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(kShotActive, 0);
    g.w8(kShotMode, 0);
    g.w32(kShotOwner, 0);
    if (g.u8(kZoneArea) == 0 && g.u8(kZonePart) == 0 && g.u8(kZoneShotId) == 0) control_yaw_from_view(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_apply_slot_position, 0x120),
    QV_FN(camera_apply_slot_fov, 0x70),
    QV_FN(camera_apply_slot_roll, 0x8C),
    QV_FN(camera_apply_slot, 0xD8),
    QV_FN(camera_shot_release, 0x7C))
// clang-format on

}  // namespace game::main::camera_slot
