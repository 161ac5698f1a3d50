// Module 15's converge sequence: the character's parts are drawn black with
// an override display list, brightened to white, their world transforms are
// baked into their model records (which freezes the module), they travel in
// straight lines to one target point and are finally scaled. With it the
// matrix decomposition, the rotation angles and the table arctangent it uses.
#include <cmath>

#include "game/kit.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_15_converge_detail {

namespace ss = sym::scene_script;

// Display object: matrix and model record.
constexpr uint32_t kObjectMatrix = 0x1C, kObjectModel = 0x2C;
// Model record fields.
constexpr uint32_t kModelPosition = 0x04, kModelAngles = 0x10, kModelScale = 0x18, kModelKind = 0x24;
constexpr uint32_t kTableParts = 24, kTangents = 90;
// Frames of the brighten, travel and scale states.
constexpr uint32_t kBrightenFrames = 121, kTravelFrames = 256, kScaleFrames = 31;

enum State : uint32_t { kStart = 0, kBrighten = 1, kBake = 2, kTravel = 3, kScale = 4, kDone = 5 };

uint32_t object(const Guest& g, uint32_t index) { return g.u32(sym::process_object_list + 4 * index); }

// Gives every drawn part but part 0 the override display list and the colour
// (c, c, c) at full alpha.
void override_parts(uint8_t* rdram, MipsContext* ctx, uint8_t colour) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.u32(ss::scene_actor15_process);
    call(rdram, ctx, sym::process_list_objects, process);
    scene_actor_steps::paint_parts(rdram, ctx, process, colour, 0xFF, ss::scene_assemble_list_kind21,
                                   ss::scene_assemble_list);
}

// The model record of part-table entry j, or 0 when its display object is
// missing or has no matrix.
uint32_t table_model(const Guest& g, uint32_t j) {
    const uint32_t obj = object(g, g.u32(ss::scene_actor15_converge_parts + 4 * j));
    if (obj == 0 || g.u32(obj + kObjectMatrix) == 0) return 0;
    return g.u32(obj + kObjectModel);
}

void bake(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    g.w32(ss::scene_actor15_freeze, 1);
    call(rdram, ctx, sym::process_list_objects, g.u32(ss::scene_actor15_process));
    GuestFrame frame(ctx, 64 + 12 + 8 + 12);
    const uint32_t f = frame.addr(0), trans = frame.addr(64), angles = frame.addr(76), scales = frame.addr(84);
    for (uint32_t j = 0; j < kTableParts; j++) {
        const uint32_t obj = object(g, g.u32(ss::scene_actor15_converge_parts + 4 * j));
        if (obj == 0 || g.u32(obj + kObjectMatrix) == 0) continue;
        call(rdram, ctx, sym::matrix_fixed_to_float, f, g.u32(obj + kObjectMatrix));
        const uint32_t model = g.u32(obj + kObjectModel);
        g.w32(model + kModelKind, g.u32(model + kModelKind) & 0xFFFF);
        const uint32_t start = ss::scene_actor15_converge_starts + 12 * j;
        for (uint32_t a = 0; a < 3; a++) {
            const float v = g.f32(f + 4 * (12 + a));
            g.wf32(model + kModelPosition + 4 * a, v);
            g.wf32(start + 4 * a, v);
        }
        const float scale = g.f32(ss::scene_actor15_part_scale);
        for (uint32_t a = 0; a < 3; a++) g.wf32(model + kModelScale + 4 * a, scale);
        GuestCall c(rdram, ctx);
        c.a(0, trans).a(1, trans + 4).a(2, trans + 8).a(3, angles);
        c.stack(4, angles + 2).stack(5, angles + 4).stack(6, scales).stack(7, scales + 4).stack(8, scales + 8);
        c.stack(9, f).call(ss::scene_actor15_matrix_decompose);
        for (uint32_t a = 0; a < 3; a++) g.w16(model + kModelAngles + 2 * a, g.u16(angles + 2 * a));
    }
}

void travel(const Guest& g, uint32_t counter) {
    const float t = static_cast<float>(counter) / 255.0f;
    const uint32_t target = ss::scene_actor15_converge_target;
    for (uint32_t j = 0; j < kTableParts; j++) {
        const uint32_t model = table_model(g, j);
        if (model == 0) continue;
        const uint32_t start = ss::scene_actor15_converge_starts + 12 * j;
        for (uint32_t a = 0; a < 3; a++) {
            const float s = g.f32(start + 4 * a);
            g.wf32(model + kModelPosition + 4 * a, s + (g.f32(target + 4 * a) - s) * t);
        }
    }
}

void scale(const Guest& g, uint32_t counter) {
    const float s = (static_cast<float>(counter) / 30.0f) * g.f32(ss::scene_actor15_scale_change) +
                    g.f32(ss::scene_actor15_scale_base);
    for (uint32_t j = 0; j < kTableParts; j++) {
        const uint32_t model = table_model(g, j);
        if (model == 0) continue;
        for (uint32_t a = 0; a < 3; a++) g.wf32(model + kModelScale + 4 * a, s);
    }
}

// Counts a frame of a running state; at `frames` hands over to `next` with the
// counter back at 0.
void count_frame(const Guest& g, uint32_t frames, uint32_t next) {
    const uint32_t counter = g.u32(ss::scene_actor15_converge_counter) + 1;
    g.w32(ss::scene_actor15_converge_counter, counter);
    if (counter < frames) return;
    g.w32(ss::scene_actor15_converge_state, next);
    if (next != kBake) g.w32(ss::scene_actor15_converge_counter, 0);
}

}  // namespace scene_actor_15_converge_detail

void scene_actor15_converge_setup(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_converge_detail;
    const Guest g(rdram, ctx);
    g.wf32(ss::scene_actor15_converge_target, g.f12());
    g.wf32(ss::scene_actor15_converge_target + 4, g.f14());
    g.w32(ss::scene_actor15_converge_target + 8, g.a2());
    override_parts(rdram, ctx, 0);
    g.w32(ss::scene_actor15_converge_state, kStart);
}

void func_801D38B4_11DDED4(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_converge_detail;
    const Guest g(rdram, ctx);
    const uint32_t counter = g.u32(ss::scene_actor15_converge_counter);
    switch (g.u32(ss::scene_actor15_converge_state)) {
        case kStart:
            g.w32(ss::scene_actor15_converge_state, kBrighten);
            g.w32(ss::scene_actor15_converge_counter, 0);
            break;
        case kBrighten: {
            const float b = 255.0f * (static_cast<float>(counter) / 120.0f);
            override_parts(rdram, ctx, static_cast<uint8_t>(trunc_to_s32(b)));
            count_frame(g, kBrightenFrames, kBake);
            break;
        }
        case kBake:
            bake(rdram, ctx);
            g.w32(ss::scene_actor15_converge_state, kTravel);
            g.w32(ss::scene_actor15_converge_counter, 0);
            break;
        case kTravel:
            call(rdram, ctx, sym::process_list_objects, g.u32(ss::scene_actor15_process));
            travel(g, counter);
            count_frame(g, kTravelFrames, kScale);
            break;
        case kScale:
            call(rdram, ctx, sym::process_list_objects, g.u32(ss::scene_actor15_process));
            scale(g, counter);
            count_frame(g, kScaleFrames, kDone);
            break;
        case kDone: g.ret(1); return;
        default: break;
    }
    g.ret(0);
}

// Translation, rotation angles (90 degrees = 2048 units) and row scales of a
// float matrix, whose rotation rows are normalised in place.
void scene_actor15_matrix_decompose(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    // The arguments on the stack are read before the frame below moves sp.
    const uint32_t m = g.arg(9);
    const uint32_t angles_out[3] = {g.a3(), g.arg(4), g.arg(5)};
    for (uint32_t a = 0; a < 3; a++) g.wf32(g.arg(a), g.f32(m + 4 * (12 + a)));
    for (uint32_t row = 0; row < 3; row++) {
        const uint32_t r = m + 16 * row;
        const float x = g.f32(r), y = g.f32(r + 4), z = g.f32(r + 8);
        GuestCall c(rdram, ctx);
        const float s = c.f12(x * x + y * y + z * z).call(sym::math_sqrtf).f0();
        g.wf32(g.arg(6 + row), s);
        if (s == 0.0f) continue;
        for (uint32_t e = 0; e < 3; e++) g.wf32(r + 4 * e, g.f32(r + 4 * e) / s);
    }
    GuestFrame frame(ctx, 12);
    call(rdram, ctx, sym::scene_script::scene_actor15_matrix_angles, m, frame.addr(0), frame.addr(4), frame.addr(8));
    for (uint32_t a = 0; a < 3; a++) {
        const float units = g.f32(frame.addr(4 * a)) * 2048.0f / 90.0f;
        g.w16(angles_out[a], static_cast<uint16_t>(trunc_to_s32(units)));
    }
}

// Rotation angles in degrees about x, y and z of a normalised matrix.
void scene_actor15_matrix_angles(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_converge_detail;
    const Guest g(rdram, ctx);
    const uint32_t m = g.a0(), out_a = g.a1(), out_b = g.a2(), out_c = g.a3();
    auto e = [&](uint32_t i) { return g.f32(m + 4 * i); };
    auto atan = [&](float y, float x) {
        GuestCall c(rdram, ctx);
        return c.f12(y).f14(x).call(ss::scene_actor15_table_atan2).f0();
    };
    GuestCall root(rdram, ctx);
    const float r = root.f12(e(0) * e(0) + e(1) * e(1)).call(sym::math_sqrtf).f0();
    const float b = atan(-e(2), r), a = atan(e(6), e(10)), c = atan(e(1), e(0));
    const float div = g.f32(ss::scene_actor15_angle_divisor);
    g.wf32(out_a, a * 180.0f / div);
    g.wf32(out_b, b * 180.0f / div);
    g.wf32(out_c, c * 180.0f / div);
}

// Arctangent of y / x to the whole degree, from a table of tangents, scaled
// by the quadrant's factor.
void scene_actor15_table_atan2(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_converge_detail;
    const Guest g(rdram, ctx);
    const float y = g.f12(), x = g.f14();
    if (x == 0.0f) {
        g.retf(y < 0.0f   ? g.f32(ss::scene_actor15_atan_y_negative)
               : y > 0.0f ? g.f32(ss::scene_actor15_atan_y_positive)
                          : 0.0f);
        return;
    }
    if (y == 0.0f) {
        g.retf(x < 0.0f ? g.f32(ss::scene_actor15_atan_x_negative) : 0.0f);
        return;
    }
    const float ratio = std::fabs(y) / std::fabs(x);
    int32_t i = kTangents - 1;
    for (uint32_t k = 0; k < kTangents; k++) {
        if (g.f32(ss::scene_actor15_tangents + 4 * k) >= ratio) {
            i = static_cast<int32_t>(k);
            break;
        }
    }
    int32_t d;
    uint32_t q;
    if (x > 0.0f && y > 0.0f) {
        d = i, q = ss::scene_actor15_atan_factor_q1;
    } else if (x < 0.0f && y > 0.0f) {
        d = 180 - i, q = ss::scene_actor15_atan_factor_q2;
    } else if (x < 0.0f) {
        d = 180 + i, q = ss::scene_actor15_atan_factor_q3;
    } else {
        d = 360 - i, q = ss::scene_actor15_atan_factor_q4;
    }
    g.retf(static_cast<float>(d) * g.f32(q) / 180.0f);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor15_converge_setup, 0x12C),
    QV_FN(func_801D38B4_11DDED4, 0x724),
    QV_FN(scene_actor15_matrix_decompose, 0x248),
    QV_FN(scene_actor15_matrix_angles, 0x114),
    QV_FN(scene_actor15_table_atan2, 0x24C))
// clang-format on

}  // namespace game::scene_script
