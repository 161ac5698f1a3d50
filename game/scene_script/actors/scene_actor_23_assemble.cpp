// The assemble sequence of scene actor module 23: the character is hidden and
// whitened, 24 chosen parts gather on a target point with no size, grow
// along a keyframe curve, fly out to where their matrices put them, get back
// their own positions, flags and size, and then all parts darken from white
// to black. While it runs up to the restore, the module's freeze word keeps
// the main handler from animating the parts.
#include <cmath>

#include "scene_script/actors/scene_actor_23_24.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_23_assemble_detail {

namespace ss = sym::scene_script;

constexpr uint32_t kElements = 24;
constexpr uint32_t kProcessFirstObject = 0x24;
// Display object: fixed-point transform matrix, model record.
constexpr uint32_t kObjectMatrix = 0x1C, kObjectModel = 0x2C;
// Model record: position, angles, size, flags.
constexpr uint32_t kPosition = 0x04, kAngles = 0x10, kSize = 0x18, kFlags = 0x24;
// The first display object's place while the parts are hidden.
constexpr float kHideZ = 95.0f;
constexpr uint16_t kHideAngleY = 0x1000;
// Keyframe table rows: s32 frames, float value.
constexpr uint32_t kKeyframeSize = 8, kLastSegment = 9;
constexpr int32_t kFlyFrames = 256, kDarkenFrames = 91;
constexpr uint16_t kAnglePreset = 0x200;

enum State : int32_t { Hide, Collect, Grow, FlyOut, Restore, Darken, Done };

void override_parts(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint8_t colour, uint8_t alpha) {
    scene_actor_steps::paint_parts(rdram, ctx, process, colour, alpha, ss::scene_assemble_list_kind21,
                                   ss::scene_assemble_list);
}

// Model record of element i, or 0 when the element does not count (no display
// object, or no transform matrix).
uint32_t element_model(const Guest& g, uint32_t i) {
    const uint32_t index = g.u32(ss::scene_assemble_elements + 4 * i);
    const uint32_t object = g.u32(sym::process_object_list + 4 * index);
    if (object == 0 || g.u32(object + kObjectMatrix) == 0) return 0;
    return g.u32(object + kObjectModel);
}

void put_vec(const Guest& g, uint32_t at, float x, float y, float z) {
    g.wf32(at, x);
    g.wf32(at + 4, y);
    g.wf32(at + 8, z);
}

void copy_vec(const Guest& g, uint32_t to, uint32_t from) {
    for (uint32_t k = 0; k < 3; k++) g.w32(to + 4 * k, g.u32(from + 4 * k));
}

float sqrt_f(uint8_t* rdram, MipsContext* ctx, float v) {
    GuestCall c(rdram, ctx);
    return c.f12(v).call(sym::math_sqrtf).f0();
}

uint16_t atan2_angle(uint8_t* rdram, MipsContext* ctx, float y, float x) {
    GuestCall c(rdram, ctx);
    return static_cast<uint16_t>(c.f12(y).f14(x).call(sym::angle_atan2).v0() & 0xFFFF);
}

void collect(uint8_t* rdram, MipsContext* ctx, const Guest& g) {
    GuestFrame frame(ctx, 64 + 12 + 12 + 8);
    const uint32_t m = frame.addr(0), pos = frame.addr(64), size = frame.addr(76), angles = frame.addr(88);
    for (uint32_t i = 0; i < kElements; i++) {
        const uint32_t model = element_model(g, i);
        if (model == 0) continue;
        const uint32_t index = g.u32(ss::scene_assemble_elements + 4 * i);
        const uint32_t object = g.u32(sym::process_object_list + 4 * index);
        call(rdram, ctx, sym::matrix_fixed_to_float, m, g.u32(object + kObjectMatrix));
        const uint32_t flags = g.u32(model + kFlags);
        g.w32(ss::scene_assemble_saved_flags + 4 * i, flags);
        g.w32(model + kFlags, flags & 0xFFFF);
        copy_vec(g, ss::scene_assemble_world_positions + 12 * i, m + 48);
        copy_vec(g, ss::scene_assemble_saved_positions + 12 * i, model + kPosition);
        GuestCall c(rdram, ctx);
        c.a(0, pos).a(1, pos + 4).a(2, pos + 8).a(3, angles).stack(4, angles + 2).stack(5, angles + 4);
        c.stack(6, size).stack(7, size + 4).stack(8, size + 8).stack(9, m);
        c.call(ss::scene_actor23_matrix_decompose);
        for (uint32_t k = 0; k < 3; k++) g.w16(model + kAngles + 2 * k, g.u16(angles + 2 * k));
        copy_vec(g, ss::scene_assemble_target_copies + 12 * i, ss::scene_assemble_target);
        put_vec(g, model + kSize, 0.0f, 0.0f, 0.0f);
        copy_vec(g, model + kPosition, ss::scene_assemble_target);
    }
}

void grow(const Guest& g) {
    const int32_t k = static_cast<int32_t>(g.u32(ss::scene_assemble_keyframe));
    const int32_t t = static_cast<int32_t>(g.u32(ss::scene_assemble_frame));
    const uint32_t row = ss::scene_assemble_keyframes + kKeyframeSize * static_cast<uint32_t>(k);
    const auto frames = static_cast<int32_t>(g.u32(row));
    // A segment of no frames stands at its first value for its one frame.
    const float f = frames == 0 ? 0.0f : static_cast<float>(t) / static_cast<float>(frames);
    const float from = g.f32(row + 4), to = g.f32(row + kKeyframeSize + 4);
    const float v = from + (to - from) * f;
    const float s = g.f32(ss::scene_assemble_size_factor) * v;
    for (uint32_t i = 0; i < kElements; i++) {
        const uint32_t model = element_model(g, i);
        if (model == 0) continue;
        put_vec(g, model + kSize, s, s, s);
        g.w8(model + 0x4B, 255);
    }
    g.w32(ss::scene_assemble_frame, static_cast<uint32_t>(t + 1));
    if (frames < t + 1) {
        g.w32(ss::scene_assemble_keyframe, static_cast<uint32_t>(k + 1));
        g.w32(ss::scene_assemble_frame, 0);
        if (static_cast<uint32_t>(k + 1) >= kLastSegment) {
            g.w32(ss::scene_assemble_state, FlyOut);
            g.w32(ss::scene_assemble_frame, 0);
        }
    }
}

void fly_out(const Guest& g) {
    const int32_t t = static_cast<int32_t>(g.u32(ss::scene_assemble_frame));
    const float f = static_cast<float>(t) / 255.0f;
    for (uint32_t i = 0; i < kElements; i++) {
        const uint32_t model = element_model(g, i);
        if (model == 0) continue;
        for (uint32_t a = 0; a < 3; a++) {
            const float target = g.f32(ss::scene_assemble_target + 4 * a);
            const float world = g.f32(ss::scene_assemble_world_positions + 12 * i + 4 * a);
            g.wf32(model + kPosition + 4 * a, target + (world - target) * f);
        }
    }
    g.w32(ss::scene_assemble_frame, static_cast<uint32_t>(t + 1));
    if (t + 1 == kFlyFrames) {
        g.w32(ss::scene_assemble_state, Restore);
        g.w32(ss::scene_assemble_frame, 0);
    }
}

void restore(const Guest& g) {
    for (uint32_t i = 0; i < kElements; i++) {
        const uint32_t model = element_model(g, i);
        if (model == 0) continue;
        copy_vec(g, model + kPosition, ss::scene_assemble_saved_positions + 12 * i);
        g.w32(model + kFlags, g.u32(ss::scene_assemble_saved_flags + 4 * i));
        put_vec(g, model + kSize, 1.0f, 1.0f, 1.0f);
    }
    g.w32(ss::scene_actor23_freeze, 0);
    g.w32(ss::scene_assemble_state, Darken);
    g.w32(ss::scene_assemble_frame, 0);
}

void scene_actor23_assemble_setup_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    put_vec(g, ss::scene_assemble_target, g.f12(), g.f14(), bits_f32(g.a2()));
    const uint32_t process = g.u32(ss::scene_actor23_process);
    call(rdram, ctx, sym::process_list_objects, process);
    override_parts(rdram, ctx, process, 0, 255);
    g.w32(ss::scene_assemble_state, Hide);
}

void func_801D7798_11E1DB8_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const auto state = static_cast<int32_t>(g.u32(ss::scene_assemble_state));
    if (state == Done) {
        g.ret(1);
        return;
    }
    g.ret(0);
    if (state < Hide || state > Darken) return;
    const uint32_t process = g.u32(ss::scene_actor23_process);
    call(rdram, ctx, sym::process_list_objects, process);
    switch (state) {
        case Hide: {
            g.w32(ss::scene_actor23_freeze, 1);
            override_parts(rdram, ctx, process, 255, 0);
            const uint32_t model = g.u32(g.u32(process + kProcessFirstObject) + kObjectModel);
            put_vec(g, model + kPosition, 0.0f, 0.0f, kHideZ);
            g.w16(model + kAngles + 2, kHideAngleY);
            g.w32(ss::scene_assemble_state, Collect);
            g.w32(ss::scene_assemble_frame, 0);
            break;
        }
        case Collect:
            collect(rdram, ctx, g);
            g.w32(ss::scene_assemble_state, Grow);
            g.w32(ss::scene_assemble_keyframe, 0);
            g.w32(ss::scene_assemble_frame, 0);
            break;
        case Grow: grow(g); break;
        case FlyOut: fly_out(g); break;
        case Restore: restore(g); break;
        case Darken: {
            const int32_t t = static_cast<int32_t>(g.u32(ss::scene_assemble_frame));
            const float c = 255.0f + -255.0f * (static_cast<float>(t) / 90.0f);
            override_parts(rdram, ctx, process, static_cast<uint8_t>(trunc_to_s32(c) & 0xFF), 255);
            g.w32(ss::scene_assemble_frame, static_cast<uint32_t>(t + 1));
            if (t + 1 == kDarkenFrames) g.w32(ss::scene_assemble_state, Done);
            break;
        }
        default: break;
    }
    g.ret(0);
}

void scene_actor23_matrix_decompose_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t out_x = g.a0(), out_y = g.a1(), out_z = g.a2();
    const uint32_t angle_x = g.a3(), angle_y = g.arg(4), angle_z = g.arg(5);
    const uint32_t size_out[3] = {g.arg(6), g.arg(7), g.arg(8)};
    const uint32_t m = g.arg(9);
    g.w16(angle_x, kAnglePreset);
    g.w32(out_x, g.u32(m + 48));
    g.w32(out_y, g.u32(m + 52));
    g.w32(out_z, g.u32(m + 56));
    for (uint32_t r = 0; r < 3; r++) {
        const uint32_t row = m + 16 * r;
        const float a = g.f32(row), b = g.f32(row + 4), c = g.f32(row + 8);
        const float size = sqrt_f(rdram, ctx, a * a + b * b + c * c);
        g.wf32(size_out[r], size);
        if (size != 0.0f) {
            g.wf32(row, a / size);
            g.wf32(row + 4, b / size);
            g.wf32(row + 8, c / size);
        }
    }
    const float m00 = g.f32(m), m01 = g.f32(m + 4);
    const float c = sqrt_f(rdram, ctx, m00 * m00 + m01 * m01);
    GuestCall call_angles(rdram, ctx);
    call_angles.a(0, angle_x).a(1, angle_y).a(2, angle_z).a(3, f32_bits(c)).stack(4, m);
    call_angles.call(ss::scene_actor23_matrix_angles);
}

void scene_actor23_matrix_angles_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t angle_x = g.a0(), angle_y = g.a1(), angle_z = g.a2();
    const float c = bits_f32(g.a3());
    const uint32_t m = g.arg(4);
    auto at = [&](uint32_t r, uint32_t k) { return g.f32(m + 16 * r + 4 * k); };
    g.w16(angle_y, atan2_angle(rdram, ctx, -at(0, 2), c));
    if (!(c < g.f32(ss::scene_assemble_angle_threshold))) {
        g.w16(angle_x, atan2_angle(rdram, ctx, at(1, 2) / c, at(2, 2) / c));
        g.w16(angle_z, atan2_angle(rdram, ctx, at(0, 1) / c, at(0, 0) / c));
    } else if (c > 0.0f || (c == 0.0f && (g.u16(angle_x) & kAnglePreset) != 0)) {
        g.w16(angle_x, 0);
        g.w16(angle_z, atan2_angle(rdram, ctx, -at(1, 0), at(1, 1)));
    } else {
        g.w16(angle_x, kAnglePreset);
        g.w16(angle_z, atan2_angle(rdram, ctx, at(1, 0), -at(1, 1)));
    }
}

}  // namespace scene_actor_23_assemble_detail

void scene_actor23_assemble_setup(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_assemble_detail::scene_actor23_assemble_setup_body(rdram, ctx);
}
void func_801D7798_11E1DB8(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_assemble_detail::func_801D7798_11E1DB8_body(rdram, ctx);
}
void scene_actor23_matrix_decompose(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_assemble_detail::scene_actor23_matrix_decompose_body(rdram, ctx);
}
void scene_actor23_matrix_angles(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_assemble_detail::scene_actor23_matrix_angles_body(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor23_assemble_setup, 0x12C),
    QV_FN(func_801D7798_11E1DB8, 0xB20),
    QV_FN(scene_actor23_matrix_decompose, 0x1F4),
    QV_FN(scene_actor23_matrix_angles, 0x130))
// clang-format on

}  // namespace game::scene_script
