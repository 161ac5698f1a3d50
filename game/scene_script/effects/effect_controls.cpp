// The routines through which the area scripts start, steer and stop the
// longer-lived effects: the field of falling flakes (its record and a burst of
// sixty flakes), the screen pair, the three-part rig with its keyframe
// animation over the rig's named timer, the handle-tracked signs, and a
// rising flipbook whose spawn also starts the camera drifting along path 2.
#include "game/kit.h"
#include "scene_script/effects/effect_spawn.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::scene_script {

namespace effect_controls_detail {

// The flake field record: x origin, height factor a, z origin, cell size,
// height factor b, flake scale, fall step (floats).
constexpr uint32_t kFieldX = 0x00, kFieldA = 0x04, kFieldZ = 0x08, kFieldCell = 0x0C;
constexpr uint32_t kFieldB = 0x10, kFieldScale = 0x14, kFieldStep = 0x18;
constexpr uint32_t kFieldWords = 7;
constexpr uint32_t kFlakeColumns = 30, kFlakesPerColumn = 2;

// The rig: a pose is three transforms of nine floats.
constexpr uint32_t kTransformSize = 36, kTransforms = 3;
constexpr uint32_t kPoseWords = kTransforms * kTransformSize / 4;
// The rig's animation clock: named timer (3, 8433).
constexpr uint32_t kRigTimerClass = 3, kRigTimerKey = 8433;

// The signs: one run word per handle.
constexpr uint32_t kSignHandles = 32;
// Work area of a sign and of the rising flipbook: eight floats, then the
// sign's handle, sequence, variant and step bytes or the flipbook's counter
// and duration.
constexpr uint32_t kWorkFloats = 0x90, kWorkFloatCount = 8;
constexpr uint32_t kSignHandle = 0xB0, kSignSequence = 0xB1, kSignVariant = 0xB2, kSignStep = 0xB3;
constexpr uint32_t kFlipCounter = 0xB0, kFlipDuration = 0xB2;

// The camera path the rising flipbook starts, unscaled.
constexpr uint32_t kFlipCameraPath = 2, kFlipPathScaling = 0;

float random_unit(uint8_t* rdram, MipsContext* ctx) {
    GuestCall c(rdram, ctx);
    return c.call(sym::scene_script::scene_random_unit).f0();
}

// A process under the effect host whose spawn answers v0 = 1 when it was
// made and keeps the alive and visible words of its effect at 1.
uint32_t start_kept(uint8_t* rdram, MipsContext* ctx, uint32_t descriptor, uint32_t alive, uint32_t visible) {
    Guest g(rdram, ctx);
    if (effect_spawn::spawn(rdram, ctx, descriptor) == 0) return 0;
    g.w32(alive, 1);
    g.w32(visible, 1);
    return 1;
}

bool timer_reached(uint8_t* rdram, MipsContext* ctx, float seconds) {
    return call(rdram, ctx, sym::scene_script::scene_timer_elapsed_at_least, kRigTimerClass, kRigTimerKey,
                f32_bits(seconds)) != 0;
}

}  // namespace effect_controls_detail

// f12 x origin, f14 height factor a, a2 z origin, a3 spread; stack words:
// cell size, height factor b, flake scale, fall step (floats). Fills the
// field record and spawns sixty flakes in thirty columns, two per column at
// independent random heights from 0 to a x b; a flake that finds no process
// is left out.
void scene_fx_flake_burst(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t field = ss::fx_scatter_record;
    const float a = g.f14(), spread = bits_f32(g.a3());
    const float cell = bits_f32(g.arg(4)), b = bits_f32(g.arg(5));
    g.wf32(field + d::kFieldX, g.f12());
    g.wf32(field + d::kFieldA, a);
    g.w32(field + d::kFieldZ, g.a2());
    g.wf32(field + d::kFieldCell, cell);
    g.wf32(field + d::kFieldB, b);
    g.w32(field + d::kFieldScale, g.arg(6));
    g.w32(field + d::kFieldStep, g.arg(7));
    const float width = spread * cell;
    const float height = b * a;
    for (uint32_t column = 0; column < d::kFlakeColumns; column++) {
        const float u = d::random_unit(rdram, ctx) - 0.5f;
        const float w = d::random_unit(rdram, ctx) - 0.5f;
        for (uint32_t n = 0; n < d::kFlakesPerColumn; n++) {
            const float x = width * u;
            const float y = height * d::random_unit(rdram, ctx);
            GuestCall c(rdram, ctx);
            c.f12(x).f14(y).a(2, f32_bits(width * w)).call(ss::scene_fx_flake_spawn);
        }
    }
}

// a0: seven floats in the field record's order, copied over the field (the
// running flakes read it every frame).
void scene_fx_flake_params_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    Guest g(rdram, ctx);
    const uint32_t from = g.a0();
    for (uint32_t i = 0; i < d::kFieldWords; i++)
        g.w32(sym::scene_script::fx_scatter_record + 4 * i, g.u32(from + 4 * i));
}

// Screen A, then screen B. v0 = 1 with both made (alive and visible words
// set); 0 when one was missing: without A, B is not tried; without B, A stays
// and ends at its first update unless the pair is already alive.
void scene_fx_screen_pair_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    if (effect_spawn::spawn(rdram, ctx, ss::scene_fx_screen_a_descriptor) == 0) {
        g.ret(0);
        return;
    }
    g.ret(d::start_kept(rdram, ctx, ss::scene_fx_screen_b_descriptor, ss::scene_fx_screen_pair_alive,
                        ss::scene_fx_screen_pair_visible));
}

// Both screens end at their next update.
void scene_fx_screen_pair_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest(rdram, ctx).w32(sym::scene_script::scene_fx_screen_pair_alive, 0);
}

// a0: non-zero shows the second screen, 0 hides it.
void scene_fx_screen_pair_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_fx_screen_pair_visible, g.a0());
}

// v0 = 1 when the rig was made (alive and shown), else 0.
void scene_rig_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    g.ret(d::start_kept(rdram, ctx, ss::scene_rig_descriptor, ss::scene_rig_alive, ss::scene_rig_visible));
}

// The rig hides and ends at its next update.
void scene_rig_stop(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_rig_alive, 0);
    g.w32(sym::scene_script::scene_rig_visible, 0);
}

// a0: non-zero shows the rig's three objects, 0 hides them.
void scene_rig_show(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w32(sym::scene_script::scene_rig_visible, g.a0());
}

// a0: a 108-byte pose, copied into the rig's three transforms.
void scene_rig_transforms_set(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    Guest g(rdram, ctx);
    const uint32_t pose = g.a0();
    for (uint32_t i = 0; i < d::kPoseWords; i++)
        g.w32(sym::scene_script::fx_three_part_transforms + 4 * i, g.u32(pose + 4 * i));
}

void scene_rig_timer_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    call(rdram, ctx, sym::scene_script::scene_timer_start, d::kRigTimerClass, d::kRigTimerKey);
}

// f12 start time, f14 end time (seconds on the rig's timer), a2 pose A, a3
// pose B. Between the two times the transforms are pose A moved toward pose
// B by the time's share of the span; before the start they keep their
// values. v0 = 1 (and the timer stopped) once the end time has passed, else 0.
void scene_rig_animate(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const float start = g.f12(), end = g.f14();
    const uint32_t from = g.a2(), to = g.a3();
    if (d::timer_reached(rdram, ctx, end)) {
        call(rdram, ctx, ss::scene_timer_stop, d::kRigTimerClass, d::kRigTimerKey);
        g.ret(1);
        return;
    }
    if (d::timer_reached(rdram, ctx, start)) {
        GuestCall c(rdram, ctx);
        const uint64_t us = c.a(0, d::kRigTimerClass).a(1, d::kRigTimerKey).call(ss::scene_timer_elapsed_us).v64();
        const double seconds = c.a64(0, us).call(sym::u64_to_double).d0() / g.f64(ss::scene_rig_time_unit);
        const float t = static_cast<float>(seconds - static_cast<double>(start)) / (end - start);
        for (uint32_t k = 0; k < d::kTransforms; k++) {
            const uint32_t offset = k * d::kTransformSize;
            call(rdram, ctx, ss::scene_rig_transform_lerp, ss::fx_three_part_transforms + offset, from + offset,
                 to + offset, f32_bits(t));
        }
    }
    g.ret(0);
}

// f12, f14, a2: position; a3 and stack words 4 and 5: rotations about x, y
// and z in degrees; 6 and 7: scales x and y (floats); 8: duration (u16). The
// rising flipbook, and camera path 2 pushed unscaled. v0 = 1, or 0 when no
// process was free (then no path is pushed).
void scene_fx_rise20_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), rot_x = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, ss::scene_fx_rise20_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.wf32(process + d::kWorkFloats + 0, x);
    g.wf32(process + d::kWorkFloats + 4, y);
    g.w32(process + d::kWorkFloats + 8, z);
    g.w32(process + d::kWorkFloats + 12, rot_x);
    for (uint32_t i = 4; i < d::kWorkFloatCount; i++) g.w32(process + d::kWorkFloats + 4 * i, g.arg(i));
    g.w16(process + d::kFlipCounter, 0);
    g.w16(process + d::kFlipDuration, g.arg(8));
    call(rdram, ctx, sym::script_library::camera_path_push, d::kFlipCameraPath, d::kFlipPathScaling);
    g.ret(1);
}

// Every sign ends at its next update; handles start again at 0.
void scene_fx_sign_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    for (uint32_t i = 0; i < d::kSignHandles; i++) g.w32(ss::scene_fx_sign_runs + 4 * i, 0);
    g.w32(ss::scene_fx_sign_count, 0);
}

// a0: the word that receives the handle; a1, a2, a3 position; stack words 4
// to 6 rotations in degrees, 7 and 8 scales (floats); 9 sequence number, 10
// variant (bytes). v0 = 1 with the handle stored; 0 with nothing changed when
// all 32 handles are given out since the last reset or no process was free.
void scene_fx_sign_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const uint32_t count = g.u32(ss::scene_fx_sign_count);
    if (count >= d::kSignHandles) {
        g.ret(0);
        return;
    }
    const uint32_t handle_word = g.a0();
    const uint32_t x = g.a1(), y = g.a2(), z = g.a3();
    const uint32_t process = effect_spawn::spawn(rdram, ctx, ss::scene_fx_sign_descriptor);
    if (process == 0) {
        g.ret(0);
        return;
    }
    g.w32(process + d::kWorkFloats + 0, x);
    g.w32(process + d::kWorkFloats + 4, y);
    g.w32(process + d::kWorkFloats + 8, z);
    for (uint32_t i = 3; i < d::kWorkFloatCount; i++) g.w32(process + d::kWorkFloats + 4 * i, g.arg(i + 1));
    g.w8(process + d::kSignHandle, count);
    g.w8(process + d::kSignSequence, g.arg(9));
    g.w8(process + d::kSignVariant, g.arg(10));
    g.w8(process + d::kSignStep, 0);
    g.w32(ss::scene_fx_sign_runs + 4 * count, 1);
    g.w32(handle_word, count);
    g.w32(ss::scene_fx_sign_count, count + 1);
    g.ret(1);
}

// a0: a handle. v0 = 1 and that sign ends at its next update when the handle
// lies in 0 to 31 and was given out since the last reset; else v0 = 0.
void scene_fx_sign_stop(uint8_t* rdram, MipsContext* ctx) {
    namespace d = effect_controls_detail;
    namespace ss = sym::scene_script;
    Guest g(rdram, ctx);
    const int32_t handle = static_cast<int32_t>(g.a0());
    if (handle < 0 || handle >= static_cast<int32_t>(d::kSignHandles) ||
        handle >= static_cast<int32_t>(g.u32(ss::scene_fx_sign_count))) {
        g.ret(0);
        return;
    }
    g.w32(ss::scene_fx_sign_runs + 4 * static_cast<uint32_t>(handle), 0);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_fx_flake_burst, 0x110),
    QV_FN(scene_fx_flake_params_set, 0x44),
    QV_FN(scene_fx_screen_pair_start, 0x6C),
    QV_FN(scene_fx_screen_pair_stop, 0xC),
    QV_FN(scene_fx_screen_pair_show, 0xC),
    QV_FN(scene_rig_start, 0x4C),
    QV_FN(scene_rig_stop, 0x14),
    QV_FN(scene_rig_show, 0xC),
    QV_FN(scene_rig_transforms_set, 0x3C),
    QV_FN(scene_rig_timer_start, 0x24),
    QV_FN(scene_rig_animate, 0x104),
    QV_FN(scene_fx_rise20_spawn, 0xA8),
    QV_FN(scene_fx_sign_reset, 0x34),
    QV_FN(scene_fx_sign_spawn, 0xE0),
    QV_FN(scene_fx_sign_stop, 0x48))
// clang-format on

}  // namespace game::scene_script
