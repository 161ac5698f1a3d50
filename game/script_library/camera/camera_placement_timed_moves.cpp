// The scene camera of the scene library: the area scripts set the eye, the
// look-at target and the field of view, nudge them, and move them in a
// straight line over a span of scene time (a named scene timer) or of frames
// (a frame timer). A move is called once per frame and answers 1 once it has
// finished; its timer is started beforehand by the matching start function.
#include "game/kit.h"
#include "script_library/camera/camera_view.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace camera_placement_timed_moves_detail {

namespace ss = sym::scene_script;
namespace cv = camera_view;

// Timer names (class, key): the position moves share one scene timer.
constexpr uint32_t kTimerClass = 0;
constexpr uint32_t kMoveKey = 8000, kFovKey = 9000, kFrameKey = 8444;

constexpr float kDefaultFov = 33.0f;

// The shot the camera module's init takes.
constexpr uint32_t kShotId = 366;
constexpr float kShotHeight = -4.0f, kShotLens = 35.0f;

// The three floats of a vector that starts at argument i.
struct Vec3 {
    float x, y, z;
};
Vec3 vec_at(const Guest& g, unsigned i) { return {bits_f32(g.arg(i)), bits_f32(g.arg(i + 1)), bits_f32(g.arg(i + 2))}; }

// The from and to points of a position move, in the argument order eye
// from x, y (a2, a3), eye from z, eye to, target from, target to (stack).
struct PositionMove {
    Vec3 eye_from, eye_to, target_from, target_to;
};
PositionMove position_move(const Guest& g) { return {vec_at(g, 2), vec_at(g, 5), vec_at(g, 8), vec_at(g, 11)}; }

float lerp(float from, float to, float r) { return from + (to - from) * r; }

// Eye x, y, z, then target x, y, z, each from + (to - from) * r.
void write_positions(const Guest& g, const PositionMove& m, float r) {
    g.wf32(cv::view(g) + cv::kEye + 0, lerp(m.eye_from.x, m.eye_to.x, r));
    g.wf32(cv::view(g) + cv::kEye + 4, lerp(m.eye_from.y, m.eye_to.y, r));
    g.wf32(cv::view(g) + cv::kEye + 8, lerp(m.eye_from.z, m.eye_to.z, r));
    g.wf32(cv::view(g) + cv::kTarget + 0, lerp(m.target_from.x, m.target_to.x, r));
    g.wf32(cv::view(g) + cv::kTarget + 4, lerp(m.target_from.y, m.target_to.y, r));
    g.wf32(cv::view(g) + cv::kTarget + 8, lerp(m.target_from.z, m.target_to.z, r));
}

bool timer_passed(uint8_t* rdram, MipsContext* ctx, uint32_t key, float seconds) {
    GuestCall c(rdram, ctx);
    return c.a(0, kTimerClass).a(1, key).a(2, f32_bits(seconds)).call(ss::scene_timer_elapsed_at_least).v0() == 1;
}

// Where a timed move stands this frame.
enum class Timed { kBefore, kRunning, kFinished };

// One frame of a move over scene time on timer (0, key): finished once the
// end time has passed (the timer is then stopped), else running from the
// start time on with *r the part of the way done: the timer's microseconds
// over `unit` give the time, whose distance from start is taken over the
// move's length. A move of no length finishes as soon as it is due.
Timed timed_step(uint8_t* rdram, MipsContext* ctx, uint32_t key, float start, float end, uint32_t unit, float* r) {
    Guest g(rdram, ctx);
    if (timer_passed(rdram, ctx, key, end)) {
        call(rdram, ctx, ss::scene_timer_stop, kTimerClass, key);
        return Timed::kFinished;
    }
    if (!timer_passed(rdram, ctx, key, start)) return Timed::kBefore;
    const float length = end - start;
    if (length == 0.0f) {
        // The end test above read the clock just before it reached the end.
        call(rdram, ctx, ss::scene_timer_stop, kTimerClass, key);
        return Timed::kFinished;
    }
    const uint64_t us = GuestCall(rdram, ctx).a(0, kTimerClass).a(1, key).call(ss::scene_timer_elapsed_us).v64();
    const double t = static_cast<double>(us) / g.D(unit);
    *r = static_cast<float>(t - static_cast<double>(start)) / length;
    return Timed::kRunning;
}

// An unsigned frame count as float: a count with bit 31 set converts as a
// signed word plus 2^32.
float frames_to_float(uint32_t n) {
    const float f = static_cast<float>(static_cast<int32_t>(n));
    return static_cast<int32_t>(n) < 0 ? f + 4294967296.0f : f;
}

}  // namespace camera_placement_timed_moves_detail

// f12 x, f14 y, a2 z: the eye.
void camera_set_eye(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    cv::set(g, cv::kEye + 0, g.f12());
    cv::set(g, cv::kEye + 4, g.f14());
    cv::set(g, cv::kEye + 8, bits_f32(g.a2()));
}

// f12 x, f14 y, a2 z: the look-at target.
void camera_set_target(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    cv::set(g, cv::kTarget + 0, g.f12());
    cv::set(g, cv::kTarget + 4, g.f14());
    cv::set(g, cv::kTarget + 8, bits_f32(g.a2()));
}

// f12, f14, a2: added to the eye, one coordinate after the other.
void camera_add_eye(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const float d[3] = {g.f12(), g.f14(), bits_f32(g.a2())};
    for (uint32_t i = 0; i < 3; i++) cv::set(g, cv::kEye + 4 * i, cv::get(g, cv::kEye + 4 * i) + d[i]);
}

// f12, f14, a2: added to the look-at target.
void camera_add_target(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const float d[3] = {g.f12(), g.f14(), bits_f32(g.a2())};
    for (uint32_t i = 0; i < 3; i++) cv::set(g, cv::kTarget + 4 * i, cv::get(g, cv::kTarget + 4 * i) + d[i]);
}

// f12, f14, a2: the view record's third vector.
void camera_set_third_vector(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    cv::set(g, cv::kThird + 0, g.f12());
    cv::set(g, cv::kThird + 4, g.f14());
    cv::set(g, cv::kThird + 8, bits_f32(g.a2()));
}

// f12: the field of view.
void camera_set_fov(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    cv::set(g, cv::kFov, g.f12());
}

void camera_reset_fov(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    cv::set(Guest(rdram, ctx), cv::kFov, kDefaultFov);
}

// f12: the camera's near distance in the game state.
void camera_set_near(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    g.wf32(cv::kNearDistance, g.f12());
}

// Starts, or restarts from now, the timer of the position moves.
void camera_move_timer_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    call(rdram, ctx, ss::scene_timer_start, kTimerClass, kMoveKey);
}

// f12 start, f14 end (seconds of the move timer); a2, a3, stack: eye from,
// eye to, target from, target to. Moves eye and target in a straight line
// between start and end; v0 = 1 in the call that finds the end passed (that
// call writes nothing), else 0.
void camera_move_eye(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const float start = g.f12(), end = g.f14();
    const PositionMove m = position_move(g);
    float r = 0.0f;
    const Timed at = timed_step(rdram, ctx, kMoveKey, start, end, sym::script_library::camera_move_eye_unit, &r);
    if (at == Timed::kRunning) write_positions(g, m, r);
    g.ret(at == Timed::kFinished ? 1 : 0);
}

void camera_fov_timer_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    call(rdram, ctx, ss::scene_timer_start, kTimerClass, kFovKey);
}

// f12 start, f14 end (seconds of the field-of-view timer), a2 from, a3 to:
// the field of view alone, as camera_move_eye moves the positions.
void camera_move_fov(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const float start = g.f12(), end = g.f14();
    const float from = bits_f32(g.a2()), to = bits_f32(g.a3());
    float r = 0.0f;
    const Timed at = timed_step(rdram, ctx, kFovKey, start, end, sym::script_library::camera_move_fov_unit, &r);
    if (at == Timed::kRunning) cv::set(g, cv::kFov, lerp(from, to, r));
    g.ret(at == Timed::kFinished ? 1 : 0);
}

// camera_move_eye with the field of view (stack sp+56 from, sp+60 to) moved
// along after the positions.
void camera_move_eye_target(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const float start = g.f12(), end = g.f14();
    const PositionMove m = position_move(g);
    const float fov_from = bits_f32(g.arg(14)), fov_to = bits_f32(g.arg(15));
    float r = 0.0f;
    const Timed at = timed_step(rdram, ctx, kMoveKey, start, end, sym::script_library::camera_move_eye_target_unit, &r);
    if (at == Timed::kRunning) {
        write_positions(g, m, r);
        cv::set(g, cv::kFov, lerp(fov_from, fov_to, r));
    }
    g.ret(at == Timed::kFinished ? 1 : 0);
}

void camera_frame_timer_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    call(rdram, ctx, ss::scene_frame_timer_start, kTimerClass, kFrameKey);
}

// a0 start frame, a1 end frame; a2, a3, stack: eye from, eye to, target from,
// target to, field of view from and to. From the start frame on it writes
// eye, target and field of view at the part of the way the frame count has
// reached, including the end frame itself, which lands exactly on the end
// values; v0 = 1 from the end frame on (the timer is then stopped), else 0.
// A move whose end frame is its start frame has no way to go: it writes
// nothing and finishes.
void camera_move_by_frames(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const uint32_t start = g.a0(), end = g.a1();
    const PositionMove m = position_move(g);
    const float fov_from = bits_f32(g.arg(14)), fov_to = bits_f32(g.arg(15));
    if (call(rdram, ctx, ss::scene_frame_timer_reached, kTimerClass, kFrameKey, start) == 1 && end != start) {
        const uint32_t elapsed = call(rdram, ctx, ss::scene_frame_timer_elapsed, kTimerClass, kFrameKey);
        const float r = frames_to_float(elapsed - start) / frames_to_float(end - start);
        write_positions(g, m, r);
        cv::set(g, cv::kFov, lerp(fov_from, fov_to, r));
    }
    if (call(rdram, ctx, ss::scene_frame_timer_reached, kTimerClass, kFrameKey, end) == 1) {
        call(rdram, ctx, ss::scene_frame_timer_stop, kTimerClass, kFrameKey);
        g.ret(1);
        return;
    }
    g.ret(0);
}

// a0: the camera's option word (kept for the area scripts; nothing reads it).
void camera_set_option(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::script_library::camera_option, g.a0());
}

// a0 the module's process word: the camera module's init hook. Takes the
// library's shot 366 for that process (eye and look-at offsets 0, height
// -4.0, lens 35.0); the shot's answer is not looked at. v0 = 1.
void camera_shot_default(uint8_t* rdram, MipsContext* ctx) {
    using namespace camera_placement_timed_moves_detail;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    GuestCall c(rdram, ctx);
    c.a(0, sym::script_library::camera_shot_data).a(1, kShotId).a(2, process).a(3, 0).stack(4, 1);
    for (unsigned i = 5; i <= 11; i++) c.stackf(i, 0.0f);
    c.stackf(12, kShotHeight).stackf(13, 0.0f).stackf(14, kShotLens);
    c.stack(15, 0xFFFFFFFFu).stack(16, 0xFFFFFFFFu).call(sym::camera_set_shot);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_FN(camera_set_eye, 0x38),
    QV_FN(camera_set_target, 0x38),
    QV_FN(camera_add_eye, 0x50),
    QV_FN(camera_add_target, 0x50),
    QV_FN(camera_set_third_vector, 0x38),
    QV_FN(camera_set_fov, 0x14),
    QV_FN(camera_reset_fov, 0x1C),
    QV_FN(camera_set_near, 0xC),
    QV_FN(camera_move_timer_start, 0x24),
    QV_FN(camera_move_eye, 0x170),
    QV_FN(camera_fov_timer_start, 0x24),
    QV_FN(camera_move_fov, 0xCC),
    QV_SHARED(func_8038C158_1366468, 0x24, camera_move_timer_start),
    QV_FN(camera_move_eye_target, 0x190),
    QV_FN(camera_frame_timer_start, 0x24),
    QV_FN(camera_move_by_frames, 0x1A8),
    QV_FN(camera_set_option, 0xC),
    QV_FN(camera_shot_default, 0x8C))
// clang-format on

}  // namespace game::script_library
