// Asking for a camera shot: who holds the camera, the shot written into slot
// 1 of the camera block, and the step sizes of a move derived so that eye and
// look-at arrive together. The camera process of the kind asked for carries
// the shot out; the caller asks again each frame until the answer is 0.
#include <cmath>

#include "camera_block.h"

namespace game::main::camera_shot {

using namespace camera;

namespace {

constexpr uint32_t kSlot1 = 4;  // byte offset of slot 1 in the float arrays

struct Point {
    float x, y, z;
};

bool slot1_is(const Guest& g, uint32_t x, uint32_t y, uint32_t z, const Point& p) {
    return g.f32(x + kSlot1) == p.x && g.f32(y + kSlot1) == p.y && g.f32(z + kSlot1) == p.z;
}

// Distance from the view's point at `from` (eye or look-at) to p.
float distance_to(uint8_t* rdram, MipsContext* ctx, uint32_t from, const Point& p) {
    Guest g(rdram, ctx);
    const float dx = g.f32(from) - p.x;
    const float dy = g.f32(from + 4) - p.y;
    const float dz = g.f32(from + 8) - p.z;
    return guest_sqrt(rdram, ctx, (dx * dx + dy * dy) + dz * dz);
}

// A quotient, or 0.0 when the divisor's magnitude is below the threshold.
bool usable(float divisor, double threshold) { return !(static_cast<double>(std::fabs(divisor)) < threshold); }

struct Request {
    float eye_step, at_step;
    Point eye, at;
};

// One part leads at its given step; the other gets the step that covers its
// own distance in as many frames. The frame count is kept in `frames` and
// taken again for a repeat of the same request.
struct Lead {
    uint32_t step, slot_x, slot_y, slot_z, view_point, frames, step_min, frames_min;
};

void derive_led(uint8_t* rdram, MipsContext* ctx, const Lead& lead, const Lead& other, float given, float other_arg,
                float last_other_arg, const Point& lead_point, const Point& other_point) {
    Guest g(rdram, ctx);
    const uint32_t view = view_record(g);
    const bool other_same =
        last_other_arg == other_arg && slot1_is(g, other.slot_x, other.slot_y, other.slot_z, other_point);
    float frames;
    if (given == g.f32(lead.step) && slot1_is(g, lead.slot_x, lead.slot_y, lead.slot_z, lead_point) && other_same) {
        frames = g.f32(lead.frames);
    } else if (usable(given, g.D(lead.step_min))) {
        frames = distance_to(rdram, ctx, view + lead.view_point, lead_point) / given;
    } else {
        frames = 0.0f;
    }
    if (!(frames == g.f32(lead.frames) && other_same)) {
        const float step = usable(frames, g.D(lead.frames_min))
                               ? distance_to(rdram, ctx, view + other.view_point, other_point) / frames
                               : 0.0f;
        g.wf32(other.step, step);
        g.wf32(lead.frames, frames);
    }
    g.wf32(lead.step, given);
}

void derive_steps(uint8_t* rdram, MipsContext* ctx, const Request& r) {
    Guest g(rdram, ctx);
    const Lead eye{kEyeStep,
                   kSlotEyeX,
                   kSlotEyeY,
                   kSlotEyeZ,
                   kEye,
                   sym::camera_shot_eye_frames,
                   sym::camera_eye_step_min,
                   sym::camera_eye_frames_min};
    const Lead at{kAtStep,
                  kSlotAtX,
                  kSlotAtY,
                  kSlotAtZ,
                  kLookAt,
                  sym::camera_shot_at_frames,
                  sym::camera_at_step_min,
                  sym::camera_at_frames_min};
    const bool eye_unset = r.eye_step == kShotStepUnset, at_unset = r.at_step == kShotStepUnset;
    if (eye_unset && at_unset) {
        g.wf32(kAtStep, 0.0f);
        g.wf32(kEyeStep, 0.0f);
    } else if (!eye_unset && !at_unset) {
        g.wf32(kEyeStep, r.eye_step);
        g.wf32(kAtStep, r.at_step);
    } else if (at_unset) {
        derive_led(rdram, ctx, eye, at, r.eye_step, r.at_step, g.f32(sym::camera_shot_last_at_step), r.eye, r.at);
    } else {
        derive_led(rdram, ctx, at, eye, r.at_step, r.eye_step, g.f32(sym::camera_shot_last_eye_step), r.at, r.eye);
    }
    g.wf32(sym::camera_shot_last_eye_step, r.eye_step);
    g.wf32(sym::camera_shot_last_at_step, r.at_step);
}

}  // namespace

// (unused, unused, caller process, camera kind, mode, eye step, eye x, y, z,
// look-at step, look-at x, y, z, field-of-view step, field of view, roll
// step, roll) Asks for a shot. v0 = 2 while another process holds the
// camera, 1 while the caller's shot is under way, 0 once a cut is asked for
// or the caller's move has been carried out and the camera released.
void camera_set_shot(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t caller = g.a2();
    const uint32_t kind = g.a3() & 0xFF;
    const uint32_t mode = g.arg(4) & 0xFF;
    const Request r{bits_f32(g.arg(5)),
                    bits_f32(g.arg(9)),
                    {bits_f32(g.arg(6)), bits_f32(g.arg(7)), bits_f32(g.arg(8))},
                    {bits_f32(g.arg(10)), bits_f32(g.arg(11)), bits_f32(g.arg(12))}};
    const uint32_t fov_step = g.arg(13), fov = g.arg(14), roll_step = g.arg(15), roll = g.arg(16);

    const uint32_t owner = g.u32(kShotOwner);
    if (owner != 0 && owner != caller) {
        g.ret(2);
        return;
    }
    g.w8(kShotCameraKind, kind);
    if (mode == kShotCut) g.w8(kShotLatched, 0);
    if (g.s8(kShotLatched) == 0) g.w8(kShotMode, mode);
    if (g.u8(kShotMode) == kShotMove) derive_steps(rdram, ctx, r);

    g.wf32(kSlotEyeX + kSlot1, r.eye.x);
    g.wf32(kSlotEyeY + kSlot1, r.eye.y);
    g.wf32(kSlotEyeZ + kSlot1, r.eye.z);
    g.wf32(kSlotAtX + kSlot1, r.at.x);
    g.wf32(kSlotAtY + kSlot1, r.at.y);
    g.wf32(kSlotAtZ + kSlot1, r.at.z);
    g.w32(kFovStep, fov_step);
    g.w32(kSlotFov + kSlot1, fov);
    g.w16(kRollStep, roll_step);
    g.w16(kSlotRoll + 2, roll);

    if (g.s8(kShotLatched) == 0) {
        g.w8(kShotActive, 1);
        g.w8(kShotMode, mode);
        g.w32(kShotOwner, caller);
        if (caller != g.u32(kZoneProcess)) {
            g.w8(kZoneArea, 0);
            g.w8(kZonePart, 0);
            g.w8(kZoneShotId, 0);
        }
        if (mode == kShotCut) {
            g.ret(0);
            return;
        }
        g.w8(kShotLatched, 1);
        g.wf32(sym::camera_shake_applied, 0.0f);
        g.ret(1);
        return;
    }
    if (caller != g.u32(kShotOwner)) {
        g.ret(2);
    } else if (g.u8(kShotActive) != 0) {
        g.ret(1);
    } else {
        g.w8(kShotLatched, 0);
        g.w32(kShotOwner, 0);
        g.ret(0);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_set_shot, 0x760))
// clang-format on

}  // namespace game::main::camera_shot
