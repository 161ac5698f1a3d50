// Moving the camera toward the shot asked for, a step a frame: eye, look-at,
// field of view and roll, with the shake of one frame added on top; and the
// routines with which a camera process steps, finishes the shot and goes on
// with its next handler.
#include "camera_block.h"
#include "view_points.h"

namespace game::main::camera_shot_step {

using namespace camera;

namespace {

constexpr uint32_t kSlot1 = 4;

// Moves the point at p (x, y, z) toward slot 1's point of the given arrays.
uint32_t move_point(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t x, uint32_t y, uint32_t z, uint32_t step) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, p).a(1, p + 4).a(2, p + 8).a(3, g.u32(x + kSlot1));
    c.stack(4, g.u32(y + kSlot1)).stack(5, g.u32(z + kSlot1)).stack(6, g.u32(step)).call(sym::point_move_toward);
    return c.v0();
}

uint32_t move_fov(uint8_t* rdram, MipsContext* ctx, uint32_t fov) {
    Guest g(rdram, ctx);
    return call(rdram, ctx, sym::float_approach, fov, g.u32(kSlotFov + kSlot1), g.u32(kFovStep));
}

// Turns the up vector at `up` toward slot 1's roll, when both the roll and
// its step are given.
uint32_t turn_roll(uint8_t* rdram, MipsContext* ctx, uint32_t up) {
    Guest g(rdram, ctx);
    const int16_t step = g.s16(kRollStep), roll = g.s16(kSlotRoll + 2);
    if (step == kNoRoll || roll == kNoRoll) return 0;
    GuestCall c(rdram, ctx);
    c.a(0, up).a(1, up + 4).a(2, up + 8).a(3, static_cast<uint32_t>(roll)).stack(4, static_cast<uint32_t>(step));
    return c.call(sym::camera_roll_approach).v0();
}

void shake_heights(const Guest& g, uint32_t view, float offset) {
    g.wf32(view + kEye + 4, g.f32(view + kEye + 4) + offset);
    g.wf32(view + kLookAt + 4, g.f32(view + kLookAt + 4) + offset);
}

}  // namespace

// One frame of the move toward slot 1. v0 (s8) = 1 while anything still
// moves, 0 once eye, look-at, field of view and roll have all arrived.
void camera_shot_step(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    uint32_t view = view_record(g);
    shake_heights(g, view, -g.f32(sym::camera_shake_applied));
    const int16_t roll_before = present_roll(rdram, ctx);
    view = view_record(g);
    const uint32_t moved_eye = move_point(rdram, ctx, view + kEye, kSlotEyeX, kSlotEyeY, kSlotEyeZ, kEyeStep);
    view = view_record(g);
    const uint32_t moved_at = move_point(rdram, ctx, view + kLookAt, kSlotAtX, kSlotAtY, kSlotAtZ, kAtStep);
    view = view_record(g);
    const uint32_t moved_fov = move_fov(rdram, ctx, view + kFov);
    rebuild_up(rdram, ctx, roll_before);
    view = view_record(g);
    const uint32_t moved_roll = turn_roll(rdram, ctx, view + kUp);
    view = view_record(g);
    const float shake = g.f32(kShakeOffset);
    shake_heights(g, view, shake);
    g.wf32(sym::camera_shake_applied, shake);
    g.wf32(kShakeOffset, 0.0f);
    g.ret(static_cast<uint32_t>(static_cast<int8_t>(moved_roll | moved_at | moved_eye | moved_fov)));
}

// The step's answer without moving anything: the moves are made on copies
// of the view's eye, look-at, field of view and up vector.
void camera_shot_step_pending(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 40);
    const uint32_t eye = frame.addr(0), at = frame.addr(12), up = frame.addr(24), fov = frame.addr(36);
    const uint32_t view = view_record(g);
    copy3(g, eye, view + kEye);
    copy3(g, at, view + kLookAt);
    copy3(g, up, view + kUp);
    g.w32(fov, g.u32(view + kFov));
    const uint32_t moved_eye = move_point(rdram, ctx, eye, kSlotEyeX, kSlotEyeY, kSlotEyeZ, kEyeStep);
    const uint32_t moved_at = move_point(rdram, ctx, at, kSlotAtX, kSlotAtY, kSlotAtZ, kAtStep);
    const uint32_t moved_fov = move_fov(rdram, ctx, fov);
    const uint32_t moved_roll = turn_roll(rdram, ctx, up);
    g.ret(static_cast<uint32_t>(static_cast<int8_t>(moved_roll | moved_at | moved_eye | moved_fov)));
}

// (process, handler while moving, handler when done) One step; the process
// goes on moving or, once everything has arrived, finishes the shot.
void camera_shot_step_goto(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), moving = g.a1(), done = g.a2();
    if (call(rdram, ctx, sym::camera_shot_step) == 0) {
        call(rdram, ctx, sym::camera_shot_finish_goto, process, done);
    } else {
        call(rdram, ctx, sym::process_goto, process, moving);
    }
}

// (process, handler when done) One step; once everything has arrived the
// shot is finished and the process goes on with the handler.
void camera_shot_step_finish(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), done = g.a1();
    if (call(rdram, ctx, sym::camera_shot_step) == 0) call(rdram, ctx, sym::camera_shot_finish_goto, process, done);
}

// (process, handler) Ends the shot, takes the control heading from the view
// and hands the process to the handler. The owner and the latch stay for the
// owner's next request, which then frees the camera.
void camera_shot_finish_goto(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), handler = g.a1();
    g.w8(kShotActive, 0);
    g.w8(kShotMode, 0);
    control_yaw_from_view(rdram, ctx);
    call(rdram, ctx, sym::process_goto, process, handler);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(camera_shot_step, 0x1D0),
    QV_FN(camera_shot_step_pending, 0x180),
    QV_FN(camera_shot_step_goto, 0x48),
    QV_FN(camera_shot_step_finish, 0x34),
    QV_FN(camera_shot_finish_goto, 0x6C))
// clang-format on

}  // namespace game::main::camera_shot_step
