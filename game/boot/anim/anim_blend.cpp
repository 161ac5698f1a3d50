// Animation blending: one part's pose moved from its current animation toward a
// new one, and the body offset of the root blended the same way.
#include "anim_math.h"
#include "anim_records.h"
#include "boot/anim/anim.h"
#include "game/kit.h"

namespace game::boot {

using namespace anim;

namespace anim_blend_detail {

// A root keyframe as floats.
struct RootKey {
    float root_x, root_z, body_x, body_height, body_z;
};

// Reads root keyframe to_u32(position) of the state at `state` into the half of
// root_key_pair at `dest`; negates its sideways values when the state is
// mirrored.
inline RootKey read_root_key(uint8_t* rdram, MipsContext* ctx, uint32_t state, uint32_t dest) {
    Guest g(rdram, ctx);
    GuestFrame frame(ctx, 16);
    GuestCall c(rdram, ctx);
    c.a(0, g.u32(state + anim_state::id)).call(sym::anim_file_rom_offset);
    const uint32_t file_offset = c.v1();
    c.a(0, state).a(1, frame.addr(0)).a(2, frame.addr(4)).a(3, frame.addr(8)).stack(4, frame.addr(10));
    c.call(sym::anim_frame_position);
    const uint32_t k = to_u32(g.f32(frame.addr(0))) & 0xFFFF;
    const uint32_t root_track = g.u32(sym::anim_header_buffer + anim_header::root_track);
    c.a(0, file_offset + ((root_track + k * root_key::size) & 0xFFFFFF)).a(1, dest).a(2, root_key::size);
    c.call(sym::anim_rom_read);
    RootKey key{g.f32(dest + root_key::root_x), g.f32(dest + root_key::root_z), g.f32(dest + root_key::body_x),
                g.f32(dest + root_key::body_height), g.f32(dest + root_key::body_z)};
    if (g.u16(state + anim_state::flags) & anim_state::mirrored) {
        key.root_x = -key.root_x;
        key.body_x = -key.body_x;
    }
    return key;
}

}  // namespace anim_blend_detail

// a0 = the part's display object; a1..a3 = the new anim_state by value; stack
// 4 = N (not read), 5 = factor (f32 bits), 6 = pose index, 7 = done, 8 = counter.
void part_pose_blend(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t object = g.a0();
    const uint32_t new_state[3] = {g.a1(), g.a2(), g.a3()};
    const uint32_t factor_bits = g.arg(5);
    float f;
    std::memcpy(&f, &factor_bits, 4);
    const uint16_t index = static_cast<uint16_t>(g.arg(6));
    const uint16_t done = static_cast<uint16_t>(g.arg(7));
    const uint16_t counter = static_cast<uint16_t>(g.arg(8));

    const uint32_t cur = sym::part_pose_table + index * part_pose::size;
    const uint32_t nxt = sym::part_pose_table_b + index * part_pose::size;
    int16_t cur_rot[3], new_rot[3];
    float cur_scale[3], new_scale[3];
    for (uint32_t k = 0; k < 3; k++) {
        cur_rot[k] = g.s16(cur + part_pose::rot_x + 2 * k);
        new_rot[k] = g.s16(nxt + part_pose::rot_x + 2 * k);
        cur_scale[k] = g.f32(cur + part_pose::scale_x + 4 * k);
        new_scale[k] = g.f32(nxt + part_pose::scale_x + 4 * k);
    }

    const uint32_t rec = g.u32(object + display_object::model);
    if (g.u32(rec + model_record::model_entry) == 0) return;
    for (uint32_t k = 0; k < 3; k++) {
        int16_t angle = cur_rot[k];
        float scale = cur_scale[k];
        if (f != 0.0f) {
            const int32_t d = angle_short_delta(static_cast<uint16_t>(new_rot[k] - angle));
            angle = static_cast<int16_t>(angle + trunc_to_s32(static_cast<float>(d) * f));
            scale = scale + (new_scale[k] - scale) * f;
        }
        g.w16(rec + model_record::angle_x + 2 * k, static_cast<uint16_t>(angle));
        g.wf32(rec + model_record::scale_x + 4 * k, scale);
    }
    if (done == 0) {
        g.wf32(rec + model_record::blend_counter, static_cast<float>(counter));
    } else {
        g.wf32(rec + model_record::blend_counter, 0.0f);
        for (uint32_t k = 0; k < 3; k++) g.w32(rec + model_record::anim_request + 4 * k, new_state[k]);
    }
}

// a0 = parts, a1 = model_animation, a2..a3 and stack 4 = the new anim_state by
// value, stack 5 = N. Blends the body offset toward the new animation's; the
// model does not travel.
void model_root_blend(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t parts = g.a0();
    const uint32_t anim = g.a1();
    const uint32_t new_words[3] = {g.a2(), g.a3(), g.arg(4)};
    const uint16_t n = static_cast<uint16_t>(g.arg(5));
    const uint32_t root = g.u32(g.u32(parts + 0) + display_object::model);
    const uint32_t body = g.u32(g.u32(parts + 4) + display_object::model);

    float f = 0.0f;
    if (n != 0) {
        const double counter = g.f32(root + model_record::blend_counter);
        f = static_cast<float>(static_cast<double>(static_cast<float>(counter + 1.0)) / (static_cast<double>(n) + 1.0));
        if (f >= 1.0f) f = 1.0f;
    }

    GuestFrame frame(ctx, 16);
    const uint32_t new_state = frame.addr(0);
    for (uint32_t k = 0; k < 3; k++) g.w32(new_state + 4 * k, new_words[k]);
    const auto to = anim_blend_detail::read_root_key(rdram, ctx, new_state, sym::root_key_pair);
    for (uint32_t off = 0; off < root_key::size; off += 4) {
        g.w32(sym::root_key_pair + root_key::size + off, g.u32(sym::root_key_pair + off));
    }
    const auto from = anim_blend_detail::read_root_key(rdram, ctx, anim + model_animation::state, sym::root_key_pair);

    float body_x = from.body_x - from.root_x;
    float body_z = from.body_z - from.root_z;
    float h = from.body_height;
    if (f != 0.0f) {
        const float to_x = to.body_x - to.root_x;
        const float to_z = to.body_z - to.root_z;
        body_x = body_x + (to_x - body_x) * f;
        body_z = body_z + (to_z - body_z) * f;
        h = h + (to.body_height - h) * f;
    }
    const float body_y = static_cast<float>(static_cast<double>(g.f32(anim + model_animation::body_height_factor) * h) /
                                            g.D(sym::blend_body_height_divisor));
    g.wf32(body + model_record::pos_x, body_x);
    g.wf32(body + model_record::pos_x + 4, body_y);
    g.wf32(body + model_record::pos_x + 8, body_z);
    for (uint32_t axis = 0; axis < 3; axis++) g.wf32(anim + model_animation::world_motion + 4 * axis, 0.0f);

    for (uint32_t off = 0; off < anim_state::size; off += 4) {
        const uint32_t word = g.u32(body + model_record::anim_request + off);
        g.w32(root + model_record::anim_request + off, word);
        g.w32(anim + model_animation::state + off, word);
    }
    g.w32(root + model_record::blend_counter, g.u32(body + model_record::blend_counter));
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(part_pose_blend, 0x268),
    QV_FN(model_root_blend, 0x484))
// clang-format on

}  // namespace game::boot
